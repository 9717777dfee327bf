// The single-instance rule against other users and other clients: a listener of another user is
// never taken for the first window, the socket's folder is the user's own, and a client is heard
// for a few bytes at most.
#include "app/single_instance.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

#include "window_fixture.h"

namespace tkmv {
namespace {

constexpr uid_t kNobody = 65534;

using testing::EnsureApplication;
using testing::SpinUntil;

// Sets an environment variable for the test's life and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const QByteArray* value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        value ? qputenv(name, *value) : qunsetenv(name);
    }
    ~ScopedEnv() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }

  private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

class SingleInstanceTest : public ::testing::Test {
  protected:
    SingleInstanceTest() { EnsureApplication(); }
    QString Key(const char* what) const {
        return QStringLiteral("tkmv745x %1 %2").arg(QLatin1String(what)).arg(::getpid());
    }
};

// Another user listens at the socket's name first (possible wherever the folder lets them in):
// the window does not take that for its first start, ends nothing, and listens itself.
TEST_F(SingleInstanceTest, AListenerOfAnotherUserIsNotTheFirstWindow) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs to act as another user";
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    ASSERT_TRUE(QFile::setPermissions(runtime.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray folder = QFile::encodeName(runtime.path());
    ScopedEnv env("XDG_RUNTIME_DIR", &folder);
    const QString key = Key("squatted");
    const QByteArray path = SingleInstance(key).SocketPath();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t squatter = ::fork();
    if (squatter == 0) {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) ::_exit(1);
        // The listener's credentials are those of the listen call: another user's.
        if (::setresgid(kNobody, kNobody, kNobody) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0 || ::listen(fd, 4) != 0)
            ::_exit(2);
        (void)!::write(ready[1], "x", 1);
        for (;;) {
            const int client = ::accept(fd, nullptr, nullptr);
            if (client >= 0) ::close(client);
        }
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    SingleInstance window(key);
    EXPECT_FALSE(window.ActivateRunningInstance(200));
    EXPECT_TRUE(window.Listening());
    ::kill(squatter, SIGKILL);
    ::waitpid(squatter, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // The next start finds this window, not the other user's socket.
    EXPECT_TRUE(SingleInstance(key).ActivateRunningInstance());
}

// Without a private runtime folder the socket goes into a folder of the user's own in the
// temporary folder: made private, and never one another user holds or a link names.
TEST_F(SingleInstanceTest, WithoutARuntimeFolderTheSocketIsInAPrivateFolderOfTheUsers) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QByteArray tempPath = QFile::encodeName(temp.path());
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    ScopedEnv tmpdir("TMPDIR", &tempPath);
    const QString own = QDir(temp.path()).filePath(QStringLiteral("tkmv745x-%1").arg(::getuid()));
    const QByteArray ownPath = QFile::encodeName(own);
    const QString key = Key("temp");
    const auto mode = [&] {
        struct stat st {};
        return ::lstat(ownPath.constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    };

    // Made when missing, made private when it was not.
    for (const bool before : {false, true}) {
        SCOPED_TRACE(before);
        if (before) {
            ASSERT_EQ(::chmod(ownPath.constData(), 0755), 0);
        }
        SingleInstance first(key);
        EXPECT_EQ(first.SocketPath(),
                  QFile::encodeName(QDir(own).filePath(SingleInstance::ServerName(key))));
        EXPECT_FALSE(first.ActivateRunningInstance(200));
        EXPECT_TRUE(first.Listening());
        EXPECT_EQ(mode(), 0700u);
        EXPECT_TRUE(SingleInstance(key).ActivateRunningInstance());
    }

    // The name taken by a link, or by another user's folder: no socket at all, and the window
    // starts on its own rather than ending without a word.
    ASSERT_TRUE(QDir(own).removeRecursively());
    ASSERT_EQ(::symlink(tempPath.constData(), ownPath.constData()), 0);
    std::vector<const char*> cases{"a link"};
    if (::geteuid() == 0) cases.push_back("another user's folder");
    for (const char* what : cases) {
        SCOPED_TRACE(what);
        if (std::strcmp(what, "another user's folder") == 0) {
            ASSERT_EQ(::unlink(ownPath.constData()), 0);
            ASSERT_EQ(::mkdir(ownPath.constData(), 0777), 0);
            ASSERT_EQ(::chown(ownPath.constData(), kNobody, kNobody), 0);
        }
        SingleInstance start(key);
        EXPECT_TRUE(start.SocketPath().isEmpty());
        EXPECT_FALSE(start.ActivateRunningInstance(200));
        EXPECT_FALSE(start.Listening());
    }
}

// A client that sends more than the few bytes of the message is dropped, unheard, before it can
// fill the window's memory.
TEST_F(SingleInstanceTest, AClientThatSaysTooMuchIsDroppedUnheard) {
    const QString key = Key("chatty");
    SingleInstance first(key);
    ASSERT_FALSE(first.ActivateRunningInstance(200));
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++activations; });
    const QByteArray path = first.SocketPath();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    const std::string junk = "activate\n" + std::string(4096, 'x');
    ASSERT_GT(::send(fd, junk.data(), junk.size(), MSG_NOSIGNAL), 0);
    // The window closes its end: the client reads the end of the stream, or its sends fail.
    EXPECT_TRUE(SpinUntil([&] {
        char c;
        const ssize_t n = ::recv(fd, &c, 1, 0);
        return n == 0 || (n < 0 && errno != EAGAIN);
    }));
    ::close(fd);
    QCoreApplication::processEvents();
    EXPECT_EQ(activations, 0);
    // A start that says what a start says is still heard.
    EXPECT_TRUE(SingleInstance(key).ActivateRunningInstance());
    EXPECT_TRUE(SpinUntil([&] { return activations == 1; }));
}

}  // namespace
}  // namespace tkmv
