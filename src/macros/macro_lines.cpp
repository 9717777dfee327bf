/*
 * Converts macro event streams into editable rows and a line-based text form, and back. MacroLines
 * holds a delay header and a vector of events: Decode fills it from body bytes and ParseText from
 * text; Encode, Text and the row-text functions render it again, so every decoded event reads back
 * from its own line. Delete, InsertFromBox, Edit and InsertAt change the vector in place. They
 * measure each event by trial encoding so the stream stays within its byte limit, and each edit
 * returns the row to select next.
 */
#include "macros/macro_lines.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

namespace tkmv {

namespace {

// Masking keeps the output at two uppercase digits, so the 4-byte buffer always fits; 0x1A4 gives
// "A4".
std::string Hex2(unsigned v) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X", v & 0xFFu);
    return buf;
}

struct NamedBit {
    std::uint8_t bit;
    const char* name;
};

// Only these five modifier bits have names; any other set bit is printed in hex by NamesOfBits.
constexpr std::array<NamedBit, 5> kModifierNames{{{kMacroModifierCtrl, "Ctrl"},
                                                  {kMacroModifierShift, "Shift"},
                                                  {kMacroModifierAlt, "Alt"},
                                                  {kMacroModifierLeftWin, "Left Windows"},
                                                  {kMacroModifierRightWin, "Right Windows"}}};
constexpr std::array<NamedBit, 5> kButtonNames{{{kMacroButtonLeft, "LeftKey"},
                                                {kMacroButtonRight, "RightKey"},
                                                {kMacroButtonMiddle, "MiddleKey"},
                                                {kMacroButtonForward, "Forward"},
                                                {kMacroButtonBackward, "Backward"}}};

// An empty result tells NamesOfBits to fall back to hex.
std::string NameOfBit(const std::array<NamedBit, 5>& table, std::uint8_t bit) {
    for (const NamedBit& b : table) {
        if (b.bit == bit) return b.name;
    }
    return {};
}

// The names of the bits set in `value`, joined by "+" ("Ctrl+Shift"); a bit without a name shows
// as its hexadecimal value ("0x10").
std::string NamesOfBits(const std::array<NamedBit, 5>& table, std::uint8_t value) {
    std::string names;
    // Bits are visited from low to high, so names come out in bit order whatever the table order;
    // a value of 0 gives an empty string.
    for (int i = 0; i < 8; ++i) {
        const auto bit = static_cast<std::uint8_t>(1u << i);
        if (!(value & bit)) continue;
        std::string name = NameOfBit(table, bit);
        if (name.empty()) name = "0x" + Hex2(bit);
        names += (names.empty() ? "" : "+") + name;
    }
    return names;
}

// The whole text must be hex digits: "0A" gives 10, but "0Ax", "0x0A", a sign, empty text or an
// out-of-range value give nothing.
std::optional<unsigned> ParseHex(std::string_view text) {
    if (text.empty()) return std::nullopt;
    unsigned v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 16);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// Same strictness in base 10; callers check narrower ranges themselves.
std::optional<unsigned long> ParseDecimal(std::string_view text) {
    if (text.empty()) return std::nullopt;
    unsigned long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 10);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// Carriage returns are stripped as well, so CRLF text parses after ParseText splits on '\n'.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The release kind that pairs with a press kind, and the other way round.
MacroEventKind Partner(MacroEventKind k) {
    switch (k) {
        case MacroEventKind::KeyPress:
            return MacroEventKind::KeyRelease;
        case MacroEventKind::KeyRelease:
            return MacroEventKind::KeyPress;
        case MacroEventKind::ModifierPress:
            return MacroEventKind::ModifierRelease;
        case MacroEventKind::ModifierRelease:
            return MacroEventKind::ModifierPress;
        case MacroEventKind::ButtonPress:
            return MacroEventKind::ButtonRelease;
        case MacroEventKind::ButtonRelease:
            return MacroEventKind::ButtonPress;
        // Kinds without a partner map to themselves.
        default:
            return k;
    }
}

// Encodes into a scratch buffer; 0 means AppendMacroEvent refused the event, which the callers
// treat as not insertable or not editable.
std::size_t EventLength(const MacroEvent& e) {
    std::vector<std::uint8_t> bytes;
    return AppendMacroEvent(bytes, e) ? bytes.size() : 0;
}

}  // namespace

