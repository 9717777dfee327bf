/*
 * Gives the tests an in-memory table from text keys to the first language's strings. EnglishText
 * reads it with a string_view key, and EnglishContext puts that lookup into an otherwise default
 * CodeTextContext. Tests can then compare decoded texts with literal English, and a missing key
 * reads back as an empty string, just as a missing translation does.
 */
#pragma once

// The first language's texts for the keys the key code texts use, as a lookup for the tests.

#include <map>
#include <string>
#include <string_view>

#include "keys/code_text.h"

namespace tkmv::test {

// The transparent std::less<> comparator lets find take a string_view without building a
// std::string. The function-local static is built once and shared by every test.
inline const std::map<std::string, std::string, std::less<>>& EnglishTexts() {
    static const std::map<std::string, std::string, std::less<>> texts{
        {"Str205", "User-defined"},
        {"Str210", "Left Key"},
        {"Str211", "Right Key"},
        {"Str212", "Middle Key"},
        {"Str213", "Backward"},
        {"Str214", "Forward"},
        {"Str221", "DPI Cycle"},
        {"Str222", "DPI Up"},
        {"Str223", "DPI Down"},
        {"Str231", "Fire Key1"},
        {"Str232", "Fire Key2"},
        {"Str233", "Fire Key3"},
        {"Str241", "Turn Off"},
        {"Str242", "Sleep"},
        {"Str243", "Wake Up"},
        {"Str251", "Office Mode"},
        {"Str252", "Game Mode"},
        {"Str253", "Third Mode"},
        {"Str254", "KB Switch Loop"},
        {"Str260", "Aiming Key"},
        {"Str261", "LED Mode"},
        {"Str262", "LED Switch"},
        {"Str263", "Button Effect Switch"},
        {"Str264", "Report Rate"},
        {"Str265", "Gun recoil suppression"},
        {"Str266", "Exit gun recoil suppression"},
        {"Str268", "Adjust(X,Y)"},
        {"Str269", "Adjust XY Switch"},
        {"Str270", "Play/Pause"},
        {"Str271", "Stop"},
        {"Str272", "Previous Track"},
        {"Str273", "Next Track"},
        {"Str274", "Volume +"},
        {"Str275", "Volume -"},
        {"Str276", "Mute"},
        {"Str277", "Key Off"},
        {"Str280", "Home"},
        {"Str281", "Search"},
        {"Str282", "Back"},
        {"Str283", "Forward"},
        {"Str284", "Stop"},
        {"Str285", "Refresh"},
        {"Str286", "Favorites"},
        {"Str290", "My Computer"},
        {"Str291", "Calculator"},
        {"Str292", "E-Mail"},
        {"Str293", "Desktop"},
        {"Str600", "AKM Fire"},
        {"Str601", "M16A4 Fire"},
        {"Str602", "M416 Fire"},
        {"Str603", "UMP9 Fire"},
        {"Str604", "SCAR-L Fire"},
        {"Str605", "5.56mm Fire"},
        {"Str606", "7.62mm Fire"},
    };
    return texts;
}

inline std::string EnglishText(std::string_view key) {
    const auto it = EnglishTexts().find(key);
    // A key that is not in the table gives an empty string, so tests can tell when a code's text
    // key is missing.
    return it == EnglishTexts().end() ? std::string{} : it->second;
}

inline CodeTextContext EnglishContext() {
    CodeTextContext ctx;
    // Only the text lookup is set; devMemI2C, rapid-fire settings, the fire-macro file and device
    // macros keep their defaults until a test changes them.
    ctx.text = EnglishText;
    return ctx;
}

}  // namespace tkmv::test
