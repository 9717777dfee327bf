#pragma once

// Profiles that follow the application in front: $XDG_CONFIG_HOME/tkmv745x/applications.toml
// maps an application to one of the mouse's three profiles.
//
//   no_match = "keep"     # or 1, 2, 3: the profile for an application without a rule
//
//   [applications]
//   firefox = 1           # the X11 WM_CLASS class (or instance) or the Wayland app id
//   "steam_app_570" = 2
//
// Application ids compare without regard to ASCII case ("Firefox" is "firefox"): X11 classes are
// capitalised by convention, Wayland app ids are not, and a rule is meant for the application.
//
// A file that is not TOML (or too large, or not a regular file) counts as no rules at all: what
// was meant cannot be told. In a TOML file every entry that is wrong (a profile 7, a text, a key
// this program does not know, the same application twice) is reported with its line and key and
// left out; the other rules work.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/config_file.h"

namespace tkmv::desktop {

inline constexpr std::size_t kMaxRulesFileSize = 256 * 1024;
inline constexpr std::size_t kMaxRules = 1000;
inline constexpr std::size_t kMaxAppIdLength = 255;

struct AppRule {
    std::string app;  // as written
    int profile = 1;  // 1..3
    long line = 0;    // where it was read (0: not from a file)
    friend bool operator==(const AppRule&, const AppRule&) = default;
};

struct AppRules {
    std::vector<AppRule> rules;     // in the order of the file
    std::optional<int> noMatch;     // none: keep the profile; else 1..3

    // The rule of `app` (ASCII case ignored), or null.
    const AppRule* Find(std::string_view app) const;
};

struct AppRulesRead {
    AppRules rules;
    std::vector<ConfigProblem> problems;
    // Nothing of the file counts: it is not TOML, or could not be read (too large, not a file).
    bool unusable = false;
};

// UserConfigFolder()/applications.toml.
std::filesystem::path AppRulesPath();

AppRulesRead ParseAppRules(std::string_view text);
// A missing file gives no rules and no problem.
AppRulesRead ReadAppRules(const std::filesystem::path& path);

// Whether two application ids name the same application (ASCII case ignored).
bool SameApplication(std::string_view a, std::string_view b);

// An application id a rule may name: 1..kMaxAppIdLength bytes, no control characters. Returns an
// error text (empty when usable).
std::string CheckAppId(std::string_view app);

// Edits under the file's lock; the file is replaced whole. Entries the program does not take
// (a profile 7) stay in the file for the user to mend; a file that is not TOML is handled as
// `broken` says.
// Adds or changes the rule of `app` (a rule of the same application in another case is replaced).
ConfigEdit AddAppRule(const std::filesystem::path& path, std::string_view app, int profile, BrokenFile broken = BrokenFile::KeepAside);
// Removes the rule of `app` (any case); refused when there is none.
ConfigEdit RemoveAppRule(const std::filesystem::path& path, std::string_view app, BrokenFile broken = BrokenFile::KeepAside);
// Sets what happens when no rule matches: none keeps the profile.
ConfigEdit SetNoMatch(const std::filesystem::path& path, std::optional<int> profile, BrokenFile broken = BrokenFile::KeepAside);

// The application in front changed to the one known by `appIds` (the X11 class, then its instance;
// or the Wayland app id; an empty list when no window is in front). Returns the profile to switch
// the mouse to, or none: no rule and "keep", no window in front, or the mouse already is in that
// profile (`currentProfile` 1..3; anything else: not known, so a matching rule switches).
std::optional<int> ProfileToFollow(const AppRules& rules, const std::vector<std::string>& appIds,
                                   int currentProfile);

}  // namespace tkmv::desktop
