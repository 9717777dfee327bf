/*
 * Carries tkmvctl commands to the running program over a Unix stream socket in the user's runtime
 * folder. CommandServer::Listen checks the socket's folder, takes a host-file lock so only one
 * program serves, and binds a mode-0600 socket. HandleReadable or ServeOne then accept connections
 * and pass each one to ServeConnection. ServeConnection checks the peer's user, reads one request
 * frame under a deadline, runs the handler and writes the answer. On the client side, SendCommand
 * checks the same folder, connects with retries while the queue is full, checks that the server is
 * the same user, and lets SendCommandOver exchange the frames. All socket I/O is non-blocking, and
 * poll waits stand between the reads and writes.
 */
#include "desktop/command_channel.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>

namespace tkmv::desktop {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How long the server waits for a client to take its answer.
constexpr std::chrono::milliseconds kAnswerWriteTimeout{10000};

// Owns a descriptor and closes it when the scope ends. Take hands ownership to the caller, as
// Listen and SendCommand do once a socket is ready.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int Take() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

std::string Quoted(const fs::path& p) { return "\"" + p.string() + "\""; }
std::string Errno(int e) { return std::strerror(e); }

// A point in time, or none for "no limit".
std::optional<Clock::time_point> DeadlineAfter(std::chrono::milliseconds wait) {
    // A zero or negative wait means waiting without end, which is what an answerTimeout of 0
    // gives.
    if (wait.count() <= 0) return std::nullopt;
    return Clock::now() + wait;
}

enum class Io { Ok, Closed, Timeout, Error };

// Waits until `fd` is ready for `events` or the deadline passes.
Io WaitFor(int fd, short events, const std::optional<Clock::time_point>& deadline) {
    for (;;) {
        int timeout = -1;
        if (deadline) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
            if (left.count() <= 0) return Io::Timeout;
            // One millisecond is added so that poll does not return a moment before the deadline
            // and spin. The value is capped so that it fits poll's int timeout.
            timeout = static_cast<int>(std::min<long long>(left.count() + 1, 1 << 30));
        }
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, timeout);
        if (n > 0) return Io::Ok;
        if (n == 0) continue;  // the loop's check says whether the deadline passed
        if (errno != EINTR) return Io::Error;
    }
}

// Reads exactly `size` bytes into `out` (the socket is non-blocking).
Io ReadExactly(int fd, std::uint8_t* out, std::size_t size,
               const std::optional<Clock::time_point>& deadline) {
    std::size_t got = 0;
    while (got < size) {
        // A return of 0 means the peer shut its side down before sending `size` bytes, so a short
        // frame ends as Closed.
        const ssize_t n = ::recv(fd, out + got, size - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n == 0) {
            return Io::Closed;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (Io w = WaitFor(fd, POLLIN, deadline); w != Io::Ok) return w;
        } else if (errno != EINTR) {
            return errno == ECONNRESET ? Io::Closed : Io::Error;
        }
    }
    return Io::Ok;
}

Io WriteAll(int fd, std::span<const std::uint8_t> bytes,
            const std::optional<Clock::time_point>& deadline) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE
        // that would end the program.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n >= 0) {
            sent += static_cast<std::size_t>(n);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (Io w = WaitFor(fd, POLLOUT, deadline); w != Io::Ok) return w;
        } else if (errno != EINTR) {
            return errno == EPIPE || errno == ECONNRESET ? Io::Closed : Io::Error;
        }
    }
    return Io::Ok;
}

// The accepted and connected sockets are already made with SOCK_NONBLOCK. This keeps the loops
// above correct for a descriptor handed in from elsewhere.
void SetNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

std::optional<PeerCredentials> SocketPeer(int fd) {
    ucred cred{};
    socklen_t length = sizeof cred;
    // SO_PEERCRED gives the pid, uid and gid of the process at the other end, as the kernel
    // recorded them at connect time.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return std::nullopt;
    return PeerCredentials{cred.pid, cred.uid, cred.gid};
}