// The milliseconds follow "01" directly, so 50 ms gives "0150"; None leaves the switch and returns
// "00".
std::string DelayHeader::Text() const {
    switch (mode) {
        case DelayMode::Record:
            return "10";
        case DelayMode::Fixed:
            return "01" + std::to_string(fixedMs);
        case DelayMode::None:
            break;
    }
    return "00";
}

// Record and None carry 50 in fixedMs, the value Decode also sets, so the defaulted operator==
// matches. Fixed needs 1..65535 after "01": "010" and a bare "01" are rejected.
std::optional<DelayHeader> DelayHeader::Parse(std::string_view text) {
    text = Trim(text);
    if (text == "10") return DelayHeader{DelayMode::Record, 50};
    if (text == "00") return DelayHeader{DelayMode::None, 50};
    if (text.size() > 2 && text.substr(0, 2) == "01") {
        const auto ms = ParseDecimal(text.substr(2));
        if (ms && *ms >= 1 && *ms <= 65535)
            return DelayHeader{DelayMode::Fixed, static_cast<std::uint16_t>(*ms)};
    }
    return std::nullopt;
}

// The numbers are a line's first character. End has no line and gives -1, which the text and row
// functions turn into an empty string.
int LineType(const MacroEvent& e) {
    switch (e.kind) {
        case MacroEventKind::Delay:
            return 0;
        case MacroEventKind::KeyPress:
        case MacroEventKind::ModifierPress:
        case MacroEventKind::ButtonPress:
            return 1;
        case MacroEventKind::KeyRelease:
        case MacroEventKind::ModifierRelease:
        case MacroEventKind::ButtonRelease:
            return 2;
        case MacroEventKind::Move:
            return 3;
        case MacroEventKind::RepeatStart:
            return 7;
        case MacroEventKind::RepeatEnd:
            return 8;
        case MacroEventKind::End:
            break;
    }
    return -1;
}

std::string EventKeyName(const MacroEvent& e, const UsageNamer& namer) {
    switch (e.kind) {
        case MacroEventKind::KeyPress:
        case MacroEventKind::KeyRelease:
            // Without a namer, the key's usage shows as two hex digits.
            return namer ? namer(e.value) : Hex2(e.value);
        case MacroEventKind::ModifierPress:
        case MacroEventKind::ModifierRelease:
            return NamesOfBits(kModifierNames, e.value);
        case MacroEventKind::ButtonPress:
        case MacroEventKind::ButtonRelease:
            return NamesOfBits(kButtonNames, e.value);
        default:
            return {};
    }
}

std::string EventLineText(const MacroEvent& e, const UsageNamer& namer) {
    const int type = LineType(e);
    switch (type) {
        case 0:
            return "0 " + std::to_string(e.delayMs);
        case 1:
        case 2: {
            std::vector<std::uint8_t> bytes;
            AppendMacroEvent(bytes, e);
            // A one-byte event is padded with "00"; a two-byte event shows both bytes. Both make
            // the four digits ParseEventLine requires after "CODE:".
            const std::string code =
                bytes.size() == 1 ? "00" + Hex2(bytes[0]) : Hex2(bytes[0]) + Hex2(bytes[1]);
            return std::to_string(type) + " " + EventKeyName(e, namer) + " CODE:" + code;
        }
        case 3:
            // x and y print as 8-bit two's complement: -5 gives "FB".
            return "3 04" + Hex2(static_cast<std::uint8_t>(e.x)) +
                   Hex2(static_cast<std::uint8_t>(e.y));
        case 7:
            // The repeat count prints as two hex digits after FD.
            return "7 FD" + Hex2(e.value);
        case 8:
            return "8 FC";
        default:
            return {};
    }
}

