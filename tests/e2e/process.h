#pragma once
// Child processes for the in-guest driver: a long-running helper spoken to line by line, and a
// command run to its end under a time limit.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace tkmv::e2e {

inline pid_t Spawn(const std::vector<std::string>& argv, int in, int out, int err) {
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (in >= 0) ::dup2(in, 0);
    if (out >= 0) ::dup2(out, 1);
    if (err >= 0) ::dup2(err, 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    std::fprintf(stderr, "cannot run %s: %s\n", args[0], std::strerror(errno));
    ::_exit(127);
}

// Reads from `fd` until `stop(buffer)` is true, end of file, or the deadline.
template <typename Stop>
inline bool ReadUntil(int fd, std::string& buffer, std::chrono::steady_clock::time_point deadline,
                      Stop stop) {
    char chunk[4096];
    while (!stop(buffer)) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0) return stop(buffer);
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
    return true;
}

struct RunResult {
    int exitCode = -1;  // -1 when killed or timed out
    bool timedOut = false;
    std::string output;  // standard output and standard error together
    double seconds = 0;
};

// Runs a command to its end; it is killed after `limit`.
inline RunResult Run(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
    RunResult r;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return r;
    int devnull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = Spawn(argv, devnull, fds[1], fds[1]);
    ::close(fds[1]);
    ::close(devnull);
    bool ended =
        ReadUntil(fds[0], r.output, start + limit, [](const std::string&) { return false; });
    // ReadUntil returns at end of file (child done) or at the deadline.
    if (!ended && std::chrono::steady_clock::now() >= start + limit) {
        r.timedOut = true;
        ::kill(pid, SIGKILL);
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!r.timedOut && WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    return r;
}

// A helper process that answers one line for each line it is sent.
class Helper {
  public:
    explicit Helper(std::vector<std::string> argv) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        pid_ = Spawn(argv, in[0], out[1], -1);
        ::close(in[0]);
        ::close(out[1]);
        to_ = in[1];
        from_ = out[0];
    }
    ~Helper() { Stop(); }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    // Sends one command; returns its answer line, or "err timeout" / "err gone".
    std::string Ask(const std::string& line,
                    std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
        if (pid_ <= 0) return "err not running";
        std::string l = line + "\n";
        if (::write(to_, l.data(), l.size()) != static_cast<ssize_t>(l.size())) return "err gone";
        bool got =
            ReadUntil(from_, buffer_, std::chrono::steady_clock::now() + limit,
                      [](const std::string& b) { return b.find('\n') != std::string::npos; });
        auto nl = buffer_.find('\n');
        if (!got || nl == std::string::npos) return "err timeout";
        std::string answer = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return answer;
    }

    void Stop() {
        if (pid_ <= 0) return;
        ::close(to_);  // end of input: the helper quits
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            ::usleep(5000);
        }
        ::close(from_);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int to_ = -1;
    int from_ = -1;
    std::string buffer_;
};

}  // namespace tkmv::e2e

namespace tkmv::e2e {

// A long-running command whose output is collected while it runs (e.g. `tkmvctl watch`).
class Background {
  public:
    explicit Background(const std::vector<std::string>& argv) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        int devnull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        pid_ = Spawn(argv, devnull, fds[1], fds[1]);
        ::close(fds[1]);
        ::close(devnull);
        from_ = fds[0];
    }
    ~Background() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (from_ >= 0) ::close(from_);
    }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    // Collects output until `stop(output)` holds or `limit` passes; returns whether it held.
    template <typename Stop>
    bool WaitFor(Stop stop, std::chrono::milliseconds limit) {
        return ReadUntil(from_, output_, std::chrono::steady_clock::now() + limit, stop);
    }
    const std::string& Output() const { return output_; }

    // Sends SIGINT and waits for the end; the exit code, or -1 when it had to be killed.
    int Interrupt(std::chrono::milliseconds limit) {
        if (pid_ <= 0) return -1;
        ::kill(pid_, SIGINT);
        auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            ReadUntil(from_, output_,
                      std::chrono::steady_clock::now() + std::chrono::milliseconds(20),
                      [](const std::string&) { return false; });
            ::usleep(2000);
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                pid_ = -1;
                return -1;
            }
        }
        pid_ = -1;
        ReadUntil(from_, output_, std::chrono::steady_clock::now() + std::chrono::milliseconds(50),
                  [](const std::string&) { return false; });
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) return 130;
        return -1;
    }

  private:
    pid_t pid_ = -1;
    int from_ = -1;
    std::string output_;
};

}  // namespace tkmv::e2e
