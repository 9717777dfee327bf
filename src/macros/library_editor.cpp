#include "macros/library_editor.h"

#include <algorithm>
#include <system_error>

#include "files/host_file.h"

namespace tkmv {

namespace {

constexpr const char* kExistsText = "This macro already exists";
constexpr const char* kTooLongText = "Macro bin length out of range";

MacroResult Exists() {
    return MacroResult::Refused(kExistsText, std::string(kStrMacroExists));
}

// Why a record's body is not one this program can play or edit, or empty when it is.
std::string BodyProblem(const LibraryRecord& r) {
    const StreamWalk walk = r.BodyLength();
    if (walk.found()) return {};
    return std::string(StreamEndText(walk.status));
}

}  // namespace

std::filesystem::path DefaultLibraryPath() {
    return UserDataFolder() / kLibraryFileName;
}

MacroLibraryEditor::MacroLibraryEditor(std::filesystem::path path) : path_(std::move(path)) {}

int MacroLibraryEditor::Find(std::u16string_view name) const {
    const std::vector<std::u16string> names = Names();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<int>(i);
    }
    return -1;
}

std::string MacroLibraryEditor::Load() {
    writable_ = false;
    std::error_code ec;
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
    if (ec)
        return "Cannot create the folder \"" + path_.parent_path().string() + "\": " + ec.message();
    MacroLibrary loaded;
    std::string error = loaded.LoadOrSeed(path_);
    if (!error.empty()) return error;
    library_ = loaded;
    writable_ = true;
    return {};
}

bool MacroLibraryEditor::NameTaken(std::u16string_view name, int except) const {
    const std::vector<std::u16string> names = Names();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (static_cast<int>(i) != except && names[i] == name) return true;
    }
    return false;
}

MacroResult MacroLibraryEditor::Commit(const MacroLibrary& next, int selected) {
    if (!writable_) {
        return MacroResult::Refused("The macro library \"" + path_.string() +
                                    "\" could not be loaded; it is left as it is");
    }
    if (std::string error = next.Save(path_); !error.empty()) return MacroResult::Refused(error);
    library_ = next;
    return MacroResult::Done(selected);
}

MacroResult MacroLibraryEditor::New(std::u16string_view name) {
    if (library_.Full()) return MacroResult::Ignored();
    const NameField field = EncodeNameField(name);
    if (name.empty() || (field[0] == 0 && field[1] == 0)) return MacroResult::Ignored();
    const std::u16string stored = DecodeNameField(field);
    if (NameTaken(stored)) return Exists();
    MacroLibrary next = library_;
    std::size_t slot = 0;
    switch (next.New(stored, &slot)) {
        case LibraryNameResult::Done:
            break;
        case LibraryNameResult::AlreadyExists:
            return Exists();
        default:
            return MacroResult::Ignored();
    }
    // A new macro starts without events, whatever an emptied slot still carried.
    const std::array<std::uint8_t, kLibraryBodySize> empty{};
    next.SetBody(slot, empty);
    return Commit(next, static_cast<int>(slot));
}

MacroResult MacroLibraryEditor::Rename(int slot, std::u16string_view name) {
    if (!ValidSlot(slot)) return MacroResult::Ignored();
    const NameField field = EncodeNameField(name);
    if (name.empty() || (field[0] == 0 && field[1] == 0)) return MacroResult::Ignored();
    const std::u16string stored = DecodeNameField(field);
    if (NameTaken(stored)) return Exists();
    MacroLibrary next = library_;
    if (next.Rename(static_cast<std::size_t>(slot), stored) != LibraryNameResult::Done)
        return Exists();
    return Commit(next, slot);
}

MacroResult MacroLibraryEditor::Delete(int slot) {
    if (!ValidSlot(slot)) return MacroResult::Ignored();
    MacroLibrary next = library_;
    next.Delete(static_cast<std::size_t>(slot));
    const int remaining = static_cast<int>(next.Count());
    return Commit(next, remaining == 0 ? -1 : std::max(slot - 1, 0));
}

