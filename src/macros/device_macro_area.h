#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "macros/event_stream.h"
#include "macros/name_field.h"

namespace tkmv {

// The mouse's macro memory: 512 bytes of the configuration image (offsets 496..1007) holding up
// to 15 records (name field + event stream) packed from area offset 0 with no gaps; every byte
// after the last record is 0x00. A record's address is 0x0200 plus its area offset.
constexpr std::size_t kMacroAreaImageOffset = 496;
constexpr std::size_t kMacroAreaSize = 512;
constexpr std::size_t kMaxDeviceMacros = 15;
constexpr std::uint16_t kFirstMacroAddress = 0x0200;
constexpr std::size_t kMinMacroRecordLength = kNameFieldSize + 1;  // name plus the 0x00
constexpr std::uint8_t kMacroKeyCodeType = 0x10;

using MacroAreaSpan = std::span<std::uint8_t, kMacroAreaSize>;
using ConstMacroAreaSpan = std::span<const std::uint8_t, kMacroAreaSize>;

// One slot of the device macro list.
struct DeviceMacro {
    std::size_t slot = 0;
    std::uint16_t address = kFirstMacroAddress;
    NameField name{};
    // The event stream with its final 0x00 (a macro without events is the single byte 0x00).
    std::vector<std::uint8_t> stream{kEventEnd};

    std::size_t RecordLength() const { return kNameFieldSize + stream.size(); }
    // The record as it stands in the area: the 16 name bytes, then the stream.
    std::vector<std::uint8_t> Record() const;
    std::u16string Name() const { return DecodeNameField(name); }

    bool operator==(const DeviceMacro&) const = default;
};

// Why a parse stopped the list before the area's end marker.
enum class MacroAreaIssue {
    None,
    RecordCutOff,      // a record starts with fewer than 17 bytes left in the area
    StreamWithoutEnd,  // a record's stream has no 0x00 within 256 bytes or the area's end
    UnknownEventCode,  // a record's stream holds a byte that is no event code
    TooManyRecords,    // more data follows the 15th record
};

struct MacroAreaParse {
    std::vector<DeviceMacro> macros;  // slots 0..n-1 with their addresses
    MacroAreaIssue issue = MacroAreaIssue::None;
    std::size_t issueOffset = 0;  // area offset of the record the list stopped at

    // Sum of the record lengths (CheckMacroLen7481).
    std::size_t TotalLength() const;
};

// A short English description of an issue ("" for None), for error messages.
std::string MacroAreaIssueText(MacroAreaIssue issue);

// Parses the area into the device macro list. The list ends at the first position whose first two
// bytes are both 0x00 or either is 0xFF, after 15 records, or at a record that does not fit the
// area (reported as the issue); nothing outside the 512 bytes is ever read.
MacroAreaParse ParseMacroArea(ConstMacroAreaSpan area);

enum class MacroPackResult {
    Packed,
    TooManyMacros,  // more than 15
    TooLong,        // the records would need more than 512 bytes
    BadStream,      // a stream is not a valid event stream ending exactly at its last byte
};

// Packs the list into the area (RefreshMacro7481): clears the 512 bytes, writes the records in
// list order and renumbers the slots and addresses of `macros`. Refuses, leaving the area and the
// list untouched, when the result would not fit the area.
MacroPackResult RefreshMacro7481(std::vector<DeviceMacro>& macros, MacroAreaSpan area);

// Parses the area and packs the list back into it (ReadAndRefreshMacro7481 without the widget
// lists). Whatever follows the last record taken (also a record the parse refused) is cleared.
MacroAreaParse ReadAndRefreshMacro7481(MacroAreaSpan area);

enum class AddMacroResult {
    Added,
    AlreadyExists,  // a device macro has the same 16 name bytes
    Full,           // 15 device macros already
    NoEnd,          // the body has no end within 256 bytes (or holds a byte that is no event code)
    TooLong,        // the records would need more than 512 bytes
    NameEndsList,   // the name's first two bytes read as the list's end (0x00 0x00, or a 0xFF)
};

// Adds a library macro (name and body) as the last device macro ("Add to Mouse" without the
// dialogs). On any result but Added nothing changes.
AddMacroResult AddDeviceMacro(std::vector<DeviceMacro>& macros, const NameField& name,
                              std::span<const std::uint8_t> body);
// The same on the area itself: parse, add, pack. The area is unchanged unless Added.
AddMacroResult AddMacroToArea(MacroAreaSpan area, const NameField& name,
                              std::span<const std::uint8_t> body);

// Removes slot `slot`; later macros move down one slot and get new addresses. False when there is
// no such slot.
bool DeleteDeviceMacro(std::vector<DeviceMacro>& macros, std::size_t slot);
bool DeleteMacroFromArea(MacroAreaSpan area, std::size_t slot);

// The key function code that runs the macro at `address`: 0x10, address high, address low, 0x00.
std::array<std::uint8_t, 4> MacroKeyCode(std::uint16_t address);
// The same as text: "10" + 4 upper-case hex digits + "00".
std::string MacroKeyCodeText(std::uint16_t address);

// The device macro whose address equals `address`, or null.
const DeviceMacro* FindDeviceMacro(const std::vector<DeviceMacro>& macros, std::uint16_t address);
// The device macro with these 16 name bytes, or null.
const DeviceMacro* FindDeviceMacro(const std::vector<DeviceMacro>& macros, const NameField& name);

// Re-links button codes after the list changed (InitKeysParameters / RefreshKeysParameters, by
// code instead of by caption): `codes` holds 4-byte key function codes one after another. Each
// macro code (type 0x10) that named a macro of `before` gets the address that macro (same name)
// has in `after`, or 00 00 00 00 ("Key Off") when it is gone. Other codes stay as they are.
// Returns the number of codes changed.
std::size_t RelinkMacroCodes(std::span<std::uint8_t> codes, const std::vector<DeviceMacro>& before,
                             const std::vector<DeviceMacro>& after);

// The area file (the bare 512 bytes). Loading takes the first 512 bytes of the file; a file that
// cannot be read or is shorter gives an error text and leaves `area` unchanged. Empty on success.
std::string LoadMacroAreaFile(const std::filesystem::path& path, MacroAreaSpan area);
std::string SaveMacroAreaFile(const std::filesystem::path& path, ConstMacroAreaSpan area);

}  // namespace tkmv
