#pragma once

// The 2048-byte configuration image of the mouse: its areas and checksummed sections, a typed
// accessor for every field, and the in-memory pieces the program works on (transfer buffer,
// in-memory image, send copies, fire macro name and body tables).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tkmv {

// ---------------------------------------------------------------------------------------------
// Areas

constexpr std::size_t kImageSize = 2048;

// A run of image offsets [offset, offset + size).
struct Area {
    std::size_t offset;
    std::size_t size;
    constexpr std::size_t end() const { return offset + size; }  // one past the last offset
};

constexpr Area kVendorSection{0, 164};     // checksum at 163
constexpr Area kUserSection{164, 28};      // checksum at 191
constexpr Area kProfile1Section{192, 49};  // checksum at 240
constexpr Area kProfile2Section{241, 49};  // checksum at 289
constexpr Area kProfile3Section{290, 49};  // checksum at 338
constexpr Area kSectionsRun{0, 339};       // the five sections, contiguous
constexpr Area kReservedBlock{339, 41};
constexpr Area kUnusedRange{380, 104};  // only present in the transfer buffer
constexpr Area kIdentityBlock{484, 12};
// User section bytes 168..170: not shown; the profile switch writes them (0x0F 0x00 0x20 for the
// game profile, zeros for the others).
constexpr Area kProfileSwitchBytes{168, 3};
constexpr Area kDeviceMacroArea{496, 512};
constexpr Area kPatchHeader{1008, 16};
constexpr Area kPatchArea{1024, 512};
constexpr Area kFireMacroArea{1536, 512};

// Data bytes covered by each section's checksum (the checksum byte follows them).
constexpr std::size_t kVendorDataSize = 163;
constexpr std::size_t kUserDataSize = 27;
constexpr std::size_t kProfileDataSize = 48;

constexpr int kProfileCount = 3;
constexpr int kSlotsPerProfile = 12;
constexpr int kComboKeyCount = 9;
constexpr std::size_t kComboKeyBase = 127;
constexpr std::size_t kProfileBases[kProfileCount] = {192, 241, 290};

constexpr int kSensorRegisterCount = 31;
constexpr std::size_t kSensorRegisterBase = 9;
constexpr int kBaseColourCount = 10;
constexpr int kCpiLevelCount = 8;
constexpr std::size_t kUsbDescOffset = 111;
constexpr std::size_t kUsbDescSize = 16;
constexpr int kAdjustOffsetCount = 10;
constexpr int kRapidFireSetCount = 3;

constexpr int kFireMacroCount = 10;
constexpr std::size_t kFireNameSize = 16;
constexpr std::size_t kFireBodySize = 32;
constexpr std::size_t kFireNamesOffset = 1536;   // name i at 1536 + 16 (i - 1)
constexpr std::size_t kFireBodiesOffset = 1696;  // body i at 1696 + 32 (i - 1)
constexpr std::size_t kFireUnusedOffset = 2016;  // 2016..2047 unused

constexpr std::size_t kPatchChecksumOffset = 1014;  // 16-bit, big-endian
constexpr std::uint8_t kI2cMemTypeMark = 0xE0;

// The five checksummed sections.
enum class Section { Vendor, User, Profile1, Profile2, Profile3 };
constexpr Section kAllSections[] = {Section::Vendor, Section::User, Section::Profile1,
                                    Section::Profile2, Section::Profile3};

// The whole section including its checksum byte.
constexpr Area SectionArea(Section s) {
    switch (s) {
        case Section::Vendor:
            return kVendorSection;
        case Section::User:
            return kUserSection;
        case Section::Profile1:
            return kProfile1Section;
        case Section::Profile2:
            return kProfile2Section;
        case Section::Profile3:
            return kProfile3Section;
    }
    return kVendorSection;
}
// Profile p (1..3) as a section; anything else gives profile 1.
constexpr Section ProfileSection(int p) {
    return p == 2 ? Section::Profile2 : p == 3 ? Section::Profile3 : Section::Profile1;
}

