// tkmvctl desktop: the program's settings on the desktop, kept in $XDG_CONFIG_HOME/tkmv745x/.
#include <cstdlib>
#include <fstream>

#include "desktop/app_rules.h"
#include "desktop/desktop_settings.h"
#include "tkmvctl_fixture.h"

namespace tkmv::cli {
namespace {

class DesktopCommandsTest : public TkmvctlTest {
  protected:
    DesktopCommandsTest() {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldConfig_ = old;
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    }
    ~DesktopCommandsTest() override {
        oldConfig_ ? ::setenv("XDG_CONFIG_HOME", oldConfig_->c_str(), 1)
                   : ::unsetenv("XDG_CONFIG_HOME");
    }
    int Desktop(std::vector<std::string> args) {
        out.str("");
        err.str("");
        mouse.ClearReports();
        args.insert(args.begin(), "desktop");
        return cli::Run(args, env);
    }

  private:
    std::optional<std::string> oldConfig_;
};

TEST_F(DesktopCommandsTest, SettingsAndRulesAreKeptAndTheMouseIsNeverOpened) {
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    const std::vector<Case> cases{
        {{"notices", "off"}, kExitOk},
        {{"autostart", "on"}, kExitOk},
        {{"app", "add", "Firefox", "2"}, kExitOk},
        {{"app", "add", "steam_app_570", "3"}, kExitOk},
        {{"app", "add", "firefox", "1"}, kExitOk},  // the same application: its rule changes
        {{"app", "remove", "steam_app_570"}, kExitOk},
        {{"app", "no-match", "3"}, kExitOk},
        // Refused, and nothing changes.
        {{"notices", "maybe"}, kExitUsage},
        {{"autostart"}, kExitUsage},
        {{"app", "add", "x", "4"}, kExitOutOfRange},
        {{"app", "add", "x", "two"}, kExitUsage},
        {{"app", "add", "", "1"}, kExitUsage},
        {{"app", "remove", "nothing"}, kExitUnknownField},
        {{"app", "no-match", "0"}, kExitUsage},
        {{"colours"}, kExitUsage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        EXPECT_EQ(Desktop(c.args), c.code) << err.str();
    }
    const desktop::DesktopSettingsRead settings =
        desktop::ReadDesktopSettings(desktop::DesktopSettingsPath());
    EXPECT_TRUE(settings.problems.empty());
    EXPECT_EQ(settings.settings.notices, std::optional<bool>(false));
    EXPECT_TRUE(settings.settings.backgroundStart);
    EXPECT_EQ(Desktop({"app", "list"}), kExitOk);
    EXPECT_EQ(out.str(), "firefox = 1\nno match: profile 3\n");
    EXPECT_EQ(Desktop({}), kExitOk);
    EXPECT_EQ(out.str().substr(0, out.str().find("following")),
              "notices        off\nautostart      on\napplications   1 rules, no match: profile 3\n");
    EXPECT_TRUE(mouse.Reports().empty());
}

TEST_F(DesktopCommandsTest, ABrokenRulesFileIsReportedAndKeptAsideByAnEdit) {
    std::filesystem::create_directories(desktop::AppRulesPath().parent_path());
    std::ofstream(desktop::AppRulesPath()) << "[applications]\nfirefox = 7\ngimp = 2\n";
    EXPECT_EQ(Desktop({"app", "list"}), kExitOk);
    EXPECT_EQ(out.str(), "gimp = 2\nno match: keep the profile\n");
    EXPECT_NE(err.str().find("applications.firefox"), std::string::npos) << err.str();

    std::ofstream(desktop::AppRulesPath()) << "this is [not toml\n";
    EXPECT_EQ(Desktop({"app", "add", "gimp", "1"}), kExitOk) << err.str();
    EXPECT_NE(err.str().find(".broken"), std::string::npos) << err.str();
    EXPECT_TRUE(std::filesystem::exists(desktop::AppRulesPath().string() + ".broken"));
    EXPECT_EQ(Desktop({"app", "list"}), kExitOk);
    EXPECT_EQ(out.str(), "gimp = 1\nno match: keep the profile\n");
}

}  // namespace
}  // namespace tkmv::cli