// Rows show delays, moves and counts in signed decimal where the text form uses hex.
std::string EventRowText(const MacroEvent& e, const UsageNamer& namer) {
    switch (LineType(e)) {
        case 0:
            return std::to_string(e.delayMs) + " ms";
        case 1:
        case 2:
            return EventKeyName(e, namer);
        case 3:
            return "X: " + std::to_string(e.x) + "  Y: " + std::to_string(e.y);
        case 7:
            return "Rep-Start  " + std::to_string(e.value);
        case 8:
            return "Rep-Stop";
        default:
            return {};
    }
}

std::optional<MacroEvent> ParseEventLine(std::string_view line) {
    line = Trim(line);
    // Needs a one-character type, a space, and at least one more character.
    if (line.size() < 3 || line[1] != ' ') return std::nullopt;
    const char type = line[0];
    const std::string_view rest = line.substr(2);
    switch (type) {
        case '0': {
            const auto ms = ParseDecimal(Trim(rest));
            if (!ms || *ms > 65535) return std::nullopt;
            return MacroEvent::Delay(static_cast<std::uint16_t>(*ms));
        }
        case '1':
        case '2': {
            // rfind takes the last "CODE:", so a name containing it does not mislead. Exactly four
            // characters must follow (5 + 4 = 9).
            const std::size_t at = rest.rfind("CODE:");
            if (at == std::string_view::npos || rest.size() - at != 9) return std::nullopt;
            const auto code = ParseHex(rest.substr(at + 5));
            if (!code) return std::nullopt;
            const auto hi = static_cast<std::uint8_t>(*code >> 8);
            const auto lo = static_cast<std::uint8_t>(*code & 0xFF);
            std::vector<std::uint8_t> bytes;
            // "0021" becomes the single byte 0x21; a nonzero high byte gives two bytes. The added
            // terminator lets DecodeMacroStream see a complete stream, which must hold exactly one
            // event.
            if (hi == 0) {
                bytes = {lo};
            } else {
                bytes = {hi, lo};
            }
            bytes.push_back(kEventEnd);
            const MacroDecode full = DecodeMacroStream(bytes);
            if (!full.walk.found() || full.events.size() != 1) return std::nullopt;
            const MacroEvent e = full.events.front();
            // The code decides what the line is; the name before it is only shown (every event
            // a read macro holds must read back from the text it is shown as).
            if (LineType(e) != type - '0') return std::nullopt;
            return e;
        }
        case '3': {
            // Exactly "04" and two hex bytes, each read as signed: "FB" gives -5.
            if (rest.size() != 6 || rest.substr(0, 2) != "04") return std::nullopt;
            const auto x = ParseHex(rest.substr(2, 2));
            const auto y = ParseHex(rest.substr(4, 2));
            if (!x || !y) return std::nullopt;
            return MacroEvent::Move(static_cast<std::int8_t>(*x), static_cast<std::int8_t>(*y));
        }
        case '7': {
            // "FD0A" gives a count of 10; the count must be two characters.
            if (rest.size() != 4 || rest.substr(0, 2) != "FD") return std::nullopt;
            const auto n = ParseHex(rest.substr(2));
            if (!n) return std::nullopt;
            return MacroEvent::RepeatStart(static_cast<std::uint8_t>(*n));
        }
        case '8':
            // Only "FC" is accepted, after trimming.
            if (Trim(rest) != "FC") return std::nullopt;
            return MacroEvent::RepeatEnd();
        default:
            return std::nullopt;
    }
}

// Only TooLong and ContentError carry a message; other outcomes give an empty key.
std::string_view LineEditResult::MessageKey() const {
    switch (outcome) {
        case Outcome::TooLong:
            return kStrMacroTooLong;
        case Outcome::ContentError:
            return kMacroContentError;
        default:
            return {};
    }
}

