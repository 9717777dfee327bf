/*
 * Checks the byte layout and helpers of the 2048-byte configuration image: the section checksum
 * rule, slot and combo offsets, bit fields that leave their neighbours alone, big-endian words and
 * signed offset bytes. It also covers CPI nibbles, colours, the USB descriptor, and indexes out of
 * range that are ignored. Further tests cover send copies that stay frozen after a snapshot,
 * splitting and joining the fire macro tables, hex key code texts, and lookups that bound raw
 * bytes used as indexes. A fresh ConfigImage is expected to read 0xFF everywhere.
 */
#include "image/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "image/key_code_texts.h"

namespace tkmv {
namespace {

// Checksum is the low byte of the sum of the first n bytes XOR 0x5A. For example, FF+FF+FF = 0x2FD
// gives low byte 0xFD, so 0xFD ^ 0x5A; FF+01 = 0x100 wraps to 0, giving 0x5A.
TEST(SectionChecksum, EdgeCases) {
    const struct {
        std::vector<std::uint8_t> bytes;
        std::size_t n;
        std::uint8_t expected;
    } cases[] = {
        {{0x5A}, 1, 0x00},        // sum 0x5A -> 0
        {{0x00, 0x00}, 2, 0x5A},  // sum 0 -> 0x5A
        {{0xFF, 0x01}, 2, 0x5A},  // sum wraps to 0
        {{0xFF, 0xFF, 0xFF}, 3, 0xFD ^ 0x5A},
        {{0x10, 0x20, 0x99}, 2, 0x30 ^ 0x5A},  // only the first n bytes count
        {{0x10}, 5, 0x10 ^ 0x5A},              // n beyond the bytes is cut
        {{}, 0, 0x5A},
    };
    for (const auto& c : cases) EXPECT_EQ(SectionChecksum(c.bytes, c.n), c.expected);

    // A vendor section of 163 bytes summing to 0x5A has checksum 0; to 0, checksum 0x5A.
    std::vector<std::uint8_t> vendor(164, 0);
    // StoreSectionChecksum sums the first 163 bytes and writes the result into the last byte, 163.
    // A single 0x5A sums to 0x5A, so it stores 0.
    vendor[10] = 0x5A;
    StoreSectionChecksum(vendor);
    EXPECT_EQ(vendor[163], 0x00);
    // Byte 10 is cleared first so only 0x80 + 0x80 = 0x100 counts; that wraps to 0, so the stored
    // checksum is 0x5A.
    vendor[10] = 0;
    vendor[11] = 0x80;
    vendor[12] = 0x80;
    StoreSectionChecksum(vendor);
    EXPECT_EQ(vendor[163], 0x5A);
    EXPECT_TRUE(SectionChecksumValid(vendor));
    // Changing any covered byte makes the stored checksum disagree.
    vendor[100] = 1;
    EXPECT_FALSE(SectionChecksumValid(vendor));
}

TEST(ConfigImage, SectionsAndOffsets) {
    // Each profile has 12 four-byte slots followed by one checksum byte, so profile 1 is 192..239
    // with its checksum at 240. Profile 2 starts at 241, and profile 3 at 290, with slot 12 at 290
    // + 44 = 334.
    EXPECT_EQ(SlotOffset(2, 1), 241u);  // not 240, profile 1's checksum
    EXPECT_EQ(SlotOffset(1, 12), 236u);
    EXPECT_EQ(SlotOffset(3, 12), 334u);
    EXPECT_EQ(ComboKeyOffset(9), 159u);
    ConfigImage image;
    image.SetSlotCode(2, 1, {1, 2, 3, 4});
    EXPECT_EQ(image.Byte(241), 1);
    // Byte 240 keeps the 0xFF of a fresh image; writing profile 2's slot 1 did not reach it.
    EXPECT_EQ(image.Byte(240), 0xFF);
    EXPECT_EQ(image.SectionBytes(Section::Profile2).front(), 1);
    image.StoreSectionChecksum(Section::Profile2);
    EXPECT_TRUE(image.SectionValid(Section::Profile2));
    // Only profile 2's checksum was stored, so profile 1 still fails the check.
    EXPECT_FALSE(image.SectionValid(Section::Profile1));
}

// Setting a multi-bit field changes only its bits, whatever the rest of the byte holds.
TEST(ConfigImage, BitFieldsAreIsolated) {
    const struct {
        BitField f;
        std::uint8_t value;
    } cases[] = {
        {field::kICType, 2},      {field::kRepRate, 1},        {field::kSensorEnhance, 0},
        {field::kPackage, 0},     {field::kCPIIndication, 2},  {field::kCPISet, 1},
        {field::kCPILevel, 2},    {field::kSensorRotation, 1}, {field::kFireKeyFreq, 2},
        {field::kLEDModeFuse, 1}, {field::kLEDPower, 0},       {field::kProfileLEDFlash, 0},
        {field::kModeMask, 0x15}, {field::kProfileColor, 9},   {field::kProfile, 2},
        {field::kLEDMode, 1},     {field::kLEDNum, 5},         {field::kBreMode, 3},
    };
    // Each field is set over three backgrounds, so a set that clears or sets a neighbouring bit
    // shows up against at least one of them.
    for (std::uint8_t background : {0x00, 0xFF, 0xA5}) {
        for (const auto& c : cases) {
            ConfigImage image;
            image.SetByte(c.f.offset, background);
            image.Set(c.f, c.value);
            EXPECT_EQ(image.Get(c.f), c.value);
            // Mask of the field's own bits. For example, width 2 at low bit 4 gives 0b11 << 4 =
            // 0x30.
            const unsigned mask = ((1u << c.f.width) - 1u) << c.f.low;
            EXPECT_EQ(image.Byte(c.f.offset) & ~mask & 0xFFu, background & ~mask & 0xFFu)
                << "offset " << c.f.offset << " low " << c.f.low;
        }
    }
    ConfigImage image;
    image.SetByte(4, 0x00);
    // 7 cut to 2 bits is 3, placed at bits 4–5 of byte 4, which gives 0x30.
    image.SetRepRate(7);  // wider than the field: cut to 2 bits
    EXPECT_EQ(image.Byte(4), 0x30);
}

TEST(ConfigImage, WordsAreBigEndianAndOffsetsSigned) {
    ConfigImage image;
    image.SetVID(0xD1E4);
    EXPECT_EQ(image.Byte(0), 0xD1);
    EXPECT_EQ(image.Byte(1), 0xE4);
    // Fire time 2 is a big-endian word at 490..491: 0x0078 gives 0x00, then 0x78.
    image.SetFireTime(2, 0x0078);
    EXPECT_EQ(image.Byte(490), 0x00);
    EXPECT_EQ(image.Byte(491), 0x78);
    image.SetPatchChecksum(0xABCD);
    EXPECT_EQ(image.Byte(1014), 0xAB);

    const struct {
        std::uint8_t raw;
        int value;
    } offsets[] = {{0xFF, -1}, {0x80, -128}, {0x7F, 127}, {0x00, 0}};
    // Offset bytes read as signed 8-bit values. XOffset(n) sits at 170 + n, so XOffset(1) is byte
    // 171 and XOffset(3) is byte 173, where -5 is stored as 256 - 5 = 0xFB.
    for (const auto& c : offsets) {
        image.SetByte(171, c.raw);
        image.SetByte(190, c.raw);
        EXPECT_EQ(image.XOffset(1), c.value);
        EXPECT_EQ(image.YOffset(10), c.value);
    }
    image.SetXOffset(3, -5);
    EXPECT_EQ(image.Byte(173), 0xFB);
}

TEST(ConfigImage, CpiNibblesColoursAndDescriptor) {
    ConfigImage image;
    image.SetByte(44, 0x00);
    // CPI levels 1 and 2 share byte 44: level 1 in the low nibble and level 2 in the high one, so
    // 3 | 11 << 4 = 0xB3.
    image.SetCpiLevelIndex(1, 3);
    image.SetCpiLevelIndex(2, 11);
    EXPECT_EQ(image.Byte(44), 0xB3);
    EXPECT_EQ(image.CpiLevelIndex(8), 15);  // from the 0xFF background
    EXPECT_EQ(CpiValueOfIndex(11), 6400);
    // Indexes from 12 up have no CPI value and give 0.
    for (std::uint8_t bad : {12, 13, 14, 15, 200}) EXPECT_EQ(CpiValueOfIndex(bad), 0);

    // Base colour 10 takes three bytes, 84..86, and CPI colour 1 follows at 87.
    image.SetBaseColour(10, {1, 2, 3});
    EXPECT_EQ(image.Byte(84), 1);
    EXPECT_EQ(image.Byte(86), 3);
    image.SetCpiColour(1, {9, 8, 7});
    EXPECT_EQ(image.Byte(87), 9);

    // The descriptor field is the 16 bytes 111..126.
    image.SetUSBDesc("HID Gaming Mouse and more");  // cut to 16 bytes, no terminator
    EXPECT_EQ(image.USBDesc(), "HID Gaming Mouse");
    EXPECT_EQ(image.Byte(127), 0xFF);  // the next field is untouched
    // A shorter text zero-fills the rest of the field, so byte 126 reads 0.
    image.SetUSBDesc("Abc");
    EXPECT_EQ(image.USBDesc(), "Abc");
    EXPECT_EQ(image.Byte(126), 0);
}

TEST(ConfigImage, OutOfRangeIndexesTouchNothing) {
    ConfigImage image;
    const ImageBytes before = [&] {
        ImageBytes b{};
        std::copy(image.Bytes().begin(), image.Bytes().end(), b.begin());
        return b;
    }();
    // Each call is past a valid range: profiles 0 and 4, slot 13, combo key 10, X offset 11, CPI
    // level 9, base colour 0 and fire count 4. The last two write a byte at kImageSize and a word
    // whose second byte would fall past the end. None may change a byte.
    image.SetSlotCode(0, 1, {0, 0, 0, 0});
    image.SetSlotCode(4, 1, {0, 0, 0, 0});
    image.SetSlotCode(1, 13, {0, 0, 0, 0});
    image.SetComboKey(10, {0, 0, 0, 0});
    image.SetXOffset(11, 0);
    image.SetCpiLevelIndex(9, 0);
    image.SetBaseColour(0, {});
    image.SetFireCount(4, 0);
    image.SetByte(kImageSize, 0);
    image.SetWord(kImageSize - 1, 0);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), image.Bytes().begin()));
    // Reads past the end give 0, and a piece outside the image is empty.
    EXPECT_EQ(image.Byte(5000), 0);
    EXPECT_TRUE(image.Piece(Area{2000, 100}).empty());
}

