#pragma once

// The mouse's macro memory as the macro page and `tkmvctl macro` edit it: the device macro list
// parsed from the image's macro area, Add to Mouse, Delete, Save, and the area file. Every change
// is made in the in-memory image first and then sent: the three profile sections (their macro
// buttons re-pointed) and the area in its two halves.
//
// Macro buttons are re-pointed by their code (type 0x10 and the macro's address) in all three
// profiles after every add and delete, never by their caption: a macro named "Forward" leaves the
// forward button alone.

#include <filesystem>
#include <functional>
#include <vector>

#include "image/image.h"
#include "image/settings_writer.h"
#include "macros/device_macro_area.h"
#include "macros/library_editor.h"
#include "macros/macro_library.h"
#include "macros/macro_lines.h"

namespace tkmv {

struct DeviceMacroContext {
    // DevMemType is "I2C": nothing here acts on another memory.
    std::function<bool()> devMemI2C;
    // The area's two block writes (image offsets 496 and 752).
    std::function<bool()> storeArea;
};

class DeviceMacroEditor {
  public:
    DeviceMacroEditor(ConfigImage& image, SettingsWriter& writer, DeviceMacroContext context);

    // The device macro list as the area holds it now.
    std::vector<DeviceMacro> List() const;
    // The slot of the device macro named `name` (the same spelling first, else without regard
    // to case, see FindName), or -1.
    int Find(std::u16string_view name) const;
    // The key function code that runs device macro `slot` (nothing for no such slot).
    std::optional<KeyCode> CodeOf(int slot) const;
    // The event lines of a device macro (read-only on the page).
    MacroLines Lines(int slot) const;

    // Add to Mouse: the library macro becomes the last device macro, then Save. Str106 when a
    // device macro has the same name bytes; ignored with 15 macros or without I2C memory; Str103
    // (and the area exactly as before) when the records would pass 512 bytes.
    MacroResult Add(const LibraryRecord& macro);
    // Removes device macro `slot`; later macros move down, buttons follow them by code, buttons
    // of the removed macro become "Key Off"; then the profiles and the area are stored.
    MacroResult Delete(int slot);
    // Stores the three profile sections and the area.
    MacroResult Save();

    // The area file: the bare 512 bytes. A file shorter than 512 bytes, or one whose records do
    // not parse to the end marker, is refused and changes nothing.
    MacroResult ImportArea(const std::filesystem::path& file);
    MacroResult ExportArea(const std::filesystem::path& file) const;

    // Whether the last change reached the mouse.
    bool LastSent() const { return lastSent_; }

  private:
    MacroAreaSpan Area();
    ConstMacroAreaSpan Area() const;
    bool I2c() const { return !context_.devMemI2C || context_.devMemI2C(); }
    // Points the macro buttons of the three profiles from `before`'s addresses to `after`'s.
    void Relink(const std::vector<DeviceMacro>& before, const std::vector<DeviceMacro>& after);
    bool Store();

    ConfigImage& image_;
    SettingsWriter& writer_;
    DeviceMacroContext context_;
    bool lastSent_ = true;
};

}  // namespace tkmv
