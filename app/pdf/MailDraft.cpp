/*
 * Builds the recipient, subject and body of the mail that goes out with a document. The fields are
 * first cleaned into plain one-line strings and the total is formatted; two small helpers then
 * choose between wordings, depending on whether a business name and a date are there to fill in.
 * The switch on the document type only supplies the sentences. The greeting line and the business
 * name close every body alike.
 */
#include "MailDraft.h"

#include "DocumentTexts.h"
#include "core/InvoiceDocument.h"
#include "core/IsoDate.h"
#include "core/LocaleFormat.h"
#include "core/Money.h"
#include "core/TaxBreakdown.h"

#include <string_view>

namespace fennick {

namespace {
std::string trimmed(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    // Text of nothing but blanks has no first character to keep, and the length worked out below
    // would be meaningless for it.
    if (first == std::string_view::npos)
        return {};
    // For "  INV-1 " the first kept character is at 2 and the last at 6, so 6 - 2 + 1 = 5
    // characters remain.
    return std::string(text.substr(first, text.find_last_not_of(blanks) - first + 1));
}

// A line break in a name would start a line of its own in the subject.
std::string oneLine(std::string text)
{
    // Each character is replaced one for one, so a "\r\n" inside a name becomes two spaces.
    for (char &c : text) {
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    }
    return text;
}
} // namespace

MailDraft mailDraftOf(const InvoiceDocument &doc)
{
    const DocumentTexts &texts = DocumentTexts::forLanguage(doc.documentLanguage);
    LocaleFormat format(doc.formatLocale);
    // Trimming comes first: a line break at the end disappears instead of turning into a trailing
    // space.
    const std::string number = oneLine(trimmed(doc.invoiceNumber));
    const std::string business = oneLine(trimmed(doc.businessName));
    const std::string total = format.money(doc.currency, computeTotals(doc).total, amountDigits(doc));
    // A date that is not one prints "-" on the page; the mail leaves it out.
    const std::string date = parseIsoDate(doc.dueDate).has_value() ? format.date(doc.dueDate) : std::string();

    MailDraft draft;
    draft.recipient = trimmed(doc.clientEmail);
    // Without a business name the "from" wording would end in nothing, so the translated title and
    // the number stand alone, as in "Invoice INV-0042".
    const auto subject = [&](std::string_view withBusiness, std::string_view title) {
        return business.empty() ? std::string(texts(title)) + " " + number
                                : texts.format(withBusiness, {{"number", number}, {"business", business}});
    };
    // The dated wording needs both a usable date and a sentence that has a place for it.
    const auto sentence = [&](std::string_view withDate, std::string_view withoutDate) {
        return date.empty() || withDate.empty()
                   ? texts.format(withoutDate, {{"number", number}, {"total", total}})
                   : texts.format(withDate, {{"number", number}, {"total", total}, {"date", date}});
    };
    std::string body;
    switch (doc.documentType) {
    case DocumentKind::invoice:
        draft.subject = subject("Invoice {number} from {business}", "Invoice");
        body = sentence("Please find attached invoice {number} for {total}, due on {date}.",
                        "Please find attached invoice {number} for {total}.");
        break;
    case DocumentKind::estimate:
        draft.subject = subject("Estimate {number} from {business}", "Estimate");
        body = sentence("Please find attached estimate {number} for {total}, valid until {date}.",
                        "Please find attached estimate {number} for {total}.");
        break;
    case DocumentKind::correctiveInvoice:
        draft.subject = subject("Corrective invoice {number} from {business}", "Corrective invoice");
        body = sentence("Please find attached corrective invoice {number} for {total}, due on {date}.",
                        "Please find attached corrective invoice {number} for {total}.");
        break;
    case DocumentKind::creditNote:
        draft.subject = subject("Credit note {number} from {business}", "Credit note");
        // The empty first sentence selects the undated wording even when the document has a valid
        // due date.
        body = sentence({}, "Please find attached credit note {number} for {total}.");
        break;
    }
    body += "\n\n";
    body += texts("Kind regards,");
    if (!business.empty())
        body += "\n" + business;
    draft.body = std::move(body);
    return draft;
}

} // namespace fennick
