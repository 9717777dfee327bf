// `set FIELD VALUE` on fields that a page edits with a limit or with writes that follow: set
// keeps the page's rules (refusing a value beyond the field's limit with 7, a rule with 8) and
// sends what the page sends. The virtual mouse holds the built-in default image 1 (RGB light,
// four CPI levels, profile 1 with one Left Key).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>

#include "cli/tkmvctl_fixture.h"

namespace tkmv::cli {
namespace {

using ::testing::HasSubstr;

std::string Hex2(unsigned v) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X", v & 0xFF);
    return buf;
}

// A working-copy write of one byte, as the trace shows it without "S ".
std::string Working(unsigned offset, unsigned value) {
    return "40 05 00 " + Hex2(offset) + " " + Hex2(value) + " 00 00 01";
}

class SetRulesTest : public TkmvctlTest {
  protected:
    std::vector<std::string> Sets() const { return SetReportsAfterConnect(); }
};

TEST_F(SetRulesTest, SetKeepsThePagesLimitsAndSendsItsFollowUps) {
    using Image = std::array<std::uint8_t, 2048>;
    struct Case {
        std::vector<std::string> prepare;  // a command run before, on the same mouse
        std::string field, value;
        int code;
        // The working-copy and store reports the set sends, from the image before it; none
        // when only the code is checked.
        std::function<std::vector<std::string>(const Image&)> sets;
    };
    const auto none = [](const Image&) { return std::vector<std::string>{}; };
    const auto firstEnabledBut = [](const Image& m, int off) {
        for (int c = 0; c < 6; ++c) {
            if (c != off && (m[42] >> c & 1)) return c;
        }
        return -1;
    };
    const std::vector<Case> cases{
        // The breathing values: the page's limits are the field's.
        {{}, "LowerTime", "5000", kExitOutOfRange, none},
        {{}, "LowerTime", "4095", kExitOutOfRange, none},
        {{},
         "LowerTime",
         "4094",
         kExitOk,
         [](const Image&) { return std::vector<std::string>{"40 05 00 34 0F FE 00 02"}; }},
        {{}, "StepTime", "999", kExitOutOfRange, none},
        {{},
         "StepTime",
         "25",
         kExitOk,
         [](const Image&) { return std::vector<std::string>{Working(0x38, 25)}; }},
        // Disabling the shown effect moves the light to the first effect still enabled.
        {{"light", "effect", "Blend"},
         "Mode4",
         "0",
         kExitOk,
         [&](const Image& m) {
             return std::vector<std::string>{Working(0x2A, m[42] & ~0x10u),
                                             Working(0xA5, unsigned(firstEnabledBut(m, 4)))};
         }},
        {{"light", "effect", "Fixed"},
         "Mode4",
         "0",
         kExitOk,
         [](const Image& m) { return std::vector<std::string>{Working(0x2A, m[42] & ~0x10u)}; }},
        {{}, "Mode4", "2", kExitOutOfRange, none},
        // The effect: one of the light type's, and enabled.
        {{}, "BreMode", "7", kExitOutOfRange, none},
        {{"set", "Mode3", "0"}, "BreMode", "3", kExitRuleRefused, none},
        {{},
         "BreMode",
         "3",
         kExitOk,
         [](const Image&) { return std::vector<std::string>{Working(0xA5, 0x03)}; }},
        {{}, "LEDNum", "3", kExitRuleRefused, none},
        {{}, "LEDMode", "4", kExitOutOfRange, none},
        {{}, "LEDMode", "0", kExitOk, none},  // the type it has: nothing to change
        // A level's value: levels in use only, then the current level again so that the mouse
        // applies it.
        {{},
         "CPI2",
         "5",
         kExitOk,
         [](const Image& m) {
             const unsigned c = m[0xA6];
             return std::vector<std::string>{Working(0x2C, (m[0x2C] & 0x0Fu) | 0x50u),
                                             Working(0xA6, c > 0 ? c - 1 : c + 1),
                                             Working(0xA6, c)};
         }},
        {{}, "CPI1", "12", kExitOutOfRange, none},
        {{}, "CPI1", "15", kExitOutOfRange, none},
        {{}, "CPI6", "5", kExitRuleRefused, none},
        {{}, "CurrentCPI", "5", kExitRuleRefused, none},
        {{},
         "CurrentCPI",
         "1",
         kExitOk,
         [](const Image&) { return std::vector<std::string>{Working(0xA6, 1)}; }},
        {{}, "CPISteps", "8", kExitOutOfRange, none},
        // A level's colour: levels in use only.
        {{}, "CPI6R", "255", kExitRuleRefused, none},
        {{},
         "CPI1G",
         "255",
         kExitOk,
         [](const Image&) { return std::vector<std::string>{Working(0x58, 0xFF)}; }},
        {{},
         "Col1R",
         "18",
         kExitOk,
         [](const Image&) { return std::vector<std::string>{Working(0x39, 18)}; }},
        // Options the engineer page offers: "No Indication" is written as 1.
        {{}, "CPIIndication", "0", kExitOutOfRange, none},
        {{},
         "CPIIndication",
         "2",
         kExitOk,
         [](const Image& m) {
             return std::vector<std::string>{Working(0x05, (m[5] & 0xCFu) | 0x20u)};
         }},
        // Rapid fire: the page's interval 1..4094.
        {{}, "Fire1Time", "0", kExitOutOfRange, none},
        {{}, "Fire1Time", "4095", kExitOutOfRange, none},
        {{}, "Fire1Count", "15", kExitOutOfRange, none},
        // A button: the last Left Key of profile 1 stays.
        {{}, "Profile1Key1", "00000000", kExitRuleRefused, none},
        {{}, "Profile", "3", kExitOutOfRange, none},
        // The engineer's profile colour list (colours 1..10, the fixed colour) and button flash
        // (off, on; 4 and 5 the game profile's): the profile colour is sent with the bytes the
        // list sends, in profile 1 the flash byte as it is and no game-profile bytes.
        {{}, "ProfileColor", "12", kExitOutOfRange, none},
        {{},
         "ProfileColor",
         "3",
         kExitOk,
         [](const Image& m) {
             return std::vector<std::string>{Working(0xA7, m[0xA7]), Working(0xA8, 0),
                                             Working(0xA9, 0), Working(0xAA, 0),
                                             Working(0xA4, 0x30u | (m[0xA4] & 0x0Fu))};
         }},
        {{}, "BtnEFT", "2", kExitOutOfRange, none},
        {{}, "BtnEFT", "5", kExitOutOfRange, none},
        {{},
         "BtnEFT",
         "1",
         kExitOk,
         [](const Image&) { return std::vector<std::string>{Working(0xA7, 1)}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field + " " + c.value);
        mouse.SetEeprom(DefaultImageBytes());
        if (!c.prepare.empty()) {
            ASSERT_EQ(Ctl(c.prepare), kExitOk) << err.str();
        }
        const Image before = mouse.Eeprom();
        EXPECT_EQ(Ctl({"set", c.field, c.value}), c.code) << err.str();
        EXPECT_EQ(Sets(), c.sets(before));
        if (c.code != kExitOk) {
            EXPECT_TRUE(mouse.Eeprom() == before) << "the EEPROM changed";
        }
    }
}

TEST_F(SetRulesTest, ARapidFireDefinitionTakesItsButtonsAlong) {
    ASSERT_EQ(Ctl({"assign", "2", "2", "Fire Key1"}), kExitOk) << err.str();
    ASSERT_EQ(Ctl({"set", "Fire1Time", "150"}), kExitOk) << err.str();
    ASSERT_EQ(Ctl({"get", "Profile2Key2"}), kExitOk);
    EXPECT_EQ(out.str().substr(0, 2), "06");
    EXPECT_EQ(out.str().substr(4), "0096\n");
    ASSERT_EQ(Ctl({"set", "Fire1Count", "4"}), kExitOk) << err.str();
    ASSERT_EQ(Ctl({"get", "Profile2Key2"}), kExitOk);
    EXPECT_EQ(out.str(), "06140096\n");
}

// The flash byte, the three game-profile bytes, then the profile byte.
TEST_F(SetRulesTest, TheProfileIsSwitchedAsTheProfileButtonsDo) {
    ASSERT_EQ(Ctl({"set", "Profile", "2"}), kExitOk) << err.str();
    std::vector<std::string> offsets;
    for (const std::string& s : Sets()) offsets.push_back(s.substr(9, 2));
    EXPECT_EQ(offsets, (std::vector<std::string>{"A7", "A8", "A9", "AA", "A4"}));
    EXPECT_EQ(mouse.Eeprom()[0xA4] & 0x0F, 2);
}

TEST_F(SetRulesTest, ALightTypeChangeIsTheLightPagesOne) {
    const int restarts = mouse.RestartCount();
    ASSERT_EQ(Ctl({"set", "LEDMode", "1"}), kExitOk) << err.str();
    EXPECT_GT(mouse.RestartCount(), restarts);
    EXPECT_EQ(mouse.Eeprom()[0xA5] >> 6, 1);
    EXPECT_THAT(out.str(), HasSubstr("LEDMode = 1"));
}

TEST_F(SetRulesTest, FieldsShowsTheLimitsSetKeeps) {
    ASSERT_EQ(Ctl({"fields"}), kExitOk);
    const std::string list = out.str();
    for (const char* line : {"\nLowerTime  0..4094  ", "\nFire1Time  1..4094  ",
                             "\nCPIIndication  1..3  ", "\nCPI1  0..11", "\nCurrentCPI  0..7",
                             "\nBreMode  0..5", "\nLEDMode  0..2", "\nProfile  0..2  "}) {
        EXPECT_THAT(list, HasSubstr(line));
    }
    // ... and which page's rules it keeps.
    EXPECT_THAT(list,
                HasSubstr("\nMode4  0..1  [working copy, one byte; through the light page]\n"));
    EXPECT_THAT(list, HasSubstr("\nComboKey1  8 hexadecimal digits  [vendor section, then "
                                "profiles]\n"));
}

}  // namespace
}  // namespace tkmv::cli
