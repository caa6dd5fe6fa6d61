#pragma once

#include <string>
#include <string_view>

namespace fennick {

// libxml2's writer writes text as given: this keeps out what XML 1.0 cannot
// hold (control characters, broken UTF-8), which a stored document may
// contain. Tabs and line breaks stay; the rest becomes a blank or U+FFFD.
std::string xmlSafe(std::string_view text);

} // namespace fennick
