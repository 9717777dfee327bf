/*
 * Checks the org options reader against the built-in resource and against small INI texts. Each
 * case builds its text with OrgText, parses it as section org with IniFile::Parse and hands it to
 * ReadOrgOptions. A flag is true only for the value 1, and each count is clamped into its range. A
 * bad or missing key keeps its default and adds one SkinError naming the key and the resource.
 */
#include "skin/org_options.h"

#include <gtest/gtest.h>

#include <string>

namespace tkmv {
namespace {

TEST(OrgOptions, BuiltInResourceHoldsEveryKeyWithItsDefault) {
    const OrgOptionsRead read = LoadOrgOptions();
    // The streamed message is evaluated only when the expectation fails, so front() is called only
    // when errors is not empty.
    EXPECT_TRUE(read.errors.empty()) << read.errors.front().message;
    const OrgOptions& o = read.options;
    EXPECT_FALSE(o.WebEnable);
    EXPECT_FALSE(o.WebUrl.empty());
    EXPECT_EQ(o.WebX, 10000);
    EXPECT_EQ(o.WebY, 8600);
    EXPECT_EQ(o.RevManuID, 0);
    EXPECT_EQ(o.RevProID, 0);
    EXPECT_EQ(o.MacroPath, "");
    EXPECT_FALSE(o.TextRollEnable);
    EXPECT_TRUE(o.GunDisplayEnable);
    EXPECT_TRUE(o.DpiBarStyle);
    EXPECT_EQ(o.Gun6Num, 2);
    EXPECT_EQ(o.Gun7Num, 3);
    EXPECT_EQ(o.NumOrder, 0);
}

// Every key present, so that a case only changes what it names.
std::string OrgText(const std::string& changed) {
    // The changed line sits between the header and the full key set, so the key it names appears
    // twice; an empty argument leaves only a blank line before the full set.
    return "[org]\r\n" + changed +
           "\r\nWeb_Enable=0\r\nWeb=http://a/\r\nWeb_X=1\r\nWeb_Y=2\r\nRev_Manu_ID=3\r\n"
           "Rev_Pro_ID=4\r\nPath=C:\\m\r\nTR_Enable=0\r\nGD_Enable=1\r\nDPILED_Status=1\r\n"
           "Gun6_Num=2\r\nGun7_Num=3\r\nNum_Order=0\r\n";
}

TEST(OrgOptions, FlagsNeedExactlyOneAndNumbersAreClamped) {
    struct Case {
        const char* line;  // comes first, so it wins over the default line below it
        // Each case sets exactly one of flag and number; the loop skips the check for whichever is
        // null.
        bool OrgOptions::*flag;
        bool flag_value;
        int OrgOptions::*number;
        int number_value;
    };
    // Values 2, -1 and 11 read as false while +1 reads as true, so the parsed number must equal 1.
    // Gun6_Num clamps into 1..2, Gun7_Num into 1..3 and Num_Order into 0..1. Rev_Manu_ID and Web_X
    // pass through unchanged, even with spaces round the equals sign.
    const Case cases[] = {
        {"Web_Enable=1", &OrgOptions::WebEnable, true, nullptr, 0},
        {"Web_Enable=2", &OrgOptions::WebEnable, false, nullptr, 0},
        {"Web_Enable=-1", &OrgOptions::WebEnable, false, nullptr, 0},
        {"Web_Enable=+1", &OrgOptions::WebEnable, true, nullptr, 0},
        {"TR_Enable=1", &OrgOptions::TextRollEnable, true, nullptr, 0},
        {"GD_Enable=0", &OrgOptions::GunDisplayEnable, false, nullptr, 0},
        {"GD_Enable=11", &OrgOptions::GunDisplayEnable, false, nullptr, 0},
        {"DPILED_Status=0", &OrgOptions::DpiBarStyle, false, nullptr, 0},
        {"Gun6_Num=0", nullptr, false, &OrgOptions::Gun6Num, 1},
        {"Gun6_Num=1", nullptr, false, &OrgOptions::Gun6Num, 1},
        {"Gun6_Num=5", nullptr, false, &OrgOptions::Gun6Num, 2},
        {"Gun6_Num=-2147483648", nullptr, false, &OrgOptions::Gun6Num, 1},
        {"Gun7_Num=0", nullptr, false, &OrgOptions::Gun7Num, 1},
        {"Gun7_Num=2", nullptr, false, &OrgOptions::Gun7Num, 2},
        {"Gun7_Num=4", nullptr, false, &OrgOptions::Gun7Num, 3},
        {"Num_Order=-1", nullptr, false, &OrgOptions::NumOrder, 0},
        {"Num_Order=1", nullptr, false, &OrgOptions::NumOrder, 1},
        {"Num_Order=7", nullptr, false, &OrgOptions::NumOrder, 1},
        {"Rev_Manu_ID=171", nullptr, false, &OrgOptions::RevManuID, 171},
        {"Web_X = -40", nullptr, false, &OrgOptions::WebX, -40},
    };
    for (const Case& c : cases) {
        const OrgOptionsRead read = ReadOrgOptions(IniFile::Parse(OrgText(c.line), "org"));
        EXPECT_TRUE(read.errors.empty()) << c.line;
        if (c.flag) {
            EXPECT_EQ(read.options.*c.flag, c.flag_value) << c.line;
        }
        if (c.number) {
            EXPECT_EQ(read.options.*c.number, c.number_value) << c.line;
        }
    }
}

TEST(OrgOptions, BadOrMissingKeysKeepTheDefaultAndAreReported) {
    const OrgOptionsRead read =
        ReadOrgOptions(IniFile::Parse("[org]\r\nGun6_Num=two\r\nWeb_Enable=1\r\n", "org"));
    // The non-numeric Gun6_Num keeps its default of 2 rather than being clamped; the absent
    // Gun7_Num keeps 3.
    EXPECT_EQ(read.options.Gun6Num, 2);
    EXPECT_EQ(read.options.Gun7Num, 3);
    EXPECT_TRUE(read.options.WebEnable);
    EXPECT_TRUE(read.options.GunDisplayEnable);
    ASSERT_EQ(read.errors.size(), 12u);  // every key but Web_Enable
    // Web is reported first although Gun6_Num is the only bad line in the text, so errors follow
    // the reader's key order.
    EXPECT_EQ(read.errors[0].key, "Web");
    bool named_gun6 = false;
    for (const SkinError& e : read.errors) {
        EXPECT_EQ(e.resource, "org");
        if (e.key == "Gun6_Num") {
            named_gun6 = true;
            // The rejected text is quoted in the message.
            EXPECT_NE(e.message.find("\"two\""), std::string::npos) << e.message;
        }
    }
    EXPECT_TRUE(named_gun6);

    // Without an [org] header the line belongs to no section, so Web_Enable=1 is ignored and all
    // 13 keys are reported.
    const OrgOptionsRead no_section = ReadOrgOptions(IniFile::Parse("Web_Enable=1", "org"));
    EXPECT_FALSE(no_section.options.WebEnable);
    EXPECT_EQ(no_section.errors.size(), 13u);
}

}  // namespace
}  // namespace tkmv
