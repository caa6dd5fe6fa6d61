/*
 * Copies text one code point at a time, replacing those that XML 1.0 forbids.
 */
#include "XmlText.h"

#include "core/UnicodeText.h"

namespace fennick {

std::string xmlSafe(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = 0;
        const std::size_t length = decodeUtf8(text, pos, c);
        // A byte that starts no valid sequence becomes one U+FFFD; stepping a single byte lets
        // decoding resume at the next one.
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++pos;
            continue;
        }
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                             (c >= 0xE000 && c <= 0xFFFD) || c >= 0x10000;
        if (allowed)
            out.append(text.substr(pos, length));
        else
            out += c == 0xFFFE || c == 0xFFFF ? "\xEF\xBF\xBD" : " ";
        pos += length;
    }
    return out;
}

} // namespace fennick
