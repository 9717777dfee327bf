#pragma once

// The fields of the configuration image by their names: how each is read from and written into
// the in-memory image, which values it takes, and which write sequence sends a change of it to the
// mouse. `tkmvctl get`/`set` and the pages' editors share this catalogue (see field_change.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image/image.h"

namespace tkmv {

// How a change of the field reaches the mouse.
enum class FieldWrite {
    Working,           // one working-copy write of the byte that holds the field
    WorkingBytes,      // working-copy writes of the field's bytes, up to three per report
    ReportRate,        // as Working; a changed rate then restarts the mouse and finds it again
    VendorSection,     // the whole vendor section into the working copy, then SaveProfiles
    Profiles,          // SaveProfiles
    ProfilesIdentity,  // SaveProfilesAndIdentity
    Identity,          // EEPROM store of the identity and rapid-fire block
    ReadOnly,          // not written
};

enum class FieldKind {
    Bits,      // a bit field of one byte, decimal
    HexByte,   // one byte as two hex digits (sensor and LED registers)
    Word,      // 16-bit big-endian, decimal
    HexWord,   // 16-bit big-endian as four hex digits (VID, PID, patch checksum)
    Signed,    // one signed byte, -128..127
    Text,      // the USB product string, up to 16 characters
    Code,      // a key function code, 8 hex digits
    CpiIndex,  // a CPI level's value index nibble: 0..11, or 15 for an unused level
};

struct Field {
    std::string name;
    FieldKind kind = FieldKind::Bits;
    FieldWrite write = FieldWrite::Working;
    BitField bits{0, 0, 8};  // Bits, HexByte, Signed: the byte and bits; others: offset only
    std::size_t size = 1;    // bytes the field covers (WorkingBytes writes these)
    long min = 0;
    long max = 255;
    int index = 0;    // CpiIndex: level 1..8; Code: slot/combo number; else unused
    int profile = 0;  // Code: profile 1..3, or 0 for a combination key
};

// Every field, in image order.
const std::vector<Field>& AllFields();
// The field of this name (compared without regard to case), or nullptr.
const Field* FindField(std::string_view name);

// The field's value as `get` prints it.
std::string FormatField(const ConfigImage& image, const Field& field);
// Why a text was refused for a field.
struct FieldValueError {
    // A value of the field's kind beyond its limits (a number too big, a text too long); false
    // for a text that is no value of the kind at all (no number, not 8 hexadecimal digits).
    bool outOfRange = false;
    std::string message;
};
// Parses `text` for the field. On success writes the value into the image and returns nothing;
// otherwise returns why the value was refused and leaves the image unchanged.
std::optional<FieldValueError> ParseAndSetField(ConfigImage& image, const Field& field,
                                                std::string_view text);
// Text of the accepted values ("0..3", "4 hex digits"...), for messages and the field list.
std::string FieldRange(const Field& field);
// "working copy", "vendor section + profiles"...
const char* FieldWriteText(FieldWrite write);

}  // namespace tkmv
