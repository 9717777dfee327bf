#pragma once

// The command channel: while the program runs (window or background) it owns the mouse, and
// tkmvctl hands it its command instead of opening the mouse itself. The channel is a Unix stream
// socket in $XDG_RUNTIME_DIR/tkmv745x/ (a folder of mode 0700), and the server serves only peers
// of its own user (checked with SO_PEERCRED on every connection).
//
// One connection carries one request and its answer (channel_message.h). The server has no
// thread of its own: the program watches ListeningFd() (a QSocketNotifier) and calls
// HandleReadable(); a test calls ServeOne(). Requests are served one at a time: one that comes
// while another runs waits in the listening socket's queue (kBacklog connections; a client that
// finds the queue full is told the program is busy), and tkmvctl waits for its answer.
//
// The program keeps commands apart from its own transfers: it disables its notifier while a
// transfer runs (a transfer's wait may run the event loop) and while a request is served
// (SetServingChanged), and calls HandleReadable() once when it enables it again, so that a
// command never runs inside a transfer and the queued ones are served after it.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "desktop/channel_message.h"
#include "files/host_file.h"

namespace tkmv::desktop {

// Connections that wait while a request is served.
inline constexpr int kBacklog = 8;
// How long the server waits for a connected client to send its whole request.
inline constexpr std::chrono::milliseconds kRequestReadTimeout{2000};

// $XDG_RUNTIME_DIR/tkmv745x/command.socket, or an error text when $XDG_RUNTIME_DIR is unset or
// not absolute.
std::optional<std::filesystem::path> DefaultSocketPath(std::string* why);

// Makes sure the socket's folder is safe to use: the runtime folder above it is a folder of this
// user that no one else may write to (not a symbolic link), and the channel's folder in it is
// this user's with mode 0700 (made when `create`; a folder of this user with a wider mode is
// narrowed). Returns an error text (empty when safe).
std::string CheckSocketFolder(const std::filesystem::path& socketPath, bool create);

// The peer of a connection, as SO_PEERCRED gives it.
struct PeerCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
    gid_t gid = 0;
};
// Empty when `peer` may use the channel of user `self`; otherwise the refusal the peer is told.
std::string CheckPeer(const PeerCredentials& peer, uid_t self);

class CommandServer {
  public:
    using Handler = std::function<Answer(const Request&)>;

    explicit CommandServer(Handler handler);
    ~CommandServer();  // closes the socket and removes its file
    CommandServer(const CommandServer&) = delete;
    CommandServer& operator=(const CommandServer&) = delete;

    // Listens at `socketPath` (DefaultSocketPath for the program). The folder is checked (and
    // made) first. A running program holds a lock beside the socket for as long as it listens:
    // when another one holds it, nothing is taken over and the error says so (`alreadyRunning`
    // set); otherwise a socket file left by a program that ended is replaced. Returns an error
    // text (empty when listening).
    std::string Listen(const std::filesystem::path& socketPath, bool* alreadyRunning = nullptr);
    // Serves an already connected socket of the caller's making (a socket pair in tests).
    // Takes over `fd` and closes it; returns false when nothing could be read.
    bool ServeConnection(int fd);

    bool Listening() const { return listenFd_ >= 0; }
    // The listening socket (non-blocking), for the event loop to watch for readability; -1 before
    // Listen.
    int ListeningFd() const { return listenFd_; }
    // Accepts the connections that are waiting and serves them one after another. Does nothing
    // when called again while a request is being served (the handler runs an event loop): the
    // waiting connections stay queued. Returns the number of requests served.
    int HandleReadable();
    // Blocking use: waits up to `wait` for a connection and serves it. True when one was served.
    bool ServeOne(std::chrono::milliseconds wait);

    // Called with true before a request is run and with false after; the program disables its
    // socket notifier meanwhile, so that an event loop the command runs does not see the queued
    // connections again and again.
    void SetServingChanged(std::function<void(bool)> changed) { servingChanged_ = std::move(changed); }
    bool Serving() const { return serving_; }

    // The credentials a connection is checked with; tests replace it.
    void SetPeerCheck(std::function<std::optional<PeerCredentials>(int fd)> credentials) {
        credentials_ = std::move(credentials);
    }

  private:
    void Close();
    Handler handler_;
    std::function<void(bool)> servingChanged_;
    std::function<std::optional<PeerCredentials>(int)> credentials_;
    int listenFd_ = -1;
    bool serving_ = false;
    std::filesystem::path socketPath_;
    ino_t socketInode_ = 0;
    HostFileLock lock_;
};

struct ClientOptions {
    // How long connecting may take (a full queue is retried until then).
    std::chrono::milliseconds connectTimeout{2000};
    // How long the command may run; zero: no limit (a transfer may take minutes).
    std::chrono::milliseconds answerTimeout{0};
};

enum class ClientOutcome {
    Answered,   // `answer` holds what the program answered
    NoProgram,  // no program is listening: tkmvctl talks to the mouse itself
    Failed,     // a program is there but the command did not go through; `error` says why
};

struct ClientResult {
    ClientOutcome outcome = ClientOutcome::NoProgram;
    Answer answer;
    // Failed: the reason. NoProgram: a note why the channel was not used when that is unusual
    // (an unsafe runtime folder), else empty.
    std::string error;
};

// Hands `request` to the program listening at `socketPath` and waits for its answer.
ClientResult SendCommand(const std::filesystem::path& socketPath, const Request& request,
                         const ClientOptions& options = {});
// The same at DefaultSocketPath (NoProgram when there is none).
ClientResult SendCommand(const Request& request, const ClientOptions& options = {});
// The same over an already connected socket (tests); takes over `fd` and closes it.
ClientResult SendCommandOver(int fd, const Request& request, const ClientOptions& options = {});

}  // namespace tkmv::desktop
