#pragma once

// The LED and breathing light: the light page (six effect buttons, the speed bar, ten colour
// swatches) and the engineer's light controls (type, LED count, effect list, enable boxes,
// breathing values, colour edits, button flash, current profile and its colour, the profile
// colours and switch options carried by the profile-switch keys). Which bytes an edit changes,
// which write sends them and what both views show afterwards live here; the window and tkmvctl
// only move values in and out.
//
// Every byte sent is stored in the in-memory image first, so that a later section write (the
// vendor section of a combination change, the user section) sends what the mouse holds.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/image.h"
#include "image/section_defaults.h"
#include "image/settings_writer.h"

namespace tkmv {

inline constexpr int kEffectButtonCount = 6;
inline constexpr int kSpeedLevelCount = 10;
inline constexpr int kLedCountMax = 8;
// Position of the fixed colour in the profile colour lists (after "Color 1".."Color 10").
inline constexpr int kFixedColourItem = 10;
inline constexpr int kMaxSwitchOffset = 0xFFF;

// ---- Effects of a light type, as pure lookups

// The effect codes of the type in list order: RGB 0..5, Sync 0..2, NT 0, 1, 2, 4, 5.
std::span<const int> EffectCodes(LightType type);
// List position of an effect code; -1 when the type has no such effect.
int EffectItemOfCode(LightType type, int code);
// Effect code of a list position; -1 outside the list.
int EffectCodeOfItem(LightType type, int item);
// The light page button (1..6) that shows an effect code; 0 when none does.
int EffectButtonOfCode(LightType type, int code);
// The effect code a light page button (1..6) stands for with this type; -1 when the button shows
// nothing for it (button 4 of NT, buttons 4..6 of Sync).
int EffectCodeOfButton(LightType type, int button);
// The English effect name ("Off", "CPI Breath"...); empty for a code the type lacks.
std::string EffectName(LightType type, int code);
// Finds an effect by name (any case, blanks and dashes ignored: "cpibreath", "Sync No-breath").
std::optional<int> EffectCodeOfName(LightType type, std::string_view name);
// The byte written to the LED byte for list position `item`: RGB the code, Sync 0x40 + code,
// NT 0x80 + 16 (count - 1) + code. Empty for a position outside the list or a count outside 1..8.
std::optional<std::uint8_t> EffectByte(LightType type, int item, int ledCount);
// The list position a type starts with after a type change: RGB "CPI Breath", Sync
// "Sync No-breath", NT "Fixed".
int DefaultEffectItem(LightType type);

// ---- Breathing values

enum class BreathingValue { Lower, Upper, LowerTime, UpperTime, StepTime };
inline constexpr std::array<BreathingValue, 5> kBreathingValues{
    BreathingValue::Lower, BreathingValue::Upper, BreathingValue::LowerTime,
    BreathingValue::UpperTime, BreathingValue::StepTime};
// 65535, 65535, 4094, 65535, 255.
unsigned BreathingLimit(BreathingValue value);
// Speed level 1..10 of a step time: 0..5 -> 1, 6..10 -> 2, ... 41..45 -> 9, 46..255 -> 10.
int SpeedLevelOfStepTime(unsigned stepTime);

// ---- The views' state

struct LightView {
    LightType type = LightType::Rgb;
    // Engineer view of the type.
    bool colourGroupsShown = true;          // gbLEDColor, gbCPIColor, the swatches
    bool ledCountShown = false;             // cb_LEDNum (NT only)
    bool profileColoursShown = true;        // cb_Profile1Color..cb_Profile3Color (not Sync)
    std::array<bool, 6> boxShown{};         // cb_Mode0..cb_Mode5
    std::array<bool, 6> boxChecked{};       // ... ticked (from the enable mask)
    std::array<std::string, 6> boxCaption;  // the effect's name
    std::vector<std::string> effectItems;   // cb_BreMode: effect names, "------" when disabled
    int effectItem = -1;   // the selected position; -1 for none or a disabled effect
    int ledCountItem = 0;  // cb_LEDNum: count - 1
    // The light page.
    std::array<bool, 6> buttonShown{};  // lbl_LED1..lbl_LED6 with their pictures
    int selectedButton = 0;             // 1..6, 0 when no button shows the effect
    bool speedBarEnabled = true;
    int speedLevel = 1;  // 1..10
    // Breathing edits in the order of kBreathingValues, as decimal texts.
    std::array<std::string, 5> breathing;
    std::array<Colour, kBaseColourCount> colours{};
    // Engineer combo positions (-1 for none).
    int buttonFlashItem = 0;    // cb_BtnEFT
    int profileItem = 0;        // cb_Profile
    int profileColourItem = 0;  // cb_ProfileColor, 10 the fixed colour
    // cb_Profile1Color..cb_Profile3Color and the switch options, from the profile-switch keys.
    std::array<int, 3> profileColourItems{0, 0, 0};
    bool returnToZero = false;  // cb_RTZ
    bool adjustXY = false;      // cb_AXY
    bool changeColour = false;  // cb_CC
};

// The choices the profile-switch keys carry (cb_Profile1Color.., cb_RTZ, cb_AXY, cb_CC,
// edt_OffSet).
struct SwitchKeyOptions {
    std::array<int, 3> colourItems{0, 0, 0};  // 0..9 colour 1..10, 10 the fixed colour
    bool returnToZero = false;
    bool adjustXY = false;
    bool changeColour = false;
    int offset = 0;  // 0..0xFFF
};

struct LightResult {
    enum class Outcome {
        Done,     // stored in the image and sent (while the image is being read: neither)
        Ignored,  // nothing to send: bad text, a hidden effect, no selection...
    };
    Outcome outcome = Outcome::Done;
    bool sent = true;       // every write was taken
    std::string shownText;  // the text the edit shows now, when the edit clamped it ("4094")
    bool ok() const { return outcome == Outcome::Done; }
};

struct LightContext {
    // The "[org]" GD_Enable option: the game profile adds 4 to the button flash byte.
    bool gunDisplay = false;
    // The factory restore a type change ends in (ImageTransfer::FactoryRestore).
    std::function<void(const DefaultInputs&)> factoryRestore;
};

class LightEditor {
  public:
    LightEditor(ConfigImage& image, SettingsWriter& writer, LightContext context = {});

