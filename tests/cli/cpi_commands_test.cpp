// tkmvctl's CPI, report rate and orientation commands on the virtual mouse with the built-in
// default image 1 (levels 800, 1600, 3200, 6400; the game profile's aiming key at 800; 1000 Hz).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "cli/tkmvctl.h"
#include "cli/tkmvctl_fixture.h"
#include "image/image.h"

namespace tkmv::cli {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Formats the low byte of v as two uppercase hex digits, so 0x1AB gives "AB"; the four-byte buffer
// holds the two digits and the terminator.
std::string Hex2(unsigned v) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X", v & 0xFF);
    return buf;
}

// Checks tkmvctl's commands by their exit code, their out and err text, the mouse's stored bytes,
// and the set records on the wire.
class CpiCommandsTest : public TkmvctlTest {
  protected:
    // Keeps only the wire records after connecting that begin with "S ", with that prefix cut off,
    // so the cases compare bare payloads; rfind from 0 is a prefix test.
    std::vector<std::string> Sets() const {
        std::vector<std::string> sets;
        for (const std::string& r : WireAfterConnect()) {
            if (r.rfind("S ", 0) == 0) sets.push_back(r.substr(2));
        }
        return sets;
    }
    // The unnamed ofstream is destroyed at the end of its statement, which flushes and closes the
    // script before the path is handed to a batch run.
    std::string Batch(const std::string& script) {
        const std::string path = File("script.txt");
        std::ofstream(path) << script;
        return path;
    }
};

TEST_F(CpiCommandsTest, PrintsTheLevels) {
    ASSERT_EQ(Ctl({"cpi"}), kExitOk) << err.str();
    const std::string text = out.str();
    EXPECT_THAT(text, HasSubstr("levels 4, current"));
    EXPECT_THAT(text, HasSubstr("level 2  1600"));
    EXPECT_THAT(text, HasSubstr("level 5  -"));
    EXPECT_THAT(text, HasSubstr("(not in use)"));
    EXPECT_THAT(text, HasSubstr("aim     800"));
}

// Later cases build on earlier ones on the same mouse: "count 6" follows "set 3", and the rotation
// payload is built from byte 6 as the earlier cases left it, keeping its low six bits and setting
// the top bit.
TEST_F(CpiCommandsTest, EachVerbSendsWhatTheAdvancedPageSends) {
    // Byte 0xA6 holds the current level counted from zero, as "current 3" sending 02 shows.
    const std::uint8_t current = mouse.Eeprom()[0xA6];
    ASSERT_EQ(current, 1);  // level 2
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> sets;
        std::string output;
    };
    const std::vector<Case> cases{
        {{"cpi", "set", "3", "2400"},
         {"40 05 00 2D B8 00 00 01", "40 05 00 A6 00 00 00 01", "40 05 00 A6 01 00 00 01"},
         "level 3 = 2400"},
        // Levels 5 and 6 had no value: they take 6400, level 4's (the top of the table).
        {{"cpi", "count", "6"}, {"40 05 00 2E BB 00 00 01", "40 05 00 2B 05 00 00 01"}, "levels 6"},
        {{"cpi", "current", "3"}, {"40 05 00 A6 02 00 00 01"}, "current level 3"},
        {{"cpi", "colour", "1", "10ab0C"},
         {"40 05 00 57 10 00 00 01", "40 05 00 58 AB 00 00 01", "40 05 00 59 0C 00 00 01",
          "40 05 00 57 10 AB 0C 03"},
         "level 1 colour 10AB0C"},
        {{"rotation", "90"},
         {"40 05 00 06 " + Hex2((mouse.Eeprom()[6] & 0x3F) | 0x80) + " 00 00 01"},
         "sensor rotation 90 degrees"},
    };
    // args[1] labels each failure; for the rotation case it is the angle.
    for (const Case& c : cases) {
        ASSERT_EQ(Ctl(c.args), kExitOk) << c.args[1] << ": " << err.str();
        EXPECT_THAT(Sets(), ElementsAreArray(c.sets)) << c.args[1];
        EXPECT_THAT(out.str(), HasSubstr(c.output)) << c.args[1];
    }
}

