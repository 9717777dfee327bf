/*
 * Turns the slot codes of all profiles and the combination keys of a ConfigImage into text through
 * KeyCodeText, and returns those texts by 1-based index. Reads outside the ranges hand back one
 * shared empty string instead of failing.
 */
#include "image/key_code_texts.h"

namespace tkmv {

namespace {
// Has static lifetime, so the reference Slot or Combo returns for a bad index stays valid after
// the call.
const std::string kEmpty;
}

void KeyCodeTexts::Clear() {
    for (auto& row : profile)
        for (auto& t : row) t.clear();
    for (auto& t : combo) t.clear();
}

const std::string& KeyCodeTexts::Slot(int p, int s) const {
    if (p < 1 || p > kProfileCount || s < 1 || s > kSlotsPerProfile) return kEmpty;
    return profile[p - 1][s - 1];
}

const std::string& KeyCodeTexts::Combo(int c) const {
    if (c < 1 || c > kComboKeyCount) return kEmpty;
    return combo[c - 1];
}

void BuildKeyCodeTexts(const ConfigImage& image, KeyCodeTexts& texts) {
    texts.Clear();
    for (int s = 1; s <= kSlotsPerProfile; ++s) {
        for (int p = 1; p <= kProfileCount; ++p) {
            texts.profile[p - 1][s - 1] = KeyCodeText(image.SlotCode(p, s));
        }
    }
    for (int c = 1; c <= kComboKeyCount; ++c) texts.combo[c - 1] = KeyCodeText(image.ComboKey(c));
}

KeyCodeTexts MakeKeyCodeTexts(const ConfigImage& image) {
    KeyCodeTexts texts;
    BuildKeyCodeTexts(image, texts);
    return texts;
}

}  // namespace tkmv
