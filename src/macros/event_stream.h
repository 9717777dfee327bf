#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tkmv {

// The macro event stream shared by device macros, library macros and recoil macros: events of one
// to three bytes, ended by a 0x00 byte. No stream is longer than 256 bytes (its 0x00 included).
constexpr std::size_t kMaxMacroStreamLength = 256;

// Event codes.
constexpr std::uint8_t kEventEnd = 0x00;
constexpr std::uint8_t kEventModifierPress = 0x81;
constexpr std::uint8_t kEventModifierRelease = 0x01;
constexpr std::uint8_t kEventKeyPress = 0x82;
constexpr std::uint8_t kEventKeyRelease = 0x02;
constexpr std::uint8_t kEventButtonRelease = 0x20;  // plus a button bit; 0x80 more for pressed
constexpr std::uint8_t kEventButtonPress = 0xA0;
constexpr std::uint8_t kEventMove = 0x04;
constexpr std::uint8_t kEventRepeatStart = 0xFD;
constexpr std::uint8_t kEventRepeatEnd = 0xFC;
constexpr std::uint8_t kEventDelay = 0xFE;

// Mouse button bits of button events (forward 0x08 and backward 0x10, the other way round from the
// button bits of key function codes).
constexpr std::uint8_t kMacroButtonLeft = 0x01;
constexpr std::uint8_t kMacroButtonRight = 0x02;
constexpr std::uint8_t kMacroButtonMiddle = 0x04;
constexpr std::uint8_t kMacroButtonForward = 0x08;
constexpr std::uint8_t kMacroButtonBackward = 0x10;

// Modifier bits of modifier events (the HID modifier byte's bits).
constexpr std::uint8_t kMacroModifierCtrl = 0x01;
constexpr std::uint8_t kMacroModifierShift = 0x02;
constexpr std::uint8_t kMacroModifierAlt = 0x04;
constexpr std::uint8_t kMacroModifierLeftWin = 0x08;
constexpr std::uint8_t kMacroModifierRightWin = 0x80;

enum class MacroEventKind : std::uint8_t {
    End,              // 0x00, 1 byte
    ModifierPress,    // 0x81 bit, 2 bytes
    ModifierRelease,  // 0x01 bit, 2 bytes
    KeyPress,         // 0x82 usage, 2 bytes
    KeyRelease,       // 0x02 usage, 2 bytes
    ButtonPress,      // 0xA1 0xA2 0xA4 0xA8 0xB0, 1 byte
    ButtonRelease,    // 0x21 0x22 0x24 0x28 0x30, 1 byte
    Move,             // 0x04 x y (signed), 3 bytes
    RepeatStart,      // 0xFD count, 2 bytes
    RepeatEnd,        // 0xFC, 1 byte
    Delay,            // 0xFE hi lo (milliseconds), 3 bytes
};

// The kind of an event code, or nothing for a byte that is no event code.
std::optional<MacroEventKind> KindOfEventCode(std::uint8_t code);
// The length in bytes of the event that starts with `code` (1..3), 0 for a byte that is no event
// code.
std::size_t MacroEventLength(std::uint8_t code);

// The outcome of walking a stream.
enum class StreamEnd {
    Found,        // the 0x00 was reached
    NoEnd,        // the bound (256 bytes or the buffer's end) came first, also inside an event
    UnknownCode,  // a byte that is no event code stands where an event should start
};

struct StreamWalk {
    StreamEnd status = StreamEnd::NoEnd;
    // Found: the stream length, its 0x00 included. Otherwise 0.
    std::size_t length = 0;
    // Found: position of the 0x00. NoEnd: where the walk stopped (the event that did not fit, or
    // the bound). UnknownCode: position of the offending byte.
    std::size_t position = 0;

    bool found() const { return status == StreamEnd::Found; }
};

// Steps over the events of `bytes` from its first byte. The walk never looks at more than
// min(limit, kMaxMacroStreamLength, bytes.size()) bytes; an event that would run past that bound
// means no end was found.
StreamWalk WalkMacroStream(std::span<const std::uint8_t> bytes,
                           std::size_t limit = kMaxMacroStreamLength);

// A short English description of a walk's failure ("" for Found), for error messages.
std::string_view StreamEndText(StreamEnd status);

// One decoded event (never End: the end is implied by the list's end).
struct MacroEvent {
    MacroEventKind kind = MacroEventKind::End;
    // Modifier bit, HID keyboard usage, mouse button bit or repeat count.
    std::uint8_t value = 0;
    // Move.
    std::int8_t x = 0;
    std::int8_t y = 0;
    // Delay in milliseconds.
    std::uint16_t delayMs = 0;

    static MacroEvent ModifierPress(std::uint8_t bit) {
        return {MacroEventKind::ModifierPress, bit};
    }
    static MacroEvent ModifierRelease(std::uint8_t bit) {
        return {MacroEventKind::ModifierRelease, bit};
    }
    static MacroEvent KeyPress(std::uint8_t usage) { return {MacroEventKind::KeyPress, usage}; }
    static MacroEvent KeyRelease(std::uint8_t usage) { return {MacroEventKind::KeyRelease, usage}; }
    static MacroEvent ButtonPress(std::uint8_t bit) { return {MacroEventKind::ButtonPress, bit}; }
    static MacroEvent ButtonRelease(std::uint8_t bit) {
        return {MacroEventKind::ButtonRelease, bit};
    }
    static MacroEvent Move(std::int8_t dx, std::int8_t dy) {
        return {MacroEventKind::Move, 0, dx, dy};
    }
    static MacroEvent RepeatStart(std::uint8_t count) {
        return {MacroEventKind::RepeatStart, count};
    }
    static MacroEvent RepeatEnd() { return {MacroEventKind::RepeatEnd}; }
    static MacroEvent Delay(std::uint16_t ms) { return {MacroEventKind::Delay, 0, 0, 0, ms}; }

    bool operator==(const MacroEvent&) const = default;
};

struct MacroDecode {
    StreamWalk walk;
    // The events before the end; when no end was found, the complete events before the point
    // where the walk stopped.
    std::vector<MacroEvent> events;
};

// Decodes a stream, bounded as WalkMacroStream is.
MacroDecode DecodeMacroStream(std::span<const std::uint8_t> bytes,
                              std::size_t limit = kMaxMacroStreamLength);

// Appends the bytes of one event. False (and nothing appended) for an event that has no encoding:
// End, or a button event whose value is not exactly one of the five button bits.
bool AppendMacroEvent(std::vector<std::uint8_t>& out, const MacroEvent& event);

// Encodes the events followed by the final 0x00. Nothing when an event has no encoding or the
// stream would be longer than 256 bytes.
std::optional<std::vector<std::uint8_t>> EncodeMacroStream(std::span<const MacroEvent> events);

}  // namespace tkmv
