/*
 * Maps each keyboard hook key to a display name, a virtual key and a keyboard usage through one
 * constexpr table indexed by the key's enumeration value. Two 256-entry lookup arrays are built
 * from that table at compile time: virtual key to hook key, and usage to name. KeyName and
 * UsageOfKey read a key's row directly, while KeyOfVirtualKey and UsageName read the built arrays,
 * so all four stay consistent as long as rows are edited only in the table. A static assertion
 * checks that row i holds key i, which the direct indexing depends on.
 */
#include "keys/keyboard_keys.h"

#include <array>

namespace tkmv {
namespace {

// One key's row. The virtual key and usage columns are read independently, so a key can have one
// without the other, as kh_OEM_8 has a virtual key but usage 0.
struct KeyRow {
    TKeyboardHookKey key;
    std::string_view name;
    int virtualKey;      // -1: no virtual key maps to this key
    std::uint8_t usage;  // 0: no usage
};

using K = TKeyboardHookKey;

// One row per key, in enumeration order.
constexpr std::array<KeyRow, kKeyboardHookKeyCount> kKeys{{
    {K::kh_None, "None", -1, 0},
    {K::kh_Demo, "Demo", -1, 0},
    {K::kh_255, "255", 0xFF, 0},
    {K::kh_Back, "Backspace", 0x08, 0x2A},
    {K::kh_Tab, "Tab", 0x09, 0x2B},
    {K::kh_Clear, "Clear", 0x0C, 0x9C},
    {K::kh_Return, "Enter", 0x0D, 0x28},
    {K::kh_Shift, "Shift", 0x10, 0xE1},
    {K::kh_Control, "Ctrl", 0x11, 0xE0},
    {K::kh_Alt, "Alt", 0x12, 0xE2},
    {K::kh_Pause, "Pause", 0x13, 0x48},
    {K::kh_Capital, "Caps Lock", 0x14, 0x39},
    {K::kh_Escape, "Esc", 0x1B, 0x29},
    {K::kh_Space, "Space bar", 0x20, 0x2C},
    {K::kh_Prior, "Page Up", 0x21, 0x4B},
    {K::kh_Next, "Page Down", 0x22, 0x4E},
    {K::kh_End, "End", 0x23, 0x4D},
    {K::kh_Home, "Home", 0x24, 0x4A},
    {K::kh_Left, "Left Arrow", 0x25, 0x50},
    {K::kh_Up, "Up Arrow", 0x26, 0x52},
    {K::kh_Right, "Right Arrow", 0x27, 0x4F},
    {K::kh_Down, "Down Arrow", 0x28, 0x51},
    {K::kh_Select, "Select", 0x29, 0x77},
    {K::kh_Snapshot, "Print Screen", 0x2C, 0x46},
    {K::kh_Insert, "Insert", 0x2D, 0x49},
    {K::kh_Delete, "Delete", 0x2E, 0x4C},
    {K::kh_Help, "Help", 0x2F, 0x75},
    {K::kh_LWIN, "Left Windows", 0x5B, 0xE3},
    {K::kh_RWIN, "Right Windows", 0x5C, 0xE7},
    {K::kh_APPS, "Applications", 0x5D, 0x65},
    {K::kh_Numpad0, "0 (numeric pad)", 0x60, 0x62},
    {K::kh_Numpad1, "1 (numeric pad)", 0x61, 0x59},
    {K::kh_Numpad2, "2 (numeric pad)", 0x62, 0x5A},
    {K::kh_Numpad3, "3 (numeric pad)", 0x63, 0x5B},
    {K::kh_Numpad4, "4 (numeric pad)", 0x64, 0x5C},
    {K::kh_Numpad5, "5 (numeric pad)", 0x65, 0x5D},
    {K::kh_Numpad6, "6 (numeric pad)", 0x66, 0x5E},
    {K::kh_Numpad7, "7 (numeric pad)", 0x67, 0x5F},
    {K::kh_Numpad8, "8 (numeric pad)", 0x68, 0x60},
    {K::kh_Numpad9, "9 (numeric pad)", 0x69, 0x61},
    {K::kh_Multiply, "Multiply (numeric pad)", 0x6A, 0x55},
    {K::kh_Add, "Add (numeric pad)", 0x6B, 0x57},
    {K::kh_Separator, "Separator (numeric pad)", 0x6C, 0x58},
    {K::kh_Subtract, "Subtract (numeric pad)", 0x6D, 0x56},
    {K::kh_Decimal, "Decimal (numeric pad)", 0x6E, 0x63},
    {K::kh_Divide, "Divide (numeric pad)", 0x6F, 0x54},
    {K::kh_F1, "F1", 0x70, 0x3A},
    {K::kh_F2, "F2", 0x71, 0x3B},
    {K::kh_F3, "F3", 0x72, 0x3C},
    {K::kh_F4, "F4", 0x73, 0x3D},
    {K::kh_F5, "F5", 0x74, 0x3E},
    {K::kh_F6, "F6", 0x75, 0x3F},
    {K::kh_F7, "F7", 0x76, 0x40},
    {K::kh_F8, "F8", 0x77, 0x41},
    {K::kh_F9, "F9", 0x78, 0x42},
    {K::kh_F10, "F10", 0x79, 0x43},
    {K::kh_F11, "F11", 0x7A, 0x44},
    {K::kh_F12, "F12", 0x7B, 0x45},
    {K::kh_F13, "F13", 0x7C, 0x68},
    {K::kh_F14, "F14", 0x7D, 0x69},
    {K::kh_F15, "F15", 0x7E, 0x6A},
    {K::kh_F16, "F16", 0x7F, 0x6B},
    {K::kh_F17, "F17", 0x80, 0x6C},
    {K::kh_F18, "F18", 0x81, 0x6D},
    {K::kh_F19, "F19", 0x82, 0x6E},
    {K::kh_F20, "F20", 0x83, 0x6F},
    {K::kh_F21, "F21", 0x84, 0x70},
    {K::kh_F22, "F22", 0x85, 0x71},
    {K::kh_F23, "F23", 0x86, 0x72},
    {K::kh_F24, "F24", 0x87, 0x73},
    {K::kh_Numlock, "Num Lock", 0x90, 0x53},
    {K::kh_Scroll, "Scroll Lock", 0x91, 0x47},
    {K::kh_LShift, "Left Shift", 0xA0, 0xE1},
    {K::kh_RShift, "Right Shift", 0xA1, 0xE5},
    {K::kh_LControl, "Left Ctrl", 0xA2, 0xE0},
    {K::kh_RControl, "Right Ctrl", 0xA3, 0xE4},
    {K::kh_LAlt, "Left Alt", 0xA4, 0xE2},
    {K::kh_RAlt, "Right Alt", 0xA5, 0xE6},
    {K::kh_A, "A", 0x41, 0x04},
    {K::kh_B, "B", 0x42, 0x05},
    {K::kh_C, "C", 0x43, 0x06},
    {K::kh_D, "D", 0x44, 0x07},
    {K::kh_E, "E", 0x45, 0x08},
    {K::kh_F, "F", 0x46, 0x09},
    {K::kh_G, "G", 0x47, 0x0A},
    {K::kh_H, "H", 0x48, 0x0B},
    {K::kh_I, "I", 0x49, 0x0C},
    {K::kh_J, "J", 0x4A, 0x0D},
    {K::kh_K, "K", 0x4B, 0x0E},
    {K::kh_L, "L", 0x4C, 0x0F},
    {K::kh_M, "M", 0x4D, 0x10},
    {K::kh_N, "N", 0x4E, 0x11},
    {K::kh_O, "O", 0x4F, 0x12},
    {K::kh_P, "P", 0x50, 0x13},
    {K::kh_Q, "Q", 0x51, 0x14},
    {K::kh_R, "R", 0x52, 0x15},
    {K::kh_S, "S", 0x53, 0x16},
    {K::kh_T, "T", 0x54, 0x17},
    {K::kh_U, "U", 0x55, 0x18},
    {K::kh_V, "V", 0x56, 0x19},
    {K::kh_W, "W", 0x57, 0x1A},
    {K::kh_X, "X", 0x58, 0x1B},
    {K::kh_Y, "Y", 0x59, 0x1C},
    {K::kh_Z, "Z", 0x5A, 0x1D},
    {K::kh_0, "0", 0x30, 0x27},
    {K::kh_1, "1", 0x31, 0x1E},
    {K::kh_2, "2", 0x32, 0x1F},
    {K::kh_3, "3", 0x33, 0x20},
    {K::kh_4, "4", 0x34, 0x21},
    {K::kh_5, "5", 0x35, 0x22},
    {K::kh_6, "6", 0x36, 0x23},
    {K::kh_7, "7", 0x37, 0x24},
    {K::kh_8, "8", 0x38, 0x25},
    {K::kh_9, "9", 0x39, 0x26},
    {K::kh_OEM_1, "OEM_1", 0xBA, 0x33},
    {K::kh_OEM_2, "OEM_2", 0xBF, 0x38},
    {K::kh_OEM_3, "OEM_3", 0xC0, 0x35},
    {K::kh_OEM_4, "OEM_4", 0xDB, 0x2F},
    {K::kh_OEM_5, "OEM_5", 0xDC, 0x31},
    {K::kh_OEM_6, "OEM_6", 0xDD, 0x30},
    {K::kh_OEM_7, "OEM_7", 0xDE, 0x34},
    {K::kh_OEM_8, "OEM_8", 0xDF, 0},
    {K::kh_OEM_Plus, "OEM_Plus", 0xBB, 0x2E},
    {K::kh_OEM_Comma, "OEM_Comma", 0xBC, 0x36},
    {K::kh_OEM_Minus, "OEM_Minus", 0xBD, 0x2D},
    {K::kh_OEM_Period, "OEM_Period", 0xBE, 0x37},
    // The browser, volume and media keys use the mouse firmware's own keyboard usages 0xC0..0xD1.
    {K::kh_Browser_Back, "Browser_Back", 0xA6, 0xCA},
    {K::kh_Browser_Forward, "Browser_Forward", 0xA7, 0xCB},
    {K::kh_Browser_Refresh, "Browser_Refresh", 0xA8, 0xCD},
    {K::kh_Browser_Stop, "Browser_Stop", 0xA9, 0xCC},
    {K::kh_Browser_Search, "Browser_Search", 0xAA, 0xC8},
    {K::kh_Browser_Favorites, "Browser_Favorites", 0xAB, 0xCE},
    {K::kh_Browser_Home, "Browser_Home", 0xAC, 0xC9},
    {K::kh_Volume_Mute, "Volume_Mute", 0xAD, 0xC4},
    {K::kh_Volume_Down, "Volume_Down", 0xAE, 0xC6},
    {K::kh_Volume_Up, "Volume_Up", 0xAF, 0xC5},
    {K::kh_Media_Next_Track, "Media_Next_Track", 0xB0, 0xC0},
    {K::kh_Media_Prev_Track, "Media_Prev_Track", 0xB1, 0xC1},
    {K::kh_Media_Stop, "Media_Stop", 0xB2, 0xC2},
    {K::kh_Media_Play_Pause, "Media_Play_Pause", 0xB3, 0xC3},
    {K::kh_Launch_Mail, "Launch_Mail", 0xB4, 0xC7},
    {K::kh_Launch_Media_Select, "Launch_Media_Select", 0xB5, 0xD1},
    {K::kh_Launch_App1, "Launch_App1", 0xB6, 0},
    {K::kh_Launch_App2, "Launch_App2", 0xB7, 0},
    {K::kh_Return_KP, "", -1, 0},
}};

// Compile-time check that row i carries enumeration value i, which RowOf needs to index kKeys by
// key. It also catches a short initializer: rows left out are value-initialized with key value 0
// and fail at their index.
constexpr bool RowsInEnumerationOrder() {
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        if (static_cast<std::size_t>(kKeys[i].key) != i) return false;
    }
    return true;
}
static_assert(RowsInEnumerationOrder(), "key rows must follow the enumeration");

// Every one of the 256 virtual keys starts as kh_None, so a virtual key without a row reads as no
// key. Rows with virtual key -1 (kh_None, kh_Demo, kh_Return_KP) are skipped. If two rows shared a
// virtual key, the later row would win.
constexpr std::array<TKeyboardHookKey, 256> BuildVirtualKeyMap() {
    std::array<TKeyboardHookKey, 256> map{};
    for (auto& k : map) k = K::kh_None;
    for (const auto& row : kKeys) {
        if (row.virtualKey >= 0) map[static_cast<std::size_t>(row.virtualKey)] = row.key;
    }
    return map;
}

// Later rows win, so the generic Shift/Ctrl/Alt usages read as the left-hand keys that follow them.
constexpr std::array<std::string_view, 256> BuildUsageNames() {
    // Usages without a row stay as empty views, which UsageName returns unchanged.
    std::array<std::string_view, 256> names{};
    for (const auto& row : kKeys) {
        // Trace: kh_Shift writes names[0xE1] = "Shift", then kh_LShift rewrites it to "Left
        // Shift". Rows with usage 0 are skipped, so no name lands on usage 0.
        if (row.usage != 0) names[row.usage] = row.name;
    }
    // Set after the loop so both Windows keys read "Win" rather than their row names "Left
    // Windows" and "Right Windows".
    names[0xE3] = "Win";
    names[0xE7] = "Win";
    return names;
}

// Both maps are plain 256-entry arrays built at compile time, so each lookup is a single index.
constexpr auto kVirtualKeyMap = BuildVirtualKeyMap();
constexpr auto kUsageNames = BuildUsageNames();

// Returns nullptr for a value cast into the enumeration beyond the table, instead of reading past
// kKeys.
const KeyRow* RowOf(TKeyboardHookKey key) {
    const auto index = static_cast<std::size_t>(key);
    return index < kKeys.size() ? &kKeys[index] : nullptr;
}

}  // namespace

