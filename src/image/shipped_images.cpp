#include "image/shipped_images.h"

#include <algorithm>

#include "image/section_defaults.h"

// How the three default images are made, and the choices behind the bytes that are not fixed
// by what the program needs from them:
//
// * Common to all three: VID 0xD1E4, PID 0x4A62; chip option bytes 4..8 = BF FF 7F FF AF (chip
//   model position 2, 1000 Hz, RGB LED package, multi key, CPI indication "Flash", byte 7 all
//   set); the sensor registers of the built-in vendor default and LED init registers 1C 1A; the
//   ten base colours and eight CPI colours of the built-in vendor default; storage mark 0xE0;
//   fire macro names "Macro1".."Macro10".
// * Choice: light type RGB with effect 5 "CPI Breath" (byte 165 = 0x05) and all six effects
//   enabled (byte 42 = 0x3F), matching the RGB LED package; breathing Lower 0, Upper 255,
//   LowerTime 100.
// * CPI levels: image 1 has four levels 800, 1600, 3200, 6400; images 2 and 3 six levels 800,
//   1600, 2400, 3200, 4800, 6400. Unused levels carry nibble 15. CurrentCPI is level 2.
// * USBDesc: "GameMouse" padded with zeros in image 1; "HID Gaming Mouse" fills all 16 bytes
//   with no terminator in images 2 and 3 (the reader stops after 16 bytes).
// * Byte 164: user colour (15) with profile 1 in image 1 (0xF0), profile 2 in images 2 and 3
//   (0xF1). Bytes 168..170 follow the profile switch: 00 00 00 for profile 1, 0F 00 20 for
//   profile 2 (offset 0x20, the same offset as the combo slot 4 code 07D1F020). BtnEFT 0 / 4.
//   UpperTime and StepTime 100, 10 / 300, 8. Adjust offsets all 0.
// * Rapid-fire sets: stored counts 2, 4, 7 (repeat 3, 5, 8) in image 1 and 1, 2, 4 (repeat 2,
//   3, 5) in images 2 and 3; every interval is 60 ms. So the rapid-fire code 0617003C (repeat 8,
//   delay 60) of image 1 is recognised as "Fire Key3", and 0691003C (repeat 2, continuous, delay
//   60) of images 2 and 3 as "Fire Key1". Each image carries only the code its own settings
//   recognise.
// * Combination keys: slot 2 = 0E000000 (LED mode; the back buttons carry 01080002) and slot 4
//   = 07D1F020 (switch to the game profile; the middle buttons of profiles 1 and 2 carry
//   01040008). The other seven slots are 00000000.
// * Profile key codes: image 1 has its own set, images 2 and 3 share another; every profile 1
//   keeps a Left Key in slot 1.
// * Identity pair 484..485 = FF FF in all three images: the factory restore writes FF FF, so a
//   mouse restored from the defaults must still be accepted.
// * Reserved block 339..379 and unused range 380..483: 0xFF. Device macro area: empty, that is
//   all 0x00 (the form the macro pack leaves behind). Patch code header and area 1008..1535: no
//   patch, 0xFF. Fire macro area tail 2016..2047: 0xFF.
// * Fire macro bodies: left down, wait 40 ms, repeated block { move X 0 Y y, wait d ms }, left up,
//   wait 40 ms, end; zero-padded to 32 bytes. Macro 1 is (y 5, d 50) in every image; images 1
//   and 2 share one set of the other nine, image 3 has its own (its only difference from 2).

