// Keys by their physical position. The Linux input layer numbers every key by where it sits on the
// keyboard (the evdev key code), whatever layout the desktop uses; X11 (xcb) and Wayland report it
// to Qt as the native scan code plus 8. Mapping that number to the key at the same place on a US
// keyboard gives the HID usage the keyboard itself sends for that key, so the mouse later replays
// the key the user pressed under any layout: the key labelled "A" on a French keyboard sits where
// the US keyboard has "Q", sends usage 0x14 and is shown as "Q".
#pragma once

#include <optional>
#include <vector>

#include "keys/keyboard_keys.h"

namespace tkmv {

// The key at the position of Linux evdev key code `code` (KEY_A = 30, ...), or nothing when the
// key table has no key there (a Japanese or ISO-only key, a code out of range).
std::optional<TKeyboardHookKey> KeyOfEvdevCode(int code);

// The same for a native scan code as X11 and Wayland report it (evdev code + 8). Nothing for 0 (no
// native code: synthetic events, the offscreen platform) and for codes outside the table.
std::optional<TKeyboardHookKey> KeyOfNativeScanCode(unsigned scanCode);

// The evdev codes the table knows, in increasing order (for tests and tools).
const std::vector<int>& MappedEvdevCodes();

}  // namespace tkmv
