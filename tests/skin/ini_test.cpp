/*
 * Checks IniFile, which parses layout text into sections of key=value entries and answers lookups
 * by section and key, and IniSectionReader, which reads one section and keeps going after errors.
 * Value gives the raw trimmed text, Int parses it as strict signed decimal, and Colour combines a
 * prefix's "_R", "_G" and "_B" entries. Failures come back as errors naming the resource and the
 * key, with a message that also names the section. One shared layout text covers case folding,
 * duplicates, comments, mixed line ends and malformed numbers.
 */
#include "skin/ini.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tkmv {
namespace {

// A small layout in the shape of the shipped ones: CR LF line ends, banners, comments, blanks.
constexpr std::string_view kLayout =
    "; layout for tests\r\n"
    "Stray=1\r\n"  // before any section: never found
    "[org1]\r\n"
    "//*************************************\r\n"
    "//  Group A\r\n"
    "//*************************************\r\n"
    "Size_A=9\r\n"
    "M_L_W = 190\r\n"
    "P5_X=160 \r\n"
    "\t Tabbed\t=\t-12\t\r\n"
    "Plus=+7\r\n"
    "size_a=11\r\n"  // second occurrence, other case: the first one counts
    "; Hidden=5\r\n"
    "Btn_A6_Enable=0\r\n"
    "Empty=\r\n"
    "Words=12px\r\n"
    "Hex=0x10\r\n"
    "Huge=2147483648\r\n"
    "Lowest=-2147483648\r\n"
    "Sign=-\r\n"
    "Equals=a=b\r\n"
    "Color_A_R=1\r\n"
    "Color_A_G=2\r\n"
    "Color_A_B=3\r\n"
    "Color_X_R=300\r\n"  // no range check: spills into green
    "Color_X_G=0\r\n"
    "Color_X_B=0\r\n"
    "Color_Y_R=1\r\n"
    "Color_Y_B=1\r\n"
    "[ Other ]\r\n"
    "Size_A=99\r\n"
    "[ORG1]\r\n"
    "Late=4\n"  // a section that comes back is read as one; LF alone also ends a line
    "Last=5";   // no line end at all

TEST(IniFile, ValuesFollowTheIniRules) {
    // Each test parses its own copy of kLayout, so no state is shared between tests.
    const IniFile ini = IniFile::Parse(kLayout, "org1");
    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> value;
    };
    // Section and key both match case-insensitively and the first occurrence wins; blanks and tabs
    // around keys and values are trimmed; only the first "=" splits key from value; lines starting
    // with ";" or "//" are never entries; "[ Other ]" is found as "Other"; an empty value is ""
    // rather than absent.
    const Case cases[] = {
        {"org1", "Size_A", "9"},
        {"org1", "SIZE_A", "9"},
        {"ORG1", "size_a", "9"},
        {"org1", "M_L_W", "190"},
        {"org1", "P5_X", "160"},
        {"org1", "Tabbed", "-12"},
        {"org1", "Empty", ""},
        {"org1", "Equals", "a=b"},
        {"org1", "Hidden", std::nullopt},
        {"org1", "; Hidden", std::nullopt},
        {"org1", "Stray", std::nullopt},
        {"org1", "//  Group A", std::nullopt},
        {"org1", "", std::nullopt},
        {"Other", "Size_A", "99"},
        {"other", "P5_X", std::nullopt},
        {"org1", "Late", "4"},
        {"org1", "Last", "5"},
        {"org2", "Size_A", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini.Value(c.section, c.key), c.value) << c.section << " / " << c.key;
    }
}

