#pragma once

#include "pdf/FontSet.h"

namespace fennick {

// The four Public Sans weights from the program's resources
// (":/packages/belrino_core/fonts/"). Throws ComposeError when one is missing.
FontSet loadFontAssets();

} // namespace fennick
