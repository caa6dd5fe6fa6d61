/*
 * Pins how document numbers are counted on and which fields survive when a new document is made
 * from an old one. The number tests feed plain strings to nextDocumentNumber and
 * freeDocumentNumber; the other two edit a sample document and pass it to nextDocumentFrom or
 * duplicateDocument. A fixed clock supplies today's date, so the expected dates are constants.
 */
#include "core/Numbering.h"
#include "TestClock.h"
#include "core/SampleDocument.h"

#include <gtest/gtest.h>

using namespace fennick;

// The last run of ASCII digits is counted up and the text around it stays: Q3-INV-7 gives
// Q3-INV-8, and 2025/17-A gives 2025/18-A. Leading zeros hold the width until the count outgrows
// it. Text without digits restarts at INV-0001, but an empty number gives INV-0002. Twenty nines
// exceed a 64-bit integer and must still carry.
TEST(Numbering, NextDocumentNumber)
{
    const std::pair<std::string, std::string> cases[] = {
        {"INV-0001", "INV-0002"},  {"INV-0099", "INV-0100"},
        {"INV-9999", "INV-10000"}, {"2025/17-A", "2025/18-A"},
        {"Q3-INV-7", "Q3-INV-8"},  {"", "INV-0002"},
        {"ABC", "INV-0001"},       {std::string(20, '9'), "1" + std::string(20, '0')},
        {"A1\nB", "A2\nB"},        {"7", "8"},
        {"INV-٣", "INV-0001"}, // only ASCII digits count
        {"EST-019 ", "EST-020 "},
    };
    for (const auto &[number, next] : cases)
        EXPECT_EQ(nextDocumentNumber(number), next) << number;
}

TEST(Numbering, ATakenNumberGivesWayToTheOneAfterTheHighest)
{
    // Only numbers with the same text before and after the count compete. For INV-0004 the highest
    // is INV-100, so the answer is INV-101; Q-0500 and INV-0500-A do not push it to 501.
    const std::vector<std::string> taken = {"INV-0001", "INV-0002", "INV-0003", "INV-0004",
                                            "INV-0099", "INV-100",  "Q-0500",   "INV-0500-A"};
    const std::pair<std::string, std::string> cases[] = {
        {"INV-0005", "INV-0005"}, // free: kept
        {"INV-0004", "INV-101"},  // compared as numbers: 100 is above 0099, and goes on as written
        {"Q-0500", "Q-0501"},
        {"INV-0500-A", "INV-0501-A"},
    };
    for (const auto &[number, free] : cases)
        EXPECT_EQ(freeDocumentNumber(number, taken), free) << number;
    // The one after the highest is taken in another spelling: on from there.
    EXPECT_EQ(freeDocumentNumber("A1", {"A1", "A3", "A4"}), "A5");
    EXPECT_EQ(freeDocumentNumber("A1", {"A1", "A09", "A10"}), "A11");
}

TEST(Numbering, NextDocumentKeepsOnlyTheSendersDetails)
{
    const FixedClock clock(test::pinnedNow());
    InvoiceDocument estimate = sampleDocument(clock);
    estimate.documentType = DocumentKind::estimate;
    estimate.invoiceNumber = "EST-019";
    // An old date, so that a copied issue date would differ from the one the fixed clock gives.
    estimate.issueDate = "2024-01-01";
    estimate.logo = "QUJD";
    estimate.templateStyle = TemplateStyle::minimal;
    estimate.accentColor = "#0F766E";
    estimate.currency = "EUR";
    estimate.taxLabel = "MwSt.";
    estimate.items[0].taxRate = 7;
    estimate.items[0].unit = "h";
    estimate.payeeName = "Northstar Studio LLC";
    estimate.iban = "DE89370400440532013000";
    estimate.bic = "COBADEFFXXX";
    estimate.paymentReference = "EST-019 / Acme";
    // Kept to show at the end that the source document is left unchanged.
    const InvoiceDocument before = estimate;

    const InvoiceDocument next = nextDocumentFrom(estimate, clock);
    // What is not set below must equal a new document's defaults: the type, the dates, the client
    // and the rows, including the tax rate and unit changed above.
    InvoiceDocument expected = makeDocument({}, clock);
    expected.invoiceNumber = "EST-020";
    expected.currency = "EUR";
    expected.businessName = estimate.businessName;
    expected.businessEmail = estimate.businessEmail;
    expected.businessPhone = estimate.businessPhone;
    expected.businessAddress = estimate.businessAddress;
    expected.businessTaxId = estimate.businessTaxId;
    expected.paymentInstructions = estimate.paymentInstructions;
    expected.payeeName = estimate.payeeName; // the account is the sender's; the reference is not carried over
    expected.iban = estimate.iban;
    expected.bic = estimate.bic;
    expected.logo = "QUJD";
    expected.templateStyle = TemplateStyle::minimal;
    expected.accentColor = "#0F766E";
    expected.taxLabel = "MwSt.";
    EXPECT_EQ(next, expected);
    EXPECT_EQ(estimate, before);
}

TEST(Numbering, DuplicateIsIssuedTodayWithTheSameRows)
{
    const FixedClock clock(test::pinnedNow());
    InvoiceDocument doc = sampleDocument(clock);
    doc.documentType = DocumentKind::estimate;
    doc.issueDate = "2024-06-01";
    doc.dueDate = "2024-06-15";
    const InvoiceDocument copy = duplicateDocument(doc, clock);
    EXPECT_EQ(copy.invoiceNumber, "INV-0043");
    EXPECT_EQ(copy.issueDate, "2025-03-15");
    // The due date lies 14 days after the new issue date, as 15 June does after 1 June in the
    // source.
    EXPECT_EQ(copy.dueDate, "2025-03-29");
    // Unlike nextDocumentFrom, a duplicate keeps the document type, the client and the rows.
    EXPECT_TRUE(isEstimate(copy));
    EXPECT_EQ(copy.items, doc.items);
    EXPECT_EQ(copy.clientName, doc.clientName);
    EXPECT_EQ(doc.invoiceNumber, "INV-0042");
}
