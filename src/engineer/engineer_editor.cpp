/*
 * Turns the engineer page's edits into bytes of a shared ConfigImage and writes through a
 * SettingsWriter, and reads the image back into the page's texts. A static option table maps each
 * combo box to a bit field, to the value each item writes, and to the item each stored value
 * shows. Each edit handler checks its text, then asks Busy (the context's busyReading callback),
 * then stores into the image where the value lives there. It then wraps the writer's boolean
 * answer into an EngineerResult through Ignored or Sent. Patch code takes two steps: ReadPatchFile
 * fills the image, and StorePatchAndRestart rewrites the header and stores; ChooseFirmwareFile and
 * ProgramFirmware split these across the firmwareLoaded_ flag.
 */
#include "engineer/engineer_editor.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>

#include "files/host_file.h"
#include "image/decimal.h"

namespace tkmv {

namespace {

using namespace field;

// Item i writes value i, and a stored value v shows item v; `shown` gets 2^width entries, so a
// field 2 bits wide gets {0,1,2,3}.
EngineerOption Same(const char* control, BitField f, std::vector<std::string> items) {
    EngineerOption o{control, f, std::move(items), {}, {}};
    for (std::size_t i = 0; i < o.items.size(); ++i) {
        o.values.push_back(static_cast<std::uint8_t>(i));
    }
    // View indexes `shown` with the field's stored value, so every value the field's bits can hold
    // needs an entry here.
    for (int v = 0; v < (1 << f.width); ++v) o.shown.push_back(v);
    return o;
}

// The push order fixes the order of EngineerOptions() and of View's optionItems, which the page
// matches entry by entry.
std::vector<EngineerOption> BuildOptions() {
    const std::vector<std::string> onOff{"Disable", "Enable"};
    std::vector<EngineerOption> v;
    v.push_back(Same("cb_ICType", kICType, {"7450", "7450", "7451", "7452/7451"}));
    v.push_back(Same("cb_RepRate", kRepRate, {"125Hz", "250Hz", "500Hz", "1000Hz"}));
    v.push_back(Same("cb_SensorEnhance", kSensorEnhance, onOff));
    v.push_back(Same("cb_Package", kPackage, {"A-Tech LED", "RGB LED"}));
    v.push_back(Same("cb_KbdType", kKbdType, {"IO", "Multi Key"}));
    // "No Indication" writes 1; a stored 0 shows as "No Indication" too.
    v.push_back({"cb_CPIIndication",
                 kCPIIndication,
                 {"No Indication", "Fade ", "Flash"},
                 {1, 2, 3},
                 {0, 0, 1, 2}});
    // The mapping is reversed both ways: item 0 writes 3, and a stored 3 shows item 0 (shown[3] =
    // 0); item 3 writes 0 and shows again as item 3.
    v.push_back(
        {"cb_CPISet",
         kCPISet,
         {"800,1200,1600,2400", "600,1200,2400,4800", "1000,2400,3200,6000", "400,800,1600,2400"},
         {3, 2, 1, 0},
         {3, 2, 1, 0}});
    v.push_back(Same("cb_CPILevel", kCPILevel, {"1st", "4th", "3rd", "2nd"}));
    v.push_back(Same("cb_SensorRotation", kSensorRotation,
                     {"270\u00B0", "180\u00B0", "90\u00B0", "0 \u00B0"}));
    // The permutation {3,1,2,0} is its own inverse, so it serves as both `values` and `shown`:
    // item 0 writes 3, and shown[3] = 0 brings it back to item 0.
    v.push_back({"cb_CPIPrescaleSel",
                 kCPIPrescaleSel,
                 {"1.00x", "1.12x", "1.25x", "1.33x"},
                 {3, 1, 2, 0},
                 {3, 1, 2, 0}});
    v.push_back(Same("cb_FireKeyFreq", kFireKeyFreq, {"Random", "3Hz", "4Hz", "5Hz"}));
    v.push_back(
        Same("cb_FireKeyCount", kFireKeyCount, {"Continue", "4 times", "3 times", "2 times"}));
    v.push_back(Same("cb_LEDCtrl0", kLEDCtrl0, {"open drain", "drive high"}));
    v.push_back(Same("cb_LEDCtrl1", kLEDCtrl1, {"high active", "low active"}));
    v.push_back(Same("cb_LEDModeFuse", kLEDModeFuse,
                     {"1/F3(ZK LED)", "2/F2(ZK LED)", "5/F1(ZK LED)", "4/2(28s Sync LED)"}));
    v.push_back(Same("cb_ComboKeyTime", kComboKeyTime, {"2s", "3s"}));
    v.push_back(Same("cb_USBCDR", kUSBCDR, {"CDR2", "CDR1"}));
    v.push_back(Same("cb_SensorSleep", kSensorSleep, {"Enable", "Disable"}));
    v.push_back(Same("cb_LEDPower", kLEDPower, {"drive high", "open drain"}));
    v.push_back(Same("cb_EFTrelyNAK", kEFTrelyNAK, onOff));
    v.push_back(Same("cb_EFTrelug", kEFTrelug, onOff));
    v.push_back(Same("cb_KeepProfileInfo", kKeepProfileInfo, onOff));
    v.push_back(Same("cb_ProfileLEDFlash", kProfileLEDFlash, onOff));
    return v;
}

// Nothing was sent (`sent` stays false); the optional message is the hint for a malformed text.
EngineerResult Ignored(std::string message = {}) {
    EngineerResult r;
    r.outcome = EngineerResult::Outcome::Ignored;
    r.message = std::move(message);
    return r;
}

// A taken write keeps the Done outcome with `sent` true; a refused one gives Failed with `failure`
// as the message and `sent` false.
EngineerResult Sent(bool ok, const std::string& failure) {
    EngineerResult r;
    r.sent = ok;
    if (!ok) {
        r.outcome = EngineerResult::Outcome::Failed;
        r.message = failure;
    }
    return r;
}

// The address/value pairs PresetXData writes, in this order.
constexpr std::array<std::pair<std::uint16_t, std::uint8_t>, 3> kXDataPreset{
    {{0x7241, 0x01}, {0x7242, 0x06}, {0x7243, 0x01}}};

}  // namespace

const std::vector<EngineerOption>& EngineerOptions() {
    // Built on the first call only; the vector lives for the whole run, so FindEngineerOption can
    // hand out pointers into it.
    static const std::vector<EngineerOption> options = BuildOptions();
    return options;
}

// Linear search by the control's object name; a name not in the table gives nullptr.
const EngineerOption* FindEngineerOption(std::string_view control) {
    for (const EngineerOption& o : EngineerOptions()) {
        if (control == o.control) return &o;
    }
    return nullptr;
}

std::uint8_t ComposeOptionByte(std::uint8_t byte, BitField field, std::uint8_t value) {
    // Example: width 2, low 4 gives mask 0x30; byte 0xFF with value 1 gives (0xFF & ~0x30) | 0x10
    // = 0xDF. Value bits above the width are dropped by the final & mask.
    const unsigned mask = ((1u << field.width) - 1u) << field.low;
    return static_cast<std::uint8_t>((byte & ~mask) | ((unsigned{value} << field.low) & mask));
}

// Indexes below kSensorRegisterCount take the sensor name table; index kSensorRegisterCount is
// LEDInit0, and any other index gives LEDInit1.
std::string EngineerRegisterName(int index) {
    if (index >= 0 && index < kSensorRegisterCount) {
        return kSensorRegisterNames[static_cast<std::size_t>(index)];
    }
    return index == kSensorRegisterCount ? "LEDInit0" : "LEDInit1";
}

// The registers lie in consecutive image bytes from kSensorRegisterBase, so LEDInit0 and LEDInit1
// directly follow the last sensor register.
std::size_t EngineerRegisterOffset(int index) {
    return kSensorRegisterBase + static_cast<std::size_t>(index);
}

// Example: an area holding only 0x01 and 0x02 sums to 3, and 0x0003 ^ 0x015A = 0x0159.
std::uint16_t PatchCodeChecksum(std::span<const std::uint8_t> area) {
    unsigned sum = 0;
    for (std::uint8_t b : area) sum += b;
    return static_cast<std::uint16_t>((sum & 0xFFFF) ^ 0x015A);
}

void CheckEEPatchCodeSection(std::span<std::uint8_t, 16> header,
                             std::span<const std::uint8_t, 512> area) {
    const std::uint16_t c = PatchCodeChecksum(area);
    // Only header bytes 0..7 are overwritten, with the checksum high byte first: 0x0159 puts 0x01
    // at byte 6 and 0x59 at byte 7. Bytes 8..15 keep what the file gave.
    const std::array<std::uint8_t, 8> start{0x04,
                                            0x00,
                                            0x02,
                                            0x00,
                                            0x00,
                                            0x1A,
                                            static_cast<std::uint8_t>(c >> 8),
                                            static_cast<std::uint8_t>(c & 0xFF)};
    std::copy(start.begin(), start.end(), header.begin());
}

// Length is checked before parsing, so at most eight digits reach the loop and the value fits a
// 32-bit unsigned. Example: "1a" gives 26; a sign, a "0x" prefix or a space gives nullopt.
std::optional<unsigned> ParseHexDigits(std::string_view text, std::size_t maxDigits) {
    if (text.empty() || text.size() > maxDigits) return std::nullopt;
    unsigned v = 0;
    for (char c : text) {
        unsigned d;
        if (c >= '0' && c <= '9') {
            d = static_cast<unsigned>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            d = static_cast<unsigned>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            d = static_cast<unsigned>(c - 'a' + 10);
        } else {
            return std::nullopt;
        }
        v = v * 16 + d;
    }
    return v;
}

// Only the low byte is printed, so 0x1FF shows as "FF".
std::string HexText2(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X", v & 0xFF);
    return buf;
}

// Only the low 16 bits are printed, padded: 0x41 shows as "0041".
std::string HexText4(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
    return buf;
}

EngineerEditor::EngineerEditor(ConfigImage& image, SettingsWriter& writer, EngineerContext context)
    : image_(image), writer_(writer), context_(std::move(context)) {}

// A context without a busyReading callback never counts as busy.
bool EngineerEditor::Busy() const {
    return context_.busyReading && context_.busyReading();
}

EngineerView EngineerEditor::View() const {
    EngineerView v;
    for (const EngineerOption& o : EngineerOptions()) {
        // Each option shows the item its `shown` table gives for the field value the image holds
        // now.
        v.optionItems.push_back(o.shown[image_.Get(o.field)]);
    }
    for (int i = 0; i < kEngineerRegisterCount; ++i) {
        v.registers[static_cast<std::size_t>(i)] = HexText2(image_.Byte(EngineerRegisterOffset(i)));
    }
    // The key table's buttons 10..12 follow the stored package field: any nonzero value offers
    // them.
    v.buttonsTenToTwelve = image_.Package() != 0;
    v.vid = HexText4(image_.VID());
    v.pid = HexText4(image_.PID());
    v.usbDesc = image_.USBDesc();
    v.vendorId = std::to_string(image_.ManuID());
    v.productId = std::to_string(image_.ProdID());
    v.patchChecksum = HexText4(image_.PatchChecksum());
    return v;
}

EngineerResult EngineerEditor::SelectOption(const EngineerOption& option, int item) {
    // Busy or an item outside the option's values: nothing is composed or sent.
    if (Busy() || item < 0 || item >= static_cast<int>(option.values.size())) return Ignored();
    // Read before the write, so the report-rate check below sees whether the rate really changed.
    const std::uint8_t before = image_.Get(option.field);
    const std::uint8_t value = option.values[static_cast<std::size_t>(item)];
    const std::size_t offset = option.field.offset;
    // The other bits of the byte come from the image, so one option's write keeps the other
    // options sharing its byte.
    const std::uint8_t byte = ComposeOptionByte(image_.Byte(offset), option.field, value);
    EngineerResult r =
        Sent(writer_.WriteByte(offset, byte), "The mouse did not take the option byte");
    // Only the report-rate field (matched by offset and low bit) restarts, only for a changed
    // value and only after a taken write. A failed re-find turns the result to Failed while `sent`
    // stays true.
    if (option.field.offset == kRepRate.offset && option.field.low == kRepRate.low &&
        before != value && r.ok() && !writer_.RestartAndReFind()) {
        r.outcome = EngineerResult::Outcome::Failed;
        r.message = "The mouse was not found again after its restart";
    }
    return r;
}

EngineerResult EngineerEditor::EditRegister(int index, std::string_view text) {
    if (index < 0 || index >= kEngineerRegisterCount) return Ignored();
    // Up to eight digits pass, so an over-range value reaches the clamp instead of being rejected:
    // "1FF" parses to 511, is sent as 0xFF and shows "FF".
    const std::optional<unsigned> parsed = ParseHexDigits(text, 8);
    if (!parsed) {
        // Only hex digits name a value: anything else gives way to the value the mouse holds (an
        // empty edit stays empty while a value is typed again).
        EngineerResult r = Ignored();
        if (!text.empty()) r.shownText = HexText2(image_.Byte(EngineerRegisterOffset(index)));
        return r;
    }
    EngineerResult shown;
    unsigned v = *parsed;
    if (v > 0xFF) {
        v = 0xFF;
        shown.shownText = "FF";
    }
    // The busy check follows the clamp, so the edit still shows "FF" while nothing is sent.
    if (Busy()) {
        shown.outcome = EngineerResult::Outcome::Ignored;
        return shown;
    }
    EngineerResult r =
        Sent(writer_.WriteByte(EngineerRegisterOffset(index), static_cast<std::uint8_t>(v)),
             "The mouse did not take the register");
    // Carries the clamped text over to the write's result; it stays empty when no clamp happened.
    r.shownText = shown.shownText;
    return r;
}

EngineerResult EngineerEditor::ReadXData(std::string_view address) {
    // The address is checked before the busy check, so a malformed address gets its hint even
    // while a read runs.
    const std::optional<unsigned> a = ParseHexDigits(address, 4);
    if (!a) return Ignored("The XDATA address takes 1 to 4 hexadecimal digits");
    if (Busy()) return Ignored();
    EngineerResult r;
    r.value = writer_.ReadXData(static_cast<std::uint16_t>(*a));
    if (!r.value) {
        r.outcome = EngineerResult::Outcome::Failed;
        r.message = "Reading XDATA " + HexText4(*a) + " failed";
        return r;
    }
    // On success the byte is both returned in `value` and shown as two hex digits.
    r.sent = true;
    r.shownText = HexText2(*r.value);
    return r;
}

EngineerResult EngineerEditor::WriteXData(std::string_view address, std::string_view value) {
    const std::optional<unsigned> a = ParseHexDigits(address, 4);
    if (!a) return Ignored("The XDATA address takes 1 to 4 hexadecimal digits");
    // The 1–2 digit limit keeps the value within a byte and the 1–4 digit address within 16 bits,
    // so neither cast truncates.
    const std::optional<unsigned> v = ParseHexDigits(value, 2);
    if (!v) return Ignored("The XDATA value takes 1 or 2 hexadecimal digits");
    if (Busy()) return Ignored();
    return Sent(writer_.WriteXData(static_cast<std::uint16_t>(*a), static_cast<std::uint8_t>(*v)),
                "Writing XDATA " + HexText4(*a) + " failed");
}

EngineerResult EngineerEditor::PresetXData() {
    if (Busy()) return Ignored();
    bool ok = true;
    for (const auto& [address, value] : kXDataPreset) {
        // `ok` stands on the right of &&, so every pair is still written after a failed one; any
        // failure makes the whole result Failed.
        ok = writer_.WriteXData(address, value) && ok;
    }
    return Sent(ok, "Writing the XDATA preset failed");
}

EngineerResult EngineerEditor::SetWord(std::size_t offset, std::string_view text) {
    // Exactly four characters are required before parsing, so "41" is ignored rather than sent as
    // 0x0041.
    if (Busy() || text.size() != 4) return Ignored();
    const std::optional<unsigned> v = ParseHexDigits(text, 4);
    if (!v) return Ignored();
    // The image is changed before the write, because WriteFieldBytes sends the two bytes at
    // `offset` from the image; the image keeps the new word even when the write fails.
    image_.SetWord(offset, static_cast<std::uint16_t>(*v));
    return Sent(writer_.WriteFieldBytes(offset, 2), "The mouse did not take the USB ID");
}

EngineerResult EngineerEditor::SetVid(std::string_view text) {
    return SetWord(word::kVID, text);
}

EngineerResult EngineerEditor::SetPid(std::string_view text) {
    return SetWord(word::kPID, text);
}

EngineerResult EngineerEditor::SetUsbString(std::string_view bytes) {
    if (Busy()) return Ignored();
    // Longer input is cut to kUsbDescSize bytes; the write always sends the whole field of
    // kUsbDescSize bytes, whatever the string's length.
    image_.SetUSBDesc(bytes.substr(0, kUsbDescSize));
    return Sent(writer_.WriteFieldBytes(kUsbDescOffset, kUsbDescSize),
                "The mouse did not take the USB string");
}

EngineerResult EngineerEditor::SetIdentityNumbers(std::string_view manufacturer,
                                                  std::string_view product) {
    const std::optional<unsigned> m = ParseDecimal(manufacturer);
    const std::optional<unsigned> p = ParseDecimal(product);
    if (!m || !p) return Ignored();
    // Example: "300" and "12" store 255 and 12 and show "255". The clamp flag is computed before
    // the busy check, but a busy editor returns Ignored without the text.
    const bool clamped = *m > 255 || *p > 255;
    if (Busy()) return Ignored();
    image_.SetManuID(static_cast<std::uint8_t>(std::min(*m, 255u)));
    image_.SetProdID(static_cast<std::uint8_t>(std::min(*p, 255u)));
    EngineerResult r =
        Sent(writer_.StoreIdentityBlock(), "The mouse did not store the identity numbers");
    if (clamped) r.shownText = "255";
    return r;
}

EngineerResult EngineerEditor::ReadPatchFile(const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes;
    // TakeStart keeps a longer file's first kPatchFileSize bytes; a read failure returns before
    // either piece changes.
    if (const HostFileStatus read =
            ReadHostFile(path, kPatchFileSize, bytes, LongerFile::TakeStart);
        !read.ok()) {
        EngineerResult r;
        r.outcome = EngineerResult::Outcome::Failed;
        r.message = "The patch code file cannot be read: " + read.message;
        return r;
    }
    const std::size_t n = bytes.size();
    std::span<std::uint8_t> header = image_.Piece(kPatchHeader);
    std::span<std::uint8_t> area = image_.Piece(kPatchArea);
    // The first header.size() bytes go to the header, the rest to the area. A 100-byte file fills
    // the 16 header bytes and area[0..83], leaving the rest of the area as it was.
    for (std::size_t i = 0; i < n; ++i) {
        if (i < header.size()) {
            header[i] = bytes[i];
        } else {
            area[i - header.size()] = bytes[i];
        }
    }
    // Done with `sent` false: the image changed, but nothing went to the mouse.
    return EngineerResult{};
}

EngineerResult EngineerEditor::StorePatchAndRestart() {
    // The checksum is taken from the image's area just before storing, so the header matches the
    // code being stored; as_const picks the read-only Piece for the area.
    CheckEEPatchCodeSection(image_.Piece(kPatchHeader).first<16>(),
                            std::as_const(image_).Piece(kPatchArea).first<512>());
    const bool stored = writer_.StorePatchCode();
    // The restart runs whether or not the store was taken, and always after it.
    const bool back = writer_.RestartAndReFind();
    EngineerResult r = Sent(stored, "The mouse did not store the patch code");
    // A failed re-find is reported only after a taken store; otherwise the store's failure message
    // stands.
    if (r.ok() && !back) {
        r.outcome = EngineerResult::Outcome::Failed;
        r.message = "The mouse was not found again after its restart";
    }
    return r;
}

EngineerResult EngineerEditor::LoadPatchCode(const std::filesystem::path& path) {
    EngineerResult r = ReadPatchFile(path);
    // An unreadable file returns here, before any store or restart.
    if (!r.ok()) return r;
    return StorePatchAndRestart();
}

EngineerResult EngineerEditor::ChooseFirmwareFile(const std::filesystem::path& path) {
    EngineerResult r = ReadPatchFile(path);
    // The flag follows the last read, so a failed Load File also disables Update.
    firmwareLoaded_ = r.ok();
    return r;
}

EngineerResult EngineerEditor::ProgramFirmware() {
    if (!firmwareLoaded_) return Ignored();
    // A context without a handlesOpen callback does not block the update.
    if (context_.handlesOpen && !context_.handlesOpen()) return Ignored();
    return StorePatchAndRestart();
}

}  // namespace tkmv
