#pragma once

#include <string>
#include <string_view>

namespace fennick {

// Longest run of non-starters (characters whose compatibility decomposition
// begins with a combining mark) that a text may hold, as Unicode's
// Stream-Safe Text Format allows.
inline constexpr int maxNonStarterRun = 30;

// The UTF-8 text with every run of non-starters cut to 30: the non-starters
// after the 30th are dropped until the next starter. Text that never runs
// longer comes back unchanged, byte for byte, and so does any byte that is not
// valid UTF-8. Linear in the length of the text.
//
// A cluster of thousands of marks is no writing system's; it is what makes
// text shaping slow down quadratically and finally abort, so stored text is
// filtered when it is read.
std::string streamSafe(std::string_view text);

} // namespace fennick
