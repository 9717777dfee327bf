/*
 * Implements the checksum helpers, the key code and lookup conversions, and ConfigImage.
 * ConfigImage keeps separate arrays: the transfer buffer as read, the in-memory image that all
 * accessors edit, the send copies, and the fire macro name and body tables. Data comes in through
 * CopyFromTransferBuffer and is edited through the accessors. It goes out through HeldImage or
 * CopyPiecesToTransferBuffer, or through the send copies taken by SnapshotSections and
 * SnapshotIdentity. The fire macro tables are copies apart from the image bytes. So
 * SplitFireMacroArea must run after the area is loaded, and JoinFireMacroArea must run before the
 * area is read back.
 */
#include "image/image.h"

#include <algorithm>
#include <cstring>

namespace tkmv {

namespace {

bool InRange(int i, int first, int last) {
    return i >= first && i <= last;
}

// Returns -1 for any character that is not a hex digit; ParseKeyCodeText treats that as failure.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Indexed by register number 0..30, in the same order as offsets 9..39.
const std::array<const char*, kSensorRegisterCount> kSensorRegisterNames = {
    "Avg_lb_lq",
    "Avg_hb_lq",
    "Avg_tg_lq",
    "Avg_lb",
    "Avg_hb",
    "Avg_tg",
    "MiscBitCfg",
    "HSqDcrDiv_LSqDcrDiv",
    "LfBpsShlThr",
    "LfHfsqThr",
    "CrpThrGain1Sql",
    "CrpThrGain1Sqh",
    "CrpThrGain2Sql",
    "CrpThrGain2Sqh",
    "CrpThrGain4Sql",
    "CrpThrGain4Sqh",
    "CrpThrGain8Sqx",
    "BpGainThr_LandThrWeight",
    "CrpCntThr_LftBpsGainThr",
    "HsqCorBit_LsqCorBit",
    "LftCorBitAvgThr",
    "SubpixCorBit_MaxGain",
    "MaxShut",
    "LandCntThr",
    "LiftCntThr",
    "CorBitHfsqThr",
    "illumXledAvgThr",
    "BpHfsqThr",
    "HgLsqCorBit_LgLsqCorBit",
    "HgLsqThr",
    "Misc_G8CorBit",
};

// ---------------------------------------------------------------------------------------------
// Checksums

std::uint8_t SectionChecksum(std::span<const std::uint8_t> bytes, std::size_t n) {
    // n is clamped, so a count longer than the span sums only the bytes present. For example,
    // bytes 1, 2 and 3 sum to 6, and 0x06 XOR 0x5A is 0x5C.
    n = std::min(n, bytes.size());
    unsigned sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += bytes[i];
    return static_cast<std::uint8_t>((sum & 0xFFu) ^ 0x5Au);
}

void StoreSectionChecksum(std::span<std::uint8_t> section) {
    if (section.empty()) return;
    // The last byte is the checksum slot, so only size - 1 bytes are summed. For the vendor
    // section that means 163 bytes, with the checksum stored at 163.
    section.back() = SectionChecksum(section, section.size() - 1);
}

bool SectionChecksumValid(std::span<const std::uint8_t> section) {
    // An empty span has no checksum byte, so it counts as invalid.
    if (section.empty()) return false;
    return section.back() == SectionChecksum(section, section.size() - 1);
}

// ---------------------------------------------------------------------------------------------
// Small value types

std::string KeyCodeText(const KeyCode& code) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(8);
    for (std::uint8_t b : code) {
        // High nibble first, so the byte 0xAB becomes "AB".
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0x0F]);
    }
    return text;
}