// Negative and above-255 values read as kh_None, as do in-range virtual keys without a row: 0x41
// gives kh_A, while 0x0A gives kh_None.
TKeyboardHookKey KeyOfVirtualKey(int virtualKey) {
    if (virtualKey < 0 || virtualKey >= static_cast<int>(kVirtualKeyMap.size())) return K::kh_None;
    return kVirtualKeyMap[static_cast<std::size_t>(virtualKey)];
}

// Gives an empty view for a key outside the table. kh_Return_KP also has an empty name in its row.
std::string_view KeyName(TKeyboardHookKey key) {
    const KeyRow* row = RowOf(key);
    return row ? row->name : std::string_view{};
}

// Gives usage 0 both for a key outside the table and for keys whose row has none, such as
// kh_Launch_App1. The generic and left-hand modifiers share a usage: kh_Control and kh_LControl
// both give 0xE0.
std::uint8_t UsageOfKey(TKeyboardHookKey key) {
    const KeyRow* row = RowOf(key);
    return row ? row->usage : 0;
}

// No bounds check is needed, because a uint8_t index always falls within the 256 entries. Since
// usages are shared, the name need not match the key that produced the usage:
// UsageName(UsageOfKey(kh_Alt)) is "Left Alt".
std::string_view UsageName(std::uint8_t usage) {
    return kUsageNames[usage];
}

}  // namespace tkmv
