/*
 * Turns the lighting panel's choices into bytes of the mouse's configuration image, sends them
 * through the SettingsWriter, and rebuilds the panel's view from the image after each change. The
 * free functions convert between effect codes, list positions, buttons, names and the LED byte for
 * the three light types. LightEditor holds references to the image and the writer. Every setter
 * either writes bytes directly or changes the image and writes the field, then calls Refresh.
 * Input that is out of range, or that names a disabled effect, returns Ignored with nothing sent.
 * Otherwise Sent carries the writer's answer.
 */
#include "settings/light_editor.h"

#include <algorithm>
#include <cctype>

#include "image/decimal.h"

namespace tkmv {

namespace {

// Effect codes per type in list order, so a list position is an index into these arrays. NT has no
// code 3, so its positions 3 and 4 hold codes 4 and 5.
constexpr std::array<int, 6> kRgbCodes{0, 1, 2, 3, 4, 5};
constexpr std::array<int, 3> kSyncCodes{0, 1, 2};
constexpr std::array<int, 5> kNtCodes{0, 1, 2, 4, 5};

// The name tables are indexed by code, not by list position. The empty NT entry sits at code 3,
// which no NT code reaches.
constexpr const char* kRgbNames[] = {"Off", "Random", "Sequence", "Fixed", "Blend", "CPI Breath"};
constexpr const char* kSyncNames[] = {"Off", "Sync Breath", "Sync No-breath"};
constexpr const char* kNtNames[] = {"Off", "Random", "Blend", "", "Fixed", "CPI Breath"};
// Put in the list in place of a disabled effect's name, so list positions still line up with
// codes.
constexpr const char* kDisabledItem = "------";

constexpr std::uint8_t kProfileSwitchType = 0x07;
constexpr std::uint8_t kFixedColourCode = 0xF0;
constexpr std::uint8_t kGameProfileMark = 0x0F;
// Speed level L is written as step time 5 × L.
constexpr int kStepTimePerLevel = 5;

// Nothing was sent. Sent leaves the outcome at its default and records whether the writer accepted
// the write.
LightResult Ignored() {
    LightResult r;
    r.outcome = LightResult::Outcome::Ignored;
    r.sent = false;
    return r;
}

LightResult Sent(bool ok) {
    LightResult r;
    r.sent = ok;
    return r;
}

// A typed value with its limit applied; `shown` gets the limit's text when it was applied.
std::optional<unsigned> Clamped(std::string_view text, unsigned limit, std::string& shown) {
    // Unparsable text gives nullopt and leaves `shown` alone. For example, "70000" with limit
    // 65535 returns 65535 and sets shown to "65535".
    const std::optional<unsigned> v = ParseDecimal(text);
    if (!v) return std::nullopt;
    if (*v > limit) {
        shown = std::to_string(limit);
        return limit;
    }
    return static_cast<unsigned>(*v);
}

// The four bounds and times are 16-bit words. The step time is the single byte of its field.
std::size_t BreathingOffset(BreathingValue value) {
    switch (value) {
        case BreathingValue::Lower:
            return word::kLower;
        case BreathingValue::Upper:
            return word::kUpper;
        case BreathingValue::LowerTime:
            return word::kLowerTime;
        case BreathingValue::UpperTime:
            return word::kUpperTime;
        case BreathingValue::StepTime:
            break;
    }
    return field::kStepTime.offset;
}

// "CPI Breath", "cpi-breath" and "cpibreath" all become "cpibreath".
std::string Squeezed(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c == ' ' || c == '-' || c == '_') continue;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// The target profile 0..2 of a profile-switch key; empty for any other code.
std::optional<int> SwitchTarget(const KeyCode& code) {
    if (code[0] != kProfileSwitchType) return std::nullopt;
    // The option bits 0x40, 0x20 and 0x10 that Refresh reads are masked off first. For example,
    // 0xD1 & 0x87 = 0x81 gives profile 1.
    const int target = code[1] & 0x87;
    if (target < 0x80 || target > 0x82) return std::nullopt;
    return target - 0x80;
}

// The colour position a switch key's colour nibble names; -1 for the unassigned nibbles.
int ColourItemOfNibble(int nibble) {
    // Nibbles 10..14 give -1; nibble 15 gives the fixed-colour position.
    if (nibble <= 9) return nibble;
    return nibble == 15 ? kFixedColourItem : -1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Pure lookups

std::span<const int> EffectCodes(LightType type) {
    // Any type other than Sync or NT uses the RGB codes.
    switch (type) {
        case LightType::Sync:
            return kSyncCodes;
        case LightType::Nt:
            return kNtCodes;
        case LightType::Rgb:
            break;
    }
    return kRgbCodes;
}

int EffectItemOfCode(LightType type, int code) {
    const std::span<const int> codes = EffectCodes(type);
    const auto it = std::find(codes.begin(), codes.end(), code);
    // For example, NT code 4 is at position 3, and NT code 3 gives -1.
    return it == codes.end() ? -1 : static_cast<int>(it - codes.begin());
}

int EffectCodeOfItem(LightType type, int item) {
    const std::span<const int> codes = EffectCodes(type);
    if (item < 0 || item >= static_cast<int>(codes.size())) return -1;
    return codes[static_cast<std::size_t>(item)];
}

int EffectButtonOfCode(LightType type, int code) {
    // Every type shows code c on button c + 1; the NT type has no code 3 (button 4 unused).
    return EffectItemOfCode(type, code) < 0 ? 0 : code + 1;
}

// A button whose code the type lacks gives -1; this covers NT button 4 and button 0.
int EffectCodeOfButton(LightType type, int button) {
    const int code = button - 1;
    return EffectItemOfCode(type, code) < 0 ? -1 : code;
}

std::string EffectName(LightType type, int code) {
    // A code the type lacks gives an empty name, so an NT code 3 never reaches the blank table
    // entry.
    if (EffectItemOfCode(type, code) < 0) return {};
    const auto c = static_cast<std::size_t>(code);
    switch (type) {
        case LightType::Sync:
            return kSyncNames[c];
        case LightType::Nt:
            return kNtNames[c];
        case LightType::Rgb:
            break;
    }
    return kRgbNames[c];
}

std::optional<int> EffectCodeOfName(LightType type, std::string_view name) {
    // Matching ignores case, spaces, '-' and '_', so "sync no-breath" finds Sync code 2.
    const std::string wanted = Squeezed(name);
    for (int code : EffectCodes(type)) {
        if (Squeezed(EffectName(type, code)) == wanted) return code;
    }
    return std::nullopt;
}

std::optional<std::uint8_t> EffectByte(LightType type, int item, int ledCount) {
    const int code = EffectCodeOfItem(type, item);
    if (code < 0) return std::nullopt;
    switch (type) {
        case LightType::Rgb:
            return static_cast<std::uint8_t>(code);
        case LightType::Sync:
            return static_cast<std::uint8_t>(0x40 + code);
        case LightType::Nt:
            break;
    }
    // NT packs count - 1 into bits 4..6 above 0x80: count 3 with code 4 gives 0x80 + 32 + 4 =
    // 0xA4.
    if (ledCount < 1 || ledCount > kLedCountMax) return std::nullopt;
    return static_cast<std::uint8_t>(0x80 + 16 * (ledCount - 1) + code);
}

// These are list positions: Sync 2 is code 2, NT 3 is code 4 (Fixed), and RGB 5 is code 5.
int DefaultEffectItem(LightType type) {
    switch (type) {
        case LightType::Sync:
            return 2;  // Sync No-breath
        case LightType::Nt:
            return 3;  // Fixed
        case LightType::Rgb:
            break;
    }
    return 5;  // CPI Breath
}

// The step time fits in one byte, and the other words fit in 16 bits.
unsigned BreathingLimit(BreathingValue value) {
    switch (value) {
        case BreathingValue::LowerTime:
            return 4094;
        case BreathingValue::StepTime:
            return 255;
        default:
            return 65535;
    }
}

// Step times 0..5 give level 1 and 6..10 give level 2, so 5 × L reads back as L. The early return
// also keeps stepTime - 1 from wrapping at 0.
int SpeedLevelOfStepTime(unsigned stepTime) {
    if (stepTime <= 5) return 1;
    return std::min(kSpeedLevelCount, static_cast<int>((stepTime - 1) / 5) + 1);
}

// ---------------------------------------------------------------------------------------------
// The editor

LightEditor::LightEditor(ConfigImage& image, SettingsWriter& writer, LightContext context)
    : image_(image), writer_(writer), context_(std::move(context)) {
    // The view is filled from the start. The image and writer are held by reference and must
    // outlive the editor.
    Refresh();
}

LightType LightEditor::Type() const {
    return LightTypeFromLedMode(image_.LEDMode());
}

int LightEditor::LedCount() const {
    // Types other than NT take the count from the position last shown in the view, not from the
    // image.
    return Type() == LightType::Nt ? image_.LEDNum() + 1 : view_.ledCountItem + 1;
}

std::uint8_t LightEditor::LedByteFor(int item) const {
    // EffectByte gives a value for every position of the list, the count being 1..8.
    return EffectByte(Type(), item, LedCount()).value_or(image_.Byte(field::kBreMode.offset));
}

bool LightEditor::WriteLedByte(std::uint8_t value) {
    return writer_.WriteByte(field::kBreMode.offset, value);
}

// The boxes, captions and buttons are indexed by code. Button code + 1 shows only when the image
// enables that effect.
void LightEditor::RebuildEffectList() {
    const LightType type = view_.type;
    view_.effectItems.clear();
    view_.buttonShown.fill(false);
    view_.boxShown.fill(false);
    view_.boxChecked.fill(false);
    for (int c = 0; c < kEffectButtonCount; ++c)
        view_.boxCaption[static_cast<std::size_t>(c)].clear();
    for (int code : EffectCodes(type)) {
        const auto c = static_cast<std::size_t>(code);
        const bool on = image_.Mode(code);
        view_.boxShown[c] = true;
        view_.boxChecked[c] = on;
        view_.boxCaption[c] = EffectName(type, code);
        view_.effectItems.push_back(on ? EffectName(type, code) : kDisabledItem);
        view_.buttonShown[static_cast<std::size_t>(EffectButtonOfCode(type, code) - 1)] = on;
    }
}

void LightEditor::Refresh() {
    const LightType type = Type();
    view_.type = type;
    view_.colourGroupsShown = type != LightType::Sync;
    view_.ledCountShown = type == LightType::Nt;
    view_.profileColoursShown = type != LightType::Sync;
    RebuildEffectList();
    // Types other than NT keep the count position shown before, which ChangeType then uses.
    if (type == LightType::Nt) view_.ledCountItem = image_.LEDNum();
    const int code = image_.BreMode();
    // A disabled effect shows as "------": the list selects nothing then.
    view_.effectItem = image_.Mode(code) ? EffectItemOfCode(type, code) : -1;
    view_.selectedButton = EffectButtonOfCode(type, code);
    // "Off" has no speed. (The same rule for a click on a button as for a read: every other
    // effect, the CPI breath too, keeps the bar.)
    view_.speedBarEnabled = code != 0;
    view_.speedLevel = SpeedLevelOfStepTime(image_.StepTime());
    view_.breathing = {std::to_string(image_.Lower()), std::to_string(image_.Upper()),
                       std::to_string(image_.LowerTime()), std::to_string(image_.UpperTime()),
                       std::to_string(image_.StepTime())};
    for (int k = 1; k <= kBaseColourCount; ++k) {
        view_.colours[static_cast<std::size_t>(k - 1)] = image_.BaseColour(k);
    }
    const std::uint8_t flash = image_.BtnEFT();
    // Flash values 4 and 5, as SetButtonFlash sends them in the game profile with the gun panel,
    // show as items 0 and 1. Any other value shows no item.
    view_.buttonFlashItem = flash < 2 ? flash : (flash == 4 || flash == 5) ? flash - 4 : -1;
    view_.profileColourItem = ColourItemOfNibble(image_.ProfileColor());
    view_.profileItem = image_.Profile() <= 2 ? image_.Profile() : -1;
    // The switch keys' options; a profile without a switch key keeps the choice shown.
    bool anyKey = false;
    std::array<bool, 3> keyFor{};
    // The option flags come from the first switch key found. Each target's colour comes from the
    // first key for it with an assigned nibble. A target with no such key keeps the colour shown
    // before.
    for (int p = 1; p <= kProfileCount; ++p) {
        for (int s = 1; s <= kSlotsPerProfile; ++s) {
            const KeyCode code = image_.SlotCode(p, s);
            const std::optional<int> t = SwitchTarget(code);
            if (!t) continue;
            if (!anyKey) {
                anyKey = true;
                view_.returnToZero = (code[1] & 0x40) != 0;
                view_.adjustXY = (code[1] & 0x20) != 0;
                view_.changeColour = (code[1] & 0x10) != 0;
            }
            const auto i = static_cast<std::size_t>(*t);
            const int item = ColourItemOfNibble(code[2] >> 4);
            if (!keyFor[i] && item >= 0) {
                keyFor[i] = true;
                view_.profileColourItems[i] = item;
            }
        }
    }
}

SwitchKeyOptions LightEditor::SwitchOptionsOfImage() const {
    SwitchKeyOptions o;
    o.colourItems = view_.profileColourItems;
    o.returnToZero = view_.returnToZero;
    o.adjustXY = view_.adjustXY;
    o.changeColour = view_.changeColour;
    for (int p = 1; p <= kProfileCount; ++p) {
        for (int s = 1; s <= kSlotsPerProfile; ++s) {
            const KeyCode code = image_.SlotCode(p, s);
            if (SwitchTarget(code)) {
                // 12 bits: the low nibble of byte 2 above byte 3, so 0x03 and 0x20 give 0x320 =
                // 800.
                o.offset = ((code[2] & 0x0F) << 8) | code[3];
                return o;
            }
        }
    }
    return o;
}

LightResult LightEditor::SelectButton(int button) {
    const int code = EffectCodeOfButton(Type(), button);
    if (code < 0 || !image_.Mode(code)) return Ignored();
    // The type and count bits stay as the image holds them.
    const auto value =
        static_cast<std::uint8_t>((image_.Byte(field::kBreMode.offset) & 0xF0) | code);
    const bool ok = WriteLedByte(value);
    Refresh();
    return Sent(ok);
}

LightResult LightEditor::SelectEffectItem(int item) {
    const LightType type = Type();
    const int code = EffectCodeOfItem(type, item);
    if (code < 0 || !image_.Mode(code)) return Ignored();
    // The whole byte is rebuilt from the type and count, unlike SelectButton.
    const bool ok = WriteLedByte(LedByteFor(item));
    Refresh();
    return Sent(ok);
}

LightResult LightEditor::SetEnabledEffects(const std::array<bool, 6>& boxes) {
    if (!writer_.TakesEdits()) return Sent(false);
    const LightType type = Type();
    // Only codes the type has can set a bit: NT with every box checked gives 1 + 2 + 4 + 16 + 32 =
    // 0x37.
    std::uint8_t mask = 0;
    for (int code : EffectCodes(type)) {
        if (boxes[static_cast<std::size_t>(code)])
            mask = static_cast<std::uint8_t>(mask | (1u << code));
    }
    // Taken before the mask changes, because Refresh below recomputes effectItem and would show -1
    // for an effect that was just disabled.
    const int selected = view_.effectItem;
    image_.SetModeMask(mask);
    bool ok = writer_.WriteField(field::kModeMask.offset);
    const int code = EffectCodeOfItem(type, selected);
    if (code >= 0 && !image_.Mode(code)) {
        // The shown effect was disabled: the first enabled one takes its place.
        for (int c : EffectCodes(type)) {
            if (!image_.Mode(c)) continue;
            // WriteLedByte comes first in the expression, so the effect is still sent after a
            // failed mask write. When no effect is left enabled, no effect byte is sent.
            ok = WriteLedByte(LedByteFor(EffectItemOfCode(type, c))) && ok;
            break;
        }
    }
    Refresh();
    return Sent(ok);
}

LightResult LightEditor::SetLedCount(int count) {
    // Only the NT type has a count; for the others the byte holds none.
    if (Type() != LightType::Nt || count < 1 || count > kLedCountMax) return Ignored();
    const std::uint8_t code = image_.BreMode();
    // The current effect code stays; only the count bits change: count 3 with code 4 gives 0xA4.
    const bool ok = WriteLedByte(static_cast<std::uint8_t>(0x80 + 16 * (count - 1) + code));
    Refresh();
    return Sent(ok);
}

LightResult LightEditor::ChangeType(LightType type) {
    // The same type again would only wipe the mouse's macros with the restore.
    if (type == Type()) return Ignored();
    if (!writer_.TakesEdits()) return Sent(false);
    std::uint8_t mask = 0;
    // The new type starts with every one of its effects enabled.
    for (int code : EffectCodes(type)) mask = static_cast<std::uint8_t>(mask | (1u << code));
    image_.SetModeMask(mask);
    bool ok = writer_.WriteField(field::kModeMask.offset);
    // Only EffectByte for NT uses the count; it comes from the view, because the image's count
    // belongs to the old type.
    const int count = view_.ledCountItem + 1;
    const auto value = EffectByte(type, DefaultEffectItem(type), count);
    if (value) ok = WriteLedByte(*value) && ok;
    Refresh();
    // The restore runs whatever the mouse answered to the two writes.
    if (context_.factoryRestore) {
        DefaultInputs in;
        in.light = type;
        in.package = type == LightType::Rgb ? PackagePosition::RgbLed : PackagePosition::ATechLed;
        context_.factoryRestore(in);
        Refresh();
    }
    return Sent(ok);
}

LightResult LightEditor::SetBreathing(BreathingValue value, std::string_view text) {
    LightResult r;
    // The clamp runs before the TakesEdits check, so shownText is set even when nothing is sent.
    const std::optional<unsigned> v = Clamped(text, BreathingLimit(value), r.shownText);
    if (!v) return Ignored();
    if (!writer_.TakesEdits()) {
        r.sent = false;
        return r;
    }
    const std::size_t offset = BreathingOffset(value);
    if (value == BreathingValue::StepTime) {
        image_.SetStepTime(static_cast<std::uint8_t>(*v));
        r.sent = writer_.WriteField(offset);
    } else {
        image_.SetWord(offset, static_cast<std::uint16_t>(*v));
        r.sent = writer_.WriteFieldBytes(offset, 2);
    }
    Refresh();
    return r;
}

LightResult LightEditor::SetSpeedLevel(int level) {
    if (level < 1 || level > kSpeedLevelCount) return Ignored();
    if (!writer_.TakesEdits()) return Sent(false);
    // Level L is written as 5 × L, which SpeedLevelOfStepTime reads back as L.
    image_.SetStepTime(static_cast<std::uint8_t>(kStepTimePerLevel * level));
    const bool ok = writer_.WriteField(field::kStepTime.offset);
    Refresh();
    return Sent(ok);
}

LightResult LightEditor::SetColourComponent(int k, int component, std::string_view text) {
    if (k < 1 || k > kBaseColourCount || component < 0 || component > 2) return Ignored();
    LightResult r;
    const std::optional<unsigned> v = Clamped(text, 255, r.shownText);
    if (!v) return Ignored();
    const std::size_t offset = BaseColourOffset(k) + static_cast<std::size_t>(component);
    // One byte is written straight through the writer, without the TakesEdits check that SetColour
    // makes.
    r.sent = writer_.WriteByte(offset, static_cast<std::uint8_t>(*v));
    Refresh();
    return r;
}

LightResult LightEditor::SetColour(int k, Colour colour) {
    if (k < 1 || k > kBaseColourCount) return Ignored();
    if (!writer_.TakesEdits()) return Sent(false);
    image_.SetBaseColour(k, colour);
    const bool ok = writer_.WriteFieldBytes(BaseColourOffset(k), 3);
    Refresh();
    return Sent(ok);
}

LightResult LightEditor::SetButtonFlash(int item) {
    // Item -1 sends the current value again.
    std::uint8_t value = image_.BtnEFT();
    if (item == 0 || item == 1) {
        value = static_cast<std::uint8_t>(item);
        // As the current-profile control sends it: the game profile with the gun key panel.
        if (context_.gunDisplay && image_.Profile() == 1)
            value = static_cast<std::uint8_t>(value + 4);
    } else if (item != -1) {
        return Ignored();
    }
    const bool ok = writer_.WriteByte(field::kBtnEFT.offset, value);
    Refresh();
    return Sent(ok);
}

LightResult LightEditor::SetCurrentProfile(int profileItem, int colourItem, int offset) {
    if (profileItem < -1 || profileItem > 2 || colourItem < -1 || colourItem > kFixedColourItem)
        return Ignored();
    // Profile item -1 keeps the image's profile, capped at 2.
    const int p = profileItem >= 0 ? profileItem : std::min<int>(image_.Profile(), 2);
    const int shownFlash = view_.buttonFlashItem;
    std::uint8_t flash = image_.BtnEFT();
    if (shownFlash == 0 || shownFlash == 1) {
        // The flash value is recomputed for the target profile, so leaving the game profile turns
        // 5 back into 1.
        flash = static_cast<std::uint8_t>(shownFlash + (p == 1 && context_.gunDisplay ? 4 : 0));
    }
    const bool game = p == 1;
    bool ok = writer_.WriteByte(field::kBtnEFT.offset, flash);
    const std::size_t base = kProfileSwitchBytes.offset;
    // Every write runs before `ok` is combined, so a failed byte does not stop the rest. Only the
    // game profile gets the mark and the low byte of `offset`; the other profiles get zeros.
    ok = writer_.WriteByte(base, game ? kGameProfileMark : 0) && ok;
    ok = writer_.WriteByte(base + 1, 0) && ok;
    ok = writer_.WriteByte(base + 2, game ? static_cast<std::uint8_t>(offset & 0xFF) : 0) && ok;
    std::uint8_t colour = static_cast<std::uint8_t>(image_.ProfileColor() << 4);
    if (colourItem == kFixedColourItem) {
        colour = kFixedColourCode;
    } else if (colourItem >= 0) {
        colour = static_cast<std::uint8_t>(16 * colourItem);
    }
    // The colour goes in the high nibble and the profile in the low one: colour item 3 with
    // profile 1 gives 0x31, and the fixed colour with profile 2 gives 0xF2.
    ok = writer_.WriteByte(field::kProfile.offset, static_cast<std::uint8_t>(colour + p)) && ok;
    Refresh();
    return Sent(ok);
}

LightResult LightEditor::SetSwitchKeyOptions(const SwitchKeyOptions& o) {
    if (!writer_.TakesEdits()) return Sent(false);
    const bool sync = Type() == LightType::Sync;
    // The offset is clamped before it is split, so byte 2 gets offset >> 8 in its low nibble and
    // byte 3 gets the low byte.
    const int offset = std::clamp(o.offset, 0, kMaxSwitchOffset);
    for (int p = 1; p <= kProfileCount; ++p) {
        for (int s = 1; s <= kSlotsPerProfile; ++s) {
            KeyCode code = image_.SlotCode(p, s);
            const std::optional<int> t = SwitchTarget(code);
            if (!t) continue;
            const int item = o.colourItems[static_cast<std::size_t>(*t)];
            // With the Sync type every profile has the fixed colour; a list without a position
            // keeps the key's colour.
            std::uint8_t colour = static_cast<std::uint8_t>(code[2] & 0xF0);
            if (sync || item == kFixedColourItem) {
                colour = kFixedColourCode;
            } else if (item >= 0 && item <= 9) {
                colour = static_cast<std::uint8_t>(16 * item);
            }
            // The target stays in the low bits. For example, return-to-zero and change-colour with
            // target 2 give 0x80 + 0x40 + 0x10 + 2 = 0xD2.
            code[1] = static_cast<std::uint8_t>(0x80 + (o.returnToZero ? 0x40 : 0) +
                                                (o.adjustXY ? 0x20 : 0) +
                                                (o.changeColour ? 0x10 : 0) + *t);
            // For example, colour item 3 with offset 800 gives byte 2 = 0x30 + 3 = 0x33 and byte 3
            // = 0x20.
            code[2] = static_cast<std::uint8_t>(colour + (offset >> 8));
            code[3] = static_cast<std::uint8_t>(offset & 0xFF);
            image_.SetSlotCode(p, s, code);
        }
    }
    // Set before Refresh, because Refresh keeps these for a target without a key, and keeps the
    // flags when no switch key exists. The chosen options therefore stay shown either way.
    view_.profileColourItems = o.colourItems;
    view_.returnToZero = o.returnToZero;
    view_.adjustXY = o.adjustXY;
    view_.changeColour = o.changeColour;
    const bool ok = writer_.SaveProfiles();
    Refresh();
    return Sent(ok);
}

}  // namespace tkmv
