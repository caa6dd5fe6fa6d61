// The mail that carries a document: which sentence each kind of document
// gets, and what becomes of missing or odd fields.
#include "pdf/MailDraft.h"
#include "TestClock.h"
#include "core/DocumentJson.h"

#include <functional>
#include <gtest/gtest.h>

using namespace fennick;

// Runs one table of cases through the same path: a small base invoice is built, the row's callable
// alters it, normalisedCopy cleans it, and mailDraftOf turns the result into a recipient, a
// subject and a body. The three strings are compared whole, so wording, punctuation and line
// breaks all count. The base document is rebuilt for each row, so no change leaks into the next.
// Failures carry the row's label, as the loop goes on after a mismatch.
TEST(MailDraft, EachKindItsSentenceAndMissingFieldsLeftOut)
{
    const FixedClock clock(test::pinnedNow());
    const struct
    {
        const char *what;
        std::function<void(InvoiceDocument &)> change;
        std::string recipient, subject, body;
    } cases[] = {
        {"an invoice", [](InvoiceDocument &) {}, "ap@acme.example", "Invoice INV-0042 from Northstar Studio",
         "Please find attached invoice INV-0042 for $200.00, due on Mar 29, 2025.\n\nKind regards,\nNorthstar Studio"},
        {"an estimate", [](InvoiceDocument &doc) { doc.documentType = DocumentKind::estimate; }, "ap@acme.example",
         "Estimate INV-0042 from Northstar Studio",
         "Please find attached estimate INV-0042 for $200.00, valid until Mar 29, 2025.\n\nKind regards,\n"
         "Northstar Studio"},
        {"a credit note", [](InvoiceDocument &doc) { doc.documentType = DocumentKind::creditNote; }, "ap@acme.example",
         "Credit note INV-0042 from Northstar Studio",
         "Please find attached credit note INV-0042 for $200.00.\n\nKind regards,\nNorthstar Studio"},
        {"a corrective invoice", [](InvoiceDocument &doc) { doc.documentType = DocumentKind::correctiveInvoice; },
         "ap@acme.example", "Corrective invoice INV-0042 from Northstar Studio",
         "Please find attached corrective invoice INV-0042 for $200.00, due on Mar 29, 2025.\n\nKind regards,\n"
         "Northstar Studio"},
        {"no business name, no client address",
         [](InvoiceDocument &doc) {
             // A name of blanks counts as no name: the subject loses its "from" part, and the body
             // stops at "Kind regards," with no empty line after it.
             doc.businessName = "  ";
             doc.clientEmail = "";
         },
         "", "Invoice INV-0042",
         "Please find attached invoice INV-0042 for $200.00, due on Mar 29, 2025.\n\nKind regards,"},
        {"a name over two lines, blanks around the address",
         [](InvoiceDocument &doc) {
             // The line break inside the name has to become one space, which keeps the subject on
             // a single line.
             doc.businessName = " Northstar\nStudio ";
             doc.clientEmail = " ap@acme.example ";
         },
         "ap@acme.example", "Invoice INV-0042 from Northstar Studio",
         "Please find attached invoice INV-0042 for $200.00, due on Mar 29, 2025.\n\nKind regards,\nNorthstar Studio"},
        {"yen in Japanese",
         [](InvoiceDocument &doc) {
             // Two at 100 gives ￥200 without decimals, where the dollar rows show $200.00.
             doc.currency = "JPY";
             doc.documentLanguage = "ja";
             doc.formatLocale = "ja-JP";
         },
         "ap@acme.example", "Northstar Studioより請求書 INV-0042",
         "請求書 INV-0042（￥200、お支払期限 2025/03/29）を添付いたします。\n\nよろしくお願いいたします。\nNorthstar "
         "Studio"},
    };
    for (const auto &c : cases) {
        // No due date is given here, so the Mar 29, 2025 in the expected texts rests on the pinned
        // clock.
        InvoiceDocument doc = makeDocument(
            {.invoiceNumber = "INV-0042", .businessName = "Northstar Studio", .clientEmail = "ap@acme.example"}, clock);
        doc.items = {{"Work", 2, 100}};
        // The change comes before normalisedCopy, so odd values take the same cleaning as the rest
        // of the document.
        c.change(doc);
        const MailDraft draft = mailDraftOf(normalisedCopy(doc, clock));
        EXPECT_EQ(draft.recipient, c.recipient) << c.what;
        EXPECT_EQ(draft.subject, c.subject) << c.what;
        EXPECT_EQ(draft.body, c.body) << c.what;
    }
}
