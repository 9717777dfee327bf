/*
 * Keeps an edit copy of the fire macro names and bodies for the recoil page and sends it along
 * with a chosen weapon preset. Refresh takes the copy from the image, and Decode and StageOf turn
 * the chosen preset's macros into RecoilStage positions. The count, step and delay edits correct
 * the typed text and overwrite those bytes in the copy only, while offsets and colours go through
 * the writer at once. Confirm copies the edit copy into the image, may store the preset's code in
 * a profile 2 button, and writes everything out. Import, export, Rename and SetBody all work on
 * the same copy.
 */
#include "fire/recoil_editor.h"

#include <algorithm>

#include "files/host_file.h"
#include "image/fields.h"
#include "keys/key_code.h"
#include "macros/name_field.h"

namespace tkmv {

namespace {

constexpr KeyCode kGunKeyOff{0x0B, 0x8F, 0x00, 0x00};

// Offset of light colour slot k in the image, from the field catalogue.
std::optional<std::size_t> ColourOffset(int k) {
    // The slot's offset is that of its "Col<k>R" field, and SetColour and Confirm write three
    // bytes from there. A slot with no such field gets no offset and is skipped.
    const Field* f = FindField("Col" + std::to_string(k) + "R");
    if (!f) return std::nullopt;
    return f->bits.offset;
}

}  // namespace

std::vector<int> PresetMacros(int preset) {
    // Example: preset 6 edits macros 6 and 7, so its stages 1 and 2 are those macros; any preset
    // outside 1..7 edits none.
    if (preset >= 1 && preset <= 5) return {preset};
    if (preset == 6) return {6, 7};
    if (preset == 7) return {8, 9, 10};
    return {};
}

RecoilEditor::RecoilEditor(ConfigImage& image, SettingsWriter& writer, RecoilContext context)
    : image_(image), writer_(writer), context_(std::move(context)) {
    Refresh();
}

void RecoilEditor::Refresh() {
    const auto names = image_.FireNames();
    const auto bodies = image_.FireBodies();
    // An unchanged image keeps unconfirmed edits; only a changed image replaces the copy and
    // resets the decoded stages.
    if (taken_ && names == takenNames_ && bodies == takenBodies_) return;
    takenNames_ = names;
    takenBodies_ = bodies;
    taken_ = true;
    names_ = names;
    bodies_ = bodies;
    Decode();
}

void RecoilEditor::Decode() {
    decoded_.clear();
    // Decoding reads the edit copy, not the image, so pending edits are shown.
    for (int macro : PresetMacros(preset_)) {
        Decoded d;
        d.macro = macro;
        d.from = bodies_[static_cast<std::size_t>(macro - 1)];
        d.stage = DecodeRecoilBody(d.from);
        decoded_.push_back(d);
    }
}

void RecoilEditor::ChoosePreset(int preset) {
    if (preset < 1 || preset > kWeaponPresetCount) return;
    preset_ = preset;
    Decode();
}

std::string RecoilEditor::PresetName(int preset) const {
    const std::span<const FirePreset> presets = FirePresets();
    if (preset < 1 || preset > static_cast<int>(presets.size())) return {};
    const std::string_view key = presets[static_cast<std::size_t>(preset - 1)].textKey;
    // Without a text lookup, the raw text key is shown.
    return context_.text ? context_.text(key) : std::string(key);
}

std::vector<RecoilStageView> RecoilEditor::Stages() const {
    std::vector<RecoilStageView> out;
    for (const Decoded& d : decoded_) {
        RecoilStageView v;
        v.macro = d.macro;
        v.count = d.stage.count;
        v.x = d.stage.x;
        v.y = d.stage.y;
        v.delay = d.stage.delay;
        // Offsets and colour come from the image, not from the edit copy.
        v.xOffset = image_.XOffset(d.macro);
        v.yOffset = image_.YOffset(d.macro);
        v.colour = image_.BaseColour(d.macro);
        out.push_back(v);
    }
    return out;
}

RecoilEditor::Decoded* RecoilEditor::StageOf(int stage) {
    if (stage < 1 || stage > static_cast<int>(decoded_.size())) return nullptr;
    Decoded& d = decoded_[static_cast<std::size_t>(stage - 1)];
    const FireBody& now = bodies_[static_cast<std::size_t>(d.macro - 1)];
    if (now != d.from) {
        // The body changed beneath the page (re-recorded, imported): the old positions may now
        // point into other events.
        d.from = now;
        d.stage = DecodeRecoilBody(now);
    }
    return &d;
}

std::string RecoilEditor::EditCount(int stage, const std::string& text) {
    const TypedValue t = CorrectRecoilCount(text);
    Decoded* d = StageOf(stage);
    if (!d || !t.value) return t.text;
    d->stage.count = *t.value;
    FireBody& body = bodies_[static_cast<std::size_t>(d->macro - 1)];
    EncodeRecoilCount(body, d->stage, *t.value);
    // Recording the written body as the decoded one keeps StageOf from decoding it again.
    d->from = body;
    return t.text;
}

std::string RecoilEditor::EditStep(int stage, const std::string& text, bool yAxis) {
    Decoded* d = StageOf(stage);
    // The partner is the same axis's offset, so step plus offset stays within one signed byte;
    // EditOffset uses the step as its partner for the same reason.
    const int partner = d ? (yAxis ? image_.YOffset(d->macro) : image_.XOffset(d->macro)) : 0;
    const TypedValue t = CorrectRecoilStep(text, partner);
    if (!d || !t.value) return t.text;
    (yAxis ? d->stage.y : d->stage.x) = *t.value;
    FireBody& body = bodies_[static_cast<std::size_t>(d->macro - 1)];
    // Both axes are written together, so the unchanged axis is rewritten with its decoded value.
    EncodeRecoilMove(body, d->stage, d->stage.x, d->stage.y);
    d->from = body;
    return t.text;
}

std::string RecoilEditor::EditOffset(int stage, const std::string& text, bool yAxis) {
    Decoded* d = StageOf(stage);
    const int partner = d ? (yAxis ? d->stage.y : d->stage.x) : 0;
    const TypedValue t = CorrectRecoilStep(text, partner);
    if (!d || !t.value) return t.text;
    // The offset skips the edit copy and is written through the writer at once.
    writer_.WriteByte(AdjustOffsetOffset(yAxis, d->macro),
                      static_cast<std::uint8_t>(static_cast<std::int8_t>(*t.value)));
    return t.text;
}

std::string RecoilEditor::EditX(int stage, const std::string& text) {
    return EditStep(stage, text, false);
}
std::string RecoilEditor::EditY(int stage, const std::string& text) {
    return EditStep(stage, text, true);
}
std::string RecoilEditor::EditXOffset(int stage, const std::string& text) {
    return EditOffset(stage, text, false);
}
std::string RecoilEditor::EditYOffset(int stage, const std::string& text) {
    return EditOffset(stage, text, true);
}

std::string RecoilEditor::EditDelay(int stage, const std::string& text) {
    const TypedValue t = CorrectRecoilDelay(text);
    Decoded* d = StageOf(stage);
    if (!d || !t.value) return t.text;
    d->stage.delay = *t.value;
    FireBody& body = bodies_[static_cast<std::size_t>(d->macro - 1)];
    EncodeRecoilDelay(body, d->stage, *t.value);
    d->from = body;
    return t.text;
}

bool RecoilEditor::SetColour(int stage, Colour colour) {
    const Decoded* d = StageOf(stage);
    if (!d) return false;
    const std::optional<std::size_t> at = ColourOffset(d->macro);
    // The image is changed only when the writer takes edits, so a refused colour leaves it as it
    // was.
    if (!at || !writer_.TakesEdits()) return false;
    image_.SetBaseColour(d->macro, colour);
    return writer_.WriteFieldBytes(*at, 3);
}

bool RecoilEditor::IsGunKey(const KeyCode& code) const {
    if (context_.isGunKey) return context_.isGunKey(code);
    return code[0] == code_type::kFireMacro && code != kGunKeyOff &&
           !FirePresetTextKey(code).empty();
}

std::uint8_t RecoilEditor::GunMask() const {
    std::uint8_t mask = 0x00;
    for (int p = 1; p <= kProfileCount; ++p) {
        for (int s = 1; s <= kSlotsPerProfile; ++s) {
            const KeyCode code = image_.SlotCode(p, s);
            // The last gun key in profile-then-slot order gives the mask; with no gun key the mask
            // is 0.
            if (IsGunKey(code)) mask = code[3];
        }
    }
    return mask;
}

KeyCode RecoilEditor::PresetCode(int preset) const {
    int stages = 1;
    // Stage counts from the context are held to the macros each preset has: 1..2 for preset 6 and
    // 1..3 for preset 7.
    if (preset == 6) stages = std::clamp(context_.gun6Num, 1, 2);
    if (preset == 7) stages = std::clamp(context_.gun7Num, 1, 3);
    const std::optional<KeyCode> code = FirePresetCode(preset, keepLeft_, stages);
    // An unknown preset gives a value-initialised code with no mask.
    if (!code) return {};
    KeyCode c = *code;
    c[3] = GunMask();
    return c;
}

ConfirmResult RecoilEditor::Confirm(int profile, std::optional<int> button) {
    ConfirmResult r;
    r.caption = PresetName(preset_);
    r.code = PresetCode(preset_);
    // Nothing may be sent while the image is being read: nothing is stored either.
    if (!writer_.TakesEdits()) {
        r.sent = false;
        return r;
    }
    // Only profile 2 buttons store the code; for other profiles the result still carries the
    // caption and the code.
    if (button && *button >= 1 && *button <= kSlotsPerProfile && profile == 2) {
        image_.SetSlotCode(2, *button, r.code);
        r.stored = true;
    }
    image_.FireNames() = names_;
    image_.FireBodies() = bodies_;
    image_.JoinFireMacroArea();

    bool sent = true;
    for (int k = 1; k <= kBaseColourCount; ++k) {
        if (const std::optional<std::size_t> at = ColourOffset(k)) {
            // Each write is made before its result is and-ed with sent, so one failure does not
            // skip the later writes. Every colour slot is written, not just the preset's.
            sent = writer_.WriteFieldBytes(*at, 3) && sent;
        }
    }
    // The mouse may have changed its CPI level or profile by its own buttons since the image was
    // read: take its user section first so that writing it does not undo that.
    writer_.ReadBackUserSection();
    sent = writer_.WriteUserSection() && sent;
    // The fire macro area is stored only when devMemI2C is set and returns true.
    if (context_.devMemI2C && context_.devMemI2C()) {
        sent = writer_.StoreFireMacroArea() && sent;
    }
    sent = writer_.SaveProfilesAndIdentity() && sent;
    r.sent = sent;
    return r;
}

std::string RecoilEditor::Import(std::span<const std::uint8_t> bytes) {
    // Longer input is accepted, and only its first kRecoilAreaFileSize bytes are read.
    if (bytes.size() < kRecoilAreaFileSize) {
        return "a recoil area file holds " + std::to_string(kRecoilAreaFileSize) +
               " bytes; this one has " + std::to_string(bytes.size());
    }
    for (std::size_t k = 0; k < kFireMacroCount; ++k) {
        // Layout: all names come first, then all bodies, with macro k at k times the item size;
        // ExportBytes writes the same order.
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(k * kFireNameSize), kFireNameSize,
                    names_[k].begin());
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(kFireMacroCount * kFireNameSize +
                                                                k * kFireBodySize),
                    kFireBodySize, bodies_[k].begin());
    }
    image_.FireNames() = names_;
    image_.FireBodies() = bodies_;
    image_.JoinFireMacroArea();
    if (context_.devMemI2C && context_.devMemI2C()) writer_.StoreFireMacroArea();
    // An empty string reports success.
    return {};
}

