// KDE's files: one line changed, every other line kept; the backend on a private
// XDG_CONFIG_HOME.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "files/host_file.h"

#include "settings/host/kde_config.h"
#include "settings/host/pointer_settings.h"

namespace tkmv::host {
namespace {

// One row for WithKdeValue: the text before, the group and key to set to "V", and the whole text
// expected afterwards.
struct EditCase {
    const char* name;
    const char* before;
    const char* group;
    const char* key;
    const char* after;  // nullptr: refused
};

TEST(KdeConfigText, ChangesOneLineAndKeepsTheRest) {
    // Rows worth noting: the same key under [Keyboard] stays 9, so a match ends at its group; an
    // added key goes after the group's last line and before its blank line; a file without a final
    // newline gets one before the new group; "[Mouse][Sub]", "WheelScrollLines[de]" and
    // "WheelScrollLinesX" never match; " = 3" becomes "=V"; a [$i] before any group marks the
    // whole file even after comments and blank lines, but after a group header it does not.
    const EditCase cases[] = {
        {"replaces the key in its group",
         "# mine\n[Mouse]\ncursorTheme=breeze\nXLbInptPointerAcceleration=0.4\n\n[Keyboard]\n"
         "XLbInptPointerAcceleration=9\n",
         "Mouse", "XLbInptPointerAcceleration",
         "# mine\n[Mouse]\ncursorTheme=breeze\nXLbInptPointerAcceleration=V\n\n[Keyboard]\n"
         "XLbInptPointerAcceleration=9\n"},
        {"adds the key after the group's last line, before the blank line",
         "[KDE]\nSingleClick=false\n\n[General]\nfont=x\n", "KDE", "WheelScrollLines",
         "[KDE]\nSingleClick=false\nWheelScrollLines=V\n\n[General]\nfont=x\n"},
        {"adds the group at the end", "[General]\nfont=x", "KDE", "DoubleClickInterval",
         "[General]\nfont=x\n\n[KDE]\nDoubleClickInterval=V\n"},
        {"makes a new file", "", "Mouse", "A", "[Mouse]\nA=V\n"},
        {"a nested group of the same first name is another group", "[Mouse][Sub]\nA=1\n", "Mouse",
         "A", "[Mouse][Sub]\nA=1\n\n[Mouse]\nA=V\n"},
        {"a localised key and a longer name are other keys",
         "[KDE]\nWheelScrollLines[de]=7\nWheelScrollLinesX=2\n", "KDE", "WheelScrollLines",
         "[KDE]\nWheelScrollLines[de]=7\nWheelScrollLinesX=2\nWheelScrollLines=V\n"},
        {"spaces around the equals sign", "[KDE]\nWheelScrollLines = 3\n", "KDE",
         "WheelScrollLines", "[KDE]\nWheelScrollLines=V\n"},
        {"an immutable key is left alone", "[KDE]\nWheelScrollLines[$i]=3\n", "KDE",
         "WheelScrollLines", nullptr},
        {"an immutable group is left alone", "[KDE][$i]\nA=3\n", "KDE", "A", nullptr},
        {"an immutable file is left alone", "[$i]\n[KDE]\nA=3\n", "KDE", "A", nullptr},
        {"so is one that says so after a comment", "# admin\n\n[$i]\n", "KDE", "A", nullptr},
        {"[$i] inside a group is no file marker", "[General]\n[$i]\n", "KDE", "A",
         "[General]\n[$i]\n\n[KDE]\nA=V\n"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The value is always "V" so each expected text can spell it out.
        const std::optional<std::string> out = WithKdeValue(c.before, c.group, c.key, "V");
        // A refused edit is checked only for the empty result; there is no text to compare.
        if (!c.after) {
            EXPECT_FALSE(out);
            continue;
        }
        // ASSERT_TRUE ends the whole test, not just this row, so *out is never read from an empty
        // optional.
        ASSERT_TRUE(out);
        EXPECT_EQ(*out, c.after);
        // Reading the written text back ties WithKdeValue and KdeValue to the same rules for
        // groups and keys.
        EXPECT_EQ(KdeValue(*out, c.group, c.key), "V");
    }
}

// KdeValue looks only inside the named group: the General value 9 is not seen from KDE, the
// localised [de] line is skipped, the spaces around 5 are trimmed, and a key that is not there
// gives nullopt.
TEST(KdeConfigText, ReadsTheValueOfTheGroupOnly) {
    const std::string text =
        "[General]\nWheelScrollLines=9\n[KDE]\nWheelScrollLines[de]=7\nWheelScrollLines= 5 \n";
    EXPECT_EQ(KdeValue(text, "KDE", "WheelScrollLines"), "5");
    EXPECT_EQ(KdeValue(text, "General", "WheelScrollLines"), "9");
    EXPECT_EQ(KdeValue(text, "KDE", "DoubleClickInterval"), std::nullopt);
}

// Numbers use a dot whatever the locale: 0.0 prints as "0", "0,25" is no number, " 400 " may carry
// spaces but "4x" is refused, and a word that is not a known boolean gives nullopt.
TEST(KdeConfigText, NumbersIgnoreTheLocale) {
    EXPECT_EQ(KdeNumber(-0.6), "-0.6");
    EXPECT_EQ(KdeNumber(0.0), "0");
    EXPECT_EQ(ParseKdeDouble("0.25"), 0.25);
    EXPECT_EQ(ParseKdeDouble("0,25"), std::nullopt);
    EXPECT_EQ(ParseKdeInt(" 400 "), 400);
    EXPECT_EQ(ParseKdeInt("4x"), std::nullopt);
    EXPECT_EQ(ParseKdeBool("true"), true);
    EXPECT_EQ(ParseKdeBool("maybe"), std::nullopt);
}

// Each test gets its own empty temporary folder as the config home, and counts the backend's
// change notifications.
class KdeBackendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp fills in the XXXXXX in place, so the template must be a writable array.
        char tmpl[] = "/tmp/tkmv-kde-XXXXXX";
        // A failed ASSERT in SetUp skips the test body, so home_ is never used empty.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        home_ = tmpl;
    }
    // remove_all also takes the lock files and any subfolder a test made.
    void TearDown() override { std::filesystem::remove_all(home_); }

