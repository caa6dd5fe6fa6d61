/*
 * Checks which problem, if any, is reported for a document that is about to be used. A table holds
 * small changes to an otherwise valid sample, and the result is compared by field name and
 * message, or with nullopt when the document passes. One problem is returned at a time, so cases
 * with two faults fix the order of the checks. Business comes before client, rows before the IBAN,
 * and the IBAN before the BIC.
 */
#include "core/Validation.h"
#include "TestClock.h"
#include "core/SampleDocument.h"

#include <functional>
#include <gtest/gtest.h>

using namespace fennick;

TEST(Validation, FirstFailingCheckWins)
{
    const FixedClock clock(test::pinnedNow());
    struct Case
    {
        const char *what;
        // The change edits the sample in place, so a case states just what differs from a valid
        // document.
        std::function<void(InvoiceDocument &)> change;
        std::optional<ValidationIssue> issue;
    };
    const ValidationIssue badEmail{"", "Check the email address format."};
    // The two address fields share one message, so this helper varies the field name alone. The
    // message is compared too, and a change of its wording has to be made here as well.
    const auto email = [&](const char *field) { return ValidationIssue{field, badEmail.message}; };
    const Case cases[] = {
        {"the sample passes", [](auto &) {}, std::nullopt},
        {"blank number", [](auto &d) { d.invoiceNumber = "  "; },
         ValidationIssue{"invoiceNumber", "Add a document number."}},
        {"number with a blank", [](auto &d) { d.invoiceNumber = "INV 1"; }, std::nullopt},
        {"number of a BOM", [](auto &d) { d.invoiceNumber = "\ufeff"; },
         ValidationIssue{"invoiceNumber", "Add a document number."}},
        {"no business",
         [](auto &d) {
             // Both names are blank here and the business one is expected. The no-break space also
             // shows that blank covers more than the ASCII space.
             d.businessName = "\u00a0";
             d.clientName = "";
         },
         ValidationIssue{"businessName", "Add your business name."}},
        {"no client", [](auto &d) { d.clientName = "\t"; }, ValidationIssue{"clientName", "Add the client name."}},
        {"domain without a dot", [](auto &d) { d.businessEmail = "me@localhost"; }, std::nullopt},
        {"leading space", [](auto &d) { d.businessEmail = " me@studio.example"; }, email("businessEmail")},
        {"lone space", [](auto &d) { d.businessEmail = " "; }, email("businessEmail")},
        {"empty e-mail is fine",
         [](auto &d) {
             // An absent address passes, whereas the single space in the case above is reported:
             // e-mail text is checked without trimming.
             d.businessEmail = "";
             d.clientEmail = "";
         },
         std::nullopt},
        {"bad client e-mail", [](auto &d) { d.clientEmail = "acme@"; }, email("clientEmail")},
        {"business first",
         [](auto &d) {
             // Both addresses are malformed, the first by an empty label between two dots. The
             // result must name the business field.
             d.businessEmail = "a@b..c";
             d.clientEmail = "x";
         },
         email("businessEmail")},
        {"label ends with hyphen", [](auto &d) { d.clientEmail = "a@b-.example"; }, email("clientEmail")},
        {"64-letter label", [](auto &d) { d.clientEmail = "a@" + std::string(64, 'b'); }, email("clientEmail")},
        {"63-letter label", [](auto &d) { d.clientEmail = "a@" + std::string(63, 'b'); }, std::nullopt},
        {"non-ASCII", [](auto &d) { d.clientEmail = "müller@acme.example"; }, email("clientEmail")},
        {"due before issue",
         [](auto &d) {
             // A due date one day before the issue date fails; the next case shows that the same
             // day is accepted.
             d.issueDate = "2025-03-10";
             d.dueDate = "2025-03-09";
         },
         ValidationIssue{"dueDate", "Due date cannot be before the issue date."}},
        {"due on issue day",
         [](auto &d) {
             d.issueDate = "2025-03-10";
             d.dueDate = "2025-03-10";
         },
         std::nullopt},
        {"empty due date",
         [](auto &d) {
             // Without a due date there is nothing to compare, so the date check passes.
             d.issueDate = "2025-03-10";
             d.dueDate = "";
         },
         std::nullopt},
        {"no billable row",
         [](auto &d) {
             // A billable row needs a description and a quantity above 0 together. The first row
             // lacks the description and the second the quantity, so neither counts.
             d.items = {{"", 5, 100}, {"Design", 0, 100}};
         },
         ValidationIssue{"items", "Add at least one invoice item with a description and quantity."}},
        {"a free row counts",
         [](auto &d) {
             // One good row is enough even beside unusable ones, and its price may be 0.
             d.items = {{"", 5, 100}, {"Design", 0, 100}, {"Fee", 1, 0}};
         },
         std::nullopt},
        {"a valid IBAN and BIC in lower case with blanks",
         [](auto &d) {
             // Blanks and letter case do not count against an IBAN or a BIC, so users can paste
             // them in the printed groups of four.
             d.iban = "de89 3704 0044 0532 0130 00";
             d.bic = "cobadeffxxx";
         },
         std::nullopt},
        {"blank payment fields are absent",
         [](auto &d) {
             d.iban = " ";
             d.bic = "\t";
         },
         std::nullopt},
        {"rows before the IBAN",
         [](auto &d) {
             // The IBAN is invalid too, which shows that the rows are looked at first.
             d.items = {{"", 1, 1}};
             d.iban = "DE00";
         },
         ValidationIssue{"items", "Add at least one invoice item with a description and quantity."}},
        {"unknown country", [](auto &d) { d.iban = "XX89370400440532013000"; },
         ValidationIssue{"iban", "Check the IBAN: it must start with a known country code."}},
        {"wrong length", [](auto &d) { d.iban = "DE8937040044053201300"; },
         ValidationIssue{"iban", "Check the IBAN: it has the wrong length for its country."}},
        {"letters among digits", [](auto &d) { d.iban = "DE8937040044053201300O"; },
         ValidationIssue{"iban", "Check the IBAN: it has letters or symbols where digits belong."}},
        {"check digits", [](auto &d) { d.iban = "DE88370400440532013000"; },
         ValidationIssue{"iban", "Check the IBAN: its check digits do not match."}},
        {"IBAN before BIC",
         [](auto &d) {
             // Both payment fields are wrong, and the IBAN's message must win. The 88 stands where
             // the valid number has 89.
             d.iban = "DE88370400440532013000";
             d.bic = "X";
         },
         ValidationIssue{"iban", "Check the IBAN: its check digits do not match."}},
        {"a BIC without an IBAN is still checked", [](auto &d) { d.bic = "COBADEFFX"; },
         ValidationIssue{"bic", "Check the BIC: it has 8 or 11 letters and digits."}},
    };
    for (const Case &c : cases) {
        // Each case gets a fresh sample, so one change cannot leak into the next.
        InvoiceDocument doc = sampleDocument(clock);
        c.change(doc);
        EXPECT_EQ(validateDocument(doc), c.issue) << c.what;
    }
}