// Offset of slot s (1..12) of profile p (1..3): base(p) + 4 (s - 1).
constexpr std::size_t SlotOffset(int p, int s) {
    return kProfileBases[p - 1] + 4 * static_cast<std::size_t>(s - 1);
}
// Offset of recoil adjust offset i (1..10) of the X axis (170 + i) or the Y axis (180 + i).
constexpr std::size_t AdjustOffsetOffset(bool yAxis, int i) {
    return (yAxis ? 180u : 170u) + static_cast<std::size_t>(i);
}
constexpr std::size_t ComboKeyOffset(int n) {
    return kComboKeyBase + 4 * static_cast<std::size_t>(n - 1);
}
// Offset of base colour i (1..10): its red byte, green and blue follow.
constexpr std::size_t BaseColourOffset(int i) {
    return 57 + 3 * static_cast<std::size_t>(i - 1);
}

// ---------------------------------------------------------------------------------------------
// Checksums

// (sum of the first n bytes modulo 256) XOR 0x5A; n larger than the span is cut to its size.
std::uint8_t SectionChecksum(std::span<const std::uint8_t> bytes, std::size_t n);
// Writes the checksum of all bytes but the last into the last byte (a whole section with its
// checksum byte). An empty span is left alone.
void StoreSectionChecksum(std::span<std::uint8_t> section);
// True when the last byte of the section is the checksum of the bytes before it.
bool SectionChecksumValid(std::span<const std::uint8_t> section);

// ---------------------------------------------------------------------------------------------
// Small value types

// A key function code: type byte and three parameters.
using KeyCode = std::array<std::uint8_t, 4>;
// 8 upper-case hex digits, byte 0 first ("01010000").
std::string KeyCodeText(const KeyCode& code);
// Parses 8 hex digits (either case); false and `out` untouched on anything else.
bool ParseKeyCodeText(std::string_view text, KeyCode& out);

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Colour&, const Colour&) = default;
};

// Light type (`LEDMode` 0 RGB, 1 Sync, 2 and 3 NT).
enum class LightType { Rgb, Sync, Nt };
// "RGB", "Sync", "NT"; any other text (also the empty text) is RGB.
LightType LightTypeFromText(std::string_view text);
const char* LightTypeText(LightType type);
LightType LightTypeFromLedMode(std::uint8_t ledMode);

// Storage kind of the mouse (`DevMemType`/`MemType`): "I2C" or anything else.
enum class MemoryKind { I2c, Other };

// Position of the engineer package list: 0 "A-Tech LED", 1 "RGB LED", or no selection.
enum class PackagePosition { ATechLed, RgbLed, None };

// ---------------------------------------------------------------------------------------------
// Bit fields: a run of `width` bits starting at bit `low` of the byte at `offset`.

struct BitField {
    std::size_t offset;
    int low;
    int width;
};

namespace field {
// Vendor section
constexpr BitField kICType{4, 6, 2};
constexpr BitField kRepRate{4, 4, 2};
constexpr BitField kSensorEnhance{4, 3, 1};
constexpr BitField kByte4Kept{4, 0, 3};
constexpr BitField kPackage{5, 7, 1};
constexpr BitField kKbdType{5, 6, 1};
constexpr BitField kCPIIndication{5, 4, 2};
constexpr BitField kCPISet{5, 2, 2};
constexpr BitField kCPILevel{5, 0, 2};
constexpr BitField kSensorRotation{6, 6, 2};
constexpr BitField kCPIPrescaleSel{6, 4, 2};
constexpr BitField kFireKeyFreq{6, 2, 2};
constexpr BitField kFireKeyCount{6, 0, 2};
constexpr BitField kLEDCtrl0{7, 7, 1};
constexpr BitField kLEDCtrl1{7, 6, 1};
constexpr BitField kLEDModeFuse{7, 4, 2};
constexpr BitField kComboKeyTime{7, 3, 1};
constexpr BitField kUSBCDR{7, 2, 1};
constexpr BitField kSensorSleep{7, 1, 1};
constexpr BitField kLEDPower{7, 0, 1};
constexpr BitField kByte8Kept{8, 4, 4};
constexpr BitField kEFTrelyNAK{8, 3, 1};
constexpr BitField kEFTrelug{8, 2, 1};
constexpr BitField kKeepProfileInfo{8, 1, 1};
constexpr BitField kProfileLEDFlash{8, 0, 1};
constexpr BitField kLEDInit0{40, 0, 8};
constexpr BitField kLEDInit1{41, 0, 8};
constexpr BitField kModeMask{42, 0, 6};  // Mode0..Mode5
constexpr BitField kByte42Kept{42, 6, 2};
constexpr BitField kCPISteps{43, 0, 8};
constexpr BitField kStepTime{56, 0, 8};
// User section
constexpr BitField kProfileColor{164, 4, 4};
constexpr BitField kProfile{164, 0, 4};
constexpr BitField kLEDMode{165, 6, 2};
constexpr BitField kLEDNum{165, 4, 3};  // bit 6 is shared with LEDMode
constexpr BitField kBreMode{165, 0, 4};
constexpr BitField kCurrentCPI{166, 0, 8};
constexpr BitField kBtnEFT{167, 0, 8};
// Identity block
constexpr BitField kManuID{484, 0, 8};
constexpr BitField kProdID{485, 0, 8};
constexpr BitField kMemTypeMark{495, 0, 8};
}  // namespace field

