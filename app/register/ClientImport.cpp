/*
 * Turns the bytes of a CSV table or a vCard file into client records. fromFile looks at the first
 * bytes and hands the whole input to fromVCard or fromCsv. Both pass values through the same
 * cleaning and length limits, count entries without a name as skipped, and end in finished, which
 * makes the import all or nothing. The early returns bypass finished, but they come before any
 * client has been added.
 */
#include "ClientImport.h"

#include "ImportText.h"
#include "RegisterRecord.h"
#include "core/CountryCodes.h"

#include <algorithm>
#include <array>

namespace fennick {

namespace {
// The limit for one-line values such as name, street and city; the whole address and the CSV
// headings get the larger one below.
constexpr std::size_t maxNameLength = 120;
constexpr std::size_t maxTextLength = 300;

bool isUtf8(std::string_view text)
{
    return ImportText::isUtf8(text);
}

std::string cleaned(std::string_view text, std::size_t limit, bool lines = false)
{
    return ImportText::cleaned(text, limit, lines);
}

// Gives an upper-case two-letter code or an empty string: "de" becomes "DE". Callers pass a limit
// of 4 to cleaned so that a longer word can still fail the length test; with a limit of 2,
// "Germany" could pass as "GE".
std::string upperCountry(std::string text)
{
    for (char &c : text) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return text.size() == 2 && isCountryCode(text) ? text : std::string();
}

enum class Column
{
    // Holds the place of an unknown heading, so that columns[c] still belongs to row[c].
    ignored,
    name,
    email,
    address,
    street,
    buildingNumber,
    postcode,
    city,
    country,
    vatId,
    buyerReference,
    language,
    currency,
    paymentDays
};

// The comparison is exact after folding, so a new entry must be written in the form
// foldedForSearch returns.
Column columnNamed(const std::string &heading)
{
    // The array size must equal the number of entries: a larger one would leave null pointers for
    // the comparison below.
    static const std::array<std::pair<const char *, Column>, 27> names{{
        {"name", Column::name},
        {"client", Column::name},
        {"client name", Column::name},
        {"company", Column::name},
        {"organisation", Column::name},
        {"organization", Column::name},
        {"email", Column::email},
        {"e-mail", Column::email},
        {"mail", Column::email},
        {"address", Column::address},
        {"street", Column::street},
        {"building number", Column::buildingNumber},
        {"house number", Column::buildingNumber},
        {"postcode", Column::postcode},
        {"postal code", Column::postcode},
        {"zip", Column::postcode},
        {"zip code", Column::postcode},
        {"city", Column::city},
        {"town", Column::city},
        {"country", Column::country},
        {"vat", Column::vatId},
        {"vat id", Column::vatId},
        {"vat number", Column::vatId},
        {"buyer reference", Column::buyerReference},
        {"language", Column::language},
        {"currency", Column::currency},
        {"payment days", Column::paymentDays},
    }};
    const std::string folded = foldedForSearch(cleaned(heading, maxTextLength));
    for (const auto &[text, column] : names) {
        if (folded == text)
            return column;
    }
    return Column::ignored;
}

// Several headings can lead to the same column, for example "client" and "company"; for the text
// fields the later cell in the row then replaces the earlier one.
void setField(ClientRecord &client, Column column, std::string_view value)
{
    switch (column) {
    case Column::name:
        client.name = cleaned(value, maxNameLength);
        break;
    case Column::email:
        client.email = cleaned(value, maxNameLength);
        break;
    case Column::address:
        client.address = cleaned(value, maxTextLength, true);
        break;
    case Column::street:
        client.street = cleaned(value, maxNameLength);
        break;
    case Column::buildingNumber:
        client.buildingNumber = cleaned(value, 16);
        break;
    case Column::postcode:
        client.postcode = cleaned(value, 16);
        break;
    case Column::city:
        client.city = cleaned(value, maxNameLength);
        break;
    case Column::country:
        client.country = upperCountry(cleaned(value, 4));
        break;
    case Column::vatId:
        client.vatId = cleaned(value, 40);
        break;
    case Column::buyerReference:
        client.buyerReference = cleaned(value, maxNameLength);
        break;
    case Column::language:
        client.language = cleaned(value, 3);
        break;
    case Column::currency: {
        std::string code = cleaned(value, 3);
        for (char &c : code)
            c = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        // An unknown code is stored as empty, not as typed.
        client.currency = isCurrencyCode(code) ? code : std::string();
        break;
    }
    case Column::paymentDays: {
        const std::string digits = cleaned(value, 4);
        // The empty test comes first because all_of is true for an empty string and stoi would
        // throw on it. Anything but 0 to 366 in plain digits leaves the record's default. The
        // limit of 4 lets "3650" fail the range test; with 3 it could pass as 365.
        if (!digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
            std::stoi(digits) <= 366)
            client.paymentDays = std::stoi(digits);
        break;
    }
    case Column::ignored:
        break;
    }
}

// Ends an import: a name on every client, within the count.
ClientImport finished(ClientImport import)
{
    // An earlier problem is kept; "empty" is reported only when nothing else went wrong, which
    // includes a file whose entries were all skipped.
    if (import.problem == ClientImport::Problem::none && import.clients.empty())
        import.problem = ClientImport::Problem::empty;
    // The caller gets either clients or a problem, not a part of the list.
    if (import.problem != ClientImport::Problem::none)
        import.clients.clear();
    return import;
}

} // namespace

ClientImport ClientImport::fromCsv(std::string_view bytes)
{
    ClientImport import;
    // Size, encoding, syntax and row count are checked while reading; the switch translates the
    // reader's problems into those of the import.
    ImportText::Table table = ImportText::readCsv(bytes, maxBytes, maxClients);
    switch (table.problem) {
    case ImportText::Problem::tooLarge:
        import.problem = Problem::tooLarge;
        return import;
    case ImportText::Problem::notUtf8:
        import.problem = Problem::notUtf8;
        return import;
    case ImportText::Problem::notCsv:
        import.problem = Problem::notCsv;
        import.line = table.line;
        return import;
    case ImportText::Problem::tooMany:
        import.problem = Problem::tooMany;
        return import;
    case ImportText::Problem::none:
        break;
    }
    const auto &rows = table.rows;
    // A file without rows has no heading row either, so it is reported as lacking the name column.
    if (rows.empty()) {
        import.problem = Problem::noNameColumn;
        return import;
    }
    std::vector<Column> columns;
    for (const std::string &heading : rows.front())
        columns.push_back(columnNamed(heading));
    // Without this check every row would be skipped as nameless and the user would be told the
    // file is empty.
    if (std::find(columns.begin(), columns.end(), Column::name) == columns.end()) {
        import.problem = Problem::noNameColumn;
        return import;
    }
    // Row 0 holds the headings.
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const std::vector<std::string> &row = rows[r];
        ClientRecord client;
        // Rows may differ in length from the heading row: missing cells leave the record's
        // defaults, extra ones are dropped.
        for (std::size_t c = 0; c < row.size() && c < columns.size(); ++c)
            setField(client, columns[c], row[c]);
        if (client.name.empty()) {
            ++import.skipped;
            continue;
        }
        import.clients.push_back(std::move(client));
    }
    return finished(std::move(import));
}

