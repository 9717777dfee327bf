// The rules of the small value dialogs without the dialogs: which characters their edits take and
// how the edits correct themselves on every change (macro name, key event, delay, X/Y move,
// repeat count).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "keys/keyboard_keys.h"

namespace tkmv {

// ---- Macro name ----

// A macro name holds at most 8 UTF-16 code units (the size of the macro name field).
inline constexpr std::size_t kMacroNameMaxUnits = 8;

// The first 8 code units of `text`; a surrogate pair that would be cut in two is left out whole,
// and so is a high surrogate at the end that has lost its partner.
std::u16string LimitMacroName(std::u16string_view text);

// ---- Key event ----

// The macro row being edited: a key press (line type 1) or a key release (line type 2).
enum class KeyEventKind { Press = 1, Release = 2 };

// The macro line text of a key: name + " CODE:" + "82" (press) or "02" (release) + the key's usage
// as two upper-case hex digits, e.g. "A CODE:8204".
std::string KeyEventText(TKeyboardHookKey key, KeyEventKind kind);

// ---- Numeric edits ----

enum class ValueEdit {
    Delay,        // 1..65535 ms
    PointerMove,  // -128..127, a lone "-" stays while the number is being typed
    Repeat,       // 1..254
};

// The text a numeric edit starts with.
inline constexpr std::string_view kValueStartText = "0";

// Whether a typed character is taken: digits and backspace (U+0008), and "-" for X and Y. Other
// characters are dropped as they are typed.
bool AcceptsChar(ValueEdit edit, char32_t c);

// The text the edit shows after its text has changed to `text`.
//
// Characters the edit does not take (pasted ones) are dropped first. In an X or Y edit a "-"
// counts only as the first character: any later "-" is dropped, so "12-" shows "12" and "--5"
// shows "-5"; the edit then always holds a number or a lone "-". Then:
//   Delay:       empty or not above 0 -> "1", above 65535 -> "65535";
//   Repeat:      empty or not above 0 -> "1", above 254 -> "254";
//   PointerMove: a lone "-" stays, empty -> "0", 128 or more -> "127", below -128 -> "-128".
// A text within its range is kept as it is (leading zeros included).
std::string CorrectValue(ValueEdit edit, std::string_view text);

}  // namespace tkmv