namespace tkmv {

namespace {

KeyCode Code(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

using ProfileCodes = std::array<std::uint32_t, kSlotsPerProfile>;

// Image 1: profiles 1..3.
constexpr ProfileCodes kImage1Codes[kProfileCount] = {
    // Office: left, right, middle (held: slot 4), back (with right: slot 2), forward, DPI up,
    // DPI down, DPI cycle, Fire Key3, LED switch, LED mode, key off.
    {0x01010000, 0x01020000, 0x01040008, 0x01080002, 0x01100000, 0x09010000, 0x09020000, 0x09000000,
     0x0617003C, 0x08000000, 0x0E000000, 0x00000000},
    // Game: left, right, middle (held: slot 4), back, forward, "AKM Fire", "M16A4 Fire",
    // DPI cycle, Fire Key3, aiming key at 800 CPI, office mode, key off.
    {0x01010000, 0x01020000, 0x01040008, 0x01080002, 0x01100000, 0x0B000100, 0x0B010100, 0x09000000,
     0x0617003C, 0x05030000, 0x07800000, 0x00000000},
    // Third: left, right, middle, back, forward, volume +, volume -, DPI cycle, play/pause,
    // mute, profile loop, key off.
    {0x01010000, 0x01020000, 0x01040000, 0x01080002, 0x01100000, 0x0300E900, 0x0300EA00, 0x09000000,
     0x0300CD00, 0x0300E200, 0x07000000, 0x00000000},
};

// Images 2 and 3.
constexpr ProfileCodes kImage23Codes[kProfileCount] = {
    // Office: left, right, middle (held: slot 4), back (with right: slot 2), forward, DPI up,
    // DPI down, DPI cycle, Fire Key1, button effect switch, report rate, key off.
    {0x01010000, 0x01020000, 0x01040008, 0x01080002, 0x01100000, 0x09010000, 0x09020000, 0x09000000,
     0x0691003C, 0x08010000, 0x0C000000, 0x00000000},
    // Game: left, right, middle (held: slot 4), back, forward, "M416 Fire", "UMP9 Fire",
    // DPI cycle, Fire Key1, aiming key at 600 CPI, office mode, exit recoil suppression.
    {0x01010000, 0x01020000, 0x01040008, 0x01080002, 0x01100000, 0x0B020100, 0x0B030100, 0x09000000,
     0x0691003C, 0x05020000, 0x07800000, 0x0B8F0000},
    // Third: left, right, middle, back, forward, desktop, calculator, DPI cycle, browser home,
    // sleep, profile loop, key off.
    {0x01010000, 0x01020000, 0x01040000, 0x01080002, 0x01100000, 0x02080700, 0x03019200, 0x09000000,
     0x03022300, 0x04020000, 0x07000000, 0x00000000},
};

// CPI value indexes of the used levels (index 3 = 800 ... 11 = 6400).
constexpr std::uint8_t kImage1Cpi[] = {3, 6, 9, 11};
constexpr std::uint8_t kImage23Cpi[] = {3, 6, 8, 9, 10, 11};

// Recoil macro parameters (Y step, delay in ms) of macros 1..10.
struct Recoil {
    std::int8_t y;
    std::uint8_t delay;
};
constexpr Recoil kRecoilSetA[kFireMacroCount] = {{5, 50}, {4, 45}, {4, 40}, {3, 40}, {5, 55},
                                                 {3, 30}, {6, 30}, {2, 35}, {4, 35}, {7, 35}};
constexpr Recoil kRecoilSetB[kFireMacroCount] = {{5, 50}, {6, 45}, {5, 40}, {4, 38}, {6, 55},
                                                 {4, 30}, {7, 30}, {3, 35}, {5, 35}, {8, 35}};

FireBody RecoilBody(Recoil r) {
    const std::uint8_t stream[] = {0xA1, 0xFE, 0x00,
                                   0x28,        // left down, wait 40 ms
                                   0xFD, 0x00,  // repeated block, count 0
                                   0x04, 0x00, static_cast<std::uint8_t>(r.y),  // move
                                   0xFE, 0x00, r.delay,                         // wait
                                   0xFC,                                        // end of block
                                   0x21, 0xFE, 0x00,
                                   0x28,   // left up, wait 40 ms
                                   0x00};  // end
    FireBody body{};
    std::copy(std::begin(stream), std::end(stream), body.begin());
    return body;
}

}  // namespace

ImageBytes BuildShippedImage(int n) {
    if (n < 1 || n > 3) n = 1;
    const bool first = n == 1;

    ConfigImage image;  // starts as 0xFF everywhere: reserved, unused, patch and fire tail
    BuildSectionDefaults(image, {LightType::Rgb, PackagePosition::RgbLed, MemoryKind::I2c});

    // Vendor section.
    const std::uint8_t options[] = {0xBF, 0xFF, 0x7F, 0xFF, 0xAF};
    for (int i = 0; i < 5; ++i) image.SetByte(4 + i, options[i]);
    image.SetLEDInit0(0x1C);
    image.SetLEDInit1(0x1A);
    image.SetModeMask(0x3F);
    const std::span<const std::uint8_t> cpi = first ? std::span<const std::uint8_t>(kImage1Cpi)
                                                    : std::span<const std::uint8_t>(kImage23Cpi);
    image.SetCPISteps(static_cast<std::uint8_t>(cpi.size() - 1));
    for (int level = 1; level <= kCpiLevelCount; ++level) {
        image.SetCpiLevelIndex(level, level <= static_cast<int>(cpi.size()) ? cpi[level - 1] : 15);
    }
    image.SetLower(0);
    image.SetUpper(255);
    image.SetLowerTime(100);
    image.SetUpperTime(first ? 100 : 300);
    image.SetStepTime(first ? 10 : 8);
    image.SetUSBDesc(first ? "GameMouse" : "HID Gaming Mouse");
    for (int c = 1; c <= kComboKeyCount; ++c) image.SetComboKey(c, Code(0));
    image.SetComboKey(2, Code(0x0E000000));
    image.SetComboKey(4, Code(0x07D1F020));
    image.StoreSectionChecksum(Section::Vendor);

    // User section.
    image.SetProfileColor(15);
    image.SetProfile(first ? 0 : 1);
    image.SetByte(165, 0x05);
    image.SetCurrentCPI(1);
    image.SetBtnEFT(first ? 0 : 4);
    const std::uint8_t kept[3] = {static_cast<std::uint8_t>(first ? 0x00 : 0x0F), 0x00,
                                  static_cast<std::uint8_t>(first ? 0x00 : 0x20)};
    for (int i = 0; i < 3; ++i) image.SetByte(168 + i, kept[i]);
    image.StoreSectionChecksum(Section::User);

    // Profile sections.
    const ProfileCodes* codes = first ? kImage1Codes : kImage23Codes;
    for (int p = 1; p <= kProfileCount; ++p) {
        for (int s = 1; s <= kSlotsPerProfile; ++s)
            image.SetSlotCode(p, s, Code(codes[p - 1][s - 1]));
        image.StoreSectionChecksum(ProfileSection(p));
    }

    // Identity and rapid-fire block.
    const std::uint8_t counts1[3] = {2, 4, 7};
    const std::uint8_t counts23[3] = {1, 2, 4};
    for (int set = 1; set <= kRapidFireSetCount; ++set) {
        image.SetFireCount(set, first ? counts1[set - 1] : counts23[set - 1]);
        image.SetFireTime(set, 60);
    }

    // Empty device macro area.
    auto macros = image.Piece(kDeviceMacroArea);
    std::fill(macros.begin(), macros.end(), 0x00);

    // Fire macro names and bodies; the area tail stays 0xFF.
    const Recoil* recoil = n == 3 ? kRecoilSetB : kRecoilSetA;
    for (int i = 0; i < kFireMacroCount; ++i) {
        image.FireNames()[i] = DefaultFireMacroName(i + 1);
        image.FireBodies()[i] = RecoilBody(recoil[i]);
    }
    image.JoinFireMacroArea();

    image.CopyPiecesToTransferBuffer();
    return image.TransferBuffer();
}

}  // namespace tkmv