bool FillAddress(const fs::path& path, sockaddr_un& address, std::string* why) {
    address = {};
    address.sun_family = AF_UNIX;
    const std::string s = path.string();
    // The limit leaves one byte for the terminating NUL, which the memcpy copies with s.size() +
    // 1.
    if (s.size() >= sizeof address.sun_path) {
        if (why)
            *why = "The command channel's socket path " + Quoted(path) + " is longer than the " +
                   std::to_string(sizeof address.sun_path - 1) + " bytes a socket path may have";
        return false;
    }
    std::memcpy(address.sun_path, s.c_str(), s.size() + 1);
    return true;
}

Answer RefusalAnswer(int exitCode, const std::string& why) {
    return Answer{{}, "tkmv745x: " + why + "; nothing was run\n", exitCode};
}

}  // namespace

std::optional<fs::path> DefaultSocketPath(std::string* why) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime || !fs::path(runtime).is_absolute()) {
        if (why) *why = "XDG_RUNTIME_DIR is not set to an absolute folder";
        return std::nullopt;
    }
    return fs::path(runtime) / "tkmv745x" / "command.socket";
}

std::string CheckSocketFolder(const fs::path& socketPath, bool create) {
    const fs::path folder = socketPath.parent_path();
    const fs::path runtime = folder.parent_path();
    const uid_t self = ::getuid();
    struct stat st {};
    // The runtime folder is the parent of the channel's folder. It is followed through symlinks
    // with stat, while the channel's folder itself is checked with lstat so that a symlink there
    // is never accepted as a folder.
    if (::stat(runtime.c_str(), &st) != 0)
        return "The runtime folder " + Quoted(runtime) + " cannot be used: " + Errno(errno);
    if (!S_ISDIR(st.st_mode)) return "The runtime folder " + Quoted(runtime) + " is not a folder";
    if (st.st_uid != self)
        return "The runtime folder " + Quoted(runtime) + " belongs to user " +
               std::to_string(st.st_uid) + ", not to this user";
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return "The runtime folder " + Quoted(runtime) +
               " may be written by other users; the command channel is not opened there";

    if (::lstat(folder.c_str(), &st) != 0) {
        if (errno != ENOENT || !create)
            return "The command channel's folder " + Quoted(folder) +
                   " cannot be used: " + Errno(errno);
        // EEXIST is tolerated because another process may create the folder between the lstat and
        // the mkdir. The second lstat then checks whatever is there.
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return "Cannot make the command channel's folder " + Quoted(folder) + ": " +
                   Errno(errno);
        if (::lstat(folder.c_str(), &st) != 0)
            return "The command channel's folder " + Quoted(folder) +
                   " cannot be used: " + Errno(errno);
    }
    if (!S_ISDIR(st.st_mode))
        return "The command channel's folder " + Quoted(folder) + " is not a folder";
    if (st.st_uid != self)
        return "The command channel's folder " + Quoted(folder) + " belongs to user " +
               std::to_string(st.st_uid) + ", not to this user";
    // Any group or other permission bit counts. The server (create true) narrows the folder to
    // 0700, while a client only reports it.
    if (st.st_mode & 077) {
        if (!create)
            return "The command channel's folder " + Quoted(folder) +
                   " may be used by other users (mode " + std::to_string(st.st_mode & 0777) + ")";
        if (::chmod(folder.c_str(), 0700) != 0)
            return "Cannot make the command channel's folder " + Quoted(folder) +
                   " private: " + Errno(errno);
    }
    return {};
}

std::string CheckPeer(const PeerCredentials& peer, uid_t self) {
    if (peer.uid == self) return {};
    return "refused: the command channel takes commands only from the user the program runs as "
           "(user " +
           std::to_string(self) + "), this command came from user " + std::to_string(peer.uid);
}

CommandServer::CommandServer(Handler handler)
    : handler_(std::move(handler)), credentials_(SocketPeer) {}

