/*
 * Decodes PNG bytes held in memory into an 8-bit RGBA buffer with libpng, turning libpng's longjmp
 * errors into SkinError results. DecodePng checks the signature, builds the libpng structures in a
 * ReadStructs that frees them on every return, and hands them to ReadPicture, the one setjmp
 * frame. ReadPicture sets up the conversions, checks the size limits and reads all rows straight
 * into the picture's buffer. ReadState carries the input position and the last error text between
 * the libpng callbacks and DecodePng. LoadPicture looks up a built-in resource before decoding.
 */
#include "skin/png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

namespace tkmv {
namespace {

// Everything libpng's callbacks touch. It lives in DecodePng's frame, above the frame that calls
// setjmp, so a longjmp never skips its destructor.
struct ReadState {
    Bytes data;
    std::size_t pos = 0;
    char message[256] = {};
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    // Comparing with the remaining byte count instead of pos + length cannot overflow, and pos
    // only grows after this check, so the subtraction never wraps. A short read ends decoding
    // through OnError.
    if (length > state->data.size() - state->pos) png_error(png, "the PNG data is truncated");
    std::memcpy(out, state->data.data() + state->pos, length);
    state->pos += length;
}

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
    // The text is copied before the jump so DecodePng can still report it after ReadPicture
    // returns false; passing it through "%s" keeps any percent sign in it literal.
    std::snprintf(state->message, sizeof state->message, "%s", message ? message : "error");
    png_longjmp(png, 1);
}

// Warnings are dropped, so only errors end a read.
void OnWarning(png_structp, png_const_charp) {}

// Frees the libpng structures however decoding ends.
struct ReadStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // info is passed only when it was created, since png_create_info_struct can fail after the
    // read struct exists.
    ~ReadStructs() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// The only function that calls setjmp. It owns no object with a destructor and touches no local
// after a longjmp, so jumping back here from inside libpng is safe. Pixel memory is resized here
// but owned by the caller's `out`, which is released normally.
bool ReadPicture(png_structp png, png_infop info, ReadState* state, RgbaPicture* out,
                 std::vector<png_bytep>* rows) {
    // A nonzero return means OnError jumped back here, and the caller discards the partly filled
    // picture.
    if (setjmp(png_jmpbuf(png))) return false;

    png_set_read_fn(png, state, ReadFromMemory);
    png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
    png_read_info(png, info);

    const png_byte colour_type = png_get_color_type(png, info);
    const png_byte bit_depth = png_get_bit_depth(png, info);
    if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bit_depth == 16) png_set_strip_16(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);  // no effect when alpha is present
    png_set_interlace_handling(png);
    // After these transforms every input ends as four 8-bit samples per pixel: a 16-bit grey
    // picture is stripped to 8 bits, widened to RGB and given alpha 0xFF.
    png_read_update_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // The product is taken in 64 bits. 16384 x 16384 passes the side limit but is 268435456
    // pixels, over the 16777216 allowed.
    if (static_cast<std::uint64_t>(width) * height > kMaxPicturePixels) {
        png_error(png, "the picture is too large");
    }
    // This guards the row pointer arithmetic below, which assumes exactly width * 4 bytes per row.
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 4) {
        png_error(png, "unexpected pixel layout after conversion");
    }
    out->width = static_cast<int>(width);
    out->height = static_cast<int>(height);
    out->rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    // rows belongs to DecodePng's frame, so the pointer array outlives a longjmp out of
    // png_read_image. Row y points at byte y * width * 4 of out->rgba.
    rows->resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        (*rows)[y] = out->rgba.data() + static_cast<std::size_t>(y) * width * 4;
    }
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

std::uint32_t RgbaPicture::Argb(int x, int y) const {
    // The byte offset is (y * width + x) * 4; in a 10-wide picture, pixel (2, 1) starts at byte
    // 48.
    const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    return static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[0]) << 16 |
           static_cast<std::uint32_t>(p[1]) << 8 | p[2];
}

SkinResult<RgbaPicture> DecodePng(Bytes png, std::string_view name) {
    const std::string label = name.empty() ? "picture" : "picture \"" + std::string(name) + "\"";
    auto fail = [&](const std::string& why) {
        return SkinError{std::string(name), {}, label + ": " + why};
    };
    // Inputs under eight bytes are refused before png_sig_cmp reads eight bytes.
    if (png.size() < 8 || png_sig_cmp(png.data(), 0, 8) != 0) {
        return fail(png.size() < 8 ? "too short to be a PNG" : "not a PNG (bad signature)");
    }

    ReadState state;
    state.data = png;
    ReadStructs structs;
    structs.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
    if (!structs.png) return fail("out of memory");
    structs.info = png_create_info_struct(structs.png);
    if (!structs.info) return fail("out of memory");

    RgbaPicture picture;
    std::vector<png_bytep> rows;
    // On failure state.message holds the text OnError stored.
    if (!ReadPicture(structs.png, structs.info, &state, &picture, &rows)) {
        return fail(std::string("damaged PNG: ") + state.message);
    }
    return picture;
}

SkinResult<RgbaPicture> LoadPicture(std::string_view name) {
    const auto bytes = FindResource(name);
    if (!bytes) {
        return SkinError{
            std::string(name), {}, "built-in resource \"" + std::string(name) + "\" is missing"};
    }
    return DecodePng(*bytes, name);
}

}  // namespace tkmv
