/*
 * Decodes UTF-8 one sequence at a time and trims white space on top of that. Trimming works on
 * views, so nothing is copied and the result is valid only as long as the caller's text.
 */
#include "UnicodeText.h"

namespace fennick {

bool isTrimmedSpace(char32_t c)
{
    switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

// The caller must keep pos below text.size(), as the lead byte is read unchecked. codePoint is
// written only on success. E2 82 AC starts with 2 and grows to 0x82, then 0x20AC.
std::size_t decodeUtf8(std::string_view text, std::size_t pos, char32_t &codePoint)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    std::size_t length;
    char32_t value;
    char32_t minimum;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (pos + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (next & 0x3F);
    }
    // The minimum refuses overlong forms: C0 80 would decode to 0, below 0x80. Surrogates and
    // values past 0x10FFFF are refused as well.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    codePoint = value;
    return length;
}

std::string_view trimmedView(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        char32_t c;
        const std::size_t length = decodeUtf8(text, begin, c);
        if (length == 0 || !isTrimmedSpace(c))
            break;
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Step back to the start of the last sequence (at most four bytes).
        std::size_t start = end - 1;
        while (start > begin && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        char32_t c;
        const std::size_t length = decodeUtf8(text, start, c);
        // The sequence must fill the whole stretch up to end. For a space followed by a stray 0x80
        // the length is 1 but the stretch is 2, so trimming stops and the stray byte stays.
        if (length != end - start || !isTrimmedSpace(c))
            break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

} // namespace fennick
