/*
 * Edits the device macro list held in the configuration image's macro area, parsing the area again
 * on every query instead of keeping a list of its own. Each change runs in the same order: take
 * the list before, change the area through the area functions, re-point the profile buttons with
 * Relink from the old list to the newly parsed one, then Store sends the profiles and the area and
 * records whether both went out. Add, Delete, Save and ImportArea do nothing without I2C memory,
 * while ExportArea writes the area whatever the memory type. Each operation answers with a
 * MacroResult holding either the slot to select or the message to show.
 */
#include "macros/device_macro_editor.h"

#include <algorithm>

#include "resources/names.h"

namespace tkmv {

namespace {

constexpr const char* kExistsText = "This macro already exists";
constexpr const char* kTooLongText = "Macro bin length out of range";

}  // namespace

DeviceMacroEditor::DeviceMacroEditor(ConfigImage& image, SettingsWriter& writer,
                                     DeviceMacroContext context)
    : image_(image), writer_(writer), context_(std::move(context)) {}

// The span covers the first 512 bytes of the image piece, so writing through it changes the image
// itself and not a copy.
MacroAreaSpan DeviceMacroEditor::Area() {
    return MacroAreaSpan(image_.Piece(kDeviceMacroArea).first<kMacroAreaSize>());
}

ConstMacroAreaSpan DeviceMacroEditor::Area() const {
    return ConstMacroAreaSpan(image_.Piece(kDeviceMacroArea).first<kMacroAreaSize>());
}

// Parsing on every call keeps the list in step with the current bytes, with slots numbered from 0
// in area order.
std::vector<DeviceMacro> DeviceMacroEditor::List() const {
    return ParseMacroArea(Area()).macros;
}

// The names vector is built in list order, so the index FindName returns also indexes macros.
int DeviceMacroEditor::Find(std::u16string_view name) const {
    const std::vector<DeviceMacro> macros = List();
    std::vector<std::u16string> names;
    for (const DeviceMacro& m : macros) names.push_back(m.Name());
    const std::optional<std::size_t> i = FindName(names, name);
    return i ? static_cast<int>(macros[*i].slot) : -1;
}

// A negative or too large slot gives no code at all rather than the code of a missing macro.
std::optional<KeyCode> DeviceMacroEditor::CodeOf(int slot) const {
    const std::vector<DeviceMacro> macros = List();
    if (slot < 0 || static_cast<std::size_t>(slot) >= macros.size()) return std::nullopt;
    return MacroKeyCode(macros[static_cast<std::size_t>(slot)].address);
}

MacroLines DeviceMacroEditor::Lines(int slot) const {
    const std::vector<DeviceMacro> macros = List();
    if (slot < 0 || static_cast<std::size_t>(slot) >= macros.size()) return {};
    const std::vector<std::uint8_t>& stream = macros[static_cast<std::size_t>(slot)].stream;
    // The stream's size is the decode limit and includes its final 0x00.
    return MacroLines::Decode(stream, stream.size());
}

// Each profile's slot codes are gathered into one buffer of consecutive 4-byte codes, as
// RelinkMacroCodes expects; slot 3, for example, fills bytes 8 to 11.
void DeviceMacroEditor::Relink(const std::vector<DeviceMacro>& before,
                               const std::vector<DeviceMacro>& after) {
    for (int p = 1; p <= kProfileCount; ++p) {
        std::array<std::uint8_t, 4 * kSlotsPerProfile> codes{};
        for (int s = 1; s <= kSlotsPerProfile; ++s) {
            const KeyCode c = image_.SlotCode(p, s);
            std::copy(c.begin(), c.end(), codes.begin() + 4 * (s - 1));
        }
        // A profile in which no code changed is not written back.
        if (RelinkMacroCodes(codes, before, after) == 0) continue;
        for (int s = 1; s <= kSlotsPerProfile; ++s) {
            KeyCode c{};
            std::copy_n(codes.begin() + 4 * (s - 1), 4, c.begin());
            image_.SetSlotCode(p, s, c);
        }
    }
}

// Both sends run before their results are combined, so the area is sent even when saving the
// profiles failed; without a storeArea callback the area counts as not sent.
bool DeviceMacroEditor::Store() {
    const bool profiles = writer_.SaveProfiles();
    const bool area = context_.storeArea ? context_.storeArea() : false;
    lastSent_ = profiles && area;
    return lastSent_;
}

MacroResult DeviceMacroEditor::Add(const LibraryRecord& macro) {
    if (macro.Empty()) return MacroResult::Ignored();
    const std::vector<DeviceMacro> before = List();
    // The duplicate test comes before the I2C test, so a duplicate name is reported even without
    // I2C memory.
    if (FindDeviceMacro(before, macro.name) != nullptr)
        return MacroResult::Refused(kExistsText, std::string(kStrMacroExists));
    // A full list is ignored without a message, the same answer the Full case below gives.
    if (!I2c() || before.size() >= kMaxDeviceMacros) return MacroResult::Ignored();
    // The area is unchanged on any result but Added, so none of the refusals needs to undo
    // anything.
    switch (AddMacroToArea(Area(), macro.name, macro.body)) {
        case AddMacroResult::Added:
            break;
        case AddMacroResult::AlreadyExists:
            return MacroResult::Refused(kExistsText, std::string(kStrMacroExists));
        case AddMacroResult::Full:
            return MacroResult::Ignored();
        case AddMacroResult::TooLong:
            return MacroResult::Refused(kTooLongText, std::string(kStrMacroTooLong));
        case AddMacroResult::NoEnd:
            return MacroResult::Refused("The macro's events have no end; it was not added");
        case AddMacroResult::NameEndsList:
            return MacroResult::Refused(
                "The mouse cannot keep a macro whose name begins with this character; rename it");
    }
    // Relinking must follow the area change and come before Store, so the profiles that are sent
    // already hold the new addresses.
    Relink(before, List());
    Store();
    // The new macro takes the old count as its slot: with 3 macros before, it is slot 3.
    return MacroResult::Done(static_cast<int>(before.size()));
}

MacroResult DeviceMacroEditor::Delete(int slot) {
    const std::vector<DeviceMacro> before = List();
    if (slot < 0 || static_cast<std::size_t>(slot) >= before.size()) return MacroResult::Ignored();
    if (!I2c()) return MacroResult::Ignored();
    if (!DeleteMacroFromArea(Area(), static_cast<std::size_t>(slot))) return MacroResult::Ignored();
    Relink(before, List());
    Store();
    const int remaining = static_cast<int>(before.size()) - 1;
    // The selection moves to the slot above the deleted one: deleting slot 2 selects 1, deleting
    // slot 0 selects 0, and -1 means the list is now empty.
    return MacroResult::Done(remaining == 0 ? -1 : std::max(slot - 1, 0));
}

MacroResult DeviceMacroEditor::Save() {
    if (!I2c()) return MacroResult::Ignored();
    // Sends even when nothing changed; whether it reached the mouse is kept in lastSent_, not in
    // the result.
    Store();
    return MacroResult::Done();
}

MacroResult DeviceMacroEditor::ImportArea(const std::filesystem::path& file) {
    // The file is read into a local buffer, so a refused file leaves the image as it was.
    std::array<std::uint8_t, kMacroAreaSize> area{};
    if (std::string error = LoadMacroAreaFile(file, area); !error.empty())
        return MacroResult::Refused(error);
    const MacroAreaParse parse = ParseMacroArea(area);
    // Any parse issue refuses the whole file, even though the records before the issue did parse.
    if (parse.issue != MacroAreaIssue::None) {
        return MacroResult::Refused("The file \"" + file.string() +
                                    "\" is not a macro memory: " + MacroAreaIssueText(parse.issue));
    }
    if (!I2c()) return MacroResult::Ignored();
    const std::vector<DeviceMacro> before = List();
    // After the copy the area is parsed and packed again, which clears whatever follows the last
    // record.
    std::copy(area.begin(), area.end(), Area().begin());
    ReadAndRefreshMacro7481(Area());
    // Buttons that ran a macro of the old memory run the macro of that name in the new one, or
    // nothing.
    Relink(before, List());
    Store();
    return MacroResult::Done();
}

// There is no I2C check here; the area is saved as it stands in the image.
MacroResult DeviceMacroEditor::ExportArea(const std::filesystem::path& file) const {
    if (std::string error = SaveMacroAreaFile(file, Area()); !error.empty())
        return MacroResult::Refused(error);
    return MacroResult::Done();
}

}  // namespace tkmv
