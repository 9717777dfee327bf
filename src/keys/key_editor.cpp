/*
 * Edits the key function codes of a ConfigImage (each profile's buttons and the engineer
 * combination keys) and sends changes through a SettingsWriter. Refresh derives a ComboState from
 * the image: the LED-mode and game-profile functions, the gun fire mode and the P3 masks the
 * buttons carry. It remembers the codes it was built from in comboMadeFor_, so it rebuilds only
 * after they change. Assignments pass AssignCode's range and left-button checks on to Store. The
 * option setters change combo_, rewrite combination slots 2 and 4 and the button masks, then call
 * WriteVendor, which reads the masks back but keeps the options. Display texts come from CodeText
 * with a context TextContext builds on each call.
 */
#include "keys/key_editor.h"

#include <algorithm>
#include <charconv>

#include "keys/image_code_text.h"

namespace tkmv {

namespace {

constexpr KeyCode kLeftKey{0x01, 0x01, 0x00, 0x00};
constexpr KeyCode kRightKey{0x01, 0x02, 0x00, 0x00};
constexpr KeyCode kLedModeKey{0x0E, 0x00, 0x00, 0x00};
constexpr KeyCode kNoKey{0x00, 0x00, 0x00, 0x00};
// The fire-macro code that KindOf never takes for a gun key.
constexpr KeyCode kGunKeyOff{0x0B, 0x8F, 0x00, 0x00};

// Slot 2 holds the action of a button pressed together with the right button, slot 4 the action
// of a button held for the combination time.
constexpr int kPressWithRightSlot = 2;
constexpr int kHoldSlot = 4;
// P3 values that link a button to slot 2 or slot 4. Refresh recognises only these exact values, so
// a button carrying both bits counts toward neither.
constexpr std::uint8_t kPressWithRightMask = 0x02;
constexpr std::uint8_t kHoldMask = 0x08;

// The button kinds the fire function items 1..6 tie to the game-profile switch.
constexpr ButtonKind kFireFunKind[7] = {
    ButtonKind::Other,   ButtonKind::Middle, ButtonKind::CpiCycle, ButtonKind::CpiUp,
    ButtonKind::CpiDown, ButtonKind::Back,   ButtonKind::Forward};
// The six kinds that carry a combination mask in P3.
constexpr ButtonKind kMaskedKinds[6] = {ButtonKind::Middle, ButtonKind::CpiCycle,
                                        ButtonKind::CpiUp,  ButtonKind::CpiDown,
                                        ButtonKind::Back,   ButtonKind::Forward};

// The button kind option 1..8 needs in the shown profile.
constexpr ButtonKind kOptionNeeds[9] = {
    ButtonKind::Other,    ButtonKind::Back,    ButtonKind::Middle,
    ButtonKind::CpiCycle, ButtonKind::CpiUp,   ButtonKind::CpiDown,
    ButtonKind::Back,     ButtonKind::Forward, ButtonKind::GunKey};

// Item 0..8 of a combination-enable choice for a mask, or 0 for a mask no item has.
int ItemOfMask(std::uint8_t mask) {
    // ComboMaskOfItem gives an optional, so an item without a mask never matches. The first equal
    // item wins, and a mask no item has reads as item 0.
    for (int item = 0; item <= 8; ++item) {
        if (ComboMaskOfItem(item) == mask) return item;
    }
    return 0;
}

KeyCode GameProfileSwitch(int offset) {
    // Only the low byte of the offset fits in P3: offset 0x104 gives 07 D1 F0 04.
    return {0x07, 0xD1, 0xF0, static_cast<std::uint8_t>(offset & 0xFF)};
}

bool IsGameProfileSwitch(const KeyCode& c) {
    // P3 is not compared, so a switch with any offset matches.
    return c[0] == 0x07 && c[1] == 0xD1 && c[2] == 0xF0;
}

EditResult Refused(std::string message) {
    EditResult r;
    r.outcome = EditResult::Outcome::Refused;
    r.message = std::move(message);
    r.sent = false;
    return r;
}

EditResult Ignored() {
    EditResult r;
    r.outcome = EditResult::Outcome::Ignored;
    r.sent = false;
    return r;
}

// While the image is being read nothing may be sent, and so nothing is stored either: the edit
// goes through as unsent, as its writes would have been.
EditResult NotNow() {
    EditResult r;
    r.sent = false;
    return r;
}

}  // namespace

// Option 1 is the LED mode function, options 2..7 are fire function items 1..6 (option 4 is on
// when fireFun is 3), and option 8 is the gun fire mode; any other number is never on.
bool ComboState::OptionOn(int option) const {
    if (option == 1) return ledModeFun == 1;
    if (option >= 2 && option <= 7) return fireFun == option - 1;
    if (option == 8) return gunFireMode;
    return false;
}

ButtonKind ComboOptionNeeds(int option) {
    return option >= 1 && option <= 8 ? kOptionNeeds[option] : ButtonKind::Other;
}

int KeyTarget::EngineerNumber() const {
    // Combination keys are numbered by slot alone, engineer slots by profile hundreds: profile 2,
    // slot 5 is 205.
    return kind == Kind::Combo ? slot : 100 * profile + slot;
}

std::optional<KeyTarget> KeyTarget::FromEngineerNumber(int number) {
    // Numbers 1..kComboKeyCount are read first as combination keys, with profile 1. Otherwise 305
    // splits into profile 3, slot 5, while 0, negatives and slot 0 (such as 300) give nothing.
    if (number >= 1 && number <= kComboKeyCount) return KeyTarget{Kind::Combo, 1, number};
    const int p = number / 100;
    const int k = number % 100;
    if (p < 1 || p > kProfileCount || k < 1 || k > kSlotsPerProfile) return std::nullopt;
    return KeyTarget{Kind::Engineer, p, k};
}

KeyEditor::KeyEditor(ConfigImage& image, SettingsWriter& writer, KeyEditorContext context)
    : image_(image), writer_(writer), context_(std::move(context)) {
    // The combination state is built from the image before any other call.
    Refresh();
}

// ---------------------------------------------------------------------------------------------
// What the pages show

CodeTextContext KeyEditor::TextContext() const {
    // devMemI2C is a callback asked on each call, so the current memory type is used; an unset
    // callback counts as not I2C.
    const bool i2c = context_.devMemI2C && context_.devMemI2C();
    // CodeText always gets a callable lookup; without one, every text reads empty.
    TextLookup text =
        context_.text ? context_.text : [](std::string_view) { return std::string(); };
    CodeTextContext ctx = CodeTextContextOfImage(image_, std::move(text), i2c);
    // CodeTextContextOfImage leaves the fire-macro file unset, so the editor's copy is added here.
    ctx.fireMacroFile = context_.fireMacroFile;
    // Display texts never report a continuous-flag update; CodeInputs turns this off to collect
    // the flags.
    ctx.suppressContinuousUpdate = true;
    return ctx;
}

std::string KeyEditor::TextOf(const KeyCode& code) const {
    return CodeText(code, TextContext()).text;
}

std::array<std::string, kSlotsPerProfile> KeyEditor::KeyTexts(int profile) const {
    std::array<std::string, kSlotsPerProfile> out;
    // One context serves every slot, where TextOf builds a new one per code.
    const CodeTextContext ctx = TextContext();
    for (int s = 1; s <= kSlotsPerProfile; ++s) {
        out[static_cast<std::size_t>(s - 1)] =
            CodeText(image_.SlotCode(profile, s), ctx).text;
    }
    return out;
}

KeyEditor::FireKeyOfCode KeyEditor::FireKeyOf(const KeyCode& code) const {
    const CodeTextContext ctx = TextContext();
    for (std::size_t k = 0; k < ctx.rapidFire.size(); ++k) {
        const RapidFireSetting& setting = ctx.rapidFire[k];
        const std::optional<KeyCode> made = RapidFireCode(setting);
        // Keys whose setting makes no rapid-fire code, or whose code has another type, are
        // skipped.
        if (!made || (*made)[0] != code[0]) continue;
        // The continuous flag (bit 7) does not tell the keys apart.
        if ((code[1] & 0x0F) + 1 == setting.repeat && code[2] * 256 + code[3] == setting.delay)
            return {static_cast<int>(k) + 1, setting.repeat, setting.delay};
    }
    // The first matching key wins. 06 83 00 32 matches a key set to repeat 4 and delay 50; bits 4
    // to 7 of P1 are ignored. With no match, the result is default-built.
    return {};
}

std::array<std::string, kComboKeyCount> KeyEditor::ComboTexts() const {
    std::array<std::string, kComboKeyCount> out;
    const CodeTextContext ctx = TextContext();
    for (int n = 1; n <= kComboKeyCount; ++n) {
        out[static_cast<std::size_t>(n - 1)] = CodeText(image_.ComboKey(n), ctx).text;
    }
    return out;
}

KeyCode KeyEditor::Code(const KeyTarget& t) const {
    return t.kind == KeyTarget::Kind::Combo ? image_.ComboKey(t.slot)
                                            : image_.SlotCode(t.profile, t.slot);
}

ButtonKind KeyEditor::KindOf(const KeyCode& c) const {
    // Left and right must match the whole code, so a left button carrying a P3 mask is Other.
    if (c == kLeftKey) return ButtonKind::Left;
    if (c == kRightKey) return ButtonKind::Right;
    // Middle, back, forward and the CPI keys are told apart by type and P1 alone, so the P3 mask
    // SetMask writes leaves their kind unchanged.
    if (c[0] == code_type::kMouseButton) {
        if (c[1] == 0x04) return ButtonKind::Middle;
        if (c[1] == 0x08) return ButtonKind::Back;
        if (c[1] == 0x10) return ButtonKind::Forward;
    }
    if (c[0] == code_type::kCpi) {
        if (c[1] == 0x00) return ButtonKind::CpiCycle;
        if (c[1] == 0x01) return ButtonKind::CpiUp;
        if (c[1] == 0x02) return ButtonKind::CpiDown;
    }
    if (c[0] == code_type::kFireMacro && c != kGunKeyOff) {
        // With the fire-macro file, a gun key is a code whose first three bytes equal one of the
        // file's entries; the built-in presets are asked only without the file. P3 never counts.
        if (context_.fireMacroFile) {
            for (const KeyCode& entry : *context_.fireMacroFile) {
                if (entry[0] == c[0] && entry[1] == c[1] && entry[2] == c[2]) {
                    return ButtonKind::GunKey;
                }
            }
        } else if (!FirePresetTextKey(c).empty()) {
            return ButtonKind::GunKey;
        }
    }
    return ButtonKind::Other;
}

bool KeyEditor::HasKind(int profile, ButtonKind kind) const {
    for (int s = 1; s <= kSlotsPerProfile; ++s) {
        if (KindOf(image_.SlotCode(profile, s)) == kind) return true;
    }
    return false;
}

KeyEditor::ComboCodes KeyEditor::CodesOfImage() const {
    // Takes one snapshot in a fixed order, every profile's slots and then the combination keys;
    // ComboCodes must have exactly that many entries.
    ComboCodes codes{};
    std::size_t i = 0;
    for (int p = 1; p <= kProfileCount; ++p) {
        for (int s = 1; s <= kSlotsPerProfile; ++s) codes[i++] = image_.SlotCode(p, s);
    }
    for (int n = 1; n <= kComboKeyCount; ++n) codes[i++] = image_.ComboKey(n);
    return codes;
}

void KeyEditor::Refresh() {
    const ComboCodes codes = CodesOfImage();
    // Unchanged codes leave combo_ as it is; any change rebuilds all of it from the codes.
    if (comboMadeFor_ == codes) return;
    comboMadeFor_ = codes;
    ComboState c;
    // The old offset survives unless a game-profile switch below supplies one.
    c.offset = combo_.offset;
    c.gunFireMode = false;
    // The masks the buttons of each kind carry (the first found), and whether a button of each
    // kind carries the press-with-right or hold mask.
    std::array<std::optional<std::uint8_t>, 10> firstMask{};
    std::array<bool, 10> withRight{}, held{};
    // The arrays are indexed by ButtonKind, so every kind's value must be below 10. The first mask
    // is taken in profile-then-slot order.
    for (int p = 1; p <= kProfileCount; ++p) {
        for (int s = 1; s <= kSlotsPerProfile; ++s) {
            const KeyCode code = image_.SlotCode(p, s);
            const auto k = static_cast<std::size_t>(KindOf(code));
            if (!firstMask[k]) firstMask[k] = code[3];
            if (code[3] == kPressWithRightMask) withRight[k] = true;
            if (code[3] == kHoldMask) held[k] = true;
            // Gun fire mode reads as on when any gun key carries a nonzero mask.
            if (KindOf(code) == ButtonKind::GunKey && code[3] != 0) c.gunFireMode = true;
        }
    }
    const auto maskItem = [&](ButtonKind k) {
        const auto& m = firstMask[static_cast<std::size_t>(k)];
        // A kind that no button has gives item 0.
        return m ? ItemOfMask(*m) : 0;
    };
    c.masks.middle = maskItem(ButtonKind::Middle);
    c.masks.back = maskItem(ButtonKind::Back);
    c.masks.forward = maskItem(ButtonKind::Forward);
    c.masks.cpiCycle = maskItem(ButtonKind::CpiCycle);
    c.masks.cpiUp = maskItem(ButtonKind::CpiUp);
    c.masks.cpiDown = maskItem(ButtonKind::CpiDown);
    c.gunMask = maskItem(ButtonKind::GunKey);

    const KeyCode slot2 = image_.ComboKey(kPressWithRightSlot);
    const KeyCode slot4 = image_.ComboKey(kHoldSlot);
    // The LED mode function is on only when slot 2 holds the LED mode key and some back button
    // carries the press-with-right mask.
    if (slot2 == kLedModeKey && withRight[static_cast<std::size_t>(ButtonKind::Back)]) {
        c.ledModeFun = 1;
    }
    // A switch in the hold slot wins over one in slot 2, and its P3 becomes the offset. fireFun
    // becomes the first of items 1..4 whose button kind carries the hold mask, and is not set when
    // none does.
    if (IsGameProfileSwitch(slot4)) {
        c.offset = slot4[3];
        for (int item = 1; item <= 4; ++item) {
            if (held[static_cast<std::size_t>(kFireFunKind[item])]) {
                c.fireFun = item;
                break;
            }
        }
    } else if (IsGameProfileSwitch(slot2)) {
        c.offset = slot2[3];
        // Items 5 and 6 are back and forward buttons carrying the press-with-right mask.
        for (int item = 5; item <= 6; ++item) {
            if (withRight[static_cast<std::size_t>(kFireFunKind[item])]) {
                c.fireFun = item;
                break;
            }
        }
    }
    combo_ = c;
}

// ---------------------------------------------------------------------------------------------
// Assignments

MenuCodeInputs KeyEditor::CodeInputs(const KeyTarget& target) const {
    MenuCodeInputs in;
    in.combo = combo_.masks;
    in.devMemI2C = context_.devMemI2C && context_.devMemI2C();
    in.engineerComboSlot = target.kind == KeyTarget::Kind::Combo;
    in.profile = context_.profileOptions;
    // The profile options come from the caller, but their offset is the one the combination state
    // holds.
    in.profile.offset = combo_.offset;
    // The aiming level is the one the buttons already carry; the rapid-fire keys are the image's,
    // each with the hold flag its buttons carry.
    for (int p = 1; p <= kProfileCount; ++p) {
        for (int s = 1; s <= kSlotsPerProfile; ++s) {
            const KeyCode code = image_.SlotCode(p, s);
            // The first aiming code with P1 below 12 sets the level to P1 + 1. A P1 of 0 sets
            // level 1, which leaves the search open for a later code.
            if (code[0] == code_type::kAiming && code[1] < 12 && in.aimLevel == 1) {
                in.aimLevel = code[1] + 1;
            }
        }
    }
    for (int k = 1; k <= kRapidFireSetCount; ++k) {
        RapidFireSetting& f = in.rapidFire[static_cast<std::size_t>(k - 1)];
        f.repeat = image_.FireCount(k) + 1;
        f.delay = image_.FireTime(k);
    }
    const CodeTextContext ctx = TextContext();
    CodeTextContext withFlags = ctx;
    withFlags.suppressContinuousUpdate = false;
    // Walked from the last slot back, so when several buttons use one rapid-fire key, the flag of
    // the first in profile-then-slot order is written last and wins.
    for (int p = kProfileCount; p >= 1; --p) {
        for (int s = kSlotsPerProfile; s >= 1; --s) {
            const KeyCode code = image_.SlotCode(p, s);
            if (code[0] != code_type::kRapidFire) continue;
            const CodeTextResult r = CodeText(code, withFlags);
            if (r.fireContinue) {
                in.rapidFire[static_cast<std::size_t>(r.fireContinue->fireKey - 1)].continuous =
                    r.fireContinue->continuous;
            }
        }
    }
    return in;
}

std::optional<KeyCode> KeyEditor::MenuCode(int menuId, const KeyTarget& target) const {
    return MenuItemCode(menuId, CodeInputs(target));
}

bool KeyEditor::ProfileOneKeepsALeftKey(int slot, const KeyCode& code) const {
    for (int s = 1; s <= kSlotsPerProfile; ++s) {
        // Checks profile 1 as it would be after the change. If slot 3 is its only left button,
        // putting a keyboard code there gives false.
        const KeyCode c = s == slot ? code : image_.SlotCode(1, s);
        if (KindOf(c) == ButtonKind::Left) return true;
    }
    return false;
}

EditResult KeyEditor::Store(const KeyTarget& t, const KeyCode& code) {
    // Nothing is stored while the writer takes no edits.
    if (!writer_.TakesEdits()) return NotNow();
    // An assignment leaves the combination choices as they are (a later read rebuilds them).
    const bool stateIsForImage = StateIsForImage();
    EditResult r;
    if (t.kind == KeyTarget::Kind::Combo) {
        image_.SetComboKey(t.slot, code);
        // When StateIsForImage held before, the state is marked as made for the new codes, so the
        // next Refresh keeps it.
        if (stateIsForImage) comboMadeFor_ = CodesOfImage();
        r.sent = writer_.WriteCode(ComboKeyOffset(t.slot));
        // SaveProfiles runs even when WriteCode failed; sent is true only when both succeed.
        r.sent = writer_.SaveProfiles() && r.sent;
    } else {
        image_.SetSlotCode(t.profile, t.slot, code);
        if (stateIsForImage) comboMadeFor_ = CodesOfImage();
        r.sent = writer_.SaveProfiles();
    }
    return r;
}

EditResult KeyEditor::AssignCode(const KeyTarget& t, const KeyCode& code) {
    const bool combo = t.kind == KeyTarget::Kind::Combo;
    if (combo ? (t.slot < 1 || t.slot > kComboKeyCount)
              : (t.profile < 1 || t.profile > kProfileCount || t.slot < 1 ||
                 t.slot > kSlotsPerProfile)) {
        return Ignored();
    }
    // Only profile 1 must keep a left button; combination keys and other profiles take any code.
    // Without a lookup, the refusal text is the key Str108 itself.
    if (!combo && t.profile == 1 && !ProfileOneKeepsALeftKey(t.slot, code)) {
        return Refused(context_.text ? context_.text("Str108") : std::string("Str108"));
    }
    return Store(t, code);
}

EditResult KeyEditor::AssignMenuEntry(const KeyTarget& t, int menuId) {
    // The code depends on the target: CodeInputs marks combination slots and uses the image's
    // current masks, aim level and rapid-fire keys. An entry that gives no code is ignored.
    const std::optional<KeyCode> code = MenuCode(menuId, t);
    if (!code) return Ignored();
    return AssignCode(t, *code);
}

bool KeyEditor::CanAssignUserDefined(int profile, int slot) const {
    // Other profiles always allow it; profile 1 allows it only when another slot still holds a
    // left button.
    if (profile != 1) return true;
    // Any code the dialog gives is not a left button: only the last left button is protected.
    return ProfileOneKeepsALeftKey(slot, kNoKey);
}

// ---------------------------------------------------------------------------------------------
// Combination options and choices

void KeyEditor::SetMask(ButtonKind kind, std::uint8_t mask, int onlyProfile) {
    for (int p = 1; p <= kProfileCount; ++p) {
        // onlyProfile 0 rewrites every profile.
        if (onlyProfile != 0 && p != onlyProfile) continue;
        for (int s = 1; s <= kSlotsPerProfile; ++s) {
            KeyCode code = image_.SlotCode(p, s);
            if (KindOf(code) != kind) continue;
            // Mouse buttons and CPI keys are rewritten whole (P2 0); gun keys keep P1 and P2.
            if (kind != ButtonKind::GunKey) code[2] = 0x00;
            code[3] = mask;
            image_.SetSlotCode(p, s, code);
        }
    }
}

std::uint8_t KeyEditor::GunMask() const {
    // Gun keys follow the slot the fire function uses: items 1..4 get the hold mask and items 5
    // and 6 the press-with-right mask. They get none when the mode is off or no item is chosen.
    if (!combo_.gunFireMode) return 0x00;
    if (combo_.fireFun >= 1 && combo_.fireFun <= 4) return kHoldMask;
    if (combo_.fireFun >= 5) return kPressWithRightMask;
    return 0x00;
}

void KeyEditor::ApplyGunMask(int onlyProfile) {
    SetMask(ButtonKind::GunKey, GunMask(), onlyProfile);
}

void KeyEditor::ApplyLedModeFun() {
    // Turning the function off clears slot 2 and every back button's mask, whatever else slot 2
    // held.
    if (combo_.ledModeFun == 1) {
        image_.SetComboKey(kPressWithRightSlot, kLedModeKey);
        SetMask(ButtonKind::Back, kPressWithRightMask);
        // Slot 2 has room for one action: a game-profile switch on back or forward + right ends.
        if (combo_.fireFun >= 5) combo_.fireFun = 0;
    } else {
        image_.SetComboKey(kPressWithRightSlot, kNoKey);
        SetMask(ButtonKind::Back, 0x00);
    }
}

void KeyEditor::ApplyFireFun() {
    const int item = combo_.fireFun;
    // The LED mode switch on back + right keeps slot 2 and the back buttons' mask: switching the
    // game-profile function must not silently undo an option that stays shown as on.
    const bool ledKeepsSlot2 = combo_.ledModeFun == 1;
    if (item == 0) {
        if (!ledKeepsSlot2) image_.SetComboKey(kPressWithRightSlot, kNoKey);
        image_.SetComboKey(kHoldSlot, kNoKey);
    } else if (item <= 4) {
        image_.SetComboKey(kHoldSlot, GameProfileSwitch(combo_.offset));
        if (!ledKeepsSlot2) image_.SetComboKey(kPressWithRightSlot, kNoKey);
        for (ButtonKind k : kMaskedKinds) {
            // Back buttons keep their press-with-right mask while the LED function holds slot 2.
            // Item 3, for example, gives only CPI-up buttons the hold mask and clears the others.
            if (k == ButtonKind::Back && ledKeepsSlot2) continue;
            SetMask(k, k == kFireFunKind[item] ? kHoldMask : 0x00);
        }
    } else {
        image_.SetComboKey(kPressWithRightSlot, GameProfileSwitch(combo_.offset));
        image_.SetComboKey(kHoldSlot, kNoKey);
        for (ButtonKind k : kMaskedKinds)
            SetMask(k, k == kFireFunKind[item] ? kPressWithRightMask : 0x00);
        // Slot 2 now holds the switch, so the LED function ends.
        combo_.ledModeFun = 0;
    }
    // Gun keys are remasked last, in every profile, so they follow the new item.
    ApplyGunMask(0);
}

EditResult KeyEditor::WriteVendor() {
    // The engineer's mask choices show what the buttons now carry; the options stay as set.
    const ComboState set = combo_;
    // Refresh rebuilds combo_ from the changed codes, which can alter the options, so the four
    // that were set are restored.
    Refresh();
    combo_.ledModeFun = set.ledModeFun;
    combo_.fireFun = set.fireFun;
    combo_.gunFireMode = set.gunFireMode;
    combo_.offset = set.offset;
    // Marks the state as made for the current codes even when Refresh returned early.
    comboMadeFor_ = CodesOfImage();
    EditResult r;
    r.sent = writer_.WriteVendorSection();
    return r;
}

EditResult KeyEditor::ToggleComboOption(int option, int profile) {
    if (option < 1 || option > 8) return Ignored();
    // The gun fire mode option exists only for profile 2 and, unlike the other options, remasks
    // only profile 2's gun keys.
    if (option == 8 && profile != 2) return Ignored();
    // An option whose button kind the profile lacks is ignored.
    if (!HasKind(profile, ComboOptionNeeds(option))) return Ignored();
    if (option == 1) return SetLedModeFun(combo_.ledModeFun == 1 ? 0 : 1);
    // Choosing the item already on turns it off.
    if (option <= 7) return SetFireFun(combo_.fireFun == option - 1 ? 0 : option - 1);
    if (!writer_.TakesEdits()) return NotNow();
    combo_.gunFireMode = !combo_.gunFireMode;
    ApplyGunMask(2);
    return WriteVendor();
}

void KeyEditor::KeepStateThrough(const std::function<void()>& change) {
    // If the state matched the image before, it is marked as matching the codes the change leaves,
    // so the next Refresh does not rebuild it.
    const bool kept = StateIsForImage();
    change();
    if (kept) comboMadeFor_ = CodesOfImage();
}

EditResult KeyEditor::SetLedModeFun(int item) {
    if (item < 0 || item > 1) return Ignored();
    if (!writer_.TakesEdits()) return NotNow();
    combo_.ledModeFun = item;
    ApplyLedModeFun();
    return WriteVendor();
}

EditResult KeyEditor::SetFireFun(int item) {
    if (item < 0 || item > 6) return Ignored();
    if (!writer_.TakesEdits()) return NotNow();
    combo_.fireFun = item;
    ApplyFireFun();
    return WriteVendor();
}

EditResult KeyEditor::SetGunFireMode(bool on) {
    if (!writer_.TakesEdits()) return NotNow();
    combo_.gunFireMode = on;
    ApplyGunMask(0);
    return WriteVendor();
}

EditResult KeyEditor::SetComboMasks(const ComboMaskChoices& masks, int gunMask) {
    if (!writer_.TakesEdits()) return NotNow();
    // Items without a mask give 0x00.
    const auto mask = [](int item) { return ComboMaskOfItem(item).value_or(0x00); };
    const bool stateIsForImage = StateIsForImage();
    combo_.masks = masks;
    combo_.gunMask = gunMask;
    SetMask(ButtonKind::Middle, mask(masks.middle));
    SetMask(ButtonKind::Back, mask(masks.back));
    SetMask(ButtonKind::Forward, mask(masks.forward));
    SetMask(ButtonKind::CpiCycle, mask(masks.cpiCycle));
    SetMask(ButtonKind::CpiUp, mask(masks.cpiUp));
    SetMask(ButtonKind::CpiDown, mask(masks.cpiDown));
    // Gun keys keep P1 and P2; SetMask sets P2 to 0 for the other kinds.
    SetMask(ButtonKind::GunKey, mask(gunMask));
    if (stateIsForImage) comboMadeFor_ = CodesOfImage();
    EditResult r;
    // The masks are written with the profiles; the vendor section is not written.
    r.sent = writer_.SaveProfiles();
    return r;
}

// ---------------------------------------------------------------------------------------------
// Recoil offsets

std::string KeyEditor::SetRecoilOffset(bool yAxis, int n, const std::string& text) {
    // Returns the text the field should show. A lone "-" is kept so a negative number can be
    // typed; nothing is written for it or for an n out of range.
    if (n < 1 || n > kAdjustOffsetCount || text == "-") return text;
    long value = 0;
    if (!text.empty()) {
        const char* first = text.data();
        const char* last = first + text.size();
        // from_chars accepts a leading '-' but not '+', so "+5" comes back unchanged and nothing
        // is written.
        const auto [end, ec] = std::from_chars(first, last, value);
        if (ec == std::errc::result_out_of_range) {
            // A number too long takes the bound of its sign: "-999" writes -128.
            value = text[0] == '-' ? -128 : 127;
        } else if (ec != std::errc() || end != last) {
            // Not a number (a "-" typed between digits): left for the user to mend.
            return text;
        }
    }
    // Empty text writes 0; "200" is clamped to 127, and -5 is written as byte 0xFB.
    value = std::clamp(value, -128L, 127L);
    writer_.WriteByte(AdjustOffsetOffset(yAxis, n),
                      static_cast<std::uint8_t>(static_cast<std::int8_t>(value)));
    // The shown text becomes the written value, so "007" comes back as "7".
    return std::to_string(value);
}

}  // namespace tkmv
