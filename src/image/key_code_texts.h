#pragma once

// The 45 key code texts: each profile slot and each combination key as 8 upper-case hex digits,
// byte 0 first. The key views turn them into key names.

#include <array>
#include <string>

#include "image/image.h"

namespace tkmv {

struct KeyCodeTexts {
    // profile[p - 1][s - 1] for profile p = 1..3, slot s = 1..12.
    std::array<std::array<std::string, kSlotsPerProfile>, kProfileCount> profile;
    // combo[c - 1] for combination key c = 1..9.
    std::array<std::string, kComboKeyCount> combo;

    void Clear();
    // Text of slot s of profile p; empty for indexes outside 1..3 / 1..12.
    const std::string& Slot(int p, int s) const;
    // Text of combination key c; empty for an index outside 1..9.
    const std::string& Combo(int c) const;
};

// Empties the texts, then fills the 36 slot texts from the profile sections and the 9
// combination key texts from 127 + 4 (c - 1) of the in-memory image.
void BuildKeyCodeTexts(const ConfigImage& image, KeyCodeTexts& texts);
KeyCodeTexts MakeKeyCodeTexts(const ConfigImage& image);

}  // namespace tkmv
