/*
 * Tests for the three default images shipped as resources. They check that each resource equals
 * what BuildShippedImage produces, that every section checksum holds, and that images 2 and 3
 * differ only inside the fire macro bodies. They also pin the values all images share and the
 * values that set images 1 and 2 apart. Loaded puts a resource into a ConfigImage by plain copy,
 * so the checks see the bytes exactly as they are shipped.
 */
#include "image/shipped_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "image/key_code_texts.h"
#include "image/profile_file.h"
#include "macros/name_field.h"
#include "resources/resources.h"

namespace tkmv {
namespace {

// The image is loaded into the transfer buffer and then copied into Bytes directly, with no repair
// step, so a bad checksum in a resource stays visible to the validity test.
ConfigImage Loaded(int n) {
    ConfigImage image;
    EXPECT_TRUE(LoadDefaultImage(n, image.TransferBuffer()).ok());
    std::copy(image.TransferBuffer().begin(), image.TransferBuffer().end(), image.Bytes().begin());
    // The fire name and body checks below read through FireNames and FireBodies, which need this
    // split of the fire macro area.
    image.SplitFireMacroArea();
    return image;
}

// Any edit to the generator must be matched by regenerating the resources, or this byte-for-byte
// comparison fails.
TEST(ShippedImages, ResourcesMatchTheGenerator) {
    for (int n = 1; n <= 3; ++n) {
        const auto resource = FindResource(DefaultImageName(n));
        ASSERT_TRUE(resource.has_value()) << n;
        ASSERT_EQ(resource->size(), kImageSize);
        const ImageBytes built = BuildShippedImage(n);
        EXPECT_TRUE(std::equal(built.begin(), built.end(), resource->begin()))
            << "resources/images differs from the generator for image " << n
            << "; see tools/default_images/README.md";
    }
}

TEST(ShippedImages, EverySectionHasAValidChecksum) {
    for (int n = 1; n <= 3; ++n) {
        const ConfigImage image = Loaded(n);
        for (Section s : kAllSections) EXPECT_TRUE(image.SectionValid(s)) << n;
    }
}

// The skipped range, 1696 to 2015, holds the fire macro bodies. bodiesDiffer keeps two identical
// images from passing.
TEST(ShippedImages, Images2And3DifferOnlyInTheFireMacroBodies) {
    const ImageBytes a = BuildShippedImage(2);
    const ImageBytes b = BuildShippedImage(3);
    bool bodiesDiffer = false;
    for (std::size_t o = 0; o < kImageSize; ++o) {
        if (o >= 1696 && o <= 2015) {
            bodiesDiffer |= a[o] != b[o];
        } else {
            EXPECT_EQ(a[o], b[o]) << o;
        }
    }
    EXPECT_TRUE(bodiesDiffer);
}

TEST(ShippedImages, CommonFacts) {
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const ConfigImage image = Loaded(n);
        EXPECT_EQ(image.VID(), 0xD1E4);
        EXPECT_EQ(image.PID(), 0x4A62);
        const std::uint8_t options[] = {0xBF, 0xFF, 0x7F, 0xFF, 0xAF};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(image.Byte(4 + i), options[i]);
        EXPECT_EQ(image.ICType(), 2);
        EXPECT_EQ(ReportRateHz(image.RepRate()), 1000);
        EXPECT_EQ(image.Package(), 1);
        EXPECT_EQ(image.LEDInit0(), 0x1C);
        EXPECT_EQ(image.LEDInit1(), 0x1A);
        EXPECT_EQ(image.MemTypeMark(), 0xE0);
        EXPECT_EQ(image.ManuID(), 0xFF);
        EXPECT_EQ(image.ProdID(), 0xFF);
        EXPECT_EQ(image.CurrentCPI(), 1);
        EXPECT_EQ(image.ProfileColor(), 15);
        EXPECT_EQ(KeyCodeText(image.ComboKey(2)), "0E000000");
        EXPECT_EQ(KeyCodeText(image.ComboKey(4)), "07D1F020");
        EXPECT_EQ(KeyCodeText(image.SlotCode(1, 1)), "01010000");  // profile 1 keeps a Left Key
        for (int i = 0; i < kFireMacroCount; ++i) {
            EXPECT_EQ(DecodeNameFieldUtf8(image.FireNames()[i]), "Macro" + std::to_string(i + 1));
        }
        // First recoil macro.
        const std::uint8_t body1[] = {0xA1, 0xFE, 0x00, 0x28, 0xFD, 0x00, 0x04, 0x00, 0x05,
                                      0xFE, 0x00, 0x32, 0xFC, 0x21, 0xFE, 0x00, 0x28, 0x00};
        EXPECT_TRUE(std::equal(std::begin(body1), std::end(body1), image.FireBodies()[0].begin()));
        // Untouched ranges.
        for (Area a : {kReservedBlock, kUnusedRange, kPatchHeader, kPatchArea, Area{2016, 32}}) {
            const auto piece = image.Piece(a);
            EXPECT_TRUE(std::all_of(piece.begin(), piece.end(), [](auto b) { return b == 0xFF; }))
                << a.offset;
        }
        const auto macros = image.Piece(kDeviceMacroArea);
        EXPECT_TRUE(std::all_of(macros.begin(), macros.end(), [](auto b) { return b == 0; }));
    }
}

TEST(ShippedImages, DifferencesBetweenImage1And2) {
    const struct {
        int n;
        std::vector<int> cpi;
        const char* usbDesc;
        int profile, btnEft, upperTime, stepTime;
        int counts[3];
        const char* fireCode;
    } cases[] = {
        {1, {800, 1600, 3200, 6400}, "GameMouse", 0, 0, 100, 10, {2, 4, 7}, "0617003C"},
        {2,
         {800, 1600, 2400, 3200, 4800, 6400},
         "HID Gaming Mouse",
         1,
         4,
         300,
         8,
         {1, 2, 4},
         "0691003C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        const ConfigImage image = Loaded(c.n);
        // CPISteps is the level count minus one: image 1 has four levels, so it stores 3.
        ASSERT_EQ(image.CPISteps() + 1u, c.cpi.size());
        for (std::size_t l = 1; l <= 8; ++l) {
            const int expected = l <= c.cpi.size() ? c.cpi[l - 1] : 0;
            EXPECT_EQ(CpiValueOfIndex(image.CpiLevelIndex(static_cast<int>(l))), expected);
            // Levels past the last used one hold index 15, which CpiValueOfIndex maps to 0.
            if (l > c.cpi.size()) {
                EXPECT_EQ(image.CpiLevelIndex(static_cast<int>(l)), 15);
            }
        }
        EXPECT_EQ(image.USBDesc(), c.usbDesc);
        EXPECT_EQ(image.Profile(), c.profile);
        EXPECT_EQ(image.BtnEFT(), c.btnEft);
        EXPECT_EQ(image.UpperTime(), c.upperTime);
        EXPECT_EQ(image.StepTime(), c.stepTime);
        for (int s = 1; s <= 3; ++s) EXPECT_EQ(image.FireCount(s), c.counts[s - 1]);
        // The rapid-fire code in the image matches one of the image's own rapid-fire sets.
        const KeyCodeTexts texts = MakeKeyCodeTexts(image);
        bool found = false;
        for (int p = 1; p <= 3; ++p)
            for (int s = 1; s <= 12; ++s) found |= texts.Slot(p, s) == c.fireCode;
        EXPECT_TRUE(found);
        KeyCode code{};
        ASSERT_TRUE(ParseKeyCodeText(c.fireCode, code));
        bool matched = false;
        // Worked example: in "0617003C", 0x17 & 0x0F gives count 7 and 0x003C gives time 60, so
        // image 1's set 3 must hold count 7 and time 60. In "0691003C", the count is 1, which
        // matches set 1 of image 2.
        for (int set = 1; set <= 3; ++set) {
            matched |= (code[1] & 0x0F) == image.FireCount(set) &&
                       ((code[2] << 8) | code[3]) == image.FireTime(set);
        }
        EXPECT_TRUE(matched);
    }
}

}  // namespace
}  // namespace tkmv
