/*
 * Tests AssemblyKey, the state behind a dialog that builds a keyboard code from pressed keys and
 * ticked modifier boxes. Each scenario is a list of Step values that Act replays in order on a
 * fresh AssemblyKey. Confirm then yields a result whose text and code are compared with the
 * expected edit text and with the code formatted as eight hex digits. The cases fix the rules: two
 * keys make a pair, a third key starts a new pair while the ticked boxes stay, held modifiers tick
 * boxes, modifier keys pressed alone add nothing, and Clear resets every part.
 */
#include "keys/assembly_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tkmv {
namespace {

using K = TKeyboardHookKey;
using M = AssemblyModifier;

// One user action in the dialog.
struct Step {
    // The kind decides which of the other fields Act reads: key for Key and HeldKey, modifier for
    // Check and Uncheck, held only for HeldKey, and none for Clear.
    enum Kind { Key, HeldKey, Check, Uncheck, Clear } kind;
    K key = K::kh_None;
    // The Ctrl default is only a filler for the steps that are not Check or Uncheck, which never
    // read it.
    M modifier = M::Ctrl;
    std::uint8_t held = 0;
};
Step Press(K k) {
    return {Step::Key, k};
}
// A key pressed with modifiers held down.
Step PressHeld(K k, std::uint8_t held) {
    // M::Ctrl is only a positional filler so that the brace list reaches held; a HeldKey step
    // never reads the modifier.
    return {Step::HeldKey, k, M::Ctrl, held};
}
// These held-mask bits line up with the modifier byte of the expected codes. For example, kCtrl |
// kShift gives 0x03, as in "02030400" for Ctrl+Shift+A.
constexpr std::uint8_t kCtrl = 0x01, kShift = 0x02, kAlt = 0x04, kWin = 0x08;
Step Check(M m) {
    return {Step::Check, K::kh_None, m};
}
Step Uncheck(M m) {
    return {Step::Uncheck, K::kh_None, m};
}
Step ClearBox() {
    return {Step::Clear};
}

// Steps are applied strictly in list order because AssemblyKey keeps state between calls: the same
// keys in another order give another pair, as the third-key cases show.
void Act(AssemblyKey& a, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        switch (s.kind) {
            case Step::Key:
                a.KeyPressed(s.key);
                break;
            case Step::HeldKey:
                a.KeyPressed(s.key, s.held);
                break;
            case Step::Check:
                a.ModifierClicked(s.modifier, true);
                break;
            case Step::Uncheck:
                a.ModifierClicked(s.modifier, false);
                break;
            case Step::Clear:
                a.Clear();
                break;
        }
    }
}

// what labels a failing case, edit is the expected edit text and result text, and code is the
// expected FormatCode output.
struct Scenario {
    const char* what;
    std::vector<Step> steps;
    std::string edit;
    std::string code;
};

