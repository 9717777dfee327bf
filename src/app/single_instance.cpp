#include "app/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>

namespace tkmv {

namespace {

constexpr char kActivate[] = "activate\n";

// The address of the socket file `path`; false when the path does not fit.
bool Address(const QByteArray& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.size() >= static_cast<qsizetype>(sizeof addr.sun_path)) return false;
    std::memcpy(addr.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return true;
}

int NewSocket() {
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

// A later start says no more than this; a client that sends more is not one.
constexpr qsizetype kMaxMessage = 16;

// Whether the other end of a connected Unix socket runs as this user.
bool PeerIsThisUser(int fd) {
    ucred cred{};
    socklen_t size = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && size == sizeof cred &&
           cred.uid == ::getuid();
}

// Connects to a listening first instance and asks it to come to the front. A listener of another
// user (one that took the name first) is no first instance of this user's.
bool Activate(const QByteArray& path, int timeoutMs) {
    sockaddr_un addr;
    if (!Address(path, addr)) return false;
    const int fd = NewSocket();
    if (fd < 0) return false;
    bool done = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 &&
        PeerIsThisUser(fd)) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLOUT)) {
            done = ::send(fd, kActivate, sizeof kActivate - 1, MSG_NOSIGNAL) ==
                   static_cast<ssize_t>(sizeof kActivate - 1);
        }
    }
    ::close(fd);
    return done;
}

}  // namespace

SingleInstance::SingleInstance(QString key, QObject* parent)
    : QObject(parent), name_(ServerName(key)) {}

SingleInstance::~SingleInstance() {
    for (auto it = clients_.begin(); it != clients_.end(); ++it) ::close(it.key());
    if (server_ >= 0) {
        ::close(server_);
        ::unlink(SocketPath().constData());
    }
}

QString SingleInstance::ServerName(const QString& key) {
    // The caption holds blanks and dots; a hash keeps the socket name short and plain.
    const QByteArray hash =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("tkmv745x-%1-%2")
        .arg(QString::number(getuid()), QString::fromLatin1(hash));
}

namespace {

// Whether `folder` is a folder (not a link to one) that only this user may enter.
bool PrivateFolder(const QByteArray& folder) {
    struct stat st {};
    return ::lstat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

QString SingleInstance::Folder() {
    // The user's runtime folder is theirs alone: no other user can take the socket's name there.
    // Without a usable one (not set, not a private folder of this user), a folder of the user's
    // own in the shared temporary folder, made private. When another user holds that name, no
    // folder (empty): the window then starts on its own, without looking for a first one.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && PrivateFolder(runtime)) return QFile::decodeName(runtime);
    const QByteArray own = QFile::encodeName(
        QDir(QDir::tempPath()).filePath(QStringLiteral("tkmv745x-%1").arg(::getuid())));
    if (::mkdir(own.constData(), 0700) != 0 && errno != EEXIST) return {};
    struct stat st {};
    if (::lstat(own.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return {};
    if ((st.st_mode & 077) != 0 && ::chmod(own.constData(), 0700) != 0) return {};
    return PrivateFolder(own) ? QFile::decodeName(own) : QString();
}

QByteArray SingleInstance::SocketPath() const {
    const QString folder = Folder();
    return folder.isEmpty() ? QByteArray() : QFile::encodeName(QDir(folder).filePath(name_));
}

bool SingleInstance::ActivateRunningInstance(int timeoutMs) {
    const QString folder = Folder();
    if (folder.isEmpty()) return false;
    // Two starts at the same moment: the lock lets one of them look and listen first, so the
    // other finds it instead of taking its socket over as a stale one.
    QLockFile lock(QDir(folder).filePath(name_ + QStringLiteral(".lock")));
    lock.setStaleLockTime(10000);
    lock.tryLock(2 * timeoutMs + 1000);
    const QByteArray path = SocketPath();
    if (Activate(path, timeoutMs)) return true;

    sockaddr_un addr;
    if (!Address(path, addr)) return false;
    const int fd = NewSocket();
    if (fd < 0) return false;
    // Nobody answered: a socket file still there was left by an instance that ended without
    // closing it.
    ::unlink(path.constData());
    const mode_t old = ::umask(0077);  // the socket is the user's alone
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    ::umask(old);
    if (!bound || ::listen(fd, 4) != 0) {
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    server_ = fd;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &SingleInstance::OnNewConnection);
    return false;
}

bool SingleInstance::Listening() const {
    return server_ >= 0;
}

void SingleInstance::OnNewConnection() {
    for (;;) {
        const int client = ::accept4(server_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) return;
        if (!PeerIsThisUser(client)) {
            ::close(client);
            continue;
        }
        auto* notifier = new QSocketNotifier(client, QSocketNotifier::Read, this);
        clients_.insert(client, QByteArray());
        connect(notifier, &QSocketNotifier::activated, this, [this, client, notifier] {
            // A few bytes at most are kept: a client that sends more is dropped unheard.
            char buf[kMaxMessage + 1];
            ssize_t n = 0;
            bool tooLong = false;
            while (!tooLong && (n = ::read(client, buf, sizeof buf)) > 0) {
                QByteArray& said = clients_[client];
                tooLong = said.size() + n > kMaxMessage;
                if (!tooLong) said.append(buf, static_cast<qsizetype>(n));
            }
            if (!tooLong && n < 0 && (errno == EAGAIN || errno == EINTR)) return;
            // The other start has said all it will say and closed its end.
            const bool activate = !tooLong && clients_.value(client) == kActivate;
            clients_.remove(client);
            notifier->setEnabled(false);
            notifier->deleteLater();
            ::close(client);
            if (activate) emit activationRequested();
        });
    }
}

}  // namespace tkmv
