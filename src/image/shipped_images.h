#pragma once

// The three default images shipped as the resources "TKMV745xData_Cfg1".."TKMV745xData_Cfg3".
// The resource files are generated from this code (target make_default_images) and a test checks
// that the embedded resources still equal what it builds.

#include "image/image.h"

namespace tkmv {

// Default image n (1..3); any other n gives image 1.
ImageBytes BuildShippedImage(int n);

}  // namespace tkmv
