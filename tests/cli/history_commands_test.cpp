// tkmvctl's history of the mouse: the snapshot taken before every overwrite, `history`,
// `history show`, `history restore` and `undo`.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/tkmvctl_fixture.h"
#include "files/host_file.h"
#include "history/history_store.h"
#include "image/profile_file.h"

namespace tkmv::cli {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class HistoryCommandsTest : public TkmvctlTest {
  protected:
    HistoryCommandsTest() {
        // A mouse whose image differs from every default and file the tests write: button 3 of
        // profile 2 is F7.
        EXPECT_EQ(Ctl({"assign", "2", "3", "F7"}), kExitOk) << err.str();
        mouse.SetRestartDelay(Clock::Duration{0});
    }
    HistoryListing History() const { return HistoryStore(HistoryFolder()).List(); }
    std::vector<std::string> Sets() const {
        std::vector<std::string> sets;
        for (const std::string& r : WireAfterConnect()) {
            if (r.rfind("S ", 0) == 0) sets.push_back(r.substr(2));
        }
        return sets;
    }
};

// Undo after each whole-image overwrite (and after the stores of an edit) gives the mouse back
// its earlier image byte for byte. The virtual mouse's restart changes no byte of its EEPROM,
// and the snapshot keeps the checksums the image held, so nothing is left out of the comparison.
// Undo takes its own snapshot first: a second undo brings the overwrite back.
TEST_F(HistoryCommandsTest, UndoGivesBackTheImageBeforeEveryOverwrite) {
    ImageBytes three{};
    ASSERT_TRUE(LoadDefaultImage(3, three).ok());
    three[SlotOffset(1, 1)] = 0x02;  // a file that is not a default image
    StoreSectionChecksum(std::span(three).subspan(kProfile1Section.offset, kProfile1Section.size));
    ASSERT_TRUE(WriteProfileFile(File("x.bin"), three).ok());
    WriteBytes(File("patch.bin"), std::vector<std::uint8_t>(528, 0x42));
    const struct {
        std::vector<std::string> args;
        const char* operation;
    } cases[] = {
        {{"reset", "1"}, "Restore defaults (image 1)"},
        {{"reset", "2"}, "Restore defaults (image 2)"},
        {{"reset", "3"}, "Restore defaults (image 3)"},
        {{"load", File("x.bin")}, "Load profile file x.bin"},
        {{"factory-reset"}, "Factory restore"},
        {{"patch", File("patch.bin")}, "Store patch code"},
        {{"assign", "1", "4", "F5"}, "Assign profile 1 button 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const ImageBytes before = mouse.Eeprom();
        ASSERT_EQ(Ctl(c.args), kExitOk) << err.str();
        const ImageBytes after = mouse.Eeprom();
        ASSERT_NE(after, before);
        ASSERT_FALSE(History().entries.empty());
        EXPECT_EQ(History().entries.front().snapshot.operation, c.operation);

        ASSERT_EQ(Ctl({"undo"}), kExitOk) << err.str();
        EXPECT_EQ(mouse.Eeprom(), before);
        EXPECT_THAT(out.str(), HasSubstr(std::string("before \"") + c.operation + "\""));
        ASSERT_EQ(Ctl({"undo"}), kExitOk) << err.str();
        EXPECT_EQ(mouse.Eeprom(), after);
        ASSERT_EQ(Ctl({"undo"}), kExitOk) << err.str();
        EXPECT_EQ(mouse.Eeprom(), before);
    }
}

TEST_F(HistoryCommandsTest, ListsShowsAndRestoresInTheUsersWords) {
    ASSERT_EQ(Ctl({"reset", "2"}), kExitOk) << err.str();
    const ImageBytes two = mouse.Eeprom();
    ASSERT_EQ(Ctl({"assign", "1", "4", "F5"}), kExitOk) << err.str();

    ASSERT_EQ(Ctl({"history"}), kExitOk) << err.str();
    EXPECT_THAT(out.str(), ::testing::MatchesRegex(
                               "  1  [0-9-]+ [0-9:]+  Assign profile 1 button 4\n"
                               "  2  [0-9-]+ [0-9:]+  Restore defaults \\(image 2\\)\n"
                               "  3  [0-9-]+ [0-9:]+  Assign profile 2 button 3\n"));
    // Nothing is sent to the mouse to list or show the history.
    EXPECT_TRUE(Sets().empty());

    ASSERT_EQ(Ctl({"history", "show", "1"}), kExitOk) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("profile 1 button 4: the mouse has F5, the snapshot "));
    EXPECT_THAT(out.str(), Not(HasSubstr("profile 1 button 3")));
    ASSERT_EQ(Ctl({"history", "show", "2"}), kExitOk) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("before \"Restore defaults (image 2)\""));
    EXPECT_THAT(out.str(), HasSubstr("profile 2 button 3: the mouse has "));
    EXPECT_THAT(out.str(), HasSubstr(", the snapshot F7\n"));

