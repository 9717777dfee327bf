#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "macros/event_stream.h"
#include "macros/name_field.h"

namespace tkmv {

// The host macro library: 100 records of 272 bytes (16-byte name field, 256-byte body holding an
// event stream), kept in the file "TKMV745x-Macro.bin" and seeded from the built-in resource
// "PCMacroData" (100 empty records).
constexpr std::size_t kLibraryBodySize = 256;
constexpr std::size_t kLibraryRecordSize = kNameFieldSize + kLibraryBodySize;  // 272
constexpr std::size_t kLibrarySlotCount = 100;
constexpr std::size_t kLibraryFileSize = kLibraryRecordSize * kLibrarySlotCount;  // 27200
inline constexpr std::string_view kLibraryFileName = "TKMV745x-Macro.bin";
inline constexpr std::string_view kLibrarySeedResource = "PCMacroData";

using LibraryRecordBytes = std::array<std::uint8_t, kLibraryRecordSize>;

struct LibraryRecord {
    NameField name{};
    std::array<std::uint8_t, kLibraryBodySize> body{};

    // A slot is empty when the first two bytes of its name are both zero.
    bool Empty() const { return name[0] == 0 && name[1] == 0; }
    std::u16string Name() const { return DecodeNameField(name); }
    // The body's stream length (its 0x00 included), found by walking it within 256 bytes.
    StreamWalk BodyLength() const { return WalkMacroStream(body); }

    LibraryRecordBytes ToBytes() const;
    static LibraryRecord FromBytes(std::span<const std::uint8_t, kLibraryRecordSize> bytes);

    bool operator==(const LibraryRecord&) const = default;
};

// Where the library file lives: the "Path" option when it is not empty (the file name is appended
// directly, so the option ends with a separator), otherwise the program's folder.
std::filesystem::path LibraryFilePath(std::string_view macroPath,
                                      const std::filesystem::path& programDir);

enum class LibraryNameResult {
    Done,
    EmptyName,      // nothing changes
    AlreadyExists,  // "This macro already exists"
    Full,           // 100 macros already
    NoSuchSlot,
};

enum class LibraryImportResult {
    Imported,
    AlreadyExists,  // a macro has the same 16 name bytes
    Full,           // 100 macros already
    EmptyName,      // the record's name marks an empty slot
};

class MacroLibrary {
  public:
    MacroLibrary() = default;  // 100 empty slots

    const std::array<LibraryRecord, kLibrarySlotCount>& Slots() const { return slots_; }
    const LibraryRecord& Slot(std::size_t slot) const { return slots_.at(slot); }
    // The number of macros; they fill slots 0..Count()-1.
    std::size_t Count() const;
    bool Full() const { return Count() >= kLibrarySlotCount; }
    // The decoded names of the macros, in slot order (the rows of the library list).
    std::vector<std::u16string> Names() const;

    // The 27200 bytes of the library file.
    std::vector<std::uint8_t> ToBytes() const;
    // Replaces every slot from library file bytes (Import All). Anything but exactly 27200 bytes is
    // refused with an error text and changes nothing. Macros after an empty slot move up so that
    // the macros fill the first slots; no record is dropped. Empty on success.
    std::string SetBytes(std::span<const std::uint8_t> bytes);

    // Reads the library file; errors (missing, unreadable, wrong size) leave the library as it was.
    std::string Load(const std::filesystem::path& path);
    // Writes all 100 records atomically.
    std::string Save(const std::filesystem::path& path) const;
    // Start-up (CheckPCMacro): loads the file when it exists; otherwise seeds the library from the
    // built-in "PCMacroData" and writes the file. A file that exists but cannot be loaded is left
    // untouched and reported, and the library stays as it was.
    std::string LoadOrSeed(const std::filesystem::path& path);

    // New macro: appends `name` as slot Count(); the slot's body keeps its bytes.
    LibraryNameResult New(std::u16string_view name, std::size_t* slot = nullptr);
    LibraryNameResult Rename(std::size_t slot, std::u16string_view name);
    // Removes a macro; later slots move down, slot 99 becomes all zero.
    bool Delete(std::size_t slot);
    // Replaces the 256 body bytes of a macro (the editor's result).
    bool SetBody(std::size_t slot, std::span<const std::uint8_t, kLibraryBodySize> body);

    // Import One: adds a single-macro record as slot Count().
    LibraryImportResult ImportOne(const LibraryRecord& record, std::size_t* slot = nullptr);

  private:
    bool NameInUse(const NameField& name) const;

    std::array<LibraryRecord, kLibrarySlotCount> slots_{};
};

// Single-macro file (Export One / Import One): one 272-byte record. Loading refuses a file of any
// other size with an error text. Empty on success.
std::string LoadLibraryRecordFile(const std::filesystem::path& path, LibraryRecord& record);
std::string SaveLibraryRecordFile(const std::filesystem::path& path, const LibraryRecord& record);

}  // namespace tkmv