bool ParseKeyCodeText(std::string_view text, KeyCode& out) {
    if (text.size() != 8) return false;
    // Parsed into a local copy, so `out` changes only when all eight digits are valid.
    KeyCode code{};
    for (std::size_t i = 0; i < 4; ++i) {
        int hi = HexValue(text[2 * i]);
        int lo = HexValue(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        code[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    out = code;
    return true;
}

LightType LightTypeFromText(std::string_view text) {
    // Compared exactly, case included, so "sync" or "" falls back to RGB.
    if (text == "Sync") return LightType::Sync;
    if (text == "NT") return LightType::Nt;
    return LightType::Rgb;
}

const char* LightTypeText(LightType type) {
    switch (type) {
        case LightType::Rgb:
            return "RGB";
        case LightType::Sync:
            return "Sync";
        case LightType::Nt:
            return "NT";
    }
    return "RGB";
}

LightType LightTypeFromLedMode(std::uint8_t ledMode) {
    // Only the low two bits count, so 2 and 3 both give NT.
    switch (ledMode & 3u) {
        case 0:
            return LightType::Rgb;
        case 1:
            return LightType::Sync;
        default:
            return LightType::Nt;
    }
}

int CpiValueOfIndex(std::uint8_t index) {
    static const int kValues[12] = {200,  400,  600,  800,  1000, 1200,
                                    1600, 2000, 2400, 3200, 4800, 6400};
    // Indexes 12..15, including the unused-level marker 15, give 0.
    return index < 12 ? kValues[index] : 0;
}

int ReportRateHz(std::uint8_t repRate) {
    static const int kRates[4] = {125, 250, 500, 1000};
    // The mask keeps the index within the four rates; for example, 3 gives 1000.
    return kRates[repRate & 3u];
}

int CpiLevelCountOf(std::uint8_t cpiSteps) {
    // A steps value of 0 gives one level, 3 gives four, and any value from 7 up gives eight.
    return std::min<int>(cpiSteps, 7) + 1;
}

BitField CpiLevelField(int level) {
    // A level outside 1..8 falls back to level 1 instead of failing. The CPISteps byte 43 plus one
    // is 44, so level 5 is byte 46, bits 0..3.
    const int n = InRange(level, 1, kCpiLevelCount) ? level : 1;
    return {field::kCPISteps.offset + 1 + static_cast<std::size_t>(n - 1) / 2,
            (n - 1) % 2 == 0 ? 0 : 4, 4};
}

std::size_t CpiColourOffset(int level) {
    const int n = InRange(level, 1, kCpiLevelCount) ? level : 1;
    // Level 8 starts at 87 + 21 = 108.
    return 87 + 3 * static_cast<std::size_t>(n - 1);
}

int ProfileColorPosition(std::uint8_t profileColor) {
    if (profileColor <= 9) return profileColor;
    // Values 0..9 map to themselves, and 15 maps to position 10, right after them.
    return profileColor == 15 ? 10 : -1;
}

// ---------------------------------------------------------------------------------------------
// ConfigImage

ConfigImage::ConfigImage() {
    // The member initialisers zero every array first; these fills then set each byte to 0xFF.
    transfer_.fill(0xFF);
    mem_.fill(0xFF);
    sectionsSend_.fill(0xFF);
    identitySend_.fill(0xFF);
    for (auto& n : fireNames_) n.fill(0xFF);
    for (auto& b : fireBodies_) b.fill(0xFF);
}

std::span<std::uint8_t> ConfigImage::Piece(Area a) {
    // Written as size > kImageSize - offset so that a large offset plus size cannot wrap around.
    // An area outside the image gives an empty span.
    if (a.offset > kImageSize || a.size > kImageSize - a.offset) return {};
    return std::span<std::uint8_t>(mem_).subspan(a.offset, a.size);
}

std::span<const std::uint8_t> ConfigImage::Piece(Area a) const {
    if (a.offset > kImageSize || a.size > kImageSize - a.offset) return {};
    return std::span<const std::uint8_t>(mem_).subspan(a.offset, a.size);
}

void ConfigImage::CopyFromTransferBuffer(Area a) {
    // An area outside the image is ignored, and nothing is copied.
    if (a.offset > kImageSize || a.size > kImageSize - a.offset) return;
    std::copy_n(transfer_.begin() + a.offset, a.size, mem_.begin() + a.offset);
}

void ConfigImage::CopyPiecesToTransferBuffer() {
    transfer_ = HeldImage();
}

ImageBytes ConfigImage::HeldImage() const {
    // Starts from the transfer buffer, so 380..483, which none of the listed areas covers, keeps
    // what was read. Every other offset comes from the in-memory image.
    ImageBytes held = transfer_;
    for (Area a : {kSectionsRun, kReservedBlock, kIdentityBlock, kDeviceMacroArea, kPatchHeader,
                   kPatchArea, kFireMacroArea}) {
        std::copy_n(mem_.begin() + a.offset, a.size, held.begin() + a.offset);
    }
    return held;
}

void ConfigImage::StoreSectionChecksum(Section s) {
    // Qualified with tkmv:: because, inside the class, an unqualified name would find this member
    // rather than the free function on spans.
    tkmv::StoreSectionChecksum(SectionBytes(s));
}

bool ConfigImage::SectionValid(Section s) const {
    return SectionChecksumValid(SectionBytes(s));
}

std::uint8_t ConfigImage::Byte(std::size_t offset) const {
    // Reads past the end give 0, so Word at 2047 returns that byte as its high byte, with a zero
    // low byte.
    return offset < kImageSize ? mem_[offset] : 0;
}

void ConfigImage::SetByte(std::size_t offset, std::uint8_t value) {
    if (offset < kImageSize) mem_[offset] = value;
}

std::uint16_t ConfigImage::Word(std::size_t offset) const {
    return static_cast<std::uint16_t>(Byte(offset) << 8 | Byte(offset + 1));
}

void ConfigImage::SetWord(std::size_t offset, std::uint16_t value) {
    // Both bytes must fit, so offset 2047 writes nothing rather than half a word.
    if (offset + 1 >= kImageSize) return;
    mem_[offset] = static_cast<std::uint8_t>(value >> 8);
    mem_[offset + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

std::uint8_t ConfigImage::Get(BitField f) const {
    // Example: kRepRate {4, 4, 2} on the byte 0xD5 shifts to 0x0D and masks with 3, which gives 1.
    const unsigned mask = (1u << f.width) - 1u;
    return static_cast<std::uint8_t>((Byte(f.offset) >> f.low) & mask);
}

void ConfigImage::Set(BitField f, std::uint32_t value) {
    if (f.offset >= kImageSize) return;
    // Example: setting kRepRate to 3 on the byte 0xC5 uses the mask 0x30 and gives 0xF5. A value
    // of 7 would be cut to 3 the same way.
    const unsigned mask = ((1u << f.width) - 1u) << f.low;
    const unsigned bits = (value << f.low) & mask;
    mem_[f.offset] = static_cast<std::uint8_t>((mem_[f.offset] & ~mask) | bits);
}

bool ConfigImage::Bit(std::size_t offset, int bit) const {
    // A bit number outside 0..7 reads as false instead of shifting by an invalid amount.
    return bit >= 0 && bit < 8 && ((Byte(offset) >> bit) & 1u) != 0;
}

void ConfigImage::SetBitTo(std::size_t offset, int bit, bool on) {
    if (bit < 0 || bit >= 8) return;
    Set(BitField{offset, bit, 1}, on ? 1u : 0u);
}

std::uint8_t ConfigImage::SensorRegister(int i) const {
    return InRange(i, 0, kSensorRegisterCount - 1) ? Byte(kSensorRegisterBase + i) : 0;
}

void ConfigImage::SetSensorRegister(int i, std::uint8_t v) {
    if (InRange(i, 0, kSensorRegisterCount - 1)) SetByte(kSensorRegisterBase + i, v);
}

bool ConfigImage::Mode(int i) const {
    return InRange(i, 0, 5) && Bit(42, i);
}

void ConfigImage::SetMode(int i, bool on) {
    if (InRange(i, 0, 5)) SetBitTo(42, i, on);
}

std::uint8_t ConfigImage::CpiLevelIndex(int level) const {
    // 15 is the unused-level marker, so a level outside 1..8 reads as unused.
    if (!InRange(level, 1, kCpiLevelCount)) return 15;
    const int low = (level - 1) % 2 == 0 ? 0 : 4;
    return Get(BitField{44 + static_cast<std::size_t>(level - 1) / 2, low, 4});
}

void ConfigImage::SetCpiLevelIndex(int level, std::uint8_t index) {
    if (!InRange(level, 1, kCpiLevelCount)) return;
    const int low = (level - 1) % 2 == 0 ? 0 : 4;
    Set(BitField{44 + static_cast<std::size_t>(level - 1) / 2, low, 4}, index);
}

Colour ConfigImage::BaseColour(int i) const {
    if (!InRange(i, 1, kBaseColourCount)) return {};
    const std::size_t o = 57 + 3 * static_cast<std::size_t>(i - 1);
    return {Byte(o), Byte(o + 1), Byte(o + 2)};
}

void ConfigImage::SetBaseColour(int i, Colour c) {
    if (!InRange(i, 1, kBaseColourCount)) return;
    const std::size_t o = 57 + 3 * static_cast<std::size_t>(i - 1);
    SetByte(o, c.r);
    SetByte(o + 1, c.g);
    SetByte(o + 2, c.b);
}

Colour ConfigImage::CpiColour(int level) const {
    if (!InRange(level, 1, kCpiLevelCount)) return {};
    const std::size_t o = 87 + 3 * static_cast<std::size_t>(level - 1);
    return {Byte(o), Byte(o + 1), Byte(o + 2)};
}

void ConfigImage::SetCpiColour(int level, Colour c) {
    if (!InRange(level, 1, kCpiLevelCount)) return;
    const std::size_t o = 87 + 3 * static_cast<std::size_t>(level - 1);
    SetByte(o, c.r);
    SetByte(o + 1, c.g);
    SetByte(o + 2, c.b);
}

std::string ConfigImage::USBDesc() const {
    std::string text;
    // Stops at the first 0 or after 16 bytes, so a field with all 16 bytes set needs no
    // terminator.
    for (std::size_t i = 0; i < kUsbDescSize; ++i) {
        const std::uint8_t b = mem_[kUsbDescOffset + i];
        if (b == 0) break;
        text.push_back(static_cast<char>(b));
    }
    return text;
}

void ConfigImage::SetUSBDesc(std::string_view text) {
    for (std::size_t i = 0; i < kUsbDescSize; ++i) {
        // Every byte of the field is written, so a shorter text leaves no old characters behind. A
        // text longer than 16 characters is cut.
        mem_[kUsbDescOffset + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
    }
}

KeyCode ConfigImage::ComboKey(int n) const {
    if (!InRange(n, 1, kComboKeyCount)) return {};
    const std::size_t o = ComboKeyOffset(n);
    // Indexes mem_ directly; the range check keeps the offsets within 127..162.
    return {mem_[o], mem_[o + 1], mem_[o + 2], mem_[o + 3]};
}

void ConfigImage::SetComboKey(int n, const KeyCode& code) {
    if (!InRange(n, 1, kComboKeyCount)) return;
    std::copy(code.begin(), code.end(), mem_.begin() + ComboKeyOffset(n));
}

std::int8_t ConfigImage::XOffset(int i) const {
    // Byte 170 + i for i in 1..10 covers 171..180. The cast turns 0x80 into -128.
    return InRange(i, 1, kAdjustOffsetCount) ? static_cast<std::int8_t>(Byte(170 + i)) : 0;
}

void ConfigImage::SetXOffset(int i, std::int8_t v) {
    if (InRange(i, 1, kAdjustOffsetCount)) SetByte(170 + i, static_cast<std::uint8_t>(v));
}

std::int8_t ConfigImage::YOffset(int i) const {
    return InRange(i, 1, kAdjustOffsetCount) ? static_cast<std::int8_t>(Byte(180 + i)) : 0;
}

void ConfigImage::SetYOffset(int i, std::int8_t v) {
    if (InRange(i, 1, kAdjustOffsetCount)) SetByte(180 + i, static_cast<std::uint8_t>(v));
}

KeyCode ConfigImage::SlotCode(int p, int s) const {
    if (!InRange(p, 1, kProfileCount) || !InRange(s, 1, kSlotsPerProfile)) return {};
    const std::size_t o = SlotOffset(p, s);
    return {mem_[o], mem_[o + 1], mem_[o + 2], mem_[o + 3]};
}

void ConfigImage::SetSlotCode(int p, int s, const KeyCode& code) {
    if (!InRange(p, 1, kProfileCount) || !InRange(s, 1, kSlotsPerProfile)) return;
    std::copy(code.begin(), code.end(), mem_.begin() + SlotOffset(p, s));
}

std::uint8_t ConfigImage::FireCount(int set) const {
    // Set n's count is at 486, 489 or 492, and its interval word takes the next two offsets.
    return InRange(set, 1, kRapidFireSetCount) ? Byte(486 + 3 * (set - 1)) : 0;
}

void ConfigImage::SetFireCount(int set, std::uint8_t v) {
    if (InRange(set, 1, kRapidFireSetCount)) SetByte(486 + 3 * (set - 1), v);
}

std::uint16_t ConfigImage::FireTime(int set) const {
    return InRange(set, 1, kRapidFireSetCount) ? Word(487 + 3 * (set - 1)) : 0;
}

void ConfigImage::SetFireTime(int set, std::uint16_t v) {
    if (InRange(set, 1, kRapidFireSetCount)) SetWord(487 + 3 * (set - 1), v);
}

void ConfigImage::SplitFireMacroArea() {
    // Ten 16-byte names fill 1536..1695, and ten 32-byte bodies fill 1696..2015.
    for (int i = 0; i < kFireMacroCount; ++i) {
        std::copy_n(mem_.begin() + kFireNamesOffset + kFireNameSize * i, kFireNameSize,
                    fireNames_[i].begin());
        std::copy_n(mem_.begin() + kFireBodiesOffset + kFireBodySize * i, kFireBodySize,
                    fireBodies_[i].begin());
    }
}

void ConfigImage::JoinFireMacroArea() {
    // Only the table ranges are overwritten, so 2016..2047 keep their content.
    for (int i = 0; i < kFireMacroCount; ++i) {
        std::copy(fireNames_[i].begin(), fireNames_[i].end(),
                  mem_.begin() + kFireNamesOffset + kFireNameSize * i);
        std::copy(fireBodies_[i].begin(), fireBodies_[i].end(),
                  mem_.begin() + kFireBodiesOffset + kFireBodySize * i);
    }
}

void ConfigImage::SnapshotSections(Area a) {
    // sectionsSend_ starts at image offset 0, so the same offset indexes both arrays. An area
    // reaching past 338 is ignored.
    if (a.offset > kSectionsRun.size || a.size > kSectionsRun.size - a.offset) return;
    std::copy_n(mem_.begin() + a.offset, a.size, sectionsSend_.begin() + a.offset);
}

void ConfigImage::SnapshotIdentity() {
    // Index 0 of identitySend_ holds image offset 484.
    std::copy_n(mem_.begin() + kIdentityBlock.offset, kIdentityBlock.size, identitySend_.begin());
}

std::span<std::uint8_t> ConfigImage::SectionsSendCopy(Area a) {
    // Uses the same bounds as SnapshotSections, so any area that snapshot accepts can be read back
    // here.
    if (a.offset > kSectionsRun.size || a.size > kSectionsRun.size - a.offset) return {};
    return std::span<std::uint8_t>(sectionsSend_).subspan(a.offset, a.size);
}

std::span<const std::uint8_t> ConfigImage::SectionsSendCopy(Area a) const {
    if (a.offset > kSectionsRun.size || a.size > kSectionsRun.size - a.offset) return {};
    return std::span<const std::uint8_t>(sectionsSend_).subspan(a.offset, a.size);
}

}  // namespace tkmv
