#pragma once

// Files of the host: profile files, the macro library and its records, device macro area files,
// the virtual mouse's EEPROM file. One way to read them (never blocking on a FIFO or a device,
// never reading more than the file may hold) and one way to write them (a fresh temporary file
// beside the target, flushed, renamed over it), so that a file is never torn and never lies.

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
std::string WriteFileAtomically(const std::filesystem::path& path,
                                std::span<const std::uint8_t> bytes,
                                std::optional<unsigned> mode = std::nullopt);

// Whether WriteFileAtomically could later replace `path` with `size` bytes: the folder exists and
// takes a new file of that size (checked by writing and removing a temporary file), and an existing
// file is a regular file the user may write. Returns an error text (empty when it can).
std::string CheckWritable(const std::filesystem::path& path, std::size_t size);

// The folder of the host files the program keeps on its own (the macro library, the gun-key
// list): $XDG_DATA_HOME/tkmv745x, or ~/.local/share/tkmv745x when XDG_DATA_HOME is unset or not
// absolute (the home folder from the user database when HOME is unset, the temporary folder
// when neither names one).
std::filesystem::path UserDataFolder();

// The temporary files that WriteFileAtomically uses for `path` are named
// "<file name><kTempInfix><process id>.<random letters>".
inline constexpr const char* kTempInfix = ".tmp.";

}  // namespace tkmv