TEST(ConfigImage, SendCopiesAreSnapshots) {
    ConfigImage image;
    image.SetByte(200, 0x11);
    image.SetManuID(0x22);
    // The snapshots copy the current bytes for sending; the edits below must not show in those
    // copies.
    image.SnapshotSections();
    image.SnapshotIdentity();
    image.SetByte(200, 0x33);  // an edit while the transfer runs
    image.SetManuID(0x44);
    EXPECT_EQ(image.SectionsSendCopy()[200], 0x11);
    // The profile 1 section starts at 192, so index 8 of its copy is byte 200.
    EXPECT_EQ(image.SectionsSendCopy(kProfile1Section)[8], 0x11);
    EXPECT_EQ(image.IdentitySendCopy()[0], 0x22);
    // Byte 200 is in profile 1, not the user section, so it keeps the earlier snapshot's 0x11.
    image.SnapshotSections(kUserSection);  // a partial snapshot leaves the rest alone
    EXPECT_EQ(image.SectionsSendCopy()[200], 0x11);
    EXPECT_TRUE(image.SectionsSendCopy(Area{300, 50}).empty());
}

TEST(ConfigImage, FireMacroTablesRoundTrip) {
    ConfigImage image;
    // Names are 16 bytes each from 1536 and bodies 32 bytes each from 1696. Name 9 starts at 1536
    // + 144 = 1680, and body 9 ends at 1696 + 288 + 31 = 2015, so byte 2016 lies past both tables.
    image.SetByte(1536 + 16 * 9, 0x41);
    image.SetByte(1696 + 32 * 9 + 31, 0x42);
    image.SplitFireMacroArea();
    EXPECT_EQ(image.FireNames()[9][0], 0x41);
    EXPECT_EQ(image.FireBodies()[9][31], 0x42);
    image.FireNames()[0][0] = 0x01;
    image.SetByte(2016, 0x55);
    image.JoinFireMacroArea();
    EXPECT_EQ(image.Byte(1536), 0x01);
    EXPECT_EQ(image.Byte(2016), 0x55);  // the unused tail keeps its content
}