    LightContext& Context() { return context_; }

    // Rebuilds the view from the image (after every read, load, reset and switch).
    void Refresh();
    const LightView& View() const { return view_; }

    // ---- Effects
    // A click on light page button 1..6: the effect it shows, written with the LED byte's type
    // and count bits. A button that shows no enabled effect of the type sends nothing.
    LightResult SelectButton(int button);
    // A position of the engineer effect list; a "------" (disabled) position sends nothing.
    LightResult SelectEffectItem(int item);
    // The enable boxes as ticked: the mask is stored and written; a selection that became
    // disabled moves to the first enabled effect, which is written.
    LightResult SetEnabledEffects(const std::array<bool, 6>& boxes);
    // The NT LED count 1..8: the effect byte with the new count.
    LightResult SetLedCount(int count);
    // The type change: every effect of the type enabled, the type's default effect written,
    // then the factory restore for the type.
    LightResult ChangeType(LightType type);

    // ---- Breathing
    // A typed decimal value: clamped to its limit (shownText), stored and written; empty or
    // non-numeric text sends nothing. The step time also sets the speed level.
    LightResult SetBreathing(BreathingValue value, std::string_view text);
    // A speed bar cell 1..10: step time 5 L, stored and written once.
    LightResult SetSpeedLevel(int level);

    // ---- Colours
    // Component 0 red, 1 green, 2 blue of base colour k (1..10) as typed; above 255 "255".
    LightResult SetColourComponent(int k, int component, std::string_view text);
    // A colour from the colour dialog: the three bytes in one write.
    LightResult SetColour(int k, Colour colour);

    // ---- Button flash, current profile, switch keys
    LightResult SetButtonFlash(int item);
    // cb_Profile / cb_ProfileColor: the flash byte, the three game-profile bytes and the profile
    // byte with its colour. A position of -1 keeps what the image holds.
    LightResult SetCurrentProfile(int profileItem, int colourItem, int offset);
    // Rewrites the code of every button whose function is a profile switch with the options and
    // the colour of its target profile, then saves the profiles.
    LightResult SetSwitchKeyOptions(const SwitchKeyOptions& options);

    // The switch-key options the image's buttons carry (colours and flags of the first switch
    // key found for each profile; the offset of the first switch key found).
    SwitchKeyOptions SwitchOptionsOfImage() const;

  private:
    LightType Type() const;
    int LedCount() const;
    std::uint8_t LedByteFor(int item) const;
    bool WriteLedByte(std::uint8_t value);
    void RebuildEffectList();

    ConfigImage& image_;
    SettingsWriter& writer_;
    LightContext context_;
    LightView view_;
};

}  // namespace tkmv
