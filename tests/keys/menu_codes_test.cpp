/*
 * Checks how menu entry ids become four-byte key codes. MenuItemCode takes an id plus a
 * MenuCodeInputs holding combo mask items, aim level, rapid-fire settings, the I2C flag and
 * profile-switch options. It returns no code when an input is out of range or the entry needs an
 * I2C device. Each case starts from default inputs and its lambda changes only what it tests. The
 * helpers for mask items, profile colours and the eight-digit text form are checked on their own.
 */
#include "keys/menu_codes.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "english_texts.h"

namespace tkmv {
namespace {

using namespace menu;

// set edits a default MenuCodeInputs; code is the expected eight hex digits, empty when
// MenuItemCode gives no code.
struct MenuCase {
    std::string_view label;
    int id;
    std::function<void(MenuCodeInputs&)> set;
    std::string_view code;
};

// The code as eight hex digits; empty for no code.
std::string CodeDigits(const std::optional<KeyCode>& code) {
    return code ? FormatCode(*code) : std::string{};
}

TEST(MenuItemCode, FixedAndLiveCodes) {
    auto none = [](MenuCodeInputs&) {};
    const MenuCase cases[] = {
        {"key off by id 0", Key_None, none, "00000000"},
        {"key off", Key_KeyOff, none, "00000000"},
        {"left", Key_Left, none, "01010000"},
        {"right", Key_Right, none, "01020000"},
        {"led mode", Key_LEDMode, none, "0E000000"},
        {"fire macro off", Key_FireMacroOff, none, "0B8F0000"},
        {"play", Key_PlayPause, none, "0300CD00"},
        {"favorites", Key_WWWFavorites, none, "03022A00"},
        {"desktop", Key_Desktop, none, "02080700"},
        {"wake up", Key_WakeUp, none, "04030000"},
        {"loop", Key_Profile, none, "07000000"},
        {"adjust switch", Key_AdjustXYSwitch, none, "0A010000"},
        // Combo masks from the combo-enable items.
        {"middle, no mask", Key_Middle, none, "01040000"},
        {"middle, item 0x08", Key_Middle, [](auto& in) { in.combo.middle = 4; }, "01040008"},
        {"middle, item 0x80", Key_Middle, [](auto& in) { in.combo.middle = 8; }, "01040080"},
        {"back, item 0x02", Key_B4, [](auto& in) { in.combo.back = 2; }, "01080002"},
        {"forward, item 0x04", Key_B5, [](auto& in) { in.combo.forward = 3; }, "01100004"},
        {"cpi cycle", Key_CPI, [](auto& in) { in.combo.cpiCycle = 1; }, "09000001"},
        {"cpi up", Key_CPII, [](auto& in) { in.combo.cpiUp = 4; }, "09010008"},
        {"cpi down", Key_CPID, [](auto& in) { in.combo.cpiDown = 5; }, "09020010"},
        {"middle, no item", Key_Middle, [](auto& in) { in.combo.middle = -1; }, ""},
        {"middle, item 9", Key_Middle, [](auto& in) { in.combo.middle = 9; }, ""},
        // Aiming level 1..12 gives the CPI table index.
        {"aim level 3", Key_AIM, [](auto& in) { in.aimLevel = 3; }, "05020000"},
        {"aim level 1", Key_AIM, [](auto& in) { in.aimLevel = 1; }, "05000000"},
        {"aim level 12", Key_AIM, [](auto& in) { in.aimLevel = 12; }, "050B0000"},
        {"aim level 0", Key_AIM, [](auto& in) { in.aimLevel = 0; }, ""},
        {"aim level 13", Key_AIM, [](auto& in) { in.aimLevel = 13; }, ""},
        // Rapid fire.
        {"fire 1 defaults", Key_Fire1, none, "0611003C"},
        {"fire 3 defaults", Key_Fire3, none, "061700C8"},
        {"fire 1, 8 x 60", Key_Fire1,
         [](auto& in) {
             // The second byte packs the repeat as 0x10 + repeat - 1, plus 0x80 when continuous (8
             // gives 0x17, 2 continuous 0x91, 16 continuous 0x9F), and the last two bytes hold the
             // delay (60 is 003C).
             in.rapidFire[0] = {8, 60, false};
         },
         "0617003C"},
        {"fire 1, 2 x 60 continuous", Key_Fire1,
         [](auto& in) {
             in.rapidFire[0] = {2, 60, true};
         },
         "0691003C"},
        {"fire 2, 16 x 65535 continuous", Key_Fire2,
         [](auto& in) {
             // Repeat 16 and delay 65535 are the largest accepted; repeat 0 or 17 and delay -1 or
             // 65536 give no code.
             in.rapidFire[1] = {16, 65535, true};
         },
         "069FFFFF"},
        {"fire 2, 1 x 0", Key_Fire2,
         [](auto& in) {
             in.rapidFire[1] = {1, 0, false};
         },
         "06100000"},
        {"fire repeat 0", Key_Fire1, [](auto& in) { in.rapidFire[0].repeat = 0; }, ""},
        {"fire repeat 17", Key_Fire1, [](auto& in) { in.rapidFire[0].repeat = 17; }, ""},
        {"fire delay 65536", Key_Fire3, [](auto& in) { in.rapidFire[2].delay = 65536; }, ""},
        {"fire delay -1", Key_Fire3, [](auto& in) { in.rapidFire[2].delay = -1; }, ""},
        // Recoil suppression key only for an I2C device.
        {"suppression, I2C", Key_FireMacroKey, [](auto& in) { in.devMemI2C = true; }, "1006A0FF"},
        {"suppression, other", Key_FireMacroKey, none, ""},
        // Profile switches on the user's menu.
        {"office", Key_Profile1, none, "07800000"},
        {"game", Key_Profile2, none, "07810000"},
        {"third", Key_Profile3, none, "07820000"},
        {"user menu ignores options", Key_Profile2,
         [](auto& in) {
             // Without engineerComboSlot the options are ignored and only 0x80 plus the profile
             // index appears.
             in.profile.returnToZero = true;
             in.profile.offset = 0x20;
         },
         "07810000"},
        // Profile switches for an engineer combo slot carry the options.
        {"slot, third, colour 4, offset 20", Key_Profile3,
         [](auto& in) {
             // In a combo slot the third byte's high nibble is the colour code (item 3 gives 0x30)
             // and the low 12 bits of bytes three and four hold the offset (0x020), giving 30 20.
             in.engineerComboSlot = true;
             in.profile.offset = 0x20;
             in.profile.profileColorItem[2] = 3;
         },
         "07823020"},
        {"slot, third, rtz + cc", Key_Profile3,
         [](auto& in) {
             in.engineerComboSlot = true;
             in.profile.offset = 0x20;
             in.profile.profileColorItem[2] = 3;
             // Return-to-zero and colour change together raise the second byte from 0x82 to 0xD2.
             in.profile.returnToZero = true;
             in.profile.changeColor = true;
         },
         "07D23020"},
        {"slot, game, fixed colour (default image)", Key_Profile2,
         [](auto& in) {
             in.engineerComboSlot = true;
             in.profile.offset = 0x20;
             // Colour item 10 is the fixed colour 0xF0.
             in.profile.profileColorItem[1] = 10;
             in.profile.returnToZero = true;
             in.profile.changeColor = true;
         },
         "07D1F020"},
        {"slot, sync LED type uses the fixed colour", Key_Profile1,
         [](auto& in) {
             in.engineerComboSlot = true;
             in.profile.profileColorItem[0] = 5;
             // The LED sync type replaces colour item 5 with 0xF0, and the two flags together make
             // the second byte 0xA0.
             in.profile.ledTypeSync = true;
             in.profile.adjustXY = true;
         },
         "07A0F000"},
        {"slot, offset above 0xFF", Key_Profile1,
         [](auto& in) {
             in.engineerComboSlot = true;
             in.profile.offset = 0x1FF;
         },
         "078001FF"},
        {"slot, offset clamped to 0xFFF", Key_Profile1,
         [](auto& in) {
             in.engineerComboSlot = true;
             // 0x5000 clamps to 0xFFF, so with colour item 1 (0x10) the last two bytes are 1F FF.
             in.profile.offset = 0x5000;
             in.profile.profileColorItem[0] = 1;
         },
         "07801FFF"},
        {"slot, colour item 11", Key_Profile1,
         [](auto& in) {
             in.engineerComboSlot = true;
             // Colour item 11 and, below, a negative offset are outside the accepted range and
             // give no code.
             in.profile.profileColorItem[0] = 11;
         },
         ""},
        {"slot, negative offset", Key_Profile1,
         [](auto& in) {
             in.engineerComboSlot = true;
             in.profile.offset = -1;
         },
         ""},
        {"slot, loop has no options", Key_Profile,
         [](auto& in) {
             // The loop entry carries no options even in a combo slot.
             in.engineerComboSlot = true;
             in.profile.returnToZero = true;
         },
         "07000000"},
        // Ids outside the table.
        {"unknown id", 999, none, ""},
        {"tag of a submenu", 7, none, ""},
        {"negative id", -1, none, ""},
    };
    for (const auto& c : cases) {
        MenuCodeInputs in;
        c.set(in);
        EXPECT_EQ(CodeDigits(MenuItemCode(c.id, in)), c.code) << c.label;
    }
}

TEST(MenuItemCode, EntriesAreUniqueAndFixedCodesWellFormed) {
    std::set<int> ids;
    for (const auto& e : MenuEntries()) {
        // Ids must be unique, and FindMenuEntry must return the address of the table's own entry,
        // not a copy.
        EXPECT_TRUE(ids.insert(e.id).second) << e.name;
        EXPECT_EQ(FindMenuEntry(e.id), &e);
        if (e.fixedCode) {
            // A fixed code must come out of MenuItemCode unchanged when every input is at its
            // default.
            EXPECT_EQ(MenuItemCode(e.id, {}), e.fixedCode) << e.name;
        }
    }
    // Id 0 has no table entry, even though MenuItemCode still turns it into the key-off code.
    EXPECT_EQ(ids.size(), 46u);
    EXPECT_EQ(FindMenuEntry(0), nullptr);
}

TEST(MenuItemCode, ComboMaskItems) {
    const std::uint8_t masks[] = {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
    // Item 0 means no mask and item i from 1 to 8 is bit i - 1, so item 4 is 0x08; -1 and 9 give
    // nothing.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(ComboMaskOfItem(i), masks[i]) << i;
    EXPECT_FALSE(ComboMaskOfItem(-1));
    EXPECT_FALSE(ComboMaskOfItem(9));
}

TEST(MenuItemCode, ProfileColorCodes) {
    // Items 0..9 become item << 4 (9 gives 0x90); item 10 is the fixed 0xF0.
    EXPECT_EQ(ProfileColorCode(0), 0x00);
    EXPECT_EQ(ProfileColorCode(9), 0x90);
    EXPECT_EQ(ProfileColorCode(10), 0xF0);
    EXPECT_FALSE(ProfileColorCode(-1));
    EXPECT_FALSE(ProfileColorCode(11));
    // Profile indices run 0..2 (0x80..0x82 above), so 3 and -1 give no switch code.
    EXPECT_FALSE(ProfileSwitchCode(3, {}));
    EXPECT_FALSE(ProfileSwitchCode(-1, {}));
}

TEST(KeyCodeText, FormatAndParse) {
    EXPECT_EQ(FormatCode({0x01, 0x02, 0x00, 0xAB}), "010200AB");
    EXPECT_EQ(ParseCode("1006A0FF"), (KeyCode{0x10, 0x06, 0xA0, 0xFF}));
    // Only exactly eight upper-case hex digits are accepted; short, long, lower-case, non-hex and
    // space-padded text all fail.
    for (std::string_view bad : {"", "0102000", "010200000", "1006a0ff", "0G000000", " 1006A0F"}) {
        EXPECT_FALSE(ParseCode(bad)) << bad;
    }
}

}  // namespace
}  // namespace tkmv
