// PNG pictures (the skin's pictures; a damaged or hostile file must give an error, never more).
#include <cstdint>

#include "fuzz_support.h"
#include "skin/png.h"

using namespace tkmv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto picture = DecodePng(Bytes(data, size), "fuzz");
    if (!picture) {
        TKMV_FUZZ_CHECK(!picture.error().message.empty());
        return 0;
    }
    const RgbaPicture& p = *picture;
    TKMV_FUZZ_CHECK(p.width > 0 && p.height > 0);
    TKMV_FUZZ_CHECK(p.width <= kMaxPictureSide && p.height <= kMaxPictureSide);
    TKMV_FUZZ_CHECK(static_cast<std::uint64_t>(p.width) * p.height <= kMaxPicturePixels);
    TKMV_FUZZ_CHECK(p.rgba.size() == 4u * p.width * p.height);
    p.Argb(0, 0);
    p.Argb(p.width - 1, p.height - 1);
    return 0;
}
