// The assembly-key dialog's rules without the dialog: modifiers chosen with four boxes and up to
// two keys typed into a read-only edit become a keyboard key function code (type 0x02).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "keys/key_code.h"
#include "keys/keyboard_keys.h"

namespace tkmv {

// The four modifier boxes, with their bits in the code's modifier byte.
enum class AssemblyModifier : std::uint8_t { Ctrl = 0x01, Shift = 0x02, Alt = 0x04, Win = 0x08 };

// "Ctrl", "Shift", "Alt" or "Win": the box's caption and its part of the edit text.
std::string_view AssemblyModifierName(AssemblyModifier modifier);

struct AssemblyKeyResult {
    std::string text;  // the edit's text, e.g. "Ctrl+Shift+A"
    KeyCode code{};    // a keyboard code (type 0x02); all zero for an empty edit
};

class AssemblyKey {
  public:
    // A key pressed in the edit with the modifiers `held` down (AssemblyModifier bits). A third
    // key first forgets the two before it (the edit keeps only the modifiers). The key is taken
    // and the held modifiers' boxes are ticked, so that Ctrl+Shift+A gives "Ctrl+Shift+A"; boxes
    // ticked before stay ticked. The Windows keys and the modifier keys themselves add nothing.
    // A key outside the key table (kh_None) shows "None", usage 0.
    void KeyPressed(TKeyboardHookKey key, std::uint8_t held = 0);
    // A modifier box was clicked and is now `checked`.
    void ModifierClicked(AssemblyModifier modifier, bool checked);
    // The text and code handed over on confirm.
    AssemblyKeyResult Confirm() const;
    // Empties the edit, forgets the keys and unchecks the boxes.
    void Clear();

    const std::string& EditText() const { return edit_; }
    bool Checked(AssemblyModifier modifier) const;
    // Bits of the checked boxes (0x01 Ctrl, 0x02 Shift, 0x04 Alt, 0x08 Win).
    std::uint8_t ModifierMask() const { return mask_; }
    // Names of the checked boxes in the order Ctrl, Shift, Alt, Win, joined by "+".
    std::string ModifierText() const;
    int KeyCount() const { return keyCount_; }
    const std::string& KeyText() const { return keyText_; }
    std::uint8_t FirstUsage() const { return firstUsage_; }
    std::uint8_t SecondUsage() const { return secondUsage_; }

  private:
    std::string edit_;
    std::string keyText_;
    int keyCount_ = 0;
    std::uint8_t firstUsage_ = 0;
    std::uint8_t secondUsage_ = 0;
    std::uint8_t mask_ = 0;
};

}  // namespace tkmv