    ASSERT_EQ(Ctl({"history", "restore", "1"}), kExitOk) << err.str();
    EXPECT_EQ(mouse.Eeprom(), two);
    ASSERT_EQ(Ctl({"history", "show", "2"}), kExitOk) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("the mouse holds what the snapshot holds"));

    EXPECT_EQ(Ctl({"history", "restore", "99"}), kExitOutOfRange);
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"history", "show"}, {"history", "restore", "0"},
          {"history", "drop", "1"}, {"history", "show", "1", "--force"}, {"undo", "1"}}) {
        EXPECT_EQ(Ctl(bad), kExitUsage) << bad.back();
    }
}

TEST_F(HistoryCommandsTest, AnotherMousesSnapshotNeedsForceAndABadFileIsNeverWritten) {
    const ImageBytes now = mouse.Eeprom();
    Snapshot other;
    ASSERT_TRUE(LoadDefaultImage(3, other.image).ok());
    other.timeMicros = NowMicros() + 1'000'000;
    other.operation = "Factory restore";
    other.identity = {0x1234, 0x5678, 9, 9};
    ASSERT_TRUE(HistoryStore(HistoryFolder()).Take(other).ok());

    EXPECT_EQ(Ctl({"undo"}), kExitRuleRefused);
    EXPECT_THAT(err.str(), HasSubstr("another mouse (USB 1234:5678, manufacturer 9, product 9"));
    EXPECT_TRUE(Sets().empty());
    EXPECT_EQ(mouse.Eeprom(), now);
    // Its list shows this mouse's snapshots only.
    ASSERT_EQ(Ctl({"history"}), kExitOk);
    EXPECT_THAT(out.str(), Not(HasSubstr("Factory restore")));

    // A damaged file and a foreign one, newer than everything: skipped with a warning.
    std::vector<std::uint8_t> damaged = EncodeSnapshot(other);
    damaged[2000] ^= 0x01;
    ASSERT_EQ(WriteFileAtomically(HistoryFolder() / "99999999999999999999-1-0.snapshot", damaged),
              "");
    ASSERT_EQ(WriteFileAtomically(HistoryFolder() / "notes.txt",
                                  std::vector<std::uint8_t>(10, 'x')),
              "");
    EXPECT_EQ(Ctl({"undo"}), kExitRuleRefused);
    EXPECT_THAT(err.str(), HasSubstr("warning: skipped"));
    EXPECT_THAT(err.str(), HasSubstr("checksum"));
    EXPECT_THAT(err.str(), HasSubstr("notes.txt\": not a snapshot file"));
    EXPECT_EQ(mouse.Eeprom(), now);

    ASSERT_EQ(Ctl({"undo", "--force"}), kExitOk) << err.str();
    EXPECT_EQ(mouse.Eeprom(), other.image);
}

// A history that cannot be written (a full disk, a folder in the way) does not block the
// overwrite: a factory restore of a mouse in trouble must not depend on the host's disk. The
// user is told plainly that there is no way back.
TEST_F(HistoryCommandsTest, AnOverwriteGoesAheadWithAWarningWhenNoSnapshotCanBeKept) {
    const std::filesystem::path blocked = dir / "blocked";
    std::ofstream(blocked) << "a file where the history folder's parent should be";
    ::setenv("XDG_STATE_HOME", blocked.c_str(), 1);
    ASSERT_EQ(Ctl({"reset", "2"}), kExitOk) << err.str();
    ImageBytes two{};
    ASSERT_TRUE(LoadDefaultImage(2, two).ok());
    EXPECT_EQ(mouse.Eeprom(), two);
    EXPECT_THAT(err.str(), HasSubstr("warning: no snapshot of the mouse was kept before "
                                     "\"Restore defaults (image 2)\""));
    EXPECT_THAT(err.str(), HasSubstr("cannot be undone"));
    EXPECT_EQ(Ctl({"undo"}), kExitRuleRefused);
    EXPECT_THAT(err.str(), HasSubstr("nothing to undo"));
}

}  // namespace
}  // namespace tkmv::cli
