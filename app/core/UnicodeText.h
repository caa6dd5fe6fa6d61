#pragma once

#include <string>
#include <string_view>

namespace fennick {

// White space as scripting languages trim it: the ASCII spaces and line ends,
// the no-break space, the Unicode space separators, U+2028/U+2029 and the
// byte-order mark U+FEFF.
bool isTrimmedSpace(char32_t codePoint);

// The UTF-8 text without white space at either end. Bytes that are not valid
// UTF-8 count as text, never as space.
std::string_view trimmedView(std::string_view text);
inline std::string trimmed(std::string_view text)
{
    return std::string(trimmedView(text));
}
inline bool isBlank(std::string_view text)
{
    return trimmedView(text).empty();
}

// Decodes one UTF-8 sequence at `pos`; returns its length, or 0 when the
// bytes there are not a valid sequence.
std::size_t decodeUtf8(std::string_view text, std::size_t pos, char32_t &codePoint);

} // namespace fennick
