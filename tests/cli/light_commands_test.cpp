// tkmvctl's light commands on the virtual mouse with the built-in default image (RGB light,
// "CPI Breath", every effect enabled).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/tkmvctl_fixture.h"

namespace tkmv::cli {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class LightCommandsTest : public TkmvctlTest {
  protected:
    // Same runner as the key tests, but always with "--virtual" and no other options.
    int Batch(const std::string& script) {
        out.str("");
        err.str("");
        mouse.ClearReports();
        std::istringstream in(script);
        env.in = &in;
        return cli::Run({"--virtual", "batch", "-"}, env);
    }
};

TEST_F(LightCommandsTest, PrintsTheLight) {
    ASSERT_EQ(Ctl({"light"}), kExitOk) << err.str();
    const std::string shown = out.str();
    EXPECT_THAT(shown, HasSubstr("type      RGB\n"));
    EXPECT_THAT(shown, HasSubstr("effect    CPI Breath (code 5, LED byte 05)\n"));
    EXPECT_THAT(shown, HasSubstr("step 10 (speed 2)"));
    EXPECT_THAT(shown, HasSubstr("colours   FF0000 FF8000 FFFF00"));
    EXPECT_THAT(shown, HasSubstr("profile   1, colour fixed\n"));
    EXPECT_TRUE(WireAfterConnect().empty());
}

// Each case starts from the default image and compares only the set-feature reports sent after
// connecting; get reports are filtered out.
TEST_F(LightCommandsTest, EachCommandSendsWhatTheWindowSends) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::vector<std::string> wire;
    };
    // Refused, out-of-range and malformed arguments send no set report at all. "type RGB" is
    // accepted yet sends none.
    const Case cases[] = {
        {{"light", "effect", "Fixed"}, kExitOk, {"S 40 05 00 A5 03 00 00 01"}},
        {{"light", "effect", "2"}, kExitOk, {"S 40 05 00 A5 02 00 00 01"}},
        {{"light", "effect", "Sync Breath"}, kExitUsage, {}},
        {{"light", "effect", "7"}, kExitOutOfRange, {}},
        {{"light", "leds", "4"}, kExitRuleRefused, {}},  // an RGB light has no count
        {{"light", "leds", "9"}, kExitOutOfRange, {}},
        {{"light", "colour", "10", "123456"}, kExitOk, {"S 40 05 00 54 12 34 56 03"}},
        {{"light", "colour", "11", "123456"}, kExitOutOfRange, {}},
        {{"light", "colour", "1", "12345G"}, kExitUsage, {}},
        {{"light", "breathing", "1", "2", "5000", "4", "300"},
         kExitOk,
         {"S 40 05 00 30 00 01 00 02", "S 40 05 00 32 00 02 00 02", "S 40 05 00 34 0F FE 00 02",
          "S 40 05 00 36 00 04 00 02", "S 40 05 00 38 FF 00 00 01"}},
        {{"light", "breathing", "1", "2", "3", "4"}, kExitUsage, {}},
        {{"light", "type", "RGB"}, kExitOk, {}},
        {{"light", "type", "ZK"}, kExitUsage, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        mouse.SetEeprom(DefaultImageBytes());
        EXPECT_EQ(Ctl(c.args), c.code) << err.str();
        std::vector<std::string> sets;
        for (const std::string& r : WireAfterConnect()) {
            // rfind(..., 0) == 0 keeps only the strings that start with "S ".
            if (r.rfind("S ", 0) == 0) sets.push_back(r);
        }
        EXPECT_EQ(sets, c.wire);
    }
    // The clamped values are told.
    mouse.SetEeprom(DefaultImageBytes());
    // 5000 is clamped: err names the limit 4094, and the printout shows the value actually used.
    ASSERT_EQ(Ctl({"light", "breathing", "1", "2", "5000", "4", "300"}), kExitOk);
    EXPECT_THAT(err.str(), HasSubstr("\"5000\" is above the limit: 4094"));
    EXPECT_THAT(out.str(), HasSubstr("lower time 4094"));
}

// An effect and a breathing value followed by a write of the whole vendor section (a combination
// option) are what the mouse holds afterwards: the section sends the image, which kept them.
TEST_F(LightCommandsTest, AVendorSectionWriteKeepsTheLightEdits) {
    // The combination option sends the whole vendor section from the image; the working copy must
    // still hold the effect and breathing values from the earlier lines.
    ASSERT_EQ(Batch("light effect Blend\nlight breathing 7 300 100 100 20\ncombo-option 1 off\n"),
              kExitOk)
        << err.str();
    const auto working = mouse.Working();
    EXPECT_EQ(working[0xA5], 0x04);
    // The two bytes at 0x32 and 0x33 are read high byte first, giving 300, the breathing command's
    // second value.
    EXPECT_EQ((working[0x32] << 8) | working[0x33], 300);
    EXPECT_EQ(working[0x38], 20);
}

TEST_F(LightCommandsTest, TypeChangeEndsInTheFactoryRestore) {
    ASSERT_EQ(Ctl({"light", "type", "NT"}), kExitOk) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("light type NT"));
    const auto e = mouse.Eeprom();
    // The type change sets bit 0x80 at 0xA5 in the EEPROM and restarts the mouse once.
    EXPECT_EQ(e[0xA5] & 0x80, 0x80);
    EXPECT_EQ(mouse.RestartCount(), 1);
    // After the change, leds is accepted, unlike on the RGB light, and the working copy's 0xA5 has
    // its high four bits set.
    ASSERT_EQ(Ctl({"light", "leds", "8"}), kExitOk) << err.str();
    EXPECT_EQ(mouse.Working()[0xA5] & 0xF0, 0xF0);
}

}  // namespace
}  // namespace tkmv::cli
