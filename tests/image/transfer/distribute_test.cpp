/*
 * Tests for DistributeImage and CheckSection, which move a transfer buffer into a ConfigImage's
 * pieces and repair sections with bad checksums. Any section whose checksum fails is rebuilt from
 * the defaults for the given light type, package and memory kind, and the result reports which
 * sections were repaired. Hooks are called after the device macros, the patch checksum and the
 * fire macro names are copied, in that order. The patch hook runs only when the source is the
 * mouse. Repairs change only the pieces, never the transfer buffer.
 */
#include "image/transfer/distribute.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "image/key_code_texts.h"
#include "image/section_defaults.h"

namespace tkmv {
namespace {

const DefaultInputs kRgbInputs{LightType::Rgb, PackagePosition::RgbLed, MemoryKind::I2c};

// A transfer buffer with valid sections whose profile keys differ from the defaults.
ConfigImage ImageWithOwnKeys() {
    ConfigImage image;
    BuildSectionDefaults(image, kRgbInputs);
    for (int p = 1; p <= 3; ++p) {
        // Slot 2 of profile p gets code 02 00 (04+p) 00, so profile 1 reads "02000500" and profile
        // 3 reads "02000700". Storing the checksum afterwards keeps these non-default codes valid.
        image.SetSlotCode(p, 2, {0x02, 0x00, static_cast<std::uint8_t>(0x04 + p), 0x00});
        image.StoreSectionChecksum(ProfileSection(p));
    }
    image.CopyPiecesToTransferBuffer();
    return image;
}

TEST(DistributeImage, BadProfile2ChecksumGetsDefaultKeysOfProfile2Only) {
    ConfigImage source = ImageWithOwnKeys();
    ConfigImage image;
    image.TransferBuffer() = source.TransferBuffer();
    // Flipping one bit of profile 2's checksum byte breaks only that section, so only profile 2
    // falls back to the defaults.
    image.TransferBuffer()[289] ^= 0x01;  // profile 2 checksum

    DistributeResult r = DistributeImage(image, kRgbInputs);

    EXPECT_TRUE(r.Repaired(Section::Profile2));
    EXPECT_FALSE(r.Repaired(Section::Profile1));
    EXPECT_FALSE(r.Repaired(Section::Vendor));
    KeyCodeTexts texts = MakeKeyCodeTexts(image);
    EXPECT_EQ(texts.Slot(1, 2), "02000500");
    EXPECT_EQ(texts.Slot(2, 2), "01080000");  // default "Backward"
    EXPECT_EQ(texts.Slot(3, 2), "02000700");
    EXPECT_TRUE(image.SectionValid(Section::Profile2));
    // The repair is not written back into the transfer buffer.
    EXPECT_NE(image.TransferBuffer()[289], image.Byte(289));
}

// With every byte 0xFF, every section fails and is rebuilt. The zero-filled image shows which
// areas are copied from the transfer buffer and which are not.
TEST(DistributeImage, AllFfImageGivesSectionDefaults) {
    ConfigImage image;
    image.TransferBuffer().fill(0xFF);
    // Make the in-memory image differ from 0xFF so the copies are visible.
    std::fill(image.Bytes().begin(), image.Bytes().end(), 0x00);

    DistributeResult r = DistributeImage(image, kRgbInputs);

    for (Section s : kAllSections) {
        EXPECT_TRUE(r.Repaired(s));
        EXPECT_TRUE(image.SectionValid(s));
    }
    // 0xDC and 0x5D are the RGB vendor and user checksums from the section default tests, and 0x34
    // at 240 is profile 1's default checksum.
    EXPECT_EQ(image.Byte(163), 0xDC);
    EXPECT_EQ(image.Byte(191), 0x5D);
    EXPECT_EQ(image.Byte(240), 0x34);
    // The identity block and the fire names are copied as 0xFF and not rebuilt, even though every
    // section was reported as repaired.
    for (std::size_t o = kIdentityBlock.offset; o < kIdentityBlock.end(); ++o) {
        EXPECT_EQ(image.Byte(o), 0xFF) << o;
    }
    for (const FireName& name : image.FireNames()) {
        EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](auto b) { return b == 0xFF; }));
    }
    EXPECT_EQ(image.Byte(400), 0x00);  // the unused range is not distributed
}

