/*
 * Builds euro invoices, changes a detail or two in each, and pins what EpcQrPayload::forDocument
 * returns: the exact text in the first test, only whether there is a text in the second. Both
 * tests are tables whose rows hold a function that edits a fresh invoice from euroInvoice, so no
 * row sees another's changes. The texts are compared byte by byte, which fixes the field order,
 * the empty fields and the places where long names and references are cut.
 */
#include "core/EpcQrPayload.h"
#include "TestClock.h"

#include <functional>
#include <gtest/gtest.h>

using namespace fennick;

namespace {
// The base invoice for the rows of both tables. Its one item has quantity 1, so the price passed
// in is also the amount in the payload. BIC, payee name and payment reference are not set here, so
// a row sees the fallbacks (business name, invoice number) unless it fills them in.
InvoiceDocument euroInvoice(double total)
{
    const FixedClock clock(test::pinnedNow());
    InvoiceDocument doc = makeDocument({.invoiceNumber = "RE-2025-017", .currency = "EUR"}, clock);
    doc.businessName = "Atelier Zoë";
    doc.iban = "DE89370400440532013000";
    doc.items = {{"Work", 1, total}};
    return doc;
}
// Takes a string because std::string(n, c) can repeat only a single char, while the euro sign, é
// and the emoji take several bytes each in UTF-8.
std::string repeat(std::string_view piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}
} // namespace

TEST(EpcQrPayload, DocumentsGiveTheExpectedBytes)
{
    // These four lines start each expected text. The BIC line follows, empty where none is given,
    // then name, IBAN, amount, two empty lines and the reference.
    const std::string head = "BCD\n002\n1\nSCT\n";
    const std::string iban = "DE89370400440532013000";
    const struct
    {
        const char *what;
        std::function<void(InvoiceDocument &)> change;
        double total;
        std::string expected;
    } cases[] = {
        {"accents, the smallest total, the number as reference", [](auto &) {}, 0.01,
         head + "\nAtelier Zoë\n" + iban + "\nEUR0.01\n\n\nRE-2025-017"},
        {"a large total, a payee name and a reference of its own",
         [](auto &d) {
             // The payee name wins over the business name set in euroInvoice, and blanks at both
             // ends are dropped.
             d.payeeName = "  Zoë Dubois-Lefèvre ";
             d.paymentReference = " Facture 17 / Café ";
         },
         1234567.89, head + "\nZoë Dubois-Lefèvre\n" + iban + "\nEUR1234567.89\n\n\nFacture 17 / Café"},
        {"a name of 75 characters is cut after the 70th, a two-byte one",
         [](auto &d) { d.businessName = std::string(69, 'a') + "\u00e9bcdef"; }, 12.3,
         head + "\n" + std::string(69, 'a') + "\u00e9\n" + iban + "\nEUR12.30\n\n\nRE-2025-017"},
        {"a cut through four-byte characters keeps them whole",
         [](auto &d) { d.businessName = std::string(68, 'a') + repeat("\U0001F600", 4); }, 1,
         head + "\n" + std::string(68, 'a') + repeat("\U0001F600", 2) + "\n" + iban + "\nEUR1.00\n\n\nRE-2025-017"},
        {"a reference of 141 characters loses the last",
         [](auto &d) { d.paymentReference = std::string(130, 'x') + "Überweisung"; }, 99.99,
         head + "\nAtelier Zoë\n" + iban + "\nEUR99.99\n\n\n" + std::string(130, 'x') + "Überweisun"},
        {"a cut leaves no blank at the end of the field", [](auto &d) { d.businessName = std::string(69, 'a') + " b"; },
         5, head + "\n" + std::string(69, 'a') + "\n" + iban + "\nEUR5.00\n\n\nRE-2025-017"},
        {"line breaks in a field become blanks and shift no field",
         [](auto &d) {
             d.payeeName = "Zoë\nDubois";
             // Each control character becomes one blank, so \r\n leaves two blanks and the tab
             // one.
             d.paymentReference = "Line one\r\nline two\t!";
         },
         7.5, head + "\nZoë Dubois\n" + iban + "\nEUR7.50\n\n\nLine one  line two !"},
        {"a BIC and an IBAN with blanks and lower case come in their electronic forms",
         [](auto &d) {
             d.iban = "de89 3704 0044 0532 0130 00";
             d.bic = "cobadeffxxx";
         },
         10, head + "COBADEFFXXX\nAtelier Zoë\n" + iban + "\nEUR10.00\n\n\nRE-2025-017"},
        {"the whole payload stays within 331 bytes: the reference gives way",
         [](auto &d) {
             // With 36 bytes of fixed text and separators, the 22 of the IBAN and the 7 of
             // EUR0.01, subtracted from 331 together with this name's 210, 56 bytes would remain.
             d.businessName = repeat("\u20ac", 70);      // 210 bytes
             d.paymentReference = repeat("\u00e9", 140); // 280 bytes
         },
         0.01, head + "\n" + repeat("\u20ac", 70) + "\n" + iban + "\nEUR0.01\n\n\n" + repeat("\u00e9", 36)},
    };
    for (const auto &c : cases) {
        InvoiceDocument doc = euroInvoice(c.total);
        c.change(doc);
        const std::optional<std::string> payload = EpcQrPayload::forDocument(doc);
        // Stops the test here on an empty result, since the next lines dereference the optional.
        ASSERT_TRUE(payload) << c.what;
        EXPECT_EQ(*payload, c.expected) << c.what;
        EXPECT_LE(payload->size(), EpcQrPayload::maxBytes) << c.what;
    }
}

TEST(EpcQrPayload, OnlyValidEuroTransfersInRangeGetACode)
{
    const struct
    {
        const char *what;
        std::function<void(InvoiceDocument &)> change;
        double total;
        bool hasCode;
    } cases[] = {
        {"the largest total", [](auto &) {}, 999999999.99, true},
        {"a total above it", [](auto &) {}, 1000000000, false},
        {"a zero total", [](auto &) {}, 0, false},
        {"US dollars", [](auto &d) { d.currency = "USD"; }, 10, false},
        {"a credit note (owed to the client)", [](auto &d) { d.documentType = DocumentKind::creditNote; }, 10, false},
        {"no IBAN", [](auto &d) { d.iban = ""; }, 10, false},
        {"an IBAN with wrong check digits", [](auto &d) { d.iban = "DE88370400440532013000"; }, 10, false},
        {"a BIC that is not one", [](auto &d) { d.bic = "COBADE"; }, 10, false},
        {"no payee name at all", [](auto &d) { d.businessName = " \n "; }, 10, false},
        {"the payee name stands in for a blank business name",
         [](auto &d) {
             // Only an empty business name is tried here; the row before shows that blanks and a
             // line break count as no name either.
             d.businessName = "";
             d.payeeName = "Zoë";
         },
         10, true},
    };
    for (const auto &c : cases) {
        InvoiceDocument doc = euroInvoice(c.total);
        c.change(doc);
        EXPECT_EQ(EpcQrPayload::forDocument(doc).has_value(), c.hasCode) << c.what;
    }
}
