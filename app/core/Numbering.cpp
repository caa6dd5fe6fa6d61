/*
 * Counts document numbers up and derives new documents from existing ones. Sources come in by
 * const reference and results go out as new values, so the caller's documents stay as they were.
 * nextDocumentFrom fills a blank document field by field, whereas credit notes, corrective
 * invoices and duplicates start from a normalised copy of the whole source and then override
 * number and dates. The numbering functions all rest on finding the last run of digits.
 * leftToCredit works out what earlier credit notes have left open, and the row-wise creditNoteFrom
 * narrows the whole-invoice credit note to chosen quantities.
 */
#include "Numbering.h"

#include "DocumentJson.h"
#include "IsoDate.h"
#include "NumberText.h"

#include <algorithm>
#include <cmath>

namespace fennick {

namespace {
// The last run of ASCII digits of a number: [begin, end); everything after
// it is the tail. begin == end when it has none.
struct DigitRun
{
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Scans backwards, first over the tail and then over the digits: "2025/17-A" gives begin 5 and end
// 7. Without a digit both loops run down to 0, so end == 0 also means that there is no run.
DigitRun lastDigitRun(std::string_view number)
{
    // Compared by hand because std::isdigit is undefined for the negative char values that
    // non-ASCII text can hold.
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t end = number.size();
    while (end > 0 && !isDigit(number[end - 1]))
        --end;
    std::size_t begin = end;
    while (begin > 0 && isDigit(number[begin - 1]))
        --begin;
    return {begin, end};
}

// Digits compared as numbers: "0100" > "099".
bool digitsLess(std::string_view a, std::string_view b)
{
    // Leading zeros go first, so that a longer rest is a larger number: "0100" becomes "100" and
    // beats "99". A run of zeros becomes empty and sorts lowest.
    const auto significant = [](std::string_view d) {
        const std::size_t first = d.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view() : d.substr(first);
    };
    a = significant(a);
    b = significant(b);
    // At equal length the text order is the numeric order. Nothing is converted to an integer, so
    // long runs cannot overflow.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}
} // namespace

std::string nextDocumentNumber(std::string_view number)
{
    // An empty number is taken as the default one and counted up from there, while text without
    // digits gets the default itself.
    if (number.empty())
        number = defaultInvoiceNumber;
    const DigitRun run = lastDigitRun(number);
    if (run.end == 0)
        return std::string(defaultInvoiceNumber);
    return std::string(number.substr(0, run.begin)) + incrementDigits(number.substr(run.begin, run.end - run.begin)) +
           std::string(number.substr(run.end));
}

std::string freeDocumentNumber(std::string_view number, const std::vector<std::string> &taken)
{
    const auto isTaken = [&](std::string_view n) { return std::find(taken.begin(), taken.end(), n) != taken.end(); };
    if (!isTaken(number))
        return std::string(number);
    const DigitRun run = lastDigitRun(number);
    // head and tail are views into number. For a number without digits the head is empty and the
    // tail is the whole text.
    const std::string_view head = number.substr(0, run.begin);
    const std::string_view tail = number.substr(run.end);
    // highest keeps the shape head + digits + tail throughout, which is what lets its digits be
    // cut out by length alone below.
    std::string highest(number);
    for (const std::string &other : taken) {
        const DigitRun its = lastDigitRun(other);
        if (its.begin == its.end || std::string_view(other).substr(0, its.begin) != head ||
            std::string_view(other).substr(its.end) != tail)
            continue;
        const std::string_view highestDigits =
            std::string_view(highest).substr(head.size(), highest.size() - head.size() - tail.size());
        if (digitsLess(highestDigits, std::string_view(other).substr(its.begin, its.end - its.begin)))
            highest = other;
    }
    // Bounded: each step passes a taken number.
    std::string next = nextDocumentNumber(highest);
    // Needed above all when highest has no digits: next is then the default number, which may
    // itself be taken.
    for (std::size_t i = 0; i <= taken.size() && isTaken(next); ++i)
        next = nextDocumentNumber(next);
    return next;
}

InvoiceDocument nextDocumentFrom(const InvoiceDocument &doc, const Clock &clock)
{
    // Starts blank, so a field not copied here, such as the customer's or the payment reference,
    // is not carried over. A new sender field has to be added to this list.
    InvoiceDocument next;
    next.invoiceNumber = nextDocumentNumber(doc.invoiceNumber);
    next.currency = doc.currency;
    next.businessName = doc.businessName;
    next.businessEmail = doc.businessEmail;
    next.businessPhone = doc.businessPhone;
    next.businessAddress = doc.businessAddress;
    next.businessTaxId = doc.businessTaxId;
    next.paymentInstructions = doc.paymentInstructions;
    // The account is the sender's; the reference belongs to one document.
    next.payeeName = doc.payeeName;
    next.iban = doc.iban;
    next.bic = doc.bic;
    // A sender who sends e-invoices keeps doing so, from the same address.
    next.eInvoice = doc.eInvoice;
    next.businessCountry = doc.businessCountry;
    next.businessPostcode = doc.businessPostcode;
    next.businessCity = doc.businessCity;
    next.businessVatId = doc.businessVatId;
    next.businessRegistrationId = doc.businessRegistrationId;
    next.businessEndpointId = doc.businessEndpointId;
    next.businessEndpointScheme = doc.businessEndpointScheme;
    next.logo = doc.logo;
    next.templateStyle = doc.templateStyle;
    next.accentColor = doc.accentColor;
    // The sender's name for its tax ("VAT", "MwSt.") stays, like its currency;
    // the rates are the new document's own.
    next.taxLabel = doc.taxLabel;
    return makeDocument(std::move(next), clock);
}

InvoiceDocument creditNoteFrom(const InvoiceDocument &invoice, std::string_view lastCreditNote, const Clock &clock)
{
    InvoiceDocument credit = normalisedCopy(invoice, clock);
    credit.documentType = DocumentKind::creditNote;
    credit.invoiceNumber =
        lastCreditNote.empty() ? std::string(defaultCreditNoteNumber) : nextDocumentNumber(lastCreditNote);
    // Read from invoice, not from credit, whose own number has just been replaced.
    credit.precedingInvoiceNumber = invoice.invoiceNumber;
    credit.precedingInvoiceDate = invoice.issueDate;
    credit.issueDate = todayIsoDate(clock);
    credit.dueDate = credit.issueDate;
    // The payment reference named the invoice; the credit note is paid back
    // under its own number.
    credit.paymentReference.clear();
    return credit;
}

InvoiceDocument creditNoteFrom(const InvoiceDocument &invoice, std::string_view lastCreditNote, const Clock &clock,
                               const std::vector<CreditedRow> &rows)
{
    // row.index is applied to the items of this normalised copy, so it fits only while the copy
    // keeps the invoice's rows in their order.
    InvoiceDocument credit = creditNoteFrom(invoice, lastCreditNote, clock);
    std::vector<LineItem> credited;
    for (std::size_t i = 0; i < credit.items.size(); ++i) {
        double qty = 0;
        for (const CreditedRow &row : rows) {
            // A later entry for the same row replaces an earlier one instead of adding to it: 1
            // and then 2 of 5 credits 2. Asking for 8 of 5 credits 5, and NaN or infinity is
            // ignored.
            if (row.index == i && std::isfinite(row.qty) && row.qty > 0)
                qty = std::min(row.qty, credit.items[i].qty);
        }
        if (qty > 0) {
            credited.push_back(credit.items[i]);
            credited.back().qty = qty;
        }
    }
    credit.items = credited.empty() ? std::vector<LineItem>{LineItem{}} : std::move(credited);
    return credit;
}

InvoiceDocument leftToCredit(const InvoiceDocument &invoice, const std::vector<InvoiceDocument> &creditNotes)
{
    InvoiceDocument left = invoice;
    for (const InvoiceDocument &note : creditNotes) {
        // Fresh for each note, so several notes can reduce the same row, while two alike rows in
        // one note use up two rows of the invoice.
        std::vector<bool> matched(invoice.items.size(), false);
        for (const LineItem &credited : note.items) {
            for (std::size_t i = 0; i < invoice.items.size(); ++i) {
                // With the quantity made equal, the comparison covers all the rest of the row.
                LineItem alike = invoice.items[i];
                alike.qty = credited.qty;
                if (matched[i] || !(alike == credited))
                    continue;
                matched[i] = true;
                // Stops at zero: notes of 3 and 4 against a row of 5 leave 0, not -2.
                left.items[i].qty = std::max(0.0, left.items[i].qty - credited.qty);
                break;
            }
        }
    }
    return left;
}

InvoiceDocument correctiveInvoiceFrom(const InvoiceDocument &invoice, std::string number, const Clock &clock)
{
    InvoiceDocument corrective = normalisedCopy(invoice, clock);
    corrective.documentType = DocumentKind::correctiveInvoice;
    corrective.invoiceNumber = std::move(number);
    corrective.precedingInvoiceNumber = invoice.invoiceNumber;
    corrective.precedingInvoiceDate = invoice.issueDate;
    corrective.issueDate = todayIsoDate(clock);
    const auto issued = parseIsoDate(invoice.issueDate);
    const auto due = parseIsoDate(invoice.dueDate);
    const auto today = parseIsoDate(corrective.issueDate);
    // Carries the payment term over in days: issued on 1 March and due on 15 March becomes 14 days
    // from today. An unreadable date or a due date before the issue date falls back to the usual
    // term.
    if (issued && due && today && issued->toDays() <= due->toDays())
        corrective.dueDate = formatIsoDate(today->plusDays(int(due->toDays() - issued->toDays())));
    else
        corrective.dueDate = dueDateFor(corrective.issueDate, clock);
    // The payment reference named the invoice it replaces.
    corrective.paymentReference.clear();
    return corrective;
}

InvoiceDocument duplicateDocument(const InvoiceDocument &doc, const Clock &clock)
{
    InvoiceDocument copy = normalisedCopy(doc, clock);
    // Only counts up; whether the number is already in use is for the caller to find out, for
    // instance with freeDocumentNumber.
    copy.invoiceNumber = nextDocumentNumber(copy.invoiceNumber);
    copy.issueDate = todayIsoDate(clock);
    copy.dueDate = dueDateFor(copy.issueDate, clock);
    return copy;
}

} // namespace fennick
