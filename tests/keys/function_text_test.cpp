#include "keys/function_text.h"

#include <gtest/gtest.h>

#include "english_texts.h"
#include "keys/keyboard_keys.h"
#include "keys/menu_codes.h"

namespace tkmv {
namespace {

using namespace menu;
using Kind = NamedFunction::Kind;

NamedFunction Entry(int id) {
    return {Kind::MenuEntry, id, {}};
}
NamedFunction Coded(Kind kind, std::string_view code) {
    return {kind, 0, *ParseCode(code)};
}

struct FunctionCase {
    std::string_view text;
    std::optional<NamedFunction> function;
};

// First language; device macros at 0200 "Reload", 0240 "Forward", 0260 "Reload", 0280 "A",
// 02A0 "Sniper".
CodeTextContext ContextWithMacros(bool i2c) {
    CodeTextContext ctx = test::EnglishContext();
    ctx.devMemI2C = i2c;
    ctx.deviceMacros = {
        {0x0200, "Reload"}, {0x0240, "Forward"}, {0x0260, "Reload"},
        {0x0280, "A"},      {0x02A0, "Sniper"},
    };
    return ctx;
}

TEST(FunctionOfText, EachKindOfText) {
    const FunctionCase cases[] = {
        // Codes, in either case.
        {"01010000", Coded(Kind::Code, "01010000")},
        {"0b8f00ff", Coded(Kind::Code, "0B8F00FF")},
        // Menu entries by their text; a shared text names the first in menu id order.
        {"Left Key", Entry(Key_Left)},
        {"Forward", Entry(Key_B5)},
        {"Stop", Entry(Key_Stop)},
        {"Backward", Entry(Key_B4)},
        {"Back", Entry(Key_WWWBack)},
        {"DPI Up", Entry(Key_CPII)},
        {"Fire Key1", Entry(Key_Fire1)},
        {"Volume +", Entry(Key_VolumePlus)},
        {"Gun recoil suppression", Entry(Key_FireMacroKey)},
        {"Key Off", Entry(Key_KeyOff)},
        // "Desktop" is the entry, Win+D the same code as a combination.
        {"Desktop", Entry(Key_Desktop)},
        {"Win+D", Coded(Kind::Keyboard, "02080700")},
        // The Home key's usage name is the browser entry's text: the entry wins.
        {"Home", Entry(Key_WWWHome)},
        // ... and by control name.
        {"Key_WWWForward", Entry(Key_WWWForward)},
        {"Key_WWWStop", Entry(Key_WWWStop)},
        {"Key_B5", Entry(Key_B5)},
        // Keyboard combinations.
        {"Ctrl+Shift+A", Coded(Kind::Keyboard, "02030400")},
        {"Shift+Ctrl+A", Coded(Kind::Keyboard, "02030400")},
        {"Ctrl+Shift+B+C", Coded(Kind::Keyboard, "02030506")},
        {"A", Coded(Kind::Keyboard, "02000400")},
        {"Ctrl", Coded(Kind::Keyboard, "02010000")},
        {"Ctrl+Shift+Alt+Win", Coded(Kind::Keyboard, "020F0000")},
        {"Space bar", Coded(Kind::Keyboard, "02002C00")},
        {"Alt+F13", Coded(Kind::Keyboard, "02046800")},
        {"0 (numeric pad)", Coded(Kind::Keyboard, "02006200")},
        {"Browser_Back", Coded(Kind::Keyboard, "0200CA00")},
        {"Left Shift", Coded(Kind::Keyboard, "0200E100")},
        {"A+Win", Coded(Kind::Keyboard, "020004E3")},
        {"Win+Win", Coded(Kind::Keyboard, "0208E300")},
        // Device macros by name; the first of two with one name; menu entries and keys first.
        {"Reload", Coded(Kind::DeviceMacro, "10020000")},
        {"Sniper", Coded(Kind::DeviceMacro, "1002A000")},
        // Nothing.
        {"", std::nullopt},
        {"0101000", std::nullopt},
        {"010100000", std::nullopt},
        {"Ctrl+", std::nullopt},
        {"+A", std::nullopt},
        {"A+B+C", std::nullopt},
        {"Ctrl+Ctrl+A", std::nullopt},
        {"A+Ctrl", std::nullopt},
        {"Ctrl + A", std::nullopt},
        {"User-defined", std::nullopt},
        {"Fire Macro3", std::nullopt},
        {"Key_Assembly", std::nullopt},
        {"Nothing", std::nullopt},
    };
    const CodeTextContext ctx = ContextWithMacros(true);
    for (const FunctionCase& c : cases) {
        EXPECT_EQ(FunctionOfText(c.text, ctx), c.function) << c.text;
    }
    // A name that a menu entry or a key already has names that, not the macro.
    EXPECT_EQ(FunctionOfText("Forward", ctx), Entry(Key_B5));
    EXPECT_EQ(FunctionOfText("A", ctx), Coded(Kind::Keyboard, "02000400"));
    // Macro names are shown, and so taken, only on an I2C mouse.
    EXPECT_EQ(FunctionOfText("Reload", ContextWithMacros(false)), std::nullopt);
}

// Texts in another case name what the same text names; the same spelling wins where two
// names differ only in case, and a text that two such names share names neither.
TEST(FunctionOfText, TextsInAnyCase) {
    const FunctionCase cases[] = {
        {"left key", Entry(Key_Left)},
        {"FORWARD", Entry(Key_B5)},
        {"volume +", Entry(Key_VolumePlus)},
        {"key_wwwforward", Entry(Key_WWWForward)},
        {"HOME", Entry(Key_WWWHome)},
        {"ctrl+shift+a", Coded(Kind::Keyboard, "02030400")},
        {"SHIFT+ctrl+a", Coded(Kind::Keyboard, "02030400")},
        {"a", Coded(Kind::Keyboard, "02000400")},
        {"win+win", Coded(Kind::Keyboard, "0208E300")},
        {"space BAR", Coded(Kind::Keyboard, "02002C00")},
        {"alt+f13", Coded(Kind::Keyboard, "02046800")},
        {"reload", Coded(Kind::DeviceMacro, "10020000")},
        {"SNIPER", Coded(Kind::DeviceMacro, "1002A000")},
        {"ctrl+ctrl+a", std::nullopt},
        {"ctrl+", std::nullopt},
        {"nothing", std::nullopt},
    };
    const CodeTextContext ctx = ContextWithMacros(true);
    for (const FunctionCase& c : cases) {
        EXPECT_EQ(FunctionOfText(c.text, ctx), c.function) << c.text;
    }

    CodeTextContext twins = ContextWithMacros(true);
    twins.deviceMacros = {{0x0200, "Sniper"}, {0x0240, "SNIPER"}, {0x0260, "Sniper"}};
    EXPECT_EQ(FunctionOfText("Sniper", twins), Coded(Kind::DeviceMacro, "10020000"));
    EXPECT_EQ(FunctionOfText("SNIPER", twins), Coded(Kind::DeviceMacro, "10024000"));
    EXPECT_EQ(FunctionOfText("sniper", twins), std::nullopt);
    EXPECT_EQ(FunctionOfText("reload", ContextWithMacros(false)), std::nullopt);
}

TEST(FunctionOfText, EveryMenuEntryIsReachable) {
    const CodeTextContext ctx = test::EnglishContext();
    for (const MenuEntry& e : MenuEntries()) {
        EXPECT_EQ(FunctionOfText(e.name, ctx), Entry(e.id)) << e.name;
        // By text: this entry, or an earlier one with the same text.
        const auto byText = FunctionOfText(test::EnglishText(e.textKey), ctx);
        ASSERT_TRUE(byText) << e.name;
        ASSERT_EQ(byText->kind, Kind::MenuEntry) << e.name;
        EXPECT_LE(byText->menuId, e.id) << e.name;
        EXPECT_EQ(test::EnglishText(FindMenuEntry(byText->menuId)->textKey),
                  test::EnglishText(e.textKey));
    }
}

// Every combination text KeyboardCodeText writes reads back to a code with the same text.
TEST(KeyboardCodeOfText, ReadsBackWhatKeyboardCodeTextWrites) {
    int checked = 0;
    for (int usage = 0x01; usage <= 0xFF; ++usage) {
        const auto u = static_cast<std::uint8_t>(usage);
        if (UsageName(u).empty()) continue;
        for (int mods = 0; mods <= 0x0F; ++mods) {
            for (std::uint8_t second : {std::uint8_t{0x00}, std::uint8_t{0x04}}) {
                const KeyCode code{0x02, static_cast<std::uint8_t>(mods), u, second};
                const std::string text = KeyboardCodeText(code);
                const auto back = KeyboardCodeOfText(text);
                ASSERT_TRUE(back) << text;
                EXPECT_EQ(KeyboardCodeText(*back), text);
                // Both Windows keys read "Win", which is the modifier while no key came yet.
                if (usage != 0xE3 && usage != 0xE7) {
                    EXPECT_EQ(*back, code) << text;
                }
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 100 * 32);
}

}  // namespace
}  // namespace tkmv
