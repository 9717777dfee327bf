#pragma once

// The three rapid-fire keys: their definitions in the identity and rapid-fire block, the codes of
// the buttons that carry them, which of the three a button holds, and the edits of the advanced
// page (user view) and the engineer page's rapid-fire group.
//
// The image does not say which fire key a button holds: it is recognised by comparing the code's
// repeat count and interval with the three definitions. While a value is being typed the
// definitions pass through values that may equal another key's, so the editor remembers the key
// each button was last recognised as and rewrites by that, not by a fresh comparison.

#include <array>
#include <optional>
#include <string>

#include "image/image.h"
#include "image/settings_writer.h"

namespace tkmv {

struct FireKeyDef {
    int repeat = 2;     // 1..15 (the user view offers 2..15)
    int interval = 60;  // ms, 1..4094
    bool hold = false;  // keeps firing while the button is held
    friend bool operator==(const FireKeyDef&, const FireKeyDef&) = default;
};

inline constexpr int kFireKeyCount = 3;
using FireKeyDefs = std::array<FireKeyDef, kFireKeyCount>;

// The code of a button carrying `def`: 06, 0x80 if hold + 0x10 + repeat - 1, interval high, low.
KeyCode FireKeyCode(const FireKeyDef& def);

// Which fire key (1..3) a code names: the first whose repeat count and interval equal the code's;
// 0 for none and for a code that is not a rapid-fire code. The hold flag is not compared.
int RecogniseFireKey(const KeyCode& code, const FireKeyDefs& defs);

// The definitions as the image holds them (repeat = stored count + 1); the hold flags are false.
FireKeyDefs FireKeyDefsOfImage(const ConfigImage& image);

// Corrections of the user view's typed texts (only digits can be typed).
// Repeat: empty becomes "2", above 15 "15"; "1" stays while typing.
std::string CorrectRepeatText(const std::string& text);
// Leaving the repeat edit: as above, and "1" (or "0") becomes "2".
std::string CorrectRepeatOnLeave(const std::string& text);
// Interval: empty or 0 becomes "1", above 4094 "4094".
std::string CorrectIntervalText(const std::string& text);

class RapidFireEditor {
  public:
    RapidFireEditor(ConfigImage& image, SettingsWriter& writer);

    // After a read, a load or a profile switch: every button whose code changed is recognised
    // again from the image (the others keep the key they were known as), and the hold flags are
    // taken from the buttons of `profile` (a key none of them carries shows its flag cleared).
    void Refresh(int profile);

    const FireKeyDefs& Defs() const { return defs_; }
    // The engineer count list's item for key n (repeat - 1), or -1 when the image's count lies
    // outside the list (0..14).
    int CountItem(int n) const;
    // The fire key (1..3) button `slot` of `profile` was last recognised as; 0 for none.
    int FireKeyOf(int profile, int slot) const;
    // The engineer page's hold box of key n, which speaks for the buttons of all three profiles:
    // set when any of them holds; with no button carrying the key, the flag the advanced page
    // shows.
    bool EngineerHold(int n) const;

    // What an edit does to the hold flags of the buttons that carry the key: a repeat or interval
    // edit keeps each button's own flag (buttons of one key may differ from profile to profile);
    // a hold edit gives `def.hold` to all of them.
    enum class Hold { Keep, Set };

    // Key n (1..3) takes `def`: the buttons that carried key n are rewritten with the new repeat
    // count and interval (and hold flag, for Hold::Set), the definition is stored, and
    // SaveProfilesAndIdentity sends both. False for a bad n, while the image is being read
    // (nothing changes then), or when the mouse did not take it.
    bool Apply(int n, const FireKeyDef& def, Hold hold = Hold::Keep);
    // The user view's edits: the corrected text is returned (and applied when it is a number).
    std::string TypeRepeat(int n, const std::string& text);
    std::string LeaveRepeat(int n, const std::string& text);
    std::string TypeInterval(int n, const std::string& text);
    bool ToggleHold(int n);
    // The engineer view's edits: count list item 0..14, interval text (above 4094 becomes
    // "4094"), hold check box.
    bool SetCountItem(int n, int item);
    std::string TypeEngineerInterval(int n, const std::string& text);
    bool SetHold(int n, bool hold);

  private:
    struct Known {
        KeyCode code{};
        int key = 0;
    };
    // The key a button holds now: the remembered one while its code is the one remembered,
    // otherwise recognised from the image's definitions.
    int KeyOfSlot(int p, int s) const;
    void Remember();

    ConfigImage& image_;
    SettingsWriter& writer_;
    FireKeyDefs defs_;
    std::array<std::array<Known, kSlotsPerProfile>, kProfileCount> known_{};
};

}  // namespace tkmv
