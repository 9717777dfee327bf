// The text form of a macro (`tkmvctl library set`, the editor's lines): read, then edited row by
// row as the editor's buttons do, always staying a valid stream of at most 256 bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "macros/macro_lines.h"

using namespace tkmv;

namespace {

void CheckLines(const MacroLines& lines) {
    // Whatever a macro holds reads back from the text it is shown as.
    std::string error;
    const auto again = MacroLines::ParseText(lines.Text(nullptr), &error);
    TKMV_FUZZ_CHECK(again && again->Events() == lines.Events() &&
                    again->Header() == lines.Header());
    const auto bytes = lines.Encode();
    TKMV_FUZZ_CHECK(bytes.size() == lines.ByteLength());
    TKMV_FUZZ_CHECK(bytes.size() <= kMaxMacroStreamLength);
    const StreamWalk walk = WalkMacroStream(bytes);
    TKMV_FUZZ_CHECK(walk.found() && walk.length == bytes.size());
    TKMV_FUZZ_CHECK(MacroLines::Decode(bytes).Events() == lines.Events());
}

// Any event a macro read from the mouse may hold: one decoded from the next bytes.
MacroEvent EventFrom(FuzzedDataProvider& in) {
    std::vector<std::uint8_t> bytes = in.ConsumeBytes<std::uint8_t>(3);
    bytes.resize(3);
    bytes.push_back(kEventEnd);
    const MacroDecode decoded = DecodeMacroStream(bytes);
    if (decoded.events.empty()) return MacroEvent::Delay(bytes[0]);
    return decoded.events.front();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string text = in.ConsumeRandomLengthString(4096);
    std::string error;
    auto lines = MacroLines::ParseText(text, &error);
    if (!lines) {
        TKMV_FUZZ_CHECK(!error.empty());
        return 0;
    }
    CheckLines(*lines);
    for (std::string_view line : {std::string_view("0"), std::string_view(text)}) {
        ParseEventLine(line);
        DelayHeader::Parse(line);
    }

    while (in.remaining_bytes() > 0) {
        const int row = in.ConsumeIntegralInRange<int>(-1, static_cast<int>(lines->Rows()));
        LineEditResult r;
        switch (in.ConsumeIntegralInRange<int>(0, 3)) {
            case 0:
                r = lines->Delete(row);
                break;
            case 1: {
                const auto choice = static_cast<InsertChoice>(in.ConsumeIntegralInRange<int>(0, 7));
                const auto value = in.ConsumeIntegral<std::uint16_t>();
                r = lines->InsertFromBox(choice, row, value, EventFrom(in));
                break;
            }
            case 2:
                r = lines->Edit(row, EventFrom(in));
                break;
            case 3:
                lines->InsertAt(in.ConsumeIntegralInRange<std::size_t>(0, lines->Rows()),
                                EventFrom(in));
                break;
        }
        r.MessageKey();
        TKMV_FUZZ_CHECK(r.selected >= -1 && r.selected < static_cast<int>(lines->Rows()) + 1);
        CheckLines(*lines);
    }
    return 0;
}
