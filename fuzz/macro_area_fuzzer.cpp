// The device macro area (image bytes 496..1007 as read from a mouse or a file): parsed into the
// device macro list, packed back, and edited (add, delete, re-link of the buttons' macro codes).
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "macros/device_macro_area.h"

using namespace tkmv;

namespace {

using MacroArea = std::array<std::uint8_t, kMacroAreaSize>;

// What every parse promises: at most 15 records, packed from offset 0, each as the area holds
// it, each stream a whole valid event stream.
void CheckList(const MacroAreaParse& parse, const MacroArea& area) {
    TKMV_FUZZ_CHECK(parse.macros.size() <= kMaxDeviceMacros);
    TKMV_FUZZ_CHECK(parse.TotalLength() <= kMacroAreaSize);
    std::size_t offset = 0;
    for (std::size_t k = 0; k < parse.macros.size(); ++k) {
        const DeviceMacro& m = parse.macros[k];
        TKMV_FUZZ_CHECK(m.slot == k);
        TKMV_FUZZ_CHECK(m.address == kFirstMacroAddress + offset);
        const StreamWalk walk = WalkMacroStream(m.stream);
        TKMV_FUZZ_CHECK(walk.found() && walk.length == m.stream.size());
        const std::vector<std::uint8_t> record = m.Record();
        TKMV_FUZZ_CHECK(offset + record.size() <= kMacroAreaSize);
        TKMV_FUZZ_CHECK(std::equal(record.begin(), record.end(), area.begin() + offset));
        TKMV_FUZZ_CHECK(FindDeviceMacro(parse.macros, m.address) != nullptr);
        offset += record.size();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    MacroArea area{};
    const std::vector<std::uint8_t> front = in.ConsumeBytes<std::uint8_t>(kMacroAreaSize);
    std::copy(front.begin(), front.end(), area.begin());

    const MacroAreaParse parse = ParseMacroArea(area);
    CheckList(parse, area);
    MacroAreaIssueText(parse.issue);

    // Packing keeps the list and leaves an area that parses without an issue.
    MacroArea packed = area;
    const MacroAreaParse refreshed = ReadAndRefreshMacro7481(packed);
    TKMV_FUZZ_CHECK(refreshed.macros == parse.macros);
    const MacroAreaParse again = ParseMacroArea(packed);
    TKMV_FUZZ_CHECK(again.macros == parse.macros && again.issue == MacroAreaIssue::None);
    CheckList(again, packed);

    // Add a macro named and made of the next bytes.
    NameField name{};
    const std::vector<std::uint8_t> name_bytes = in.ConsumeBytes<std::uint8_t>(kNameFieldSize);
    std::copy(name_bytes.begin(), name_bytes.end(), name.begin());
    const std::vector<std::uint8_t> body =
        in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, 300));
    MacroArea added = packed;
    const AddMacroResult add = AddMacroToArea(added, name, body);
    const MacroAreaParse after_add = ParseMacroArea(added);
    CheckList(after_add, added);
    if (add == AddMacroResult::Added) {
        TKMV_FUZZ_CHECK(after_add.macros.size() == parse.macros.size() + 1);
        TKMV_FUZZ_CHECK(after_add.macros.back().name == name);
    } else {
        TKMV_FUZZ_CHECK(added == packed);
    }

    // Delete a slot, then re-link the buttons' codes to the shorter list.
    const std::size_t slot = in.ConsumeIntegralInRange<std::size_t>(0, kMaxDeviceMacros + 1);
    MacroArea removed = added;
    const bool deleted = DeleteMacroFromArea(removed, slot);
    TKMV_FUZZ_CHECK(deleted == (slot < after_add.macros.size()));
    const MacroAreaParse after_delete = ParseMacroArea(removed);
    CheckList(after_delete, removed);
    TKMV_FUZZ_CHECK(after_delete.macros.size() == after_add.macros.size() - (deleted ? 1 : 0));

    std::vector<std::uint8_t> codes = in.ConsumeBytes<std::uint8_t>(4 * 45);
    codes.resize(codes.size() / 4 * 4);
    for (std::size_t i = 0; i + 4 <= codes.size() && i < 4 * after_add.macros.size(); i += 4) {
        // Let some codes name real macros so that the re-link has work to do.
        const auto code = MacroKeyCode(after_add.macros[i / 4].address);
        std::copy(code.begin(), code.end(), codes.begin() + static_cast<std::ptrdiff_t>(i));
    }
    RelinkMacroCodes(codes, after_add.macros, after_delete.macros);
    for (std::size_t i = 0; i + 4 <= codes.size(); i += 4) {
        if (codes[i] != kMacroKeyCodeType) continue;
        const std::uint16_t address = static_cast<std::uint16_t>(codes[i + 1] << 8 | codes[i + 2]);
        // A code left naming an old macro must still name one of the new list, or be off.
        if (FindDeviceMacro(after_add.macros, address)) {
            TKMV_FUZZ_CHECK(FindDeviceMacro(after_delete.macros, address) != nullptr);
        }
    }
    return 0;
}
