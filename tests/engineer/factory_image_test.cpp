/*
 * Checks that PrepareFactoryImage fills the transfer buffer for an RGB package with I2C memory: it
 * writes fixed bytes, leaves an unused range as it was, and carries a byte written at fire-macro
 * offset 500 to index 2036. With another memory kind it returns false, and that buffer's first
 * byte is 0xFF.
 */
#include "image/transfer/factory_image.h"

#include <gtest/gtest.h>

namespace tkmv {
namespace {

TEST(FactoryImage, AssemblesTheTransferBuffer) {
    ConfigImage image;
    image.TransferBuffer()[400] = 0x42;  // unused range keeps what the buffer held
    image.SetByte(kFireMacroArea.offset + 500, 0x33);
    ASSERT_TRUE(
        PrepareFactoryImage(image, {LightType::Rgb, PackagePosition::RgbLed, MemoryKind::I2c}));
    const auto& t = image.TransferBuffer();
    EXPECT_EQ(t[400], 0x42);
    EXPECT_EQ(t[163], 0xDC);
    EXPECT_EQ(t[495], 0xE0);
    EXPECT_EQ(t[496], 0x00);
    EXPECT_EQ(t[1007], 0x00);
    EXPECT_EQ(t[1536 + 11], '1');
    EXPECT_EQ(t[1536 + 500], 0x33);
    ConfigImage flash;
    EXPECT_FALSE(
        PrepareFactoryImage(flash, {LightType::Rgb, PackagePosition::RgbLed, MemoryKind::Other}));
    EXPECT_EQ(flash.TransferBuffer()[0], 0xFF);
}

}  // namespace
}  // namespace tkmv