// 16-bit big-endian fields.
namespace word {
constexpr std::size_t kVID = 0;
constexpr std::size_t kPID = 2;
constexpr std::size_t kLower = 48;
constexpr std::size_t kUpper = 50;
constexpr std::size_t kLowerTime = 52;
constexpr std::size_t kUpperTime = 54;
constexpr std::size_t kPatchChecksum = kPatchChecksumOffset;
}  // namespace word

// Names of the 31 sensor registers at offsets 9..39, in image order.
extern const std::array<const char*, kSensorRegisterCount> kSensorRegisterNames;

// ---------------------------------------------------------------------------------------------
// The image and its pieces

using ImageBytes = std::array<std::uint8_t, kImageSize>;
using FireName = std::array<std::uint8_t, kFireNameSize>;
using FireBody = std::array<std::uint8_t, kFireBodySize>;

// Holds the transfer buffer (the whole image as last read from the mouse, a file or a default),
// the in-memory image (one 2048-byte array; each piece is a view on its offsets, so offsets
// 0..338 are one contiguous run), the send copies and the fire macro name and body tables.
//
// All accessors below work on the in-memory image. Offsets beyond the image read as 0 and are
// not written; out-of-range indexes (profile, slot, level, colour...) behave the same.
class ConfigImage {
  public:
    ConfigImage();  // everything 0xFF, like an erased EEPROM

    // --- Transfer buffer
    ImageBytes& TransferBuffer() { return transfer_; }
    const ImageBytes& TransferBuffer() const { return transfer_; }
    // Copies the pieces back into the transfer buffer: 0..338, 339..379, 484..1535 and the
    // fire macro area; 380..483 keep what the transfer buffer held.
    void CopyPiecesToTransferBuffer();
    // The whole image the program holds, as a profile file keeps it: the transfer buffer with
    // the pieces over it (what CopyPiecesToTransferBuffer makes), both left as they are.
    ImageBytes HeldImage() const;

    // --- In-memory image and its pieces
    std::span<std::uint8_t> Bytes() { return mem_; }
    std::span<const std::uint8_t> Bytes() const { return mem_; }
    std::span<std::uint8_t> Piece(Area a);
    std::span<const std::uint8_t> Piece(Area a) const;
    std::span<std::uint8_t> SectionBytes(Section s) { return Piece(SectionArea(s)); }
    std::span<const std::uint8_t> SectionBytes(Section s) const { return Piece(SectionArea(s)); }
    // Copies `a` from the transfer buffer into the in-memory image.
    void CopyFromTransferBuffer(Area a);

    // Section checksums of the in-memory image.
    void StoreSectionChecksum(Section s);
    bool SectionValid(Section s) const;

    // --- Raw access
    std::uint8_t Byte(std::size_t offset) const;
    void SetByte(std::size_t offset, std::uint8_t value);
    std::uint16_t Word(std::size_t offset) const;  // big-endian
    void SetWord(std::size_t offset, std::uint16_t value);
    // Only the field's bits change; a value wider than the field is cut to its width.
    std::uint8_t Get(BitField f) const;
    void Set(BitField f, std::uint32_t value);
    bool Bit(std::size_t offset, int bit) const;
    void SetBitTo(std::size_t offset, int bit, bool on);

