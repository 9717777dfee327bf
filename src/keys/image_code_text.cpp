/*
 * Fills a CodeTextContext from a configuration image: the rapid-fire settings of sets 1..3, and
 * each parsed device macro's address with its name converted to UTF-8.
 */
#include "keys/image_code_text.h"

#include <utility>

#include "macros/device_macro_area.h"
#include "macros/name_field.h"

namespace tkmv {

CodeTextContext CodeTextContextOfImage(const ConfigImage& image, TextLookup text, bool devMemI2C) {
    CodeTextContext ctx;
    ctx.text = std::move(text);
    ctx.devMemI2C = devMemI2C;
    for (int set = 1; set <= 3; ++set) {
        RapidFireSetting& s = ctx.rapidFire[static_cast<std::size_t>(set - 1)];
        // The image stores one less than the repeat count, so a stored 0 is one repeat.
        s.repeat = image.FireCount(set) + 1;
        s.delay = image.FireTime(set);
    }
    const auto area = image.Piece(kDeviceMacroArea);
    const MacroAreaParse parsed = ParseMacroArea(ConstMacroAreaSpan(area.data(), kMacroAreaSize));
    for (const DeviceMacro& m : parsed.macros) {
        ctx.deviceMacros.push_back({m.address, Utf16ToUtf8(m.Name())});
    }
    return ctx;
}

}  // namespace tkmv
