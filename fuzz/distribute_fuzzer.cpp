// An arbitrary image read from a mouse: distributed into the pieces with the section checks and
// repairs, the device macro lists rebuilt from it, and the key code texts the pages show.
#include <cstdint>
#include <span>

#include "fuzz_support.h"
#include "image/key_code_texts.h"
#include "image/transfer/distribute.h"
#include "macros/device_macro_area.h"

using namespace tkmv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte picks the light type, package position, storage kind and source.
    const std::uint8_t pick = data[0];
    DefaultInputs in;
    in.light = static_cast<LightType>((pick & 3) % 3);
    in.package = static_cast<PackagePosition>((pick >> 2 & 3) % 3);
    in.memory = pick & 0x10 ? MemoryKind::Other : MemoryKind::I2c;
    const ImageSource source = pick & 0x20 ? ImageSource::DefaultOrFile : ImageSource::Mouse;

    ConfigImage image;
    const auto bytes = fuzz::Padded(std::span(data + 1, size - 1), kImageSize, 0xFF);
    std::copy(bytes.begin(), bytes.end(), image.TransferBuffer().begin());

    std::size_t device_macros = 0;
    int steps = 0;
    DistributeHooks hooks;
    hooks.deviceMacrosChanged = [&](std::span<const std::uint8_t> area) {
        TKMV_FUZZ_CHECK(area.size() == kMacroAreaSize);
        device_macros = ParseMacroArea(area.first<kMacroAreaSize>()).macros.size();
        ++steps;
    };
    hooks.patchChecksumRead = [&](std::uint16_t) { ++steps; };
    hooks.patchPiecesReplaced = [&] { ++steps; };
    hooks.fireMacroNamesChanged = [&] { ++steps; };
    const DistributeResult result = DistributeImage(image, in, source, hooks);
    TKMV_FUZZ_CHECK(steps == (source == ImageSource::Mouse ? 4 : 3));
    TKMV_FUZZ_CHECK(device_macros <= kMaxDeviceMacros);

    // Every section is valid afterwards; a valid one was taken as it stood.
    for (Section s : kAllSections) {
        TKMV_FUZZ_CHECK(image.SectionValid(s));
        const Area a = SectionArea(s);
        const bool same = std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(a.offset),
                                     bytes.begin() + static_cast<std::ptrdiff_t>(a.end()),
                                     image.Piece(a).begin());
        if (!result.Repaired(s)) TKMV_FUZZ_CHECK(same);
    }
    // The transfer buffer is left as read.
    TKMV_FUZZ_CHECK(std::equal(bytes.begin(), bytes.end(), image.TransferBuffer().begin()));

    const KeyCodeTexts texts = MakeKeyCodeTexts(image);
    for (int p = 1; p <= kProfileCount; ++p) {
        for (int s = 1; s <= kSlotsPerProfile; ++s) TKMV_FUZZ_CHECK(texts.Slot(p, s).size() == 8);
    }
    // Splitting and joining the fire macro tables gives the area back.
    image.JoinFireMacroArea();
    const auto fire = image.Piece(kFireMacroArea);
    TKMV_FUZZ_CHECK(std::equal(fire.begin(), fire.end(),
                               bytes.begin() + static_cast<std::ptrdiff_t>(kFireMacroArea.offset)));
    return 0;
}
