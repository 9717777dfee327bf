/*
 * Writes factory contents for each section of a ConfigImage, varying by light type, LED package
 * and memory kind. BuildSectionDefaults runs vendor, user, profiles 1..3, then identity. Each
 * builder except the identity one ends with StoreSectionChecksum, so every checksum covers bytes
 * that are already final. Bytes a builder skips for a given input keep whatever the image held
 * before. ResetFireMacroNames stands apart and is not called by BuildSectionDefaults.
 */
#include "image/section_defaults.h"

#include <algorithm>
#include <string>

namespace tkmv {

namespace {

// The 31 sensor registers, offsets 9..39.
constexpr std::uint8_t kSensorRegisters[kSensorRegisterCount] = {
    0x20, 0x35, 0x29, 0x10, 0x30, 0x1A, 0x00, 0x00, 0x45, 0x02, 0xEF, 0x10, 0xEF, 0x10, 0xEF, 0x10,
    0xFF, 0x10, 0x50, 0x03, 0x01, 0x02, 0x48, 0x96, 0xFA, 0x20, 0x1E, 0x02, 0x01, 0x20, 0x00};

// Breathing parameters at 48..56 (Lower, Upper, LowerTime, UpperTime, StepTime).
constexpr std::uint8_t kBreathRgb[9] = {0x01, 0x00, 0x80, 0x00, 0x00, 0x64, 0x00, 0x64, 0x08};
// Used for Sync. It differs from the Nt table only at offsets 54 and 55.
constexpr std::uint8_t kBreathSync[9] = {0x00, 0x00, 0x00, 0xFF, 0x00, 0x64, 0x01, 0x2C, 0x0A};
constexpr std::uint8_t kBreathNt[9] = {0x00, 0x00, 0x00, 0xFF, 0x00, 0x64, 0x00, 0x64, 0x08};

constexpr Colour kBaseColours[kBaseColourCount] = {
    {0xFF, 0x00, 0x00}, {0xFF, 0x80, 0x00}, {0xFF, 0xFF, 0x00}, {0x00, 0xFF, 0x00},
    {0x00, 0x00, 0xFF}, {0x00, 0xFF, 0x80}, {0x00, 0xFF, 0xFF}, {0x80, 0x00, 0xFF},
    {0xFF, 0x00, 0xFF}, {0xFF, 0xFF, 0xFF}};

constexpr Colour kCpiColours[kCpiLevelCount] = {
    {0x00, 0xFF, 0x00}, {0xFF, 0xFF, 0x00}, {0xFF, 0x80, 0x00}, {0xFF, 0x00, 0x00},
    {0xFF, 0x00, 0x80}, {0xFF, 0x00, 0xFF}, {0x80, 0x00, 0xFF}, {0x00, 0x00, 0xFF}};

// Given to combination key 3 by BuildVendorDefault.
constexpr KeyCode kButtonEffectSwitch = {0x08, 0x01, 0x00, 0x00};

// The value of a byte that depends on the light type.
std::uint8_t ByLight(LightType light, std::uint8_t rgb, std::uint8_t sync, std::uint8_t nt) {
    // Every enumerator returns here. The line after the switch handles only values outside the
    // three enumerators, which fall back to the rgb value.
    switch (light) {
        case LightType::Rgb:
            return rgb;
        case LightType::Sync:
            return sync;
        case LightType::Nt:
            return nt;
    }
    return rgb;
}

}  // namespace

// Slots 10..12 are all-zero codes.
const std::array<KeyCode, kSlotsPerProfile> kDefaultProfileCodes = {{
    {0x01, 0x01, 0x00, 0x00},  // Left Key
    {0x01, 0x08, 0x00, 0x00},  // Backward
    {0x06, 0x12, 0x00, 0x10},  // rapid-fire key, repeat count 3, delay 16
    {0x01, 0x02, 0x00, 0x00},  // Right Key
    {0x01, 0x10, 0x00, 0x00},  // Forward
    {0x02, 0x08, 0x07, 0x00},  // Desktop
    {0x01, 0x04, 0x00, 0x00},  // Middle Key
    {0x09, 0x00, 0x00, 0x00},  // DPI Cycle
    {0x08, 0x00, 0x00, 0x00},  // LED Switch
    {0x00, 0x00, 0x00, 0x00},
    {0x00, 0x00, 0x00, 0x00},
    {0x00, 0x00, 0x00, 0x00},
}};

void BuildVendorDefault(ConfigImage& image, LightType light, PackagePosition package,
                        MemoryKind memory) {
    image.SetVID(0xD1E4);
    image.SetPID(0x4A62);
    // Byte 4 is written only for I2c memory. For other kinds it keeps its prior value.
    if (memory == MemoryKind::I2c) image.SetByte(4, 0xBF);
    // For example, Rgb gives 0xFF, while Sync and Nt both give 0x3F.
    image.SetByte(5, light == LightType::Rgb ? 0xFF : 0x3F);
    image.SetByte(6, 0x7F);
    image.SetByte(7, ByLight(light, 0x7F, 0xBF, 0xCF));
    image.SetByte(8, 0xAF);
    for (int i = 0; i < kSensorRegisterCount; ++i) image.SetSensorRegister(i, kSensorRegisters[i]);
    // The two LED init registers are set only for these packages. Any other package leaves them
    // unchanged.
    if (package == PackagePosition::ATechLed) {
        image.SetLEDInit0(0x06);
        image.SetLEDInit1(0x87);
    } else if (package == PackagePosition::RgbLed) {
        image.SetLEDInit0(0x10);
        image.SetLEDInit1(0xE0);
    }
    image.SetByte(42, ByLight(light, 0x3F, 0x07, 0x37));
    image.SetByte(43, 0x03);
    const std::uint8_t levels[4] = {0x64, 0x98, 0x00, 0x00};
    for (int i = 0; i < 4; ++i) image.SetByte(44 + i, levels[i]);
    // Any light other than Sync or Nt, including an out-of-range value, takes the Rgb table.
    const std::uint8_t* breath = light == LightType::Sync ? kBreathSync
                                 : light == LightType::Nt ? kBreathNt
                                                          : kBreathRgb;
    for (int i = 0; i < 9; ++i) image.SetByte(48 + i, breath[i]);
    // With Sync, both colour tables keep their prior contents.
    if (light != LightType::Sync) {
        for (int i = 1; i <= kBaseColourCount; ++i) image.SetBaseColour(i, kBaseColours[i - 1]);
        for (int i = 1; i <= kCpiLevelCount; ++i) image.SetCpiColour(i, kCpiColours[i - 1]);
    }
    image.SetUSBDesc("HID Gaming mouse");
    for (int n = 1; n <= kComboKeyCount; ++n) {
        // All nine keys are written, so earlier combination codes are cleared. Only key 3 gets a
        // non-zero code.
        image.SetComboKey(n, n == 3 ? kButtonEffectSwitch : KeyCode{0, 0, 0, 0});
    }
    // Must stay last in the function so the checksum covers every vendor byte written above.
    image.StoreSectionChecksum(Section::Vendor);
}

void BuildUserDefault(ConfigImage& image, LightType light) {
    image.SetByte(164, 0x00);
    image.SetByte(165, ByLight(light, 0x05, 0x41, 0xF5));
    image.SetByte(166, 0x01);
    image.SetByte(167, 0x01);
    // Offsets 168..190 inclusive, which is 23 bytes.
    for (std::size_t o = 168; o <= 190; ++o) image.SetByte(o, 0x00);
    image.StoreSectionChecksum(Section::User);
}

void BuildProfileDefault(ConfigImage& image, int profile, PackagePosition package) {
    // An out-of-range profile writes nothing, not even a checksum.
    if (profile < 1 || profile > kProfileCount) return;
    // With package None the slots keep their current codes, but the checksum is still recomputed
    // over them.
    if (package != PackagePosition::None) {
        for (int s = 1; s <= kSlotsPerProfile; ++s) {
            image.SetSlotCode(profile, s, kDefaultProfileCodes[s - 1]);
        }
    }
    image.StoreSectionChecksum(ProfileSection(profile));
}

void BuildIdentityDefault(ConfigImage& image, MemoryKind memory) {
    const std::uint8_t block[11] = {0xFF, 0xFF, 0x01, 0x00, 0x3C, 0x03,
                                    0x00, 0x78, 0x07, 0x00, 0xC8};
    for (int i = 0; i < 11; ++i) image.SetByte(kIdentityBlock.offset + i, block[i]);
    // This is the same mark that ReadProfileFile demands at offset 495, so only I2c images written
    // here pass that check. No section checksum follows the identity bytes.
    if (memory == MemoryKind::I2c) image.SetMemTypeMark(kI2cMemTypeMark);
}

// Each character goes to an odd index and even bytes stay zero. For example, "Macro1" fills
// field[1]='M' through field[11]='1'. A name longer than the field allows is cut off when 2k+1
// reaches the field size.
FireName DefaultFireMacroName(int i) {
    const std::string name = "Macro" + std::to_string(i);
    FireName field{};
    for (std::size_t k = 0; k < name.size() && 2 * k + 1 < field.size(); ++k) {
        field[2 * k + 1] = static_cast<std::uint8_t>(name[k]);
    }
    return field;
}

void ResetFireMacroNames(ConfigImage& image) {
    for (int i = 0; i < kFireMacroCount; ++i) {
        // Index i+1 makes the names run Macro1..Macro<kFireMacroCount>.
        image.FireNames()[i] = DefaultFireMacroName(i + 1);
        // Only the first 24 bytes of each body are zeroed. Any bytes after them are left
        // unchanged.
        std::fill_n(image.FireBodies()[i].begin(), 24, 0);
    }
}

void BuildSectionDefaults(ConfigImage& image, const DefaultInputs& in) {
    BuildVendorDefault(image, in.light, in.package, in.memory);
    BuildUserDefault(image, in.light);
    for (int p = 1; p <= kProfileCount; ++p) BuildProfileDefault(image, p, in.package);
    BuildIdentityDefault(image, in.memory);
}

}  // namespace tkmv
