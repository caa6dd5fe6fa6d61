#pragma once

#include <string>
#include <vector>

namespace fennick {

// The program's arguments, split the Windows way, without the program name,
// each as UTF-8. At most 32767 UTF-16 units of an argument are read; one that
// is not valid UTF-16 becomes "". Nothing when the line cannot be split.
std::vector<std::string> utf8Arguments();
std::string utf8FromUtf16(const wchar_t *text);

} // namespace fennick
