/*
 * Turns the bytes of an imported file into checked rows of text and cleans single texts. Reading a
 * CSV goes through size, byte order mark, UTF-8 and delimiter before libcsv parses it, with
 * callbacks collecting fields into a row and rows into a table. When a problem is found, the table
 * goes back without rows.
 */
#include "ImportText.h"

#include <csv.h>

#include <algorithm>

namespace fennick {

namespace {
std::size_t sequenceLength(unsigned char c)
{
    // The length is read from the leading bits: 0xC3 shifted right by 5 is 6, so two bytes. 0
    // means the byte cannot begin a sequence, as with a continuation byte.
    return c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
}

struct Reading
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::size_t maxRows = 0;
    bool tooMany = false;
};
} // namespace

bool ImportText::isUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = sequenceLength(c);
        // 0xC0 and 0xC1 could only begin overlong forms of ASCII characters. The last test catches
        // a sequence cut off by the end of the text and keeps the loop below within bounds.
        if (length == 0 || (length > 1 && c < 0xC2) || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2)
                return false;
        }
        i += length;
    }
    return true;
}

std::string ImportText::cleaned(std::string_view text, std::size_t limit, bool lines)
{
    std::string out;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // At least 1, so that the loop moves on past a byte that begins no sequence, and never
        // past the end of the text.
        const std::size_t length = std::min(std::max<std::size_t>(sequenceLength(c), 1), text.size() - i);
        if (c < 0x20 || c == 0x7F) {
            if (lines && c == '\n')
                out += '\n';
            else if (c == '\t')
                out += ' ';
        } else {
            // The limit counts characters, not bytes: "Müller" cut at 2 gives "Mü", which is three
            // bytes.
            if (characters == limit)
                break;
            out.append(text.substr(i, length));
            ++characters;
        }
        i += length;
    }
    // Trimmed after the cut, so "ab cd" cut at 3 gives "ab" without the space.
    const auto first = out.find_first_not_of(" \n");
    if (first == std::string::npos)
        return {};
    return out.substr(first, out.find_last_not_of(" \n") - first + 1);
}

ImportText::Table ImportText::readCsv(std::string_view bytes, std::size_t maxBytes, std::size_t maxRows)
{
    Table table;
    if (bytes.size() > maxBytes) {
        table.problem = Problem::tooLarge;
        return table;
    }
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3); // the byte order mark spreadsheets write
    if (!isUtf8(bytes)) {
        table.problem = Problem::notUtf8;
        return table;
    }
    // A spreadsheet set to a decimal comma separates fields with semicolons.
    const std::string_view firstLine = bytes.substr(0, bytes.find('\n'));
    // On a tie the comma stays: "a;b;c,d" has two against one and is split at semicolons, "a;b,c"
    // at the comma.
    const bool semicolons =
        std::count(firstLine.begin(), firstLine.end(), ';') > std::count(firstLine.begin(), firstLine.end(), ',');
    csv_parser parser;
    // Strict mode stops at a misplaced quote, and CSV_STRICT_FINI makes csv_fini fail when a
    // quoted field is never closed.
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL) != 0) {
        table.problem = Problem::notCsv;
        return table;
    }
    if (semicolons)
        csv_set_delim(&parser, ';');
    Reading reading;
    reading.maxRows = maxRows;
    const auto field = [](void *text, std::size_t length, void *data) {
        static_cast<Reading *>(data)->row.emplace_back(static_cast<const char *>(text), length);
    };
    const auto rowEnd = [](int, void *data) {
        auto *r = static_cast<Reading *>(data);
        // With maxRows 2, the header and two rows are taken while the size is 0, 1 and 2; the next
        // row that is not blank sets tooMany.
        if (r->row.size() == 1 && r->row[0].empty()) {
            // a blank line
        } else if (r->rows.size() > r->maxRows) {
            r->tooMany = true; // the header and maxRows rows are kept
        } else {
            r->rows.push_back(std::move(r->row));
        }
        // Also needed after the move above, which leaves the row in an unspecified state.
        r->row.clear();
    };
    const std::size_t parsed = csv_parse(&parser, bytes.data(), bytes.size(), field, rowEnd, &reading);
    // csv_fini hands over a last record that has no line break after it, so it must run before the
    // rows are used. It is skipped when parsing already stopped early.
    const bool broken = parsed != bytes.size() || csv_fini(&parser, field, rowEnd, &reading) != 0;
    csv_free(&parser);
    if (broken) {
        table.problem = Problem::notCsv;
        // The record being read when it broke (a quoted field may hold line breaks).
        table.line = int(reading.rows.size()) + 1;
        return table;
    }
    if (reading.tooMany) {
        table.problem = Problem::tooMany;
        return table;
    }
    table.rows = std::move(reading.rows);
    return table;
}

} // namespace fennick
