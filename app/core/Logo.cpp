/*
 * Translates between bytes and base64 text and applies that to a document's logo. Both directions
 * share one alphabet, from which the decode table is built at compile time, so they cannot drift
 * apart. isValidLogo judges a text by decoding it in full, and logoBytes turns a failed decode
 * into an empty string.
 */
#include "Logo.h"

#include "InvoiceDocument.h"

#include <array>

namespace fennick {

namespace {
constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<signed char, 256> makeDecodeTable()
{
    std::array<signed char, 256> table{};
    // -1 marks a byte outside the alphabet. "=" is such a byte, so padding anywhere but in the
    // last places fails the decode.
    table.fill(-1);
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    return table;
}
constexpr auto decodeTable = makeDecodeTable();
} // namespace

std::optional<std::string> decodeBase64(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        unsigned value = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            // A padding place counts as six zero bits, and the bytes it leaves incomplete are not
            // written: "TQ==" gives 0x4D0000, of which only the top byte, "M", is kept.
            if (last && j >= 4 - padding) {
                value <<= 6;
                continue;
            }
            const int digit = decodeTable[static_cast<unsigned char>(c)];
            if (digit < 0)
                return std::nullopt;
            value = (value << 6) | static_cast<unsigned>(digit);
        }
        out += static_cast<char>((value >> 16) & 0xFF);
        if (!last || padding < 2)
            out += static_cast<char>((value >> 8) & 0xFF);
        if (!last || padding < 1)
            out += static_cast<char>(value & 0xFF);
    }
    return out;
}

std::string encodeBase64(std::string_view bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        // Without the unsigned cast, a byte above 127 could sign-extend and overwrite the
        // neighbouring bits.
        unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
        if (left > 1)
            value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (left > 2)
            value |= static_cast<unsigned char>(bytes[i + 2]);
        out += alphabet[(value >> 18) & 63];
        out += alphabet[(value >> 12) & 63];
        out += left > 1 ? alphabet[(value >> 6) & 63] : '=';
        out += left > 2 ? alphabet[value & 63] : '=';
    }
    return out;
}

bool isValidLogo(std::string_view text)
{
    if (text.empty())
        return true;
    // Checked before decoding, so an oversized text costs no work.
    if (text.size() > maxLogoTextLength)
        return false;
    return decodeBase64(text).has_value();
}

std::string logoBytes(const InvoiceDocument &doc)
{
    return decodeBase64(doc.logo).value_or(std::string());
}

} // namespace fennick
