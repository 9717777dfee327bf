#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "resources/resources.h"
#include "skin/result.h"

namespace tkmv {

// A decoded picture: 8-bit RGBA, rows top to bottom, 4 * width bytes per row, no padding.
struct RgbaPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    // Pixel (x, y) as 0xAARRGGBB; (x, y) must lie inside the picture.
    std::uint32_t Argb(int x, int y) const;
};

// Largest width or height, and largest pixel count, accepted; larger headers are refused before
// any pixel memory is allocated.
constexpr int kMaxPictureSide = 16384;
constexpr std::uint64_t kMaxPicturePixels = 16u * 1024 * 1024;

// Decodes a PNG held in memory. Every colour type is expanded to 8-bit RGBA: grey and grey with
// alpha, RGB, palette (with its transparency chunk), 16-bit samples (reduced to 8 bits),
// interlaced pictures. A picture without alpha gets an opaque alpha. A damaged or truncated PNG
// gives an error whose resource field is `name` (may be empty).
SkinResult<RgbaPicture> DecodePng(Bytes png, std::string_view name = {});

// Finds the built-in resource `name` and decodes it.
SkinResult<RgbaPicture> LoadPicture(std::string_view name);

}  // namespace tkmv
