#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fennick {

// zlib-wrapped deflate (PDF's FlateDecode) through libdeflate.
std::string deflateBytes(std::string_view data, int level = 6);
// What deflateBytes made of `size` bytes, back; nothing when the data is not
// a zlib stream of exactly that many bytes.
std::optional<std::string> inflateBytes(std::string_view data, std::size_t size);

} // namespace fennick
