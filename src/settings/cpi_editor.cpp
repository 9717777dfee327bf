/*
 * Edits the CPI levels held in the ConfigImage, sends them through the SettingsWriter and keeps
 * view_ in step for the pages. Refresh rebuilds view_ from the image. Each Set or Click method
 * first drops the edit when Busy is true or the level is outside 1..view_.count. It then writes
 * and reads the affected values back from the image into view_. Because InUse judges levels by
 * view_.count, Refresh has to run before edits can take effect. Results come from Ignored or
 * Write; only SetAimValue can refuse an edit.
 */
#include "settings/cpi_editor.h"

#include <algorithm>
#include <array>
#include <utility>

#include "image/decimal.h"

namespace tkmv {

namespace {

// The aiming key's function code: 05, table index, 00, 00.
constexpr std::uint8_t kAimingType = 0x05;

// The message is empty unless given, sent is false, and the result's ok() is false.
CpiResult Ignored(std::string message = {}) {
    CpiResult r;
    r.outcome = CpiResult::Outcome::Ignored;
    r.message = std::move(message);
    r.sent = false;
    return r;
}

}  // namespace

// Linear search over the 12 table entries, returning the first index whose value equals cpi.
std::optional<int> CpiIndexOfValue(long cpi) {
    for (int i = 0; i < kCpiValueCount; ++i) {
        if (CpiValueOfIndex(static_cast<std::uint8_t>(i)) == cpi) return i;
    }
    return std::nullopt;
}

// With selected 3, progress-bar style lights cells 1 to 3 and lever style lights only cell 3. With
// selected 0, no cell is lit in either style.
bool CpiCellLit(int cell, int selected, bool leverStyle) {
    if (selected < 1) return false;
    return leverStyle ? cell == selected : cell <= selected;
}

CpiEditor::CpiEditor(ConfigImage& image, SettingsWriter& writer, CpiEditorContext context)
    : image_(image), writer_(writer), context_(std::move(context)) {}

// With no busyReading callback, the editor is never busy.
bool CpiEditor::Busy() const {
    return context_.busyReading && context_.busyReading();
}

// The key is "Str3" plus two digits: index 5 gives "Str305" and index 11 gives "Str311". A missing
// callback or an empty text falls back to the number itself, for example "800".
std::string CpiEditor::ValueText(int index) const {
    if (index < 0 || index >= kCpiValueCount) return {};
    const std::string key = "Str3" + std::string(index < 10 ? "0" : "") + std::to_string(index);
    std::string text = context_.text ? context_.text(key) : std::string();
    if (text.empty()) text = std::to_string(CpiValueOfIndex(static_cast<std::uint8_t>(index)));
    return text;
}

// ---------------------------------------------------------------------------------------------
// Showing the image

void CpiEditor::ShowCount(int count) {
    view_.count = count;
    // Levels 1..count become active, so a count of 8 or more activates all levels and 0 activates
    // none.
    for (int n = 1; n <= kCpiLevelCount; ++n) view_.levels[n - 1].active = n <= count;
}

void CpiEditor::ShowLevelValue(int level, std::uint8_t index) {
    // level must be 1..8. Indexes 12 to 15 set valueIndex to -1. Index 15 returns early, and 12 to
    // 14 get cell 0 with an empty caption, since ValueText is empty for them.
    CpiLevelState& l = view_.levels[static_cast<std::size_t>(level - 1)];
    l.valueIndex = index < kCpiValueCount ? index : -1;
    // An unused level's nibble keeps the bar and caption shown before; 12..14 name no value.
    if (index == kCpiUnusedIndex) return;
    l.cell = index < kCpiValueCount ? index + 1 : 0;
    l.caption = ValueText(index);
}

void CpiEditor::ShowAim(int index) {
    // index is expected to be 0..11. Index 0 gives cell 1 and index 11 gives cell 12.
    view_.aimCell = index + 1;
    view_.aimCaption = ValueText(index);
}

// Returns the first aiming code in profile order, then slot order. A code whose index byte is 12
// or more is skipped.
std::optional<int> CpiEditor::AimOfImage() const {
    for (int p = 1; p <= kProfileCount; ++p) {
        for (int s = 1; s <= kSlotsPerProfile; ++s) {
            const KeyCode code = image_.SlotCode(p, s);
            if (code[0] == kAimingType && code[1] < kCpiValueCount) return code[1];
        }
    }
    return std::nullopt;
}

void CpiEditor::Refresh() {
    // A steps byte above 7 keeps the count shown before.
    const std::uint8_t steps = image_.CPISteps();
    // A steps byte of 0..7 gives a count of 1..8; for example, 3 shows four levels.
    ShowCount(steps <= 7 ? steps + 1 : view_.count);
    for (int n = 1; n <= kCpiLevelCount; ++n) {
        ShowLevelValue(n, image_.CpiLevelIndex(n));
        view_.levels[static_cast<std::size_t>(n - 1)].colour = image_.CpiColour(n);
    }
    ShowCurrentLevel(image_.CurrentCPI());
    // Swatches are hidden only for the Sync light type.
    view_.swatchesShown = LightTypeFromLedMode(image_.LEDMode()) != LightType::Sync;
    // With no aiming button in the image, the bar shows index 0.
    ShowAim(AimOfImage().value_or(0));
}

void CpiEditor::Retranslate() {
    // A level that never showed a value keeps its empty caption.
    for (CpiLevelState& l : view_.levels) {
        // Only levels showing a real value (cell above 0) retranslate. aimCell is always at least
        // 1, because ShowAim is given indexes of 0 or more.
        if (!l.caption.empty() && l.cell > 0) l.caption = ValueText(l.cell - 1);
    }
    view_.aimCaption = ValueText(view_.aimCell - 1);
}

void CpiEditor::ShowCurrentLevel(std::uint8_t level) {
    // A level of 0..7 becomes the marked index. 0xFF, or anything of 8 or more, marks none.
    view_.current = level < kCpiLevelCount ? level : -1;
}

// ---------------------------------------------------------------------------------------------
// Edits

CpiResult CpiEditor::Write(bool ok) {
    // outcome stays Done even when ok is false; only sent reports the failed write.
    CpiResult r;
    r.sent = ok;
    return r;
}

bool CpiEditor::RefreshCurrentLevel() {
    // Only a level the mouse can be at is written; 0xA6 never takes another value.
    const std::uint8_t c = image_.CurrentCPI();
    // A current level outside 0..7, such as 0xFF, writes nothing and counts as success.
    if (c >= kCpiLevelCount) return true;
    const std::size_t offset = field::kCurrentCPI.offset;
    // The byte is first given a different value, then the real one. For example, current 0 writes
    // 1 then 0, and current 3 writes 2 then 3.
    bool ok = writer_.WriteByte(offset, static_cast<std::uint8_t>(c > 0 ? c - 1 : c + 1));
    // The write is on the left so that it runs even after the first one failed.
    ok = writer_.WriteByte(offset, c) && ok;
    return ok;
}

CpiResult CpiEditor::SetLevelValue(int level, int index) {
    // InUse is judged by view_.count, so a level beyond the shown count is ignored.
    if (Busy() || !InUse(level) || index < 0 || index >= kCpiValueCount) return Ignored();
    ShowLevelValue(level, static_cast<std::uint8_t>(index));
    const BitField f = CpiLevelField(level);
    // WriteField is given only the offset, so the image must already hold the new nibble (with its
    // partner level's nibble kept) before the call.
    image_.SetCpiLevelIndex(level, static_cast<std::uint8_t>(index));
    bool ok = writer_.WriteField(f.offset);
    ok = RefreshCurrentLevel() && ok;
    return Write(ok);
}

bool CpiEditor::WriteCount(int count) {
    bool ok = true;
    // A level in use always has a value: the mouse would otherwise switch to a level it cannot
    // apply, and the page would show an empty bar for it. Each pair byte is written once.
    constexpr std::size_t kFirstPair = field::kCPISteps.offset + 1;
    std::array<std::uint8_t, kCpiLevelCount / 2> pairs{};
    for (std::size_t i = 0; i < pairs.size(); ++i) pairs[i] = image_.Byte(kFirstPair + i);
    const auto nibble = [&pairs](int n) -> std::uint8_t {
        const std::uint8_t byte = pairs[static_cast<std::size_t>(n - 1) / 2];
        // For example, level 3 is the low nibble of the second byte and level 4 is its high
        // nibble.
        return (n - 1) % 2 == 0 ? byte & 0x0F : byte >> 4;
    };
    // Level 1 is never filled. Levels are filled in ascending order, so a filled level feeds the
    // next one. For example, with level 2 at index 10, levels 3 and 4 unused and a count of 4,
    // level 3 gets 11 and level 4 also gets 11, capped at the table's end.
    for (int n = 2; n <= count; ++n) {
        if (nibble(n) < kCpiValueCount) continue;
        const std::uint8_t before = nibble(n - 1);
        const std::uint8_t index =
            before < kCpiValueCount ? std::min<std::uint8_t>(before + 1, kCpiValueCount - 1) : 0;
        std::uint8_t& byte = pairs[static_cast<std::size_t>(n - 1) / 2];
        byte = (n - 1) % 2 == 0 ? static_cast<std::uint8_t>((byte & 0xF0) | index)
                                : static_cast<std::uint8_t>((byte & 0x0F) | (index << 4));
    }
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        // Only bytes that changed are sent, so each pair byte goes out at most once.
        if (pairs[i] != image_.Byte(kFirstPair + i)) {
            ok = writer_.WriteByte(kFirstPair + i, pairs[i]) && ok;
        }
    }
    for (int n = 1; n <= count; ++n) ShowLevelValue(n, image_.CpiLevelIndex(n));
    // The current level stays in use: the last remaining one takes over, before the count drops.
    if (image_.CurrentCPI() < kCpiLevelCount && image_.CurrentCPI() >= count) {
        ok = writer_.WriteByte(field::kCurrentCPI.offset, static_cast<std::uint8_t>(count - 1)) &&
             ok;
    }
    // The steps byte goes out last, after the values and the current level it needs are in place.
    ok = writer_.WriteByte(field::kCPISteps.offset, static_cast<std::uint8_t>(count - 1)) && ok;
    ShowCount(image_.CPISteps() <= 7 ? image_.CPISteps() + 1 : view_.count);
    ShowCurrentLevel(image_.CurrentCPI());
    return ok;
}