MacroLines MacroLibraryEditor::Lines(int slot) const {
    if (!ValidSlot(slot)) return {};
    const LibraryRecord& r = library_.Slot(static_cast<std::size_t>(slot));
    const StreamWalk walk = r.BodyLength();
    const std::size_t limit = walk.found() ? walk.length : kLibraryBodySize;
    return MacroLines::Decode(r.body, limit);
}

MacroResult MacroLibraryEditor::SetLines(int slot, const MacroLines& lines) {
    if (!ValidSlot(slot)) return MacroResult::Ignored();
    const std::vector<std::uint8_t> stream = lines.Encode();
    if (stream.size() > kLibraryBodySize)
        return MacroResult::Refused(kTooLongText, std::string(kStrMacroTooLong));
    std::array<std::uint8_t, kLibraryBodySize> body{};
    std::copy(stream.begin(), stream.end(), body.begin());
    MacroLibrary next = library_;
    next.SetBody(static_cast<std::size_t>(slot), body);
    return Commit(next, slot);
}

MacroResult MacroLibraryEditor::ImportOne(const std::filesystem::path& file) {
    if (library_.Full()) return MacroResult::Ignored();
    LibraryRecord record;
    if (std::string error = LoadLibraryRecordFile(file, record); !error.empty())
        return MacroResult::Refused(error);
    if (record.Empty()) {
        return MacroResult::Refused("The macro file \"" + file.string() +
                                    "\" holds no macro (its name is empty)");
    }
    if (std::string why = BodyProblem(record); !why.empty()) {
        return MacroResult::Refused("The macro file \"" + file.string() +
                                    "\" is not a macro of this program: " + why);
    }
    MacroLibrary next = library_;
    std::size_t slot = 0;
    switch (next.ImportOne(record, &slot)) {
        case LibraryImportResult::Imported:
            break;
        case LibraryImportResult::AlreadyExists:
            return Exists();
        case LibraryImportResult::Full:
        case LibraryImportResult::EmptyName:
            return MacroResult::Ignored();
    }
    return Commit(next, static_cast<int>(slot));
}

MacroResult MacroLibraryEditor::ImportAll(const std::filesystem::path& file) {
    std::vector<std::uint8_t> bytes;
    if (std::string error = ReadHostFile(file, kLibraryFileSize, bytes).message; !error.empty())
        return MacroResult::Refused(error);
    MacroLibrary next;
    if (std::string error = next.SetBytes(bytes); !error.empty()) {
        return MacroResult::Refused("The file \"" + file.string() +
                                    "\" is not a macro library: " + error);
    }
    const std::vector<std::u16string> names = next.Names();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (std::string why = BodyProblem(next.Slot(i)); !why.empty()) {
            return MacroResult::Refused("The file \"" + file.string() +
                                        "\" is not a macro library: macro " +
                                        std::to_string(i + 1) + ": " + why);
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (next.Slot(j).name == next.Slot(i).name) {
                return MacroResult::Refused("The file \"" + file.string() +
                                            "\" holds two macros of the same name");
            }
        }
    }
    return Commit(next, names.empty() ? -1 : 0);
}

MacroResult MacroLibraryEditor::ExportOne(int slot, const std::filesystem::path& file) const {
    if (!ValidSlot(slot)) return MacroResult::Ignored();
    if (std::string error =
            SaveLibraryRecordFile(file, library_.Slot(static_cast<std::size_t>(slot)));
        !error.empty())
        return MacroResult::Refused(error);
    return MacroResult::Done(slot);
}

MacroResult MacroLibraryEditor::ExportAll(const std::filesystem::path& file) const {
    if (std::string error = WriteFileAtomically(file, library_.ToBytes()); !error.empty())
        return MacroResult::Refused(error);
    return MacroResult::Done();
}

}  // namespace tkmv