TEST(KeyCodeTexts, HexTextsOfSlotsAndComboKeys) {
    ConfigImage image;
    image.SetSlotCode(1, 1, {0x01, 0x01, 0x00, 0x00});
    image.SetSlotCode(3, 12, {0xAB, 0xCD, 0xEF, 0x0a});
    image.SetComboKey(9, {0x07, 0xD1, 0xF0, 0x20});
    const KeyCodeTexts texts = MakeKeyCodeTexts(image);
    // Each code is eight uppercase hex digits, one byte after another. An unset slot shows the
    // fresh image's FFFFFFFF, and an index out of range gives an empty text.
    EXPECT_EQ(texts.Slot(1, 1), "01010000");
    EXPECT_EQ(texts.Slot(3, 12), "ABCDEF0A");
    EXPECT_EQ(texts.Slot(2, 5), "FFFFFFFF");
    EXPECT_EQ(texts.Combo(9), "07D1F020");
    EXPECT_EQ(texts.Slot(4, 1), "");
    EXPECT_EQ(texts.Combo(0), "");

    const struct {
        const char* text;
        bool ok;
    } parse[] = {{"0691003C", true},   {"0691003c", true},  {"0691003", false},
                 {"0691003CX", false}, {"06910G3C", false}, {"", false}};
    // Parsing accepts lowercase but needs exactly eight hex digits. On failure the code keeps its
    // old value, 09090909.
    for (const auto& c : parse) {
        KeyCode code{9, 9, 9, 9};
        EXPECT_EQ(ParseKeyCodeText(c.text, code), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(KeyCodeText(code), "0691003C");
        } else {
            EXPECT_EQ(code, (KeyCode{9, 9, 9, 9}));
        }
    }
}