MacroLines MacroLines::Decode(std::span<const std::uint8_t> body, std::size_t limit) {
    MacroLines lines;
    lines.events_ = DecodeMacroStream(body, limit).events;
    std::array<std::uint16_t, 4> delays{};
    std::size_t n = 0;
    for (const MacroEvent& e : lines.events_) {
        if (e.kind == MacroEventKind::Delay && n < delays.size()) delays[n++] = e.delayMs;
    }
    // Examples: delays 30,30,30,30 give Fixed 30; no delays give None; only two delays of 30 give
    // Record, because the two missing ones count as 0.
    const bool allEqual =
        delays[0] == delays[1] && delays[1] == delays[2] && delays[2] == delays[3];
    if (allEqual && delays[0] == 0) {
        lines.header_ = {DelayMode::None, 50};
    } else if (allEqual) {
        lines.header_ = {DelayMode::Fixed, delays[0]};
    } else {
        lines.header_ = {DelayMode::Record, 50};
    }
    return lines;
}

// Lines are numbered from 1 for the error text, blank and comment lines included. Only the first
// meaningful line may be a header; if it is not one, it is parsed as an event and the default
// header stays. `first` keeps the loop alive once for empty text, which yields an empty
// MacroLines.
std::optional<MacroLines> MacroLines::ParseText(std::string_view text, std::string* error) {
    MacroLines lines;
    bool first = true;
    int number = 0;
    while (!text.empty() || first) {
        const std::size_t nl = text.find('\n');
        const std::string_view raw = text.substr(0, nl);
        // Without a further '\n', this pass takes the rest as the last line and the loop then
        // ends.
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++number;
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#') {
            if (text.empty()) break;
            continue;
        }
        if (first) {
            first = false;
            if (auto h = DelayHeader::Parse(line)) {
                lines.header_ = *h;
                continue;
            }
        }
        const std::optional<MacroEvent> e = ParseEventLine(line);
        if (!e) {
            if (error) *error = "line " + std::to_string(number) + ": not a macro line";
            return std::nullopt;
        }
        lines.events_.push_back(*e);
    }
    // The length is checked once after all lines, so an over-long text fails as a whole rather
    // than at a given line.
    if (lines.ByteLength() > kMaxMacroStreamLength) {
        if (error) *error = "the macro would be longer than 256 bytes";
        return std::nullopt;
    }
    return lines;
}

std::vector<std::uint8_t> MacroLines::Encode() const {
    std::vector<std::uint8_t> out;
    for (const MacroEvent& e : events_) AppendMacroEvent(out, e);
    out.push_back(kEventEnd);
    return out;
}

std::size_t MacroLines::ByteLength() const {
    // Starts at 1 for the closing 0x00, so an empty list measures 1.
    std::size_t n = 1;
    for (const MacroEvent& e : events_) n += EventLength(e);
    return n;
}

std::string MacroLines::Text(const UsageNamer& namer) const {
    // Every line ends with '\n', header first, the order ParseText reads back.
    std::string out = header_.Text() + "\n";
    for (const MacroEvent& e : events_) out += EventLineText(e, namer) + "\n";
    return out;
}

LineEditResult MacroLines::Delete(int row) {
    using O = LineEditResult::Outcome;
    if (!ValidRow(row)) return {O::NoRow, row};
    const std::size_t r = static_cast<std::size_t>(row);
    const MacroEvent e = events_[r];
    const int type = LineType(e);
    // Partners match on kind and value. Example: rows press A, delay, release A: Delete(0) finds
    // row 2, removes rows 2 and 0, leaves the delay, and selects max(-1, 0) = 0.
    if (type == 1 || type == 2) {
        const MacroEventKind partner = Partner(e.kind);
        std::optional<std::size_t> other;
        if (type == 1) {
            for (std::size_t i = r + 1; i < events_.size() && !other; ++i) {
                if (events_[i].kind == partner && events_[i].value == e.value) other = i;
            }
        } else {
            for (std::size_t i = r; i-- > 0 && !other;) {
                if (events_[i].kind == partner && events_[i].value == e.value) other = i;
            }
        }
        if (!other) return {O::ContentError, row};
        // The later index is erased first so the earlier index still points at its event.
        events_.erase(events_.begin() + static_cast<std::ptrdiff_t>(std::max(r, *other)));
        events_.erase(events_.begin() + static_cast<std::ptrdiff_t>(std::min(r, *other)));
        const int next = type == 1 ? row - 1 : row - 2;
        // Selection is clamped at 0, and is -1 once no events remain.
        return {O::Done, events_.empty() ? -1 : std::max(next, 0)};
    }
    // Delays, moves and repeat rows are removed alone, without pairing.
    events_.erase(events_.begin() + row);
    return {O::Done, events_.empty() ? -1 : std::max(row - 1, 0)};
}

