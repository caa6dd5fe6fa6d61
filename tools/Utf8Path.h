#pragma once

#include <filesystem>
#include <string>

namespace fennick {

// The tool keeps paths as UTF-8 text (its arguments are UTF-8 on every
// system); these cross to and from std::filesystem without passing through
// the Windows ANSI code page, which would lose what it cannot spell.
inline std::filesystem::path utf8Path(const std::string &text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8Text(const std::filesystem::path &path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace fennick
