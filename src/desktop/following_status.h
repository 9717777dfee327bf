#pragma once

// What the running program tells tkmvctl about following the application in front: one line of
// text ("on KDE Plasma under Wayland, through the KWin script", or why not) in the command
// channel's folder ($XDG_RUNTIME_DIR/tkmv745x/following), written by the program when it changes
// and removed when the program ends. Only the program knows whether KWin took its script.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tkmv::desktop {

inline constexpr std::size_t kMaxFollowingStatus = 1024;

// The status file beside the command channel's socket.
std::filesystem::path FollowingStatusPath(const std::filesystem::path& socketPath);

// Writes `text` (cut to kMaxFollowingStatus bytes, control characters as spaces); an error text.
std::string WriteFollowingStatus(const std::filesystem::path& path, std::string_view text);
// The status the running program wrote, or none (no file, not a regular file, too large).
std::optional<std::string> ReadFollowingStatus(const std::filesystem::path& path);

}  // namespace tkmv::desktop