TEST_F(CpiCommandsTest, AimRewritesTheAimingButtons) {
    ASSERT_EQ(Ctl({"cpi", "aim", "3200"}), kExitOk) << err.str();
    const auto e = mouse.Eeprom();
    // Checks the aiming key's slot on the game profile directly in the EEPROM, beside the first
    // set record, which is a different command from the level writes.
    const std::size_t o = SlotOffset(2, 10);
    EXPECT_EQ(e[o], 0x05);
    EXPECT_EQ(e[o + 1], 9);
    EXPECT_THAT(out.str(), HasSubstr("aim 3200"));
    ASSERT_FALSE(Sets().empty());
    EXPECT_EQ(Sets().front(), "40 07 00 C0 00 93 00 00");
}

// A refusal must end with the right exit code and a message on err, and must send no set record at
// all.
TEST_F(CpiCommandsTest, RefusalsSendNothing) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    const std::vector<Case> cases{
        {{"cpi", "set", "6", "800"}, kExitRuleRefused, "level 6 is not in use"},
        {{"cpi", "set", "2", "700"}, kExitOutOfRange, "CPI is one of 200"},
        {{"cpi", "colour", "2", "12345"}, kExitUsage, "RRGGBB"},
        {{"cpi", "colour", "2", "#12345G"}, kExitUsage, "colour \"#12345G\" is not a colour"},
        {{"cpi", "count", "9"}, kExitOutOfRange, "count 9 is out of range (1..8)"},
        {{"cpi", "set", "9", "3200"}, kExitOutOfRange, "level 9 is out of range (1..8)"},
        {{"rate", "300"}, kExitOutOfRange, "125, 250, 500, 1000"},
        {{"rotation", "45"}, kExitOutOfRange, "0, 90, 180, 270"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ctl(c.args), c.code) << c.args[0] << " " << c.args[1];
        EXPECT_THAT(err.str(), HasSubstr(c.message)) << c.args[0] << " " << c.args[1];
        EXPECT_THAT(Sets(), IsEmpty()) << c.args[0] << " " << c.args[1];
    }
}

// 1000 Hz is already the default, so the same rate is written again with byte 4's current value
// and no restart; 500 differs and restarts the mouse once, and a bare "rate" only prints.
TEST_F(CpiCommandsTest, RateRestartsOnlyForANewRate) {
    ASSERT_EQ(Ctl({"rate", "1000"}), kExitOk) << err.str();
    EXPECT_EQ(mouse.RestartCount(), 0);
    EXPECT_THAT(Sets(), ElementsAre("40 05 00 04 " + Hex2(mouse.Eeprom()[4]) + " 00 00 01"));
    ASSERT_EQ(Ctl({"rate", "500"}), kExitOk) << err.str();
    EXPECT_EQ(mouse.RestartCount(), 1);
    EXPECT_THAT(out.str(), HasSubstr("restarted"));
    ASSERT_EQ(Ctl({"rate"}), kExitOk);
    EXPECT_THAT(out.str(), HasSubstr(" Hz"));
}

TEST_F(CpiCommandsTest, BatchEditsStayThroughALaterVendorSectionWrite) {
    // A CPI value, a colour and a count, then a combination key: its vendor section write must
    // carry the new bytes, not the ones first read.
    ASSERT_EQ(Ctl({"batch", Batch("cpi set 2 4800\ncpi colour 3 A0B0C0\ncpi count 5\n"
                                  "set ComboKey1 01010000\n")}),
              kExitOk)
        << err.str();
    const auto w = mouse.Working();
    // These read the working copy the batch left; the count is stored one lower, as "count 6" sent
    // 05, so "count 5" gives 4, and level 3's colour starts six bytes after level 1's 0x57, at
    // 0x5D.
    EXPECT_EQ(w[0x2C] >> 4, 10);
    EXPECT_EQ(w[0x5D], 0xA0);
    EXPECT_EQ(w[0x5F], 0xC0);
    EXPECT_EQ(w[0x2B], 4);
    EXPECT_EQ(w[ComboKeyOffset(1)], 0x01);
}

}  // namespace
}  // namespace tkmv::cli