    // --- Vendor section
    std::uint16_t VID() const { return Word(word::kVID); }
    void SetVID(std::uint16_t v) { SetWord(word::kVID, v); }
    std::uint16_t PID() const { return Word(word::kPID); }
    void SetPID(std::uint16_t v) { SetWord(word::kPID, v); }
    std::uint8_t ICType() const { return Get(field::kICType); }
    void SetICType(std::uint8_t v) { Set(field::kICType, v); }
    std::uint8_t RepRate() const { return Get(field::kRepRate); }
    void SetRepRate(std::uint8_t v) { Set(field::kRepRate, v); }
    std::uint8_t SensorEnhance() const { return Get(field::kSensorEnhance); }
    void SetSensorEnhance(std::uint8_t v) { Set(field::kSensorEnhance, v); }
    std::uint8_t Package() const { return Get(field::kPackage); }
    void SetPackage(std::uint8_t v) { Set(field::kPackage, v); }
    std::uint8_t KbdType() const { return Get(field::kKbdType); }
    void SetKbdType(std::uint8_t v) { Set(field::kKbdType, v); }
    std::uint8_t CPIIndication() const { return Get(field::kCPIIndication); }
    void SetCPIIndication(std::uint8_t v) { Set(field::kCPIIndication, v); }
    std::uint8_t CPISet() const { return Get(field::kCPISet); }
    void SetCPISet(std::uint8_t v) { Set(field::kCPISet, v); }
    std::uint8_t CPILevel() const { return Get(field::kCPILevel); }
    void SetCPILevel(std::uint8_t v) { Set(field::kCPILevel, v); }
    std::uint8_t SensorRotation() const { return Get(field::kSensorRotation); }
    void SetSensorRotation(std::uint8_t v) { Set(field::kSensorRotation, v); }
    std::uint8_t CPIPrescaleSel() const { return Get(field::kCPIPrescaleSel); }
    void SetCPIPrescaleSel(std::uint8_t v) { Set(field::kCPIPrescaleSel, v); }
    std::uint8_t FireKeyFreq() const { return Get(field::kFireKeyFreq); }
    void SetFireKeyFreq(std::uint8_t v) { Set(field::kFireKeyFreq, v); }
    std::uint8_t FireKeyCount() const { return Get(field::kFireKeyCount); }
    void SetFireKeyCount(std::uint8_t v) { Set(field::kFireKeyCount, v); }
    std::uint8_t LEDCtrl0() const { return Get(field::kLEDCtrl0); }
    void SetLEDCtrl0(std::uint8_t v) { Set(field::kLEDCtrl0, v); }
    std::uint8_t LEDCtrl1() const { return Get(field::kLEDCtrl1); }
    void SetLEDCtrl1(std::uint8_t v) { Set(field::kLEDCtrl1, v); }
    std::uint8_t LEDModeFuse() const { return Get(field::kLEDModeFuse); }
    void SetLEDModeFuse(std::uint8_t v) { Set(field::kLEDModeFuse, v); }
    std::uint8_t ComboKeyTime() const { return Get(field::kComboKeyTime); }
    void SetComboKeyTime(std::uint8_t v) { Set(field::kComboKeyTime, v); }
    std::uint8_t USBCDR() const { return Get(field::kUSBCDR); }
    void SetUSBCDR(std::uint8_t v) { Set(field::kUSBCDR, v); }
    std::uint8_t SensorSleep() const { return Get(field::kSensorSleep); }
    void SetSensorSleep(std::uint8_t v) { Set(field::kSensorSleep, v); }
    std::uint8_t LEDPower() const { return Get(field::kLEDPower); }
    void SetLEDPower(std::uint8_t v) { Set(field::kLEDPower, v); }
    std::uint8_t EFTrelyNAK() const { return Get(field::kEFTrelyNAK); }
    void SetEFTrelyNAK(std::uint8_t v) { Set(field::kEFTrelyNAK, v); }
    std::uint8_t EFTrelug() const { return Get(field::kEFTrelug); }
    void SetEFTrelug(std::uint8_t v) { Set(field::kEFTrelug, v); }
    std::uint8_t KeepProfileInfo() const { return Get(field::kKeepProfileInfo); }
    void SetKeepProfileInfo(std::uint8_t v) { Set(field::kKeepProfileInfo, v); }
    std::uint8_t ProfileLEDFlash() const { return Get(field::kProfileLEDFlash); }
    void SetProfileLEDFlash(std::uint8_t v) { Set(field::kProfileLEDFlash, v); }
    // Sensor register i (0..30) at offset 9 + i.
    std::uint8_t SensorRegister(int i) const;
    void SetSensorRegister(int i, std::uint8_t v);
    std::uint8_t LEDInit0() const { return Get(field::kLEDInit0); }
    void SetLEDInit0(std::uint8_t v) { Set(field::kLEDInit0, v); }
    std::uint8_t LEDInit1() const { return Get(field::kLEDInit1); }
    void SetLEDInit1(std::uint8_t v) { Set(field::kLEDInit1, v); }
    // Light effect i (0..5) enabled: bit i of byte 42.
    bool Mode(int i) const;
    void SetMode(int i, bool on);
    std::uint8_t ModeMask() const { return Get(field::kModeMask); }
    void SetModeMask(std::uint8_t v) { Set(field::kModeMask, v); }
    std::uint8_t CPISteps() const { return Get(field::kCPISteps); }
    void SetCPISteps(std::uint8_t v) { Set(field::kCPISteps, v); }
    // CPI value index (nibble) of level 1..8; 15 = unused level. The value is not bounded here:
    // use CpiValueOfIndex to map it.
    std::uint8_t CpiLevelIndex(int level) const;
    void SetCpiLevelIndex(int level, std::uint8_t index);
    std::uint16_t Lower() const { return Word(word::kLower); }
    void SetLower(std::uint16_t v) { SetWord(word::kLower, v); }
    std::uint16_t Upper() const { return Word(word::kUpper); }
    void SetUpper(std::uint16_t v) { SetWord(word::kUpper, v); }
    std::uint16_t LowerTime() const { return Word(word::kLowerTime); }
    void SetLowerTime(std::uint16_t v) { SetWord(word::kLowerTime, v); }
    std::uint16_t UpperTime() const { return Word(word::kUpperTime); }
    void SetUpperTime(std::uint16_t v) { SetWord(word::kUpperTime, v); }
    std::uint8_t StepTime() const { return Get(field::kStepTime); }
    void SetStepTime(std::uint8_t v) { Set(field::kStepTime, v); }
    // Base colour i (1..10) at 57 + 3 (i - 1); CPI level colour (1..8) at 87 + 3 (level - 1).
    Colour BaseColour(int i) const;
    void SetBaseColour(int i, Colour c);
    Colour CpiColour(int level) const;
    void SetCpiColour(int level, Colour c);
    // USB product string: at most 16 bytes, stopping at the first 0.
    std::string USBDesc() const;
    // Writes the first 16 bytes of `text`, the rest of the field becomes 0.
    void SetUSBDesc(std::string_view text);
    // Combination key n (1..9) at 127 + 4 (n - 1).
    KeyCode ComboKey(int n) const;
    void SetComboKey(int n, const KeyCode& code);

