#pragma once

#include <cstddef>
#include <string>
#include <variant>

namespace fennick {

// The largest input read: Fennick refuses stored files over this too.
inline constexpr std::size_t maxInputBytes = 8388608;

struct InputError
{
    std::string message; // "No such file or directory", "larger than 8 MiB ..."
};

// The whole text of a file, or of standard input for "-"; refuses more than
// `limit` bytes without reading further.
std::variant<std::string, InputError> readInputText(const std::string &path, std::size_t limit = maxInputBytes);

} // namespace fennick
