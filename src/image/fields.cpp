/*
 * Builds the catalogue of named fields once and lets callers find, print, range-check and set
 * them. BuildFields lists every field with its kind, bit position, bounds and write sequence.
 * AllFields keeps that list in a function-local static, so the pointers FindField returns stay
 * valid for the program's life. FormatField and ParseAndSetField both switch on the field's kind
 * to pick the matching ConfigImage accessor, so a field is read and written through the same
 * offsets. ParseAndSetField checks the whole text before it touches the image, so a refused value
 * leaves the image as it was.
 */
#include "image/fields.h"

#include <charconv>
#include <cstdio>
#include <limits>

#include "resources/resources.h"

namespace tkmv {

namespace {

// Base builder the others start from. min stays 0 and max is the largest value the width holds:
// width 2 gives (1 << 2) - 1 = 3, and width 8 gives 255.
Field Bits(std::string name, BitField bits, FieldWrite write = FieldWrite::Working) {
    Field f;
    f.name = std::move(name);
    f.kind = FieldKind::Bits;
    f.write = write;
    f.bits = bits;
    f.max = (1L << bits.width) - 1;
    return f;
}

// Narrows a bit field to the values the mouse uses. Set would still store anything up to the
// width, so only ParseAndSetField enforces these bounds.
Field Ranged(std::string name, BitField bits, long min, long max) {
    Field f = Bits(std::move(name), bits);
    f.min = min;
    f.max = max;
    return f;
}

// A whole byte, shown and parsed in hex. The kind is changed after Bits, so max stays 255.
Field HexByte(std::string name, std::size_t offset) {
    Field f = Bits(std::move(name), {offset, 0, 8});
    f.kind = FieldKind::HexByte;
    return f;
}

// Two bytes from `offset`, high byte first. Only the offset of `bits` is used, and size 2 tells a
// WorkingBytes write how many bytes to send.
Field Word(std::string name, std::size_t offset, bool hex, FieldWrite write) {
    Field f;
    f.name = std::move(name);
    f.kind = hex ? FieldKind::HexWord : FieldKind::Word;
    f.write = write;
    f.bits = {offset, 0, 8};
    f.size = 2;
    f.max = 0xFFFF;
    return f;
}

// Four bytes of a key function code starting at `offset`. Profile 0 with index n marks combination
// key n; otherwise the field is slot `index` of profile `profile`. min and max keep their defaults
// because ParseAndSetField handles Code before any range check.
Field Code(std::string name, std::size_t offset, int profile, int index, FieldWrite write) {
    Field f;
    f.name = std::move(name);
    f.kind = FieldKind::Code;
    f.write = write;
    f.bits = {offset, 0, 8};
    f.size = 4;
    f.profile = profile;
    f.index = index;
    return f;
}

// The catalogue in image order. FindField returns the first case-insensitive match, so a repeated
// name would only ever find its first entry.
std::vector<Field> BuildFields() {
    using namespace field;
    std::vector<Field> v;
    v.push_back(Word("VID", word::kVID, true, FieldWrite::WorkingBytes));
    v.push_back(Word("PID", word::kPID, true, FieldWrite::WorkingBytes));
    v.push_back(Bits("ICType", kICType));
    v.push_back(Bits("RepRate", kRepRate, FieldWrite::ReportRate));
    v.push_back(Bits("SensorEnhance", kSensorEnhance));
    v.push_back(Bits("Package", kPackage));
    v.push_back(Bits("KbdType", kKbdType));
    // The engineer page writes 1 for "No Indication" (a stored 0 shows as it too).
    v.push_back(Ranged("CPIIndication", kCPIIndication, 1, 3));
    v.push_back(Bits("CPISet", kCPISet));
    v.push_back(Bits("CPILevel", kCPILevel));
    v.push_back(Bits("SensorRotation", kSensorRotation));
    v.push_back(Bits("CPIPrescaleSel", kCPIPrescaleSel));
    v.push_back(Bits("FireKeyFreq", kFireKeyFreq));
    v.push_back(Bits("FireKeyCount", kFireKeyCount));
    v.push_back(Bits("LEDCtrl0", kLEDCtrl0));
    v.push_back(Bits("LEDCtrl1", kLEDCtrl1));
    v.push_back(Bits("LEDModeFuse", kLEDModeFuse));
    v.push_back(Bits("ComboKeyTime", kComboKeyTime));
    v.push_back(Bits("USBCDR", kUSBCDR));
    v.push_back(Bits("SensorSleep", kSensorSleep));
    v.push_back(Bits("LEDPower", kLEDPower));
    v.push_back(Bits("EFTrelyNAK", kEFTrelyNAK));
    v.push_back(Bits("EFTrelug", kEFTrelug));
    v.push_back(Bits("KeepProfileInfo", kKeepProfileInfo));
    v.push_back(Bits("ProfileLEDFlash", kProfileLEDFlash));
    for (int i = 0; i < kSensorRegisterCount; ++i) {
        v.push_back(HexByte(kSensorRegisterNames[static_cast<std::size_t>(i)],
                            kSensorRegisterBase + static_cast<std::size_t>(i)));
    }
    v.push_back(HexByte("LEDInit0", 40));
    v.push_back(HexByte("LEDInit1", 41));
    // Mode0..Mode5 are single bits 0..5 of byte 42. Bits 6 and 7 of that byte are not in the
    // catalogue.
    for (int i = 0; i < 6; ++i) v.push_back(Bits("Mode" + std::to_string(i), {42, i, 1}));
    v.push_back(Ranged("CPISteps", kCPISteps, 0, 7));
    for (int level = 1; level <= kCpiLevelCount; ++level) {
        Field f;
        f.name = "CPI" + std::to_string(level);
        f.kind = FieldKind::CpiIndex;
        // Two levels share each byte from 44. Odd levels take the low nibble and even levels the
        // high one: level 3 is byte 45 bits 0..3, and level 4 is byte 45 bits 4..7. These are the
        // same bits CpiLevelField gives.
        f.bits = {44 + static_cast<std::size_t>(level - 1) / 2, (level - 1) % 2 == 0 ? 0 : 4, 4};
        f.max = 11;  // the CPI table; 15 marks an unused level, which the level count sets
        f.index = level;
        v.push_back(f);
    }
    v.push_back(Word("Lower", word::kLower, false, FieldWrite::WorkingBytes));
    v.push_back(Word("Upper", word::kUpper, false, FieldWrite::WorkingBytes));
    Field lowerTime = Word("LowerTime", word::kLowerTime, false, FieldWrite::WorkingBytes);
    lowerTime.max = 4094;
    v.push_back(lowerTime);
    v.push_back(Word("UpperTime", word::kUpperTime, false, FieldWrite::WorkingBytes));
    v.push_back(Bits("StepTime", kStepTime));
    const char* rgb[] = {"R", "G", "B"};
    for (int i = 1; i <= kBaseColourCount; ++i) {
        for (int c = 0; c < 3; ++c) {
            // Base colour i takes three bytes from 57 + 3 (i - 1). So Col10B ends at 86, just
            // before the CPI colours that start at 87.
            v.push_back(Bits("Col" + std::to_string(i) + rgb[c],
                             {57 + 3 * static_cast<std::size_t>(i - 1) + c, 0, 8}));
        }
    }
    for (int i = 1; i <= kCpiLevelCount; ++i) {
        for (int c = 0; c < 3; ++c) {
            v.push_back(Bits("CPI" + std::to_string(i) + rgb[c],
                             {87 + 3 * static_cast<std::size_t>(i - 1) + c, 0, 8}));
        }
    }
    {
        Field f;
        f.name = "USBDesc";
        f.kind = FieldKind::Text;
        f.write = FieldWrite::WorkingBytes;
        f.bits = {kUsbDescOffset, 0, 8};
        f.size = kUsbDescSize;
        // For this field max holds the length limit, not a value limit. The 16 bytes from 111 end
        // at 126, just before combination key 1 at 127.
        f.max = static_cast<long>(kUsbDescSize);
        v.push_back(f);
    }
    for (int n = 1; n <= kComboKeyCount; ++n) {
        v.push_back(Code("ComboKey" + std::to_string(n), ComboKeyOffset(n), 0, n,
                         FieldWrite::VendorSection));
    }
    v.push_back(Bits("ProfileColor", kProfileColor));
    v.push_back(Ranged("Profile", kProfile, 0, 2));
    v.push_back(Ranged("LEDMode", kLEDMode, 0, 2));  // RGB, Sync, NT (3 is NT with more LEDs)
    v.push_back(Bits("LEDNum", kLEDNum));
    v.push_back(Ranged("BreMode", kBreMode, 0, 5));  // the effect codes of the light types
    v.push_back(Ranged("CurrentCPI", kCurrentCPI, 0, 7));
    // Off and on; 4 and 5 in the game profile with the gun key panel.
    v.push_back(Ranged("BtnEFT", kBtnEFT, 0, 5));
    for (const char* axis : {"X", "Y"}) {
        for (int i = 1; i <= kAdjustOffsetCount; ++i) {
            // X offsets sit at 171..180 and Y offsets at 181..190. Each is a two's complement
            // byte, parsed within -128..127.
            Field f = Bits(std::string(axis) + "Offset" + std::to_string(i),
                           {static_cast<std::size_t>((axis[0] == 'X' ? 170 : 180) + i), 0, 8});
            f.kind = FieldKind::Signed;
            f.min = -128;
            f.max = 127;
            v.push_back(f);
        }
    }
    for (int p = 1; p <= kProfileCount; ++p) {
        for (int s = 1; s <= kSlotsPerProfile; ++s) {
            v.push_back(Code("Profile" + std::to_string(p) + "Key" + std::to_string(s),
                             SlotOffset(p, s), p, s, FieldWrite::Profiles));
        }
    }
    v.push_back(Bits("ManuID", kManuID, FieldWrite::Identity));
    v.push_back(Bits("ProdID", kProdID, FieldWrite::Identity));
    for (int n = 1; n <= kRapidFireSetCount; ++n) {
        // Each rapid-fire set takes three bytes: a count byte, then a 16-bit interval. So set 1
        // covers 486..488, and set 3 ends at 494, just before MemTypeMark at 495.
        const std::size_t base = 486 + 3 * static_cast<std::size_t>(n - 1);
        Field count =
            Bits("Fire" + std::to_string(n) + "Count", {base, 0, 8}, FieldWrite::ProfilesIdentity);
        count.max = 14;  // repeat count 1..15, stored minus 1
        v.push_back(count);
        Field time = Word("Fire" + std::to_string(n) + "Time", base + 1, false,
                          FieldWrite::ProfilesIdentity);
        time.min = 1;  // ms between shots, as the rapid-fire edits take it
        time.max = 4094;
        v.push_back(time);
    }
    // These can be printed, but ParseAndSetField refuses them before it parses anything.
    v.push_back(Bits("MemTypeMark", kMemTypeMark, FieldWrite::ReadOnly));
    v.push_back(Word("PatchChecksum", word::kPatchChecksum, true, FieldWrite::ReadOnly));
    return v;
}

// Decimal with an optional sign, or hexadecimal after "0x"; `hex` reads bare hex digits.
std::optional<long> ParseNumber(std::string_view text, bool hex) {
    bool negative = false;
    // A sign is read only in decimal mode, but a "0x" prefix after it still switches to base 16,
    // so "-0x10" gives -16.
    if (!hex && !text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    int base = hex ? 16 : 10;
    // The test size > 2 leaves a bare "0x" unstripped. from_chars then stops after the 0, and the
    // end check refuses the text.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    // from_chars accepts a leading minus for a signed type, so a second sign, as in "--5" or
    // "+-5", is refused here.
    if (text.empty() || text[0] == '-') return std::nullopt;
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // Trailing characters make the whole text invalid: "12a" is no value, not 12.
    if (end != text.data() + text.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // A number too long for a long is still a number: beyond every field's range.
        value = std::numeric_limits<long>::max();
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    // An overlong negative number becomes -LONG_MAX, which lies below every field's min. It is
    // therefore refused as out of range, not as no value.
    return negative ? -value : value;
}

// Upper-case hex padded with zeros to `digits`; for example, Hex(0x4C, 4) is "004C".
std::string Hex(unsigned value, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, value);
    return buf;
}

}  // namespace

const std::vector<Field>& AllFields() {
    // Built on the first call only. Later calls return the same vector, so references into it
    // never go stale.
    static const std::vector<Field> fields = BuildFields();
    return fields;
}

const Field* FindField(std::string_view name) {
    // A linear search in catalogue order. The returned pointer points into the static catalogue.
    for (const Field& f : AllFields()) {
        if (SameNameIgnoringCase(f.name, name)) return &f;
    }
    return nullptr;
}

std::string FormatField(const ConfigImage& image, const Field& f) {
    switch (f.kind) {
        case FieldKind::Bits:
        case FieldKind::CpiIndex:
            // CPI level nibbles print as their raw 0..15 here, not as CPI values.
            return std::to_string(image.Get(f.bits));
        case FieldKind::HexByte:
            return Hex(image.Byte(f.bits.offset), 2);
        case FieldKind::Word:
            return std::to_string(image.Word(f.bits.offset));
        case FieldKind::HexWord:
            return Hex(image.Word(f.bits.offset), 4);
        case FieldKind::Signed:
            // The byte is reinterpreted as signed first, so 0xFF prints as -1.
            return std::to_string(static_cast<std::int8_t>(image.Byte(f.bits.offset)));
        case FieldKind::Text:
            return image.USBDesc();
        case FieldKind::Code: {
            KeyCode code{};
            // Byte 0 of the code is at the lowest offset, matching the order in which KeyCodeText
            // prints.
            for (std::size_t i = 0; i < 4; ++i) code[i] = image.Byte(f.bits.offset + i);
            return KeyCodeText(code);
        }
    }
    return {};
}

std::string FieldRange(const Field& f) {
    switch (f.kind) {
        case FieldKind::HexByte:
            return "00..FF (hexadecimal)";
        case FieldKind::HexWord:
            return "0000..FFFF (hexadecimal)";
        case FieldKind::Text:
            return "text of at most 16 characters";
        case FieldKind::Code:
            return "8 hexadecimal digits";
        default:
            // Bits, CpiIndex, Word and Signed fields print their own bounds, for example "1..3"
            // for CPIIndication or "-128..127" for an offset.
            return std::to_string(f.min) + ".." + std::to_string(f.max);
    }
}

std::optional<FieldValueError> ParseAndSetField(ConfigImage& image, const Field& f,
                                                std::string_view text) {
    // Both messages quote the text and the accepted range. Only the outOfRange flag tells a caller
    // which of the two it got.
    const auto refuse = [&] {
        return FieldValueError{true, "the value \"" + std::string(text) +
                                         "\" is out of range for " + f.name +
                                         " (accepted: " + FieldRange(f) + ")"};
    };
    const auto notAValue = [&] {
        return FieldValueError{false, "\"" + std::string(text) + "\" is no value for " + f.name +
                                          " (accepted: " + FieldRange(f) + ")"};
    };
    // Checked first, so even a well-formed value for MemTypeMark or PatchChecksum is refused, and
    // it is flagged as not out of range.
    if (f.write == FieldWrite::ReadOnly) return FieldValueError{false, f.name + " cannot be set"};
    switch (f.kind) {
        case FieldKind::Text: {
            // An empty text passes and clears the whole field to zeros. Each character must be
            // printable ASCII 0x20..0x7E, so a stored 0 can never end the string early.
            if (text.size() > kUsbDescSize) return refuse();
            for (char c : text) {
                if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
                    return refuse();
            }
            image.SetUSBDesc(text);
            return std::nullopt;
        }
        case FieldKind::Code: {
            KeyCode code{};
            // The image is written only after all eight digits have parsed.
            if (!ParseKeyCodeText(text, code)) return notAValue();
            for (std::size_t i = 0; i < 4; ++i) image.SetByte(f.bits.offset + i, code[i]);
            return std::nullopt;
        }
        default:
            break;
    }
    // Hex fields take bare digits; all other kinds need a 0x prefix to be read as hex.
    const bool hex = f.kind == FieldKind::HexByte || f.kind == FieldKind::HexWord;
    const std::optional<long> value = ParseNumber(text, hex);
    // HexByte is capped at 0xFF here; for every other kind the catalogue's max is the cap.
    const long max = f.kind == FieldKind::HexByte ? 0xFF : f.max;
    // A text that is no number is reported before the range check. So "abc" is no value, while
    // "300" for an 8-bit field is out of range.
    if (!value) return notAValue();
    if (*value < f.min || *value > max) return refuse();
    switch (f.kind) {
        case FieldKind::Word:
        case FieldKind::HexWord:
            // The range check has already held the value within the word's bounds, so the cast
            // loses nothing. For example, 4660 stores 0x12 and then 0x34.
            image.SetWord(f.bits.offset, static_cast<std::uint16_t>(*value));
            break;
        case FieldKind::Signed:
            // A value of -1 passes through int8_t to the byte 0xFF.
            image.SetByte(f.bits.offset,
                          static_cast<std::uint8_t>(static_cast<std::int8_t>(*value)));
            break;
        default:
            // Set keeps the other bits of the byte, so CPI level 3 changes only the low nibble of
            // byte 45.
            image.Set(f.bits, static_cast<std::uint32_t>(*value));
            break;
    }
    return std::nullopt;
}

const char* FieldWriteText(FieldWrite write) {
    switch (write) {
        case FieldWrite::Working:
            return "working copy, one byte";
        case FieldWrite::WorkingBytes:
            return "working copy, its bytes";
        case FieldWrite::ReportRate:
            return "working copy, then restart";
        case FieldWrite::VendorSection:
            return "vendor section, then profiles";
        case FieldWrite::Profiles:
            return "profiles (EEPROM)";
        case FieldWrite::ProfilesIdentity:
            return "profiles and identity block (EEPROM)";
        case FieldWrite::Identity:
            return "identity block (EEPROM)";
        case FieldWrite::ReadOnly:
            return "read-only";
    }
    return "";
}

}  // namespace tkmv
