/*
 * Drives tkmvctl's macro commands through the fixture's Ctl: first the library verbs on a library
 * file in the test's own folder, then the verbs that put library macros on the virtual mouse. Lib
 * prefixes each command with the library option and the library verb. Mac prefixes only the
 * library option, so both helpers reach the same lib.bin. Within a test, each command relies on
 * the state the previous one left.
 */
#include <gtest/gtest.h>

#include "cli/tkmvctl_fixture.h"

namespace tkmv::cli {
namespace {

class MacroCommandsTest : public TkmvctlTest {
  protected:
    // Library commands with the test's own library file.
    int Lib(std::vector<std::string> args) {
        args.insert(args.begin(), {"--library", File("lib.bin"), "library"});
        return Ctl(args);
    }
    int Mac(std::vector<std::string> args) {
        args.insert(args.begin(), {"--library", File("lib.bin")});
        return Ctl(args);
    }
    void WriteText(const std::string& name, const std::string& text) {
        std::ofstream(File(name)) << text;
    }
};

TEST_F(MacroCommandsTest, LibraryVerbsWorkWithoutAMouse) {
    ASSERT_EQ(Lib({"new", "Run"}), kExitOk);
    EXPECT_EQ(std::filesystem::file_size(File("lib.bin")), 27200u);
    // A second new with a name already present is refused as a rule, not as a usage error.
    EXPECT_EQ(Lib({"new", "Run"}), kExitRuleRefused);
    EXPECT_NE(err.str().find("This macro already exists"), std::string::npos);
    // The comment line is dropped. The show below prints a first line that differs from the file's
    // first line, with the event lines unchanged.
    WriteText("lines.txt", "# press and release A\n0130\n1 A CODE:8204\n0 30\n2 A CODE:0204\n");
    ASSERT_EQ(Lib({"set", "Run", File("lines.txt")}), kExitOk);
    ASSERT_EQ(Lib({"show", "Run"}), kExitOk);
    EXPECT_EQ(out.str(), "10\n1 A CODE:8204\n0 30\n2 A CODE:0204\n");
    WriteText("bad.txt", "1 A CODE:8204\nwhat\n");
    // A single line that does not parse refuses the whole file with the bad-file code.
    EXPECT_EQ(Lib({"set", "Run", File("bad.txt")}), kExitBadFile);
    ASSERT_EQ(Lib({"export", "Run", File("run.bin")}), kExitOk);
    ASSERT_EQ(Lib({"rename", "Run", "Walk"}), kExitOk);
    // Importing the export brings Run back beside the renamed Walk, and the listing puts it after
    // Walk.
    ASSERT_EQ(Lib({"import", File("run.bin")}), kExitOk);
    // With no verb the command lists the names, as list does further down.
    ASSERT_EQ(Lib({}), kExitOk);
    EXPECT_EQ(out.str(), "Walk\nRun\n");
    ASSERT_EQ(Lib({"export-all", File("all.bin")}), kExitOk);
    ASSERT_EQ(Lib({"delete", "Walk"}), kExitOk);
    // Both import verbs refuse a 100-byte file of zeros.
    WriteBytes(File("short.bin"), std::vector<std::uint8_t>(100, 0));
    EXPECT_EQ(Lib({"import-all", File("short.bin")}), kExitBadFile);
    EXPECT_EQ(Lib({"import", File("short.bin")}), kExitBadFile);
    // import-all restores the deleted Walk in its earlier place, before Run.
    ASSERT_EQ(Lib({"import-all", File("all.bin")}), kExitOk);
    ASSERT_EQ(Lib({"list"}), kExitOk);
    EXPECT_EQ(out.str(), "Walk\nRun\n");
    EXPECT_EQ(Lib({"show", "Nobody"}), kExitUsage);
    EXPECT_EQ(Lib({"rename", "Walk"}), kExitUsage);
}

TEST_F(MacroCommandsTest, MouseVerbsAddAssignAndDeleteByCode) {
    ASSERT_EQ(Lib({"new", "Forward"}), kExitOk);
    ASSERT_EQ(Lib({"new", "Run"}), kExitOk);
    ASSERT_EQ(Mac({"macro", "add", "Forward"}), kExitOk);
    ASSERT_EQ(Mac({"macro", "add", "Run"}), kExitOk);
    ASSERT_EQ(Mac({"macros"}), kExitOk);
    // Each macro added to the mouse is listed with its number, code, size and name.
    EXPECT_EQ(out.str(), "1  10020000  17 bytes  Forward\n2  10021100  17 bytes  Run\n");
    ASSERT_EQ(Mac({"assign", "2", "3", "macro:Run"}), kExitOk);
    EXPECT_EQ(Mac({"assign", "2", "3", "macro:Nobody"}), kExitUsage);
    EXPECT_NE(err.str().find("no macro named \"Nobody\""), std::string::npos) << err.str();
    // After Forward is deleted, profile 2's button still names Run, and its line shows the code
    // that Forward had in the listing.
    ASSERT_EQ(Mac({"macro", "delete", "Forward"}), kExitOk);
    ASSERT_EQ(Mac({"keys", "2"}), kExitOk);
    EXPECT_NE(out.str().find("Run"), std::string::npos);
    EXPECT_NE(out.str().find("10020000"), std::string::npos);
    EXPECT_EQ(Mac({"macro", "add", "Run"}), kExitRuleRefused);

    ASSERT_EQ(Mac({"macro", "export", File("area.bin")}), kExitOk);
    EXPECT_EQ(std::filesystem::file_size(File("area.bin")), 512u);
    WriteBytes(File("short.bin"), std::vector<std::uint8_t>(511, 0));
    // A file one byte short of the 512-byte area is refused before anything goes over the wire.
    EXPECT_EQ(Mac({"macro", "import", File("short.bin")}), kExitBadFile);
    EXPECT_TRUE(WireAfterConnect().empty());
    ASSERT_EQ(Mac({"macro", "import", File("area.bin")}), kExitOk);
}

}  // namespace
}  // namespace tkmv::cli
