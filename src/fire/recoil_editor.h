#pragma once

// The recoil page (gbPage6): the seven weapon presets, the stage parameters of their recoil
// macros, the stage colours and offsets, keep-left-key, Confirm; the import and export of the
// recoil area file; and the recoil edit copy of the fire macro names and bodies that the hidden
// recoil-macro editor works on.
//
// Edits of the counts, steps and delays stay in the edit copy until a preset is confirmed; the
// offsets and colours are user and vendor fields and go to the mouse at once.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fire/recoil_body.h"
#include "image/image.h"
#include "image/settings_writer.h"
#include "keys/code_text.h"

namespace tkmv {

inline constexpr int kWeaponPresetCount = 7;
inline constexpr std::size_t kRecoilAreaFileSize =
    kFireMacroCount * (kFireNameSize + kFireBodySize);

struct RecoilContext {
    TextLookup text;                  // the current language (preset names)
    std::function<bool()> devMemI2C;  // DevMemType is "I2C"
    int gun6Num = 2;                  // [org] Gun6_Num: stages preset 6's code names (1..2)
    int gun7Num = 3;                  // [org] Gun7_Num: stages preset 7's code names (1..3)
    // Whether a code is a gun key (by its code); the combo mask a confirmed preset takes is the
    // one the gun keys already carry. Unset: the built-in presets' codes are gun keys.
    std::function<bool(const KeyCode&)> isGunKey;
};

// The recoil macros (1..10) preset p (1..7) edits: p for 1..5, 6 and 7 for 6, 8..10 for 7.
std::vector<int> PresetMacros(int preset);

// One shown stage of the chosen preset.
struct RecoilStageView {
    int macro = 0;  // 1..10
    int count = 0;
    int x = 0, y = 0;
    int delay = 0;
    int xOffset = 0, yOffset = 0;
    Colour colour;
};

struct ConfirmResult {
    std::string caption;  // the preset's name for the button
    KeyCode code{};       // the code built for it
    bool stored = false;  // the code went into the button (profile 2 only)
    bool sent = true;     // the mouse took the writes
};

class RecoilEditor {
  public:
    RecoilEditor(ConfigImage& image, SettingsWriter& writer, RecoilContext context);

    RecoilContext& Context() { return context_; }

    // After a read or a load: the edit copy is taken from the image, the chosen preset decoded.
    // When the image's fire macros are what they were at the last refresh (the window redraws
    // every page after an edit on another page), the edits not yet confirmed are kept.
    void Refresh();

    // ---- Presets ----
    void ChoosePreset(int preset);  // 1..7; decodes its macros
    int Preset() const { return preset_; }
    std::string PresetName(int preset) const;
    std::vector<RecoilStageView> Stages() const;
    bool KeepLeftKey() const { return keepLeft_; }
    void SetKeepLeftKey(bool on) { keepLeft_ = on; }
    // The code preset p gets on Confirm: its first three bytes by keep-left-key and the stage
    // count of [org], then the gun keys' combo mask.
    KeyCode PresetCode(int preset) const;

    // ---- Stage edits (stage 1..3 of the chosen preset); the corrected text is returned ----
    std::string EditCount(int stage, const std::string& text);
    std::string EditX(int stage, const std::string& text);
    std::string EditY(int stage, const std::string& text);
    std::string EditXOffset(int stage, const std::string& text);
    std::string EditYOffset(int stage, const std::string& text);
    std::string EditDelay(int stage, const std::string& text);
    // The stage's colour (light colour slot of its macro), stored and written as the light page
    // stores a picked colour.
    bool SetColour(int stage, Colour colour);

    // ---- Confirm ----
    // Assigns the chosen preset to button `button` (1..12) of `profile` (the code is stored only
    // in profile 2; elsewhere only the caption changes; no button: only the writes), copies the
    // edit copy into the image and writes colours, user section, profiles, identity block and
    // the fire macro area.
    ConfirmResult Confirm(int profile, std::optional<int> button);

    // ---- Recoil area file (10 names, 10 bodies: 480 bytes) ----
    // A file shorter than 480 bytes is refused and changes nothing (error text returned).
    std::string ImportFile(const std::filesystem::path& path);
    std::string Import(std::span<const std::uint8_t> bytes);
    std::vector<std::uint8_t> ExportBytes() const;
    std::string ExportFile(const std::filesystem::path& path) const;

    // ---- The edit copy (hidden recoil-macro editor) ----
    const std::array<FireName, kFireMacroCount>& Names() const { return names_; }
    const std::array<FireBody, kFireMacroCount>& Bodies() const { return bodies_; }
    std::u16string Name(int macro) const;
    // False when another macro has that name already ("This macro already exists").
    bool Rename(int macro, const std::u16string& name);
    void SetBody(int macro, const FireBody& body);

  private:
    struct Decoded {
        int macro = 0;
        FireBody from{};  // the body the positions were found in
        RecoilStage stage;
    };
    // The decoded stage, decoded again when its body changed since (re-record, import).
    Decoded* StageOf(int stage);
    void Decode();
    std::string EditStep(int stage, const std::string& text, bool yAxis);
    std::string EditOffset(int stage, const std::string& text, bool yAxis);
    std::uint8_t GunMask() const;
    bool IsGunKey(const KeyCode& code) const;

    ConfigImage& image_;
    SettingsWriter& writer_;
    RecoilContext context_;
    std::array<FireName, kFireMacroCount> names_{};
    std::array<FireBody, kFireMacroCount> bodies_{};
    // The image's fire macros when the edit copy was last taken from it.
    std::array<FireName, kFireMacroCount> takenNames_{};
    std::array<FireBody, kFireMacroCount> takenBodies_{};
    bool taken_ = false;
    int preset_ = 1;
    bool keepLeft_ = false;
    std::vector<Decoded> decoded_;
};

}  // namespace tkmv
