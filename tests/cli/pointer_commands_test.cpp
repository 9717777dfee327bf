// tkmvctl's pointer commands: the desktop's settings on a private KDE configuration folder and on
// GSettings' memory backend; the mouse is never opened.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cli/tkmvctl.h"
#include "cli/tkmvctl_fixture.h"
#include "settings/host/kde_config.h"
#include "settings/host/pointer_settings.h"

namespace tkmv::cli {
namespace {

using ::testing::HasSubstr;

class PointerCommandsTest : public TkmvctlTest {
  protected:
    void SetUp() override {
        setenv("GSETTINGS_BACKEND", "memory", 1);
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        Desktop("kde");
    }
    void TearDown() override {
        unsetenv("TKMV_POINTER_DESKTOP");
        unsetenv("XDG_CONFIG_HOME");
    }
    void Desktop(const char* name) { setenv("TKMV_POINTER_DESKTOP", name, 1); }
    void WriteText(const std::string& file, const std::string& text) {
        std::ofstream(File(file)) << text;
    }
    std::string Config(const std::string& file) const {
        return host::ReadTextFile(File(file)).value_or("<missing>");
    }
};

TEST_F(PointerCommandsTest, PrintsTheDesktopsValuesAsLevels) {
    WriteText("kdeglobals", "[KDE]\nDoubleClickInterval=500\nWheelScrollLines=7\n");
    ASSERT_EQ(Ctl({"pointer"}), kExitOk) << err.str();
    EXPECT_EQ(out.str(),
              "desktop: KDE\n"
              "speed: level 6 (0)\n"
              "acceleration: on\n"
              "double-click: level 7 (500 ms)\n"
              "scroll: level 7 (7 lines)\n"
              "one-screen: not supported (No Linux desktop has a setting for one screen per "
              "wheel notch)\n");
    EXPECT_TRUE(mouse.Reports().empty()) << "the mouse is not opened";
}

TEST_F(PointerCommandsTest, EachSettingWritesWhatTheBarWrites) {
    struct Case {
        std::vector<std::string> args;
        std::string file;
        std::string line;    // in the file afterwards
        std::string output;  // in what is printed
    };
    const std::vector<Case> cases{
        {{"pointer", "speed", "3"},
         "kcminputrc",
         "XLbInptPointerAcceleration=-0.6\n",
         "speed: level 3 (-0.6)"},
        {{"pointer", "acceleration", "off"},
         "kcminputrc",
         "XLbInptAccelProfileFlat=true\n",
         "acceleration: off"},
        // A time becomes its bar level's time, as a click on that level sets it.
        {{"pointer", "double-click", "500"},
         "kdeglobals",
         "DoubleClickInterval=480\n",
         "double-click: level 7 (480 ms)"},
        {{"pointer", "scroll", "5"},
         "kdeglobals",
         "WheelScrollLines=5\n",
         "scroll: level 5 (5 lines)"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Ctl(c.args), kExitOk) << c.args[1] << ": " << err.str();
        EXPECT_THAT(Config(c.file), HasSubstr(c.line)) << c.args[1];
        EXPECT_THAT(out.str(), HasSubstr(c.output)) << c.args[1];
    }
}

TEST_F(PointerCommandsTest, RefusesValuesWithoutALevelBeforeWritingAnything) {
    const std::vector<std::pair<std::vector<std::string>, int>> cases{
        {{"pointer", "scroll", "0"}, kExitOutOfRange},
        {{"pointer", "scroll", "12"}, kExitOutOfRange},
        {{"pointer", "speed", "x"}, kExitUsage},
        {{"pointer", "double-click", "99"}, kExitOutOfRange},
        {{"pointer", "double-click", "901"}, kExitOutOfRange},
        {{"pointer", "acceleration", "maybe"}, kExitUsage},
        {{"pointer", "wheel", "3"}, kExitUsage},
        {{"pointer", "speed"}, kExitUsage}};
    for (const auto& [args, code] : cases) {
        EXPECT_EQ(Ctl(args), code) << args[1];
    }
    EXPECT_EQ(Config("kdeglobals"), "<missing>");
    EXPECT_EQ(Config("kcminputrc"), "<missing>");
}

TEST_F(PointerCommandsTest, ASettingTheDesktopLacksIsRefusedWithItsReason) {
    Desktop("none");
    EXPECT_EQ(Ctl({"pointer", "speed", "3"}), kExitRuleRefused);
    EXPECT_THAT(err.str(), HasSubstr("GNOME and KDE only"));
    ASSERT_EQ(Ctl({"pointer"}), kExitOk);
    EXPECT_THAT(out.str(), HasSubstr("desktop: none\nspeed: not supported"));
    if (!host::HaveGSettings()) return;
    Desktop("gnome");
    EXPECT_EQ(Ctl({"pointer", "scroll", "3"}), kExitRuleRefused);
    EXPECT_THAT(err.str(), HasSubstr("GNOME has no setting for the wheel scroll lines"));
    ASSERT_EQ(Ctl({"pointer", "double-click", "300"}), kExitOk) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("double-click: level 10 (270 ms)"));
}

TEST_F(PointerCommandsTest, ABatchRunsThemOnOneEditor) {
    std::istringstream script("pointer speed 11\npointer scroll 2\npointer\n");
    env.in = &script;
    ASSERT_EQ(cli::Run({"--virtual", "batch", "-"}, env), kExitOk) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("speed: level 11 (1)\nacceleration: on\n"));
    EXPECT_THAT(Config("kdeglobals"), HasSubstr("WheelScrollLines=2\n"));
    EXPECT_THAT(Config("kcminputrc"), HasSubstr("XLbInptPointerAcceleration=1\n"));
}

}  // namespace
}  // namespace tkmv::cli
