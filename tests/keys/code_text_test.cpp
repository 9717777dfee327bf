/*
 * Tests the decoding of four-byte key codes into display text, and the helpers that build and read
 * fire-preset codes and the fire-macro file. Most tests build a CodeTextContext from the English
 * lookup and then change one field, such as rapid-fire settings, the fire-macro list, device
 * macros or the I2C flag. Each test checks the text that CodeText returns together with the
 * optional side reports fireContinue and profileColor. An empty expected text means the code names
 * nothing. ParseCode results are fed straight to CodeText, and a text that does not parse is
 * expected to give empty text as well.
 */
#include "keys/code_text.h"

#include <gtest/gtest.h>

#include <vector>

#include "english_texts.h"

namespace tkmv {
namespace {

using test::EnglishContext;
using test::EnglishText;

// This dereferences without a check, so it is only used with literal texts that parse; an invalid
// text here would be undefined behaviour, not a test failure.
KeyCode Code(std::string_view text) {
    return *ParseCode(text);
}

struct TextCase {
    std::string_view code;
    std::string_view text;
};

// Decoding with the first language, the rapid-fire defaults (2 x 60, 4 x 120, 8 x 200), no
// fire-macro file and no I2C device.
TEST(CodeText, DecodingRules) {
    // A code text is eight uppercase hex digits, type then three parameter bytes. The last cases
    // show that lowercase digits, a letter O and wrong lengths do not parse.
    const TextCase cases[] = {
        {"00000000", "Key Off"},
        {"01010000", "Left Key"},
        {"01020000", "Right Key"},
        // Middle, back and forward whatever P2 and P3 hold.
        {"01040008", "Middle Key"},
        {"0104FF00", "Middle Key"},
        {"01080002", "Backward"},
        {"011000FF", "Forward"},
        // Left or right with parameters, other button bits.
        {"01010002", ""},
        {"01020100", ""},
        {"01030000", ""},
        {"01200000", ""},
        // Aiming key whatever its level.
        {"05020000", "Aiming Key"},
        {"05FFFFFF", "Aiming Key"},
        {"0E000000", "LED Mode"},
        {"0E000001", ""},
        {"08000000", "LED Switch"},
        {"08010000", "Button Effect Switch"},
        {"08020000", ""},
        {"0C000000", "Report Rate"},
        {"0C000100", ""},
        {"1006A0FF", "Gun recoil suppression"},
        {"1070A0FF", "Gun recoil suppression"},
        {"09000000", "DPI Cycle"},
        {"09010008", "DPI Up"},
        {"09020002", "DPI Down"},
        {"09030000", ""},
        // Rapid fire against the defaults.
        {"0611003C", "Fire Key1"},
        {"06130078", "Fire Key2"},
        {"061700C8", "Fire Key3"},
        {"0691003C", "Fire Key1"},
        {"0601003C", "Fire Key1"},  // bit 4 of P1 is not compared
        {"0617003C", ""},
        {"06120064", ""},
        {"04010000", "Turn Off"},
        {"04020000", "Sleep"},
        {"04030000", "Wake Up"},
        {"04040000", ""},
        {"04010001", ""},
        // Consumer, desktop and adjust codes.
        {"0300CD00", "Play/Pause"},
        {"0300B700", "Stop"},
        {"0300B600", "Previous Track"},
        {"0300B500", "Next Track"},
        {"0300E900", "Volume +"},
        {"0300EA00", "Volume -"},
        {"0300E200", "Mute"},
        {"03022300", "Home"},
        {"03022100", "Search"},
        {"03022400", "Back"},
        {"03022500", "Forward"},
        {"03022600", "Stop"},
        {"03022700", "Refresh"},
        {"03022A00", "Favorites"},
        {"03019400", "My Computer"},
        {"03019200", "Calculator"},
        {"03018A00", "E-Mail"},
        {"0300CD01", ""},
        {"03000000", ""},
        {"02080700", "Desktop"},
        {"0A000000", "Adjust(X,Y)"},
        {"0A010000", "Adjust XY Switch"},
        {"0A020000", ""},
        {"0B8F0000", "Exit gun recoil suppression"},
        // Keyboard codes.
        {"02000000", "User-defined"},
        {"02010000", "Ctrl"},
        {"02002C00", "Space bar"},
        {"02000004", "A"},
        {"02030506", "Ctrl+Shift+B+C"},
        {"020F0400", "Ctrl+Shift+Alt+Win+A"},
        {"02080701", "Win+D+"},
        {"0208070A", "Win+D+G"},
        {"0200E300", "Win"},
        {"0200E100", "Left Shift"},
        {"0204C300", "Alt+Media_Play_Pause"},
        {"02003200", "User-defined"},
        {"02010032", "Ctrl+"},
        {"02F00000", "User-defined"},  // modifier bits above 0x08 name nothing
        // Fire-macro presets without the fire-macro file.
        {"0B000100", "AKM Fire"},
        {"0B100108", "AKM Fire"},
        {"0B010100", "M16A4 Fire"},
        {"0B120102", "M416 Fire"},
        {"0B030100", "UMP9 Fire"},
        {"0B140100", "SCAR-L Fire"},
        {"0B050100", "5.56mm Fire"},
        {"0B150200", "5.56mm Fire"},
        {"0B070300", "7.62mm Fire"},
        {"0B170208", "7.62mm Fire"},
        {"0B050300", ""},
        {"0B060100", ""},
        {"0B000200", ""},
        {"0B8F0100", ""},
        // Profile switches.
        {"07000000", "KB Switch Loop"},
        {"07000505", "KB Switch Loop"},
        {"07800000", "Office Mode"},
        {"07810000", "Game Mode"},
        {"07820000", "Third Mode"},
        {"07D1F020", "Game Mode"},
        {"07880000", "Office Mode"},  // bits 3..6 of P1 are ignored
        {"07830000", ""},
        {"07070000", ""},
        {"07010000", ""},
        // Device macros without an I2C device.
        {"10020000", ""},
        // Types without a meaning.
        {"0D000000", ""},
        {"0F000000", ""},
        {"FF000000", ""},
        // Texts that are not codes.
        {"", ""},
        {"0101", ""},
        {"010100000", ""},
        {"0300cd00", ""},
        {"01O10000", ""},
    };
    const CodeTextContext ctx = EnglishContext();
    for (const auto& c : cases) {
        const std::optional<KeyCode> code = ParseCode(c.code);
        // A text that does not parse is compared as empty, so the invalid-text rows expect "".
        EXPECT_EQ(code ? CodeText(*code, ctx).text : std::string{}, c.text) << c.code;
    }
}

// keys holds the three rapid-fire settings, updatedKey is the one-based fire key whose continuous
// flag is expected in fireContinue (none when nothing should be reported), and continuous is that
// flag.
struct RapidFireCase {
    std::string_view label;
    std::array<RapidFireSetting, 3> keys;
    bool suppress;
    std::string_view code;
    std::string_view text;
    std::optional<int> updatedKey;
    bool continuous;
};

// In these cases, P1 0x17 with delay 0x3C matches the setting {8, 60}, and 0x12 with 0x64 matches
// {3, 100}. Adding 0x80 to P1 turns the reported continuous flag on. When keys 1 and 2 both match,
// key 1 is the one reported.
TEST(CodeText, RapidFireMatchReportsTheContinuousFlag) {
    const std::array<RapidFireSetting, 3> oneAndTwoEqual{{{8, 60}, {8, 60}, {3, 100}}};
    const std::array<RapidFireSetting, 3> onlyThird{{{2, 60}, {4, 120}, {8, 60}}};
    const RapidFireCase cases[] = {
        {"first of two equal keys wins", oneAndTwoEqual, false, "0617003C", "Fire Key1", 1, false},
        {"continuous bit", oneAndTwoEqual, false, "0697003C", "Fire Key1", 1, true},
        {"third key", onlyThird, false, "0697003C", "Fire Key3", 3, true},
        {"key 3 after two others", oneAndTwoEqual, false, "06120064", "Fire Key3", 3, false},
        {"suppressed", oneAndTwoEqual, true, "0697003C", "Fire Key1", std::nullopt, false},
        {"no match", onlyThird, false, "06120064", "", std::nullopt, false},
        {"delay differs", onlyThird, false, "0617003D", "", std::nullopt, false},
    };
    for (const auto& c : cases) {
        CodeTextContext ctx = EnglishContext();
        ctx.rapidFire = c.keys;
        // With suppression on, the text is still found but fireContinue is expected to stay empty.
        ctx.suppressContinuousUpdate = c.suppress;
        const CodeTextResult r = CodeText(Code(c.code), ctx);
        EXPECT_EQ(r.text, c.text) << c.label;
        ASSERT_EQ(r.fireContinue.has_value(), c.updatedKey.has_value()) << c.label;
        if (c.updatedKey) {
            EXPECT_EQ(r.fireContinue->fireKey, *c.updatedKey) << c.label;
            EXPECT_EQ(r.fireContinue->continuous, c.continuous) << c.label;
        }
        // Rapid-fire codes must never produce a profile colour report.
        EXPECT_FALSE(r.profileColor) << c.label;
    }
}

struct ProfileColorCase {
    std::string_view code;
    std::string_view text;
    std::optional<ProfileColorUpdate> update;
};

// As traced from the cases, the low bits of P1 pick the profile (0xD1 and 0xC1 give 1, 0x82 gives
// 2), and the high nibble of P2 picks the item. 0x0, 0x3 and 0x9 map to themselves and 0xF maps to
// item 10. 07000000 is the switch loop and reports no colour.
TEST(CodeText, ProfileSwitchReportsTheColourChoice) {
    const ProfileColorCase cases[] = {
        {"07D1F020", "Game Mode", ProfileColorUpdate{1, 10}},
        {"07823020", "Third Mode", ProfileColorUpdate{2, 3}},
        {"07800000", "Office Mode", ProfileColorUpdate{0, 0}},
        {"0781901F", "Game Mode", ProfileColorUpdate{1, 9}},
        // Colour nibbles 10..14 name no item of the choice: it is left alone.
        {"07C1A000", "Game Mode", std::nullopt},
        {"0782E000", "Third Mode", std::nullopt},
        {"07000000", "KB Switch Loop", std::nullopt},
        {"07830000", "", std::nullopt},
    };
    const CodeTextContext ctx = EnglishContext();
    for (const auto& c : cases) {
        const CodeTextResult r = CodeText(Code(c.code), ctx);
        EXPECT_EQ(r.text, c.text) << c.code;
        ASSERT_EQ(r.profileColor.has_value(), c.update.has_value()) << c.code;
        if (c.update) {
            EXPECT_EQ(r.profileColor->profile, c.update->profile) << c.code;
            EXPECT_EQ(r.profileColor->item, c.update->item) << c.code;
        }
        // Profile switches must never produce a rapid-fire report.
        EXPECT_FALSE(r.fireContinue) << c.code;
    }
}

TEST(CodeText, FireMacroFileNamesReplaceThePresets) {
    CodeTextContext ctx = EnglishContext();
    // Value-initialised, so every entry not set below holds the all-zero code.
    FireMacroList list{};
    list[1] = Code("0B120300");
    list[2] = Code("0B120308");  // same first three bytes as entry 2
    list[4] = Code("0B000100");
    list[9] = Code("0B8F0000");
    // Once a file is set, its entries replace the built-in preset names: "0B0501FF" is a preset
    // code but is not in the file, so it names nothing.
    ctx.fireMacroFile = list;
    const TextCase cases[] = {
        {"0B120300", "Fire Macro3"},  // the highest matching number wins
        {"0B120302", "Fire Macro3"},  // the combo mask is not compared
        {"0B000108", "Fire Macro5"},
        {"0B0501FF", ""},  // a preset code missing from the file names nothing
        {"0B8F0000", "Exit gun recoil suppression"},  // the exact code comes first
        {"0B000000", ""},  // empty entries hold 00 00 00, never a gun key
    };
    for (const auto& c : cases) EXPECT_EQ(CodeText(Code(c.code), ctx).text, c.text) << c.code;
}

TEST(CodeText, DeviceMacroNamesByStartAddress) {
    CodeTextContext ctx = EnglishContext();
    // Two macros share start 0x0230, so the lookup order for duplicates is fixed.
    ctx.deviceMacros = {{0x0200, "Jump"}, {0x0230, "Run"}, {0x0230, "Run again"}, {0x06A0, "Gun"}};
    // Without devMemI2C, even a code whose address is listed decodes to empty text.
    const TextCase withoutDevice[] = {{"10020000", ""}, {"10023000", ""}};
    for (const auto& c : withoutDevice)
        EXPECT_EQ(CodeText(Code(c.code), ctx).text, c.text) << c.code;

    ctx.devMemI2C = true;
    // P1 and P2 form the start address: "10023000" looks up 0x0230 and "1006A000" looks up 0x06A0.
    // P3 is not compared, as "10020001" still gives "Jump".
    const TextCase cases[] = {
        {"10020000", "Jump"},
        {"10023000", "Run again"},  // the last of several matches wins
        {"10024000", ""},
        {"10020001", "Jump"},
        {"1006A0FF", "Gun recoil suppression"},  // the fixed code comes first
        {"1006A000", "Gun"},
    };
    for (const auto& c : cases) EXPECT_EQ(CodeText(Code(c.code), ctx).text, c.text) << c.code;
}

TEST(CodeText, MissingLanguageTextsGiveEmptyText) {
    CodeTextContext ctx;
    // This lookup hides only the fire-key and user-defined texts, so the codes that use them lose
    // their names while other texts stay.
    ctx.text = [](std::string_view key) {
        return key == "Str231" || key == "Str205" ? std::string{} : EnglishText(key);
    };
    EXPECT_EQ(CodeText(Code("0611003C"), ctx).text, "");
    EXPECT_EQ(CodeText(Code("02000000"), ctx).text, "");
    EXPECT_EQ(CodeText(Code("01010000"), ctx).text, "Left Key");

    // Without a text function, every translated name is empty, but keyboard key names and device
    // macro names come from elsewhere and still appear.
    ctx.text = nullptr;
    EXPECT_EQ(CodeText(Code("01010000"), ctx).text, "");
    EXPECT_EQ(CodeText(Code("02010004"), ctx).text, "Ctrl+A");  // key names are not translated
    ctx.devMemI2C = true;
    ctx.deviceMacros = {{0x0200, "Jump"}};
    EXPECT_EQ(CodeText(Code("10020000"), ctx).text, "Jump");
}

// Every menu entry decodes back to its own text.
TEST(CodeText, MenuCodesDecodeToTheirEntryText) {
    // Both values of the engineer combo slot are run, so every menu code must decode back in
    // either layout.
    for (bool comboSlot : {false, true}) {
        MenuCodeInputs in;
        in.devMemI2C = true;
        in.engineerComboSlot = comboSlot;
        in.combo = {4, 2, 2, 1, 5, 8};
        in.aimLevel = 7;
        in.rapidFire = {{{3, 50, true}, {5, 500, false}, {15, 4094, true}}};
        in.profile = {true, true, true, 0x2AB, {9, 10, 0}, false};

        CodeTextContext ctx = EnglishContext();
        ctx.devMemI2C = true;
        // The context must hold the same rapid-fire settings as the inputs, because the fire-key
        // menu codes are decoded by matching against them.
        ctx.rapidFire = in.rapidFire;
        for (const auto& e : MenuEntries()) {
            const std::optional<KeyCode> menuCode = MenuItemCode(e.id, in);
            ASSERT_TRUE(menuCode) << e.name;
            const std::string code = FormatCode(*menuCode);
            // Every menu entry is expected to decode back to the English text of its own text key.
            EXPECT_EQ(CodeText(*menuCode, ctx).text, EnglishText(e.textKey))
                << e.name << " " << code;
        }
    }
}

TEST(FirePresets, CodesAndNames) {
    // An empty string stands for a preset, keep flag and stage count that FirePresetCode rejects.
    const auto codeText = [](int preset, bool keep, int stages) {
        const std::optional<KeyCode> c = FirePresetCode(preset, keep, stages);
        return c ? FormatCode(*c) : std::string();
    };
    EXPECT_EQ(codeText(1, false, 1), "0B000100");
    // keep adds 0x10 to P1: preset 5 gives 0x04 without it and 0x14 with it.
    EXPECT_EQ(codeText(5, true, 1), "0B140100");
    EXPECT_EQ(codeText(6, false, 2), "0B050200");
    EXPECT_EQ(codeText(7, true, 2), "0B170200");
    EXPECT_EQ(codeText(7, false, 3), "0B070300");
    for (auto [preset, stages] : {std::pair{1, 2}, {6, 3}, {7, 4}, {7, 0}, {0, 1}, {8, 1}}) {
        EXPECT_EQ(codeText(preset, false, stages), "") << preset << " " << stages;
    }
    // Every first three bytes the presets can make name their preset, whatever the last byte
    // (the gun-key mask), and no others name one.
    int named = 0;
    // Every P1 byte is combined with stage counts 0 to 4, and the last byte p1 * 7 varies so that
    // the gun-key mask is shown to play no part.
    for (int p1 = 0; p1 < 256; ++p1) {
        for (int stages = 0; stages < 5; ++stages) {
            const KeyCode c{0x0B, static_cast<std::uint8_t>(p1), static_cast<std::uint8_t>(stages),
                            static_cast<std::uint8_t>(p1 * 7)};
            if (!FirePresetTextKey(c).empty()) ++named;
        }
    }
    // Each named prefix is counted once with and once without the 0x10 keep bit, hence twice the
    // number of valid preset and stage pairs.
    EXPECT_EQ(named, 2 * (5 + 2 + 3));
    EXPECT_EQ(FirePresetTextKey(KeyCode{0x0B, 0x05, 0x02, 0x00}), "Str605");
    EXPECT_EQ(FirePresetTextKey(KeyCode{0x0B, 0x17, 0x03, 0x3F}), "Str606");
    EXPECT_EQ(FirePresetTextKey(KeyCode{0x0B, 0x06, 0x00, 0x00}), "");
    // The same bytes with type 0x0C name nothing, so the type byte must be 0x0B.
    EXPECT_EQ(FirePresetTextKey(KeyCode{0x0C, 0x05, 0x02, 0x00}), "");
}

TEST(FireMacroFile, OnlyFortyBytesAreAccepted) {
    std::vector<std::uint8_t> bytes(40, 0);
    // Bytes 8 to 10 are the first three bytes of the third four-byte entry, which is index 2 of
    // the list.
    bytes[8] = 0x0B;
    bytes[9] = 0x12;
    bytes[10] = 0x03;
    const auto list = ParseFireMacroFile(bytes);
    ASSERT_TRUE(list);
    // The fourth byte of the entry is also expected to come from the file; it is zero here.
    EXPECT_EQ((*list)[2], (KeyCode{0x0B, 0x12, 0x03, 0x00}));
    EXPECT_EQ((*list)[0], (KeyCode{}));
    for (std::size_t size : {0u, 4u, 39u, 41u, 80u}) {
        // Any size other than 40, including 0 and the multiple 80, gives no list.
        EXPECT_FALSE(ParseFireMacroFile(std::vector<std::uint8_t>(size, 0x0B))) << size;
    }
}

}  // namespace
}  // namespace tkmv
