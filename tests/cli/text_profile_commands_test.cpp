// tkmvctl's profiles as text: export, import on the virtual mouse, diff.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "cli/tkmvctl_fixture.h"
#include "files/host_file.h"
#include "history/history_store.h"
#include "image/profile_file.h"
#include "textprofile/text_profile.h"

namespace tkmv::cli {
namespace {

using ::testing::HasSubstr;

// Runs the text-profile commands (export, import, diff) on the virtual mouse and compares whole
// EEPROM images that are read back through the read command.
class TextProfileCommandsTest : public TkmvctlTest {
  protected:
    // With no restart delay, the restart that import causes does not slow the tests.
    TextProfileCommandsTest() { mouse.SetRestartDelay(Clock::Duration{0}); }

    std::string ReadText(const std::string& path) {
        std::vector<std::uint8_t> bytes;
        // The 1 MiB limit is far above any exported profile.
        EXPECT_TRUE(ReadHostFile(path, 1 << 20, bytes).ok()) << path;
        return std::string(bytes.begin(), bytes.end());
    }
    void WriteText(const std::string& path, const std::string& text) {
        // WriteFileAtomically returns an empty string on success, otherwise the reason.
        EXPECT_EQ(WriteFileAtomically(path, std::span(reinterpret_cast<const std::uint8_t*>(
                                                          text.data()),
                                                      text.size())),
                  "");
    }
    ImageBytes MouseImage() {
        // Reads the mouse's image into now.bin through the CLI, then loads it as a profile file.
        EXPECT_EQ(Ctl({"read", File("now.bin")}), kExitOk) << err.str();
        ImageBytes b{};
        EXPECT_TRUE(ReadProfileFile(File("now.bin"), b).ok());
        return b;
    }
};

// The exported configuration, imported into a mouse that holds another, gives the mouse the
// exported image back byte for byte (the restart changes none), after a snapshot of what it
// held; exporting again gives the same text.
TEST_F(TextProfileCommandsTest, ImportGivesTheExportedImageBack) {
    // Two edits make the exported image differ from the one that reset gives.
    ASSERT_EQ(Ctl({"assign", "2", "3", "Ctrl+Shift+A"}), kExitOk) << err.str();
    ASSERT_EQ(Ctl({"cpi", "set", "2", "3200"}), kExitOk) << err.str();
    const ImageBytes exported = MouseImage();
    ASSERT_EQ(Ctl({"export", File("a.toml")}), kExitOk) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("exported the mouse's configuration to"));
    const std::string text = ReadText(File("a.toml"));
    EXPECT_THAT(text, HasSubstr("3 = \"Ctrl+Shift+A\""));

    ASSERT_EQ(Ctl({"reset", "2"}), kExitOk) << err.str();
    // Guards the test's meaning: import must change the mouse for the equality check below to
    // prove anything.
    ASSERT_NE(MouseImage(), exported);
    ASSERT_EQ(Ctl({"import", File("a.toml")}), kExitOk) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("restarted and was read back"));
    EXPECT_EQ(MouseImage(), exported);

    // The history's first entry is the snapshot taken for this import, named after the file.
    const HistoryListing history = HistoryStore(HistoryFolder()).List();
    ASSERT_FALSE(history.entries.empty());
    EXPECT_EQ(history.entries.front().snapshot.operation, "Import text profile " + File("a.toml"));

    // An export to "-" prints to standard output exactly the text the file holds.
    ASSERT_EQ(Ctl({"export", "-"}), kExitOk) << err.str();
    EXPECT_EQ(out.str(), text);
}

// A document with a problem is refused whole before the mouse is opened: nothing is sent, the
// message names the line and the key.
TEST_F(TextProfileCommandsTest, ImportRefusesABadDocumentAndSendsNothing) {
    ASSERT_EQ(Ctl({"export", File("a.toml")}), kExitOk) << err.str();
    std::string text = ReadText(File("a.toml"));
    const std::size_t at = text.find("report_rate = ");
    ASSERT_NE(at, std::string::npos);
    // The unknown key goes just before report_rate, in the same table. The expected message names
    // it rate.turbo at the line where report_rate was.
    text.insert(at, "turbo = true\n");
    // The line number is 1 plus the newlines before the insertion point.
    const long line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n');
    WriteText(File("bad.toml"), text);
    const ImageBytes before = MouseImage();
    EXPECT_EQ(Ctl({"import", File("bad.toml")}), kExitBadFile);
    EXPECT_THAT(err.str(), HasSubstr("line " + std::to_string(line) + ": rate.turbo: unknown key"));
    // The refusal happens before the mouse is opened, so no reports were sent.
    EXPECT_TRUE(mouse.Reports().empty());
    EXPECT_EQ(MouseImage(), before);

    EXPECT_EQ(Ctl({"import", File("missing.toml")}), kExitBadFile);
    // A folder given as the file is a file failure, like a missing file.
    EXPECT_EQ(Ctl({"import", dir.string()}), kExitBadFile);  // a folder
    EXPECT_EQ(Ctl({"import"}), kExitUsage);
    EXPECT_EQ(Ctl({"import", File("a.toml"), File("b.toml")}), kExitUsage);
    EXPECT_THAT(err.str(), HasSubstr("import takes one FILE, not 2 arguments"));
}