namespace {
// A vCard value with its escapes (\n, \, \; \\) read.
std::string unescaped(std::string_view value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash that ends the value has nothing to escape and is kept as it is.
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            out += next == 'n' || next == 'N' ? '\n' : next;
        } else {
            out += value[i];
        }
    }
    return out;
}

// The components of a structured value, split at unescaped semicolons.
std::vector<std::string> components(std::string_view value)
{
    // Starts with one part, so front() and back() are valid even for an empty value.
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            // The pair is copied with its backslash and decoded only after the split; decoding
            // first would make an escaped semicolon look like a separator. "Smith\; Co;Sales"
            // gives "Smith; Co" and "Sales".
            parts.back() += value.substr(i, 2);
            ++i;
        } else if (value[i] == ';') {
            parts.emplace_back();
        } else {
            parts.back() += value[i];
        }
    }
    for (std::string &part : parts)
        part = unescaped(part);
    return parts;
}
} // namespace

ClientImport ClientImport::fromVCard(std::string_view bytes)
{
    ClientImport import;
    if (bytes.size() > maxBytes) {
        import.problem = Problem::tooLarge;
        return import;
    }
    // Left in place, the byte order mark would become part of the first property name and BEGIN
    // would not match.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    if (!isUtf8(bytes)) {
        import.problem = Problem::notUtf8;
        return import;
    }
    // Lines unfolded: a line break followed by a blank continues the line.
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // Dropping carriage returns lets CRLF and LF files take the same path.
        if (c == '\r')
            continue;
        if (c == '\n') {
            // Only the one blank after the break is removed; further blanks belong to the value.
            if (i + 1 < bytes.size() && (bytes[i + 1] == ' ' || bytes[i + 1] == '\t'))
                ++i;
            else
                lines.emplace_back();
            continue;
        }
        lines.back() += c;
    }
    bool inCard = false;
    bool sawCard = false;
    ClientRecord client;
    std::string formatted; // FN, for a card without ORG
    for (const std::string &line : lines) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        // The name ends at the first parameter or at the colon: "EMAIL;TYPE=work:..." gives
        // "EMAIL".
        std::string name = line.substr(0, line.find_first_of(";:"));
        // A property may carry a group: "item1.EMAIL".
        if (const auto dot = name.find('.'); dot != std::string::npos)
            name = name.substr(dot + 1);
        for (char &c : name)
            c = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        const std::string_view value = std::string_view(line).substr(colon + 1);
        if (name == "BEGIN" && foldedForSearch(cleaned(value, 10)) == "vcard") {
            inCard = true;
            // A new BEGIN discards whatever an unfinished card had collected.
            client = {};
            formatted.clear();
        } else if (!inCard) {
            continue;
        } else if (name == "END") {
            inCard = false;
            // Set at END only, so a card that is cut off is neither added nor counted.
            sawCard = true;
            // FN is held aside until here so that ORG wins whichever of the two comes first.
            if (client.name.empty())
                client.name = cleaned(formatted, maxNameLength);
            if (client.name.empty()) {
                ++import.skipped;
            } else if (import.clients.size() == maxClients) {
                import.problem = Problem::tooMany;
                // Leaves the loop over the lines; finished then clears the clients gathered so
                // far. Nameless cards do not count towards the limit.
                break;
            } else {
                import.clients.push_back(client);
            }
        } else if (name == "ORG") {
            // The first component is the organisation, the rest are its units: "Acme;Sales" gives
            // "Acme".
            client.name = cleaned(components(value).front(), maxNameLength);
        } else if (name == "FN") {
            formatted = unescaped(value);
        } else if (name == "EMAIL" && client.email.empty()) {
            // The first address that is not empty after cleaning is kept.
            client.email = cleaned(unescaped(value), maxNameLength);
        } else if (name == "ADR" && client.city.empty()) {
            // PO box; extended address; street; locality; region; postal code; country
            const std::vector<std::string> parts = components(value);
            // Trailing components may be absent and then read as empty. An ADR is taken as long as
            // no earlier one supplied a city.
            const auto part = [&](std::size_t i) { return i < parts.size() ? parts[i] : std::string(); };
            client.street = cleaned(part(2), maxNameLength);
            client.city = cleaned(part(3), maxNameLength);
            client.postcode = cleaned(part(5), 16);
            // A country written out as a word leaves the code empty but still appears in the
            // address text below.
            client.country = upperCountry(cleaned(part(6), 4));
            std::string address;
            // ";;Main St 5;Berlin;;10115;Germany" becomes three lines: "Main St 5", "10115
            // Berlin", "Germany". PO box and region are not used.
            for (std::string next : {part(2), part(1), cleaned(part(5) + " " + part(3), maxNameLength), part(6)}) {
                // Skips empty parts, and also the lone space that joining a missing postcode and
                // city can leave.
                if (next.find_first_not_of(' ') == std::string::npos)
                    continue;
                address += (address.empty() ? "" : "\n") + next;
            }
            client.address = cleaned(address, maxTextLength, true);
        }
    }
    // Set before finished, which would otherwise report the file as empty.
    if (!sawCard && import.problem == Problem::none)
        import.problem = Problem::notVCard;
    return finished(std::move(import));
}

// Only the first 64 bytes are examined, past a byte order mark and leading blanks. Whatever does
// not start with "begin:vcard" in any letter case goes to the CSV reader, which then names the
// problem.
ClientImport ClientImport::fromFile(std::string_view bytes)
{
    std::string_view start = bytes.substr(0, 64);
    if (start.starts_with("\xEF\xBB\xBF"))
        start.remove_prefix(3);
    const auto first = start.find_first_not_of(" \r\n\t");
    // 11 is the length of "begin:vcard". When there are only blanks, npos is replaced by the size,
    // because substr throws on a position beyond the end.
    const std::string head = foldedForSearch(start.substr(first == std::string_view::npos ? start.size() : first, 11));
    return head == "begin:vcard" ? fromVCard(bytes) : fromCsv(bytes);
}

} // namespace fennick
