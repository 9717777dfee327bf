/*
 * Checks the key-position tables. Evdev codes, and native X11 codes (evdev plus 8), are looked up
 * by place to keyboard-hook keys. Each key carries a usage and a name, which MappedEvdevCodes,
 * KeyOfEvdevCode, KeyOfNativeScanCode, UsageOfKey and KeyName expose together. Coverage is checked
 * both ways: every mapped code must give a named key, and every nonzero usage in the key table
 * must be reachable from some mapped code. A fixed table pins the positions of a US keyboard, and
 * a final set lists codes that give no key at all.
 */
#include "keys/scan_codes.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <set>

namespace tkmv {
namespace {

using K = TKeyboardHookKey;

// Collects the usages reached from mapped codes, then walks every key index below
// kKeyboardHookKeyCount. A key counts as covered when any mapped code gives the same usage, not
// necessarily that key, so keys sharing a usage need only one position between them.
TEST(ScanCodes, EveryUsageOfTheKeyTableIsReachable) {
    std::set<int> reachable;
    for (int code : MappedEvdevCodes()) {
        const auto key = KeyOfEvdevCode(code);
        // ASSERT stops the test at the first listed code that does not resolve, so the empty
        // optional is never dereferenced.
        ASSERT_TRUE(key.has_value()) << code;
        reachable.insert(UsageOfKey(*key));
    }
    for (int i = 0; i < kKeyboardHookKeyCount; ++i) {
        const auto key = static_cast<K>(i);
        // Keys with usage 0 are skipped. KEY_CALC gives kh_Launch_App2 with usage 0, so a mapped
        // key can still have no usage.
        if (UsageOfKey(key) == 0) continue;
        EXPECT_TRUE(reachable.count(UsageOfKey(key)))
            << KeyName(key) << " usage " << int(UsageOfKey(key)) << " has no key position";
    }
}

TEST(ScanCodes, MappedPositionsGiveNamedKeys) {
    for (int code : MappedEvdevCodes()) {
        const auto key = KeyOfEvdevCode(code);
        ASSERT_TRUE(key.has_value()) << code;
        EXPECT_NE(*key, K::kh_None) << code;
        EXPECT_FALSE(KeyName(*key).empty()) << code;
    }
}

struct PositionCase {
    int code;
    K key;
    int usage;
};

// Each row ties an evdev code to its key and usage, sampling rows at their ends. Digit usages step
// by one from 0x1E for 1 to 0x26 for 9, with 0 last at 0x27. F1 to F12 run from 0x3A to 0x45,
// while F13 to F24 form a separate block starting at 0x68.
TEST(ScanCodes, UsKeyboardPositions) {
    const PositionCase cases[] = {
        // Letter rows, left to right.
        {KEY_Q, K::kh_Q, 0x14},
        {KEY_W, K::kh_W, 0x1A},
        {KEY_P, K::kh_P, 0x13},
        {KEY_A, K::kh_A, 0x04},
        {KEY_L, K::kh_L, 0x0F},
        {KEY_Z, K::kh_Z, 0x1D},
        {KEY_M, K::kh_M, 0x10},
        // Digit row: 1..9 then 0.
        {KEY_1, K::kh_1, 0x1E},
        {KEY_9, K::kh_9, 0x26},
        {KEY_0, K::kh_0, 0x27},
        // Punctuation.
        {KEY_MINUS, K::kh_OEM_Minus, 0x2D},
        {KEY_EQUAL, K::kh_OEM_Plus, 0x2E},
        {KEY_LEFTBRACE, K::kh_OEM_4, 0x2F},
        {KEY_RIGHTBRACE, K::kh_OEM_6, 0x30},
        {KEY_BACKSLASH, K::kh_OEM_5, 0x31},
        {KEY_SEMICOLON, K::kh_OEM_1, 0x33},
        {KEY_APOSTROPHE, K::kh_OEM_7, 0x34},
        {KEY_GRAVE, K::kh_OEM_3, 0x35},
        {KEY_COMMA, K::kh_OEM_Comma, 0x36},
        {KEY_DOT, K::kh_OEM_Period, 0x37},
        {KEY_SLASH, K::kh_OEM_2, 0x38},
        // Function keys, both blocks.
        {KEY_F1, K::kh_F1, 0x3A},
        {KEY_F10, K::kh_F10, 0x43},
        {KEY_F11, K::kh_F11, 0x44},
        {KEY_F12, K::kh_F12, 0x45},
        {KEY_F13, K::kh_F13, 0x68},
        {KEY_F24, K::kh_F24, 0x73},
        // Modifiers keep their side.
        {KEY_LEFTCTRL, K::kh_LControl, 0xE0},
        {KEY_LEFTSHIFT, K::kh_LShift, 0xE1},
        {KEY_LEFTALT, K::kh_LAlt, 0xE2},
        {KEY_LEFTMETA, K::kh_LWIN, 0xE3},
        {KEY_RIGHTCTRL, K::kh_RControl, 0xE4},
        {KEY_RIGHTSHIFT, K::kh_RShift, 0xE5},
        {KEY_RIGHTALT, K::kh_RAlt, 0xE6},
        {KEY_RIGHTMETA, K::kh_RWIN, 0xE7},
        {KEY_COMPOSE, K::kh_APPS, 0x65},
        // Navigation.
        {KEY_ESC, K::kh_Escape, 0x29},
        {KEY_ENTER, K::kh_Return, 0x28},
        {KEY_SYSRQ, K::kh_Snapshot, 0x46},
        {KEY_PAUSE, K::kh_Pause, 0x48},
        {KEY_INSERT, K::kh_Insert, 0x49},
        {KEY_HOME, K::kh_Home, 0x4A},
        {KEY_PAGEUP, K::kh_Prior, 0x4B},
        {KEY_DELETE, K::kh_Delete, 0x4C},
        {KEY_END, K::kh_End, 0x4D},
        {KEY_PAGEDOWN, K::kh_Next, 0x4E},
        {KEY_RIGHT, K::kh_Right, 0x4F},
        {KEY_LEFT, K::kh_Left, 0x50},
        {KEY_DOWN, K::kh_Down, 0x51},
        {KEY_UP, K::kh_Up, 0x52},
        // Keypad.
        {KEY_NUMLOCK, K::kh_Numlock, 0x53},
        {KEY_KPSLASH, K::kh_Divide, 0x54},
        {KEY_KPASTERISK, K::kh_Multiply, 0x55},
        {KEY_KPMINUS, K::kh_Subtract, 0x56},
        {KEY_KPPLUS, K::kh_Add, 0x57},
        {KEY_KPENTER, K::kh_Separator, 0x58},
        {KEY_KP1, K::kh_Numpad1, 0x59},
        {KEY_KP9, K::kh_Numpad9, 0x61},
        {KEY_KP0, K::kh_Numpad0, 0x62},
        {KEY_KPDOT, K::kh_Decimal, 0x63},
        // Media and browser keys.
        {KEY_MUTE, K::kh_Volume_Mute, 0xC4},
        {KEY_VOLUMEUP, K::kh_Volume_Up, 0xC5},
        {KEY_PLAYPAUSE, K::kh_Media_Play_Pause, 0xC3},
        {KEY_BACK, K::kh_Browser_Back, 0xCA},
        {KEY_HOMEPAGE, K::kh_Browser_Home, 0xC9},
        {KEY_MAIL, K::kh_Launch_Mail, 0xC7},
        {KEY_CALC, K::kh_Launch_App2, 0x00},
    };
    for (const auto& c : cases) {
        const auto key = KeyOfEvdevCode(c.code);
        ASSERT_TRUE(key.has_value()) << "evdev " << c.code;
        EXPECT_EQ(*key, c.key) << "evdev " << c.code;
        EXPECT_EQ(UsageOfKey(*key), c.usage) << "evdev " << c.code;
    }
}

TEST(ScanCodes, KeysAreTakenByPlaceNotByLabel) {
    // A French keyboard labels the key at the US "Q" place "A" (X11 key code 24, evdev 16). The
    // mouse must replay the usage that key sends, 0x14, which the key table names "Q".
    const auto azertyA = KeyOfNativeScanCode(24);
    ASSERT_TRUE(azertyA.has_value());
    EXPECT_EQ(UsageOfKey(*azertyA), 0x14);
    EXPECT_EQ(KeyName(*azertyA), "Q");
    // And its "Q" sits at the US "A" place (X11 38).
    const auto azertyQ = KeyOfNativeScanCode(38);
    ASSERT_TRUE(azertyQ.has_value());
    EXPECT_EQ(UsageOfKey(*azertyQ), 0x04);
    EXPECT_EQ(KeyName(*azertyQ), "A");
}

TEST(ScanCodes, CodesWithoutAKey) {
    // Native 0 and 1 lie below the offset of 8, 8 itself is evdev 0, 94 and 93 are positions
    // without a key, and 100000 lies beyond any table; each must give no key.
    for (unsigned native : {0u, 1u, 8u, 86u + 8u /* ISO key left of Z */, 85u + 8u, 100000u}) {
        EXPECT_FALSE(KeyOfNativeScanCode(native).has_value()) << native;
    }
    // Negative, zero, KEY_MAX and far out-of-range values give no key, and so do real evdev codes
    // that have no place in the table.
    for (int code :
         {0, -1, KEY_102ND, KEY_RO, KEY_KPEQUAL, KEY_POWER, KEY_PRINT, KEY_MAX, 100000}) {
        EXPECT_FALSE(KeyOfEvdevCode(code).has_value()) << code;
    }
    // Native is evdev plus 8, so KEY_ESC (1) arrives as 9.
    EXPECT_EQ(KeyOfNativeScanCode(KEY_ESC + 8), K::kh_Escape);
    EXPECT_EQ(KeyOfNativeScanCode(KEY_CLEAR + 8), K::kh_Clear);
}

}  // namespace
}  // namespace tkmv