// import - reads the document from standard input with the same checks as a file: names and
// colours in any case and form give the exported image; a bad document or one too large is
// refused and nothing is sent.
TEST_F(TextProfileCommandsTest, ImportReadsStandardInput) {
    // A library macro on button 5 puts a macro name into the export, which the cases below edit.
    ASSERT_EQ(Ctl({"--library", File("lib.bin"), "library", "new", "Sniper"}), kExitOk) << err.str();
    ASSERT_EQ(Ctl({"--library", File("lib.bin"), "macro", "add", "Sniper"}), kExitOk) << err.str();
    ASSERT_EQ(Ctl({"assign", "1", "5", "macro:Sniper"}), kExitOk) << err.str();
    ASSERT_EQ(Ctl({"export", File("a.toml")}), kExitOk) << err.str();
    const std::string text = ReadText(File("a.toml"));
    const ImageBytes exported = MouseImage();
    // Each edit in turn: {from, to} within the export.
    const auto edited = [&](std::initializer_list<std::pair<std::string, std::string>> edits) {
        std::string t = text;
        for (const auto& [from, to] : edits) {
            const std::size_t at = t.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos) t.replace(at, from.size(), to);
        }
        return t;
    };
    struct Case {
        const char* name;
        std::string document;
        int exit;
        std::string message;  // part of the error
    };
    const Case cases[] = {
        {"as exported", text, kExitOk, ""},
        {"names and colours in other cases and forms",
         edited({{"1 = \"Left Key\"", "1 = \"left KEY\""},
                 {"5 = \"Sniper\"", "5 = \"SNIPER\""},
                 {"\"#FF0000\"", "\"ff0000\""},
                 {"type = \"RGB\"", "type = \"rgb\""}}),
         kExitOk, ""},
        {"macro: in another case",
         edited({{"5 = \"Sniper\"", "5 = \"MACRO:sniper\""}}), kExitOk, ""},
        {"a mistyped function",
         edited({{"1 = \"Left Key\"", "1 = \"Left Kee\""}}), kExitBadFile,
         "standard input: line 18: buttons.profile1.1: \"Left Kee\" names no function (did "
         "you mean Left Key"},
        {"a bad colour", edited({{"\"#FF0000\"", "\"#FF00\""}}), kExitBadFile,
         "cpi.colours: entry 4: \"#FF00\" is no colour (RRGGBB or #RRGGBB)"},
        {"an unknown key", edited({{"report_rate = ", "report_rat = 1\nreport_rate = "}}),
         kExitBadFile, "rate.report_rat: unknown key (did you mean report_rate?)"},
        {"too large", text + std::string(kMaxTextProfileSize, '#'), kExitBadFile,
         "standard input: larger than 524288 bytes"},
        {"empty", "", kExitBadFile, "standard input is empty: no text profile to import"},
        {"only a comment", "# nothing\n", kExitBadFile, "standard input: format: missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting profile 1 before each case means a successful import must restore the exported
        // image rather than find it already there.
        ASSERT_EQ(Ctl({"reset", "1"}), kExitOk) << err.str();
        const ImageBytes before = MouseImage();
        std::istringstream in(c.document);
        env.in = &in;
        EXPECT_EQ(Ctl({"import", "-"}), c.exit) << err.str();
        // Cleared so no later command reads a stream that goes out of scope with this iteration.
        env.in = nullptr;
        if (c.exit == kExitOk) {
            EXPECT_THAT(out.str(), HasSubstr("imported standard input into the mouse"));
            EXPECT_EQ(MouseImage(), exported);
        } else {
            EXPECT_THAT(err.str(), HasSubstr(c.message));
            EXPECT_TRUE(mouse.Reports().empty());
            EXPECT_EQ(MouseImage(), before);
        }
    }
}

// diff takes two sources: a text profile, a binary image file, or "mouse". It exits with
// kExitDifferent and prints one line per differing field.
TEST_F(TextProfileCommandsTest, DiffComparesTextBinaryAndTheMouse) {
    ASSERT_EQ(Ctl({"export", File("a.toml")}), kExitOk) << err.str();
    ASSERT_EQ(Ctl({"read", File("a.bin")}), kExitOk) << err.str();
    EXPECT_EQ(Ctl({"diff", File("a.toml"), File("a.bin")}), kExitOk) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("hold the same configuration"));
    EXPECT_EQ(Ctl({"diff", File("a.toml"), "mouse"}), kExitOk) << err.str();

    ASSERT_EQ(Ctl({"rate", "500"}), kExitOk) << err.str();
    // After the rate change, the file still holds 1000 while the mouse holds 500.
    EXPECT_EQ(Ctl({"diff", File("a.bin"), "mouse"}), kExitDifferent);
    EXPECT_EQ(out.str(), "rate.report_rate: " + File("a.bin") + " has 1000, mouse has 500\n");

    // One source alone is a usage error. An unreadable second file is a file failure.
    EXPECT_EQ(Ctl({"diff", File("a.toml")}), kExitUsage);
    EXPECT_EQ(Ctl({"diff", File("a.toml"), File("none.bin")}), kExitBadFile);
}

}  // namespace
}  // namespace tkmv::cli
