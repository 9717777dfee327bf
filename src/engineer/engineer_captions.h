// The engineer page's caption table: 144 ids, each with an English text and, where the page was
// designed with one, a Chinese text. A Simplified Chinese system shows the Chinese texts (the
// English one where there is none); every other system the English texts. The table also says
// which ids give the items of the page's choice boxes and the captions of its controls.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tkmv {

inline constexpr int kEngineerCaptionCount = 144;

enum class EngineerCaptionSet { English, Chinese };

struct EngineerCaption {
    const char* english;
    const char* chinese;  // empty where the page was designed without one
};

// The entry of `id` (0..143).
const EngineerCaption& EngineerCaptionEntry(int id);
// The text of `id` in `set`; the English text where the Chinese one is missing; empty for an id
// outside the table.
std::string EngineerCaptionText(int id, EngineerCaptionSet set);
// The set for a system locale name ("zh_CN", "zh-Hans-SG", "en_US"...): Chinese for Simplified
// Chinese, English otherwise.
EngineerCaptionSet EngineerCaptionSetForLocale(std::string_view localeName);

// A control captioned from the table (object name and id).
struct EngineerCaptionedControl {
    const char* control;
    int id;
};
const std::vector<EngineerCaptionedControl>& EngineerCaptionedControls();

// The ids of a choice box's items, in item order; empty for a box the table does not fill.
std::vector<int> EngineerComboItemIds(std::string_view control);

}  // namespace tkmv