CpiResult CpiEditor::SetLevelCount(int count) {
    if (Busy() || count < 1 || count > kCpiLevelCount) return Ignored();
    return Write(WriteCount(count));
}

// The count comes from view_, not the image. For example, with a count of 4: clicking 5 gives 5,
// clicking 4 gives 3, and clicking 2 keeps 4, though WriteCount still runs.
CpiResult CpiEditor::ClickLevelLabel(int level) {
    if (Busy() || level < 1 || level > kCpiLevelCount) return Ignored();
    int count = view_.count;
    // The only level is never removed.
    if (level == 1 && count == 1) return Ignored();
    if (level == count + 1) {
        ++count;
    } else if (level == count) {
        --count;
    }
    const bool ok = WriteCount(count);
    const bool again =
        writer_.WriteByte(field::kCPISteps.offset, static_cast<std::uint8_t>(count - 1));
    return Write(ok && again);
}

CpiResult CpiEditor::SetCurrentLevel(int level) {
    if (Busy() || !InUse(level)) return Ignored();
    // The marker moves before the write and stays moved even if the write fails.
    view_.current = level - 1;
    return Write(
        writer_.WriteByte(field::kCurrentCPI.offset, static_cast<std::uint8_t>(level - 1)));
}

CpiResult CpiEditor::SetColourText(int level, int channel, std::string_view text) {
    // An invalid channel or an unparsable text is ignored before the busy and level checks.
    if (channel < 0 || channel > 2) return Ignored();
    const std::optional<unsigned> parsed = ParseDecimal(text);
    if (!parsed) return Ignored();
    unsigned v = *parsed;
    std::string shown;
    // For example, "300" writes 255 and sets shownText to "255". shownText is returned even when
    // the edit is then ignored.
    if (v > 255) {
        v = 255;
        shown = "255";
    }
    if (Busy() || !InUse(level)) {
        CpiResult r = Ignored();
        r.shownText = shown;
        return r;
    }
    // Channel 0 is red, 1 green and 2 blue, stored in that order from the level's colour offset.
    const std::size_t offset = CpiColourOffset(level) + static_cast<std::size_t>(channel);
    CpiResult r = Write(writer_.WriteByte(offset, static_cast<std::uint8_t>(v)));
    r.shownText = shown;
    view_.levels[static_cast<std::size_t>(level - 1)].colour = image_.CpiColour(level);
    return r;
}

