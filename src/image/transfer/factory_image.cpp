/*
 * Rebuilds the sections from their built-in defaults; only for I2C storage it also zeroes the
 * device macros, resets fire macro names and assembles the transfer buffer.
 */
#include "image/transfer/factory_image.h"

#include <algorithm>

namespace tkmv {

bool PrepareFactoryImage(ConfigImage& image, const DefaultInputs& in) {
    BuildSectionDefaults(image, in);
    if (in.memory != MemoryKind::I2c) return false;
    auto macros = image.Piece(kDeviceMacroArea);
    std::fill(macros.begin(), macros.end(), 0);
    ResetFireMacroNames(image);
    image.JoinFireMacroArea();
    image.CopyPiecesToTransferBuffer();
    return true;
}

}  // namespace tkmv
