#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fennick {

// What the imports of clients and items share: UTF-8 checked, texts cleaned
// of control characters and cut at character boundaries, and CSV read with
// libcsv (RFC 4180 quoting, strict; comma or, when the first line has more of
// them, semicolon between fields; a byte order mark allowed).
class ImportText
{
public:
    enum class Problem
    {
        none,
        tooLarge,
        notUtf8,
        notCsv, // broken quoting, in record `line`
        tooMany
    };
    struct Table
    {
        std::vector<std::vector<std::string>> rows; // the header first; blank lines left out
        Problem problem = Problem::none;
        int line = 0; // the record (from 1, the header's) where the quoting broke
    };

    static Table readCsv(std::string_view bytes, std::size_t maxBytes, std::size_t maxRows);
    static bool isUtf8(std::string_view text);
    // Without control characters (a line break kept only where `lines`),
    // trimmed, at most `limit` characters.
    static std::string cleaned(std::string_view text, std::size_t limit, bool lines = false);
};

} // namespace fennick
