#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fennick {

// The version a version file publishes: up to three numbers separated by
// "." at its start, after any white space (and a byte-order mark), such as
// "1.0.5" of "1.0.5+12\n" or "2.1" of "2.1 (beta)". Whatever follows is
// ignored, so a server can never make the program show more than this. A
// number has at most nine digits; nothing when the body does not begin with
// a number. Plain C++ without coroutines, so that the fuzzer can instrument it.
std::optional<std::string> publishedVersion(std::string_view body);

} // namespace fennick
