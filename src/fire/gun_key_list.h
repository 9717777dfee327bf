#pragma once

// The gun-key list "Fire Macro.bin": ten gun-key codes the engineer page defines and assigns to
// buttons. Kept in the user's data folder; read at start-up, rewritten after every change.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "keys/code_text.h"

namespace tkmv {

inline constexpr const char* kGunKeyListFileName = "Fire Macro.bin";
inline constexpr int kGunKeyListSize = 10;

// "Fire Macro.bin" in the user's data folder (UserDataFolder()).
std::filesystem::path GunKeyListPath();

// What the engineer's gun-key group makes an entry from.
struct GunKeyEntry {
    bool colourMode = false;   // cb_SOSType "Enable": byte 1 names a colour, byte 2 is 0
    bool keepLeftKey = false;  // cb_SOSLB "Enable"
    int start = 0;             // cb_SOSStartIndex: first recoil macro, 0..9
    int number = 1;            // cb_SOSNumber: consecutive macros, 1..10
    int colourItem = 0;        // cb_SOSColor: items 1..9 give colours 1..9, "User Color" gives 15
};

// The entry's code. A start and number that would run past the tenth macro are cut so that the
// entry ends at the tenth (the mouse would otherwise play the unused bytes after the bodies).
KeyCode GunKeyCodeOf(const GunKeyEntry& entry);
// What an entry's code shows in the group's combos (LB_ScriptNameClick).
GunKeyEntry GunKeyEntryOf(const KeyCode& code);

class GunKeyList {
  public:
    // Reads the file; a missing file leaves the list empty and absent. Returns an error text for
    // a file that exists but cannot be used (the list then stays absent).
    std::string Load(const std::filesystem::path& path);
    // Writes the 40 bytes atomically (creating the folder); the list is present afterwards.
    std::string Save(const std::filesystem::path& path);
    // A change of the list shared with other programs (the window, tkmvctl): under the file's
    // lock, loads the file again (a missing file leaves the list as it is), lets `change` change
    // the list (false: nothing to save) and saves it. Returns the error text of a lock, load or
    // save that failed (the list then holds what the file holds, or what it held before).
    std::string Update(const std::filesystem::path& path,
                       const std::function<bool(GunKeyList& list)>& change);

    // Whether the file was found (or has been written): button texts then use the list names.
    bool Present() const { return present_; }
    const FireMacroList& Entries() const { return entries_; }
    // The number of leading entries with a code.
    int Count() const;
    // "Fire Macro1".."Fire MacroN" for the entries with a code.
    std::vector<std::string> Names() const;
    std::optional<KeyCode> Entry(int n) const;  // n = 1..Count()

    // Adds an entry after the last one; false when ten exist.
    bool Add(const KeyCode& code);
    // Removes entry n (1..Count()): the later ones move up and the tenth is cleared. Returns the
    // entry to select next (the previous one, or 1), or nothing for a bad n.
    std::optional<int> Remove(int n);

    void Replace(const FireMacroList& entries, bool present) {
        entries_ = entries;
        present_ = present;
    }

  private:
    FireMacroList entries_{};
    bool present_ = false;
};

}  // namespace tkmv
