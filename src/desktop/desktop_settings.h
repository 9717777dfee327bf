#pragma once

// The program's settings on the desktop, kept in $XDG_CONFIG_HOME/tkmv745x/desktop.toml:
//
//   background_start = false   # the autostart entry starts the program in the background
//   notices = true             # notices of the mouse's own CPI and profile changes; when the
//                              # key is absent: on in the background, off while the window shows
//
// A broken file is reported and the defaults count; an edit keeps the keys it does not know (a
// later release's) and keeps a file that was not TOML as desktop.toml.broken.

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "desktop/config_file.h"

namespace tkmv::desktop {

inline constexpr std::size_t kMaxSettingsFileSize = 64 * 1024;

struct DesktopSettings {
    bool backgroundStart = false;
    std::optional<bool> notices;  // none: the default (on in the background only)

    friend bool operator==(const DesktopSettings&, const DesktopSettings&) = default;
};

// Whether a change of the mouse's CPI level or profile by its own buttons is shown as a notice.
bool NoticesWanted(const DesktopSettings& settings, bool windowShown);

struct DesktopSettingsRead {
    DesktopSettings settings;             // the defaults where the file says nothing usable
    std::vector<ConfigProblem> problems;  // for the user (ConfigProblem::Text), never fatal
    // Nothing of the file counts: it is not TOML, or could not be read (too large, not a file).
    bool unusable = false;
};

// UserConfigFolder()/desktop.toml.
std::filesystem::path DesktopSettingsPath();

DesktopSettingsRead ParseDesktopSettings(std::string_view text);
// A missing file is the defaults without a problem.
DesktopSettingsRead ReadDesktopSettings(const std::filesystem::path& path);

// Edits under the file's lock, so that the window and tkmvctl do not lose each other's change;
// a file that is not TOML is handled as `broken` says.
ConfigEdit SetBackgroundStart(const std::filesystem::path& path, bool on, BrokenFile broken = BrokenFile::KeepAside);
ConfigEdit SetNotices(const std::filesystem::path& path, std::optional<bool> on, BrokenFile broken = BrokenFile::KeepAside);

}  // namespace tkmv::desktop
