// The desktop's settings file and the application rules: reading (broken and hostile files
// included), the edits, and the decision which profile the application in front asks for.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "desktop/app_rules.h"
#include "desktop/desktop_settings.h"
#include "support/file_text.h"

namespace tkmv::desktop {

// Declared in the namespace of the problem type, so gtest finds it by argument-dependent lookup
// and failure messages show the problem's text, using "file" as the file name.
void PrintTo(const ConfigProblem& p, std::ostream* os) { *os << p.Text("file"); }

namespace {

namespace fs = std::filesystem;

using tkmv::testing::FileText;

class ConfigFolderTest : public ::testing::Test {
  protected:
    // Each test gets a folder named from the process id and the test name, with the config folder
    // "tkmv745x" inside it. Only the parent is cleared, so edits must create the config folder
    // themselves.
    ConfigFolderTest() {
        folder = fs::temp_directory_path() /
                 ("tkmv-config-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name()) /
                 "tkmv745x";
        fs::remove_all(folder.parent_path());
    }
    ~ConfigFolderTest() override { fs::remove_all(folder.parent_path()); }
    // Creates any missing folders. Binary mode writes the text byte for byte.
    void Write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    fs::path folder;
};

// ---- settings -------------------------------------------------------------------------------

TEST(DesktopSettings, ReadsTheFileAndUsesTheDefaultsWhereItSaysNothingUsable) {
    // Expected results are the settings (background start, then optional notices) and the problems
    // (line, key, message), in the order they are reported.
    struct Case {
        const char* text;
        DesktopSettings settings;
        std::vector<ConfigProblem> problems;
    } cases[] = {
        {"", {false, std::nullopt}, {}},
        {"background_start = true\nnotices = false\n", {true, false}, {}},
        {"notices = true", {false, true}, {}},
        {"background_start = \"yes\"\nnotices = 1\n",
         {false, std::nullopt},
         {{1, "background_start", "must be true or false; the default is used"},
          {2, "notices", "must be true or false; the default is used"}}},
        {"background_start = true\ncolour = \"red\"\n",
         {true, std::nullopt},
         {{2, "colour", "is not a setting of this program; it is ignored"}}},
    };
    for (const Case& c : cases) {
        const DesktopSettingsRead read = ParseDesktopSettings(c.text);
        EXPECT_EQ(read.settings, c.settings) << c.text;
        EXPECT_EQ(read.problems, c.problems) << c.text;
    }
    // Not TOML: all defaults, one problem with the line.
    const DesktopSettingsRead broken = ParseDesktopSettings("background_start = true\nnotices = \n");
    EXPECT_EQ(broken.settings, DesktopSettings{});
    ASSERT_EQ(broken.problems.size(), 1u);
    EXPECT_EQ(broken.problems[0].line, 2);
    EXPECT_NE(broken.problems[0].message.find("not a TOML file"), std::string::npos);
}

TEST(DesktopSettings, NoticesAreOnInTheBackgroundUnlessSet) {
    // While notices are unset, the result is the opposite of the second argument. A set value wins
    // whatever the second argument is.
    EXPECT_TRUE(NoticesWanted({false, std::nullopt}, false));
    EXPECT_FALSE(NoticesWanted({false, std::nullopt}, true));
    EXPECT_TRUE(NoticesWanted({false, true}, true));
    EXPECT_FALSE(NoticesWanted({false, false}, false));
}

TEST_F(ConfigFolderTest, SettingsEditsKeepWhatTheyDoNotKnowAndNeverLoseABrokenFile) {
    const fs::path file = folder / "desktop.toml";
    // A missing file gives the defaults and reports no problem.
    EXPECT_EQ(ReadDesktopSettings(file).settings, DesktopSettings{});  // missing: defaults
    EXPECT_TRUE(ReadDesktopSettings(file).problems.empty());

    // The config folder does not exist yet, so this edit must create it.
    ASSERT_TRUE(SetBackgroundStart(file, true).ok());  // makes the folder
    ASSERT_TRUE(SetNotices(file, false).ok());
    EXPECT_EQ(ReadDesktopSettings(file).settings, (DesktopSettings{true, false}));
    // Setting notices to nullopt removes the key, so the default applies again.
    ASSERT_TRUE(SetNotices(file, std::nullopt).ok());
    EXPECT_EQ(ReadDesktopSettings(file).settings, (DesktopSettings{true, std::nullopt}));

    Write(file, "background_start = false\nfuture_key = 3\n");
    // Rewriting a file keeps keys this program does not know.
    ASSERT_TRUE(SetNotices(file, true).ok());
    EXPECT_NE(FileText(file).find("future_key = 3"), std::string::npos);

    // The control byte makes the file invalid TOML.
    const std::string broken = "background_start = tru\x01\n";
    Write(file, broken);
    // Editing a broken file succeeds. The old text is kept as desktop.toml.broken, the note names
    // that copy, and the new file holds only the new setting.
    const ConfigEdit edit = SetBackgroundStart(file, true);
    ASSERT_TRUE(edit.ok()) << edit.error;
    EXPECT_NE(edit.note.find("desktop.toml.broken"), std::string::npos) << edit.note;
    EXPECT_EQ(FileText(folder / "desktop.toml.broken"), broken);
    EXPECT_EQ(ReadDesktopSettings(file).settings, (DesktopSettings{true, std::nullopt}));

    // A file that cannot be read is left alone.
    Write(file, std::string(kMaxSettingsFileSize + 1, '#'));
    EXPECT_FALSE(SetBackgroundStart(file, false).ok());
    EXPECT_EQ(fs::file_size(file), kMaxSettingsFileSize + 1);
    EXPECT_EQ(ReadDesktopSettings(file).problems.size(), 1u);
}

// ---- application rules ----------------------------------------------------------------------

TEST(AppRules, ReadsRulesAndReportsEachBadEntryWithItsLineAndKey) {
    // The comments number the lines, and problems are reported by these numbers. Rules keep their
    // file order and their line. "firefox" repeats "Firefox" when compared without case, and a
    // float such as 2.0 is refused just like a string.
    const AppRulesRead read = ParseAppRules(
        "no_match = 2\n"                   // 1
        "colour = 1\n"                     // 2
        "[applications]\n"                 // 3
        "Firefox = 1\n"                    // 4
        "\"steam_app_570\" = 2\n"          // 5
        "krita = 7\n"                      // 6
        "gimp = \"two\"\n"                 // 7
        "firefox = 3\n"                    // 8
        "\"\" = 1\n"                       // 9
        "\"org.kde.dolphin\" = 3\n"        // 10
        "blender = 2.0\n");                // 11
    EXPECT_EQ(read.rules.noMatch, 2);
    // Each rule is its application id, its profile and its line.
    EXPECT_EQ(read.rules.rules, (std::vector<AppRule>{{"Firefox", 1, 4},
                                                      {"steam_app_570", 2, 5},
                                                      {"org.kde.dolphin", 3, 10}}));
    const std::vector<ConfigProblem> expected = {
        {2, "colour", "is not a setting of this program; it is ignored"},
        {6, "applications.krita", "profile 7 is not one of 1, 2 or 3; the rule is left out"},
        {7, "applications.gimp", "must be a profile number 1, 2 or 3; the rule is left out"},
        {8, "applications.firefox",
         "the same application as \"Firefox\" on line 4; the rule is left out"},
        {9, "applications.\"\"", "an empty application id; the rule is left out"},
        {11, "applications.blender", "must be a profile number 1, 2 or 3; the rule is left out"},
    };
    EXPECT_EQ(read.problems, expected);
    // Text formats a problem as file, line, key and message, separated by colons.
    EXPECT_EQ(read.problems[1].Text("applications.toml"),
              "applications.toml:6: applications.krita: profile 7 is not one of 1, 2 or 3; the "
              "rule is left out");
}

TEST(AppRules, AFileThatIsNotUsableGivesNoRules) {
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"not TOML", "[applications]\nfirefox = 1\nkrita = = 2\n", "not a TOML file"},
        {"binary", std::string("\x7F" "ELF\x02\x01\x01\0\0\0", 10), "not a TOML file"},
        {"duplicate key", "[applications]\nfirefox = 1\nfirefox = 2\n", "not a TOML file"},
        {"applications not a table", "applications = 3\n", "must be a table"},
        {"no_match wrong", "no_match = \"leave\"\n", "must be \"keep\""},
    };
    for (const Case& c : cases) {
        const AppRulesRead read = ParseAppRules(c.text);
        EXPECT_TRUE(read.rules.rules.empty()) << c.name;
        EXPECT_FALSE(read.rules.noMatch) << c.name;
        ASSERT_EQ(read.problems.size(), 1u) << c.name;
        EXPECT_NE(read.problems[0].message.find(c.reason), std::string::npos)
            << c.name << ": " << read.problems[0].message;
    }
}

TEST(AppRules, AHostileFileIsBounded) {
    // Thousands of bad entries: a few are listed, the count of the rest is said.
    std::string text = "[applications]\n";
    for (int i = 0; i < 3000; ++i) text += "a" + std::to_string(i) + " = 9\n";
    // 3000 bad entries give 51 problems: 50 listed, then one saying that 3000 minus 50 = 2950 are
    // not listed.
    AppRulesRead read = ParseAppRules(text);
    EXPECT_TRUE(read.rules.rules.empty());
    ASSERT_EQ(read.problems.size(), 51u);
    EXPECT_EQ(read.problems.back().message, "2950 more problems are not listed");

    // More rules than are taken: the first ones work.
    text = "[applications]\n";
    // Rules past kMaxRules are dropped in file order, one problem each, so kMaxRules + 5 rules
    // give 5 problems.
    for (std::size_t i = 0; i < kMaxRules + 5; ++i) text += "a" + std::to_string(i) + " = 1\n";
    read = ParseAppRules(text);
    EXPECT_EQ(read.rules.rules.size(), kMaxRules);
    EXPECT_EQ(read.rules.rules.back().app, "a" + std::to_string(kMaxRules - 1));
    EXPECT_EQ(read.problems.size(), 5u);

    // A long application id.
    read = ParseAppRules("[applications]\n" + std::string(300, 'x') + " = 1\n");
    EXPECT_TRUE(read.rules.rules.empty());
    ASSERT_EQ(read.problems.size(), 1u);
    EXPECT_NE(read.problems[0].message.find("longer than 255"), std::string::npos);
}

TEST(AppRules, TheProfileToFollow) {
    AppRules keep;
    // Line numbers do not matter for matching, so they are 0 here. `keep` has no no_match, and
    // `fallback` adds profile 3 for windows without a rule.
    keep.rules = {{"Firefox", 1, 0}, {"steam_app_570", 2, 0}};
    AppRules fallback = keep;
    fallback.noMatch = 3;
    const std::vector<std::string> none;
    struct Case {
        const char* name;
        const AppRules& rules;
        std::vector<std::string> ids;
        int current;
        std::optional<int> expected;
    } cases[] = {
        {"rule, other profile", keep, {"Firefox", "Navigator"}, 2, 1},
        {"rule, case differs", keep, {"firefox"}, 3, 1},
        {"rule, same profile", keep, {"firefox"}, 1, std::nullopt},
        {"class has none, instance has one", keep, {"Steam", "steam_app_570"}, 1, 2},
        {"class wins over instance", keep, {"firefox", "steam_app_570"}, 3, 1},
        {"profile not known", keep, {"firefox"}, 0, 1},
        {"no rule, keep", keep, {"org.kde.konsole"}, 2, std::nullopt},
        {"no rule, default profile", fallback, {"org.kde.konsole"}, 2, 3},
        {"no rule, already default", fallback, {"org.kde.konsole"}, 3, std::nullopt},
        {"no window in front", fallback, none, 1, std::nullopt},
        {"only empty ids", fallback, {""}, 1, std::nullopt},
        {"a prefix is no match", keep, {"firefox-esr"}, 2, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProfileToFollow(c.rules, c.ids, c.current), c.expected) << c.name;
}

TEST_F(ConfigFolderTest, RuleEditsRewriteTheFileAndKeepWhatTheyCannotUse) {
    const fs::path file = folder / "applications.toml";
    EXPECT_TRUE(ReadAppRules(file).rules.rules.empty());
    EXPECT_TRUE(ReadAppRules(file).problems.empty());

    ASSERT_TRUE(AddAppRule(file, "Firefox", 1).ok());
    ASSERT_TRUE(AddAppRule(file, "org.kde.dolphin", 3).ok());
    // The same application with different case replaces the earlier rule, spelling included, so
    // Find("FIREFOX") returns the id "firefox" with profile 2.
    ASSERT_TRUE(AddAppRule(file, "firefox", 2).ok());  // the same application: changed
    ASSERT_TRUE(SetNoMatch(file, 1).ok());
    AppRulesRead read = ReadAppRules(file);
    EXPECT_TRUE(read.problems.empty());
    ASSERT_EQ(read.rules.rules.size(), 2u);
    ASSERT_TRUE(read.rules.Find("FIREFOX"));
    EXPECT_EQ(read.rules.Find("FIREFOX")->app, "firefox");
    EXPECT_EQ(read.rules.Find("FIREFOX")->profile, 2);
    EXPECT_EQ(read.rules.noMatch, 1);
    ASSERT_TRUE(SetNoMatch(file, std::nullopt).ok());
    EXPECT_FALSE(ReadAppRules(file).rules.noMatch);

    // Refused edits change nothing.
    const std::string before = FileText(file);
    EXPECT_NE(AddAppRule(file, "krita", 7).error.find("not one of"), std::string::npos);
    EXPECT_NE(AddAppRule(file, "", 1).error.find("empty"), std::string::npos);
    EXPECT_NE(AddAppRule(file, "a\nb", 1).error.find("control character"), std::string::npos);
    EXPECT_NE(RemoveAppRule(file, "krita").error.find("no rule for \"krita\""), std::string::npos);
    EXPECT_NE(SetNoMatch(file, 0).error.find("not one of"), std::string::npos);
    EXPECT_EQ(FileText(file), before);

    // Removal ignores case just like Find does.
    ASSERT_TRUE(RemoveAppRule(file, "FireFox").ok());
    read = ReadAppRules(file);
    ASSERT_EQ(read.rules.rules.size(), 1u);
    EXPECT_EQ(read.rules.rules[0].app, "org.kde.dolphin");

    // An entry the program does not take stays for the user to mend.
    Write(file, "[applications]\nkrita = 7\n");
    ASSERT_TRUE(AddAppRule(file, "gimp", 2).ok());
    read = ReadAppRules(file);
    EXPECT_EQ(read.rules.rules, (std::vector<AppRule>{{"gimp", 2, read.rules.rules.at(0).line}}));
    ASSERT_EQ(read.problems.size(), 1u);
    EXPECT_EQ(read.problems[0].key, "applications.krita");

    // A file that is not TOML is kept aside.
    Write(file, "[applications\nfirefox = 1\n");
    // A file that is not TOML is moved to applications.toml.broken, and the new file holds only
    // the new rule.
    const ConfigEdit edit = AddAppRule(file, "gimp", 2);
    ASSERT_TRUE(edit.ok()) << edit.error;
    EXPECT_NE(edit.note.find("applications.toml.broken"), std::string::npos);
    EXPECT_EQ(FileText(folder / "applications.toml.broken"), "[applications\nfirefox = 1\n");
    EXPECT_EQ(ReadAppRules(file).rules.rules.size(), 1u);

    // Something else under the name of the table is not overwritten.
    Write(file, "applications = 3\n");
    // A non-table value under "applications" makes the edit fail and leaves the file untouched.
    EXPECT_NE(AddAppRule(file, "gimp", 2).error.find("not a table"), std::string::npos);
    EXPECT_EQ(FileText(file), "applications = 3\n");

    // Neither is a file too large to read.
    Write(file, std::string(kMaxRulesFileSize + 1, '#'));
    // A file over kMaxRulesFileSize makes the edit fail, and the file keeps its size.
    EXPECT_FALSE(AddAppRule(file, "gimp", 2).ok());
    EXPECT_EQ(fs::file_size(file), kMaxRulesFileSize + 1);
}

TEST_F(ConfigFolderTest, AnAppIdThatNeedsQuotesComesBackAsWritten) {
    const fs::path file = folder / "applications.toml";
    // These ids contain a quote, a backslash, a space or non-ASCII text, so they must be written
    // as quoted TOML keys and still read back unchanged.
    for (const char* app : {"steam_app_570", "org.kde.dolphin", "My \"Game\"\\x", "Spiel Ü"})
        ASSERT_TRUE(AddAppRule(file, app, 2).ok()) << app;
    const AppRulesRead read = ReadAppRules(file);
    EXPECT_TRUE(read.problems.empty());
    EXPECT_EQ(read.rules.rules.size(), 4u);
    for (const char* app : {"steam_app_570", "org.kde.dolphin", "My \"Game\"\\x", "Spiel Ü"})
        EXPECT_TRUE(read.rules.Find(app)) << app;
}

}  // namespace
}  // namespace tkmv::desktop