TEST(DistributeImage, CopiesEveryPieceAndCallsHooksInOrder) {
    ConfigImage source = ImageWithOwnKeys();
    ConfigImage image;
    auto& t = image.TransferBuffer();
    t = source.TransferBuffer();
    t[350] = 0x11;   // reserved block
    t[484] = 0x22;   // identity
    t[600] = 0x33;   // device macro area
    // The patch checksum is read high byte first: 0xAB at 1014 and 0xCD at 1015 give 0xABCD.
    t[1014] = 0xAB;  // patch checksum high
    t[1015] = 0xCD;
    t[1100] = 0x44;  // patch code area
    t[1536] = 0x00;  // fire name 1
    t[1537] = 'Z';
    // 1696 + 32 × 9 + 31 = 2015, the last byte of the tenth 32-byte body.
    t[1696 + 32 * 9 + 31] = 0x55;  // last byte of fire body 10

    std::vector<std::string> calls;
    DistributeHooks hooks;
    hooks.deviceMacrosChanged = [&](std::span<const std::uint8_t> area) {
        calls.push_back("macros");
        EXPECT_EQ(area.size(), 512u);
        // The device macro area starts at 496, so byte 600 is index 104 of the 512-byte span.
        EXPECT_EQ(area[104], 0x33);
    };
    hooks.patchChecksumRead = [&](std::uint16_t ck) {
        calls.push_back("patch");
        EXPECT_EQ(ck, 0xABCD);
    };
    hooks.fireMacroNamesChanged = [&] {
        calls.push_back("fire");
        EXPECT_EQ(image.FireNames()[0][1], 'Z');
    };

    DistributeResult r = DistributeImage(image, kRgbInputs, ImageSource::Mouse, hooks);

    EXPECT_FALSE(r.AnyRepaired());
    EXPECT_EQ(calls, (std::vector<std::string>{"macros", "patch", "fire"}));
    EXPECT_EQ(image.Byte(350), 0x11);
    EXPECT_EQ(image.ManuID(), 0x22);
    EXPECT_EQ(image.Byte(1100), 0x44);
    EXPECT_EQ(image.FireBodies()[9][31], 0x55);

    calls.clear();
    // With a default or file source the patch hook is skipped, and the other two hooks keep their
    // order.
    DistributeImage(image, kRgbInputs, ImageSource::DefaultOrFile, hooks);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"macros", "fire"}));  // checksum shown for reads only
}

// CheckSection returns true only when it rebuilds a section, and it builds with the inputs passed
// in. For example, Nt with AtechLed gives vendor checksum 0x73, and Sync gives user checksum 0x19.
TEST(CheckSection, RepairUsesTheCurrentInputs) {
    const struct {
        Section section;
        DefaultInputs in;
        std::size_t offset;
        std::uint8_t expected;
    } cases[] = {
        {Section::Vendor, {LightType::Nt, PackagePosition::ATechLed, MemoryKind::I2c}, 163, 0x73},
        {Section::Vendor, {LightType::Rgb, PackagePosition::RgbLed, MemoryKind::I2c}, 40, 0x10},
        {Section::User, {LightType::Sync, PackagePosition::None, MemoryKind::I2c}, 191, 0x19},
        {Section::User, {LightType::Nt, PackagePosition::None, MemoryKind::I2c}, 165, 0xF5},
        {Section::Profile3,
         {LightType::Rgb, PackagePosition::ATechLed, MemoryKind::I2c},
         338,
         0x34},
    };
    for (const auto& c : cases) {
        ConfigImage image;  // 0xFF: every checksum is wrong
        EXPECT_TRUE(CheckSection(image, c.section, c.in));
        EXPECT_EQ(image.Byte(c.offset), c.expected) << c.offset;
        // A second call finds a valid checksum, returns false and leaves the bytes unchanged.
        EXPECT_FALSE(CheckSection(image, c.section, c.in));  // now valid: left alone
    }
}

}  // namespace
}  // namespace tkmv
