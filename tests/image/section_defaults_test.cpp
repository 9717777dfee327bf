/*
 * Tests for the builders that fill each section of a blank ConfigImage with default bytes. Each
 * builder takes inputs such as light type, package position and memory kind, writes that section's
 * bytes and stores its checksum. The tests check the resulting checksum bytes, which bytes each
 * input controls, and that bytes an input does not cover keep whatever the image held before. A
 * blank ConfigImage holds 0xFF, so any byte a builder skips reads back as 0xFF or as the value the
 * test set beforehand.
 */
#include "image/section_defaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "macros/name_field.h"

namespace tkmv {
namespace {

// One parameter row. The light type is given as text, so each row also runs LightTypeFromText. The
// last field is the vendor checksum expected at byte 163.
struct VendorCase {
    const char* ledType;
    PackagePosition package;
    std::uint8_t checksum;
};

// The checksums follow from the default table's bytes with the section checksum rule.
class VendorDefaultTest : public ::testing::TestWithParam<VendorCase> {};

// Checking SectionValid as well as the literal byte shows that the stored checksum agrees with the
// section contents the builder wrote.
TEST_P(VendorDefaultTest, ChecksumComesFromTheTable) {
    const VendorCase& c = GetParam();
    ConfigImage image;  // 0xFF everywhere
    BuildVendorDefault(image, LightTypeFromText(c.ledType), c.package, MemoryKind::I2c);
    EXPECT_EQ(image.Byte(163), c.checksum);
    EXPECT_TRUE(image.SectionValid(Section::Vendor));
}

INSTANTIATE_TEST_SUITE_P(Table, VendorDefaultTest,
                         ::testing::Values(VendorCase{"RGB", PackagePosition::RgbLed, 0xDC},
                                           VendorCase{"RGB", PackagePosition::ATechLed, 0x79},
                                           VendorCase{"NT", PackagePosition::RgbLed, 0xD6},
                                           VendorCase{"NT", PackagePosition::ATechLed, 0x73},
                                           // An empty or unknown type builds as RGB.
                                           VendorCase{"", PackagePosition::RgbLed, 0xDC},
                                           VendorCase{"rgb?", PackagePosition::ATechLed, 0x79}));

// RGB with RgbLed on I2c writes every part of the table. CPISteps of 3 means four levels, so the
// loop maps levels 1 to 4 through CpiValueOfIndex.
TEST(VendorDefault, ContentOfTheTable) {
    ConfigImage image;
    BuildVendorDefault(image, LightType::Rgb, PackagePosition::RgbLed, MemoryKind::I2c);
    EXPECT_EQ(image.VID(), 0xD1E4);
    EXPECT_EQ(image.PID(), 0x4A62);
    const std::uint8_t head[] = {0xBF, 0xFF, 0x7F, 0x7F, 0xAF};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(image.Byte(4 + i), head[i]) << i;
    EXPECT_EQ(image.SensorRegister(0), 0x20);
    EXPECT_EQ(image.SensorRegister(30), 0x00);
    EXPECT_EQ(image.LEDInit0(), 0x10);
    EXPECT_EQ(image.LEDInit1(), 0xE0);
    EXPECT_EQ(image.CPISteps(), 3);
    const int cpis[] = {1000, 1600, 2400, 3200};
    for (int l = 1; l <= 4; ++l) EXPECT_EQ(CpiValueOfIndex(image.CpiLevelIndex(l)), cpis[l - 1]);
    EXPECT_EQ(image.Lower(), 256);
    EXPECT_EQ(image.Upper(), 32768);
    EXPECT_EQ(image.USBDesc(), "HID Gaming mouse");
    EXPECT_EQ(KeyCodeText(image.ComboKey(3)), "08010000");
    EXPECT_EQ(KeyCodeText(image.ComboKey(9)), "00000000");
    EXPECT_EQ(image.BaseColour(2), (Colour{0xFF, 0x80, 0x00}));
    EXPECT_EQ(image.CpiColour(8), (Colour{0x00, 0x00, 0xFF}));
}

// Each input that does not apply leaves its bytes alone. Other memory skips byte 4, no package
// skips bytes 40 and 41, and Sync skips 57 to 110. The light-type bytes 5, 7 and 42 are still
// written, and the checksum is still stored.
TEST(VendorDefault, InputsLeaveTheirBytesUnchanged) {
    ConfigImage image;
    image.SetByte(4, 0x12);
    BuildVendorDefault(image, LightType::Sync, PackagePosition::None, MemoryKind::Other);
    EXPECT_EQ(image.Byte(4), 0x12);     // not I2C: byte 4 kept
    EXPECT_EQ(image.LEDInit0(), 0xFF);  // no package: 40..41 kept
    EXPECT_EQ(image.LEDInit1(), 0xFF);
    for (std::size_t o = 57; o <= 110; ++o) EXPECT_EQ(image.Byte(o), 0xFF) << o;  // Sync
    EXPECT_EQ(image.Byte(5), 0x3F);
    EXPECT_EQ(image.Byte(7), 0xBF);
    EXPECT_EQ(image.Byte(42), 0x07);
    EXPECT_EQ(image.UpperTime(), 300);
    EXPECT_TRUE(image.SectionValid(Section::Vendor));
}

// Byte 165 depends on the light type, so the user checksum at 191 differs for each type. The CPI
// level and offsets are the same for all three.
TEST(UserDefault, ChecksumsPerLightType) {
    const struct {
        LightType light;
        std::uint8_t byte165, checksum;
    } cases[] = {
        {LightType::Rgb, 0x05, 0x5D}, {LightType::Sync, 0x41, 0x19}, {LightType::Nt, 0xF5, 0xAD}};
    for (const auto& c : cases) {
        ConfigImage image;
        BuildUserDefault(image, c.light);
        EXPECT_EQ(image.Byte(165), c.byte165);
        EXPECT_EQ(image.Byte(191), c.checksum);
        EXPECT_EQ(image.CurrentCPI(), 1);
        EXPECT_EQ(image.XOffset(10), 0);
    }
}

// The package only decides whether codes are written. AtechLed and RgbLed give the same codes, so
// every profile's checksum at base plus 48 is the same 0x34.
TEST(ProfileDefault, EveryProfileGetsTheSameCodesAndChecksum) {
    for (PackagePosition pos : {PackagePosition::ATechLed, PackagePosition::RgbLed}) {
        ConfigImage image;
        for (int p = 1; p <= 3; ++p) BuildProfileDefault(image, p, pos);
        for (int p = 1; p <= 3; ++p) {
            EXPECT_EQ(image.Byte(kProfileBases[p - 1] + 48), 0x34) << p;
            EXPECT_EQ(KeyCodeText(image.SlotCode(p, 1)), "01010000");
            EXPECT_EQ(KeyCodeText(image.SlotCode(p, 3)), "06120010");
            EXPECT_EQ(KeyCodeText(image.SlotCode(p, 12)), "00000000");
        }
    }
}

// With no package the codes are not rewritten, but the checksum is computed over the codes already
// there, so profile 2 becomes valid with its own code. Profile 1 still holds 0xFF and fails its
// check.
TEST(ProfileDefault, NoPackageKeepsCodesButStoresChecksum) {
    ConfigImage image;
    image.SetSlotCode(2, 1, {0x02, 0x00, 0x04, 0x00});
    BuildProfileDefault(image, 2, PackagePosition::None);
    EXPECT_EQ(KeyCodeText(image.SlotCode(2, 1)), "02000400");
    EXPECT_TRUE(image.SectionValid(Section::Profile2));
    EXPECT_FALSE(image.SectionValid(Section::Profile1));  // other profiles untouched
}

// On I2c the builder writes 12 bytes at 484 to 495, and the last of them, 495, is the storage
// mark. With other memory the mark stays as it was, but the fire times are still written.
TEST(IdentityDefault, BlockAndStorageMark) {
    ConfigImage image;
    BuildIdentityDefault(image, MemoryKind::I2c);
    const std::uint8_t block[] = {0xFF, 0xFF, 0x01, 0x00, 0x3C, 0x03,
                                  0x00, 0x78, 0x07, 0x00, 0xC8, 0xE0};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(image.Byte(484 + i), block[i]) << i;
    ConfigImage other;
    other.SetMemTypeMark(0x12);
    BuildIdentityDefault(other, MemoryKind::Other);
    EXPECT_EQ(other.MemTypeMark(), 0x12);
    EXPECT_EQ(other.FireTime(3), 200);
}

// Each name character takes two bytes, high byte zero first. Macro1 has six characters, so its '1'
// sits at index 11 and index 12 is zero. Every body gets 24 zero bytes, and the rest stays 0xFF.
TEST(FireMacroNames, NamesAndBodies) {
    ConfigImage image;  // tables hold 0xFF
    ResetFireMacroNames(image);
    const FireName& tenth = image.FireNames()[9];
    const std::uint8_t expected[16] = {0, 'M', 0, 'a', 0, 'c', 0, 'r',
                                       0, 'o', 0, '1', 0, '0', 0, 0};
    EXPECT_TRUE(std::equal(tenth.begin(), tenth.end(), expected));
    EXPECT_EQ(image.FireNames()[0][11], '1');
    EXPECT_EQ(image.FireNames()[0][12], 0);
    for (const FireBody& body : image.FireBodies()) {
        EXPECT_TRUE(std::all_of(body.begin(), body.begin() + 24, [](auto b) { return b == 0; }));
        EXPECT_TRUE(std::all_of(body.begin() + 24, body.end(), [](auto b) { return b == 0xFF; }));
    }
    // The image layer writes these names itself; they must read back as the macro layer's name
    // field does.
    for (int i = 1; i <= kFireMacroCount; ++i) {
        // The names must decode and encode with the macro layer's functions so that both layers
        // agree on the same 16 bytes.
        const FireName& name = image.FireNames()[i - 1];
        EXPECT_EQ(DecodeNameFieldUtf8(name), "Macro" + std::to_string(i));
        EXPECT_EQ(name, EncodeNameFieldUtf8("Macro" + std::to_string(i)));
    }
}

}  // namespace
}  // namespace tkmv