CpiResult CpiEditor::SetColour(int level, Colour colour) {
    if (Busy() || !InUse(level)) return Ignored();
    const std::size_t offset = CpiColourOffset(level);
    bool ok = writer_.WriteByte(offset, colour.r);
    ok = writer_.WriteByte(offset + 1, colour.g) && ok;
    ok = writer_.WriteByte(offset + 2, colour.b) && ok;
    // Each write sits left of && ok, so all four run even after a failure. The last one sends the
    // three bytes as one field.
    ok = writer_.WriteFieldBytes(offset, 3) && ok;
    view_.levels[static_cast<std::size_t>(level - 1)].colour = image_.CpiColour(level);
    return Write(ok);
}

// Only the image's slot codes change in the loop; SaveProfiles then sends all of them together.
CpiResult CpiEditor::SetAimValue(int index, bool fromCombo) {
    if (Busy() || index < 0 || index >= kCpiValueCount) return Ignored();
    bool found = false;
    for (int p = 1; p <= kProfileCount; ++p) {
        for (int s = 1; s <= kSlotsPerProfile; ++s) {
            if (image_.SlotCode(p, s)[0] != kAimingType) continue;
            image_.SetSlotCode(p, s, {kAimingType, static_cast<std::uint8_t>(index), 0, 0});
            found = true;
        }
    }
    if (!found) {
        // Nothing to carry the value: the bar goes back to what the buttons hold (none: 200).
        ShowAim(AimOfImage().value_or(0));
        CpiResult r;
        r.outcome = CpiResult::Outcome::Refused;
        r.sent = false;
        r.message = fromCombo ? std::string("Please select a AIM Key in Profile1 to Profile3!")
                              : (context_.text ? context_.text("Str105") : std::string());
        // Used when Str105 has no text or there is no text callback.
        if (r.message.empty()) r.message = "Please select a AIM Key";
        return r;
    }
    ShowAim(index);
    CpiResult r = Write(writer_.SaveProfiles());
    // Set whenever a button was rewritten, even if SaveProfiles failed.
    r.codesChanged = true;
    return r;
}

}  // namespace tkmv
