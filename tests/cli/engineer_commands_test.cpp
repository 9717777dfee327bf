// tkmvctl's engineer page commands: xdata, identity, usb-id, usb-string, patch, factory-reset.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "cli/tkmvctl.h"
#include "cli/tkmvctl_fixture.h"
#include "engineer/engineer_editor.h"
#include "image/image.h"

namespace tkmv::cli {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// Checks each engineer verb by the feature reports it sends and the EEPROM it leaves on the
// fixture's mouse.
class EngineerCommandsTest : public TkmvctlTest {
  protected:
    // The feature reports set after the connection's read, as "40 05 00 ...".
    std::vector<std::string> Sets() const {
        std::vector<std::string> sets;
        // Counts only reports after the connection's opening read, and of those only the "S " set
        // reports, with that prefix cut off.
        for (const std::string& r : WireAfterConnect()) {
            if (r.rfind("S ", 0) == 0) sets.push_back(r.substr(2));
        }
        return sets;
    }
};

TEST_F(EngineerCommandsTest, EachVerbSendsWhatTheEngineerPageSends) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> sets;
        std::string output;
    };
    // The cases run in order on one mouse, so the read finds the 5A left by the write before it.
    // An empty expected output, as for preset, matches any text. usb-id's expected text has no
    // newline, so it may appear anywhere.
    const std::vector<Case> cases{
        {{"xdata", "write", "7241", "5a"}, {"40 01 72 41 5A 00 00 00"}, "wrote 5A to XDATA 7241\n"},
        // The read gives what the write before left.
        {{"xdata", "read", "7241"}, {"40 02 72 41 00 01 00 00"}, "7241 = 5A\n"},
        {{"xdata", "preset"},
         {"40 01 72 41 01 00 00 00", "40 01 72 42 06 00 00 00", "40 01 72 43 01 00 00 00"},
         ""},
        {{"usb-id", "ABCD", "1234"},
         {"40 05 00 00 AB CD 00 02", "40 05 00 02 12 34 00 02"},
         "VID = ABCD, PID = 1234"},
        {{"usb-string", "Mouse"},
         {"40 05 00 6F 4D 6F 75 03", "40 05 00 72 73 65 00 03", "40 05 00 75 00 00 00 03",
          "40 05 00 78 00 00 00 03", "40 05 00 7B 00 00 00 03", "40 05 00 7E 00 00 00 01"},
         "USBDesc = Mouse\n"},
    };
    for (const Case& c : cases) {
        // ASSERT stops at the first failing verb, since later cases depend on what earlier ones
        // wrote.
        ASSERT_EQ(Ctl(c.args), kExitOk) << c.args[0] << ": " << err.str();
        EXPECT_THAT(Sets(), ElementsAreArray(c.sets)) << c.args[0];
        EXPECT_THAT(out.str(), HasSubstr(c.output)) << c.args[0];
    }
}

TEST_F(EngineerCommandsTest, IdentityClampsAndStores) {
    // 300 is stored as 255, yet 1000 is refused as out of range (see
    // RefusedBeforeTheMouseIsOpened), so only values up to some bound above 255 are clamped. The
    // clamped pair must land in EEPROM bytes 484 and 485.
    ASSERT_EQ(Ctl({"identity", "300", "7"}), kExitOk) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("ManuID = 255, ProdID = 7"));
    const auto sets = Sets();
    ASSERT_FALSE(sets.empty());
    // Only the first set report is checked exactly here.
    EXPECT_EQ(sets.front(), "40 07 01 E4 00 0C 00 00");
    EXPECT_EQ(mouse.Eeprom()[484], 255);
    EXPECT_EQ(mouse.Eeprom()[485], 7);
}

TEST_F(EngineerCommandsTest, PatchStoresTheFileAndRestarts) {
    std::vector<std::uint8_t> bytes(528);
    // Each byte is i*3 cut to eight bits, e.g. byte 100 is 300 mod 256 = 44, so a byte stored in
    // the wrong place shows up.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 3);
    WriteBytes(File("patch.bin"), bytes);
    ASSERT_EQ(Ctl({"patch", File("patch.bin")}), kExitOk) << err.str();
    EXPECT_EQ(mouse.RestartCount(), 1);
    const auto e = mouse.Eeprom();
    EXPECT_EQ(e[1008], 0x04);
    // For the bytes checked, file byte i lands at EEPROM 1008+i: byte 8 at 1016 and byte 527 at
    // 1535.
    EXPECT_EQ(e[1016], bytes[8]);
    EXPECT_EQ(e[1535], bytes[527]);
    // The checksum of the 512 bytes from 1024 to 1535 is stored high byte first in 1014 and 1015.
    EXPECT_EQ((e[1014] << 8) | e[1015],
              PatchCodeChecksum(std::span<const std::uint8_t>(e).subspan(1024, 512)));
    const auto sets = Sets();
    ASSERT_GE(sets.size(), 2u);
    EXPECT_EQ(sets[0], "40 07 03 F0 00 10 00 00");

    mouse.SetRestartDelay(Clock::Duration{0});
    // A missing file is refused as a bad file before anything is sent, so the restart count stays
    // at 1.
    EXPECT_EQ(Ctl({"patch", File("missing.bin")}), kExitBadFile);
    EXPECT_THAT(err.str(), HasSubstr("cannot be read"));
    EXPECT_EQ(mouse.RestartCount(), 1);  // nothing sent, no restart
}