std::string RecoilEditor::ImportFile(const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes;
    // Longer files are taken by their first 480 bytes.
    if (const HostFileStatus read =
            ReadHostFile(path, kRecoilAreaFileSize, bytes, LongerFile::TakeStart);
        !read.ok()) {
        return read.message;
    }
    return Import(bytes);
}

std::vector<std::uint8_t> RecoilEditor::ExportBytes() const {
    std::vector<std::uint8_t> out;
    out.reserve(kRecoilAreaFileSize);
    for (const FireName& n : names_) out.insert(out.end(), n.begin(), n.end());
    for (const FireBody& b : bodies_) out.insert(out.end(), b.begin(), b.end());
    return out;
}

std::string RecoilEditor::ExportFile(const std::filesystem::path& path) const {
    return WriteFileAtomically(path, ExportBytes());
}

std::u16string RecoilEditor::Name(int macro) const {
    if (macro < 1 || macro > kFireMacroCount) return {};
    return DecodeNameField(names_[static_cast<std::size_t>(macro - 1)]);
}

bool RecoilEditor::Rename(int macro, const std::u16string& name) {
    // The duplicate test compares encoded fields, so renaming a macro to its own name succeeds.
    if (macro < 1 || macro > kFireMacroCount || name.empty()) return false;
    const NameField field = EncodeNameField(name);
    for (int k = 1; k <= kFireMacroCount; ++k) {
        if (k != macro && names_[static_cast<std::size_t>(k - 1)] == field) return false;
    }
    // Only the edit copy changes; the image gets the name on Confirm.
    names_[static_cast<std::size_t>(macro - 1)] = field;
    return true;
}

void RecoilEditor::SetBody(int macro, const FireBody& body) {
    if (macro < 1 || macro > kFireMacroCount) return;
    // StageOf notices the new body and decodes it before the next edit.
    bodies_[static_cast<std::size_t>(macro - 1)] = body;
}

}  // namespace tkmv
