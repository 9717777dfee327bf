#pragma once

// The built-in section defaults: fixed contents for the vendor, user and profile sections, the
// identity and rapid-fire block and the fire macro names. The section checks of a transfer use
// them to repair a section whose checksum is wrong; the factory restore (engineer) and the
// default images rebuild everything from them.
//
// Every builder writes into the in-memory image; bytes a builder leaves unchanged keep what the
// image held before (so a repaired section keeps those bytes of the content that failed).

#include "image/image.h"

namespace tkmv {

// What the defaults depend on, read at the moment of building.
struct DefaultInputs {
    LightType light = LightType::Rgb;                 // `LedType`
    PackagePosition package = PackagePosition::None;  // engineer package list position
    MemoryKind memory = MemoryKind::I2c;              // `DevMemType`
};

// Offsets 0..163, then the vendor checksum. Byte 4 only for I2C storage; 40..41 only with a
// package position; 57..110 (base and CPI colours) not for Sync.
void BuildVendorDefault(ConfigImage& image, LightType light, PackagePosition package,
                        MemoryKind memory);
// Offsets 164..190, then the user checksum.
void BuildUserDefault(ConfigImage& image, LightType light);
// Profile p (1..3): the twelve default key codes when a package position is chosen (both give
// the same codes), then the profile checksum in any case.
void BuildProfileDefault(ConfigImage& image, int profile, PackagePosition package);
// Offsets 484..494; 495 = 0xE0 only for I2C storage.
void BuildIdentityDefault(ConfigImage& image, MemoryKind memory);
// Fire macro name and body tables: names "Macro1".."Macro10", body bytes 0..23 zero, 24..31
// kept. Only the tables change; JoinFireMacroArea writes them into the area.
void ResetFireMacroNames(ConfigImage& image);
// The default name of fire macro i (1..10), "Macro<i>", as its name field holds it: one UTF-16
// code unit per character, high byte first, the rest zero (the macro name field of the macro
// layer, written here for these ASCII names so that the image layer stays below macros).
FireName DefaultFireMacroName(int i);

// Builds, in this order, the vendor, user and three profile defaults (each with its checksum)
// and the identity default.
void BuildSectionDefaults(ConfigImage& image, const DefaultInputs& in);

// The twelve default key codes of a profile.
extern const std::array<KeyCode, kSlotsPerProfile> kDefaultProfileCodes;

}  // namespace tkmv
