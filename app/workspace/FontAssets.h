#pragma once

#include "pdf/FontSet.h"

namespace fennick {

// The four Public Sans weights from the program's resources
// (":/packages/belrino_core/fonts/"), and the fallback faces beside the
// program. Throws ComposeError when a Public Sans weight is missing.
FontSet loadFontAssets();

} // namespace fennick
