#pragma once

#include <string_view>

namespace fennick {

// The bytes of the sRGB ICC profile (Debian's icc-profiles-free, compiled in
// when the program is built) that a PDF/A output intent carries.
std::string_view srgbProfile();

} // namespace fennick
