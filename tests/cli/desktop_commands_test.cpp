// tkmvctl desktop: the program's settings on the desktop, kept in $XDG_CONFIG_HOME/tkmv745x/.
#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "desktop/app_rules.h"
#include "desktop/desktop_settings.h"
#include "tkmvctl_fixture.h"

namespace tkmv::cli {
namespace {

// Runs `tkmvctl desktop` on settings kept under the test's own directory, so the user's real
// configuration is neither read nor changed.
class DesktopCommandsTest : public TkmvctlTest {
  protected:
    // Saves any XDG_CONFIG_HOME before pointing it at dir/config. The destructor puts the saved
    // value back, or unsets the variable if none was set.
    DesktopCommandsTest() {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldConfig_ = old;
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    }
    ~DesktopCommandsTest() override {
        oldConfig_ ? ::setenv("XDG_CONFIG_HOME", oldConfig_->c_str(), 1)
                   : ::unsetenv("XDG_CONFIG_HOME");
    }
    // Clears both streams and the mouse's reports so that each call's output and traffic stand
    // alone, then puts "desktop" in front so a case lists only the subcommand.
    int Desktop(std::vector<std::string> args) {
        out.str("");
        err.str("");
        mouse.ClearReports();
        args.insert(args.begin(), "desktop");
        return cli::Run(args, env);
    }

  private:
    // Empty when XDG_CONFIG_HOME was unset at construction.
    std::optional<std::string> oldConfig_;
};

TEST_F(DesktopCommandsTest, SettingsAndRulesAreKeptAndTheMouseIsNeverOpened) {
    // Each case runs on the settings the cases before it left, so their order matters. "firefox"
    // replaces the "Firefox" rule and "GIMP" removes the "gimp" rule, so names are matched without
    // regard to case.
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string line;  // what a change prints: one line
    };
    // Among the accepted cases, "03" is read as 3 and a removal prints the stored name ("gimp",
    // not "GIMP"). Among the refusals, profile 4 is out of range while a no-match profile of 0 is
    // a usage error.
    const std::vector<Case> cases{
        {{"notices", "off"}, kExitOk, "notices off"},
        {{"autostart", "on"}, kExitOk, "autostart on"},
        {{"app", "add", "Firefox", "2"}, kExitOk, "Firefox = 2"},
        {{"app", "add", "steam_app_570", "3"}, kExitOk, "steam_app_570 = 3"},
        // The same application: its rule changes.
        {{"app", "add", "firefox", "1"}, kExitOk, "firefox = 1"},
        {{"app", "add", "gimp", "03"}, kExitOk, "gimp = 3"},
        {{"app", "remove", "GIMP"}, kExitOk, "gimp removed"},
        {{"app", "remove", "steam_app_570"}, kExitOk, "steam_app_570 removed"},
        {{"app", "no-match", "3"}, kExitOk, "no match: profile 3"},
        // Refused, and nothing changes.
        {{"notices", "maybe"}, kExitUsage, ""},
        {{"autostart"}, kExitUsage, ""},
        {{"app", "add", "x", "4"}, kExitOutOfRange, ""},
        {{"app", "add", "x", "two"}, kExitUsage, ""},
        {{"app", "add", "", "1"}, kExitUsage, ""},
        {{"app", "remove", "nothing"}, kExitUnknownField, ""},
        {{"app", "no-match", "0"}, kExitUsage, ""},
        {{"colours"}, kExitUsage, ""},
    };
    for (const Case& c : cases) {
        // Traces the first and last word, e.g. "app 2" for the first add and "autostart autostart"
        // for the one-word case.
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        EXPECT_EQ(Desktop(c.args), c.code) << err.str();
        // A refused command prints nothing on stdout. An accepted one prints exactly its line plus
        // a newline.
        EXPECT_EQ(out.str(), c.line.empty() ? "" : c.line + "\n");
    }
    // Reads the file directly rather than through the command, to show the changes were written.
    // "autostart on" is stored as backgroundStart.
    const desktop::DesktopSettingsRead settings =
        desktop::ReadDesktopSettings(desktop::DesktopSettingsPath());
    EXPECT_TRUE(settings.problems.empty());
    EXPECT_EQ(settings.settings.notices, std::optional<bool>(false));
    EXPECT_TRUE(settings.settings.backgroundStart);
    EXPECT_EQ(Desktop({"app", "list"}), kExitOk);
    // Only the firefox rule is left: the steam and gimp rules were removed, and no refused case
    // added one.
    EXPECT_EQ(out.str(), "firefox = 1\nno match: profile 3\n");
    EXPECT_EQ(Desktop({}), kExitOk);
    // Compares the summary only up to the "following" row, which depends on the session. Each
    // label is padded to 15 characters.
    EXPECT_EQ(out.str().substr(0, out.str().find("following")),
              "notices        off\nautostart      on\napplications   1 rules, no match: profile 3\n");
    // Desktop() clears the reports, so this sees the traffic of the last call only.
    EXPECT_TRUE(mouse.Reports().empty());

    // For scripts: the same settings as one document.
    out.str("");
    // --json comes before "desktop", so this calls Run directly instead of Desktop(). That is also
    // why stdout was cleared by hand above.
    EXPECT_EQ(cli::Run({"--json", "desktop"}, env), kExitOk);
    const nlohmann::json doc = nlohmann::json::parse(out.str());
    EXPECT_EQ(doc["notices"], "off");
    // In the JSON form autostart is a boolean, while notices stays the text "off".
    EXPECT_EQ(doc["autostart"], true);
    EXPECT_EQ(doc["applications"], nlohmann::json::parse(R"([{"application": "firefox", "profile": 1}])"));
    EXPECT_EQ(doc["no_match"], 3);
}

TEST_F(DesktopCommandsTest, ABrokenRulesFileIsReportedAndKeptAsideByAnEdit) {
    // The config directory does not exist yet under the test directory.
    std::filesystem::create_directories(desktop::AppRulesPath().parent_path());
    // Profile 7 is out of range. The list keeps the valid gimp rule, shows the default no-match
    // choice and names the bad key on stderr.
    std::ofstream(desktop::AppRulesPath()) << "[applications]\nfirefox = 7\ngimp = 2\n";
    EXPECT_EQ(Desktop({"app", "list"}), kExitOk);
    EXPECT_EQ(out.str(), "gimp = 2\nno match: keep the profile\n");
    EXPECT_NE(err.str().find("applications.firefox"), std::string::npos) << err.str();

    // Now the file does not parse at all. An add still succeeds: it moves the old file aside as a
    // ".broken" copy and starts over, so gimp's earlier rule of 2 is gone.
    std::ofstream(desktop::AppRulesPath()) << "this is [not toml\n";
    EXPECT_EQ(Desktop({"app", "add", "gimp", "1"}), kExitOk) << err.str();
    EXPECT_NE(err.str().find(".broken"), std::string::npos) << err.str();
    EXPECT_TRUE(std::filesystem::exists(desktop::AppRulesPath().string() + ".broken"));
    EXPECT_EQ(Desktop({"app", "list"}), kExitOk);
    EXPECT_EQ(out.str(), "gimp = 1\nno match: keep the profile\n");
}

}  // namespace
}  // namespace tkmv::cli
