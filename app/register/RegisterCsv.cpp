/*
 * Writes register rows as CSV text, one line for each index given and in that order. Status and
 * outstanding amount are worked out while writing, so the result depends on the day passed in.
 * Texts go through a quoting helper; amounts are written directly.
 */
#include "RegisterCsv.h"

#include "DocumentStatus.h"

#include <numeric>

namespace fennick {

namespace {
void field(std::string &out, std::string_view text, bool asText)
{
    std::string value;
    // Spreadsheets take a text that begins with one of these as a formula, so "=1+2" is written as
    // "'=1+2". Only the fields passed with asText get the apostrophe.
    if (asText && !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
        value = '\'';
    value += text;
    if (value.find_first_of(",\"\r\n") == std::string::npos) {
        out += value;
        return;
    }
    out += '"';
    // Inside quotes a quote is doubled: 5" pipe becomes "5"" pipe".
    for (const char c : value) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}
} // namespace

std::string registerCsv(const std::vector<RegisterRow> &rows, const std::vector<std::size_t> &shown,
                        std::string_view todayIso)
{
    std::string out = "number,kind,issue date,due date,client,client VAT identifier,currency,net,tax per rate,gross,"
                      "paid,outstanding,status,paid date\r\n";
    out.reserve(out.size() + shown.size() * 160);
    for (const std::size_t i : shown) {
        // Not range-checked: each index in shown must be below rows.size().
        const RegisterRow &row = rows[i];
        const DocumentStatus status = statusOf(row, todayIso);
        // Amounts are whole minor units; with 2 digits, 125050 stands for 1250.50.
        const auto money = [&](std::int64_t amount) { return minorUnitsText(amount, row.digits); };
        field(out, row.number, true);
        out += ',';
        field(out, row.kind, false);
        out += ',';
        field(out, row.issueDate, false);
        out += ',';
        field(out, row.dueDate, false);
        out += ',';
        field(out, row.client, true);
        out += ',';
        field(out, row.clientVat, true);
        out += ',';
        field(out, row.currency, false);
        out += ',';
        out += money(row.net);
        out += ',';
        field(out, row.taxPerRate, false);
        out += ',';
        out += money(row.gross);
        out += ',';
        out += money(row.paid);
        out += ',';
        // Drafts and cancelled documents show 0, as nothing is owed on them.
        out += money(row.state == RegisterState::issued ? row.outstanding() : 0);
        out += ',';
        out += statusText(status);
        out += ',';
        // The comma before is written in any case, so each line keeps the header's 14 columns.
        if (status == DocumentStatus::paid)
            out += row.lastPaidOn;
        out += "\r\n";
    }
    return out;
}

std::string registerCsv(const std::vector<RegisterRow> &rows, std::string_view todayIso)
{
    // Three rows give the indexes 0, 1, 2, so the rows are written in their own order.
    std::vector<std::size_t> all(rows.size());
    std::iota(all.begin(), all.end(), std::size_t(0));
    return registerCsv(rows, all, todayIso);
}

} // namespace fennick
