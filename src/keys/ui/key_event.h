// Which key of the key table a Qt key event stands for.
#pragma once

#include <QKeyEvent>

#include "keys/keyboard_keys.h"

namespace tkmv {

// The key pressed, by its place on the keyboard: the native scan code (evdev code + 8 on X11 and
// Wayland) through the position table, so that a French "A" gives the key the US keyboard has
// there ("Q", usage 0x14). Without a known scan code (0 on the offscreen platform and for synthetic
// events) Qt's key code is turned into the Windows virtual key and looked up in the key table.
// kh_None when neither knows the key.
TKeyboardHookKey KeyOfKeyEvent(const QKeyEvent& event);

// The Windows virtual-key code of a Qt key code (letters and digits as printed on a US keyboard,
// with the keypad digits and operators when `keypad`); 0 when there is none.
int VirtualKeyOfQtKey(int qtKey, bool keypad);

}  // namespace tkmv
