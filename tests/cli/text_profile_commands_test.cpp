// tkmvctl's profiles as text: export, import on the virtual mouse, diff.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/tkmvctl_fixture.h"
#include "files/host_file.h"
#include "history/history_store.h"
#include "image/profile_file.h"

namespace tkmv::cli {
namespace {

using ::testing::HasSubstr;

class TextProfileCommandsTest : public TkmvctlTest {
  protected:
    TextProfileCommandsTest() { mouse.SetRestartDelay(Clock::Duration{0}); }

    std::string ReadText(const std::string& path) {
        std::vector<std::uint8_t> bytes;
        EXPECT_TRUE(ReadHostFile(path, 1 << 20, bytes).ok()) << path;
        return std::string(bytes.begin(), bytes.end());
    }
    void WriteText(const std::string& path, const std::string& text) {
        EXPECT_EQ(WriteFileAtomically(path, std::span(reinterpret_cast<const std::uint8_t*>(
                                                          text.data()),
                                                      text.size())),
                  "");
    }
    ImageBytes MouseImage() {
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
    ASSERT_EQ(Ctl({"assign", "2", "3", "Ctrl+Shift+A"}), kExitOk) << err.str();
    ASSERT_EQ(Ctl({"cpi", "set", "2", "3200"}), kExitOk) << err.str();
    const ImageBytes exported = MouseImage();
    ASSERT_EQ(Ctl({"export", File("a.toml")}), kExitOk) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("exported the mouse's configuration to"));
    const std::string text = ReadText(File("a.toml"));
    EXPECT_THAT(text, HasSubstr("3 = \"Ctrl+Shift+A\""));

    ASSERT_EQ(Ctl({"reset", "2"}), kExitOk) << err.str();
    ASSERT_NE(MouseImage(), exported);
    ASSERT_EQ(Ctl({"import", File("a.toml")}), kExitOk) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("restarted and was read back"));
    EXPECT_EQ(MouseImage(), exported);

    const HistoryListing history = HistoryStore(HistoryFolder()).List();
    ASSERT_FALSE(history.entries.empty());
    EXPECT_EQ(history.entries.front().snapshot.operation, "Import text profile " + File("a.toml"));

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
    text.insert(at, "turbo = true\n");
    const long line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n');
    WriteText(File("bad.toml"), text);
    const ImageBytes before = MouseImage();
    EXPECT_EQ(Ctl({"import", File("bad.toml")}), kExitBadFile);
    EXPECT_THAT(err.str(), HasSubstr("line " + std::to_string(line) + ": rate.turbo: unknown key"));
    EXPECT_TRUE(mouse.Reports().empty());
    EXPECT_EQ(MouseImage(), before);

    EXPECT_EQ(Ctl({"import", File("missing.toml")}), kExitBadFile);
    EXPECT_EQ(Ctl({"import", dir.string()}), kExitBadFile);  // a folder
    EXPECT_EQ(Ctl({"import"}), kExitUsage);
}

TEST_F(TextProfileCommandsTest, DiffComparesTextBinaryAndTheMouse) {
    ASSERT_EQ(Ctl({"export", File("a.toml")}), kExitOk) << err.str();
    ASSERT_EQ(Ctl({"read", File("a.bin")}), kExitOk) << err.str();
    EXPECT_EQ(Ctl({"diff", File("a.toml"), File("a.bin")}), kExitOk) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("hold the same configuration"));
    EXPECT_EQ(Ctl({"diff", File("a.toml"), "mouse"}), kExitOk) << err.str();

    ASSERT_EQ(Ctl({"rate", "500"}), kExitOk) << err.str();
    EXPECT_EQ(Ctl({"diff", File("a.bin"), "mouse"}), kExitDifferent);
    EXPECT_EQ(out.str(), "rate.report_rate: " + File("a.bin") + " has 1000, mouse has 500\n");

    EXPECT_EQ(Ctl({"diff", File("a.toml")}), kExitUsage);
    EXPECT_EQ(Ctl({"diff", File("a.toml"), File("none.bin")}), kExitBadFile);
}

}  // namespace
}  // namespace tkmv::cli
