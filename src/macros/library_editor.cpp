/*
 * Implements the library editor. Every change goes through Update, which takes the host file lock,
 * reads the file again if it exists, and lets a callback build the next library from that copy.
 * Update then saves the result and only then adopts it in memory. Each caller captures a macro's
 * name field before calling Update, and the callback finds the slot again by that name with
 * SlotOf, so rows shifted by another program still reach the right macro. Load must succeed first:
 * it sets writable_, and without it Update refuses every change. Imports are checked fully before
 * any lock is taken.
 */
#include "macros/library_editor.h"

#include <algorithm>
#include <system_error>

#include "files/host_file.h"
#include "resources/names.h"

namespace tkmv {

namespace {

constexpr const char* kExistsText = "This macro already exists";
constexpr const char* kTooLongText = "Macro bin length out of range";

// Pairs the English text with the language key, so the page can show the translated message.
MacroResult Exists() {
    return MacroResult::Refused(kExistsText, std::string(kStrMacroExists));
}

// Why a record's body is not one this program can play or edit, or empty when it is.
std::string BodyProblem(const LibraryRecord& r) {
    // A body counts as usable only when the walk reaches its 0x00 within bounds. A NoEnd or
    // UnknownCode walk becomes that status's English text.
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
    const std::optional<std::size_t> i = FindName(Names(), name);
    // Gives -1 for no match, like the other members that return a slot.
    return i ? static_cast<int>(*i) : -1;
}

std::string MacroLibraryEditor::Load() {
    // Cleared first, so every early return below leaves the editor refusing changes.
    writable_ = false;
    std::error_code ec;
    // A path without a folder part skips creation. A failure is reported through `ec`, not an
    // exception.
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
    if (ec)
        return "Cannot create the folder \"" + path_.parent_path().string() + "\": " + ec.message();
    // Two first starts at once seed the file one after the other. A folder that takes no lock
    // file takes no library file either: the library is still read from it.
    HostFileLock lock;
    bool busy = false;
    // Only a lock held elsewhere stops the load. Any other lock failure is passed over and the
    // file is read without the lock.
    if (std::string why = LockHostFile(path_, lock, kHostFileLockWait, &busy); busy) return why;
    MacroLibrary loaded;
    // library_ and writable_ change only after success. A failed load keeps the previous library
    // in memory but blocks saving.
    std::string error = loaded.LoadOrSeed(path_);
    if (!error.empty()) return error;
    library_ = loaded;
    writable_ = true;
    return {};
}

int MacroLibraryEditor::SlotOf(const MacroLibrary& library, const NameField& name) {
    // Exact comparison of whole name fields, unlike Find. The first matching slot wins.
    for (std::size_t i = 0; i < library.Count(); ++i) {
        if (library.Slot(i).name == name) return static_cast<int>(i);
    }
    return -1;
}

MacroResult MacroLibraryEditor::Gone(const NameField& name) {
    return MacroResult::Refused("The macro \"" + Utf16ToUtf8(DecodeNameField(name)) +
                                "\" is no longer in the library (another program removed it)");
}

MacroResult MacroLibraryEditor::Update(
    const std::function<MacroResult(MacroLibrary& next)>& change) {
    if (!writable_) {
        return MacroResult::FileFailed("The macro library \"" + path_.string() +
                                       "\" could not be loaded; it is left as it is");
    }
    HostFileLock lock;
    // Unlike Load, any lock failure refuses the change here, because the file is about to be
    // written.
    if (std::string why = LockHostFile(path_, lock); !why.empty())
        return MacroResult::FileFailed(why);
    // What another program saved since the file was last read is the start of this change. A
    // file that went missing is made again from the library as it was.
    std::error_code ec;
    // An error from exists counts as a missing file. The change is then made on library_, and the
    // save creates the file again.
    if (std::filesystem::exists(path_, ec)) {
        MacroLibrary current;
        // A reread that fails refuses the change and leaves library_ untouched.
        if (std::string error = current.Load(path_); !error.empty())
            return MacroResult::FileFailed(error);
        library_ = current;
    }
    MacroLibrary next = library_;
    // The callback works on a copy. A result that is not Done returns here, with library_ holding
    // what the file held.
    MacroResult r = change(next);
    if (!r.ok()) return r;
    // On a save failure next is dropped. library_ already equals the reread file, so memory and
    // disk agree.
    if (std::string error = next.Save(path_); !error.empty()) return MacroResult::FileFailed(error);
    library_ = next;
    return r;
}

MacroResult MacroLibraryEditor::New(std::u16string_view name) {
    const NameField field = EncodeNameField(name);
    // An input whose field starts with two zero elements counts as no name and is ignored, like an
    // empty input.
    if (name.empty() || (field[0] == 0 && field[1] == 0)) return MacroResult::Ignored();
    // Comparisons and storage use the name as the field holds it, not the raw input.
    const std::u16string stored = DecodeNameField(field);
    return Update([&](MacroLibrary& next) {
        // Checked on the reread library, since another program may have filled it.
        if (next.Full()) return MacroResult::Ignored();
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
        // The zeroed body starts with 0x00 (kEventEnd), so the new macro holds no events.
        next.SetBody(slot, empty);
        return MacroResult::Done(static_cast<int>(slot));
    });
}

MacroResult MacroLibraryEditor::Rename(int slot, std::u16string_view name) {
    if (!ValidSlot(slot)) return MacroResult::Ignored();
    const NameField field = EncodeNameField(name);
    if (name.empty() || (field[0] == 0 && field[1] == 0)) return MacroResult::Ignored();
    const std::u16string stored = DecodeNameField(field);
    // The name is captured before Update, because the reread may move the macro to another slot.
    const NameField which = library_.Slot(static_cast<std::size_t>(slot)).name;
    return Update([&](MacroLibrary& next) {
        const int at = SlotOf(next, which);
        if (at < 0) return Gone(which);
        // Compared with every name, the macro's own included, so renaming to its present spelling
        // is refused as existing.
        for (const std::u16string& taken : next.Names()) {
            if (taken == stored) return Exists();
        }
        // Any other refusal from Rename is reported with the same Str106 message.
        if (next.Rename(static_cast<std::size_t>(at), stored) != LibraryNameResult::Done)
            return Exists();
        return MacroResult::Done(at);
    });
}

MacroResult MacroLibraryEditor::Delete(int slot) {
    if (!ValidSlot(slot)) return MacroResult::Ignored();
    const NameField which = library_.Slot(static_cast<std::size_t>(slot)).name;
    return Update([&](MacroLibrary& next) {
        const int at = SlotOf(next, which);
        if (at < 0) return Gone(which);
        next.Delete(static_cast<std::size_t>(at));
        const int remaining = static_cast<int>(next.Count());
        // Deleting row 3 selects row 2. Deleting row 0 selects the new row 0. Deleting the last
        // macro selects nothing.
        return MacroResult::Done(remaining == 0 ? -1 : std::max(at - 1, 0));
    });
}

MacroLines MacroLibraryEditor::Lines(int slot) const {
    if (!ValidSlot(slot)) return {};
    const LibraryRecord& r = library_.Slot(static_cast<std::size_t>(slot));
    const StreamWalk walk = r.BodyLength();
    // With an end found, decoding stops at the stream's length. A body without one is decoded over
    // its whole size, so what it holds can still be shown.
    const std::size_t limit = walk.found() ? walk.length : kLibraryBodySize;
    return MacroLines::Decode(r.body, limit);
}

MacroResult MacroLibraryEditor::SetLines(int slot, const MacroLines& lines) {
    if (!ValidSlot(slot)) return MacroResult::Ignored();
    const std::vector<std::uint8_t> stream = lines.Encode();
    // Checked before any lock, so a stream too long for the body never touches the file.
    if (stream.size() > kLibraryBodySize)
        return MacroResult::Refused(kTooLongText, std::string(kStrMacroTooLong));
    // Zero-filled, so any bytes after the new stream are cleared.
    std::array<std::uint8_t, kLibraryBodySize> body{};
    std::copy(stream.begin(), stream.end(), body.begin());
    const NameField which = library_.Slot(static_cast<std::size_t>(slot)).name;
    return Update([&](MacroLibrary& next) {
        const int at = SlotOf(next, which);
        if (at < 0) return Gone(which);
        next.SetBody(static_cast<std::size_t>(at), body);
        return MacroResult::Done(at);
    });
}

MacroResult MacroLibraryEditor::ImportOne(const std::filesystem::path& file) {
    // Checked early on the library in memory. The reread inside Update checks again through
    // ImportOne's Full result.
    if (library_.Full()) return MacroResult::Ignored();
    LibraryRecord record;
    if (std::string error = LoadLibraryRecordFile(file, record); !error.empty())
        return MacroResult::Refused(error);
    if (record.Empty()) {
        return MacroResult::Refused("The macro file \"" + file.string() +
                                    "\" holds no macro (its name is empty)");
    }
    // The record is fully checked before the lock: size and name by the loader and this test,
    // stream end by BodyProblem.
    if (std::string why = BodyProblem(record); !why.empty()) {
        return MacroResult::Refused("The macro file \"" + file.string() +
                                    "\" is not a macro of this program: " + why);
    }
    return Update([&](MacroLibrary& next) {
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
        return MacroResult::Done(static_cast<int>(slot));
    });
}

MacroResult MacroLibraryEditor::ImportAll(const std::filesystem::path& file) {
    std::vector<std::uint8_t> bytes;
    // The read is capped at the library file's size, so a larger file is refused while it is read.
    if (std::string error = ReadHostFile(file, kLibraryFileSize, bytes).message; !error.empty())
        return MacroResult::Refused(error);
    MacroLibrary next;
    if (std::string error = next.SetBytes(bytes); !error.empty()) {
        return MacroResult::Refused("The file \"" + file.string() +
                                    "\" is not a macro library: " + error);
    }
    const std::vector<std::u16string> names = next.Names();
    // Every slot is checked for a stream end and against each earlier slot for an equal name
    // field. The first problem ends the import, numbered from 1 in its message.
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
    // Import All replaces the library whatever it holds now.
    return Update([&](MacroLibrary& whole) {
        // The reread content is discarded whole.
        whole = next;
        // Selects the first row unless the imported library is empty.
        return MacroResult::Done(names.empty() ? -1 : 0);
    });
}

MacroResult MacroLibraryEditor::ExportOne(int slot, const std::filesystem::path& file) const {
    if (!ValidSlot(slot)) return MacroResult::Ignored();
    // Writes from memory, without lock or reread, so it exports what the editor last loaded or
    // saved.
    if (std::string error =
            SaveLibraryRecordFile(file, library_.Slot(static_cast<std::size_t>(slot)));
        !error.empty())
        return MacroResult::Refused(error);
    return MacroResult::Done(slot);
}

MacroResult MacroLibraryEditor::ExportAll(const std::filesystem::path& file) const {
    // Same atomic write as the library file, so a failed export leaves an existing file intact.
    if (std::string error = WriteFileAtomically(file, library_.ToBytes()); !error.empty())
        return MacroResult::Refused(error);
    return MacroResult::Done();
}

}  // namespace tkmv
