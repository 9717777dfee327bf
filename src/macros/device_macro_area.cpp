/*
 * Reads, edits and writes the device's macro memory: a fixed area of back-to-back records, each a
 * name field followed by an event stream that WalkMacroStream measures. ParseMacroArea turns the
 * area into DeviceMacro values with addresses. The add and delete functions change that vector,
 * and RefreshMacro7481 packs it back from the area's start and renumbers it. RelinkMacroCodes
 * moves button codes from old addresses to new ones by matching names.
 */
#include "macros/device_macro_area.h"

#include <algorithm>
#include <cstdio>

#include "files/host_file.h"

namespace tkmv {

namespace {

// The first two bytes of a record position that ends the list: both 0x00, or either 0xFF.
bool EndsList(std::uint8_t b0, std::uint8_t b1) {
    return (b0 == 0x00 && b1 == 0x00) || b0 == 0xFF || b1 == 0xFF;
}

// Whether `p` (< 512) holds the area's end marker or only an end-marker-like last byte.
bool EndMarkerAt(ConstMacroAreaSpan area, std::size_t p) {
    // At the last byte only one byte is left to test, so a lone 0x00 or 0xFF there counts as the
    // end.
    if (p + 1 >= kMacroAreaSize) return area[p] == 0x00 || area[p] == 0xFF;
    return EndsList(area[p], area[p + 1]);
}

bool StreamIsValid(const std::vector<std::uint8_t>& stream) {
    const StreamWalk walk = WalkMacroStream(stream);
    // A stream must end exactly at its last byte; any bytes after the end event make it invalid.
    return walk.found() && walk.length == stream.size();
}

void Renumber(std::vector<DeviceMacro>& macros) {
    std::size_t offset = 0;
    for (std::size_t k = 0; k < macros.size(); ++k) {
        macros[k].slot = k;
        // Addresses follow the packed layout: records of 20 and 30 bytes get kFirstMacroAddress
        // and kFirstMacroAddress + 20, and slots run 0, 1, and so on.
        macros[k].address = static_cast<std::uint16_t>(kFirstMacroAddress + offset);
        offset += macros[k].RecordLength();
    }
}

std::size_t Total(const std::vector<DeviceMacro>& macros) {
    std::size_t total = 0;
    for (const DeviceMacro& m : macros) total += m.RecordLength();
    return total;
}

}  // namespace

std::vector<std::uint8_t> DeviceMacro::Record() const {
    std::vector<std::uint8_t> out(name.begin(), name.end());
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

std::size_t MacroAreaParse::TotalLength() const {
    return Total(macros);
}

std::string MacroAreaIssueText(MacroAreaIssue issue) {
    switch (issue) {
        case MacroAreaIssue::None:
            return "";
        case MacroAreaIssue::RecordCutOff:
            return "a macro record starts too close to the end of the macro memory";
        case MacroAreaIssue::StreamWithoutEnd:
            return "a macro in the macro memory has no end";
        case MacroAreaIssue::UnknownEventCode:
            return "a macro in the macro memory holds a byte that is no event code";
        case MacroAreaIssue::TooManyRecords:
            return "the macro memory holds more than 15 macros";
    }
    return "";
}

MacroAreaParse ParseMacroArea(ConstMacroAreaSpan area) {
    MacroAreaParse out;
    std::size_t p = 0;
    // At most kMaxDeviceMacros records are read; the loop stops early at the end marker or at the
    // area's end.
    for (std::size_t k = 0; k < kMaxDeviceMacros; ++k) {
        if (p >= kMacroAreaSize || EndMarkerAt(area, p)) return out;
        const std::size_t remaining = kMacroAreaSize - p;
        // A record with no room for the smallest record length stops the parse, and the records
        // read so far are kept.
        if (remaining < kMinMacroRecordLength) {
            out.issue = MacroAreaIssue::RecordCutOff;
            out.issueOffset = p;
            return out;
        }
        const auto body = area.subspan(p + kNameFieldSize);
        const StreamWalk walk = WalkMacroStream(body);  // bounded by 256 and by the area's end
        if (!walk.found()) {
            // A walk that meets an unknown event code is reported as such; any other failure
            // counts as a stream without an end. Either way, the macros before it are kept.
            out.issue = walk.status == StreamEnd::UnknownCode ? MacroAreaIssue::UnknownEventCode
                                                              : MacroAreaIssue::StreamWithoutEnd;
            out.issueOffset = p;
            return out;
        }
        DeviceMacro m;
        m.slot = k;
        // The address is the record's byte offset in the area plus kFirstMacroAddress.
        m.address = static_cast<std::uint16_t>(kFirstMacroAddress + p);
        std::copy_n(area.begin() + static_cast<std::ptrdiff_t>(p), kNameFieldSize, m.name.begin());
        m.stream.assign(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(walk.length));
        p += m.RecordLength();
        out.macros.push_back(std::move(m));
    }
    // After the last permitted record, anything other than the end marker means the area holds
    // more records than were read.
    if (p < kMacroAreaSize && !EndMarkerAt(area, p)) {
        out.issue = MacroAreaIssue::TooManyRecords;
        out.issueOffset = p;
    }
    return out;
}

MacroPackResult RefreshMacro7481(std::vector<DeviceMacro>& macros, MacroAreaSpan area) {
    // All checks run before the area is touched, so a refused pack leaves the area as it was.
    if (macros.size() > kMaxDeviceMacros) return MacroPackResult::TooManyMacros;
    if (Total(macros) > kMacroAreaSize) return MacroPackResult::TooLong;
    for (const DeviceMacro& m : macros) {
        if (!StreamIsValid(m.stream)) return MacroPackResult::BadStream;
    }
    // Zero-filling first leaves 00 00 after the last record, which the next parse reads as the end
    // of the list.
    std::fill(area.begin(), area.end(), std::uint8_t{0});
    std::size_t q = 0;
    for (const DeviceMacro& m : macros) {
        std::copy(m.name.begin(), m.name.end(), area.begin() + static_cast<std::ptrdiff_t>(q));
        std::copy(m.stream.begin(), m.stream.end(),
                  area.begin() + static_cast<std::ptrdiff_t>(q + kNameFieldSize));
        q += m.RecordLength();
    }
    // Renumbering after the copy makes each macro's slot and address match where it now lies.
    Renumber(macros);
    return MacroPackResult::Packed;
}

MacroAreaParse ReadAndRefreshMacro7481(MacroAreaSpan area) {
    MacroAreaParse parsed = ParseMacroArea(area);
    RefreshMacro7481(parsed.macros, area);  // cannot fail: the parse only takes records that fit
    return parsed;
}

AddMacroResult AddDeviceMacro(std::vector<DeviceMacro>& macros, const NameField& name,
                              std::span<const std::uint8_t> body) {
    // Names are compared over the whole field; a duplicate is refused before any other check.
    if (FindDeviceMacro(macros, name) != nullptr) return AddMacroResult::AlreadyExists;
    if (macros.size() >= kMaxDeviceMacros) return AddMacroResult::Full;
    // A name whose first two bytes look like the list's end would vanish from the list (and be
    // cleared by the next pack) as soon as the area is parsed again.
    if (EndsList(name[0], name[1])) return AddMacroResult::NameEndsList;
    const StreamWalk walk = WalkMacroStream(body);
    if (!walk.found()) return AddMacroResult::NoEnd;
    // The stored stream is cut at its end event, so bytes of body after it neither count toward
    // the size nor get stored.
    if (Total(macros) + kNameFieldSize + walk.length > kMacroAreaSize) {
        return AddMacroResult::TooLong;
    }
    DeviceMacro m;
    m.name = name;
    m.stream.assign(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(walk.length));
    macros.push_back(std::move(m));
    Renumber(macros);
    return AddMacroResult::Added;
}

AddMacroResult AddMacroToArea(MacroAreaSpan area, const NameField& name,
                              std::span<const std::uint8_t> body) {
    MacroAreaParse parsed = ParseMacroArea(area);
    const AddMacroResult result = AddDeviceMacro(parsed.macros, name, body);
    // The area is rewritten only when the macro was added.
    if (result == AddMacroResult::Added) RefreshMacro7481(parsed.macros, area);
    return result;
}

bool DeleteDeviceMacro(std::vector<DeviceMacro>& macros, std::size_t slot) {
    if (slot >= macros.size()) return false;
    // Later macros move down one slot and get new addresses from Renumber, so a stored address of
    // a later macro no longer matches.
    macros.erase(macros.begin() + static_cast<std::ptrdiff_t>(slot));
    Renumber(macros);
    return true;
}

bool DeleteMacroFromArea(MacroAreaSpan area, std::size_t slot) {
    MacroAreaParse parsed = ParseMacroArea(area);
    if (!DeleteDeviceMacro(parsed.macros, slot)) return false;
    RefreshMacro7481(parsed.macros, area);
    return true;
}

std::array<std::uint8_t, 4> MacroKeyCode(std::uint16_t address) {
    // Address high byte first: 0x0123 gives {kMacroKeyCodeType, 0x01, 0x23, 0x00}.
    return {kMacroKeyCodeType, static_cast<std::uint8_t>(address >> 8),
            static_cast<std::uint8_t>(address & 0xFF), 0x00};
}

std::string MacroKeyCodeText(std::uint16_t address) {
    char text[9];
    // "10", then four upper-case hex digits, then "00": address 0x0123 prints as "10012300"; the
    // eight characters and the terminator fill the buffer.
    std::snprintf(text, sizeof text, "10%04X00", static_cast<unsigned>(address));
    return text;
}

const DeviceMacro* FindDeviceMacro(const std::vector<DeviceMacro>& macros, std::uint16_t address) {
    for (const DeviceMacro& m : macros) {
        if (m.address == address && m.RecordLength() != 0) return &m;
    }
    return nullptr;
}

const DeviceMacro* FindDeviceMacro(const std::vector<DeviceMacro>& macros, const NameField& name) {
    for (const DeviceMacro& m : macros) {
        if (m.name == name) return &m;
    }
    return nullptr;
}

std::size_t RelinkMacroCodes(std::span<std::uint8_t> codes, const std::vector<DeviceMacro>& before,
                             const std::vector<DeviceMacro>& after) {
    std::size_t changed = 0;
    // Codes are read in 4-byte steps; 1 to 3 bytes left over at the end are not examined.
    for (std::size_t i = 0; i + 4 <= codes.size(); i += 4) {
        const auto code = codes.subspan(i, 4);
        if (code[0] != kMacroKeyCodeType) continue;
        const auto address = static_cast<std::uint16_t>((code[1] << 8) | code[2]);
        const DeviceMacro* old = FindDeviceMacro(before, address);
        if (old == nullptr) continue;
        const DeviceMacro* now = FindDeviceMacro(after, old->name);
        // A macro that no longer exists by name turns the code into four zero bytes.
        const std::array<std::uint8_t, 4> next =
            now != nullptr ? MacroKeyCode(now->address) : std::array<std::uint8_t, 4>{};
        // Only codes that actually differ are written and counted, so the result is 0 when nothing
        // moved.
        if (!std::equal(next.begin(), next.end(), code.begin())) {
            std::copy(next.begin(), next.end(), code.begin());
            ++changed;
        }
    }
    return changed;
}

std::string LoadMacroAreaFile(const std::filesystem::path& path, MacroAreaSpan area) {
    // The area is the file's first 512 bytes; a larger file is still refused beyond a sane size.
    constexpr std::size_t kLargestAreaFile = 1 << 20;
    std::vector<std::uint8_t> bytes;
    if (std::string error = ReadHostFile(path, kLargestAreaFile, bytes).message; !error.empty()) {
        return error;
    }
    // A file shorter than the area is refused, with its size in the message; a longer file is
    // accepted and only its first kMacroAreaSize bytes are used.
    if (bytes.size() < kMacroAreaSize) {
        return "The macro file \"" + path.string() + "\" holds " + std::to_string(bytes.size()) +
               " bytes; a macro memory file holds 512 bytes";
    }
    std::copy_n(bytes.begin(), kMacroAreaSize, area.begin());
    return {};
}

std::string SaveMacroAreaFile(const std::filesystem::path& path, ConstMacroAreaSpan area) {
    return WriteFileAtomically(path, area);
}

}  // namespace tkmv
