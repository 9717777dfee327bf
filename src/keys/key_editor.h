#pragma once

// The button assignment editor: the key page (twelve buttons of the current profile and the eight
// combination options) and the engineer key table (the 36 profile slots, the nine combination
// slots, the combination choices and masks, the recoil offsets). Which bytes an edit changes,
// which write sequence sends them, which rule refuses it and what the pages show afterwards all
// live here; the window and tkmvctl only move values in and out.
//
// A button's function is known by its code, never by the text it shows: a device macro named
// "Left Key" is not a left button, and a macro named "Forward" is not the forward button.

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "image/image.h"
#include "image/settings_writer.h"
#include "keys/code_text.h"
#include "keys/menu_codes.h"

namespace tkmv {

// The kinds of button the combination rules look for, recognised by code.
enum class ButtonKind {
    Other,
    Left,      // 01 01 00 00
    Right,     // 01 02 00 00
    Middle,    // 01 04 .. ..
    Back,      // 01 08 .. ..
    Forward,   // 01 10 .. ..
    CpiCycle,  // 09 00 .. ..
    CpiUp,     // 09 01 .. ..
    CpiDown,   // 09 02 .. ..
    GunKey,    // a fire macro (0B ..) that names a preset or an entry of the fire-macro file
};

// The combination state: the options of the key page and the engineer's combination choices are
// two views of it. Rebuilt from the image after every read and profile switch.
struct ComboState {
    int ledModeFun = 0;        // cb_ChangeLEDModeFun: 0 none, 1 back + right switches LED mode
    int fireFun = 0;           // cb_ChangeFireFun: 0 none, 1..4 hold middle/CPI cycle/up/down,
                               // 5 back + right, 6 forward + right (switch to the game profile)
    bool gunFireMode = false;  // cb_IsGunFireMode
    ComboMaskChoices masks;    // cb_MidCom .. cb_CPIDCom (item 0..8)
    int gunMask = 0;           // cb_GunCom (item 0..8)
    int offset = 0;            // edt_OffSet (0..0xFF): P3 of the game-profile switch 07 D1 F0 xx

    // Whether option 1..8 of the key page shows as on.
    bool OptionOn(int option) const;
    friend bool operator==(const ComboState&, const ComboState&) = default;
};

// The kind of button key page option 1..8 needs in the shown profile (Other for another number);
// option 8 is also only offered on profile 2.
ButtonKind ComboOptionNeeds(int option);

// Where an assignment goes.
struct KeyTarget {
    enum class Kind {
        KeyPage,   // button `slot` of `profile` from the key page's label
        Engineer,  // button `slot` of `profile` from the engineer key table
        Combo,     // combination slot `slot` (1..9) from the engineer key table
    };
    Kind kind = Kind::KeyPage;
    int profile = 1;  // 1..3
    int slot = 1;     // 1..12, or 1..9 for a combination slot

    // The engineer page's number of the target: 1..9 for a combination slot, 100 p + k for
    // button k of profile p.
    int EngineerNumber() const;
    static std::optional<KeyTarget> FromEngineerNumber(int number);
};

struct EditResult {
    enum class Outcome {
        Done,     // stored in the image and sent (while the image is being read: neither)
        Refused,  // a rule refused it: nothing stored, nothing sent; `message` for the user
        Ignored,  // nothing to do (no code for the entry, option without its button...)
    };
    Outcome outcome = Outcome::Done;
    std::string message;  // a language text, or empty when refused silently
    bool sent = true;     // the mouse took every write (false also while nothing may be sent)
    bool ok() const { return outcome == Outcome::Done; }
};

// Live inputs the editor reads besides the image.
struct KeyEditorContext {
    TextLookup text;                             // the current language
    std::function<bool()> devMemI2C;             // DevMemType is "I2C"
    std::optional<FireMacroList> fireMacroFile;  // "Fire Macro.bin" when it was found
    ProfileSwitchOptions profileOptions;         // engineer profile options (light page)
};

class KeyEditor {
  public:
    KeyEditor(ConfigImage& image, SettingsWriter& writer, KeyEditorContext context);

    KeyEditorContext& Context() { return context_; }

