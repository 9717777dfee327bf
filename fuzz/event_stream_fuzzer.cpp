// The macro event stream (device macros, library bodies, recoil macros): walked, decoded and
// encoded back, also through the macro editor's lines and their text form.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "macros/event_stream.h"
#include "macros/macro_lines.h"

using namespace tkmv;

namespace {

// The text form reads back the events the editor itself writes: a press or release of one named
// modifier or button, and delays of at least 1 ms. Other events a stream may hold (several
// modifier bits at once, a 0 ms delay) are printed but refused when read.
bool Writable(const MacroEvent& e) {
    switch (e.kind) {
        case MacroEventKind::ModifierPress:
        case MacroEventKind::ModifierRelease:
        case MacroEventKind::ButtonPress:
        case MacroEventKind::ButtonRelease:
            return !EventKeyName(e, {}).empty();
        case MacroEventKind::Delay:
            return e.delayMs >= 1;
        default:
            return true;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte is the bound the caller gives (a record length, the body size...).
    const std::size_t limit = data[0] == 0xFF ? kMaxMacroStreamLength + 8 : data[0];
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    const std::size_t bound = std::min({limit, kMaxMacroStreamLength, bytes.size()});

    const StreamWalk walk = WalkMacroStream(bytes, limit);
    const MacroDecode decode = DecodeMacroStream(bytes, limit);
    TKMV_FUZZ_CHECK(decode.walk.status == walk.status && decode.walk.length == walk.length &&
                    decode.walk.position == walk.position);
    StreamEndText(walk.status);

    // The decoded events are the stream's own bytes, up to its end or where the walk stopped.
    std::vector<std::uint8_t> encoded;
    for (const MacroEvent& e : decode.events) {
        TKMV_FUZZ_CHECK(e.kind != MacroEventKind::End);
        TKMV_FUZZ_CHECK(AppendMacroEvent(encoded, e));
    }
    TKMV_FUZZ_CHECK(encoded.size() <= bound);
    TKMV_FUZZ_CHECK(std::equal(encoded.begin(), encoded.end(), bytes.begin()));
    if (walk.found()) {
        TKMV_FUZZ_CHECK(walk.length >= 1 && walk.length <= bound);
        TKMV_FUZZ_CHECK(walk.position + 1 == walk.length && bytes[walk.position] == kEventEnd);
        const auto again = EncodeMacroStream(decode.events);
        TKMV_FUZZ_CHECK(again && again->size() == walk.length);
        TKMV_FUZZ_CHECK(std::equal(again->begin(), again->end(), bytes.begin()));
    } else {
        TKMV_FUZZ_CHECK(walk.length == 0);
        TKMV_FUZZ_CHECK(walk.position <= bound);
    }

    // The editor's lines: their text form reads back to the same lines.
    const MacroLines lines = MacroLines::Decode(bytes, limit);
    const UsageNamer namer = [](std::uint8_t usage) { return "K" + std::to_string(usage); };
    for (const MacroEvent& e : lines.Events()) EventRowText(e, namer);
    const std::string text = lines.Text(namer);
    std::string error;
    const auto read = MacroLines::ParseText(text, &error);
    if (lines.ByteLength() <= kMaxMacroStreamLength &&
        std::all_of(lines.Events().begin(), lines.Events().end(), Writable)) {
        TKMV_FUZZ_CHECK(read.has_value());
        TKMV_FUZZ_CHECK(read->Events() == lines.Events());
        TKMV_FUZZ_CHECK(read->Header() == lines.Header());
    }
    return 0;
}
