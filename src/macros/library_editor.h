#pragma once

// The PC macro library as the macro page and `tkmvctl library` edit it: the 100 slots, their
// file in the user's data folder (saved atomically after every change), the list operations with
// their limits and messages, the single-macro and whole-library files.
//
// A change that cannot be saved is undone, so the library in memory and its file never differ.
// A library file that exists but cannot be loaded (wrong size, unreadable) is reported and never
// overwritten: the editor then refuses every change.
//
// Other programs (a second window, tkmvctl) may change the file too: every change takes the
// file's lock, reads the file again and is made on what it holds then, so that neither loses
// the other's macros. A macro is known by its name there, not by its row.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "macros/macro_library.h"
#include "macros/macro_lines.h"

namespace tkmv {

// Language key of "This macro already exists".
inline constexpr std::string_view kStrMacroExists = "Str106";

// Where the library file lives: in the user's data folder (UserDataFolder()).
std::filesystem::path DefaultLibraryPath();

struct MacroResult {
    enum class Outcome {
        Done,
        Refused,  // a rule or a file refused it; nothing changed; `message` says why
        Ignored,  // nothing to do (no selection, the 100 limit...): no message
    };
    Outcome outcome = Outcome::Done;
    std::string messageKey;    // a language key ("Str106") when the message is a language text
    std::string message;       // English text of the message (the key's text or a file error)
    int selected = -1;         // the row to select afterwards (-1: none)
    bool fileFailure = false;  // Refused because a host file could not be read or written
    bool ok() const { return outcome == Outcome::Done; }

    static MacroResult Done(int selected = -1) { return {Outcome::Done, {}, {}, selected}; }
    static MacroResult Ignored() { return {Outcome::Ignored, {}, {}, -1}; }
    static MacroResult Refused(std::string text, std::string key = {}) {
        return {Outcome::Refused, std::move(key), std::move(text), -1};
    }
    static MacroResult FileFailed(std::string text) {
        return {Outcome::Refused, {}, std::move(text), -1, true};
    }
};

class MacroLibraryEditor {
  public:
    explicit MacroLibraryEditor(std::filesystem::path path = DefaultLibraryPath());

    const std::filesystem::path& Path() const { return path_; }
    const MacroLibrary& Library() const { return library_; }
    std::size_t Count() const { return library_.Count(); }
    std::vector<std::u16string> Names() const { return library_.Names(); }
    // The slot of the macro named `name` (the same spelling first, else without regard to case,
    // see FindName), or -1.
    int Find(std::u16string_view name) const;
    // Whether changes can be saved (false after a library file that could not be loaded).
    bool Writable() const { return writable_; }

    // Start-up: loads the file, or creates its folder and the file from the built-in empty
    // library. Returns the error text (empty on success).
    std::string Load();
    // Cancel of the insert box: the library as its file holds it.
    std::string Reload() { return Load(); }

    // ---- The list's operations ----
    MacroResult New(std::u16string_view name);
    MacroResult Rename(int slot, std::u16string_view name);
    MacroResult Delete(int slot);

    // ---- Content ----
    // The editor's lines of a macro (empty lines for a slot that holds none).
    MacroLines Lines(int slot) const;
    // Replaces a macro's events; the rest of the body is cleared. Refused with Str103 when the
    // stream would pass 256 bytes.
    MacroResult SetLines(int slot, const MacroLines& lines);

    // ---- Files ----
    // Import One: a 272-byte record whose body holds a whole event stream; refused (nothing
    // changes) for another size, a foreign body, an empty name, or a name in use (Str106);
    // ignored with 100 macros.
    MacroResult ImportOne(const std::filesystem::path& file);
    // Import All: a 27200-byte library file whose macros all hold whole event streams, with no
    // two macros of the same name; it replaces every slot.
    MacroResult ImportAll(const std::filesystem::path& file);
    MacroResult ExportOne(int slot, const std::filesystem::path& file) const;
    MacroResult ExportAll(const std::filesystem::path& file) const;

  private:
    bool ValidSlot(int slot) const { return slot >= 0 && static_cast<std::size_t>(slot) < Count(); }
    // Under the file's lock: takes what the file holds now, lets `change` make the next library
    // from it (setting the row to select; a result that is not Done ends there), saves it and
    // adopts it. On a save failure the library stays as the file holds it.
    MacroResult Update(const std::function<MacroResult(MacroLibrary& next)>& change);
    // The slot of the macro whose name field is `name` in `library`, or -1.
    static int SlotOf(const MacroLibrary& library, const NameField& name);
    // Refusal of a change to a macro another program removed meanwhile.
    static MacroResult Gone(const NameField& name);

    std::filesystem::path path_;
    MacroLibrary library_;
    bool writable_ = false;
};

}  // namespace tkmv
