/*
 * Converts the image to 8-bit RGBA, then repacks each scanline into the chosen PNG colour type and
 * streams the rows through libpng. Any failure closes the file and returns false.
 */
#include "png_out.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace art {

bool WritePng(const QString& path, const QImage& image, PngType type) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    FILE* file = std::fopen(path.toLocal8Bit().constData(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng long-jumps back here on any later error, so this cleanup also covers failed row
    // writes.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 9);
    const int colorType = type == PngType::Rgba        ? PNG_COLOR_TYPE_RGBA
                          : type == PngType::GreyAlpha ? PNG_COLOR_TYPE_GRAY_ALPHA
                                                       : PNG_COLOR_TYPE_RGB;
    // Must match colorType. For example, a 10-pixel-wide GreyAlpha image gives a 20-byte row.
    const int channels = type == PngType::Rgba ? 4 : type == PngType::GreyAlpha ? 2 : 3;
    png_set_IHDR(png, info, rgba.width(), rgba.height(), 8, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(rgba.width()) * channels);
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* src = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x) {
            // After conversion the source is always 4 bytes per pixel, whatever the output type.
            const uchar* px = src + 4 * x;
            png_byte* dst = row.data() + static_cast<size_t>(x) * channels;
            if (type == PngType::Rgba) {
                dst[0] = px[0], dst[1] = px[1], dst[2] = px[2], dst[3] = px[3];
            } else if (type == PngType::GreyAlpha) {
                dst[0] = px[0], dst[1] = px[3];
            } else {
                dst[0] = px[0], dst[1] = px[1], dst[2] = px[2];
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes are flushed on close, so a failed close also reports failure.
    return std::fclose(file) == 0;
}

}  // namespace art
