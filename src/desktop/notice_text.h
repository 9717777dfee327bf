#pragma once

// The text of the desktop notice shown when the mouse's own buttons change its CPI level or
// profile: "CPI 1600, level 2 of 4" and the profile's name ("Game Mode"), in the current
// language. The notice service draws the level's colour as the notice's picture (its body takes
// no colours), so the colour travels beside the text.

#include <functional>
#include <string>
#include <string_view>

#include "image/image.h"

namespace tkmv::desktop {

// The language text of a key in the current language; empty when the language has none (the
// English text is used then). The window passes Languages::LanguageText.
using NoticeTexts = std::function<std::string(std::string_view key)>;

// The keys of the notice's texts. The profile names are the key page's ("Str251".."Str253"); the
// CPI line is new to the language files: "%1" the CPI value, "%2" the level, "%3" the count.
inline constexpr std::string_view kNoticeCpiKey = "NoticeCpi";            // "CPI %1, level %2 of %3"
inline constexpr std::string_view kNoticeCpiValueKey = "NoticeCpiValue";  // "CPI %1"

// What the mouse holds after its own button changed it.
struct MouseNoticeState {
    int cpi = 0;         // the level's CPI value (800); 0: not known
    int level = 0;       // the current level, 1..levelCount; 0: not known
    int levelCount = 0;  // levels in use, 1..8
    Colour colour;       // the level's colour
    int profile = 0;     // 1..3; 0: not known
};

// What the image holds: the current level (the level the mouse reported), its value and colour,
// the levels in use and the profile.
MouseNoticeState NoticeStateOf(const ConfigImage& image);

enum class NoticeCause { CpiLevel, Profile };

struct NoticeText {
    std::string summary;  // the first line, bold in most notice services
    std::string body;     // the second line (may be empty)
    Colour colour;        // the picture: the current level's colour
};

// A CPI level change: the summary is the CPI line, the body the profile's name. A profile change:
// the summary is the profile's name, the body the CPI line of the profile's current level. Parts
// that are not known are left out.
NoticeText FormNotice(NoticeCause cause, const MouseNoticeState& state, const NoticeTexts& texts);

// "#rrggbb".
std::string ColourHex(const Colour& colour);

}  // namespace tkmv::desktop
