/*
 * Keeps the value dialogs' edits valid. AcceptsChar filters single keystrokes. CorrectValue first
 * passes the whole text through Filtered, then clamps it with Positive or with the X/Y bounds,
 * reading numbers with Value. LimitMacroName and KeyEventText build the name and key-event texts.
 */
#include "keys/value_input.h"

#include <algorithm>
#include <cstdio>

namespace tkmv {
namespace {

bool Digit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

// The value of an optionally "-"-led run of digits, held within +-1000000 so that any length of
// digits reads without overflow (every limit lies far inside).
long Value(std::string_view text) {
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    long value = 0;
    for (char c : text) {
        // Each step clamps again, so "99999999" stops at 1000000 after the seventh digit and stays
        // there; "-0042" reads as -42.
        value = value * 10 + (c - '0');
        if (value > 1000000) value = 1000000;
    }
    return negative ? -value : value;
}

std::string Filtered(ValueEdit edit, std::string_view text) {
    std::string out;
    for (char c : text) {
        // The byte is widened through unsigned char so its value stays within 0..255 for the digit
        // test.
        if (Digit(static_cast<unsigned char>(c))) {
            out += c;
        } else if (c == '-' && edit == ValueEdit::PointerMove && out.empty()) {
            out += c;
        }
    }
    return out;
}

std::string Positive(const std::string& text, long high) {
    if (text.empty()) return "1";
    const long value = Value(text);
    if (value <= 0) return "1";
    if (value > high) return std::to_string(high);
    // An in-range text is returned unchanged, so "007" stays "007".
    return text;
}

}  // namespace

std::u16string LimitMacroName(std::u16string_view text) {
    std::size_t n = std::min(text.size(), kMacroNameMaxUnits);
    // A high surrogate whose partner falls outside (or is missing) goes as well.
    if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    return std::u16string(text.substr(0, n));
}

std::string KeyEventText(TKeyboardHookKey key, KeyEventKind kind) {
    char code[3];
    // "%02X" gives two upper-case digits, so usage 4 prints as "04".
    std::snprintf(code, sizeof code, "%02X", UsageOfKey(key));
    return std::string(KeyName(key)) + " CODE:" + (kind == KeyEventKind::Press ? "82" : "02") +
           code;
}

bool AcceptsChar(ValueEdit edit, char32_t c) {
    if (Digit(c) || c == U'\b') return true;
    return edit == ValueEdit::PointerMove && c == U'-';
}

std::string CorrectValue(ValueEdit edit, std::string_view text) {
    const std::string t = Filtered(edit, text);
    switch (edit) {
        case ValueEdit::Delay:
            return Positive(t, 65535);
        case ValueEdit::Repeat:
            return Positive(t, 254);
        case ValueEdit::PointerMove: {
            // A lone "-" is kept so the user can go on typing a negative number.
            if (t == "-") return t;
            if (t.empty()) return "0";
            const long value = Value(t);
            if (value >= 128) return "127";
            if (value < -128) return "-128";
            return t;
        }
    }
    return t;
}

}  // namespace tkmv
