// The editor behind the window's Desktop dialog and `tkmvctl desktop`: the rules list, the
// switches, and what happens to a file that is not TOML.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "desktop/desktop_editor.h"
#include "support/file_text.h"

namespace tkmv::desktop {
namespace {

namespace fs = std::filesystem;

using tkmv::testing::FileText;

// Each test gets its own folder, named by process id and test name, so tests running side by side
// never share a settings or rules file. The destructor removes the folder again.
class DesktopEditorTest : public ::testing::Test {
  protected:
    DesktopEditorTest() {
        folder_ = fs::temp_directory_path() /
                  ("tkmv-editor-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Any folder left under the same name by an earlier run is cleared first, so no old file
        // can leak into a test.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    ~DesktopEditorTest() override { fs::remove_all(folder_); }
    fs::path Settings() const { return folder_ / "desktop.toml"; }
    fs::path Rules() const { return folder_ / "applications.toml"; }
    static void Write(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    // Flattens the editor's rules into (app, profile) pairs in the order Rules() gives them, so a
    // whole list is checked with one comparison.
    static std::vector<std::pair<std::string, int>> Listed(const DesktopEditor& e) {
        std::vector<std::pair<std::string, int>> out;
        for (const AppRule& r : e.Rules()) out.emplace_back(r.app, r.profile);
        return out;
    }
    fs::path folder_;
};

TEST_F(DesktopEditorTest, RuleEditsKeepOneRuleAnApplicationInTheLastSpelling) {
    using List = std::vector<std::pair<std::string, int>>;
    enum Op { Set, Remove };
    struct Step {
        Op op;
        const char* app;
        int profile;
        const char* error;  // empty: saved
        List rules;         // what the editor lists afterwards
    };
    // The steps run in turn on one editor, so each expected list builds on the step before. For
    // example, "firefox" replaces the earlier "Firefox" rule and keeps the new spelling, and
    // "GIMP" removes "gimp", so application names match without regard to case. Refused steps
    // expect the list unchanged.
    const Step steps[] = {
        {Set, "Firefox", 2, "", {{"Firefox", 2}}},
        {Set, "  gimp\t", 3, "", {{"Firefox", 2}, {"gimp", 3}}},  // trimmed
        {Set, "firefox", 1, "", {{"firefox", 1}, {"gimp", 3}}},  // same application: replaced; the file lists them by name
        {Set, "krita", 7, "not one of", {{"firefox", 1}, {"gimp", 3}}},
        {Set, "krita", 0, "not one of", {{"firefox", 1}, {"gimp", 3}}},
        {Set, "   ", 1, "empty", {{"firefox", 1}, {"gimp", 3}}},
        {Set, "a\x01" "b", 1, "control character", {{"firefox", 1}, {"gimp", 3}}},
        {Remove, "GIMP", 0, "", {{"firefox", 1}}},
        {Remove, "krita", 0, "no rule for \"krita\"", {{"firefox", 1}}},
    };
    DesktopEditor editor(Settings(), Rules());
    EXPECT_TRUE(editor.Rules().empty());
    for (const Step& s : steps) {
        SCOPED_TRACE(s.app);
        // The rules file's text is taken before each edit so that a refused edit can be shown to
        // leave it byte for byte.
        const std::string before = FileText(Rules());
        const ConfigEdit edit =
            s.op == Set ? editor.SetRule(s.app, s.profile) : editor.RemoveRule(s.app);
        if (*s.error) {
            EXPECT_NE(edit.error.find(s.error), std::string::npos) << edit.error;
            EXPECT_EQ(FileText(Rules()), before) << "a refused edit leaves the file alone";
        } else {
            EXPECT_TRUE(edit.ok()) << edit.error;
        }
        EXPECT_EQ(Listed(editor), s.rules);
        // A fresh editor reads both files back, so the expected list must hold for what was
        // written, not only for the editor's memory.
        EXPECT_EQ(Listed(DesktopEditor(Settings(), Rules())), s.rules) << "as saved";
    }

    // Passing nullopt clears the no-match setting, and a fresh editor then reads nullopt back.
    ASSERT_TRUE(editor.SetNoMatch(2).ok());
    EXPECT_EQ(DesktopEditor(Settings(), Rules()).NoMatch(), 2);
    ASSERT_TRUE(editor.SetNoMatch(std::nullopt).ok());
    EXPECT_EQ(DesktopEditor(Settings(), Rules()).NoMatch(), std::nullopt);
}

TEST_F(DesktopEditorTest, TheSwitchesShowTheBackgroundDefaultAndSaveWhatIsChosen) {
    DesktopEditor editor(Settings(), Rules());
    EXPECT_TRUE(editor.NoticesOn()) << "no setting: on, as in the background";
    EXPECT_FALSE(editor.BackgroundStart());
    ASSERT_TRUE(editor.SetNotices(false).ok());
    ASSERT_TRUE(editor.SetBackgroundStart(true).ok());
    // The settings file is read directly, not through the editor, so this checks what reached the
    // disk.
    const DesktopSettings saved = ReadDesktopSettings(Settings()).settings;
    EXPECT_EQ(saved.notices, false);
    EXPECT_TRUE(saved.backgroundStart);
    EXPECT_FALSE(editor.NoticesOn());
}

// Another program's change between two edits is neither lost nor hidden.
TEST_F(DesktopEditorTest, EachEditStartsFromTheFileAsItIsNow) {
    DesktopEditor editor(Settings(), Rules());
    ASSERT_TRUE(editor.SetRule("firefox", 2).ok());
    // AddAppRule writes the rules file without going through the editor. The editor's next SetRule
    // must start from the file as it is now, or steam would be lost; the listing then shows all
    // three rules, sorted by name.
    ASSERT_TRUE(AddAppRule(Rules(), "steam", 3).ok());  // tkmvctl, meanwhile
    ASSERT_TRUE(editor.SetRule("gimp", 1).ok());
    EXPECT_EQ(Listed(editor),
              (std::vector<std::pair<std::string, int>>{{"firefox", 2}, {"gimp", 1}, {"steam", 3}}));
}

// A file that is not TOML: reported, never replaced unless asked to, then kept aside whole.
TEST_F(DesktopEditorTest, ABrokenFileIsReportedAndReplacedOnlyWhenAskedWithItsTextKept) {
    struct Case {
        const char* name;
        bool rulesFile;
        std::function<ConfigEdit(DesktopEditor&, BrokenFile)> edit;
    };
    // The rules and no-match edits write the rules file; the notices and background edits write
    // the settings file. rulesFile says which of the two is broken in each case.
    const Case cases[] = {
        {"rules", true, [](DesktopEditor& e, BrokenFile b) { return e.SetRule("gimp", 2, b); }},
        {"no match", true, [](DesktopEditor& e, BrokenFile b) { return e.SetNoMatch(3, b); }},
        {"notices", false, [](DesktopEditor& e, BrokenFile b) { return e.SetNotices(false, b); }},
        {"background", false,
         [](DesktopEditor& e, BrokenFile b) { return e.SetBackgroundStart(true, b); }},
    };
    // The unclosed table header and the control bytes are enough to make the text fail as TOML.
    const std::string garbage = "[applications\nfirefox = 2\n\x01\x02";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = c.rulesFile ? Rules() : Settings();
        fs::path aside = file;
        aside += ".broken";
        // Two cases share each ".broken" path, so the file an earlier case set aside is removed
        // first. Otherwise it could make the exists check fail or hide a missing copy.
        fs::remove(aside);
        Write(file, garbage);
        DesktopEditor editor(Settings(), Rules());
        EXPECT_EQ(c.rulesFile ? editor.RulesUnusable() : editor.SettingsUnusable(), true);
        ASSERT_FALSE(editor.Problems().empty());
        EXPECT_NE(editor.Problems().front().find(file.string()), std::string::npos);
        EXPECT_NE(editor.Problems().front().find("not a TOML file"), std::string::npos);

        // With Refuse, the edit fails, the broken file keeps its text, and nothing is moved aside.
        const ConfigEdit refused = c.edit(editor, BrokenFile::Refuse);
        EXPECT_FALSE(refused.ok());
        EXPECT_NE(refused.error.find("left as it is"), std::string::npos) << refused.error;
        EXPECT_EQ(FileText(file), garbage);
        EXPECT_FALSE(fs::exists(aside));

        // With KeepAside, the old text is kept whole in the ".broken" file, the note names that
        // path, and the file counts as usable again.
        const ConfigEdit replaced = c.edit(editor, BrokenFile::KeepAside);
        ASSERT_TRUE(replaced.ok()) << replaced.error;
        EXPECT_NE(replaced.note.find(aside.string()), std::string::npos) << replaced.note;
        EXPECT_EQ(FileText(aside), garbage);
        EXPECT_FALSE(c.rulesFile ? editor.RulesUnusable() : editor.SettingsUnusable());
    }
    // The last edit of each file is what it holds now.
    const DesktopEditor after(Settings(), Rules());
    EXPECT_EQ(after.NoMatch(), 3);
    EXPECT_TRUE(after.BackgroundStart());
    EXPECT_TRUE(after.Problems().empty());
}

// Entries the program does not take are listed and survive the edits of the others.
TEST_F(DesktopEditorTest, WrongEntriesAreListedAndKeptForTheUserToMend) {
    // A profile of 7 is out of range. It is listed as one problem, yet the file stays usable, and
    // the line itself is kept through the later SetRule.
    Write(Rules(), "[applications]\nfirefox = 7\ngimp = 2\n");
    DesktopEditor editor(Settings(), Rules());
    EXPECT_FALSE(editor.RulesUnusable());
    ASSERT_EQ(editor.Problems().size(), 1u);
    EXPECT_NE(editor.Problems()[0].find("applications.firefox"), std::string::npos);
    ASSERT_TRUE(editor.SetRule("krita", 1).ok());
    EXPECT_NE(FileText(Rules()).find("firefox = 7"), std::string::npos);
    EXPECT_EQ(editor.Problems().size(), 1u);
}

// RuleIdOf trims each id and takes the first that is neither empty nor too long: the 300-character
// id is skipped. An empty list gives an empty string.
TEST(DesktopEditorRuleId, TheFirstUsableIdOfTheApplicationInFront) {
    EXPECT_EQ(DesktopEditor::RuleIdOf({"Firefox", "Navigator"}), "Firefox");
    EXPECT_EQ(DesktopEditor::RuleIdOf({"", " gimp "}), "gimp");
    EXPECT_EQ(DesktopEditor::RuleIdOf({std::string(300, 'x'), "krita"}), "krita");
    EXPECT_EQ(DesktopEditor::RuleIdOf({}), "");
}

}  // namespace
}  // namespace tkmv::desktop
