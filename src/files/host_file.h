#pragma once

// Files of the host: profile files, the macro library and its records, device macro area files,
// the virtual mouse's EEPROM file. One way to read them (never blocking on a FIFO or a device,
// never reading more than the file may hold) and one way to write them (a fresh temporary file
// beside the target, flushed, renamed over it), so that a file is never torn and never lies.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tkmv {

enum class HostFileError {
    None,
    Missing,     // the file does not exist
    NotRegular,  // a folder, FIFO, device node or socket
    CannotOpen,  // no permission, or another open failure
    CannotRead,
    TooLarge,  // more bytes than the caller takes
};

struct HostFileStatus {
    HostFileError error = HostFileError::None;
    std::string message;  // names the file; empty when ok
    bool ok() const { return error == HostFileError::None; }
};

// What a read does with a file longer than `maxSize`.
enum class LongerFile { Refuse, TakeStart };

// Reads a regular file of at most `maxSize` bytes into `out` (assigned only on success). Anything
// else is refused before a byte is read: a folder, FIFO, device node or socket (checked with stat
// and again on the open descriptor, which is opened without blocking). At most `maxSize` + 1 bytes
// are read: a longer file is refused, or gives its first `maxSize` bytes with
// LongerFile::TakeStart.
HostFileStatus ReadHostFile(const std::filesystem::path& path, std::size_t maxSize,
                            std::vector<std::uint8_t>& out, LongerFile longer = LongerFile::Refuse);

// Writes `bytes` to `path` so that the file holds either its old or its new content, whatever
// happens meanwhile: a new temporary file is created exclusively beside it (random name, never
// through a symbolic link), written, flushed, given the mode of the file it replaces (a new file
// gets 0644 less the umask), renamed over the target, and the folder is flushed. On failure the
// target is untouched and the temporary file removed. Temporary files left behind by a writer that
// was killed are removed first. Returns an error text naming the file (empty on success).
// A given `mode` (0600 for a private file) is what the file gets, new or replaced.
// Flush::Later leaves out the two flushes: the file is still replaced whole (a killed writer
// leaves the old or the new file), but a power cut in the next seconds may lose the new content.
// For files written on the way to something slower that must not wait for the disk.
enum class Flush { ToDisk, Later };
std::string WriteFileAtomically(const std::filesystem::path& path,
                                std::span<const std::uint8_t> bytes,
                                std::optional<unsigned> mode = std::nullopt,
                                Flush flush = Flush::ToDisk);

// Whether WriteFileAtomically could later replace `path` with `size` bytes: the folder exists and
// takes a new file of that size (checked by writing and removing a temporary file), and an existing
// file is a regular file the user may write. Returns an error text (empty when it can).
std::string CheckWritable(const std::filesystem::path& path, std::size_t size);

// An advisory lock on a host file that more than one writer shares (the virtual mouse's EEPROM
// file, the macro library, the gun-key list, the desktop's configuration files): a writer holds it
// around its read-change-replace, so that two writers (processes, or threads of one process) take
// turns and neither loses the other's change. It is flock(2) on a lock file beside the file
// (LockFileOf), which stays there: a lock file removed while others wait on it would let two
// writers in at once. A lock is released by Release or the destructor, and when its process ends.
class HostFileLock {
  public:
    HostFileLock() = default;
    ~HostFileLock() { Release(); }
    HostFileLock(HostFileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    HostFileLock& operator=(HostFileLock&& other) noexcept;
    HostFileLock(const HostFileLock&) = delete;
    HostFileLock& operator=(const HostFileLock&) = delete;

    bool Held() const { return fd_ >= 0; }
    void Release();

  private:
    friend std::string LockHostFile(const std::filesystem::path&, HostFileLock&,
                                    std::chrono::milliseconds, bool*);
    int fd_ = -1;
};

// How long a writer waits for another to finish before it gives up.
inline constexpr std::chrono::milliseconds kHostFileLockWait{10000};

// The lock file of `path`: ".<file name>.lock" beside the file a symbolic link at `path` names,
// so that writers through the link and through the file share one lock.
std::filesystem::path LockFileOf(const std::filesystem::path& path);

// Takes the lock of `path` into `lock`, waiting at most `wait` for the writer that holds it (zero:
// not at all). The folder must exist. Returns an error text naming the file (empty when held):
// the lock file cannot be made (a read-only or missing folder), or is not a regular file, or
// another writer held the lock all the while (`busy` is then set).
std::string LockHostFile(const std::filesystem::path& path, HostFileLock& lock,
                         std::chrono::milliseconds wait = kHostFileLockWait, bool* busy = nullptr);

// The folder of the host files the program keeps on its own (the macro library, the gun-key
// list): $XDG_DATA_HOME/tkmv745x, or ~/.local/share/tkmv745x when XDG_DATA_HOME is unset or not
// absolute (the home folder from the user database when HOME is unset, the temporary folder
// when neither names one).
std::filesystem::path UserDataFolder();
// The same for the state the program keeps (the history of the mouse): $XDG_STATE_HOME/tkmv745x,
// or ~/.local/state/tkmv745x.
std::filesystem::path UserStateFolder();
// The same for the user's settings of the program on the desktop: $XDG_CONFIG_HOME/tkmv745x, or
// ~/.config/tkmv745x.
std::filesystem::path UserConfigFolder();

// The temporary files that WriteFileAtomically uses for `path` are named
// "<file name><kTempInfix><process id>.<random letters>".
inline constexpr const char* kTempInfix = ".tmp.";

}  // namespace tkmv
