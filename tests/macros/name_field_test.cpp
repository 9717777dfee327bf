/*
 * Encodes names into a 16-byte field of eight UTF-16 units, high byte first and zero-padded, and
 * decodes them back. Encoding cuts anything past eight units, and decoding drops only trailing
 * zero units. UTF-8 helpers convert to and from UTF-16.
 */
#include "macros/name_field.h"

#include <gtest/gtest.h>

namespace tkmv {
namespace {

TEST(NameField, RoundTripsAndTruncatesToEightUnits) {
    struct Case {
        std::u16string name;
        std::u16string decoded;
    };
    const Case cases[] = {
        {u"", u""},
        {u"Macro1", u"Macro1"},
        {u"ABCDEFGH", u"ABCDEFGH"},
        {u"ABCDEFGHIJ", u"ABCDEFGH"},
        {u"\u5DE6\u9375", u"\u5DE6\u9375"},
    };
    for (const Case& c : cases) {
        const NameField field = EncodeNameField(c.name);
        EXPECT_EQ(DecodeNameField(field), c.decoded);
    }
}

TEST(NameField, HighByteFirstAndZeroPadded) {
    const NameField field = EncodeNameField(u"A\u5DE6");
    const NameField expected = {0x00, 0x41, 0x5D, 0xE6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(field, expected);
}

TEST(NameField, DecodingDropsOnlyTrailingZeroUnits) {
    // Unit k takes bytes 2k and 2k+1, so field[5] is the low byte of unit 2. The zero unit 1 is
    // kept because a nonzero unit follows it.
    NameField field{};
    field[1] = 'A';
    field[5] = 'B';  // unit 1 is zero, unit 2 is 'B'
    EXPECT_EQ(DecodeNameField(field), std::u16string(u"A\0B", 3));
}

TEST(NameField, Utf8Conversions) {
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16("Gun \xE5\xB7\xA6")), "Gun \xE5\xB7\xA6");
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80").size(), 2u);  // a surrogate pair
    // A byte that is not valid UTF-8 becomes U+FFFD.
    EXPECT_EQ(Utf8ToUtf16("\xFF"), u"\uFFFD");
    EXPECT_EQ(DecodeNameFieldUtf8(EncodeNameFieldUtf8("Macro10")), "Macro10");
}

}  // namespace
}  // namespace tkmv