TEST(BoundedLookups, ImageBytesUsedAsIndexes) {
    const struct {
        std::uint8_t raw;
        int levels, colourPosition;
    } cases[] = {{0, 1, 0},   {7, 8, 7},   {8, 8, 8},   {9, 8, 9},
                 {10, 8, -1}, {14, 8, -1}, {15, 8, 10}, {255, 8, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(CpiLevelCountOf(c.raw), c.levels) << int(c.raw);
        EXPECT_EQ(ProfileColorPosition(c.raw), c.colourPosition) << int(c.raw);
    }
    EXPECT_EQ(ReportRateHz(0xFF), 1000);
    EXPECT_EQ(ReportRateHz(0), 125);
}

TEST(LightType, TextsAndLedMode) {
    // Text matching is case-sensitive; an empty or unknown text gives Rgb. LED modes 2 and 3 both
    // mean Nt.
    EXPECT_EQ(LightTypeFromText("Sync"), LightType::Sync);
    EXPECT_EQ(LightTypeFromText("NT"), LightType::Nt);
    EXPECT_EQ(LightTypeFromText(""), LightType::Rgb);
    EXPECT_EQ(LightTypeFromText("nt"), LightType::Rgb);
    EXPECT_EQ(LightTypeFromLedMode(2), LightType::Nt);
    EXPECT_EQ(LightTypeFromLedMode(3), LightType::Nt);
    EXPECT_STREQ(LightTypeText(LightType::Sync), "Sync");
}

}  // namespace
}  // namespace tkmv
