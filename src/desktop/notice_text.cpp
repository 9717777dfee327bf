/*
 * Builds the two-line desktop notice shown after the mouse changes its own CPI level or profile.
 * NoticeStateOf reads the current level, its CPI value and colour, the number of levels in use and
 * the profile from the config image. FormNotice turns that state into a CPI line and a profile
 * name, and the cause decides which of the two leads. Each text is looked up through the language
 * callback, falls back to English, and has its arguments placed by Fill.
 */
#include "desktop/notice_text.h"

#include <cstdio>
#include <vector>

namespace tkmv::desktop {
namespace {

std::string Text(const NoticeTexts& texts, std::string_view key, std::string_view english) {
    // An empty callback and an empty answer both fall back to the English text.
    std::string text = texts ? texts(key) : std::string();
    return text.empty() ? std::string(english) : text;
}

// Puts the arguments in place of "%1".."%9" (a "%" before anything else stays as it is).
std::string Fill(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
            pattern[i + 1] <= '9') {
            // Example: "%2" gives n = 1, the second argument. A placeholder past the end of the
            // arguments, such as "%4" with three arguments, is dropped along with its digit.
            const std::size_t n = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (n < args.size()) out += args[n];
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string CpiLine(const MouseNoticeState& s, const NoticeTexts& texts) {
    // A CPI of 0 or less means unknown, so the line is left out.
    if (s.cpi <= 0) return {};
    // The "level of count" form needs a level within 1..levelCount. Otherwise only the value is
    // shown, as in "CPI 800".
    if (s.levelCount >= 1 && s.level >= 1 && s.level <= s.levelCount)
        return Fill(Text(texts, kNoticeCpiKey, "CPI %1, level %2 of %3"),
                    {std::to_string(s.cpi), std::to_string(s.level), std::to_string(s.levelCount)});
    return Fill(Text(texts, kNoticeCpiValueKey, "CPI %1"), {std::to_string(s.cpi)});
}

std::string ProfileName(int profile, const NoticeTexts& texts) {
    static constexpr std::string_view kKeys[] = {"Str251", "Str252", "Str253"};
    static constexpr std::string_view kEnglish[] = {"Office Mode", "Game Mode", "Third Mode"};
    // A profile outside 1..kProfileCount is unknown and gives an empty name.
    if (profile < 1 || profile > kProfileCount) return {};
    const auto i = static_cast<std::size_t>(profile - 1);
    return Text(texts, kKeys[i], kEnglish[i]);
}

}  // namespace

MouseNoticeState NoticeStateOf(const ConfigImage& image) {
    MouseNoticeState state;
    state.levelCount = CpiLevelCountOf(image.CPISteps());
    // CurrentCPI is zero-based, so 0 becomes level 1. A level out of range leaves level, cpi and
    // colour at their unknown defaults.
    const int level = image.CurrentCPI() + 1;
    if (level >= 1 && level <= kCpiLevelCount) {
        state.level = level;
        state.cpi = CpiValueOfIndex(image.CpiLevelIndex(level));
        state.colour = image.CpiColour(level);
    }
    // Profile values up to 2 are shifted up by one (0 becomes 1); anything else leaves the profile
    // unknown (0).
    if (image.Profile() <= 2) state.profile = image.Profile() + 1;
    return state;
}

NoticeText FormNotice(NoticeCause cause, const MouseNoticeState& state, const NoticeTexts& texts) {
    NoticeText notice;
    notice.colour = state.colour;
    std::string cpi = CpiLine(state, texts);
    std::string profile = ProfileName(state.profile, texts);
    // Example: a level change with CPI unknown first keeps the CPI line in front. That line is
    // empty, so the second swap moves "Game Mode" into the summary and leaves the body empty.
    if (cause == NoticeCause::Profile) std::swap(cpi, profile);
    // The summary is never empty while anything is known.
    if (cpi.empty()) std::swap(cpi, profile);
    notice.summary = std::move(cpi);
    notice.body = std::move(profile);
    return notice;
}

std::string ColourHex(const Colour& colour) {
    char text[8];
    // Eight bytes hold "#rrggbb" and the terminator. Each component is printed as two lowercase
    // hex digits.
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.r, colour.g, colour.b);
    return text;
}

}  // namespace tkmv::desktop
