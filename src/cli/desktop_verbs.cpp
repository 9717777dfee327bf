// tkmvctl's commands for the program on the desktop: the notices of the mouse's own changes,
// starting in the background, and the profiles that follow the application in front. They
// change files in $XDG_CONFIG_HOME/tkmv745x/, never the mouse: no mouse is opened and nothing is
// handed to the running program (it reads the files when it needs them).

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string_view>

#include "cli/json_reply.h"
#include "cli/verbs.h"
#include "desktop/app_rules.h"
#include "desktop/command_channel.h"
#include "desktop/desktop_editor.h"
#include "desktop/desktop_settings.h"
#include "desktop/following_status.h"

namespace tkmv::cli {

namespace {

// Only the exact lowercase words match, so "On" or "ON" gives no value.
std::optional<bool> OnOff(const std::string& word) {
    if (word == "on") return true;
    if (word == "off") return false;
    return std::nullopt;
}

// "keep" (0), or a profile 1..3; -1 for another word.
int NoMatchWord(const std::string& word) {
    if (word == "keep") return 0;
    // Turns the digit into its number, so "2" gives 2.
    if (word == "1" || word == "2" || word == "3") return word[0] - '0';
    return -1;
}

// Checks only the shape of the arguments. RunDesktop relies on it to dereference OnOff and
// ParseWholeNumber and to index a[1] to a[3] without checking them again.
int CheckDesktop(Command& c, Messages& m) {
    const auto& a = c.args;
    if (a.empty()) return kExitOk;
    if (a[0] == "notices") {
        // "default" is accepted only for notices; autostart takes on or off alone.
        if (a.size() == 2 && (OnOff(a[1]) || a[1] == "default")) return kExitOk;
        return m.Usage("desktop notices takes on, off or default");
    }
    if (a[0] == "autostart") {
        if (a.size() == 2 && OnOff(a[1])) return kExitOk;
        return m.Usage("desktop autostart takes on or off");
    }
    if (a[0] == "app") {
        const std::string what = a.size() > 1 ? a[1] : std::string();
        if (what == "list" && a.size() == 2) return kExitOk;
        if (what == "no-match" && a.size() == 3) {
            if (NoMatchWord(a[2]) >= 0) return kExitOk;
            return m.Usage("desktop app no-match takes keep, 1, 2 or 3");
        }
        if ((what == "add" && a.size() == 4) || (what == "remove" && a.size() == 3)) {
            // CheckAppId returns an empty text for an acceptable name, and otherwise the reason
            // that is reported.
            if (const std::string why = desktop::CheckAppId(a[2]); !why.empty())
                return m.Usage("desktop app " + what + ": " + why);
            if (what == "remove") return kExitOk;
            long profile = 0;
            // The profile is parsed here only to check that it is in 1..3; RunDesktop parses it
            // again.
            return NumberArgument(m, "desktop app add: profile", a[3], 1, 3, profile);
        }
        return m.Usage("desktop app takes list, add APP PROFILE, remove APP or no-match "
                       "keep|1|2|3");
    }
    return m.Usage("unknown desktop setting \"" + a[0] + "\"");
}

// A settings file's problems, as notes: they never stop the command.
void Report(Messages& m, const std::filesystem::path& file,
            const std::vector<desktop::ConfigProblem>& problems) {
    for (const desktop::ConfigProblem& p : problems) m.Note("warning: " + p.Text(file));
}

// A change's outcome; `line` says what changed, as every change command does.
int Saved(Messages& m, const desktop::ConfigEdit& edit, std::ostream& out,
          const std::string& line) {
    // The edit's note is passed on even when the edit failed. A failure returns kExitBadFile, and
    // the line is written only on success.
    if (!edit.note.empty()) m.Note(edit.note);
    if (edit.ok()) {
        out << line << "\n";
        return kExitOk;
    }
    m.Error(edit.error);
    return kExitBadFile;
}

std::string NoMatchText(const std::optional<int>& profile) {
    return profile ? "profile " + std::to_string(*profile) : std::string("keep the profile");
}

// Treats the variable as a colon-separated list and matches whole parts without regard to case.
// For example, "ubuntu:GNOME" matches "gnome" but not "gno". An unset variable gives false.
bool EnvironmentHas(const char* variable, std::string_view word) {
    const char* value = std::getenv(variable);
    if (!value) return false;
    std::string_view rest(value);
    while (!rest.empty()) {
        const std::size_t end = rest.find(':');
        const std::string_view part = rest.substr(0, end);
        if (part.size() == word.size() &&
            std::equal(part.begin(), part.end(), word.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            return true;
        // The last part has no colon after it, so the loop ends here instead of cutting past the
        // end.
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return false;
}

// Whether the program can see the application in front on this desktop. A running program says
// how it goes (whether KWin took its script) in the command channel's folder.
std::string FollowingText() {
    // The running program's own status wins over any guess from the environment. It is looked for
    // only when the default socket path exists and is a socket.
    std::string why;
    if (const std::optional<std::filesystem::path> socket = desktop::DefaultSocketPath(&why)) {
        std::error_code ec;
        if (std::filesystem::is_socket(*socket, ec)) {
            if (std::optional<std::string> status =
                    desktop::ReadFollowingStatus(desktop::FollowingStatusPath(*socket)))
                return *status + " (the running program)";
        }
    }
    // Wayland outside KDE Plasma is the only case reported as not following.
    if (EnvironmentHas("XDG_SESSION_TYPE", "wayland")) {
        if (EnvironmentHas("XDG_CURRENT_DESKTOP", "KDE"))
            return "on KDE Plasma under Wayland, while the program runs (through its KWin script: "
                   "the window's class, name or desktop file)";
        return "not on this desktop: under Wayland only KDE Plasma tells the program the "
               "application in front (the rules are kept for KDE Plasma or an X11 session)";
    }
    // Any other session, including one without XDG_SESSION_TYPE, is described as X11.
    return "on X11, while the program runs (the active window's class, then its instance)";
}

Json RulesDocument(const desktop::AppRules& rules) {
    Json list = Json::array();
    for (const desktop::AppRule& rule : rules.rules)
        list.push_back({{"application", rule.app}, {"profile", rule.profile}});
    // no_match is the profile number, or the word "keep" when the rules name none.
    return {{"applications", list},
            {"no_match", rules.noMatch ? Json(*rules.noMatch) : Json("keep")}};
}

int ListRules(const Command& c, std::ostream& out, Messages& m) {
    const std::filesystem::path file = desktop::AppRulesPath();
    const desktop::AppRulesRead read = desktop::ReadAppRules(file);
    Report(m, file, read.problems);
    const std::string following = FollowingText();
    if (c.AsJson()) {
        Json document = RulesDocument(read.rules);
        document["following"] = following;
        c.Emit(std::move(document));
        return kExitOk;
    }
    for (const desktop::AppRule& rule : read.rules.rules)
        out << rule.app << " = " << rule.profile << "\n";
    out << "no match: " << NoMatchText(read.rules.noMatch) << "\n";
    // The note appears only for a text beginning with "not", such as the Wayland text for a
    // desktop other than KDE Plasma.
    if (following.starts_with("not"))
        m.Note("note: following the application in front: " + following);
    return kExitOk;
}

int RunDesktop(const Command& c, Environment& env, Messages& m) {
    std::ostream& out = *env.out;
    const auto& a = c.args;
    const std::filesystem::path settings = desktop::DesktopSettingsPath();
    // With no arguments both files are read for a summary. Only the desktop settings file's
    // problems are reported here; the rules are counted, not listed.
    if (a.empty()) {
        const desktop::DesktopSettingsRead read = desktop::ReadDesktopSettings(settings);
        Report(m, settings, read.problems);
        const desktop::DesktopSettings& s = read.settings;
        const desktop::AppRulesRead rules = desktop::ReadAppRules(desktop::AppRulesPath());
        if (c.AsJson()) {
            // Notices have three states: on, off, or unset, which is shown as "default".
            Json document{{"notices", s.notices ? Json(*s.notices ? "on" : "off") : Json("default")},
                          {"autostart", s.backgroundStart}};
            document.update(RulesDocument(rules.rules));
            document["following"] = FollowingText();
            c.Emit(std::move(document));
            return kExitOk;
        }
        out << "notices        "
            << (s.notices ? (*s.notices ? "on" : "off") : "default (on in the background only)")
            << "\n";
        out << "autostart      " << (s.backgroundStart ? "on" : "off") << "\n";
        out << "applications   " << rules.rules.rules.size() << " rules, no match: "
            << NoMatchText(rules.rules.noMatch) << "\n";
        out << "following      " << FollowingText() << "\n";
        return kExitOk;
    }
    // Reaching here means a[0] is one of notices, autostart or app, since CheckDesktop refused the
    // rest; "app list" only reads, so it leaves before the editor.
    if (a.size() > 1 && a[1] == "list") return ListRules(c, out, m);
    // The window's Desktop dialog edits the same way. A file that is not TOML is kept aside as
    // "<file>.broken" and started anew: the command was the user's explicit wish, and the note
    // says where the old text went.
    constexpr desktop::BrokenFile kBroken = desktop::BrokenFile::KeepAside;
    desktop::DesktopEditor editor;
    if (a[0] == "notices") {
        const std::optional<bool> on = a[1] == "default" ? std::nullopt : OnOff(a[1]);
        return Saved(m, editor.SetNotices(on, kBroken), out,
                     "notices " + (on ? std::string(*on ? "on" : "off")
                                      : std::string("default (on in the background only)")));
    }
    if (a[0] == "autostart") {
        // CheckDesktop accepted only on or off for autostart, so the optional holds a value.
        const bool on = *OnOff(a[1]);
        return Saved(m, editor.SetBackgroundStart(on, kBroken), out,
                     std::string("autostart ") + (on ? "on" : "off"));
    }
    // From here a[0] is "app", and a[1] is no-match, add or remove.
    if (a[1] == "no-match") {
        const int word = NoMatchWord(a[2]);
        // "keep" maps to 0 and then to no profile; 1 to 3 pass through.
        const std::optional<int> profile = word > 0 ? std::optional<int>(word) : std::nullopt;
        return Saved(m, editor.SetNoMatch(profile, kBroken), out,
                     "no match: " + NoMatchText(profile));
    }
    if (a[1] == "add") {
        // CheckDesktop already checked that this is a number in 1..3.
        const int profile = static_cast<int>(*ParseWholeNumber(a[3]));
        return Saved(m, editor.SetRule(a[2], profile, kBroken), out,
                     a[2] + " = " + std::to_string(profile));
    }
    // A missing rule is refused before any edit, so the file is left untouched.
    const desktop::AppRule* rule = editor.FindRule(a[2]);
    if (!rule) {
        m.Error("no rule for the application \"" + a[2] + "\"");
        return kExitUnknownField;
    }
    // The name as the file has it: the removal reloads the editor's rules.
    const std::string removed = rule->app;
    return Saved(m, editor.RemoveRule(a[2], kBroken), out, removed + " removed");
}

}  // namespace

std::vector<Verb> DesktopVerbs() {
    // The Session-based runner slot is null, and RunDesktop goes last, taking the Environment and
    // Messages; no mouse is opened for this verb.
    return {{"desktop", CheckDesktop, nullptr,
             "  desktop              print the program's desktop settings\n"
             "  desktop notices on|off|default\n"
             "                       notices of the CPI level and profile the mouse's own buttons\n"
             "                       choose (default: on while the program runs in the background)\n"
             "  desktop autostart on|off\n"
             "                       start the program in the background when the session starts\n"
             "  desktop app list     the applications whose window in front chooses a profile\n"
             "  desktop app add APP PROFILE\n"
             "                       APP (X11 WM_CLASS or Wayland app id) chooses PROFILE (1..3)\n"
             "  desktop app remove APP\n"
             "                       forget APP's rule (6 when it has none)\n"
             "  desktop app no-match keep|1|2|3\n"
             "                       the profile for applications without a rule\n",
             RunDesktop}};
}

}  // namespace tkmv::cli