LineEditResult MacroLines::InsertFromBox(InsertChoice choice, int row, std::uint16_t value,
                                         MacroEvent move) {
    using O = LineEditResult::Outcome;
    const std::size_t length = ByteLength();
    MacroEvent event;
    bool back = false;
    // Kind and length are checked before the row, so a too-long body reports TooLong even with no
    // row selected. Example: a 252-byte stream accepts a delay but a 253-byte one does not; a
    // repeat end is still accepted at 254.
    std::size_t below = 253;
    switch (choice) {
        case InsertChoice::DelayFront:
        case InsertChoice::DelayBack:
            // A delay below 1 ms becomes 1.
            if (value < 1) value = 1;
            event = MacroEvent::Delay(value);
            back = choice == InsertChoice::DelayBack;
            if (length >= below) return {O::TooLong, row};
            break;
        case InsertChoice::MoveFront:
        case InsertChoice::MoveBack:
            if (length >= below) return {O::TooLong, row};
            event = MacroEvent::Move(move.x, move.y);
            back = choice == InsertChoice::MoveBack;
            break;
        case InsertChoice::RepeatStart:
            if (length >= below) return {O::TooLong, row};
            // RepeatStart leaves `back` false, so it always goes in front of the selected row.
            event = MacroEvent::RepeatStart(static_cast<std::uint8_t>(value));
            break;
        case InsertChoice::RepeatStop:
            below = 255;
            if (length >= below) return {O::TooLong, row};
            event = MacroEvent::RepeatEnd();
            back = true;
            break;
        case InsertChoice::KeyFront:
        case InsertChoice::KeyBack:
            return {O::NotEditable, row};
    }
    if (!ValidRow(row)) return {O::NoRow, row};
    const std::size_t at = static_cast<std::size_t>(row) + (back ? 1 : 0);
    // InsertAt also refuses an event that fails to encode or would pass kMaxMacroStreamLength.
    if (!InsertAt(at, event)) return {O::TooLong, row};
    return {O::Done, static_cast<int>(at)};
}

LineEditResult MacroLines::Edit(int row, const MacroEvent& replacement) {
    using O = LineEditResult::Outcome;
    if (!ValidRow(row)) return {O::NoRow, row};
    const std::size_t r = static_cast<std::size_t>(row);
    const int type = LineType(events_[r]);
    MacroEvent next = replacement;
    const int given = LineType(replacement);
    // Press and release rows accept either direction; an opposite one is flipped with Partner so
    // the row keeps its own direction. Any other row needs a replacement of its own line type, and
    // a repeat end row is never editable.
    if (type == 1 || type == 2) {
        if (given != 1 && given != 2) return {O::NotEditable, row};
        if (given != type) next.kind = Partner(replacement.kind);
    } else if (type == 8 || given != type) {
        return {O::NotEditable, row};
    }
    if (EventLength(next) == 0) return {O::NotEditable, row};
    // Swaps the old event's length for the new one: a 250-byte stream replacing a 1-byte event
    // with a 2-byte one measures 251.
    const std::size_t grown = ByteLength() - EventLength(events_[r]) + EventLength(next);
    if (grown > kMaxMacroStreamLength) return {O::TooLong, row};
    events_[r] = next;
    return {O::Done, row};
}

bool MacroLines::InsertAt(std::size_t index, const MacroEvent& event, std::size_t maxLength) {
    const std::size_t n = EventLength(event);
    // `index` may equal the row count to append. Every check runs before the insert, so a refused
    // event leaves the list unchanged.
    if (n == 0 || index > events_.size() || ByteLength() + n > maxLength) return false;
    events_.insert(events_.begin() + static_cast<std::ptrdiff_t>(index), event);
    return true;
}

}  // namespace tkmv
