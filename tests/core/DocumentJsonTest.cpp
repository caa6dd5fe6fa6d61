/*
 * Checks how an invoice document is written as JSON and how JSON is read back into one. The
 * writing tests compare exact text, so key order, number format and the absence of unset keys are
 * all pinned. The reading tests feed in wrong types, odd values and oversized input, and expect a
 * usable document with defaults or corrected values. A fixed clock supplies the dates that missing
 * fields fall back to. normalisedCopy joins the two directions: it must equal writing a document
 * and reading it again.
 */
#include "core/DocumentJson.h"
#include "TestClock.h"
#include "core/Logo.h"
#include "core/SampleDocument.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace fennick;

namespace {
class DocumentJson : public ::testing::Test
{
protected:
    // Default dates come from this clock: issued on 2025-03-15 and due 14 days later.
    FixedClock clock{test::pinnedNow()};

    // The parse result is dereferenced unchecked, so the text must be valid JSON. The leniency
    // tested here is about values, not syntax.
    InvoiceDocument read(std::string_view text) { return documentFromJson(*parseJsonText(text), clock); }
};
} // namespace

// Compares the whole text, so a renamed or moved key fails. Whole numbers keep a decimal (10
// becomes 10.0), the quotation mark is escaped, and the non-ASCII character is written as it is.
TEST_F(DocumentJson, WritesTheTwentyTwoKeysInOrderAsCompactText)
{
    InvoiceDocument doc = makeDocument({.invoiceNumber = "Nº 7 \"A\"", .discountRate = 7.5, .taxRate = 10}, clock);
    doc.items = {{"Design", 1, 2400}, {"Hours", 2.5, 0.1}};
    EXPECT_EQ(toJsonText(documentToJson(doc)),
              R"({"documentType":"invoice","invoiceNumber":"Nº 7 \"A\"","currency":"USD","issueDate":"2025-03-15",)"
              R"("dueDate":"2025-03-29","reference":"","businessName":"","businessEmail":"","businessPhone":"",)"
              R"("businessAddress":"","businessTaxId":"","clientName":"","clientEmail":"","clientAddress":"",)"
              R"("discountRate":7.5,"taxRate":10.0,"notes":"","paymentInstructions":"","accentColor":"#036efc",)"
              R"("template":"classic","logo":"","items":[{"description":"Design","qty":1.0,"rate":2400.0},)"
              R"({"description":"Hours","qty":2.5,"rate":0.1}]})");
}

// An unset payment field leaves no key at all, not an empty one. Set ones go between
// paymentInstructions and accentColor in a fixed order, whatever order they were assigned in.
TEST_F(DocumentJson, PaymentKeysAreWrittenOnlyWhenSet)
{
    InvoiceDocument doc = makeDocument({}, clock);
    const std::string without = toJsonText(documentToJson(doc));
    EXPECT_EQ(without.find("iban"), std::string::npos);
    doc.iban = "DE89370400440532013000";
    doc.paymentReference = "Zoë";
    const std::string with = toJsonText(documentToJson(doc));
    EXPECT_NE(with.find(R"("paymentInstructions":"","iban":"DE89370400440532013000","paymentReference":"Zoë",)"
                        R"("accentColor")"),
              std::string::npos)
        << with;
    // The keys that were left out have to read back as empty fields for this to hold.
    EXPECT_EQ(read(with), doc);
    doc.payeeName = "Atelier";
    doc.bic = "COBADEFFXXX";
    EXPECT_NE(toJsonText(documentToJson(doc))
                  .find(R"("payeeName":"Atelier","iban":"DE89370400440532013000","bic":"COBADEFFXXX",)"),
              std::string::npos);
}

TEST_F(DocumentJson, PaymentKeysReadLeniently)
{
    const InvoiceDocument doc =
        read(R"({"payeeName":7,"iban":" de89 3704\u00a00044 0532 0130 00 ","bic":"COBA DEFF XXX",)"
             R"("paymentReference":["x"],"unknownKey":{"a":1}})");
    EXPECT_EQ(doc.payeeName, "");
    EXPECT_EQ(doc.iban, "de89370400440532013000"); // blanks go, the letters stay as written
    EXPECT_EQ(doc.bic, "COBADEFFXXX");
    EXPECT_EQ(doc.paymentReference, "");
    // What is not an IBAN is kept for the user to correct, never dropped.
    EXPECT_EQ(read(R"({"iban":"not an iban"})").iban, "notaniban");
    EXPECT_EQ(read(R"({"iban":null,"bic":false})").iban, "");
}

