/*
 * Tests the PNG decoder by writing small pictures in memory with libpng and comparing what
 * DecodePng returns. WritePng drives the libpng writer from a PngRecipe, and Encode wraps it for
 * the tests. Every colour type, the low and 16-bit depths, tRNS transparency and Adam7 interlacing
 * must come out as 8-bit RGBA. Damaged, resized and truncated files must all fail, naming the
 * resource.
 */
#include "skin/png.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

namespace tkmv {
namespace {

// What to write: samples row by row in the PNG's own layout (bytes, 16-bit samples high first).
struct PngRecipe {
    // The samples must hold height rows of png_get_rowbytes bytes each, including the padding bits
    // at the end of a sub-byte row.
    int width;
    int height;
    int colour_type;
    int bit_depth;
    std::vector<std::uint8_t> samples;
    std::vector<png_color> palette = {};
    // These are tRNS alpha values for the first palette entries; entries beyond them stay opaque.
    std::vector<std::uint8_t> palette_alpha = {};
    // This is the single colour that tRNS marks fully transparent in a grey or RGB picture.
    std::optional<png_color_16> transparent = {};
    bool interlaced = false;
};

// libpng write callback that appends each block to the vector registered as the io pointer.
void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A vector needs no flushing, so libpng's flush callback does nothing.
void Flush(png_structp) {}

bool WritePng(const PngRecipe& recipe, std::vector<std::uint8_t>* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows(recipe.height);
    // libpng reports write errors by longjmp back here, where both structs are freed and false is
    // returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, WriteToVector, Flush);
    png_set_IHDR(png, info, recipe.width, recipe.height, recipe.bit_depth, recipe.colour_type,
                 recipe.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!recipe.palette.empty()) {
        png_set_PLTE(png, info, recipe.palette.data(), static_cast<int>(recipe.palette.size()));
    }
    if (!recipe.palette_alpha.empty() || recipe.transparent) {
        png_color_16 colour = recipe.transparent.value_or(png_color_16{});
        // A palette picture passes its alpha table, a grey or RGB picture its transparent colour;
        // the unused one is given as an empty table or a null pointer.
        png_set_tRNS(png, info, recipe.palette_alpha.data(),
                     static_cast<int>(recipe.palette_alpha.size()),
                     recipe.transparent ? &colour : nullptr);
    }
    png_write_info(png, info);
    // Row length is only known once the IHDR has been set, so rows are laid out after
    // png_write_info.
    const std::size_t row_bytes = png_get_rowbytes(png, info);
    for (int y = 0; y < recipe.height; ++y) {
        // libpng takes non-const row pointers, so the recipe's const samples are cast to fit.
        rows[y] = const_cast<png_bytep>(recipe.samples.data()) + y * row_bytes;
    }
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::vector<std::uint8_t> Encode(const PngRecipe& recipe) {
    std::vector<std::uint8_t> out;
    // EXPECT rather than ASSERT, so a failed write is recorded and whatever bytes were written are
    // still returned.
    EXPECT_TRUE(WritePng(recipe, &out));
    return out;
}

TEST(DecodePng, EveryColourTypeBecomesRgba) {
    struct Case {
        const char* name;
        PngRecipe recipe;
        std::vector<std::uint8_t> rgba;
    };
    // In the 1-bit case the bytes 0xA0 and 0x80 give the bits 1010 0000 1, so the nine pixels run
    // white, black, white, five blacks, then white. In the 2-bit palette case 0b00011000 gives
    // indices 0, 1 and 2: red with alpha 0, green with alpha 128, and blue opaque since the alpha
    // table has only two entries. In the 16-bit case only the high byte of each sample is kept.
    const Case cases[] = {
        {"rgba",
         {2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4, 250, 251, 252, 0}},
         {1, 2, 3, 4, 250, 251, 252, 0}},
        {"grey with alpha",
         {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {9, 128, 200, 255}},
         {9, 9, 9, 128, 200, 200, 200, 255}},
        {"rgb",
         {1, 2, PNG_COLOR_TYPE_RGB, 8, {10, 20, 30, 40, 50, 60}},
         {10, 20, 30, 255, 40, 50, 60, 255}},
        {"grey",
         {3, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 7, 255}},
         {0, 0, 0, 255, 7, 7, 7, 255, 255, 255, 255, 255}},
        {"grey with transparent value",
         {2, 1, PNG_COLOR_TYPE_GRAY, 8, {7, 8}, {}, {}, png_color_16{0, 0, 0, 0, 7}},
         {7, 7, 7, 0, 8, 8, 8, 255}},
        {"grey 1 bit",
         {9, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0, 0x80}},
         {255, 255, 255, 255, 0, 0,   0, 255, 255, 255, 255, 255, 0, 0,   0,   255, 0,   0,
          0,   255, 0,   0,   0, 255, 0, 0,   0,   255, 0,   0,   0, 255, 255, 255, 255, 255}},
        {"palette 2 bit with transparency",
         {3,
          1,
          PNG_COLOR_TYPE_PALETTE,
          2,
          {0b00011000},
          {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
          {0, 128}},
         {255, 0, 0, 0, 0, 255, 0, 128, 0, 0, 255, 255}},
        {"rgba 16 bit",
         {1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {0x12, 0x12, 0xAB, 0xAB, 0xFF, 0xFF, 0x80, 0x80}},
         {0x12, 0xAB, 0xFF, 0x80}},
    };
    for (const Case& c : cases) {
        const auto picture = DecodePng(Encode(c.recipe), c.name);
        ASSERT_TRUE(picture.ok()) << c.name << ": " << picture.error().message;
        EXPECT_EQ(picture->width, c.recipe.width) << c.name;
        EXPECT_EQ(picture->height, c.recipe.height) << c.name;
        EXPECT_EQ(picture->rgba, c.rgba) << c.name;
    }
}

// Pixel (x, y) has red x, green y and blue x*y, each truncated to a byte, so every pixel of a
// small picture is distinct.
PngRecipe Gradient(int width, int height, bool interlaced) {
    PngRecipe recipe{width, height, PNG_COLOR_TYPE_RGB, 8, {}};
    recipe.interlaced = interlaced;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            recipe.samples.insert(recipe.samples.end(),
                                  {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                   static_cast<std::uint8_t>(x * y)});
        }
    }
    return recipe;
}

