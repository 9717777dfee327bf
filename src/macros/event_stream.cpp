/*
 * Reads and writes the macro event stream: a run of events, each opened by a code byte that fixes
 * its kind and its length of one to three bytes, ended by the 0x00 end code. WalkMacroStream
 * checks the stream's structure within a bound, DecodeMacroStream turns the part the walk accepted
 * into MacroEvent values, and AppendMacroEvent with EncodeMacroStream turns events back into
 * bytes. Decoding relies on the walk's stop position, so it never reads past the bound.
 */
#include "macros/event_stream.h"

#include <algorithm>

namespace tkmv {

namespace {

// Only these five bits may follow a button press or release code; any other low bits make the byte
// no event code.
bool IsButtonBit(std::uint8_t bit) {
    return bit == kMacroButtonLeft || bit == kMacroButtonRight || bit == kMacroButtonMiddle ||
           bit == kMacroButtonForward || bit == kMacroButtonBackward;
}

}  // namespace

std::optional<MacroEventKind> KindOfEventCode(std::uint8_t code) {
    switch (code) {
        case kEventEnd:
            return MacroEventKind::End;
        case kEventModifierPress:
            return MacroEventKind::ModifierPress;
        case kEventModifierRelease:
            return MacroEventKind::ModifierRelease;
        case kEventKeyPress:
            return MacroEventKind::KeyPress;
        case kEventKeyRelease:
            return MacroEventKind::KeyRelease;
        case kEventMove:
            return MacroEventKind::Move;
        case kEventRepeatStart:
            return MacroEventKind::RepeatStart;
        case kEventRepeatEnd:
            return MacroEventKind::RepeatEnd;
        case kEventDelay:
            return MacroEventKind::Delay;
        default:
            break;
    }
    // A code that matched none of the exact cases is tried as a button code: the top three bits
    // give press or release, the low five bits give the button.
    const std::uint8_t bit = code & 0x1F;
    if ((code & 0xE0) == kEventButtonPress && IsButtonBit(bit)) return MacroEventKind::ButtonPress;
    if ((code & 0xE0) == kEventButtonRelease && IsButtonBit(bit)) {
        return MacroEventKind::ButtonRelease;
    }
    return std::nullopt;
}

// A length of 0 marks an unknown code, and callers treat it as failure; the end code falls to the
// default and has length 1.
std::size_t MacroEventLength(std::uint8_t code) {
    const auto kind = KindOfEventCode(code);
    if (!kind) return 0;
    switch (*kind) {
        case MacroEventKind::ModifierPress:
        case MacroEventKind::ModifierRelease:
        case MacroEventKind::KeyPress:
        case MacroEventKind::KeyRelease:
        case MacroEventKind::RepeatStart:
            return 2;
        case MacroEventKind::Move:
        case MacroEventKind::Delay:
            return 3;
        default:
            return 1;
    }
}

StreamWalk WalkMacroStream(std::span<const std::uint8_t> bytes, std::size_t limit) {
    // The bound is the smallest of the caller's limit, the stream maximum and the span, so no byte
    // beyond any of them is read.
    const std::size_t bound = std::min({limit, kMaxMacroStreamLength, bytes.size()});
    std::size_t p = 0;
    while (p < bound) {
        const std::uint8_t code = bytes[p];
        const std::size_t len = MacroEventLength(code);
        if (len == 0) return {StreamEnd::UnknownCode, 0, p};
        // The length counts the end byte: for a 3-byte delay followed by 0x00, the end is found at
        // 3 and the length is 4.
        if (code == kEventEnd) return {StreamEnd::Found, p + 1, p};
        // An event that would run past the bound counts as no end, and the position stays at that
        // event's start, so it is not decoded.
        if (p + len > bound) return {StreamEnd::NoEnd, 0, p};
        p += len;
    }
    return {StreamEnd::NoEnd, 0, p};
}

std::string_view StreamEndText(StreamEnd status) {
    switch (status) {
        case StreamEnd::Found:
            return "";
        case StreamEnd::NoEnd:
            return "the macro has no end within 256 bytes";
        case StreamEnd::UnknownCode:
            return "the macro holds a byte that is no event code";
    }
    return "";
}

MacroDecode DecodeMacroStream(std::span<const std::uint8_t> bytes, std::size_t limit) {
    MacroDecode out;
    out.walk = WalkMacroStream(bytes, limit);
    // When the walk succeeds the stop is the end byte's offset, so the end itself is not decoded;
    // when it fails, the events before the failure are still decoded.
    const std::size_t stop = out.walk.position;  // every event before it lies inside the bound
    std::size_t p = 0;
    while (p < stop) {
        const std::uint8_t code = bytes[p];
        MacroEvent e;
        // Every code before the stop position passed the walk, so a kind is always present here.
        e.kind = *KindOfEventCode(code);
        switch (e.kind) {
            case MacroEventKind::ButtonPress:
            case MacroEventKind::ButtonRelease:
                e.value = code & 0x1F;
                break;
            case MacroEventKind::Move:
                e.x = static_cast<std::int8_t>(bytes[p + 1]);
                e.y = static_cast<std::int8_t>(bytes[p + 2]);
                break;
            case MacroEventKind::Delay:
                // The delay is stored high byte first: 0x01 0xF4 gives 500 ms.
                e.delayMs = static_cast<std::uint16_t>((bytes[p + 1] << 8) | bytes[p + 2]);
                break;
            case MacroEventKind::RepeatEnd:
                break;
            default:
                // Modifier, key and repeat-start events each carry one value byte.
                e.value = bytes[p + 1];
                break;
        }
        out.events.push_back(e);
        p += MacroEventLength(code);
    }
    return out;
}

// Returns false without appending anything for the end kind and for a button value outside the
// five button bits.
bool AppendMacroEvent(std::vector<std::uint8_t>& out, const MacroEvent& e) {
    switch (e.kind) {
        case MacroEventKind::End:
            return false;
        case MacroEventKind::ModifierPress:
            out.insert(out.end(), {kEventModifierPress, e.value});
            return true;
        case MacroEventKind::ModifierRelease:
            out.insert(out.end(), {kEventModifierRelease, e.value});
            return true;
        case MacroEventKind::KeyPress:
            out.insert(out.end(), {kEventKeyPress, e.value});
            return true;
        case MacroEventKind::KeyRelease:
            out.insert(out.end(), {kEventKeyRelease, e.value});
            return true;
        case MacroEventKind::ButtonPress:
            if (!IsButtonBit(e.value)) return false;
            out.push_back(static_cast<std::uint8_t>(kEventButtonPress | e.value));
            return true;
        case MacroEventKind::ButtonRelease:
            if (!IsButtonBit(e.value)) return false;
            out.push_back(static_cast<std::uint8_t>(kEventButtonRelease | e.value));
            return true;
        case MacroEventKind::Move:
            out.insert(out.end(), {kEventMove, static_cast<std::uint8_t>(e.x),
                                   static_cast<std::uint8_t>(e.y)});
            return true;
        case MacroEventKind::RepeatStart:
            out.insert(out.end(), {kEventRepeatStart, e.value});
            return true;
        case MacroEventKind::RepeatEnd:
            out.push_back(kEventRepeatEnd);
            return true;
        case MacroEventKind::Delay:
            out.insert(out.end(), {kEventDelay, static_cast<std::uint8_t>(e.delayMs >> 8),
                                   static_cast<std::uint8_t>(e.delayMs & 0xFF)});
            return true;
    }
    return false;
}

// No events give the single end byte.
std::optional<std::vector<std::uint8_t>> EncodeMacroStream(std::span<const MacroEvent> events) {
    std::vector<std::uint8_t> out;
    for (const MacroEvent& e : events) {
        if (!AppendMacroEvent(out, e)) return std::nullopt;
        // The check fails as soon as the events alone reach the maximum, so the stream plus its
        // end byte never exceeds it.
        if (out.size() >= kMaxMacroStreamLength) return std::nullopt;  // no room for the 0x00
    }
    out.push_back(kEventEnd);
    return out;
}

}  // namespace tkmv
