/*
 * Checks the keyboard key table in three directions: Windows virtual-key number to key, key to
 * display name and HID usage byte, and usage byte back to a name. The virtual-key map is checked
 * to be one-to-one over 0..255. Every key with a usage must read back under its own name, except
 * the generic modifiers and the Windows keys.
 */
#include "keys/keyboard_keys.h"

#include <gtest/gtest.h>

#include <set>

namespace tkmv {
namespace {

using K = TKeyboardHookKey;

// The virtual key is an int so numbers outside a byte can be tried too.
struct VirtualKeyCase {
    int virtualKey;
    K key;
};

TEST(KeyboardKeys, VirtualKeyMapsToKey) {
    // Besides the listed codes, unassigned numbers inside 0..255 and any number outside that
    // range, negative or huge, must give kh_None.
    const VirtualKeyCase cases[] = {
        {0x41, K::kh_A},
        {0x5A, K::kh_Z},
        {0x30, K::kh_0},
        {0x39, K::kh_9},
        {0x0D, K::kh_Return},
        {0x08, K::kh_Back},
        {0x0C, K::kh_Clear},
        {0x10, K::kh_Shift},
        {0x11, K::kh_Control},
        {0x12, K::kh_Alt},
        {0x2C, K::kh_Snapshot},
        {0x5B, K::kh_LWIN},
        {0x5C, K::kh_RWIN},
        {0x60, K::kh_Numpad0},
        {0x6C, K::kh_Separator},
        {0x6F, K::kh_Divide},
        {0x70, K::kh_F1},
        {0x87, K::kh_F24},
        {0xA0, K::kh_LShift},
        {0xA5, K::kh_RAlt},
        {0xBA, K::kh_OEM_1},
        {0xBF, K::kh_OEM_2},
        {0xDE, K::kh_OEM_7},
        {0xDF, K::kh_OEM_8},
        {0xBB, K::kh_OEM_Plus},
        {0xBE, K::kh_OEM_Period},
        {0xA6, K::kh_Browser_Back},
        {0xB3, K::kh_Media_Play_Pause},
        {0xB7, K::kh_Launch_App2},
        {0xFF, K::kh_255},
        // Unlisted and impossible codes.
        {0x00, K::kh_None},
        {0x07, K::kh_None},
        {0x2B, K::kh_None},
        {0x88, K::kh_None},
        {0xE0, K::kh_None},
        {-1, K::kh_None},
        {256, K::kh_None},
        {100000, K::kh_None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyOfVirtualKey(c.virtualKey), c.key) << "virtual key " << c.virtualKey;
    }
}

TEST(KeyboardKeys, EveryKeyButThreeHasItsOwnVirtualKey) {
    std::set<K> reached;
    // Scans every byte value; a second virtual key reaching an already seen key fails the insert,
    // so the map is one-to-one.
    for (int vk = 0; vk < 256; ++vk) {
        const K key = KeyOfVirtualKey(vk);
        if (key != K::kh_None) {
            EXPECT_TRUE(reached.insert(key).second) << "vk " << vk;
        }
    }
    // None, Demo and the keypad Return have no virtual key.
    EXPECT_EQ(reached.size(), static_cast<std::size_t>(kKeyboardHookKeyCount - 3));
    EXPECT_FALSE(reached.contains(K::kh_Demo));
    EXPECT_FALSE(reached.contains(K::kh_Return_KP));
}

struct KeyCase {
    K key;
    std::string_view name;
    std::uint8_t usage;
};

TEST(KeyboardKeys, NameAndUsage) {
    // Keys without a usage (Demo, OEM_8, Launch_App1) report 0, Ctrl and Left Ctrl share 0xE0,
    // kh_Return_KP has no name, and the casts to 145 and 255 check that values outside the
    // enumeration give an empty name and usage 0.
    const KeyCase cases[] = {
        {K::kh_None, "None", 0},
        {K::kh_Demo, "Demo", 0},
        {K::kh_255, "255", 0},
        {K::kh_Back, "Backspace", 0x2A},
        {K::kh_Clear, "Clear", 0x9C},
        {K::kh_Return, "Enter", 0x28},
        {K::kh_Shift, "Shift", 0xE1},
        {K::kh_Control, "Ctrl", 0xE0},
        {K::kh_Alt, "Alt", 0xE2},
        {K::kh_Space, "Space bar", 0x2C},
        {K::kh_Prior, "Page Up", 0x4B},
        {K::kh_Right, "Right Arrow", 0x4F},
        {K::kh_Select, "Select", 0x77},
        {K::kh_Help, "Help", 0x75},
        {K::kh_LWIN, "Left Windows", 0xE3},
        {K::kh_RWIN, "Right Windows", 0xE7},
        {K::kh_APPS, "Applications", 0x65},
        {K::kh_Numpad0, "0 (numeric pad)", 0x62},
        {K::kh_Numpad1, "1 (numeric pad)", 0x59},
        {K::kh_Numpad9, "9 (numeric pad)", 0x61},
        {K::kh_Add, "Add (numeric pad)", 0x57},
        {K::kh_Separator, "Separator (numeric pad)", 0x58},
        {K::kh_Decimal, "Decimal (numeric pad)", 0x63},
        {K::kh_F1, "F1", 0x3A},
        {K::kh_F12, "F12", 0x45},
        {K::kh_F13, "F13", 0x68},
        {K::kh_F24, "F24", 0x73},
        {K::kh_Numlock, "Num Lock", 0x53},
        {K::kh_Scroll, "Scroll Lock", 0x47},
        {K::kh_RShift, "Right Shift", 0xE5},
        {K::kh_LControl, "Left Ctrl", 0xE0},
        {K::kh_RControl, "Right Ctrl", 0xE4},
        {K::kh_A, "A", 0x04},
        {K::kh_Z, "Z", 0x1D},
        {K::kh_0, "0", 0x27},
        {K::kh_1, "1", 0x1E},
        {K::kh_9, "9", 0x26},
        {K::kh_OEM_3, "OEM_3", 0x35},
        {K::kh_OEM_8, "OEM_8", 0},
        {K::kh_OEM_Minus, "OEM_Minus", 0x2D},
        {K::kh_Browser_Refresh, "Browser_Refresh", 0xCD},
        {K::kh_Browser_Home, "Browser_Home", 0xC9},
        {K::kh_Volume_Down, "Volume_Down", 0xC6},
        {K::kh_Media_Next_Track, "Media_Next_Track", 0xC0},
        {K::kh_Launch_Mail, "Launch_Mail", 0xC7},
        {K::kh_Launch_Media_Select, "Launch_Media_Select", 0xD1},
        {K::kh_Launch_App1, "Launch_App1", 0},
        {K::kh_Return_KP, "", 0},
        // A value outside the enumeration.
        {static_cast<K>(145), "", 0},
        {static_cast<K>(255), "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyName(c.key), c.name) << static_cast<int>(c.key);
        EXPECT_EQ(UsageOfKey(c.key), c.usage) << static_cast<int>(c.key);
    }
}

struct UsageCase {
    std::uint8_t usage;
    std::string_view name;
};

TEST(KeyboardKeys, UsageNames) {
    // Both Windows usages read back as "Win" and the generic Shift, Ctrl and Alt usages as their
    // left-hand names, so a typed key does not always come back under its own name.
    const UsageCase cases[] = {
        {0xE3, "Win"},
        {0xE7, "Win"},
        // The generic modifiers read back as their left-hand keys.
        {0xE1, "Left Shift"},
        {0xE0, "Left Ctrl"},
        {0xE2, "Left Alt"},
        {0xE5, "Right Shift"},
        {0xE6, "Right Alt"},
        {0x04, "A"},
        {0x27, "0"},
        {0x62, "0 (numeric pad)"},
        {0x2C, "Space bar"},
        {0x9C, "Clear"},
        {0x58, "Separator (numeric pad)"},
        {0xC0, "Media_Next_Track"},
        {0xCE, "Browser_Favorites"},
        {0xD1, "Launch_Media_Select"},
        // Usages no key reaches.
        {0x00, ""},
        {0x01, ""},
        {0x32, ""},
        {0xCF, ""},
        {0xD0, ""},
        {0xE8, ""},
        {0xFF, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(UsageName(c.usage), c.name) << int{c.usage};
}

TEST(KeyboardKeys, ReadBackNameEqualsTypedNameExceptModifiersAndWindows) {
    // Their usages read back under another name (Shift's 0xE1 as "Left Shift", LWIN's 0xE3 as
    // "Win"), so these five are skipped.
    const std::set<K> renamed{K::kh_Shift, K::kh_Control, K::kh_Alt, K::kh_LWIN, K::kh_RWIN};
    for (int i = 0; i < kKeyboardHookKeyCount; ++i) {
        const K key = static_cast<K>(i);
        const std::uint8_t usage = UsageOfKey(key);
        // A key with usage 0 has nothing to read back.
        if (usage == 0 || renamed.contains(key)) continue;
        EXPECT_EQ(UsageName(usage), KeyName(key)) << i;
    }
}

}  // namespace
}  // namespace tkmv
