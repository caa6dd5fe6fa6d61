#include "Numbering.h"

#include "DocumentJson.h"
#include "IsoDate.h"
#include "NumberText.h"

#include <algorithm>
#include <cmath>

namespace fennick {

std::string nextDocumentNumber(std::string_view number)
{
    if (number.empty())
        number = defaultInvoiceNumber;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // The last run of ASCII digits; everything after it is the tail.
    std::size_t end = number.size();
    while (end > 0 && !isDigit(number[end - 1]))
        --end;
    if (end == 0)
        return std::string(defaultInvoiceNumber);
    std::size_t begin = end;
    while (begin > 0 && isDigit(number[begin - 1]))
        --begin;
    return std::string(number.substr(0, begin)) + incrementDigits(number.substr(begin, end - begin)) +
           std::string(number.substr(end));
}

InvoiceDocument nextDocumentFrom(const InvoiceDocument &doc, const Clock &clock)
{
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
    InvoiceDocument credit = creditNoteFrom(invoice, lastCreditNote, clock);
    std::vector<LineItem> credited;
    for (std::size_t i = 0; i < credit.items.size(); ++i) {
        double qty = 0;
        for (const CreditedRow &row : rows) {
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
    copy.invoiceNumber = nextDocumentNumber(copy.invoiceNumber);
    copy.issueDate = todayIsoDate(clock);
    copy.dueDate = dueDateFor(copy.issueDate, clock);
    return copy;
}

} // namespace fennick
