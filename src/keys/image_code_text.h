#pragma once

#include "image/image.h"
#include "keys/code_text.h"

namespace tkmv {

// The inputs of CodeText that come from the image: the three rapid-fire settings (repeat =
// stored count + 1, interval) and the names and addresses of the device macros. `text` and
// `devMemI2C` are the caller's; the fire-macro file stays unset.
CodeTextContext CodeTextContextOfImage(const ConfigImage& image, TextLookup text, bool devMemI2C);

}  // namespace tkmv