TEST_F(EngineerCommandsTest, FactoryResetForALightTypeAndPackage) {
    struct Case {
        std::vector<std::string> args;
        std::uint8_t byte5, byte7;
        std::string output;
    };
    // Takes a snapshot of the mouse's starting EEPROM once, so each case can restore it and no
    // case depends on another.
    const ImageBytes defaults = [&] {
        ImageBytes b{};
        const auto e = mouse.Eeprom();
        std::copy(e.begin(), e.end(), b.begin());
        return b;
    }();
    const std::vector<Case> cases{
        {{"factory-reset", "--light", "NT", "--package", "0"}, 0x3F, 0xCF, "light NT, package 0"},
        {{"factory-reset", "--light", "Sync"}, 0x3F, 0xBF, "light Sync"},
        {{"factory-reset", "--light", "RGB", "--package", "1"}, 0xFF, 0x7F, "package 1 RGB LED"},
    };
    for (const Case& c : cases) {
        mouse.SetEeprom(defaults);
        ASSERT_EQ(Ctl(c.args), kExitOk) << c.output << ": " << err.str();
        EXPECT_THAT(out.str(), HasSubstr(c.output));
        const auto e = mouse.Eeprom();
        // Bytes 5 and 7 must hold the values given for each light and package choice.
        EXPECT_EQ(e[5], c.byte5) << c.output;
        EXPECT_EQ(e[7], c.byte7) << c.output;
        EXPECT_EQ(e[497], 0) << c.output;  // device macros emptied
    }
}

TEST_F(EngineerCommandsTest, FactoryResetDefaultsToTheMouseOwnLightTypeAndPackage) {
    // Reads the mouse's own EEPROM into an image to learn the light type and package that a bare
    // factory-reset should keep.
    ConfigImage own;
    const auto e = mouse.Eeprom();
    std::copy(e.begin(), e.end(), own.Bytes().begin());
    ASSERT_EQ(Ctl({"factory-reset"}), kExitOk) << err.str();
    EXPECT_THAT(out.str(), HasSubstr(std::string("light ") +
                                     LightTypeText(LightTypeFromLedMode(own.LEDMode()))));
    EXPECT_THAT(out.str(), HasSubstr(own.Package() ? "package 1" : "package 0"));
}

TEST_F(EngineerCommandsTest, RefusedBeforeTheMouseIsOpened) {
    const std::vector<std::pair<std::vector<std::string>, int>> bad{
        {{"xdata"}, kExitUsage},
        {{"xdata", "read", "12345"}, kExitOutOfRange},
        {{"xdata", "write", "7241", "1FF"}, kExitOutOfRange},
        {{"usb-id", "D1E", "4A62"}, kExitUsage},
        {{"usb-string", "seventeen chars!!"}, kExitOutOfRange},
        {{"identity", "1000", "1"}, kExitOutOfRange},
        {{"patch"}, kExitUsage},
        {{"factory-reset", "--light", "Blue"}, kExitUsage},
        {{"factory-reset", "--package", "2"}, kExitOutOfRange},
    };
    // An empty Reports() means not even the connection's read was sent, so each refusal happens
    // before the mouse is opened.
    for (const auto& [args, code] : bad) {
        EXPECT_EQ(Ctl(args), code) << args[0];
        EXPECT_TRUE(mouse.Reports().empty()) << args[0];
    }
}

TEST_F(EngineerCommandsTest, ABatchKeepsARegisterThroughAVendorSectionWrite) {
    // The batch is read from stdin through env.in and the "-" path, and --virtual is passed to the
    // runner.
    std::istringstream script(
        "set LEDInit0 5A\n"
        "combo-option 1 off\n");
    env.in = &script;
    ASSERT_EQ(cli::Run({"--virtual", "batch", "-"}, env), kExitOk) << err.str();
    // The LEDInit0 value set by the first line must still be in the working image after
    // combo-option's section write.
    EXPECT_EQ(mouse.Working()[40], 0x5A);
}

}  // namespace
}  // namespace tkmv::cli
