#include "keys/menu_codes.h"

#include <algorithm>

namespace tkmv {
namespace {

using namespace menu;

constexpr std::array<MenuEntry, 46> kEntries{{
    {Key_Left, "Key_Left", "01010000", "Str210"},
    {Key_Right, "Key_Right", "01020000", "Str211"},
    {Key_Middle, "Key_Middle", "", "Str212"},
    {Key_B4, "Key_B4", "", "Str213"},
    {Key_B5, "Key_B5", "", "Str214"},
    {Key_AIM, "Key_AIM", "", "Str260"},
    {Key_LEDMode, "Key_LEDMode", "0E000000", "Str261"},
    {Key_LEDSwitch, "Key_LEDSwitch", "08000000", "Str262"},
    {Key_BtnEFT, "Key_BtnEFT", "08010000", "Str263"},
    {Key_ReportRate, "Key_ReportRate", "0C000000", "Str264"},
    {Key_FireMacroKey, "Key_FireMacroKey", "", "Str265"},
    {Key_FireMacroOff, "Key_FireMacroOff", "0B8F0000", "Str266"},
    {Key_KeyOff, "Key_KeyOff", "00000000", "Str277"},
    {Key_PlayPause, "Key_PlayPause", "0300CD00", "Str270"},
    {Key_Stop, "Key_Stop", "0300B700", "Str271"},
    {Key_PreviousTrack, "Key_PreviousTrack", "0300B600", "Str272"},
    {Key_NextTrack, "Key_NextTrack", "0300B500", "Str273"},
    {Key_VolumePlus, "Key_VolumePlus", "0300E900", "Str274"},
    {Key_VolumeMinus, "Key_VolumeMinus", "0300EA00", "Str275"},
    {Key_Mute, "Key_Mute", "0300E200", "Str276"},
    {Key_WWWHome, "Key_WWWHome", "03022300", "Str280"},
    {Key_WWWSearch, "Key_WWWSearch", "03022100", "Str281"},
    {Key_WWWBack, "Key_WWWBack", "03022400", "Str282"},
    {Key_WWWForward, "Key_WWWForward", "03022500", "Str283"},
    {Key_WWWStop, "Key_WWWStop", "03022600", "Str284"},
    {Key_WWWRefresh, "Key_WWWRefresh", "03022700", "Str285"},
    {Key_WWWFavorites, "Key_WWWFavorites", "03022A00", "Str286"},
    {Key_Computer, "Key_Computer", "03019400", "Str290"},
    {Key_Calculator, "Key_Calculator", "03019200", "Str291"},
    {Key_EMail, "Key_EMail", "03018A00", "Str292"},
    {Key_Desktop, "Key_Desktop", "02080700", "Str293"},  // Win + D
    {Key_CPI, "Key_CPI", "", "Str221"},
    {Key_CPII, "Key_CPII", "", "Str222"},
    {Key_CPID, "Key_CPID", "", "Str223"},
    {Key_Fire1, "Key_Fire1", "", "Str231"},
    {Key_Fire2, "Key_Fire2", "", "Str232"},
    {Key_Fire3, "Key_Fire3", "", "Str233"},
    {Key_PowerDown, "Key_PowerDown", "04010000", "Str241"},
    {Key_Sleep, "Key_Sleep", "04020000", "Str242"},
    {Key_WakeUp, "Key_WakeUp", "04030000", "Str243"},
    {Key_Profile1, "Key_Profile1", "", "Str251"},
    {Key_Profile2, "Key_Profile2", "", "Str252"},
    {Key_Profile3, "Key_Profile3", "", "Str253"},
    {Key_Profile, "Key_Profile", "07000000", "Str254"},
    {Key_AdjustXYFn, "Key_AdjustXYFn", "0A000000", "Str268"},
    {Key_AdjustXYSwitch, "Key_AdjustXYSwitch", "0A010000", "Str269"},
}};

constexpr std::array<std::uint8_t, 9> kComboMasks{0x00, 0x01, 0x02, 0x04, 0x08,
                                                  0x10, 0x20, 0x40, 0x80};

constexpr int kMaxProfileOffset = 0xFFF;
constexpr int kFixedColorItem = 10;
constexpr std::uint8_t kFixedColorCode = 0xF0;

// A code with a combo mask in P3: type, P1, 0, mask of the chosen item.
std::string MaskedCode(std::uint8_t type, std::uint8_t p1, int comboItem) {
    const auto mask = ComboMaskOfItem(comboItem);
    if (!mask) return {};
    return FormatCode({type, p1, 0x00, *mask});
}

std::string CodeText(const std::optional<KeyCode>& code) {
    return code ? FormatCode(*code) : std::string{};
}

}  // namespace

std::span<const MenuEntry> MenuEntries() {
    return kEntries;
}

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
    if (item == kFixedColorItem) return kFixedColorCode;
    if (item < 0 || item > 9) return std::nullopt;
    return static_cast<std::uint8_t>(item * 16);
}