CommandServer::~CommandServer() { Close(); }

void CommandServer::Close() {
    if (listenFd_ < 0) return;
    // The socket file goes with the program, unless another one has replaced it meanwhile.
    struct stat st {};
    // The inode recorded in Listen tells this program's socket apart from one that another program
    // bound at the same path later. Only this program's own socket file is unlinked.
    if (::lstat(socketPath_.c_str(), &st) == 0 && st.st_ino == socketInode_)
        ::unlink(socketPath_.c_str());
    ::close(listenFd_);
    listenFd_ = -1;
    // The lock is released last, so another program cannot take over the path while this socket
    // file is still there.
    lock_.Release();
}

std::string CommandServer::Listen(const fs::path& socketPath, bool* alreadyRunning) {
    if (alreadyRunning) *alreadyRunning = false;
    Close();
    sockaddr_un address{};
    std::string why;
    if (!FillAddress(socketPath, address, &why)) return why;
    if (std::string fault = CheckSocketFolder(socketPath, true); !fault.empty()) return fault;

    bool busy = false;
    // A zero wait makes the lock attempt fail at once when held. `busy` tells a lock held by
    // another program apart from a lock that could not be taken at all.
    if (std::string fault = LockHostFile(socketPath, lock_, std::chrono::milliseconds(0), &busy);
        !fault.empty()) {
        if (!busy) return fault;
        if (alreadyRunning) *alreadyRunning = true;
        return "Another tkmv745x program of this user is running and takes the commands of "
               "tkmvctl (" +
               Quoted(socketPath) + ")";
    }
    // No program holds the lock: a socket file here is left from one that ended.
    struct stat st {};
    // Only a socket is removed. A regular file or folder at the path is refused, because it is not
    // known to be a leftover.
    if (::lstat(socketPath.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            lock_.Release();
            return "The command channel's socket path " + Quoted(socketPath) +
                   " is taken by something that is not a socket; it is left alone";
        }
        ::unlink(socketPath.c_str());
    }
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    // chmod comes after bind because the socket file only exists once bound. The closing lstat
    // records the inode that Close compares against. On failure the Fd closes the socket.
    if (fd.get() < 0 ||
        ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(socketPath.c_str(), 0600) != 0 || ::listen(fd.get(), kBacklog) != 0 ||
        ::lstat(socketPath.c_str(), &st) != 0) {
        // errno is saved before Release, which might change it.
        const int e = errno;
        lock_.Release();
        return "Cannot open the command channel at " + Quoted(socketPath) + ": " + Errno(e);
    }
    socketPath_ = socketPath;
    socketInode_ = st.st_ino;
    listenFd_ = fd.Take();
    return {};
}

