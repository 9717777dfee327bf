#include "files/host_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

namespace tkmv {

namespace {

namespace fs = std::filesystem;

std::string Quoted(const fs::path& path) {
    return "\"" + path.string() + "\"";
}

std::string FileError(const fs::path& path, const char* what, int err) {
    return std::string(what) + " " + Quoted(path) + ": " + std::strerror(err);
}

HostFileStatus Fail(HostFileError error, std::string message) {
    return HostFileStatus{error, std::move(message)};
}

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string NotRegular(const fs::path& path, mode_t mode) {
    return Quoted(path) + " is " + KindOf(mode) + ", not a regular file";
}

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Hands the descriptor over; it is no longer closed here.
    int Take() { return std::exchange(fd_, -1); }
    // Closes now; the close's own failure (a delayed write error) is returned as errno.
    int Close() {
        const int fd = fd_;
        fd_ = -1;
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

  private:
    int fd_;
};

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

fs::path FolderOf(const fs::path& target) {
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// The file a write replaces: `path` itself, or the file a symbolic link at `path` points to (the
// link is kept), followed link by link so that a link whose file does not exist yet gets it
// there, as an existing one would (never a regular file in place of the link). A loop of links
// ends at a link; writing it then fails (ELOOP).
fs::path WriteTarget(const fs::path& path) {
    fs::path target = path;
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(target, ec))) return target;
        const fs::path next = fs::read_symlink(target, ec);
        if (ec) return target;
        target = next.is_absolute() ? next : FolderOf(target) / next;
    }
    return target;
}

// " (a symbolic link to ...)" when a write of `path` goes to another file.
std::string LinkNote(const fs::path& path, const fs::path& target) {
    return target == path ? std::string() : " (a symbolic link to " + Quoted(target) + ")";
}

// Random letters for a temporary name: from the kernel when it has them at once, else from the
// clock, the process and a counter (getrandom must not wait for the pool right after boot).
std::string RandomLetters() {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t x = 0;
    if (::getrandom(&x, sizeof x, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof x)) x = 0;
    x ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
         (counter.fetch_add(1) * 0x9E3779B97F4A7C15u);
    // splitmix64's mixing, so that close inputs give unrelated names.
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
    x ^= x >> 31;
    std::string letters;
    for (int i = 0; i < 8; ++i) {
        letters += kLetters[x % (sizeof kLetters - 1)];
        x /= sizeof kLetters - 1;
    }
    return letters;
}

// Creates a new temporary file beside `target` (never through a link, never an existing name).
int CreateTemp(const fs::path& target, fs::path& temp) {
    const std::string prefix =
        target.filename().string() + kTempInfix + std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = FolderOf(target) / (prefix + RandomLetters());
        const int fd =
            ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;  // errno: EEXIST
}

// The process that made a temporary file of `target`, when `name` is one; 0 otherwise.
pid_t WriterOf(const std::string& name, const std::string& prefix) {
    if (name.compare(0, prefix.size(), prefix) != 0) return 0;
    pid_t pid = 0;
    std::size_t i = prefix.size();
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
        if (pid > 100'000'000) return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    return i < name.size() && name[i] == '.' && i > prefix.size() ? pid : 0;
}

// Removes the temporary files of `target` whose writer no longer runs (it was killed between
// creating and renaming them). Files of running processes, of other users and anything that is
// not a plain file or link are left alone.
void RemoveLeftovers(const fs::path& target) {
    const fs::path folder = FolderOf(target);
    const std::string prefix = target.filename().string() + kTempInfix;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const pid_t pid = WriterOf(name, prefix);
        if (pid <= 0 || pid == ::getpid()) continue;
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) || st.st_uid != ::geteuid()) continue;
        ::unlinkat(::dirfd(dir), name.c_str(), 0);
    }
    ::closedir(dir);
}

// Flushes the folder's entries (the rename) to disk. File systems that cannot flush a folder
// (EINVAL) keep their entries anyway.
int SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int err = ::fsync(fd) != 0 && errno != EINVAL ? errno : 0;
    ::close(fd);
    return err;
}

}  // namespace

HostFileStatus ReadHostFile(const fs::path& path, std::size_t maxSize,
                            std::vector<std::uint8_t>& out, LongerFile longer) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        const int err = errno;
        return Fail(err == ENOENT ? HostFileError::Missing : HostFileError::CannotOpen,
                    FileError(path, "Cannot open", err));
    }
    if (!S_ISREG(st.st_mode)) return Fail(HostFileError::NotRegular, NotRegular(path, st.st_mode));
    // O_NONBLOCK: should the file have become a FIFO meanwhile, the open does not wait for a
    // writer; the check below then refuses it.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        const int err = errno;
        return Fail(err == ENOENT ? HostFileError::Missing : HostFileError::CannotOpen,
                    FileError(path, "Cannot open", err));
    }
    if (::fstat(fd.get(), &st) != 0) {
        return Fail(HostFileError::CannotRead, FileError(path, "Cannot read", errno));
    }
    if (!S_ISREG(st.st_mode)) return Fail(HostFileError::NotRegular, NotRegular(path, st.st_mode));
    std::vector<std::uint8_t> data(maxSize + 1);
    std::size_t got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(fd.get(), data.data() + got, data.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(HostFileError::CannotRead, FileError(path, "Cannot read", errno));
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > maxSize) {
        if (longer == LongerFile::Refuse) {
            return Fail(HostFileError::TooLarge, "The file " + Quoted(path) + " is larger than " +
                                                     std::to_string(maxSize) + " bytes");
        }
        got = maxSize;
    }
    data.resize(got);
    out = std::move(data);
    return {};
}