TEST(DecodePng, InterlacedPictureMatchesThePlainOne) {
    const auto plain = DecodePng(Encode(Gradient(13, 9, false)));
    const auto interlaced = DecodePng(Encode(Gradient(13, 9, true)));
    ASSERT_TRUE(plain.ok());
    ASSERT_TRUE(interlaced.ok()) << interlaced.error().message;
    EXPECT_EQ(plain->rgba, interlaced->rgba);
    // At (12, 8) the channels are 12 = 0x0C, 8 = 0x08 and 96 = 0x60, fully opaque.
    EXPECT_EQ(interlaced->Argb(12, 8), 0xFF0C0860u);
}

// Rewrites the IHDR size of a PNG and fixes the chunk's CRC, so only the size is wrong.
std::vector<std::uint8_t> WithSize(std::vector<std::uint8_t> png, std::uint32_t width,
                                   std::uint32_t height) {
    auto put32 = [&png](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) png[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    put32(16, width);  // signature 8, length 4, "IHDR" 4
    put32(20, height);
    // The IHDR CRC covers the 4 type bytes and 13 data bytes from offset 12, and sits right after
    // them at 12 + 17 = 29.
    put32(29, static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17)));
    return png;
}

TEST(DecodePng, DamagedDataGivesAnErrorNamingThePicture) {
    const std::vector<std::uint8_t> good = Encode(Gradient(16, 16, false));
    ASSERT_TRUE(DecodePng(good).ok());
    std::vector<std::uint8_t> bad_idat = good;
    bad_idat[good.size() - 20] ^= 0x55;  // inside the image data: CRC mismatch
    std::vector<std::uint8_t> bad_ihdr = good;
    // Byte 18 lies inside the width field, and the CRC is left unchanged, so the header's CRC no
    // longer matches.
    bad_ihdr[18] ^= 0x01;
    const std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F'};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // The oversized cases ask for 100000 pixels across, for 256 million pixels, or for 400 rows of
    // data that holds only 16.
    const Case cases[] = {
        {"empty", {}},
        {"signature only", std::vector<std::uint8_t>(good.begin(), good.begin() + 8)},
        {"not a png", jpeg},
        {"image data crc", bad_idat},
        {"header crc", bad_ihdr},
        {"no end chunk", std::vector<std::uint8_t>(good.begin(), good.end() - 12)},
        {"zero width", WithSize(good, 0, 16)},
        {"too wide", WithSize(good, 100000, 1)},
        {"too many pixels", WithSize(good, 16000, 16000)},
        {"larger than its data", WithSize(good, 16, 400)},
    };
    for (const Case& c : cases) {
        const auto picture = DecodePng(c.bytes, "Bar1_D");
        ASSERT_FALSE(picture.ok()) << c.name;
        EXPECT_EQ(picture.error().resource, "Bar1_D") << c.name;
        EXPECT_NE(picture.error().message.find("Bar1_D"), std::string::npos) << c.name;
    }
}

TEST(DecodePng, EveryTruncationIsAnError) {
    const std::vector<std::uint8_t> good = Encode(Gradient(7, 5, true));
    // Every strict prefix is tried, from zero bytes up to a file missing only the last byte of its
    // end chunk's CRC.
    for (std::size_t n = 0; n < good.size(); ++n) {
        const auto picture = DecodePng(Bytes(good.data(), n));
        EXPECT_FALSE(picture.ok()) << n;
    }
}

TEST(LoadPicture, MissingResourceIsNamed) {
    const auto picture = LoadPicture("NoSuchPicture");
    ASSERT_FALSE(picture.ok());
    EXPECT_EQ(picture.error().resource, "NoSuchPicture");
    EXPECT_NE(picture.error().message.find("NoSuchPicture"), std::string::npos);
}

}  // namespace
}  // namespace tkmv