std::optional<KeyCode> ProfileSwitchCode(int profileIndex, const ProfileSwitchOptions& options) {
    if (profileIndex < 0 || profileIndex > 2 || options.offset < 0) return std::nullopt;
    const auto colour = options.ledTypeSync
                            ? std::optional<std::uint8_t>(kFixedColorCode)
                            : ProfileColorCode(options.profileColorItem[profileIndex]);
    if (!colour) return std::nullopt;
    const int offset = std::min(options.offset, kMaxProfileOffset);
    std::uint8_t p1 = static_cast<std::uint8_t>(0x80 + profileIndex);
    if (options.returnToZero) p1 |= 0x40;
    if (options.adjustXY) p1 |= 0x20;
    if (options.changeColor) p1 |= 0x10;
    return KeyCode{code_type::kProfileSwitch, p1,
                   static_cast<std::uint8_t>(*colour + (offset >> 8)),
                   static_cast<std::uint8_t>(offset & 0xFF)};
}

std::optional<KeyCode> RapidFireCode(const RapidFireSetting& setting) {
    if (setting.repeat < 1 || setting.repeat > 16) return std::nullopt;
    if (setting.delay < 0 || setting.delay > 0xFFFF) return std::nullopt;
    std::uint8_t p1 = static_cast<std::uint8_t>(0x10 + (setting.repeat - 1));
    if (setting.continuous) p1 |= 0x80;
    return KeyCode{code_type::kRapidFire, p1, static_cast<std::uint8_t>(setting.delay >> 8),
                   static_cast<std::uint8_t>(setting.delay & 0xFF)};
}

std::string MenuItemCode(int menuId, const MenuCodeInputs& in) {
    switch (menuId) {
        case Key_None:
            return "00000000";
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
            if (in.aimLevel < 1 || in.aimLevel > 12) return {};
            return FormatCode(
                {code_type::kAiming, static_cast<std::uint8_t>(in.aimLevel - 1), 0, 0});
        case Key_Fire1:
        case Key_Fire2:
        case Key_Fire3:
            return CodeText(
                RapidFireCode(in.rapidFire[static_cast<std::size_t>(menuId - Key_Fire1)]));
        case Key_FireMacroKey:
            return in.devMemI2C ? std::string{"1006A0FF"} : std::string{};
        case Key_Profile1:
        case Key_Profile2:
        case Key_Profile3: {
            const int profile = menuId - Key_Profile1;
            if (in.engineerComboSlot) return CodeText(ProfileSwitchCode(profile, in.profile));
            return FormatCode(
                {code_type::kProfileSwitch, static_cast<std::uint8_t>(0x80 + profile), 0, 0});
        }
        default:
            break;
    }
    const MenuEntry* entry = FindMenuEntry(menuId);
    if (!entry) return {};
    return std::string{entry->fixedCode};
}

}  // namespace tkmv
