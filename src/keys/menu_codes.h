#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "keys/key_code.h"

namespace tkmv {

// Menu ids of the function menu entries (the entries' Tag values).
namespace menu {
enum MenuId : int {
    Key_None = 0,  // gives "00000000"
    Key_Left = 900,
    Key_Right = 901,
    Key_Middle = 902,
    Key_B4 = 903,
    Key_B5 = 904,
    Key_AIM = 1000,
    Key_LEDMode = 1001,
    Key_LEDSwitch = 1002,
    Key_BtnEFT = 1003,
    Key_ReportRate = 1004,
    Key_FireMacroKey = 1005,
    Key_FireMacroOff = 1006,
    Key_KeyOff = 1007,
    Key_PlayPause = 1100,
    Key_Stop = 1101,
    Key_PreviousTrack = 1102,
    Key_NextTrack = 1103,
    Key_VolumePlus = 1104,
    Key_VolumeMinus = 1105,
    Key_Mute = 1106,
    Key_WWWHome = 1200,
    Key_WWWSearch = 1201,
    Key_WWWBack = 1202,
    Key_WWWForward = 1203,
    Key_WWWStop = 1204,
    Key_WWWRefresh = 1205,
    Key_WWWFavorites = 1206,
    Key_Computer = 1300,
    Key_Calculator = 1301,
    Key_EMail = 1302,
    Key_Desktop = 1303,
    Key_CPI = 2000,
    Key_CPII = 2001,
    Key_CPID = 2002,
    Key_Fire1 = 2100,
    Key_Fire2 = 2101,
    Key_Fire3 = 2102,
    Key_PowerDown = 2200,
    Key_Sleep = 2201,
    Key_WakeUp = 2202,
    Key_Profile1 = 2300,
    Key_Profile2 = 2301,
    Key_Profile3 = 2302,
    Key_Profile = 2303,
    Key_AdjustXYFn = 2400,
    Key_AdjustXYSwitch = 2401,
};
}  // namespace menu

// One function menu entry: its id, control name, fixed code (none when the code is built from live
// settings) and the language key of its text.
struct MenuEntry {
    int id;
    std::string_view name;
    std::optional<KeyCode> fixedCode;
    std::string_view textKey;
};

// Every entry of the function menus, in menu id order.
std::span<const MenuEntry> MenuEntries();

// The entry with that id, or nullptr.
const MenuEntry* FindMenuEntry(int id);

// Settings of one rapid-fire key: repeat count 1..16, delay in ms 0..65535, hold-to-continue flag.
struct RapidFireSetting {
    int repeat = 2;
    int delay = 60;
    bool continuous = false;
};

// The rapid-fire settings before a device is read.
inline constexpr std::array<RapidFireSetting, 3> kDefaultRapidFire{{
    {2, 60, false},
    {4, 120, false},
    {8, 200, false},
}};

// Item indexes (0..8) of the engineer combo-enable choices; item i selects the mask of
// ComboMaskOfItem(i).
struct ComboMaskChoices {
    int middle = 0;    // cb_MidCom
    int back = 0;      // cb_BackCom
    int forward = 0;   // cb_ForwardCom
    int cpiCycle = 0;  // cb_CPICom
    int cpiUp = 0;     // cb_CPIICom
    int cpiDown = 0;   // cb_CPIDCom
    friend bool operator==(const ComboMaskChoices&, const ComboMaskChoices&) = default;
};

// Engineer profile-switch options carried by profile-switch codes made for combo slots.
struct ProfileSwitchOptions {
    bool returnToZero = false;  // cb_RTZ
    bool adjustXY = false;      // cb_AXY
    bool changeColor = false;   // cb_CC
    int offset = 0;             // edt_OffSet, 0..0xFFF (larger values count as 0xFFF)
    // cb_Profile1Color..cb_Profile3Color: item 0..9 = colour 1..10, item 10 = the fixed colour.
    std::array<int, 3> profileColorItem{0, 0, 0};
    bool ledTypeSync = false;  // synchronised LED type: every profile uses the fixed colour
};

// Everything MenuItemCode reads besides the menu id.
struct MenuCodeInputs {
    ComboMaskChoices combo;
    int aimLevel = 1;  // aiming level 1..12
    std::array<RapidFireSetting, 3> rapidFire = kDefaultRapidFire;
    bool devMemI2C = false;          // DevMemType is "I2C"
    bool engineerComboSlot = false;  // the code is for an engineer combo slot
    ProfileSwitchOptions profile;
};

// Combo mask of a combo-enable item: 0 -> 0x00, 1 -> 0x01, 2 -> 0x02, 3 -> 0x04 ... 8 -> 0x80.
std::optional<std::uint8_t> ComboMaskOfItem(int item);

// Colour code of a profile colour item (0..9 -> item * 16, 10 -> 0xF0).
std::optional<std::uint8_t> ProfileColorCode(int item);

// Profile-switch code with the engineer options for profile 0..2 (office, game, third).
std::optional<KeyCode> ProfileSwitchCode(int profileIndex, const ProfileSwitchOptions& options);

// Rapid-fire code: 06, 0x10 + repeat - 1 (+ 0x80 when continuous), delay high, delay low.
std::optional<KeyCode> RapidFireCode(const RapidFireSetting& setting);

// The code of a function menu entry. None when the id is unknown or the live inputs give no code
// (Key_FireMacroKey without an I2C device, or an input outside its range); the caller must then
// leave the button unchanged.
std::optional<KeyCode> MenuItemCode(int menuId, const MenuCodeInputs& inputs);

}  // namespace tkmv
