#pragma once

// The program's settings on the desktop as the window's Desktop dialog and `tkmvctl desktop`
// show and change them: the notices switch, the background start, the application rules (a list
// of application -> profile 1..3) and what happens when no rule matches.
//
// The editor holds what it last read of desktop.toml and applications.toml. Each change is made
// at once under the file's lock (the file replaced whole through the host-file library), and the
// editor reads both files again afterwards, so that a change another program made in between
// shows too. A file that is not TOML is never replaced unless the caller says so
// (BrokenFile::KeepAside): the window asks the user first.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/app_rules.h"
#include "desktop/desktop_settings.h"

namespace tkmv::desktop {

class DesktopEditor {
  public:
    // The user's files (DesktopSettingsPath, AppRulesPath) unless others are given.
    DesktopEditor();
    DesktopEditor(std::filesystem::path settings, std::filesystem::path rules);

    // Reads both files again.
    void Reload();

    const std::filesystem::path& SettingsFile() const { return settingsFile_; }
    const std::filesystem::path& RulesFile() const { return rulesFile_; }

    // ---- What the dialog shows ----
    const DesktopSettings& Settings() const { return settings_.settings; }
    // The notices switch: the setting, or its default while the program runs in the background
    // (the notices are for the times the window is not shown).
    bool NoticesOn() const { return NoticesWanted(settings_.settings, false); }
    bool BackgroundStart() const { return settings_.settings.backgroundStart; }
    // The rules in the order of the file, and the profile for an application without one.
    const std::vector<AppRule>& Rules() const { return rules_.rules.rules; }
    std::optional<int> NoMatch() const { return rules_.rules.noMatch; }
    // The rule for `app` as the rules file names it (any case); null when there is none.
    const AppRule* FindRule(std::string_view app) const { return rules_.rules.Find(app); }
    // Nothing of the file counts (not TOML, not readable); its problem is the first one.
    bool SettingsUnusable() const { return settings_.unusable; }
    bool RulesUnusable() const { return rules_.unusable; }
    // The files' problems for the user, "<file>:<line>: <key>: <message>", settings first.
    std::vector<std::string> Problems() const;

    // ---- Changes: each is saved at once; `broken` says what to do with a file that is not
    // TOML (refused: the result's error says so and the file stays as it is) ----
    ConfigEdit SetNotices(std::optional<bool> on, BrokenFile broken = BrokenFile::Refuse);
    ConfigEdit SetBackgroundStart(bool on, BrokenFile broken = BrokenFile::Refuse);
    // Adds the rule of `app`, or changes it (a rule of the same application in another case is
    // replaced by this spelling). The id is trimmed of surrounding spaces first.
    ConfigEdit SetRule(std::string_view app, int profile, BrokenFile broken = BrokenFile::Refuse);
    // Refused when `app` (any case) has no rule.
    ConfigEdit RemoveRule(std::string_view app, BrokenFile broken = BrokenFile::Refuse);
    // None: the profile is kept.
    ConfigEdit SetNoMatch(std::optional<int> profile, BrokenFile broken = BrokenFile::Refuse);

    // The id a rule for the application known by `appIds` (the follower's: X11 class then
    // instance, or the Wayland app id) is made with: the first that is usable; empty when none.
    static std::string RuleIdOf(const std::vector<std::string>& appIds);

  private:
    ConfigEdit Saved(ConfigEdit edit);

    std::filesystem::path settingsFile_;
    std::filesystem::path rulesFile_;
    DesktopSettingsRead settings_;
    AppRulesRead rules_;
};

}  // namespace tkmv::desktop
