#include "keys/scan_codes.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <array>

namespace tkmv {
namespace {

using K = TKeyboardHookKey;

struct PositionRow {
    int code;  // evdev key code
    K key;     // the key at that place on a US keyboard
};

// The kernel turns the keyboard's HID usages into these codes; each row names the key of the key
// table whose usage the keyboard sends at that place. Keys of the table without a usage (the
// launch keys) are listed so that their names show; keys the table does not have are left out.
constexpr PositionRow kPositions[] = {
    {KEY_ESC, K::kh_Escape},
    {KEY_1, K::kh_1},
    {KEY_2, K::kh_2},
    {KEY_3, K::kh_3},
    {KEY_4, K::kh_4},
    {KEY_5, K::kh_5},
    {KEY_6, K::kh_6},
    {KEY_7, K::kh_7},
    {KEY_8, K::kh_8},
    {KEY_9, K::kh_9},
    {KEY_0, K::kh_0},
    {KEY_MINUS, K::kh_OEM_Minus},
    {KEY_EQUAL, K::kh_OEM_Plus},
    {KEY_BACKSPACE, K::kh_Back},
    {KEY_TAB, K::kh_Tab},
    {KEY_Q, K::kh_Q},
    {KEY_W, K::kh_W},
    {KEY_E, K::kh_E},
    {KEY_R, K::kh_R},
    {KEY_T, K::kh_T},
    {KEY_Y, K::kh_Y},
    {KEY_U, K::kh_U},
    {KEY_I, K::kh_I},
    {KEY_O, K::kh_O},
    {KEY_P, K::kh_P},
    {KEY_LEFTBRACE, K::kh_OEM_4},
    {KEY_RIGHTBRACE, K::kh_OEM_6},
    {KEY_ENTER, K::kh_Return},
    {KEY_LEFTCTRL, K::kh_LControl},
    {KEY_A, K::kh_A},
    {KEY_S, K::kh_S},
    {KEY_D, K::kh_D},
    {KEY_F, K::kh_F},
    {KEY_G, K::kh_G},
    {KEY_H, K::kh_H},
    {KEY_J, K::kh_J},
    {KEY_K, K::kh_K},
    {KEY_L, K::kh_L},
    {KEY_SEMICOLON, K::kh_OEM_1},
    {KEY_APOSTROPHE, K::kh_OEM_7},
    {KEY_GRAVE, K::kh_OEM_3},
    {KEY_LEFTSHIFT, K::kh_LShift},
    // Also the key left of Enter on ISO keyboards: the kernel gives both the same code.
    {KEY_BACKSLASH, K::kh_OEM_5},
    {KEY_Z, K::kh_Z},
    {KEY_X, K::kh_X},
    {KEY_C, K::kh_C},
    {KEY_V, K::kh_V},
    {KEY_B, K::kh_B},
    {KEY_N, K::kh_N},
    {KEY_M, K::kh_M},
    {KEY_COMMA, K::kh_OEM_Comma},
    {KEY_DOT, K::kh_OEM_Period},
    {KEY_SLASH, K::kh_OEM_2},
    {KEY_RIGHTSHIFT, K::kh_RShift},
    {KEY_KPASTERISK, K::kh_Multiply},
    {KEY_LEFTALT, K::kh_LAlt},
    {KEY_SPACE, K::kh_Space},
    {KEY_CAPSLOCK, K::kh_Capital},
    {KEY_F1, K::kh_F1},
    {KEY_F2, K::kh_F2},
    {KEY_F3, K::kh_F3},
    {KEY_F4, K::kh_F4},
    {KEY_F5, K::kh_F5},
    {KEY_F6, K::kh_F6},
    {KEY_F7, K::kh_F7},
    {KEY_F8, K::kh_F8},
    {KEY_F9, K::kh_F9},
    {KEY_F10, K::kh_F10},
    {KEY_NUMLOCK, K::kh_Numlock},
    {KEY_SCROLLLOCK, K::kh_Scroll},
    // The keypad keeps its own usages whether Num Lock is on or not; the host decides what they do.
    {KEY_KP7, K::kh_Numpad7},
    {KEY_KP8, K::kh_Numpad8},
    {KEY_KP9, K::kh_Numpad9},
    {KEY_KPMINUS, K::kh_Subtract},
    {KEY_KP4, K::kh_Numpad4},
    {KEY_KP5, K::kh_Numpad5},
    {KEY_KP6, K::kh_Numpad6},
    {KEY_KPPLUS, K::kh_Add},
    {KEY_KP1, K::kh_Numpad1},
    {KEY_KP2, K::kh_Numpad2},
    {KEY_KP3, K::kh_Numpad3},
    {KEY_KP0, K::kh_Numpad0},
    {KEY_KPDOT, K::kh_Decimal},
    {KEY_F11, K::kh_F11},
    {KEY_F12, K::kh_F12},
    // Keypad Enter sends usage 0x58, which the key table holds as its separator key.
    {KEY_KPENTER, K::kh_Separator},
    {KEY_RIGHTCTRL, K::kh_RControl},
    {KEY_KPSLASH, K::kh_Divide},
    {KEY_SYSRQ, K::kh_Snapshot},
    {KEY_RIGHTALT, K::kh_RAlt},
    {KEY_HOME, K::kh_Home},
    {KEY_UP, K::kh_Up},
    {KEY_PAGEUP, K::kh_Prior},
    {KEY_LEFT, K::kh_Left},
    {KEY_RIGHT, K::kh_Right},
    {KEY_END, K::kh_End},
    {KEY_DOWN, K::kh_Down},
    {KEY_PAGEDOWN, K::kh_Next},
    {KEY_INSERT, K::kh_Insert},
    {KEY_DELETE, K::kh_Delete},
    {KEY_MUTE, K::kh_Volume_Mute},
    {KEY_VOLUMEDOWN, K::kh_Volume_Down},
    {KEY_VOLUMEUP, K::kh_Volume_Up},
    {KEY_PAUSE, K::kh_Pause},
    {KEY_LEFTMETA, K::kh_LWIN},
    {KEY_RIGHTMETA, K::kh_RWIN},
    {KEY_COMPOSE, K::kh_APPS},
    {KEY_STOP, K::kh_Browser_Stop},
    // The keyboard's Select key (usage 0x77) arrives as KEY_FRONT.
    {KEY_FRONT, K::kh_Select},
    {KEY_HELP, K::kh_Help},
    {KEY_CALC, K::kh_Launch_App2},
    {KEY_FILE, K::kh_Launch_App1},
    {KEY_MAIL, K::kh_Launch_Mail},
    {KEY_BOOKMARKS, K::kh_Browser_Favorites},
    {KEY_COMPUTER, K::kh_Launch_App1},
    {KEY_BACK, K::kh_Browser_Back},
    {KEY_FORWARD, K::kh_Browser_Forward},
    {KEY_NEXTSONG, K::kh_Media_Next_Track},
    {KEY_PLAYPAUSE, K::kh_Media_Play_Pause},
    {KEY_PREVIOUSSONG, K::kh_Media_Prev_Track},
    {KEY_STOPCD, K::kh_Media_Stop},
    {KEY_CONFIG, K::kh_Launch_Media_Select},
    {KEY_HOMEPAGE, K::kh_Browser_Home},
    {KEY_REFRESH, K::kh_Browser_Refresh},
    {KEY_F13, K::kh_F13},
    {KEY_F14, K::kh_F14},
    {KEY_F15, K::kh_F15},
    {KEY_F16, K::kh_F16},
    {KEY_F17, K::kh_F17},
    {KEY_F18, K::kh_F18},
    {KEY_F19, K::kh_F19},
    {KEY_F20, K::kh_F20},
    {KEY_F21, K::kh_F21},
    {KEY_F22, K::kh_F22},
    {KEY_F23, K::kh_F23},
    {KEY_F24, K::kh_F24},
    {KEY_SEARCH, K::kh_Browser_Search},
    {KEY_MEDIA, K::kh_Launch_Media_Select},
    {KEY_SELECT, K::kh_Select},
    {KEY_CLEAR, K::kh_Clear},
};

constexpr int kCodeCount = KEY_CLEAR + 1;

// kh_None marks a code without a key; it never appears in the table above.
constexpr std::array<K, kCodeCount> BuildPositionMap() {
    std::array<K, kCodeCount> map{};
    for (auto& k : map) k = K::kh_None;
    for (const auto& row : kPositions) map[static_cast<std::size_t>(row.code)] = row.key;
    return map;
}

constexpr bool CodesIncreaseOnce() {
    for (std::size_t i = 1; i < std::size(kPositions); ++i) {
        if (kPositions[i].code <= kPositions[i - 1].code) return false;
    }
    return true;
}
static_assert(CodesIncreaseOnce(), "each evdev code once, in increasing order");

constexpr auto kPositionMap = BuildPositionMap();

// X11 and Wayland number keys from 8 upwards (xkb key codes).
constexpr unsigned kNativeScanCodeOffset = 8;

}  // namespace

std::optional<TKeyboardHookKey> KeyOfEvdevCode(int code) {
    if (code <= 0 || code >= kCodeCount) return std::nullopt;
    const K key = kPositionMap[static_cast<std::size_t>(code)];
    if (key == K::kh_None) return std::nullopt;
    return key;
}

std::optional<TKeyboardHookKey> KeyOfNativeScanCode(unsigned scanCode) {
    if (scanCode <= kNativeScanCodeOffset) return std::nullopt;
    const unsigned code = scanCode - kNativeScanCodeOffset;
    if (code >= static_cast<unsigned>(kCodeCount)) return std::nullopt;
    return KeyOfEvdevCode(static_cast<int>(code));
}

const std::vector<int>& MappedEvdevCodes() {
    static const std::vector<int> codes = [] {
        std::vector<int> out;
        for (const auto& row : kPositions) out.push_back(row.code);
        return out;
    }();
    return codes;
}

}  // namespace tkmv
