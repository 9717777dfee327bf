/*
 * Keeps the host macro library as a fixed array of 100 records (name field, then body) and moves
 * it to and from the library file and single-record files. Load and LoadOrSeed read bytes and pass
 * them to SetBytes; Save writes through WriteFileAtomically. Count stops at the first empty slot,
 * so every editing method keeps the macros packed in slots 0..Count()-1 with no gap.
 */
#include "macros/macro_library.h"

#include <algorithm>
#include <system_error>

#include "files/host_file.h"
#include "resources/resources.h"

namespace tkmv {

namespace {

// Same test as LibraryRecord::Empty: a name like this would mark its slot empty and end Count()
// there, so New and Rename refuse it.
bool IsEmptyName(const NameField& name) {
    return name[0] == 0 && name[1] == 0;
}

}  // namespace

// File layout: the 16 name bytes first, then the body from offset kNameFieldSize, 272 bytes in
// all.
LibraryRecordBytes LibraryRecord::ToBytes() const {
    LibraryRecordBytes out{};
    std::copy(name.begin(), name.end(), out.begin());
    std::copy(body.begin(), body.end(), out.begin() + kNameFieldSize);
    return out;
}

LibraryRecord LibraryRecord::FromBytes(std::span<const std::uint8_t, kLibraryRecordSize> bytes) {
    LibraryRecord r;
    std::copy_n(bytes.begin(), kNameFieldSize, r.name.begin());
    std::copy_n(bytes.begin() + kNameFieldSize, kLibraryBodySize, r.body.begin());
    return r;
}

std::filesystem::path LibraryFilePath(std::string_view macroPath,
                                      const std::filesystem::path& programDir) {
    // Plain concatenation, not operator/: an option of "macros/" gives
    // "macros/TKMV745x-Macro.bin".
    if (!macroPath.empty())
        return std::filesystem::path(std::string(macroPath) + kLibraryFileName.data());
    return programDir / kLibraryFileName;
}

// Exact only because macros stay packed at the front; 100 used slots give 100.
std::size_t MacroLibrary::Count() const {
    std::size_t n = 0;
    while (n < kLibrarySlotCount && !slots_[n].Empty()) ++n;
    return n;
}

std::vector<std::u16string> MacroLibrary::Names() const {
    std::vector<std::u16string> names;
    const std::size_t n = Count();
    for (std::size_t i = 0; i < n; ++i) names.push_back(slots_[i].Name());
    return names;
}

// Empty slots are written too, with whatever body bytes they hold, so the result is always 100 ×
// 272 = 27200 bytes.
std::vector<std::uint8_t> MacroLibrary::ToBytes() const {
    std::vector<std::uint8_t> out;
    out.reserve(kLibraryFileSize);
    for (const LibraryRecord& r : slots_) {
        const LibraryRecordBytes bytes = r.ToBytes();
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

// The size check runs before anything is written, so a refused buffer leaves slots_ untouched.
std::string MacroLibrary::SetBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kLibraryFileSize) {
        return "A macro library holds " + std::to_string(kLibraryFileSize) + " bytes, not " +
               std::to_string(bytes.size());
    }
    // Macros first, in file order, then the empty slots with whatever bytes they carry: the list
    // rows and the slots must stay in step.
    std::array<LibraryRecord, kLibrarySlotCount> used{};
    std::array<LibraryRecord, kLibrarySlotCount> empty{};
    std::size_t nUsed = 0;
    std::size_t nEmpty = 0;
    // Example: used, empty, used, then 97 empty records become slots 0 and 1 holding the two
    // macros, followed by all 98 empty records in file order.
    for (std::size_t i = 0; i < kLibrarySlotCount; ++i) {
        const LibraryRecord r = LibraryRecord::FromBytes(
            bytes.subspan(i * kLibraryRecordSize).first<kLibraryRecordSize>());
        if (r.Empty()) {
            empty[nEmpty++] = r;
        } else {
            used[nUsed++] = r;
        }
    }
    // The two copies cover nUsed + nEmpty = 100 slots, so every slot is overwritten.
    std::copy_n(used.begin(), nUsed, slots_.begin());
    std::copy_n(empty.begin(), nEmpty, slots_.begin() + static_cast<std::ptrdiff_t>(nUsed));
    return {};
}

// slots_ changes only through SetBytes, so a read error or a wrong size keeps the previous
// library.
std::string MacroLibrary::Load(const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes;
    if (std::string error = ReadHostFile(path, kLibraryFileSize, bytes).message; !error.empty()) {
        return error;
    }
    if (std::string error = SetBytes(bytes); !error.empty()) {
        return "The macro library \"" + path.string() + "\" is damaged: " + error;
    }
    return {};
}

std::string MacroLibrary::Save(const std::filesystem::path& path) const {
    return WriteFileAtomically(path, ToBytes());
}

// An error from exists() is reported rather than treated as absence, so an existing file is never
// overwritten by the seed.
std::string MacroLibrary::LoadOrSeed(const std::filesystem::path& path) {
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    if (ec) return "Cannot look for \"" + path.string() + "\": " + ec.message();
    if (exists) return Load(path);
    // The seed must also be exactly 27200 bytes. If Save then fails, the seeded records stay in
    // memory and the write error is returned.
    const auto seed = FindResource(kLibrarySeedResource);
    if (!seed) return "The built-in resource \"PCMacroData\" is missing";
    if (std::string error = SetBytes(*seed); !error.empty()) {
        return "The built-in resource \"PCMacroData\" is damaged: " + error;
    }
    return Save(path);
}

// Compares the raw 16 name bytes over used slots only, so names left in empty slots never block a
// name.
bool MacroLibrary::NameInUse(const NameField& name) const {
    const std::size_t n = Count();
    for (std::size_t i = 0; i < n; ++i) {
        if (slots_[i].name == name) return true;
    }
    return false;
}

// Checks run empty, duplicate, full, so a duplicate name on a full library reports AlreadyExists.
LibraryNameResult MacroLibrary::New(std::u16string_view name, std::size_t* slot) {
    const NameField field = EncodeNameField(name);
    if (IsEmptyName(field)) return LibraryNameResult::EmptyName;
    if (NameInUse(field)) return LibraryNameResult::AlreadyExists;
    const std::size_t n = Count();
    if (n >= kLibrarySlotCount) return LibraryNameResult::Full;
    slots_[n].name = field;
    if (slot != nullptr) *slot = n;
    return LibraryNameResult::Done;
}

// NameInUse also matches this slot, so renaming a macro to its current name gives AlreadyExists.
LibraryNameResult MacroLibrary::Rename(std::size_t slot, std::u16string_view name) {
    if (slot >= Count()) return LibraryNameResult::NoSuchSlot;
    const NameField field = EncodeNameField(name);
    if (IsEmptyName(field)) return LibraryNameResult::EmptyName;
    if (NameInUse(field)) return LibraryNameResult::AlreadyExists;
    slots_[slot].name = field;
    return LibraryNameResult::Done;
}

// Example: with 5 macros, Delete(1) moves slots 2..99 down by one and clears slot 99, keeping the
// packing.
bool MacroLibrary::Delete(std::size_t slot) {
    if (slot >= Count()) return false;
    std::move(slots_.begin() + static_cast<std::ptrdiff_t>(slot) + 1, slots_.end(),
              slots_.begin() + static_cast<std::ptrdiff_t>(slot));
    slots_.back() = LibraryRecord{};
    return true;
}

bool MacroLibrary::SetBody(std::size_t slot, std::span<const std::uint8_t, kLibraryBodySize> body) {
    if (slot >= Count()) return false;
    std::copy(body.begin(), body.end(), slots_[slot].body.begin());
    return true;
}

// Unlike New, fullness is checked first; the whole record, body included, is copied.
LibraryImportResult MacroLibrary::ImportOne(const LibraryRecord& record, std::size_t* slot) {
    const std::size_t n = Count();
    if (n >= kLibrarySlotCount) return LibraryImportResult::Full;
    if (record.Empty()) return LibraryImportResult::EmptyName;
    if (NameInUse(record.name)) return LibraryImportResult::AlreadyExists;
    slots_[n] = record;
    if (slot != nullptr) *slot = n;
    return LibraryImportResult::Imported;
}

// The size is checked before building the fixed-extent span, which needs exactly 272 elements.
std::string LoadLibraryRecordFile(const std::filesystem::path& path, LibraryRecord& record) {
    std::vector<std::uint8_t> bytes;
    if (std::string error = ReadHostFile(path, kLibraryRecordSize, bytes).message; !error.empty()) {
        return error;
    }
    if (bytes.size() != kLibraryRecordSize) {
        return "The macro file \"" + path.string() + "\" holds " + std::to_string(bytes.size()) +
               " bytes; a single macro file holds 272 bytes";
    }
    record = LibraryRecord::FromBytes(std::span<const std::uint8_t, kLibraryRecordSize>(bytes));
    return {};
}

std::string SaveLibraryRecordFile(const std::filesystem::path& path, const LibraryRecord& record) {
    const LibraryRecordBytes bytes = record.ToBytes();
    return WriteFileAtomically(path, bytes);
}

}  // namespace tkmv
