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

// Connects to a listening first instance and asks it to come to the front.
bool Activate(const QByteArray& path, int timeoutMs) {
    sockaddr_un addr;
    if (!Address(path, addr)) return false;
    const int fd = NewSocket();
    if (fd < 0) return false;
    bool done = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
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

QString SingleInstance::Folder() {
    // The user's runtime folder is theirs alone: no other user can take the socket's name there.
    // Without a usable one (not set, not a private folder of this user), the shared temporary
    // folder, where the name holds the user's id.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (!runtime.isEmpty() && ::stat(runtime.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == ::getuid() && (st.st_mode & 077) == 0) {
        return QFile::decodeName(runtime);
    }
    return QDir::tempPath();
}

QByteArray SingleInstance::SocketPath() const {
    return QFile::encodeName(QDir(Folder()).filePath(name_));
}

bool SingleInstance::ActivateRunningInstance(int timeoutMs) {
    // Two starts at the same moment: the lock lets one of them look and listen first, so the
    // other finds it instead of taking its socket over as a stale one.
    QLockFile lock(QDir(Folder()).filePath(name_ + QStringLiteral(".lock")));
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
        auto* notifier = new QSocketNotifier(client, QSocketNotifier::Read, this);
        clients_.insert(client, QByteArray());
        connect(notifier, &QSocketNotifier::activated, this, [this, client, notifier] {
            char buf[64];
            ssize_t n;
            while ((n = ::read(client, buf, sizeof buf)) > 0) {
                clients_[client].append(buf, static_cast<qsizetype>(n));
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
            // The other start has said all it will say and closed its end.
            const bool activate = clients_.value(client).contains("activate");
            clients_.remove(client);
            notifier->setEnabled(false);
            notifier->deleteLater();
            ::close(client);
            if (activate) emit activationRequested();
        });
    }
}

}  // namespace tkmv
