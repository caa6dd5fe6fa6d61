#pragma once

#include "core/InvoiceDocument.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fennick {

// What the register lists of a document: the figures the documents screen,
// its totals and the CSV need, so that none of them reads a document's JSON.
// Amounts are whole minor units of the currency (cents; yen; thousandths of a
// dinar), so payments and totals add up exactly.
struct RegisterSummary
{
    std::string id;      // the saved list's id ("invoice-<microseconds>")
    std::string savedAt; // local ISO 8601 time of the last save
    std::string kind;    // "invoice", "estimate", "creditNote" or "correctiveInvoice"
    std::string number;
    std::string client;
    std::string clientVat;
    std::string issueDate; // YYYY-MM-DD
    std::string dueDate;
    std::string currency;
    int digits = 2; // the currency's minor-unit digits
    std::int64_t net = 0;
    std::int64_t tax = 0;
    std::int64_t gross = 0;
    std::string taxPerRate; // "7%=3.50;19%=38.00", ascending rates
    std::string search;     // number, client, line descriptions and notes, case-folded
    // The invoice a credit note or corrective invoice cites; "" for others.
    std::string citesNumber;
    std::string citesDate;

    friend bool operator==(const RegisterSummary &, const RegisterSummary &) = default;
};

// A document as a save writes it: its summary and its stored JSON form.
struct RegisterRecord
{
    RegisterSummary summary;
    std::string data;
};

enum class RegisterState
{
    draft,
    issued,
    cancelled
};

// A document as the register holds it now.
struct RegisterRow : RegisterSummary
{
    RegisterState state = RegisterState::draft;
    std::string issuedAt;   // local ISO 8601 time, for issued documents
    std::string sentDate;   // YYYY-MM-DD, once marked as sent
    std::int64_t paid = 0;  // the payments' sum, in minor units
    std::string lastPaidOn; // the latest payment's date
    // Of an issued invoice: the numbers of the issued credit notes and
    // corrective invoices that cite it ("CN-0001, CN-0002"), or "".
    std::string creditedBy;
    std::string correctedBy;
    std::int64_t credited = 0; // what those credit notes credit, in its currency

    // What is still owed: neither paid nor credited.
    std::int64_t outstanding() const { return gross > paid + credited ? gross - paid - credited : 0; }
    friend bool operator==(const RegisterRow &, const RegisterRow &) = default;
};

// The summary and JSON text of a document (give it a normalised copy).
RegisterRecord registerRecordOf(std::string id, std::string savedAt, const InvoiceDocument &document);

// An amount in whole minor units, rounded half away from zero.
std::int64_t toMinorUnits(double amount, int digits);
// "1234.50" for 123450 with two digits; "-0.05"; "1234" with none.
std::string minorUnitsText(std::int64_t amount, int digits);
// A typed amount ("12.5", "12,50", " 1234 ") in minor units; nothing when it
// is not a plain decimal number or has more decimals than the currency.
std::optional<std::int64_t> parseMinorUnits(std::string_view text, int digits);
// Case-folded text for searching (ICU's full case folding).
std::string foldedForSearch(std::string_view text);

} // namespace fennick