// A missing list of items gives one blank row, not an empty list.
TEST_F(DocumentJson, EmptyObjectReadsAsTheDefaultDocument)
{
    const InvoiceDocument doc = read("{}");
    EXPECT_EQ(doc, makeDocument({}, clock));
    EXPECT_EQ(doc.issueDate, "2025-03-15");
    EXPECT_EQ(doc.dueDate, "2025-03-29");
    EXPECT_EQ(doc.items, std::vector<LineItem>{LineItem{}});
}

// Each case reads one small object and tests only the fields it concerns; all others take their
// defaults.
TEST_F(DocumentJson, ReadsFieldsLeniently)
{
    struct Case
    {
        const char *json;
        std::function<bool(const InvoiceDocument &)> holds;
        const char *what;
    };
    // Unusable values fall back to the default, while usable ones are corrected: 250 becomes 100,
    // -3 becomes 0 and "7.5%" becomes 7.5. A date with month 13 is refused, but 2025-04-31 is kept
    // as typed and counted as May 1, which makes the due date May 15.
    const Case cases[] = {
        {R"({"invoiceNumber":""})", [](auto &d) { return d.invoiceNumber.empty(); }, "empty number stays"},
        {R"({"invoiceNumber":42})", [](auto &d) { return d.invoiceNumber == "INV-0001"; }, "number not a string"},
        {R"({"documentType":"estimate"})", [](auto &d) { return isEstimate(d); }, "estimate"},
        {R"({"documentType":"Estimate"})", [](auto &d) { return !isEstimate(d); }, "kind is case-sensitive"},
        {R"({"currency":"usd"})", [](auto &d) { return d.currency == "USD"; }, "currency default"},
        {R"({"currency":"INR"})", [](auto &d) { return d.currency == "INR"; }, "currency kept"},
        {R"({"accentColor":"#036EFC"})", [](auto &d) { return d.accentColor == "#036EFC"; }, "capitals survive"},
        {R"({"accentColor":"#36efc"})", [](auto &d) { return d.accentColor == "#036efc"; }, "short colour"},
        {R"({"accentColor":"036efc"})", [](auto &d) { return d.accentColor == "#036efc"; }, "no hash"},
        {R"({"issueDate":"2025-13-01"})", [](auto &d) { return d.issueDate == "2025-03-15"; }, "bad issue date"},
        {R"({"issueDate":"2025-04-31"})",
         [](auto &d) { return d.issueDate == "2025-04-31" && d.dueDate == "2025-05-15"; }, "carried-over date"},
        {R"({"dueDate":"2025-02-30"})", [](auto &d) { return d.dueDate == "2025-02-30"; }, "odd due date kept"},
        {R"({"dueDate":7})", [](auto &d) { return d.dueDate == "2025-03-29"; }, "due date not a string"},
        {R"({"discountRate":"7.5%"})", [](auto &d) { return d.discountRate == 7.5; }, "rate from text"},
        {R"({"discountRate":-3})", [](auto &d) { return d.discountRate == 0; }, "negative rate"},
        {R"({"discountRate":250})", [](auto &d) { return d.discountRate == 100; }, "rate over 100"},
        {R"({"taxRate":true})", [](auto &d) { return d.taxRate == 0; }, "boolean rate"},
        {R"({"template":"modern"})", [](auto &d) { return d.templateStyle == TemplateStyle::modern; }, "modern"},
        {R"({"template":"Minimal"})", [](auto &d) { return d.templateStyle == TemplateStyle::classic; }, "style"},
        {R"({"clientName":["x"],"notes":"  keep  "})",
         [](auto &d) { return d.clientName.empty() && d.notes == "  keep  "; }, "texts"},
        {R"({"items":[]})", [](auto &d) { return d.items == std::vector<LineItem>{LineItem{}}; }, "no rows"},
        {R"({"items":{"a":1}})", [](auto &d) { return d.items.size() == 1; }, "rows not an array"},
        {R"({"items":[3,"x",{"description":"  A  "}]})",
         [](auto &d) {
             // The number and the string in the list are dropped without leaving blank rows. The
             // description is trimmed, and the missing quantity and rate read as 0.
             return d.items == std::vector<LineItem>{{"A", 0, 0}};
         },
         "skipped rows, missing qty"},
        {R"({"items":[{"description":12,"qty":"2 h","rate":1e12}]})",
         [](auto &d) {
             // The number 12 becomes text, "2 h" gives its leading number, and the rate of 1e12 is
             // capped at 1e9.
             return d.items == std::vector<LineItem>{{"12", 2, 1e9}};
         },
         "row values"},
        {R"({"items":[{"description":true},{"description":null},{"description":1.5}]})",
         [](auto &d) {
             // Booleans and numbers become their JSON text, but null becomes empty, not "null".
             return d.items[0].description == "true" && d.items[1].description.empty() &&
                    d.items[2].description == "1.5";
         },
         "plain text of descriptions"},
    };
    // The message carries the label and the JSON, since a failing predicate alone would not tell
    // which case it was.
    for (const Case &c : cases)
        EXPECT_TRUE(c.holds(read(c.json))) << c.what << ": " << c.json;
}

TEST_F(DocumentJson, KeepsTheFirstFiftyRows)
{
    Json rows = Json::array();
    // The rows are numbered from 0, so the fiftieth and last one kept is "row 49".
    for (int i = 0; i < 60; ++i)
        rows.push_back({{"description", "row " + std::to_string(i)}, {"qty", 1}, {"rate", i}});
    const InvoiceDocument doc = documentFromJson(Json{{"items", rows}}, clock);
    ASSERT_EQ(doc.items.size(), 50u);
    EXPECT_EQ(doc.items.back().description, "row 49");
}

TEST_F(DocumentJson, LogoTextLimitAndPadding)
{
    // 230400 bytes encode to exactly 307200 characters.
    const std::string atLimit = encodeBase64(std::string(230400, 'x'));
    // Base64 makes 4 characters of 3 bytes: 230400 / 3 * 4 = 307200, with no padding. Asserted
    // first, because the next two checks depend on sitting right at the limit.
    ASSERT_EQ(atLimit.size(), 307200u);
    EXPECT_EQ(documentFromJson(Json{{"logo", atLimit}}, clock).logo, atLimit);
    // Over the limit the logo is dropped whole; cutting it would leave a damaged image.
    EXPECT_EQ(documentFromJson(Json{{"logo", atLimit + "A"}}, clock).logo, "");
    EXPECT_EQ(documentFromJson(Json{{"logo", "QUJD"}}, clock).logo, "QUJD");
    // Padded text is accepted, and the logo stays encoded as it was given.
    EXPECT_EQ(documentFromJson(Json{{"logo", "QUI="}}, clock).logo, "QUI=");
    // In turn: missing padding, text after the padding, too much padding, padding in the middle, a
    // character outside the alphabet, and a trailing line break.
    for (const char *broken : {"QUI", "QU==x", "Q===", "QU=I", "QUJ!", "QUJD\n"})
        EXPECT_EQ(documentFromJson(Json{{"logo", broken}}, clock).logo, "") << broken;
    EXPECT_EQ(documentFromJson(Json{{"logo", 5}}, clock).logo, "");
}

TEST_F(DocumentJson, NormalisedCopyEqualsAWriteAndReRead)
{
    InvoiceDocument doc = sampleDocument(clock);
    doc.items[0].description = "  Website design ";
    // Neither number has a short decimal form, so writing a fixed, small number of digits would
    // change them and break the comparison below.
    doc.items.push_back({"x", std::nextafter(0.1, 1.0), 1.0 / 3});
    doc.accentColor = "teal";
    const InvoiceDocument copy = normalisedCopy(doc, clock);
    EXPECT_EQ(copy, read(toJsonText(documentToJson(doc))));
    EXPECT_EQ(copy.items[0].description, "Website design");
    // The source document is left untouched; only the copy is trimmed.
    EXPECT_EQ(doc.items[0].description, "  Website design ");
    EXPECT_EQ(copy.items[3].qty, std::nextafter(0.1, 1.0)); // shortest digits still read back exactly
    EXPECT_EQ(copy.accentColor, "#036efc");
    // Normalising a second time must change nothing.
    EXPECT_EQ(normalisedCopy(copy, clock), copy);
}

TEST(Accent, ValidColourAndRgb)
{
    InvoiceDocument doc;
    doc.accentColor = "#FF8000";
    EXPECT_EQ(validAccentColor(doc), "#FF8000");
    // Each pair of digits is divided by 255: FF gives 1.0, 80 is 128 and gives 128/255, 00 gives
    // 0. The last component, 1.0, does not come from the text.
    EXPECT_EQ(accentRgb(doc), (RgbColor{1.0, 128 / 255.0, 0.0, 1.0}));
    doc.accentColor = "#12";
    // An unusable colour falls back to the default in both functions, so the text and the RGB
    // value stay in agreement.
    EXPECT_EQ(validAccentColor(doc), "#036efc");
    EXPECT_EQ(accentRgb(doc), (RgbColor{3 / 255.0, 110 / 255.0, 252 / 255.0, 1.0}));
}
