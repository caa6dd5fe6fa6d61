#pragma once

#include <string>
#include <string_view>

namespace fennick {

// zlib-wrapped deflate (PDF's FlateDecode) through libdeflate.
std::string deflateBytes(std::string_view data, int level = 6);

} // namespace fennick
