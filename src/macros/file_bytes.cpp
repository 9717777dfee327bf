/*
 * Reads a whole file into memory under a size cap, and writes a file through a temporary beside it
 * that is renamed over the target, using POSIX calls directly. Both functions return an English
 * error text that names the file and the system error, or an empty string on success. Callers
 * therefore test the returned text rather than a flag.
 */
#include "macros/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tkmv {

namespace {

// Builds texts such as: Cannot open "x.bin": No such file or directory. `err` is passed in because
// errno has to be captured before close or unlink can overwrite it.
std::string FileError(const std::filesystem::path& path, const char* what, int err) {
    return std::string(what) + " \"" + path.string() + "\": " + std::strerror(err);
}

}  // namespace

std::string ReadFileBytes(const std::filesystem::path& path, std::size_t maxSize,
                          std::vector<std::uint8_t>& out) {
    // O_CLOEXEC keeps the descriptor out of any program this process later starts with exec.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return FileError(path, "Cannot open", errno);
    std::vector<std::uint8_t> data;
    std::uint8_t chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            // A read interrupted by a signal is retried, not reported.
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return FileError(path, "Cannot read", err);
        }
        if (n == 0) break;
        // The cap is checked before appending. With maxSize 27200, a 27201-byte file fails when
        // the chunk that crosses the limit arrives, and `out` is left untouched.
        if (data.size() + static_cast<std::size_t>(n) > maxSize) {
            ::close(fd);
            return "The file \"" + path.string() + "\" is larger than " + std::to_string(maxSize) +
                   " bytes";
        }
        data.insert(data.end(), chunk, chunk + n);
    }
    ::close(fd);
    out = std::move(data);
    return {};
}

std::string WriteFileAtomically(const std::filesystem::path& path,
                                std::span<const std::uint8_t> bytes) {
    // mkostemp replaces the six X's with unique characters. The temporary is then in the target's
    // folder, on the same file system, which rename needs.
    std::string tmpl = path.string() + ".XXXXXX";
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) return FileError(path, "Cannot create a temporary file for", errno);
    // Captures errno first, then closes and removes the temporary, so a failure leaves the target
    // as it was.
    auto fail = [&](const char* what) {
        const int err = errno;
        ::close(fd);
        ::unlink(tmpl.c_str());
        return FileError(path, what, err);
    };
    struct stat st {};
    // mkostemp creates the file owner-only. Without this, replacing a target would change its
    // permissions, and a new target gets 0644.
    const mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    if (::fchmod(fd, mode) != 0) return fail("Cannot set the permissions of");
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("Cannot write");
        }
        done += static_cast<std::size_t>(n);
    }
    // The data must be on disk before the target's name points at it.
    if (::fsync(fd) != 0) return fail("Cannot flush");
    // close may report a delayed write error. The descriptor is gone by then, so fail() cannot be
    // used here.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmpl.c_str());
        return FileError(path, "Cannot write", err);
    }
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmpl.c_str());
        return FileError(path, "Cannot replace", err);
    }
    return {};
}

}  // namespace tkmv