std::string WriteFileAtomically(const fs::path& path, std::span<const std::uint8_t> bytes,
                                std::optional<unsigned> mode, Flush flush) {
    const fs::path target = WriteTarget(path);
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(target, ec)))
        return FileError(path, "Cannot write", ELOOP);
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return "Cannot write " + NotRegular(path, st.st_mode);
    if (exists && ::access(target.c_str(), W_OK) != 0) {
        return FileError(path, "Cannot write", errno);
    }
    RemoveLeftovers(target);
    fs::path temp;
    Fd fd(CreateTemp(target, temp));
    if (fd.get() < 0) {
        return FileError(path, "Cannot create a temporary file for", errno) +
               LinkNote(path, target);
    }
    auto fail = [&](const char* what, int err) {
        fd.Close();
        ::unlink(temp.c_str());
        return FileError(path, what, err);
    };
    if (exists && ::fchmod(fd.get(), st.st_mode & 07777) != 0) {
        return fail("Cannot set the permissions of", errno);
    }
    if (mode && ::fchmod(fd.get(), static_cast<mode_t>(*mode & 07777)) != 0) {
        return fail("Cannot set the permissions of", errno);
    }
    if (!WriteAll(fd.get(), bytes.data(), bytes.size())) return fail("Cannot write", errno);
    if (flush == Flush::ToDisk && ::fsync(fd.get()) != 0) return fail("Cannot flush", errno);
    if (const int err = fd.Close(); err != 0) return fail("Cannot write", err);
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail("Cannot replace", errno);
    if (flush == Flush::Later) return {};
    if (const int err = SyncFolder(FolderOf(target)); err != 0) {
        return FileError(path, "Cannot flush the folder of", err);
    }
    return {};
}

std::string CheckWritable(const fs::path& path, std::size_t size) {
    const fs::path target = WriteTarget(path);
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return NotRegular(path, st.st_mode);
        if (::access(target.c_str(), W_OK) != 0) return FileError(path, "Cannot write", errno);
    }
    // A check killed between making and removing its file left it behind: its name is that of
    // a writer's temporary file, so the leftovers of both go the same way.
    RemoveLeftovers(target);
    fs::path temp;
    Fd fd(CreateTemp(target, temp));
    if (fd.get() < 0) {
        return FileError(path, "Cannot create a file beside", errno) + LinkNote(path, target);
    }
    const std::vector<std::uint8_t> zeros(size, 0);
    int err = 0;
    if (!WriteAll(fd.get(), zeros.data(), zeros.size()) || ::fsync(fd.get()) != 0) err = errno;
    if (const int closeErr = fd.Close(); err == 0) err = closeErr;
    ::unlink(temp.c_str());
    if (err != 0) return FileError(path, "Cannot write", err);
    return {};
}

HostFileLock& HostFileLock::operator=(HostFileLock&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void HostFileLock::Release() {
    if (fd_ >= 0) ::close(fd_);  // closing the descriptor ends its lock
    fd_ = -1;
}

fs::path LockFileOf(const fs::path& path) {
    const fs::path target = WriteTarget(path);
    return FolderOf(target) / ("." + target.filename().string() + ".lock");
}

std::string LockHostFile(const fs::path& path, HostFileLock& lock, std::chrono::milliseconds wait,
                         bool* busy) {
    lock.Release();
    if (busy) *busy = false;
    const fs::path lockFile = LockFileOf(path);
    // Never through a link, never waiting on a FIFO; read access is all flock needs.
    const int flags = O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int raw = ::open(lockFile.c_str(), O_RDWR | flags, 0644);
    if (raw < 0 && (errno == EACCES || errno == EROFS))
        raw = ::open(lockFile.c_str(), O_RDONLY | flags, 0644);
    if (raw < 0) {
        const int err = errno;
        return "Cannot make the lock file " + Quoted(lockFile) + " of " + Quoted(path) +
               LinkNote(path, WriteTarget(path)) + ": " + std::strerror(err);
    }
    Fd fd(raw);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return "Cannot lock " + Quoted(path) + ": its lock file " + Quoted(lockFile) +
               " is not a regular file";
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto pause = std::chrono::milliseconds(1);
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return FileError(path, "Cannot lock", errno);
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            if (busy) *busy = true;
            return "Another program is changing " + Quoted(path) + " (it holds " +
                   Quoted(lockFile) + "); try again when it has finished";
        }
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    lock.fd_ = fd.Take();
    return {};
}

namespace {

// The program's folder under the XDG base folder named by `variable`, or under `fallback` in the
// home folder when the variable is unset or not absolute (the XDG rule).
std::filesystem::path XdgFolder(const char* variable, const std::filesystem::path& fallback) {
    const char* xdg = std::getenv(variable);
    if (xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "tkmv745x";
    std::filesystem::path home;
    if (const char* h = std::getenv("HOME"); h && std::filesystem::path(h).is_absolute()) {
        home = h;
    } else {
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* found = nullptr;
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_dir && std::filesystem::path(found->pw_dir).is_absolute()) {
            home = found->pw_dir;
        } else {
            std::error_code ec;
            home = std::filesystem::temp_directory_path(ec);
            if (ec) home = "/tmp";
        }
    }
    return home / fallback / "tkmv745x";
}

}  // namespace

std::filesystem::path UserDataFolder() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }

std::filesystem::path UserStateFolder() { return XdgFolder("XDG_STATE_HOME", ".local/state"); }

std::filesystem::path UserConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

}  // namespace tkmv