    // ---- What the pages show ----
    // Rebuilds the combination state from the image (after a read, a load, a reset). While the
    // image holds the button and combination codes the state was made for (the last rebuild or
    // the editor's own last write), the state stays as it is: a redraw keeps the choices the
    // codes cannot show (the gun-key switch while no game-profile switch is on, an offset typed
    // but not yet applied, a choice for a kind no button has).
    void Refresh();
    const ComboState& Combo() const { return combo_; }
    // The text of a code as a key label shows it, in the current language.
    std::string TextOf(const KeyCode& code) const;
    // The twelve label texts of profile p, and the nine combination slot texts.
    std::array<std::string, kSlotsPerProfile> KeyTexts(int profile) const;
    std::array<std::string, kComboKeyCount> ComboTexts() const;
    KeyCode Code(const KeyTarget& target) const;
    ButtonKind KindOf(const KeyCode& code) const;
    // The rapid-fire key (1..3) a code gives, with its repeat count and delay; key 0 for a code
    // that gives none.
    struct FireKeyOfCode {
        int key = 0;
        int repeat = 0;
        int delayMs = 0;
    };
    FireKeyOfCode FireKeyOf(const KeyCode& code) const;
    // The code a menu entry gives now (with the combination masks, the aiming level, the
    // rapid-fire settings); empty when it gives none.
    std::optional<KeyCode> MenuCode(int menuId, const KeyTarget& target) const;

    // ---- Assignments ----
    // A function menu entry chosen for the target.
    EditResult AssignMenuEntry(const KeyTarget& target, int menuId);
    // A code made elsewhere (the assembly-key dialog, a device macro, a fire macro).
    EditResult AssignCode(const KeyTarget& target, const KeyCode& code);
    // Whether the user-defined entry may open for button `slot` of `profile` (not for the only
    // left button of profile 1).
    bool CanAssignUserDefined(int profile, int slot) const;

    // ---- Combination options and choices ----
    // Click on the key page's option 1..8 while `profile` is shown: toggles it when the profile
    // has the button it needs (option 8 only on profile 2), applies it and writes the vendor
    // section.
    EditResult ToggleComboOption(int option, int profile);
    // The engineer's choices, applied and written as the options do.
    EditResult SetLedModeFun(int item);
    EditResult SetFireFun(int item);
    EditResult SetGunFireMode(bool on);
    // A combination-enable mask choice changed: every button of that kind (and every gun key for
    // the gun mask) takes the chosen mask, then the profiles are saved.
    EditResult SetComboMasks(const ComboMaskChoices& masks, int gunMask);
    void SetComboOffset(int offset) { combo_.offset = offset & 0xFF; }
    // Runs `change`, which rewrites button codes the combination state does not read (the light
    // page's colours and options of the profile-switch keys): a state made for the image's codes
    // stays made for them, so that the next redraw keeps the choices shown.
    void KeepStateThrough(const std::function<void()>& change);

    // ---- Recoil offsets ----
    // Corrects the typed text of offset n (1..10) of axis X or Y as the edit shows it, and writes
    // it when it is a number: a lone "-" is left for the user to finish, empty becomes "0",
    // 128 or more "127", below -128 "-128".
    std::string SetRecoilOffset(bool yAxis, int n, const std::string& text);

  private:
    // The codes of the three profiles and of the nine combination slots.
    using ComboCodes = std::array<KeyCode, kProfileCount * kSlotsPerProfile + kComboKeyCount>;
    ComboCodes CodesOfImage() const;
    bool StateIsForImage() const { return comboMadeFor_ == CodesOfImage(); }

    CodeTextContext TextContext() const;
    MenuCodeInputs CodeInputs(const KeyTarget& target) const;
    bool HasKind(int profile, ButtonKind kind) const;
    bool ProfileOneKeepsALeftKey(int slot, const KeyCode& code) const;
    void SetMask(ButtonKind kind, std::uint8_t mask, int onlyProfile = 0);
    void ApplyLedModeFun();
    void ApplyFireFun();
    void ApplyGunMask(int onlyProfile);
    std::uint8_t GunMask() const;
    EditResult WriteVendor();
    EditResult Store(const KeyTarget& target, const KeyCode& code);

    ConfigImage& image_;
    SettingsWriter& writer_;
    KeyEditorContext context_;
    ComboState combo_;
    std::optional<ComboCodes> comboMadeFor_;  // the codes combo_ was made for
};

}  // namespace tkmv
