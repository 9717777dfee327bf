#pragma once

// Functions named by their text, the way a key label shows them: the reverse of CodeText for the
// texts that name one function. `tkmvctl assign` takes a button's new function so.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keys/code_text.h"
#include "keys/key_code.h"

namespace tkmv {

struct NamedFunction {
    enum class Kind {
        Code,         // eight hexadecimal digits
        MenuEntry,    // a function menu entry; its code is made when it is assigned
        Keyboard,     // a keyboard combination
        DeviceMacro,  // a device macro of the image
    };
    Kind kind = Kind::Code;
    int menuId = 0;  // MenuEntry
    KeyCode code{};  // the other kinds
    friend bool operator==(const NamedFunction&, const NamedFunction&) = default;
};

// The function `text` names, trying in turn:
// 1. eight hexadecimal digits (either case): that code;
// 2. a function menu entry by its text in `context.text`'s language, or by its control name
//    ("Key_WWWForward"). Where entries share a text ("Forward", "Stop") the first in menu id order
//    wins; the control name reaches the others;
// 3. a keyboard combination as KeyboardCodeText writes it (KeyboardCodeOfText);
// 4. a device macro by its name, when `context.devMemI2C` (as CodeText names them); the first
//    macro of the directory with that name wins.
// A text of the same spelling wins; else the same text without regard to case is tried in the
// same order (see FindName: a text two different spellings share names neither). Nothing when
// no function has that text.
std::optional<NamedFunction> FunctionOfText(std::string_view text, const CodeTextContext& context);

// The texts a function is named by, for the nearest names to an unknown one: the menu entries'
// texts and control names, the key names and the device macros' names.
std::vector<std::string> FunctionNames(const CodeTextContext& context);

// The keyboard code of a combination such as "Ctrl+Shift+A": the modifiers Ctrl, Shift, Alt, Win
// (each once, in any order, before the keys), then up to two keys by their usage names
// (UsageName), all joined by "+". "Win" stands for the modifier; named again, or after a key, it
// is the left Windows key. Nothing when a part names nothing or nothing is named at all.
std::optional<KeyCode> KeyboardCodeOfText(std::string_view text);

}  // namespace tkmv
