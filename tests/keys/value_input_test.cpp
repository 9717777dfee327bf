/*
 * Checks the text rules behind the macro editor's inputs: CorrectValue turns whatever a numeric
 * edit holds into text inside that edit's range, AcceptsChar filters single typed characters,
 * LimitMacroName trims a name to eight UTF-16 units, and KeyEventText formats a key event line.
 * Correction is also checked to be idempotent, because the corrected text is set back into the
 * edit and triggers another correction.
 */
#include "keys/value_input.h"

#include <gtest/gtest.h>

#include <string>

namespace tkmv {
namespace {

using K = TKeyboardHookKey;
using V = ValueEdit;

// One row: which edit, the text it holds after typing or pasting, and the text it must show after
// correction.
struct CorrectionCase {
    V edit;
    const char* typed;
    const char* shown;
};

TEST(ValueInput, CorrectionOnEveryChange) {
    // Out-of-range values clamp to the nearest bound, and empty or all-zero low values become the
    // minimum. In-range text keeps its form, so "007" stays while "000" becomes "1". Refused
    // characters are removed before clamping: "12a3" becomes "123", and "20-0" becomes "200",
    // which then clamps to 127.
    const CorrectionCase cases[] = {
        // Delay: 1..65535.
        {V::Delay, "70000", "65535"},
        {V::Delay, "65535", "65535"},
        {V::Delay, "65536", "65535"},
        {V::Delay, "", "1"},
        {V::Delay, "0", "1"},
        {V::Delay, "000", "1"},
        {V::Delay, "1", "1"},
        {V::Delay, "250", "250"},
        {V::Delay, "007", "007"},
        {V::Delay, "99999999999999999999999", "65535"},
        {V::Delay, "12a3", "123"},  // pasted text loses what cannot be typed
        {V::Delay, "-5", "5"},
        // Repeat count: 1..254.
        {V::Repeat, "0", "1"},
        {V::Repeat, "", "1"},
        {V::Repeat, "999", "254"},
        {V::Repeat, "254", "254"},
        {V::Repeat, "255", "254"},
        {V::Repeat, "1", "1"},
        {V::Repeat, "17", "17"},
        // X and Y: -128..127, a lone "-" stays.
        {V::PointerMove, "-", "-"},
        {V::PointerMove, "", "0"},
        {V::PointerMove, "-200", "-128"},
        {V::PointerMove, "-129", "-128"},
        {V::PointerMove, "-128", "-128"},
        {V::PointerMove, "300", "127"},
        {V::PointerMove, "128", "127"},
        {V::PointerMove, "127", "127"},
        {V::PointerMove, "0", "0"},
        {V::PointerMove, "-0", "-0"},
        {V::PointerMove, "-5", "-5"},
        // A "-" after the first character is dropped: the edit always holds a number or "-".
        {V::PointerMove, "12-", "12"},
        {V::PointerMove, "1-2", "12"},
        {V::PointerMove, "--5", "-5"},
        {V::PointerMove, "--", "-"},
        {V::PointerMove, "-1-2-", "-12"},
        {V::PointerMove, "20-0", "127"},
        {V::PointerMove, "-99999999999999999", "-128"},
        {V::PointerMove, "x", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CorrectValue(c.edit, c.typed), c.shown)
            << "edit " << static_cast<int>(c.edit) << " text \"" << c.typed << "\"";
    }
}

TEST(ValueInput, CorrectedTextsStayAsTheyAre) {
    // A second correction changes nothing, so setting the corrected text back into the edit (which
    // is a change again) ends there.
    for (V edit : {V::Delay, V::PointerMove, V::Repeat}) {
        for (const char* text : {"", "-", "0", "12-", "70000", "-200", "300", "42", "--7", "a"}) {
            // For example, "-200" in an X or Y edit becomes "-128", and correcting "-128" again
            // must give "-128".
            const std::string once = CorrectValue(edit, text);
            EXPECT_EQ(CorrectValue(edit, once), once) << text;
        }
    }
}

TEST(ValueInput, TypedCharacters) {
    struct Case {
        char32_t c;
        bool delay;  // the delay and repeat edits
        bool move;   // the X and Y edits
    };
    // Backspace passes in every edit and "-" only in the X and Y edits. Only ASCII digits count as
    // digits, so U+0661 is refused.
    const Case cases[] = {
        {U'0', true, true},        {U'9', true, true},   {U'\b', true, true},  {U'-', false, true},
        {U'+', false, false},      {U'a', false, false}, {U' ', false, false}, {U'.', false, false},
        {U'\u0661', false, false},  // an Arabic-Indic digit
    };
    for (const auto& c : cases) {
        // The delay and repeat edits share the delay column.
        EXPECT_EQ(AcceptsChar(V::Delay, c.c), c.delay) << static_cast<unsigned>(c.c);
        EXPECT_EQ(AcceptsChar(V::Repeat, c.c), c.delay) << static_cast<unsigned>(c.c);
        EXPECT_EQ(AcceptsChar(V::PointerMove, c.c), c.move) << static_cast<unsigned>(c.c);
    }
}

TEST(ValueInput, MacroNameTakesAtMostEightUnits) {
    struct Case {
        std::u16string typed;
        std::u16string kept;
    };
    // Nine units become eight by dropping the last one, unless that would split a surrogate pair.
    // "1234567" plus an emoji is nine units with the pair at units 8 and 9, so both go and seven
    // remain. After "123456" the pair sits at units 7 and 8 and stays, while "x" goes. A lone high
    // surrogate at unit 8 is dropped too.
    const Case cases[] = {
        {u"", u""},
        {u"Macro", u"Macro"},
        {u"12345678", u"12345678"},
        {u"123456789", u"12345678"},
        {u"\u5de8\u96c6\u5b9a\u7fa9\u540d\u7a31\u5de8\u96c6\u5b9a",
         u"\u5de8\u96c6\u5b9a\u7fa9\u540d\u7a31\u5de8\u96c6"},
        // A character outside the basic plane takes two units and is not cut in half.
        {u"1234567\U0001F600", u"1234567"},
        {u"123456\U0001F600x", u"123456\U0001F600"},
        {u"1234567\xD83D", u"1234567"},
    };
    for (const auto& c : cases) EXPECT_EQ(LimitMacroName(c.typed), c.kept);
}

TEST(ValueInput, KeyEventText) {
    struct Case {
        K key;
        KeyEventKind kind;
        const char* text;
    };
    // Each text is the key's name, then CODE: and four hex digits whose first byte is 82 for a
    // press and 02 for a release.
    const Case cases[] = {
        {K::kh_A, KeyEventKind::Press, "A CODE:8204"},
        {K::kh_A, KeyEventKind::Release, "A CODE:0204"},
        {K::kh_F24, KeyEventKind::Press, "F24 CODE:8273"},
        {K::kh_Media_Play_Pause, KeyEventKind::Release, "Media_Play_Pause CODE:02C3"},
        {K::kh_Numpad5, KeyEventKind::Press, "5 (numeric pad) CODE:825D"},
        {K::kh_None, KeyEventKind::Press, "None CODE:8200"},
        {K::kh_Launch_App2, KeyEventKind::Release, "Launch_App2 CODE:0200"},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyEventText(c.key, c.kind), c.text);
}

}  // namespace
}  // namespace tkmv
