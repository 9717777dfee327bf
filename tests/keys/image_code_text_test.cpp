#include "keys/image_code_text.h"

#include <gtest/gtest.h>

#include "english_texts.h"
#include "image/profile_file.h"
#include "macros/device_macro_area.h"
#include "macros/name_field.h"

namespace tkmv {
namespace {

ConfigImage DefaultImage(int n) {
    ConfigImage image;
    EXPECT_TRUE(LoadDefaultImage(n, image.TransferBuffer()).ok());
    for (Area a : {kIdentityBlock, kDeviceMacroArea}) image.CopyFromTransferBuffer(a);
    return image;
}

// The default images carry only the rapid-fire code that their own settings recognise; without
// the image's settings the fire key's label would be empty.
TEST(ImageCodeText, RapidFireKeysMatchTheImagesOwnSettings) {
    struct Case {
        int image;
        const char* code;
        const char* text;
    };
    const Case cases[] = {
        {1, "0617003C", "Fire Key3"},
        {2, "0691003C", "Fire Key1"},
        {3, "0691003C", "Fire Key1"},
    };
    for (const Case& c : cases) {
        const ConfigImage image = DefaultImage(c.image);
        const CodeTextContext ctx = CodeTextContextOfImage(image, test::EnglishText, true);
        EXPECT_EQ(CodeText(*ParseCode(c.code), ctx).text, c.text) << "image " << c.image;
    }
    // Image 1's fire key does not match the settings used before any image is known.
    EXPECT_EQ(CodeText(*ParseCode("0617003C"), test::EnglishContext()).text, "");
}

TEST(ImageCodeText, DeviceMacrosComeFromTheImagesMacroArea) {
    ConfigImage image = DefaultImage(1);
    EXPECT_TRUE(CodeTextContextOfImage(image, test::EnglishText, true).deviceMacros.empty());

    const std::uint8_t body[] = {0xFE, 0x00, 0x10, 0x00};  // a 16 ms delay, then the end
    auto area = image.Piece(kDeviceMacroArea);
    ASSERT_EQ(AddMacroToArea(MacroAreaSpan(area.data(), kMacroAreaSize), EncodeNameField(u"Reload"),
                             body),
              AddMacroResult::Added);
    const CodeTextContext ctx = CodeTextContextOfImage(image, test::EnglishText, true);
    ASSERT_EQ(ctx.deviceMacros.size(), 1u);
    EXPECT_EQ(ctx.deviceMacros[0].name, "Reload");
    EXPECT_EQ(ctx.deviceMacros[0].address, kFirstMacroAddress);
}

}  // namespace
}  // namespace tkmv
