#pragma once

// The factory restore of the engineer page, on the image side: the whole image rebuilt from the
// built-in section defaults and assembled for storing in the mouse.

#include "image/image.h"
#include "image/section_defaults.h"

namespace tkmv {

// BuildSectionDefaults; then, for I2C storage, the transfer buffer is assembled: pieces 0..338,
// 339..379, 484..495; a zeroed device macro area; the patch code pieces as they stand; the fire
// macro area with reset names and bodies (area bytes 480..511 kept); 380..483 keep what the
// transfer buffer held. Returns true when the transfer buffer was assembled (and should be
// stored in the mouse).
bool PrepareFactoryImage(ConfigImage& image, const DefaultInputs& in);

}  // namespace tkmv
