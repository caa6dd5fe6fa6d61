/*
 * Reads up to three dot-separated numbers from the start of a text in one forward pass, with pos
 * as the cursor, and copies the digits as they stand, leading zeros included.
 */
#include "PublishedVersion.h"

namespace fennick {

namespace {
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
} // namespace

std::optional<std::string> publishedVersion(std::string_view body)
{
    constexpr std::size_t maxDigits = 9;
    std::size_t pos = 0;
    if (body.substr(0, 3) == "\xEF\xBB\xBF")
        pos = 3;
    while (pos < body.size() && isSpace(body[pos]))
        ++pos;
    std::string version;
    for (int number = 0; number < 3; ++number) {
        if (number > 0) {
            // A dot counts only with a digit behind it, so "2.1." gives "2.1". The bounds check
            // must come before both reads.
            if (pos + 1 >= body.size() || body[pos] != '.' || !isDigit(body[pos + 1]))
                break;
            version += '.';
            ++pos;
        }
        const std::size_t start = pos;
        while (pos < body.size() && isDigit(body[pos]))
            ++pos;
        // Only the first number can be empty here; later ones were checked above.
        if (pos == start)
            return std::nullopt;
        if (pos - start > maxDigits)
            return std::nullopt;
        version += body.substr(start, pos - start);
    }
    return version;
}

} // namespace fennick