TEST(AssemblyKey, ActionsGiveEditTextAndCode) {
    const Scenario cases[] = {
        {"nothing", {}, "", "00000000"},
        {"one key", {Press(K::kh_A)}, "A", "02000400"},
        {"two keys", {Press(K::kh_A), Press(K::kh_B)}, "A+B", "02000405"},
        {"a third key starts a new pair",
         {Press(K::kh_A), Press(K::kh_B), Press(K::kh_D)},
         "D",
         "02000700"},
        {"a new pair keeps the modifiers",
         {Check(M::Ctrl), Press(K::kh_A), Press(K::kh_B), Press(K::kh_D)},
         "Ctrl+D",
         "02010700"},
        {"a fourth key is the second of the new pair",
         {Press(K::kh_A), Press(K::kh_B), Press(K::kh_D), Press(K::kh_E)},
         "D+E",
         "02000708"},
        {"Ctrl and Shift, then A",
         {Check(M::Ctrl), Check(M::Shift), Press(K::kh_A)},
         "Ctrl+Shift+A",
         "02030400"},
        {"Shift unchecked again",
         {Check(M::Ctrl), Check(M::Shift), Press(K::kh_A), Uncheck(M::Shift)},
         "Ctrl+A",
         "02010400"},
        {"the leading modifier unchecked",
         {Check(M::Ctrl), Press(K::kh_A), Uncheck(M::Ctrl)},
         "A",
         "02000400"},
        {"the only modifier unchecked", {Check(M::Alt), Uncheck(M::Alt)}, "", "00000000"},
        {"a middle modifier unchecked",
         {Check(M::Ctrl), Check(M::Alt), Check(M::Win), Press(K::kh_A), Uncheck(M::Alt)},
         "Ctrl+Win+A",
         "02090400"},
        // Modifiers held down while a key is pressed tick their boxes.
        {"Ctrl+Shift+A pressed", {PressHeld(K::kh_A, kCtrl | kShift)}, "Ctrl+Shift+A", "02030400"},
        {"a key held with Shift", {PressHeld(K::kh_A, kShift)}, "Shift+A", "02020400"},
        {"a held key after a box keeps the box",
         {Check(M::Ctrl), PressHeld(K::kh_A, kShift)},
         "Ctrl+Shift+A",
         "02030400"},
        {"a held modifier already ticked", {Check(M::Alt), PressHeld(K::kh_A, kAlt)}, "Alt+A",
         "02040400"},
        {"a second key held with Alt", {Press(K::kh_A), PressHeld(K::kh_B, kAlt)}, "Alt+A+B",
         "02040405"},
        {"a held third key forgets the pair and ticks",
         {Press(K::kh_A), Press(K::kh_B), PressHeld(K::kh_C, kShift)},
         "Shift+C",
         "02020600"},
        {"Win held", {PressHeld(K::kh_A, kWin)}, "Win+A", "02080400"},
        {"a modifier key alone ticks nothing",
         {PressHeld(K::kh_LControl, kCtrl), PressHeld(K::kh_LShift, kCtrl | kShift)},
         "",
         "00000000"},
        {"the boxes still untick a held modifier",
         {PressHeld(K::kh_A, kCtrl | kShift), Uncheck(M::Shift)},
         "Ctrl+A",
         "02010400"},
        {"Win only", {Check(M::Win)}, "Win", "02080000"},
        {"the Windows keys add nothing", {Press(K::kh_LWIN), Press(K::kh_RWIN)}, "", "00000000"},
        {"the modifier keys themselves add nothing",
         {Press(K::kh_LShift), Press(K::kh_RControl), Press(K::kh_Alt), Press(K::kh_RAlt)},
         "",
         "00000000"},
        {"boxes read in the order Ctrl, Shift, Alt, Win",
         {Press(K::kh_A), Check(M::Win), Check(M::Alt), Check(M::Ctrl)},
         "Ctrl+Alt+Win+A",
         "020D0400"},
        {"a box checked after two keys",
         {Press(K::kh_A), Press(K::kh_B), Check(M::Shift)},
         "Shift+A+B",
         "02020405"},
        {"a cleared key is forgotten",
         {Press(K::kh_A), ClearBox(), Check(M::Ctrl)},
         "Ctrl",
         "02010000"},
        {"clear unchecks the boxes",
         {Check(M::Ctrl), Check(M::Win), Press(K::kh_A), ClearBox(), Press(K::kh_B)},
         "B",
         "02000500"},
        {"a key outside the table", {Press(K::kh_None)}, "None", "02000000"},
        {"a key outside the table, then A",
         {Press(K::kh_None), Press(K::kh_A)},
         "None+A",
         "02000004"},
        {"a key without a usage", {Press(K::kh_Launch_App1)}, "Launch_App1", "02000000"},
        {"F13 and a keypad key",
         {Press(K::kh_F13), Press(K::kh_Numpad0)},
         "F13+0 (numeric pad)",
         "02006862"},
        {"a media key uses the mouse's own usage",
         {Check(M::Alt), Press(K::kh_Volume_Up)},
         "Alt+Volume_Up",
         "0204C500"},
    };
    // A new AssemblyKey for each case keeps the keys and boxes of one scenario from leaking into
    // the next.
    for (const Scenario& c : cases) {
        AssemblyKey a;
        Act(a, c.steps);
        // Confirm is called before EditText is read, and both are expected to agree with the same
        // edit string, so confirming must not change the visible text.
        const AssemblyKeyResult r = a.Confirm();
        EXPECT_EQ(a.EditText(), c.edit) << c.what;
        EXPECT_EQ(r.text, c.edit) << c.what;
        // FormatCode is expected to write uppercase hex, as "0204C500" in the media-key case
        // shows.
        EXPECT_EQ(FormatCode(r.code), c.code) << c.what;
    }
}

// After Shift, A, B and D, only D is left, at usage 0x07. The second usage goes back to 0, so no
// part of the old pair survives in the key fields.
TEST(AssemblyKey, ThirdKeyLeavesOnlyItsOwnUsage) {
    AssemblyKey a;
    Act(a, {Check(M::Shift), Press(K::kh_A), Press(K::kh_B), Press(K::kh_D)});
    EXPECT_EQ(a.KeyCount(), 1);
    EXPECT_EQ(a.KeyText(), "D");
    EXPECT_EQ(a.FirstUsage(), 0x07);
    EXPECT_EQ(a.SecondUsage(), 0);
}

TEST(AssemblyKey, ClearResetsEveryPart) {
    AssemblyKey a;
    Act(a, {Check(M::Ctrl), Check(M::Win), Press(K::kh_A), Press(K::kh_B), ClearBox()});
    EXPECT_EQ(a.EditText(), "");
    EXPECT_EQ(a.KeyCount(), 0);
    EXPECT_EQ(a.KeyText(), "");
    EXPECT_EQ(a.ModifierText(), "");
    EXPECT_EQ(a.ModifierMask(), 0);
    EXPECT_EQ(a.FirstUsage(), 0);
    EXPECT_EQ(a.SecondUsage(), 0);
    // Clear must untick every box, including ones ticked by hand such as Ctrl and Win here.
    for (M m : {M::Ctrl, M::Shift, M::Alt, M::Win}) EXPECT_FALSE(a.Checked(m));
}

}  // namespace
}  // namespace tkmv