bool CommandServer::ServeConnection(int rawFd) {
    Fd fd(rawFd);
    SetNonBlocking(fd.get());
    // The outcome of the write is ignored. A client that went away only loses its own answer.
    const auto send = [&](const Answer& answer) {
        WriteAll(fd.get(), EncodeAnswer(answer), DeadlineAfter(kAnswerWriteTimeout));
    };
    const std::optional<PeerCredentials> peer = credentials_(fd.get());
    // The sender is checked before any byte is read, so a foreign user's command is never parsed.
    if (!peer) {
        send(RefusalAnswer(kExitPeerRefused, "refused: the sender of the command is unknown"));
        return true;
    }
    if (std::string refusal = CheckPeer(*peer, ::getuid()); !refusal.empty()) {
        send(RefusalAnswer(kExitPeerRefused, refusal));
        return true;
    }

    const auto deadline = DeadlineAfter(kRequestReadTimeout);
    std::uint8_t header[kFrameHeaderSize];
    // Returns false when no answer is owed to be counted: the client closed, hit an error or was
    // too slow. Only a timeout still gets a refusal, since the peer may still be listening.
    if (Io io = ReadExactly(fd.get(), header, sizeof header, deadline); io != Io::Ok) {
        if (io == Io::Timeout)
            send(RefusalAnswer(kExitBadRequest, "no whole request came within " +
                                                     std::to_string(kRequestReadTimeout.count()) +
                                                     " ms"));
        return false;
    }
    std::string why;
    const std::optional<FrameHeader> h = DecodeFrameHeader(header, FrameKind::Request, &why);
    if (!h) {
        send(RefusalAnswer(kExitBadRequest, why));
        return true;
    }
    // The buffer is sized from a length that DecodeFrameHeader already bounded to the request
    // maximum.
    std::vector<std::uint8_t> payload(h->length);
    if (Io io = ReadExactly(fd.get(), payload.data(), payload.size(), deadline); io != Io::Ok) {
        if (io == Io::Timeout)
            send(RefusalAnswer(kExitBadRequest, "the request did not come whole within " +
                                                     std::to_string(kRequestReadTimeout.count()) +
                                                     " ms"));
        return false;
    }
    const std::optional<Request> request = DecodeRequestPayload(payload, &why);
    if (!request) {
        send(RefusalAnswer(kExitBadRequest, why));
        return true;
    }

    // serving_ makes HandleReadable and ServeOne return at once while the handler runs, so a
    // handler that turns the event loop cannot start a second command inside the first.
    // servingChanged_ reports both edges.
    serving_ = true;
    if (servingChanged_) servingChanged_(true);
    Answer answer;
    try {
        answer = handler_(*request);
    } catch (const std::exception& e) {
        // An exception from the handler becomes exit code 1 with its message on standard error.
        // The client still gets an answer, and the server keeps running.
        answer = Answer{{}, std::string("tkmv745x: the command failed: ") + e.what() + "\n", 1};
    }
    serving_ = false;
    if (servingChanged_) servingChanged_(false);
    send(answer);
    return true;
}

int CommandServer::HandleReadable() {
    if (serving_ || listenFd_ < 0) return 0;
    int served = 0;
    // At most a queue's worth at a time, so that the event loop gets its turn.
    for (int i = 0; i < kBacklog; ++i) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            break;  // EAGAIN: nothing waits; anything else: the next readiness tries again
        }
        if (ServeConnection(fd)) ++served;
    }
    return served;
}

bool CommandServer::ServeOne(std::chrono::milliseconds wait) {
    if (serving_ || listenFd_ < 0) return false;
    // The deadline covers only the wait for a connection. Once one is accepted, ServeConnection's
    // own timeouts apply.
    const auto deadline = Clock::now() + wait;
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) return ServeConnection(fd);
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
            return false;
        if (WaitFor(listenFd_, POLLIN, deadline) != Io::Ok) return false;
    }
}

ClientResult SendCommandOver(int rawFd, const Request& request, const ClientOptions& options) {
    Fd fd(rawFd);
    SetNonBlocking(fd.get());
    ClientResult result;
    // The result stays Failed through every early return below and becomes Answered only once an
    // answer has been decoded.
    result.outcome = ClientOutcome::Failed;
    std::string why;
    const std::vector<std::uint8_t> frame = EncodeRequest(request, &why);
    if (frame.empty()) {
        result.error = "The command cannot be handed to the running program: " + why;
        return result;
    }
    const auto deadline = DeadlineAfter(options.answerTimeout);
    const auto timedOut = [&] {
        result.error = "The running program did not answer within " +
                       std::to_string(options.answerTimeout.count()) + " ms";
        return result;
    };
    // A refusal may come before the whole request went out (a peer of another user): the
    // answer is read even when the write ends early.
    const Io wrote = WriteAll(fd.get(), frame, deadline);
    // Only a timeout ends the exchange here. A closed or broken write still goes on to read, so a
    // refusal the server sent early is shown to the user.
    if (wrote == Io::Timeout) return timedOut();
    std::uint8_t header[kFrameHeaderSize];
    const Io io = ReadExactly(fd.get(), header, sizeof header, deadline);
    if (io == Io::Timeout) return timedOut();
    if (io != Io::Ok) {
        result.error = "The running program closed the command channel without answering";
        return result;
    }
    const std::optional<FrameHeader> h = DecodeFrameHeader(header, FrameKind::Answer, &why);
    if (!h) {
        result.error = "The running program's answer cannot be read: " + why;
        return result;
    }
    std::vector<std::uint8_t> payload(h->length);
    if (Io p = ReadExactly(fd.get(), payload.data(), payload.size(), deadline); p != Io::Ok) {
        if (p == Io::Timeout) return timedOut();
        result.error = "The running program's answer broke off";
        return result;
    }
    std::optional<Answer> answer = DecodeAnswerPayload(payload, &why);
    if (!answer) {
        result.error = "The running program's answer cannot be read: " + why;
        return result;
    }
    result.outcome = ClientOutcome::Answered;
    result.answer = std::move(*answer);
    return result;
}

