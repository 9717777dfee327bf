// The host macro library file (100 records of 272 bytes) and single-record files (Import One):
// loaded, listed, decoded into the editor's lines, edited and written back.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz_support.h"
#include "macros/macro_library.h"
#include "macros/macro_lines.h"

using namespace tkmv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ScratchFile file("library");
    const std::span<const std::uint8_t> bytes(data, size);
    const auto& path = file.Write(bytes);

    // The files as they are: anything but the exact size is refused and changes nothing.
    MacroLibrary library;
    const std::string error = library.Load(path);
    TKMV_FUZZ_CHECK(error.empty() == (size == kLibraryFileSize));
    if (!error.empty()) TKMV_FUZZ_CHECK(library.Count() == 0);
    LibraryRecord record;
    const std::string record_error = LoadLibraryRecordFile(path, record);
    TKMV_FUZZ_CHECK(record_error.empty() == (size == kLibraryRecordSize));

    // The bytes as a whole library (cut or padded with empty slots).
    const std::vector<std::uint8_t> file_bytes = fuzz::Padded(bytes, kLibraryFileSize, 0);
    TKMV_FUZZ_CHECK(library.SetBytes(file_bytes).empty());
    std::size_t macros = 0;
    for (std::size_t i = 0; i < kLibrarySlotCount; ++i) {
        macros +=
            LibraryRecord::FromBytes(
                std::span(file_bytes).subspan(i * kLibraryRecordSize).first<kLibraryRecordSize>())
                    .Empty()
                ? 0
                : 1;
    }
    // No macro is dropped; they fill the first slots.
    TKMV_FUZZ_CHECK(library.Count() == macros);
    TKMV_FUZZ_CHECK(library.Names().size() == macros);
    const std::vector<std::uint8_t> saved = library.ToBytes();
    TKMV_FUZZ_CHECK(saved.size() == kLibraryFileSize);
    MacroLibrary reread;
    TKMV_FUZZ_CHECK(reread.SetBytes(saved).empty());
    TKMV_FUZZ_CHECK(reread.Slots() == library.Slots());

    for (std::size_t i = 0; i < library.Count(); ++i) {
        const LibraryRecord& r = library.Slot(i);
        const StreamWalk walk = r.BodyLength();
        const MacroLines lines =
            MacroLines::Decode(r.body, walk.found() ? walk.length : kMaxMacroStreamLength);
        TKMV_FUZZ_CHECK(lines.ByteLength() <= kMaxMacroStreamLength + 3);
    }

    // Import One of the first record, then rename and delete as the list's buttons do.
    const LibraryRecord first =
        LibraryRecord::FromBytes(std::span(file_bytes).first<kLibraryRecordSize>());
    const std::size_t before = library.Count();
    std::size_t slot = 0;
    const LibraryImportResult imported = library.ImportOne(first, &slot);
    TKMV_FUZZ_CHECK(library.Count() == before + (imported == LibraryImportResult::Imported));
    if (imported == LibraryImportResult::Imported) TKMV_FUZZ_CHECK(library.Slot(slot) == first);
    if (library.Count() > 0) {
        library.Rename(0, first.Name());
        const std::size_t count = library.Count();
        TKMV_FUZZ_CHECK(library.Delete(0));
        TKMV_FUZZ_CHECK(library.Count() == count - 1);
    }
    return 0;
}
