/*
 * Keeps the assembly-key edit's state: a modifier mask, up to two typed keys with their usages,
 * and the edit text built from them. KeyPressed appends keys and folds newly held modifiers into
 * the text, ModifierClicked inserts or cuts a modifier name, and Confirm turns the text, mask and
 * usages into a keyboard KeyCode; Clear resets all of it.
 */
#include "keys/assembly_key.h"

namespace tkmv {
namespace {

using K = TKeyboardHookKey;

// Fixes the order ModifierText lists checked boxes in, whatever order they were ticked.
constexpr AssemblyModifier kModifierOrder[] = {AssemblyModifier::Ctrl, AssemblyModifier::Shift,
                                               AssemblyModifier::Alt, AssemblyModifier::Win};

// Keys that never join the combination: the Windows keys, and Shift, Ctrl and Alt themselves
// (their own press always arrives with the modifier held).
bool ModifierKey(K key) {
    switch (key) {
        case K::kh_LWIN:
        case K::kh_RWIN:
        case K::kh_Shift:
        case K::kh_Control:
        case K::kh_Alt:
        case K::kh_LShift:
        case K::kh_RShift:
        case K::kh_LControl:
        case K::kh_RControl:
        case K::kh_LAlt:
        case K::kh_RAlt:
            return true;
        default:
            return false;
    }
}

// Adds '+' only when both sides have text: ("", "A") gives "A", ("Ctrl", "A") gives "Ctrl+A".
std::string Joined(const std::string& front, std::string_view back) {
    if (front.empty()) return std::string(back);
    if (back.empty()) return front;
    return front + "+" + std::string(back);
}

// Removes the first occurrence of `part`; the text stays as it is when there is none.
void EraseFirst(std::string& text, const std::string& part) {
    const auto at = text.find(part);
    if (at != std::string::npos) text.erase(at, part.size());
}

}  // namespace

std::string_view AssemblyModifierName(AssemblyModifier modifier) {
    switch (modifier) {
        case AssemblyModifier::Ctrl:
            return "Ctrl";
        case AssemblyModifier::Shift:
            return "Shift";
        case AssemblyModifier::Alt:
            return "Alt";
        case AssemblyModifier::Win:
            return "Win";
    }
    return {};
}

bool AssemblyKey::Checked(AssemblyModifier modifier) const {
    return (mask_ & static_cast<std::uint8_t>(modifier)) != 0;
}

std::string AssemblyKey::ModifierText() const {
    std::string text;
    for (AssemblyModifier m : kModifierOrder) {
        if (Checked(m)) text = Joined(text, AssemblyModifierName(m));
    }
    return text;
}

void AssemblyKey::KeyPressed(TKeyboardHookKey key, std::uint8_t held) {
    // A third key starts over: with Ctrl ticked, A, B, C ends as "Ctrl+C". The reset runs before
    // the modifier-key test, so a Shift press after two keys also clears them.
    if (keyCount_ >= 2) {
        keyText_.clear();
        firstUsage_ = 0;
        secondUsage_ = 0;
        keyCount_ = 0;
        edit_ = ModifierText();
    }
    if (ModifierKey(key)) return;
    const std::string_view name = KeyName(key);
    const std::uint8_t usage = UsageOfKey(key);
    if (keyCount_ == 0) {
        keyText_ = std::string(name);
        firstUsage_ = usage;
    } else {
        keyText_ += "+" + std::string(name);
        secondUsage_ = usage;
    }
    ++keyCount_;
    // Only the low four bits count, and only those not yet in the mask: with Ctrl ticked and held
    // 0x03, ticked is 0x02 (Shift).
    const std::uint8_t ticked = held & 0x0F & static_cast<std::uint8_t>(~mask_);
    if (ticked != 0) {
        // Newly held modifiers: the edit reads as the boxes do, in their order.
        mask_ |= ticked;
        edit_ = Joined(ModifierText(), keyText_);
        return;
    }
    edit_ = edit_.empty() ? std::string(name) : edit_ + "+" + std::string(name);
}

void AssemblyKey::ModifierClicked(AssemblyModifier modifier, bool checked) {
    const auto bit = static_cast<std::uint8_t>(modifier);
    if (checked) {
        mask_ |= bit;
        edit_ = Joined(ModifierText(), keyText_);
        return;
    }
    mask_ &= static_cast<std::uint8_t>(~bit);
    if (edit_.empty()) return;
    const std::string name(AssemblyModifierName(modifier));
    // A leading name is cut with its following '+' ("Ctrl+A" becomes "A"), or empties the edit
    // when it is the whole text; elsewhere it is cut with its preceding '+' ("Ctrl+Shift+A"
    // becomes "Ctrl+A").
    if (edit_.rfind(name, 0) == 0) {
        if (edit_ == name) {
            edit_.clear();
        } else {
            EraseFirst(edit_, name + "+");
        }
    } else {
        EraseFirst(edit_, "+" + name);
    }
}

AssemblyKeyResult AssemblyKey::Confirm() const {
    // An empty edit confirms an all-zero code, whatever the mask and usages hold.
    if (edit_.empty()) return {edit_, KeyCode{}};
    return {edit_, KeyCode{code_type::kKeyboard, mask_, firstUsage_, secondUsage_}};
}

void AssemblyKey::Clear() {
    edit_.clear();
    keyText_.clear();
    keyCount_ = 0;
    firstUsage_ = 0;
    secondUsage_ = 0;
    mask_ = 0;
}

}  // namespace tkmv