TEST(IniFile, IntegersAreSignedDecimal) {
    const IniFile ini = IniFile::Parse(kLayout, "org1");
    struct Case {
        const char* key;
        std::optional<int> value;
    };
    // A leading "+" is accepted, while hexadecimal, trailing units, a lone sign, empty text, "a=b"
    // and anything past the int range fail; the lowest int is written as -2147483647 - 1 because
    // the literal 2147483648 does not fit in int.
    const Case cases[] = {
        {"Size_A", 9},
        {"M_L_W", 190},
        {"Tabbed", -12},
        {"Plus", 7},
        {"Lowest", -2147483647 - 1},
        {"Empty", std::nullopt},
        {"Words", std::nullopt},
        {"Hex", std::nullopt},
        {"Huge", std::nullopt},
        {"Sign", std::nullopt},
        {"Equals", std::nullopt},
        {"Missing", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto value = ini.Int("org1", c.key);
        // ASSERT rather than EXPECT, because the branches below dereference the value or read
        // error() according to this result.
        ASSERT_EQ(value.ok(), c.value.has_value()) << c.key;
        if (c.value) {
            EXPECT_EQ(*value, *c.value) << c.key;
        } else {
            // Each failure carries "org1" as resource plus the key, and its message names both.
            EXPECT_EQ(value.error().resource, "org1") << c.key;
            EXPECT_EQ(value.error().key, c.key);
            EXPECT_NE(value.error().message.find(c.key), std::string::npos)
                << value.error().message;
            EXPECT_NE(value.error().message.find("org1"), std::string::npos);
        }
    }
}

TEST(IniFile, ColourIsRedPlus256GreenPlus65536Blue) {
    const IniFile ini = IniFile::Parse(kLayout, "org1");
    // 1 + 256 × 2 + 65536 × 3 = 197121, that is 0x030201, the value the section reader returns for
    // the same key below.
    EXPECT_EQ(*ini.Colour("org1", "Color_A"), 1u + 256u * 2 + 65536u * 3);
    EXPECT_EQ(*ini.Colour("org1", "Color_X"), 300u);  // 0x12C: red 0x2C, green 1
    // Color_Y has "_R" and "_B" but no "_G", so the error names the missing "_G" key.
    const auto partial = ini.Colour("org1", "Color_Y");
    ASSERT_FALSE(partial.ok());
    EXPECT_EQ(partial.error().key, "Color_Y_G");
}

TEST(IniFile, MissingResourceAndSectionAreNamed) {
    // FromResource looks up a built-in resource by name; an unknown name fails with an error
    // naming it.
    const auto missing = IniFile::FromResource("org9");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().resource, "org9");
    EXPECT_NE(missing.error().message.find("org9"), std::string::npos);

    const IniFile ini = IniFile::Parse(kLayout, "org1");
    EXPECT_TRUE(ini.HasSection("other"));
    EXPECT_FALSE(ini.HasSection("org2"));
    // Int on a missing section reports the section as missing in the message, not merely the key.
    const auto no_section = ini.Int("org2", "Size_A");
    ASSERT_FALSE(no_section.ok());
    EXPECT_NE(no_section.error().message.find("no section [org2]"), std::string::npos);
}

TEST(IniFile, OddInputNeverBreaksTheReader) {
    // Each text is malformed its own way: empty, half brackets, a bare "=", an empty key, embedded
    // NUL bytes kept by the explicit length of 10, and runs of stray CRs; parsing must still
    // return, and the empty key never reads as an integer.
    const std::string_view cases[] = {
        "",
        "[",
        "[]",
        "]",
        "=",
        "[x]\r\n=5\r\n",
        std::string_view("[x]\0k=\0\r\n", 10),
        "[x]\r\r\n\n\rk=1",
    };
    for (const std::string_view text : cases) {
        const IniFile ini = IniFile::Parse(text, "t");
        EXPECT_FALSE(ini.Int("x", "").ok());
    }
    // Mixed CR, CR LF and LF runs still end lines, so "k=1" is read as its own entry.
    EXPECT_EQ(IniFile::Parse("[x]\r\r\n\n\rk=1").Value("x", "k"), "1");
    // A UTF-8 byte-order mark before the first section does not hide that section.
    EXPECT_EQ(IniFile::Parse("\xEF\xBB\xBF[x]\r\nk=1").Value("x", "k"), "1");
}

TEST(IniSectionReader, CollectsEveryErrorAndGoesOn) {
    const IniFile ini = IniFile::Parse(kLayout, "org1");
    // The reader binds one section; Int with a default returns the default on failure but still
    // records the error.
    IniSectionReader r(ini, "org1");
    EXPECT_EQ(r.Int("Size_A"), 9);
    EXPECT_EQ(r.Int("Missing", -1), -1);
    EXPECT_EQ(r.Int("Words", 5), 5);
    EXPECT_EQ(r.Colour("Color_A"), 0x030201u);
    EXPECT_FALSE(r.Enabled("Btn_A6"));
    EXPECT_FALSE(r.Enabled("Btn_A7"));  // missing: an error, and disabled
    EXPECT_TRUE(r.Has("P5_X"));
    EXPECT_FALSE(r.Has("Nope"));
    // Has records nothing, so only the three failed reads count, kept in read order; Enabled looks
    // up the name plus "_Enable".
    ASSERT_EQ(r.Errors().size(), 3u);
    EXPECT_EQ(r.Errors()[0].key, "Missing");
    EXPECT_EQ(r.Errors()[1].key, "Words");
    EXPECT_EQ(r.Errors()[2].key, "Btn_A7_Enable");
}

}  // namespace
}  // namespace tkmv
