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
// A zlib stream of unknown size from outside, back, refused (nothing) past
// `limit` bytes: the buffer grows by doubling, so a small bomb costs little.
std::optional<std::string> inflateBytesAtMost(std::string_view data, std::size_t limit);

} // namespace fennick