    void Put(const std::string& file, const std::string& text) {
        // The temporary stream is flushed and closed at the end of the statement, before any
        // backend reads the file.
        std::ofstream(home_ + "/" + file) << text;
    }
    std::string Get(const std::string& file) {
        // "<missing>" makes an absent file fail an expectation visibly instead of reading as empty
        // text.
        return ReadTextFile(home_ + "/" + file).value_or("<missing>");
    }
    // Every call builds a fresh backend on the same folder; its callback captures this, so it must
    // not outlive the fixture.
    std::unique_ptr<PointerBackend> Backend() {
        return MakeKdeBackend(home_, [this] { ++notified_; });
    }

    std::string home_;
    int notified_ = 0;
};

// With neither file present Read still gives values: speed 0, acceleration on, 400 ms and 3 lines.
TEST_F(KdeBackendTest, MissingFilesShowKdesDefaults) {
    const Reading r = Backend()->Read();
    EXPECT_EQ(r.speed, 0.0);
    EXPECT_EQ(r.acceleration, true);
    EXPECT_EQ(r.doubleClickMs, 400);
    EXPECT_EQ(r.wheelLines, 3);
}

// 0.6 is level 9 on the speed bar; XLbInptAccelProfileFlat=true shows acceleration off; "fast" is
// no number, so the double-click bar is disabled; 7 lines is level 7.
TEST_F(KdeBackendTest, ReadsTheFilesAndAValueThatIsNoNumberHasNone) {
    Put("kcminputrc", "[Mouse]\nXLbInptPointerAcceleration=0.6\nXLbInptAccelProfileFlat=true\n");
    Put("kdeglobals", "[KDE]\nDoubleClickInterval=fast\nWheelScrollLines=7\n");
    PointerEditor editor(Backend());
    const PointerView& v = editor.Refresh();
    EXPECT_EQ(v.backend, "KDE");
    EXPECT_EQ(v.speed.level, 9);
    EXPECT_FALSE(v.acceleration.on);
    EXPECT_FALSE(v.doubleClick.enabled);
    EXPECT_EQ(v.scroll.level, 7);
    EXPECT_FALSE(v.oneScreen.enabled);
    EXPECT_EQ(v.oneScreen.hint, OneScreenHint());
}

TEST_F(KdeBackendTest, WritesEachSettingIntoItsFileKeepingTheOtherLinesAndNotifies) {
    Put("kcminputrc", "[Mouse]\ncursorTheme=breeze_cursors\n\n[Keyboard]\nNumLock=0\n");
    const std::string globals = "[General]\nColorScheme=BreezeDark\n\n[KDE]\nSingleClick=false\n";
    Put("kdeglobals", globals);
    // The stat below checks that rewriting the file keeps this mode.
    chmod((home_ + "/kdeglobals").c_str(), 0640);
    PointerEditor editor(Backend());
    editor.Refresh();
    // Level 3 writes -0.6; the toggle turns the default acceleration off by writing the flat
    // profile as true; level 7 is 480 ms and level 5 is 5 lines.
    ASSERT_TRUE(editor.SetSpeedLevel(3).applied);
    ASSERT_TRUE(editor.ToggleAcceleration().applied);
    ASSERT_TRUE(editor.SetDoubleClickLevel(7).applied);
    ASSERT_TRUE(editor.SetScrollLevel(5).applied);
    // One notification for each applied write.
    EXPECT_EQ(notified_, 4);
    EXPECT_EQ(Get("kcminputrc"),
              "[Mouse]\ncursorTheme=breeze_cursors\nXLbInptPointerAcceleration=-0.6\n"
              "XLbInptAccelProfileFlat=true\n\n[Keyboard]\nNumLock=0\n");
    EXPECT_EQ(Get("kdeglobals"),
              "[General]\nColorScheme=BreezeDark\n\n[KDE]\nSingleClick=false\n"
              "DoubleClickInterval=480\nWheelScrollLines=5\n");
    struct stat st {};
    ASSERT_EQ(stat((home_ + "/kdeglobals").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // No temporary file is left beside them; their lock files stay.
    std::vector<std::string> files;
    // A temporary file left behind by a write would show up in this listing; only the two lock
    // files may sit beside the configs.
    for (const auto& e : std::filesystem::directory_iterator(home_))
        files.push_back(e.path().filename());
    EXPECT_THAT(files, ::testing::UnorderedElementsAre("kcminputrc", "kdeglobals",
                                                       ".kcminputrc.lock", ".kdeglobals.lock"));

    // A new reader sees what was written.
    const Reading r = Backend()->Read();
    // The speed is compared as a level, which avoids an exact equality on the double.
    EXPECT_EQ(LevelOfSpeed(*r.speed), 3);
    EXPECT_EQ(r.acceleration, false);
    EXPECT_EQ(r.doubleClickMs, 480);
    EXPECT_EQ(r.wheelLines, 5);
}

// Refusing the [$i] key leaves kdeglobals byte for byte as it was and skips the notification.
TEST_F(KdeBackendTest, AnImmutableKeyIsNotWrittenAndNothingIsNotified) {
    const std::string globals = "[KDE]\nWheelScrollLines[$i]=3\n";
    Put("kdeglobals", globals);
    PointerEditor editor(Backend());
    editor.Refresh();
    EXPECT_FALSE(editor.SetScrollLevel(5).applied);
    EXPECT_EQ(Get("kdeglobals"), globals);
    EXPECT_EQ(notified_, 0);
}

// Another program adds lines to kcminputrc (taking the file's lock, as this program's writers
// do) while the pointer speed is written again and again: no line of either is lost.
TEST_F(KdeBackendTest, AnotherWriterOfTheSameFileLosesNoLine) {
    Put("kcminputrc", "[Mouse]\ncursorTheme=breeze\n");
    const std::string path = home_ + "/kcminputrc";
    // Atomic because both threads count failures.
    std::atomic<int> failures{0};
    // The other writer appends 40 groups; its lock object lives until the end of each loop pass,
    // so the read and the write both happen while it is held.
    std::thread other([&] {
        for (int i = 0; i < 40; ++i) {
            HostFileLock lock;
            std::string text;
            // A lock error or an empty read counts as a failure; the file is never empty here
            // since it was seeded.
            if (!LockHostFile(path, lock).empty() ||
                !(text = ReadTextFile(path).value_or("")).size())
                ++failures;
            text += "[Other" + std::to_string(i) + "]\nkey=" + std::to_string(i) + "\n";
            if (!WriteTextFile(path, text).empty()) ++failures;
        }
    });
    PointerEditor editor(Backend());
    editor.Refresh();
    // Levels cycle through 1..11; the last pass, i = 19, gives 1 + 19 % 11 = 9, the speed checked
    // below.
    for (int i = 0; i < 20; ++i) {
        if (!editor.SetSpeedLevel(1 + i % 11).applied) ++failures;
    }
    other.join();
    EXPECT_EQ(failures, 0);
    const std::string text = Get("kcminputrc");
    // Every Other group still present means neither writer overwrote the other's lines.
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(KdeValue(text, "Other" + std::to_string(i), "key"), std::to_string(i));
    }
    EXPECT_EQ(KdeValue(text, "Mouse", "XLbInptPointerAcceleration"), KdeNumber(*SpeedOfLevel(9)));
    EXPECT_EQ(KdeValue(text, "Mouse", "cursorTheme"), "breeze");
}

// Why a write failed is told, and whether a file was at fault.
TEST_F(KdeBackendTest, AFailedWriteSaysWhy) {
    // One way for the speed write to fail, a piece its message must contain, and whether
    // fileFailure is set.
    struct Case {
        const char* what;
        const char* text;  // of kcminputrc; nullptr: a folder in its place
        const char* says;
        bool file;
    };
    // The three [$i] forms are refusals of the text, not file errors; a folder in place of
    // kcminputrc is a file error.
    const Case cases[] = {
        {"immutable key", "[Mouse]\nXLbInptPointerAcceleration[$i]=1\n", "[$i]", false},
        {"immutable group", "[Mouse][$i]\nA=1\n", "[$i]", false},
        {"immutable file", "# managed\n[$i]\n[Mouse]\nA=1\n", "[$i]", false},
        {"a folder", nullptr, "is a folder", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // remove_all clears either the file or the folder left by the previous row.
        std::filesystem::remove_all(home_ + "/kcminputrc");
        if (c.text) {
            Put("kcminputrc", c.text);
        } else {
            std::filesystem::create_directory(home_ + "/kcminputrc");
        }
        PointerEditor editor(Backend());
        editor.Refresh();
        const ApplyResult r = editor.SetSpeedLevel(2);
        EXPECT_FALSE(r.applied);
        EXPECT_THAT(r.message,
                    ::testing::StartsWith("The desktop did not take the pointer speed: "));
        EXPECT_THAT(r.message, ::testing::HasSubstr(c.says));
        EXPECT_EQ(r.fileFailure, c.file);
        // A refused text stays exactly as written; the folder row has no text to compare.
        if (c.text) {
            EXPECT_EQ(Get("kcminputrc"), c.text);
        }
    }
    // No row applied anything, so nothing was notified.
    EXPECT_EQ(notified_, 0);
}

TEST_F(KdeBackendTest, ASymbolicLinkKeepsPointingAtTheFileItNames) {
    std::filesystem::create_directory(home_ + "/dotfiles");
    std::ofstream(home_ + "/dotfiles/kdeglobals") << "[KDE]\nSingleClick=false\n";
    // An absolute link from the config home into dotfiles.
    std::filesystem::create_symlink(home_ + "/dotfiles/kdeglobals", home_ + "/kdeglobals");
    PointerEditor editor(Backend());
    editor.Refresh();
    ASSERT_TRUE(editor.SetScrollLevel(4).applied);
    // The write went through the link to its target instead of replacing the link with a regular
    // file.
    EXPECT_TRUE(std::filesystem::is_symlink(home_ + "/kdeglobals"));
    EXPECT_EQ(ReadTextFile(home_ + "/dotfiles/kdeglobals"),
              "[KDE]\nSingleClick=false\nWheelScrollLines=4\n");

    // A link whose file is not there yet (a dotfiles folder without it) gets the file there;
    // the link is never replaced by a file of its own.
    std::filesystem::create_symlink("dotfiles/kcminputrc", home_ + "/kcminputrc");
    // The relative link resolves against home_, so level 8 (0.4) creates dotfiles/kcminputrc.
    ASSERT_TRUE(editor.SetSpeedLevel(8).applied);
    EXPECT_TRUE(std::filesystem::is_symlink(home_ + "/kcminputrc"));
    EXPECT_EQ(ReadTextFile(home_ + "/dotfiles/kcminputrc"),
              "[Mouse]\nXLbInptPointerAcceleration=0.4\n");
}

TEST_F(KdeBackendTest, MakesTheConfigFolderWhenMissing) {
    // The config home now names a folder that does not exist yet.
    home_ += "/config";
    PointerEditor editor(Backend());
    editor.Refresh();
    EXPECT_TRUE(editor.SetDoubleClickLevel(1).applied);
    // Level 1 is 900 ms.
    EXPECT_EQ(Get("kdeglobals"), "[KDE]\nDoubleClickInterval=900\n");
    // Dropping "/config" (7 characters) again makes TearDown remove the whole temporary folder.
    home_.resize(home_.size() - 7);
}

}  // namespace
}  // namespace tkmv::host
