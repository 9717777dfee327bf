/*
 * Turns function menu entries into four-byte key codes. Entries whose code never changes carry it
 * in a static table, which MenuEntries and FindMenuEntry expose. Entries whose code depends on
 * live settings have no fixed code and are built in MenuItemCode by the helpers here. Those
 * settings are the combination masks, aiming level, rapid-fire settings, device memory type and
 * engineer profile options. Each builder returns no code rather than a partial one when an input
 * is out of range, and callers treat that as leaving the button unchanged.
 */
#include "keys/menu_codes.h"

#include <algorithm>

namespace tkmv {
namespace {

using namespace menu;

// Every entry without a fixed code is answered in MenuItemCode's switch, so its fallback to
// fixedCode only meets entries that have one. Key_None has no row here.
constexpr std::array<MenuEntry, 46> kEntries{{
    {Key_Left, "Key_Left", KeyCode{0x01, 0x01, 0x00, 0x00}, "Str210"},
    {Key_Right, "Key_Right", KeyCode{0x01, 0x02, 0x00, 0x00}, "Str211"},
    {Key_Middle, "Key_Middle", std::nullopt, "Str212"},
    {Key_B4, "Key_B4", std::nullopt, "Str213"},
    {Key_B5, "Key_B5", std::nullopt, "Str214"},
    {Key_AIM, "Key_AIM", std::nullopt, "Str260"},
    {Key_LEDMode, "Key_LEDMode", KeyCode{0x0E, 0x00, 0x00, 0x00}, "Str261"},
    {Key_LEDSwitch, "Key_LEDSwitch", KeyCode{0x08, 0x00, 0x00, 0x00}, "Str262"},
    {Key_BtnEFT, "Key_BtnEFT", KeyCode{0x08, 0x01, 0x00, 0x00}, "Str263"},
    {Key_ReportRate, "Key_ReportRate", KeyCode{0x0C, 0x00, 0x00, 0x00}, "Str264"},
    {Key_FireMacroKey, "Key_FireMacroKey", std::nullopt, "Str265"},
    {Key_FireMacroOff, "Key_FireMacroOff", KeyCode{0x0B, 0x8F, 0x00, 0x00}, "Str266"},
    {Key_KeyOff, "Key_KeyOff", KeyCode{0x00, 0x00, 0x00, 0x00}, "Str277"},
    {Key_PlayPause, "Key_PlayPause", KeyCode{0x03, 0x00, 0xCD, 0x00}, "Str270"},
    {Key_Stop, "Key_Stop", KeyCode{0x03, 0x00, 0xB7, 0x00}, "Str271"},
    {Key_PreviousTrack, "Key_PreviousTrack", KeyCode{0x03, 0x00, 0xB6, 0x00}, "Str272"},
    {Key_NextTrack, "Key_NextTrack", KeyCode{0x03, 0x00, 0xB5, 0x00}, "Str273"},
    {Key_VolumePlus, "Key_VolumePlus", KeyCode{0x03, 0x00, 0xE9, 0x00}, "Str274"},
    {Key_VolumeMinus, "Key_VolumeMinus", KeyCode{0x03, 0x00, 0xEA, 0x00}, "Str275"},
    {Key_Mute, "Key_Mute", KeyCode{0x03, 0x00, 0xE2, 0x00}, "Str276"},
    {Key_WWWHome, "Key_WWWHome", KeyCode{0x03, 0x02, 0x23, 0x00}, "Str280"},
    {Key_WWWSearch, "Key_WWWSearch", KeyCode{0x03, 0x02, 0x21, 0x00}, "Str281"},
    {Key_WWWBack, "Key_WWWBack", KeyCode{0x03, 0x02, 0x24, 0x00}, "Str282"},
    {Key_WWWForward, "Key_WWWForward", KeyCode{0x03, 0x02, 0x25, 0x00}, "Str283"},
    {Key_WWWStop, "Key_WWWStop", KeyCode{0x03, 0x02, 0x26, 0x00}, "Str284"},
    {Key_WWWRefresh, "Key_WWWRefresh", KeyCode{0x03, 0x02, 0x27, 0x00}, "Str285"},
    {Key_WWWFavorites, "Key_WWWFavorites", KeyCode{0x03, 0x02, 0x2A, 0x00}, "Str286"},
    {Key_Computer, "Key_Computer", KeyCode{0x03, 0x01, 0x94, 0x00}, "Str290"},
    {Key_Calculator, "Key_Calculator", KeyCode{0x03, 0x01, 0x92, 0x00}, "Str291"},
    {Key_EMail, "Key_EMail", KeyCode{0x03, 0x01, 0x8A, 0x00}, "Str292"},
    {Key_Desktop, "Key_Desktop", KeyCode{0x02, 0x08, 0x07, 0x00}, "Str293"},  // Win + D
    {Key_CPI, "Key_CPI", std::nullopt, "Str221"},
    {Key_CPII, "Key_CPII", std::nullopt, "Str222"},
    {Key_CPID, "Key_CPID", std::nullopt, "Str223"},
    {Key_Fire1, "Key_Fire1", std::nullopt, "Str231"},
    {Key_Fire2, "Key_Fire2", std::nullopt, "Str232"},
    {Key_Fire3, "Key_Fire3", std::nullopt, "Str233"},
    {Key_PowerDown, "Key_PowerDown", KeyCode{0x04, 0x01, 0x00, 0x00}, "Str241"},
    {Key_Sleep, "Key_Sleep", KeyCode{0x04, 0x02, 0x00, 0x00}, "Str242"},
    {Key_WakeUp, "Key_WakeUp", KeyCode{0x04, 0x03, 0x00, 0x00}, "Str243"},
    {Key_Profile1, "Key_Profile1", std::nullopt, "Str251"},
    {Key_Profile2, "Key_Profile2", std::nullopt, "Str252"},
    {Key_Profile3, "Key_Profile3", std::nullopt, "Str253"},
    {Key_Profile, "Key_Profile", KeyCode{0x07, 0x00, 0x00, 0x00}, "Str254"},
    {Key_AdjustXYFn, "Key_AdjustXYFn", KeyCode{0x0A, 0x00, 0x00, 0x00}, "Str268"},
    {Key_AdjustXYSwitch, "Key_AdjustXYSwitch", KeyCode{0x0A, 0x01, 0x00, 0x00}, "Str269"},
}};

// Item 0 means no mask. Item i from 1 to 8 sets bit i - 1, so item 3 gives 0x04.
constexpr std::array<std::uint8_t, 9> kComboMasks{0x00, 0x01, 0x02, 0x04, 0x08,
                                                  0x10, 0x20, 0x40, 0x80};

// The 12-bit offset is split over the low nibble of P2 and all of P3.
constexpr int kMaxProfileOffset = 0xFFF;
constexpr int kFixedColorItem = 10;
constexpr std::uint8_t kFixedColorCode = 0xF0;

// A code with a combo mask in P3: type, P1, 0, mask of the chosen item.
std::optional<KeyCode> MaskedCode(std::uint8_t type, std::uint8_t p1, int comboItem) {
    // An item outside 0..8 yields no code, so the button keeps its old code. Example: Key_B4 with
    // back item 3 gives {kMouseButton, 0x08, 0, 0x04}.
    const auto mask = ComboMaskOfItem(comboItem);
    if (!mask) return std::nullopt;
    return KeyCode{type, p1, 0x00, *mask};
}

}  // namespace

std::span<const MenuEntry> MenuEntries() {
    return kEntries;
}

// Linear search over the entries. Returns nullptr for ids without a row, Key_None included.
const MenuEntry* FindMenuEntry(int id) {
    const auto it = std::find_if(kEntries.begin(), kEntries.end(),
                                 [id](const MenuEntry& e) { return e.id == id; });
    return it == kEntries.end() ? nullptr : &*it;
}

std::optional<std::uint8_t> ComboMaskOfItem(int item) {
    if (item < 0 || item >= static_cast<int>(kComboMasks.size())) return std::nullopt;
    return kComboMasks[static_cast<std::size_t>(item)];
}

std::optional<std::uint8_t> ProfileColorCode(int item) {
    // Item 10 is tested before the range check, which would otherwise reject it. Items 0..9 give
    // multiples of 16 (item 3 gives 0x30), leaving the low nibble free for the offset's high bits.
    if (item == kFixedColorItem) return kFixedColorCode;
    if (item < 0 || item > 9) return std::nullopt;
    return static_cast<std::uint8_t>(item * 16);
}

std::optional<KeyCode> ProfileSwitchCode(int profileIndex, const ProfileSwitchOptions& options) {
    // A negative offset or a profile index outside 0..2 gives no code. An offset above 0xFFF is
    // clamped rather than refused.
    if (profileIndex < 0 || profileIndex > 2 || options.offset < 0) return std::nullopt;
    // A synchronised LED type overrides the per-profile colour item with the fixed colour.
    const auto colour = options.ledTypeSync
                            ? std::optional<std::uint8_t>(kFixedColorCode)
                            : ProfileColorCode(options.profileColorItem[profileIndex]);
    if (!colour) return std::nullopt;
    const int offset = std::min(options.offset, kMaxProfileOffset);
    std::uint8_t p1 = static_cast<std::uint8_t>(0x80 + profileIndex);
    if (options.returnToZero) p1 |= 0x40;
    if (options.adjustXY) p1 |= 0x20;
    if (options.changeColor) p1 |= 0x10;
    // Example: profile index 1, with return-to-zero and change-colour on, colour item 2 and offset
    // 0x345. P1 = 0x81 | 0x40 | 0x10 = 0xD1, P2 = 0x20 + 0x3 = 0x23, P3 = 0x45. The colour's low
    // nibble is zero, so adding the offset's top four bits cannot carry.
    return KeyCode{code_type::kProfileSwitch, p1,
                   static_cast<std::uint8_t>(*colour + (offset >> 8)),
                   static_cast<std::uint8_t>(offset & 0xFF)};
}

std::optional<KeyCode> RapidFireCode(const RapidFireSetting& setting) {
    // After subtracting 1, the repeat count must fit a four-bit field, and the delay must fit 16
    // bits.
    if (setting.repeat < 1 || setting.repeat > 16) return std::nullopt;
    if (setting.delay < 0 || setting.delay > 0xFFFF) return std::nullopt;
    // Example: repeat 4 and delay 120 give P1 0x13, P2 0x00, P3 0x78. With continuous on, P1
    // becomes 0x93.
    std::uint8_t p1 = static_cast<std::uint8_t>(0x10 + (setting.repeat - 1));
    if (setting.continuous) p1 |= 0x80;
    return KeyCode{code_type::kRapidFire, p1, static_cast<std::uint8_t>(setting.delay >> 8),
                   static_cast<std::uint8_t>(setting.delay & 0xFF)};
}

std::optional<KeyCode> MenuItemCode(int menuId, const MenuCodeInputs& in) {
    switch (menuId) {
        // Key_None has no table row, so it is answered here with a default KeyCode.
        case Key_None:
            return KeyCode{};
        case Key_Middle:
            return MaskedCode(code_type::kMouseButton, 0x04, in.combo.middle);
        case Key_B4:
            return MaskedCode(code_type::kMouseButton, 0x08, in.combo.back);
        case Key_B5:
            return MaskedCode(code_type::kMouseButton, 0x10, in.combo.forward);
        case Key_CPI:
            return MaskedCode(code_type::kCpi, 0x00, in.combo.cpiCycle);
        case Key_CPII:
            return MaskedCode(code_type::kCpi, 0x01, in.combo.cpiUp);
        case Key_CPID:
            return MaskedCode(code_type::kCpi, 0x02, in.combo.cpiDown);
        case Key_AIM:
            // Aiming levels 1..12 are stored as 0..11 in P1.
            if (in.aimLevel < 1 || in.aimLevel > 12) return std::nullopt;
            return KeyCode{code_type::kAiming, static_cast<std::uint8_t>(in.aimLevel - 1), 0, 0};
        case Key_Fire1:
        case Key_Fire2:
        case Key_Fire3:
            // Key_Fire1..Key_Fire3 have consecutive ids, so the difference picks rapid-fire
            // setting 0..2.
            return RapidFireCode(in.rapidFire[static_cast<std::size_t>(menuId - Key_Fire1)]);
        case Key_FireMacroKey:
            if (!in.devMemI2C) return std::nullopt;
            return KeyCode{code_type::kDeviceMacro, 0x06, 0xA0, 0xFF};
        case Key_Profile1:
        case Key_Profile2:
        case Key_Profile3: {
            const int profile = menuId - Key_Profile1;
            // Only an engineer combination slot carries the profile options, colour and offset. A
            // button gets the bare switch to profile 0..2, with P2 and P3 zero.
            if (in.engineerComboSlot) return ProfileSwitchCode(profile, in.profile);
            return KeyCode{code_type::kProfileSwitch, static_cast<std::uint8_t>(0x80 + profile), 0,
                           0};
        }
        default:
            break;
    }
    // The remaining known ids all have a fixed code in their row. An unknown id gives no code.
    const MenuEntry* entry = FindMenuEntry(menuId);
    if (!entry) return std::nullopt;
    return entry->fixedCode;
}

}  // namespace tkmv
