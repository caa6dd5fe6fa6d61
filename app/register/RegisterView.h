#pragma once

#include "DocumentStatus.h"
#include "RegisterRecord.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fennick {

// What the documents screen asks of the register: a search, a status, a year
// of issue and a client (each optional), and an order.
struct RegisterFilter
{
    std::string search; // every word must occur in number, client, descriptions or notes
    std::optional<DocumentStatus> status;
    int year = 0;       // of the issue date; 0: any
    std::string client; // the exact client name; "": any

    friend bool operator==(const RegisterFilter &, const RegisterFilter &) = default;
};

enum class RegisterColumn
{
    number,
    client,
    issueDate,
    dueDate,
    total,
    currency,
    status,
    link // the invoice a document cites, or the documents that cite it
};

struct RegisterSort
{
    RegisterColumn column = RegisterColumn::issueDate;
    bool descending = true; // newest first
};

// One currency's sums over the documents in view.
struct CurrencyTotals
{
    std::string currency;
    int digits = 2;
    std::int64_t net = 0;
    std::int64_t tax = 0;
    std::int64_t gross = 0;
    std::int64_t outstanding = 0; // of issued invoices, cancelled ones left out, credit notes taken off
    int documents = 0;
};

// The rows a filter lets through, in order, with their totals per currency
// (currencies in alphabetical order). The totals count invoices and
// corrective invoices less credit notes, not estimates, and leave cancelled
// and corrected ones out. Ties of the order fall back to
// the later save first.
struct RegisterView
{
    std::vector<std::size_t> shown; // indices into the rows
    std::vector<CurrencyTotals> totals;

    static RegisterView make(const std::vector<RegisterRow> &rows, const RegisterFilter &filter,
                             const RegisterSort &sort, std::string_view todayIso);
};

// The years of issue and the clients the rows hold, for the filters: years
// newest first, clients in alphabetical order.
std::vector<int> issueYears(const std::vector<RegisterRow> &rows);
std::vector<std::string> clientNames(const std::vector<RegisterRow> &rows);

} // namespace fennick
