/*
 * Turns a list of register rows into what a documents list shows. make runs in three passes: it
 * filters the rows, sorts the indices of those that passed, then sums the same rows per currency,
 * so the totals follow the filter but not the order. The result holds indices, not rows, so it is
 * meaningful only while the caller's vector stays as it was. The two functions at the end collect
 * distinct values from the rows that can be given back to make as filters.
 */
#include "RegisterView.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>

namespace fennick {

namespace {
// Splits at blanks, tabs and newlines without yielding empty words. For "ab  cd" it takes "ab" at
// 0, finds an empty stretch at 3 and skips it, then takes "cd" from 4 to the end.
std::vector<std::string> words(const std::string &folded)
{
    std::vector<std::string> found;
    std::size_t start = 0;
    while (start < folded.size()) {
        // With no separator left the search gives npos; the clamp to the size makes the last word
        // end there and keeps end + 1 from wrapping round to 0.
        const std::size_t end = std::min(folded.find_first_of(" \t\n", start), folded.size());
        if (end > start)
            found.push_back(folded.substr(start, end - start));
        start = end + 1;
    }
    return found;
}

// Reads the first four characters: "2024-05-01" gives 2024. Text that is shorter, or does not
// start with a number, leaves 0, which the callers treat as no year.
int yearOf(const std::string &isoDate)
{
    int year = 0;
    if (isoDate.size() >= 4)
        std::from_chars(isoDate.data(), isoDate.data() + 4, year);
    return year;
}

// The first of the three that is set, or an empty string for a row without a link, which therefore
// sorts first in ascending order. The reference points into the row.
const std::string &linkKey(const RegisterRow &row)
{
    return !row.citesNumber.empty() ? row.citesNumber : !row.correctedBy.empty() ? row.correctedBy : row.creditedBy;
}
} // namespace

RegisterView RegisterView::make(const std::vector<RegisterRow> &rows, const RegisterFilter &filter,
                                const RegisterSort &sort, std::string_view todayIso)
{
    RegisterView view;
    const std::vector<std::string> terms = words(foldedForSearch(filter.search));
    std::vector<DocumentStatus> statuses(rows.size());
    view.shown.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RegisterRow &row = rows[i];
        // Stored under the row's own index, before any filter can skip the row, because the
        // comparison below looks statuses up by that index.
        statuses[i] = statusOf(row, todayIso);
        if (filter.status && statuses[i] != *filter.status)
            continue;
        if (filter.year && yearOf(row.issueDate) != filter.year)
            continue;
        if (!filter.client.empty() && row.client != filter.client)
            continue;
        // Words may occur in any order and inside longer words. A blank search has no terms, and
        // all_of over nothing is true, so it lets every row through.
        if (!std::all_of(terms.begin(), terms.end(),
                         [&](const std::string &term) { return row.search.find(term) != std::string::npos; }))
            continue;
        view.shown.push_back(i);
    }
    const auto less = [&](std::size_t a, std::size_t b) {
        const RegisterRow &x = rows[a];
        const RegisterRow &y = rows[b];
        int order = 0;
        switch (sort.column) {
        case RegisterColumn::number:
            order = x.number.compare(y.number);
            break;
        case RegisterColumn::client:
            order = x.client.compare(y.client);
            break;
        case RegisterColumn::issueDate:
            order = x.issueDate.compare(y.issueDate);
            break;
        case RegisterColumn::dueDate:
            order = x.dueDate.compare(y.dueDate);
            break;
        case RegisterColumn::total:
            // Compared rather than subtracted, since the difference of two 64-bit amounts need not
            // fit an int.
            order = x.gross < y.gross ? -1 : x.gross > y.gross ? 1 : 0;
            break;
        case RegisterColumn::currency:
            order = x.currency.compare(y.currency);
            break;
        case RegisterColumn::status:
            order = int(statuses[a]) - int(statuses[b]);
            break;
        case RegisterColumn::link:
            order = linkKey(x).compare(linkKey(y));
            break;
        }
        // Descending turns round the column's order only; rows that tie on the column show the
        // later save first in both directions.
        if (order != 0)
            return sort.descending ? order > 0 : order < 0;
        return x.savedAt > y.savedAt;
    };
    std::stable_sort(view.shown.begin(), view.shown.end(), less);

    std::map<std::string, CurrencyTotals> totals;
    for (const std::size_t i : view.shown) {
        const RegisterRow &row = rows[i];
        // A corrective invoice stands in for the invoice it corrects; a
        // credit note takes off what it credits.
        const bool invoice = row.kind == "invoice" || row.kind == "correctiveInvoice";
        const bool credit = row.kind == "creditNote";
        if ((!invoice && !credit) || row.state == RegisterState::cancelled || !row.correctedBy.empty())
            continue;
        // The first document of a currency creates its entry with zero sums. An invoice of net
        // 10000 and a credit note of 3000 leave net 7000 and a count of 2.
        CurrencyTotals &sum = totals[row.currency];
        sum.currency = row.currency;
        sum.digits = row.digits;
        const std::int64_t sign = credit ? -1 : 1;
        sum.net += sign * row.net;
        sum.tax += sign * row.tax;
        sum.gross += sign * row.gross;
        if (invoice && row.state == RegisterState::issued)
            sum.outstanding += row.outstanding();
        ++sum.documents;
    }
    // The map is sorted by its key, which gives the currencies their order. The sums are moved
    // out, so the map is not to be read afterwards.
    for (auto &[currency, sum] : totals)
        view.totals.push_back(std::move(sum));
    return view;
}

std::vector<int> issueYears(const std::vector<RegisterRow> &rows)
{
    std::set<int, std::greater<>> years;
    for (const RegisterRow &row : rows) {
        // A year of 0 is dropped: as a filter it would mean any year.
        if (const int year = yearOf(row.issueDate))
            years.insert(year);
    }
    return {years.begin(), years.end()};
}

std::vector<std::string> clientNames(const std::vector<RegisterRow> &rows)
{
    std::set<std::string> names;
    for (const RegisterRow &row : rows) {
        // Empty names are dropped for the same reason: an empty client filter lets all rows
        // through.
        if (!row.client.empty())
            names.insert(row.client);
    }
    return {names.begin(), names.end()};
}

} // namespace fennick