    // --- User section
    std::uint8_t ProfileColor() const { return Get(field::kProfileColor); }
    void SetProfileColor(std::uint8_t v) { Set(field::kProfileColor, v); }
    std::uint8_t Profile() const { return Get(field::kProfile); }
    void SetProfile(std::uint8_t v) { Set(field::kProfile, v); }
    std::uint8_t LEDMode() const { return Get(field::kLEDMode); }
    void SetLEDMode(std::uint8_t v) { Set(field::kLEDMode, v); }
    std::uint8_t LEDNum() const { return Get(field::kLEDNum); }
    void SetLEDNum(std::uint8_t v) { Set(field::kLEDNum, v); }
    std::uint8_t BreMode() const { return Get(field::kBreMode); }
    void SetBreMode(std::uint8_t v) { Set(field::kBreMode, v); }
    std::uint8_t CurrentCPI() const { return Get(field::kCurrentCPI); }
    void SetCurrentCPI(std::uint8_t v) { Set(field::kCurrentCPI, v); }
    std::uint8_t BtnEFT() const { return Get(field::kBtnEFT); }
    void SetBtnEFT(std::uint8_t v) { Set(field::kBtnEFT, v); }
    // Adjust offsets i (1..10): XOffset at 170 + i, YOffset at 180 + i, two's complement.
    std::int8_t XOffset(int i) const;
    void SetXOffset(int i, std::int8_t v);
    std::int8_t YOffset(int i) const;
    void SetYOffset(int i, std::int8_t v);

