#pragma once

#include "ReceivedInvoice.h"

#include <optional>
#include <string>
#include <vector>

namespace fennick {

// One thing a received e-invoice gets wrong, as figures and codes rather than
// a sentence, so the page says it in the reader's language.
struct CheckFinding
{
    enum class Kind
    {
        missing,     // a term the norm requires is absent: `term`
        unknownCode, // `code` in `term` is not in the term's code list
        mismatch     // `term` states `stated`, the rule computes `computed`
    };
    Kind kind = Kind::missing;
    std::string rule; // "BR-CO-10", "BR-02", "BR-CL-04", "BR-S-08"
    std::string term; // "BT-106"
    std::string code;
    // For a tax group's figures: the category and the rate ("S", 19).
    std::string taxCategory;
    std::optional<Decimal> taxRate;
    std::optional<Decimal> stated;
    std::optional<Decimal> computed;
};

// The norm's arithmetic (BR-CO-10 to BR-CO-17, each VAT category's base and
// tax), its mandatory terms and the code lists of currency, country,
// document type, VAT category, payment means and unit, recomputed from what the
// file states with exact decimals and the rules' own rounding and
// tolerances. Nothing is corrected; an empty list is a clean invoice.
std::vector<CheckFinding> checkReceivedInvoice(const ReceivedInvoice &invoice);

} // namespace fennick
