/*
 * Keeps a one-line following status in a file beside the command channel's socket. Writing cleans
 * the text and passes it to WriteFileAtomically with mode 0600. Reading takes at most
 * kMaxFollowingStatus bytes and cleans them the same way.
 */
#include "desktop/following_status.h"

#include <cstdint>
#include <vector>

#include "files/host_file.h"

namespace tkmv::desktop {

namespace {

std::string Clean(std::string_view text) {
    std::string line(text.substr(0, kMaxFollowingStatus));
    // Newlines, tabs and DEL all become spaces, so the status stays on one line. Because of the
    // unsigned cast, bytes 0x80 and above are kept, so UTF-8 text passes through.
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return line;
}

}  // namespace

std::filesystem::path FollowingStatusPath(const std::filesystem::path& socketPath) {
    return socketPath.parent_path() / "following";
}

std::string WriteFollowingStatus(const std::filesystem::path& path, std::string_view text) {
    const std::string line = Clean(text);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(line.data());
    return WriteFileAtomically(path, {bytes, line.size()}, 0600u, Flush::Later);
}

std::optional<std::string> ReadFollowingStatus(const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes;
    // Every failure, including a missing file, gives nullopt and not an error text.
    if (!ReadHostFile(path, kMaxFollowingStatus, bytes).ok()) return std::nullopt;
    return Clean(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace tkmv::desktop
