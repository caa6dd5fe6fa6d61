/*
 * Decides whether an invoice can go out, by listing what is wrong with its fields and then
 * applying the rules of special formats. fieldIssues collects every problem it finds, in a fixed
 * order, while validateDocument reports just one: the first field issue, else the Swiss QR-bill's,
 * else the e-invoice's. The order of the checks is therefore also the order in which a user gets
 * to see them.
 */
#include "Validation.h"

#include "Bic.h"
#include "EInvoiceFields.h"
#include "EInvoiceValidation.h"
#include "Iban.h"
#include "SwissQrValidation.h"
#include "UnicodeText.h"

#include <algorithm>

namespace fennick {

namespace {
// Spelled out rather than left to std::isalnum, whose answer depends on the locale and which must
// not be given a negative char.
bool isAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isLocalPartChar(char c)
{
    // Dots are allowed anywhere in the local part, even doubled or at its ends; quoted local parts
    // are not covered.
    static constexpr std::string_view extra = ".!#$%&'*+/=?^_`{|}~-";
    return isAsciiAlnum(c) || extra.find(c) != std::string_view::npos;
}

// A domain label: 1 to 63 letters, digits or hyphens, starting and ending with
// a letter or digit.
bool isDomainLabel(std::string_view label)
{
    if (label.empty() || label.size() > 63)
        return false;
    if (!isAsciiAlnum(label.front()) || !isAsciiAlnum(label.back()))
        return false;
    return std::all_of(label.begin(), label.end(), [](char c) { return isAsciiAlnum(c) || c == '-'; });
}
} // namespace

// Splits at the first "@" and checks the domain label by label. A second "@" ends up in a label
// and fails there. A domain without a dot is accepted, so "me@localhost" passes.
bool isValidEmail(std::string_view text)
{
    const std::size_t at = text.find('@');
    if (at == std::string_view::npos || at == 0)
        return false;
    const std::string_view local = text.substr(0, at);
    if (!std::all_of(local.begin(), local.end(), isLocalPartChar))
        return false;
    std::string_view domain = text.substr(at + 1);
    while (true) {
        const std::size_t dot = domain.find('.');
        // Without a dot, substr(0, npos) takes the whole rest as the last label. "a@b." leaves an
        // empty label after its dot and is refused.
        if (!isDomainLabel(domain.substr(0, dot)))
            return false;
        if (dot == std::string_view::npos)
            return true;
        domain.remove_prefix(dot + 1);
    }
}

std::vector<ValidationIssue> fieldIssues(const InvoiceDocument &doc)
{
    std::vector<ValidationIssue> issues;
    const auto add = [&issues](std::string field, std::string message) {
        issues.push_back({std::move(field), std::move(message)});
    };
    if (isBlank(doc.invoiceNumber))
        add("invoiceNumber", "Add a document number.");
    if (isBlank(doc.businessName))
        add("businessName", "Add your business name.");
    if (isBlank(doc.clientName))
        add("clientName", "Add the client name.");
    // The addresses are optional, but a text of blanks alone is not empty and fails the format
    // check.
    if (!doc.businessEmail.empty() && !isValidEmail(doc.businessEmail))
        add("businessEmail", "Check the email address format.");
    if (!doc.clientEmail.empty() && !isValidEmail(doc.clientEmail))
        add("clientEmail", "Check the email address format.");
    // Byte order is code-unit order for the ASCII texts that dates are.
    if (!doc.issueDate.empty() && !doc.dueDate.empty() && doc.dueDate < doc.issueDate)
        add("dueDate", "Due date cannot be before the issue date.");
    // True when exactly one of the two days is given; leaving out both is fine.
    if (doc.servicePeriodStart.empty() != doc.servicePeriodEnd.empty())
        add(doc.servicePeriodStart.empty() ? "servicePeriodStart" : "servicePeriodEnd",
            "Give the service period both its first and its last day.");
    if (doc.servicePeriodEnd < doc.servicePeriodStart)
        add("servicePeriodEnd", "The service period cannot end before it starts.");
    // A credit note or corrective invoice stands for an issued invoice, which
    // it must name: tax rules forbid editing the invoice itself.
    if (isCreditNote(doc)) {
        if (isBlank(doc.precedingInvoiceNumber))
            add("precedingInvoiceNumber", "Add the number of the invoice this credit note credits.");
        if (doc.precedingInvoiceDate.empty())
            add("precedingInvoiceDate", "Add the date of the invoice this credit note credits.");
        // With the preceding date missing this stays silent, as no text sorts before an empty one,
        // so the missing date is reported only once.
        if (!doc.issueDate.empty() && doc.issueDate < doc.precedingInvoiceDate)
            add("precedingInvoiceDate", "The credited invoice cannot be dated after its credit note.");
    } else if (isCorrectiveInvoice(doc)) {
        if (isBlank(doc.precedingInvoiceNumber))
            add("precedingInvoiceNumber", "Add the number of the invoice this corrective invoice replaces.");
        if (doc.precedingInvoiceDate.empty())
            add("precedingInvoiceDate", "Add the date of the invoice this corrective invoice replaces.");
        if (!doc.issueDate.empty() && doc.issueDate < doc.precedingInvoiceDate)
            add("precedingInvoiceDate", "The corrected invoice cannot be dated after its corrective invoice.");
    }
    const bool hasBillableRow = std::any_of(doc.items.begin(), doc.items.end(), [](const LineItem &item) {
        // Both conditions must hold for the same row: a described row with quantity 0 and a blank
        // one with quantity 5 do not add up to a billable row.
        return !isBlank(item.description) && item.qty > 0;
    });
    if (!hasBillableRow)
        add("items", "Add at least one invoice item with a description and quantity.");
    // A blank IBAN is no issue at this point; validateSwissQrBill asks for one where the QR-bill
    // needs it.
    if (!isBlank(doc.iban)) {
        switch (Iban::check(doc.iban)) {
        case Iban::Problem::none:
            break;
        case Iban::Problem::unknownCountry:
            add("iban", "Check the IBAN: it must start with a known country code.");
            break;
        case Iban::Problem::wrongLength:
            add("iban", "Check the IBAN: it has the wrong length for its country.");
            break;
        case Iban::Problem::badCharacters:
            add("iban", "Check the IBAN: it has letters or symbols where digits belong.");
            break;
        case Iban::Problem::checkDigits:
            add("iban", "Check the IBAN: its check digits do not match.");
            break;
        }
    }
    if (!isBlank(doc.bic) && !Bic::isValid(doc.bic))
        add("bic", "Check the BIC: it has 8 or 11 letters and digits.");
    return issues;
}

// Field issues win over those of the formats: a document without a number that is also on the
// wrong paper is reported for its number. The format checks run only when the list is empty, so
// they can count on the fields tested above.
std::optional<ValidationIssue> validateDocument(const InvoiceDocument &doc)
{
    std::vector<ValidationIssue> issues = fieldIssues(doc);
    if (!issues.empty())
        return std::move(issues.front());
    // An invoice that is both a QR-bill and an e-invoice has to pass this check before the
    // e-invoice rules are tried.
    if (std::optional<ValidationIssue> issue = validateSwissQrBill(doc))
        return issue;
    if (isEInvoice(doc))
        return validateEInvoice(doc);
    return std::nullopt;
}

} // namespace fennick
