// tkmvctl's pointer commands: the desktop's settings on a private KDE configuration folder and on
// GSettings' memory backend; the mouse is never opened.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "cli/tkmvctl.h"
#include "cli/tkmvctl_fixture.h"
#include "settings/host/kde_config.h"
#include "settings/host/pointer_settings.h"

namespace tkmv::cli {
namespace {

using ::testing::HasSubstr;

// Runs tkmvctl's pointer commands on desktop settings held in the test folder and in memory, with
// the desktop chosen through an environment variable.
class PointerCommandsTest : public TkmvctlTest {
  protected:
    void SetUp() override {
        // GSettings' memory backend keeps GNOME writes out of the user's real settings.
        // XDG_CONFIG_HOME points the KDE files (kdeglobals, kcminputrc) at the test folder.
        setenv("GSETTINGS_BACKEND", "memory", 1);
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        // Each test starts on KDE unless it switches the desktop itself.
        Desktop("kde");
    }
    void TearDown() override {
        unsetenv("TKMV_POINTER_DESKTOP");
        unsetenv("XDG_CONFIG_HOME");
    }
    // Sets the desktop the commands act on: "kde", "gnome" or "none" in these tests.
    void Desktop(const char* name) { setenv("TKMV_POINTER_DESKTOP", name, 1); }
    void WriteText(const std::string& file, const std::string& text) {
        std::ofstream(File(file)) << text;
    }
    std::string Config(const std::string& file) const {
        // Returns "<missing>" when the file cannot be read, so a test can check that a refused
        // command created no file.
        return host::ReadTextFile(File(file)).value_or("<missing>");
    }
};

TEST_F(PointerCommandsTest, PrintsTheDesktopsValuesAsLevels) {
    // Only kdeglobals exists, so the speed and acceleration come from the missing kcminputrc:
    // level 6 with the value 0, and acceleration on.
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
    // Reading desktop settings sends no report, because the mouse is never opened.
    EXPECT_TRUE(mouse.Reports().empty()) << "the mouse is not opened";
}

TEST_F(PointerCommandsTest, EachSettingWritesWhatTheBarWrites) {
    struct Case {
        std::vector<std::string> args;
        std::string file;
        std::string line;    // in the file afterwards
        std::string output;  // in what is printed
    };
    // The cases run in order on the same folder. Each one checks only its own line and output
    // text.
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
    // The args[1] name and the error text label a failing case.
    for (const Case& c : cases) {
        ASSERT_EQ(Ctl(c.args), kExitOk) << c.args[1] << ": " << err.str();
        EXPECT_THAT(Config(c.file), HasSubstr(c.line)) << c.args[1];
        EXPECT_THAT(out.str(), HasSubstr(c.output)) << c.args[1];
    }
}

TEST_F(PointerCommandsTest, RefusesValuesWithoutALevelBeforeWritingAnything) {
    // Numbers outside a setting's bar are out of range (scroll 0 and 12, double-click 99 and 901).
    // A word that is no value, an unknown setting or a missing value is a usage error.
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
    // Every case above was refused before anything was written, so neither file exists.
    EXPECT_EQ(Config("kdeglobals"), "<missing>");
    EXPECT_EQ(Config("kcminputrc"), "<missing>");
}

TEST_F(PointerCommandsTest, ASettingTheDesktopLacksIsRefusedWithItsReason) {
    // A desktop without these settings refuses writes as a rule, but reading still succeeds and
    // marks each setting as not supported.
    Desktop("none");
    EXPECT_EQ(Ctl({"pointer", "speed", "3"}), kExitRuleRefused);
    EXPECT_THAT(err.str(), HasSubstr("GNOME and KDE only"));
    ASSERT_EQ(Ctl({"pointer"}), kExitOk);
    EXPECT_THAT(out.str(), HasSubstr("desktop: none\nspeed: not supported"));
    // The GNOME half runs only where GSettings is available.
    if (!host::HaveGSettings()) return;
    Desktop("gnome");
    EXPECT_EQ(Ctl({"pointer", "scroll", "3"}), kExitRuleRefused);
    EXPECT_THAT(err.str(), HasSubstr("GNOME has no setting for the wheel scroll lines"));
    ASSERT_EQ(Ctl({"pointer", "double-click", "300"}), kExitOk) << err.str();
    // 300 ms is written as level 10's time, 270 ms, as on KDE.
    EXPECT_THAT(out.str(), HasSubstr("double-click: level 10 (270 ms)"));
}

// A write the desktop's files do not take says why: a file failure exits 5, a key the file
// marks immutable is a rule (8); nothing is written either way.
TEST_F(PointerCommandsTest, AWriteThatFailsSaysWhyWithItsExitCode) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        int code;
        const char* says;
    };
    // "[$i]" marks a key or a whole file as immutable. A folder or a dangling link in the file's
    // place is a file failure.
    const std::vector<Case> cases{
        {"an immutable key",
         [&] { WriteText("kcminputrc", "[Mouse]\nXLbInptPointerAcceleration[$i]=0.2\n"); },
         kExitRuleRefused, "as not to be changed ([$i])"},
        {"an immutable file", [&] { WriteText("kcminputrc", "[$i]\n[Mouse]\ncursorTheme=x\n"); },
         kExitRuleRefused, "as not to be changed ([$i])"},
        {"a folder in the file's place",
         [&] { std::filesystem::create_directories(File("kcminputrc")); }, kExitBadFile,
         "is a folder"},
        {"a link into a folder that does not exist",
         [&] { std::filesystem::create_symlink("gone/kcminputrc", File("kcminputrc")); },
         kExitBadFile, "a symbolic link to"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no kcminputrc, because an earlier case leaves a folder or a link
        // in its place.
        std::filesystem::remove_all(File("kcminputrc"));
        c.prepare();
        // Kept so the check after the command can show the file was left as it was.
        const std::string before = Config("kcminputrc");
        EXPECT_EQ(Ctl({"pointer", "speed", "3"}), c.code);
        EXPECT_THAT(err.str(), HasSubstr("The desktop did not take the pointer speed: "));
        EXPECT_THAT(err.str(), HasSubstr(c.says));
        EXPECT_EQ(Config("kcminputrc"), before);
    }
    // A disk that takes no more (a file size limit stands in for it, in a process of its own).
    std::filesystem::remove_all(File("kcminputrc"));
    // The file is already over 4000 bytes, so rewriting it must pass the 1000-byte limit set in
    // the child.
    WriteText("kcminputrc", "[Mouse]\n" + std::string(4000, '#') + "\n");
    // The size limit is set in a forked child, so the test process keeps writing normally.
    const pid_t child = ::fork();
    if (child == 0) {
        std::ostringstream quiet;
        // Errors go to a local stream that the child inspects itself, since the parent cannot read
        // the child's streams.
        env.err = &quiet;
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &small);
        // The child reports success only if the write failed with the bad-file code and the
        // message carries the system's "File too large" text.
        const int code = Ctl({"pointer", "speed", "3"});
        ::_exit(code == kExitBadFile && quiet.str().find("File too large") != std::string::npos
                    ? 0
                    : 1);
    }
    // A status that waitpid never fills in stays -1, which fails the check below.
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The XDG rules: a relative XDG_CONFIG_HOME is no configuration folder; ~/.config is.
TEST_F(PointerCommandsTest, ARelativeConfigFolderIsIgnored) {
    // HOME is saved and restored because the test replaces it with the test folder.
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    const auto cwd = std::filesystem::current_path();
    // Running from the test folder means a relative folder would be created inside it, where the
    // check below looks for it.
    std::filesystem::current_path(dir);
    setenv("HOME", dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", "relative-config", 1);
    const int code = Ctl({"pointer", "speed", "3"});
    // The directory and HOME are restored before any ASSERT can return early and leave them
    // changed.
    std::filesystem::current_path(cwd);
    oldHome ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
    ASSERT_EQ(code, kExitOk) << err.str();
    EXPECT_FALSE(std::filesystem::exists(dir / "relative-config"));
    // The write lands in HOME/.config, here the test folder's .config.
    EXPECT_THAT(host::ReadTextFile((dir / ".config" / "kcminputrc").string()).value_or(""),
                HasSubstr("XLbInptPointerAcceleration=-0.6\n"));
}

TEST_F(PointerCommandsTest, ABatchRunsThemOnOneEditor) {
    // Three commands read from standard input as one batch; the last prints the settings after the
    // two writes.
    std::istringstream script("pointer speed 11\npointer scroll 2\npointer\n");
    env.in = &script;
    ASSERT_EQ(cli::Run({"--virtual", "batch", "-"}, env), kExitOk) << err.str();
    // Level 11 of the speed bar writes an acceleration of 1.
    EXPECT_THAT(out.str(), HasSubstr("speed: level 11 (1)\nacceleration: on\n"));
    EXPECT_THAT(Config("kdeglobals"), HasSubstr("WheelScrollLines=2\n"));
    EXPECT_THAT(Config("kcminputrc"), HasSubstr("XLbInptPointerAcceleration=1\n"));
}

}  // namespace
}  // namespace tkmv::cli
