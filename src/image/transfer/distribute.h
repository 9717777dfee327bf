#pragma once

// Distribution of a whole image: the transfer buffer is copied piece by piece into the in-memory
// image, and each checksummed section is checked right after its copy; a section with a wrong
// checksum is replaced by its built-in default (silently, nothing is written back).

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "image/image.h"
#include "image/section_defaults.h"

namespace tkmv {

// Where the transfer buffer's content came from.
enum class ImageSource { Mouse, DefaultOrFile };

// Callers react to the steps of the distribution through these; any of them may be empty.
struct DistributeHooks {
    // The device macro area (496..1007) has been copied; rebuild the device macro lists from it.
    std::function<void(std::span<const std::uint8_t>)> deviceMacrosChanged;
    // Only for an image read from the mouse: the patch code checksum (bytes 1014..1015,
    // big-endian) to show.
    std::function<void(std::uint16_t)> patchChecksumRead;
    // The patch code pieces were replaced (by any image, read or loaded).
    std::function<void()> patchPiecesReplaced;
    // The fire macro name and body tables have been refilled; refresh the fire macro name list.
    std::function<void()> fireMacroNamesChanged;
};

// Which of the five sections were replaced by their defaults (index = Section order).
struct DistributeResult {
    std::array<bool, 5> repaired{};
    bool Repaired(Section s) const { return repaired[static_cast<int>(s)]; }
    bool AnyRepaired() const;
};

// Copies the transfer buffer into the pieces in this order, each check right after its copy:
// vendor, user, profiles 1..3, reserved block, identity block, device macro area, patch code
// header, patch code area, fire macro area (then split into the name and body tables).
// The unused range 380..483 is not copied. The transfer buffer itself is not changed.
// `in` gives the light type, package position and storage kind the repairs build with.
DistributeResult DistributeImage(ConfigImage& image, const DefaultInputs& in,
                                 ImageSource source = ImageSource::DefaultOrFile,
                                 const DistributeHooks& hooks = {});

// Each check compares the section's stored checksum with the computed one; on a mismatch the
// section is rebuilt by its default builder and its checksum stored. Returns true when the
// section was repaired.
bool CheckVendorSection(ConfigImage& image, const DefaultInputs& in);
bool CheckUserSection(ConfigImage& image, const DefaultInputs& in);
bool CheckProfile1Section(ConfigImage& image, const DefaultInputs& in);
bool CheckProfile2Section(ConfigImage& image, const DefaultInputs& in);
bool CheckProfile3Section(ConfigImage& image, const DefaultInputs& in);
bool CheckSection(ConfigImage& image, Section section, const DefaultInputs& in);

}  // namespace tkmv
