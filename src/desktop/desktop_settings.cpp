/*
 * Turns desktop.toml into DesktopSettings and writes single keys back through the shared TOML
 * helpers. Reading goes through FromTable, which keeps the parser's problems, takes each known key
 * with TakeBool and reports every other top-level key; an edit calls ChangeToml with the size
 * limit and kHeader and sets or erases one key of the table.
 */
#include "desktop/desktop_settings.h"

#include "desktop/toml_file.h"
#include "files/host_file.h"

namespace tkmv::desktop {
namespace {

constexpr std::string_view kHeader =
    "# The settings of tkmv745x on the desktop (the window and `tkmvctl desktop` change them).\n"
    "# background_start: the autostart entry starts the program in the background.\n"
    "# notices: notices of the mouse's own CPI and profile changes (absent: on in the\n"
    "# background, off while the window shows).\n\n";

// A missing key leaves the default; a present key that is not a TOML boolean, such as notices = 1
// or notices = "true", is reported with its line and the default stays.
void TakeBool(const toml::table& table, std::string_view key, DesktopSettingsRead& read,
              const std::function<void(bool)>& set) {
    const toml::node* node = table.get(key);
    if (!node) return;
    if (const auto value = node->value<bool>(); value && node->is_boolean()) {
        set(*value);
    } else {
        read.problems.push_back({detail::LineOf(*node), std::string(key),
                                 "must be true or false; the default is used"});
    }
}

DesktopSettingsRead FromTable(const detail::TomlRead& toml) {
    DesktopSettingsRead read;
    read.problems = toml.problems;
    // Without a table nothing of the file counts, so the defaults come back with only the parser's
    // problems.
    read.unusable = !toml.table;
    if (!toml.table) return read;
    const toml::table& table = *toml.table;
    TakeBool(table, "background_start", read, [&](bool v) { read.settings.backgroundStart = v; });
    TakeBool(table, "notices", read, [&](bool v) { read.settings.notices = v; });
    // A known key of the wrong type was already reported by TakeBool, so only the other keys are
    // reported here, one problem each.
    for (const auto& [key, node] : table) {
        if (key.str() != "background_start" && key.str() != "notices")
            read.problems.push_back({detail::LineOf(node), detail::KeyPath("", key.str()),
                                     "is not a setting of this program; it is ignored"});
    }
    return read;
}

}  // namespace

// An absent setting follows the window: shown gives false, background gives true; a set value wins
// either way.
bool NoticesWanted(const DesktopSettings& settings, bool windowShown) {
    return settings.notices.value_or(!windowShown);
}

std::filesystem::path DesktopSettingsPath() { return UserConfigFolder() / "desktop.toml"; }

DesktopSettingsRead ParseDesktopSettings(std::string_view text) {
    return FromTable(detail::ParseToml(text));
}

DesktopSettingsRead ReadDesktopSettings(const std::filesystem::path& path) {
    return FromTable(detail::ReadToml(path, kMaxSettingsFileSize));
}

ConfigEdit SetBackgroundStart(const std::filesystem::path& path, bool on, BrokenFile broken) {
    return detail::ChangeToml(path, kMaxSettingsFileSize, kHeader, [&](toml::table& table) {
        table.insert_or_assign("background_start", on);
        return std::string();
    }, broken);
}

ConfigEdit SetNotices(const std::filesystem::path& path, std::optional<bool> on,
                      BrokenFile broken) {
    return detail::ChangeToml(path, kMaxSettingsFileSize, kHeader, [&](toml::table& table) {
        if (on) {
            table.insert_or_assign("notices", *on);
        } else {
            // Erasing the key brings back the default that follows the window, rather than fixing
            // a value.
            table.erase("notices");
        }
        return std::string();
    }, broken);
}

}  // namespace tkmv::desktop
