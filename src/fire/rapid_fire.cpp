/*
 * Packs rapid-fire key definitions into four-byte button codes, recognises which of the three keys
 * a code names, and edits the definitions. RapidFireEditor keeps in known_ each button's code with
 * the key it was recognised as. KeyOfSlot trusts that memory while the code is unchanged, and
 * Apply rewrites buttons by it before storing new definitions in the image. The typed-text and
 * list edits correct their input and then go through Apply. Refresh must run after each read, load
 * or profile switch so that known_ and defs_ match the image.
 */
#include "fire/rapid_fire.h"

#include <algorithm>

#include "fire/typed_number.h"
#include "keys/key_code.h"

namespace tkmv {

namespace {

// Highest repeat the edits accept; the engineer list's items 0..14 are repeat - 1.
constexpr int kMaxRepeat = 15;
constexpr int kMaxInterval = 4094;

bool ValidKey(int n) {
    return n >= 1 && n <= kFireKeyCount;
}

}  // namespace

// Example: repeat 3, interval 60 and hold set give 0x80 + 0x10 + 2 = 0x92, then 0x00 and 0x3C.
// Repeat is clamped to 1..16 so that repeat - 1 fits the low nibble.
KeyCode FireKeyCode(const FireKeyDef& def) {
    const int repeat = std::clamp(def.repeat, 1, 16);
    const int interval = std::clamp(def.interval, 0, 0xFFFF);
    return {code_type::kRapidFire,
            static_cast<std::uint8_t>((def.hold ? 0x80 : 0x00) + 0x10 + (repeat - 1)),
            static_cast<std::uint8_t>(interval >> 8), static_cast<std::uint8_t>(interval & 0xFF)};
}

int RecogniseFireKey(const KeyCode& code, const FireKeyDefs& defs) {
    if (code[0] != code_type::kRapidFire) return 0;
    // Only the low nibble is read, so codes that differ only in hold name the same key; when two
    // keys are defined alike, the lower number wins.
    const int repeat = (code[1] & 0x0F) + 1;
    const int interval = code[2] * 256 + code[3];
    for (int n = 1; n <= kFireKeyCount; ++n) {
        const FireKeyDef& d = defs[static_cast<std::size_t>(n - 1)];
        if (d.repeat == repeat && d.interval == interval) return n;
    }
    return 0;
}

FireKeyDefs FireKeyDefsOfImage(const ConfigImage& image) {
    FireKeyDefs defs{};
    for (int n = 1; n <= kFireKeyCount; ++n) {
        FireKeyDef& d = defs[static_cast<std::size_t>(n - 1)];
        d.repeat = image.FireCount(n) + 1;
        d.interval = image.FireTime(n);
    }
    return defs;
}

std::string CorrectRepeatText(const std::string& text) {
    const std::optional<long> v = ParseTypedNumber(text);
    // Unparsable text gives 2; "0" and "1" pass through here and are raised only on leaving the
    // edit.
    if (!v) return "2";
    if (*v > kMaxRepeat) return std::to_string(kMaxRepeat);
    return std::to_string(*v);
}

std::string CorrectRepeatOnLeave(const std::string& text) {
    const std::string t = CorrectRepeatText(text);
    return t == "1" || t == "0" ? "2" : t;
}

std::string CorrectIntervalText(const std::string& text) {
    const std::optional<long> v = ParseTypedNumber(text);
    if (!v || *v <= 0) return "1";
    if (*v > kMaxInterval) return std::to_string(kMaxInterval);
    return std::to_string(*v);
}

RapidFireEditor::RapidFireEditor(ConfigImage& image, SettingsWriter& writer)
    : image_(image), writer_(writer) {
    Refresh(1);
}

int RapidFireEditor::KeyOfSlot(int p, int s) const {
    const KeyCode code = image_.SlotCode(p, s);
    if (code[0] != code_type::kRapidFire) return 0;
    const Known& k = known_[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(s - 1)];
    const FireKeyDefs defs = FireKeyDefsOfImage(image_);
    // The remembered key, while the button still holds the code it had then and that code still
    // fits the key (a new read may have changed the definitions).
    if (k.key != 0 && k.code == code) {
        const FireKeyDef& d = defs[static_cast<std::size_t>(k.key - 1)];
        // The remembered key is tested alone, so a lower-numbered key with equal values cannot
        // win. For example, key 2 edited to equal key 1 stays 2 on its buttons, where
        // RecogniseFireKey over all three keys would answer 1.
        FireKeyDefs only{};
        only[0] = d;
        if (RecogniseFireKey(code, only) == 1) return k.key;
    }
    return RecogniseFireKey(code, defs);
}

void RapidFireEditor::Remember() {
    for (int p = 1; p <= kProfileCount; ++p) {
        for (int s = 1; s <= kSlotsPerProfile; ++s) {
            Known& k = known_[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(s - 1)];
            const int key = KeyOfSlot(p, s);
            k = {image_.SlotCode(p, s), key};
        }
    }
}

void RapidFireEditor::Refresh(int profile) {
    // Remember runs first so that FireKeyOf below sees keys recognised against the current image.
    Remember();
    const FireKeyDefs image = FireKeyDefsOfImage(image_);
    for (int n = 1; n <= kFireKeyCount; ++n) {
        FireKeyDef& d = defs_[static_cast<std::size_t>(n - 1)];
        d.repeat = image[static_cast<std::size_t>(n - 1)].repeat;
        d.interval = image[static_cast<std::size_t>(n - 1)].interval;
        d.hold = false;
    }
    // With a profile out of range, every shown hold flag stays cleared.
    if (profile < 1 || profile > kProfileCount) return;
    for (int s = 1; s <= kSlotsPerProfile; ++s) {
        const int n = FireKeyOf(profile, s);
        // A key on several buttons of the profile takes the flag of the last one in slot order.
        if (n != 0)
            defs_[static_cast<std::size_t>(n - 1)].hold = image_.SlotCode(profile, s)[1] & 0x80;
    }
}

int RapidFireEditor::CountItem(int n) const {
    if (!ValidKey(n)) return -1;
    const int count = image_.FireCount(n);
    // Counts of 15 and above have no list item.
    return count < kMaxRepeat ? count : -1;
}

int RapidFireEditor::FireKeyOf(int profile, int slot) const {
    if (profile < 1 || profile > kProfileCount || slot < 1 || slot > kSlotsPerProfile) return 0;
    return KeyOfSlot(profile, slot);
}

bool RapidFireEditor::EngineerHold(int n) const {
    if (!ValidKey(n)) return false;
    bool carried = false;
    for (int p = 1; p <= kProfileCount; ++p) {
        for (int s = 1; s <= kSlotsPerProfile; ++s) {
            if (KeyOfSlot(p, s) != n) continue;
            if (image_.SlotCode(p, s)[1] & 0x80) return true;
            carried = true;
        }
    }
    // One holding button is enough for true; a key carried only by non-holding buttons gives
    // false.
    return carried ? false : defs_[static_cast<std::size_t>(n - 1)].hold;
}

bool RapidFireEditor::Apply(int n, const FireKeyDef& def, Hold hold) {
    if (!ValidKey(n) || !writer_.TakesEdits()) return false;
    // Buttons are found by the key they held before the change and rewritten with the new code.
    for (int p = 1; p <= kProfileCount; ++p) {
        for (int s = 1; s <= kSlotsPerProfile; ++s) {
            // The key is found before this slot is rewritten, while the image still holds the old
            // definitions, so the remembered key still fits.
            const int key = KeyOfSlot(p, s);
            Known& k = known_[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(s - 1)];
            if (key == n) {
                FireKeyDef mine = def;
                if (hold == Hold::Keep) mine.hold = image_.SlotCode(p, s)[1] & 0x80;
                image_.SetSlotCode(p, s, FireKeyCode(mine));
            }
            // Every slot is remembered again with its current code and its old key. A rewritten
            // code carries def's values, so KeyOfSlot confirms the key once the definitions below
            // are stored.
            k = {image_.SlotCode(p, s), key};
        }
    }
    // Storing the definitions before the loop would make remembered keys fail KeyOfSlot's fit test
    // against the old codes, and they would fall back to fresh recognition.
    image_.SetFireCount(n, static_cast<std::uint8_t>(std::clamp(def.repeat, 1, 16) - 1));
    image_.SetFireTime(n, static_cast<std::uint16_t>(std::clamp(def.interval, 0, 0xFFFF)));
    FireKeyDef& shown = defs_[static_cast<std::size_t>(n - 1)];
    shown = {def.repeat, def.interval, hold == Hold::Set ? def.hold : shown.hold};
    return writer_.SaveProfilesAndIdentity();
}

std::string RapidFireEditor::TypeRepeat(int n, const std::string& text) {
    const std::string t = CorrectRepeatText(text);
    if (!ValidKey(n)) return t;
    FireKeyDef d = defs_[static_cast<std::size_t>(n - 1)];
    d.repeat = std::stoi(t);
    // A typed "0" is returned but not applied; "1" is applied while typing.
    if (d.repeat >= 1) Apply(n, d);
    return t;
}

std::string RapidFireEditor::LeaveRepeat(int n, const std::string& text) {
    const std::string t = CorrectRepeatOnLeave(text);
    if (!ValidKey(n)) return t;
    FireKeyDef d = defs_[static_cast<std::size_t>(n - 1)];
    const int repeat = std::stoi(t);
    // This also applies when the text was corrected: a "1" left in the edit becomes "2".
    if (repeat != d.repeat || text != t) {
        d.repeat = repeat;
        Apply(n, d);
    }
    return t;
}

std::string RapidFireEditor::TypeInterval(int n, const std::string& text) {
    const std::string t = CorrectIntervalText(text);
    if (!ValidKey(n)) return t;
    FireKeyDef d = defs_[static_cast<std::size_t>(n - 1)];
    d.interval = std::stoi(t);
    Apply(n, d);
    return t;
}

bool RapidFireEditor::ToggleHold(int n) {
    if (!ValidKey(n)) return false;
    FireKeyDef d = defs_[static_cast<std::size_t>(n - 1)];
    d.hold = !d.hold;
    return Apply(n, d, Hold::Set);
}

bool RapidFireEditor::SetCountItem(int n, int item) {
    if (!ValidKey(n) || item < 0 || item >= kMaxRepeat) return false;
    FireKeyDef d = defs_[static_cast<std::size_t>(n - 1)];
    d.repeat = item + 1;
    return Apply(n, d);
}

std::string RapidFireEditor::TypeEngineerInterval(int n, const std::string& text) {
    return TypeInterval(n, text);
}

bool RapidFireEditor::SetHold(int n, bool hold) {
    if (!ValidKey(n)) return false;
    FireKeyDef d = defs_[static_cast<std::size_t>(n - 1)];
    d.hold = hold;
    return Apply(n, d, Hold::Set);
}

}  // namespace tkmv