    // --- Profile sections: slot s (1..12) of profile p (1..3).
    KeyCode SlotCode(int p, int s) const;
    void SetSlotCode(int p, int s, const KeyCode& code);

    // --- Identity and rapid-fire block
    std::uint8_t ManuID() const { return Get(field::kManuID); }
    void SetManuID(std::uint8_t v) { Set(field::kManuID, v); }
    std::uint8_t ProdID() const { return Get(field::kProdID); }
    void SetProdID(std::uint8_t v) { Set(field::kProdID, v); }
    // Rapid-fire set n (1..3): stored count (repeat count minus 1) at 486 + 3 (n - 1), the
    // 16-bit interval right after it.
    std::uint8_t FireCount(int set) const;
    void SetFireCount(int set, std::uint8_t v);
    std::uint16_t FireTime(int set) const;
    void SetFireTime(int set, std::uint16_t v);
    std::uint8_t MemTypeMark() const { return Get(field::kMemTypeMark); }
    void SetMemTypeMark(std::uint8_t v) { Set(field::kMemTypeMark, v); }

    // --- Patch code header: checksum at 1014..1015.
    std::uint16_t PatchChecksum() const { return Word(word::kPatchChecksum); }
    void SetPatchChecksum(std::uint16_t v) { SetWord(word::kPatchChecksum, v); }

    // --- Fire macro area and its name and body tables (index i = 1..10)
    // Splits the fire macro area of the in-memory image into the two tables.
    void SplitFireMacroArea();
    // Writes the tables back into the area (name i at area offset 16 (i - 1), body i at
    // 160 + 32 (i - 1)); area bytes 480..511 keep their content.
    void JoinFireMacroArea();
    std::array<FireName, kFireMacroCount>& FireNames() { return fireNames_; }
    const std::array<FireName, kFireMacroCount>& FireNames() const { return fireNames_; }
    std::array<FireBody, kFireMacroCount>& FireBodies() { return fireBodies_; }
    const std::array<FireBody, kFireMacroCount>& FireBodies() const { return fireBodies_; }

    // --- Send copies: snapshots taken just before a block is sent, so that edits made while
    // the transfer runs do not change what is being sent.
    // Copies offsets `a` (inside 0..338) of the in-memory image into the section send copy.
    void SnapshotSections(Area a = kSectionsRun);
    void SnapshotIdentity();
    // The send copy of image offsets `a` (inside 0..338); empty if `a` lies outside.
    std::span<std::uint8_t> SectionsSendCopy(Area a = kSectionsRun);
    std::span<const std::uint8_t> SectionsSendCopy(Area a = kSectionsRun) const;
    std::span<std::uint8_t> IdentitySendCopy() { return identitySend_; }
    std::span<const std::uint8_t> IdentitySendCopy() const { return identitySend_; }

  private:
    ImageBytes transfer_{};
    ImageBytes mem_{};
    std::array<std::uint8_t, kSectionsRun.size> sectionsSend_{};
    std::array<std::uint8_t, kIdentityBlock.size> identitySend_{};
    std::array<FireName, kFireMacroCount> fireNames_{};
    std::array<FireBody, kFireMacroCount> fireBodies_{};
};

// ---------------------------------------------------------------------------------------------
// Bounded lookups for image bytes used as table indexes

// CPI value of a level index 0..11 (200 .. 6400); 0 for 12..15 (15 = unused level).
int CpiValueOfIndex(std::uint8_t index);
// Report rate in Hz of `RepRate` 0..3 (only the low two bits are used).
int ReportRateHz(std::uint8_t repRate);
// Number of CPI levels shown, 1..8, from `CPISteps`; a steps byte above 7 counts as 7.
int CpiLevelCountOf(std::uint8_t cpiSteps);
// The bits of CPI level n's value nibble (levels 2m-1 and 2m share a byte), and the offset of the
// red byte of its colour (green and blue follow). A level outside 1..8 gives level 1's.
BitField CpiLevelField(int level);
std::size_t CpiColourOffset(int level);
// List position of a profile colour nibble: 0..9 = colour 1..10 -> 0..9, 15 = user colour ->
// 10; the unassigned values 10..14 (and anything above 15) give -1.
int ProfileColorPosition(std::uint8_t profileColor);

}  // namespace tkmv