ClientResult SendCommand(const fs::path& socketPath, const Request& request,
                         const ClientOptions& options) {
    ClientResult result;
    struct stat st {};
    // A missing socket returns the result as it was built, with no error. SendCommand(request)
    // hands this back to tkmvctl unchanged.
    if (::lstat(socketPath.c_str(), &st) != 0) return result;  // no program has listened here
    // The folder is checked without create, so a client never makes or changes the folder. It only
    // refuses one that other users could reach.
    if (std::string fault = CheckSocketFolder(socketPath, false); !fault.empty()) {
        result.error = fault;
        return result;
    }
    if (!S_ISSOCK(st.st_mode)) {
        result.error = Quoted(socketPath) + " is not a socket";
        return result;
    }
    sockaddr_un address{};
    if (!FillAddress(socketPath, address, &result.error)) return result;

    const auto deadline = Clock::now() + options.connectTimeout;
    int connected = -1;
    for (;;) {
        Fd attempt(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (attempt.get() < 0) {
            result.outcome = ClientOutcome::Failed;
            result.error = "Cannot make a socket: " + Errno(errno);
            return result;
        }
        if (::connect(attempt.get(), reinterpret_cast<const sockaddr*>(&address),
                      sizeof address) == 0) {
            connected = attempt.Take();
            break;
        }
        const int e = errno;
        // Refused or gone means a socket file that no program listens on any more. This is treated
        // like a missing socket, not as a failure.
        if (e == ECONNREFUSED || e == ENOENT) return result;  // a socket left by a program that ended
        if (e != EAGAIN && e != EINTR) {
            result.outcome = ClientOutcome::Failed;
            result.error = "Cannot reach the running program at " + Quoted(socketPath) + ": " +
                           Errno(e);
            return result;
        }
        // EAGAIN: the queue of waiting commands is full.
        if (Clock::now() >= deadline) {
            result.outcome = ClientOutcome::Failed;
            result.error = "The running program is busy with other commands (" +
                           std::to_string(kBacklog) + " are waiting); try again later";
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Fd fd(connected);
    // The program at the other end must be this user's too.
    const std::optional<PeerCredentials> server = SocketPeer(fd.get());
    // This mirrors the server's CheckPeer. A socket bound by another user at this path never
    // receives the request.
    if (!server || server->uid != ::getuid()) {
        result.outcome = ClientOutcome::Failed;
        result.error = "The program at " + Quoted(socketPath) + " is not this user's; the command "
                       "was not handed over";
        return result;
    }
    return SendCommandOver(fd.Take(), request, options);
}

ClientResult SendCommand(const Request& request, const ClientOptions& options) {
    std::string why;
    const std::optional<fs::path> path = DefaultSocketPath(&why);
    // Without a usable XDG_RUNTIME_DIR there is no path to try, so the outcome is NoProgram, with
    // the reason in the error.
    if (!path) return ClientResult{ClientOutcome::NoProgram, {}, why};
    return SendCommand(*path, request, options);
}

}  // namespace tkmv::desktop
