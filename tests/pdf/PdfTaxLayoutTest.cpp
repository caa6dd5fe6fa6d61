// Rows with their own tax rates, discounts and units, as the composer lays
// them out.
#include "PdfTestSupport.h"
#include "core/FixedClock.h"
#include "core/SampleDocument.h"
#include "pdf/PdfComposer.h"

#include <gtest/gtest.h>

using namespace fennick;
using test::findText;
using test::textOf;

namespace {
// One pinned day, so the sample documents and the bytes composed from them do not depend on when
// the tests run.
const FixedClock fixedClock(std::chrono::sys_days{std::chrono::year{2025} / 3 / 14});

std::vector<Page> layOut(const InvoiceDocument &doc)
{
    return layOutDocument(doc, test::testFonts()).pages;
}

std::vector<std::string> allTexts(const Page &page)
{
    std::vector<std::string> texts;
    for (const DrawText *text : test::textsOf(page))
        texts.push_back(textOf(*text));
    return texts;
}

// Compares whole texts, so "19%" does not count the totals label "VAT 19% on ...".
int count(const Page &page, const std::string &text)
{
    const auto texts = allTexts(page);
    return int(std::count(texts.begin(), texts.end(), text));
}

double rightEdge(const DrawText &text)
{
    return text.x + text.segment.width;
}

InvoiceDocument mixed()
{
    InvoiceDocument doc = sampleDocument(fixedClock);
    doc.currency = "EUR";
    doc.discountRate = 5;
    doc.taxRate = 19;
    doc.taxLabel = "VAT";
    // Workshop and Travel name no tax rate and take the document's 19%, while the explicit 0 of
    // Export consulting is a rate of its own. The row amounts are 720, 250, 162 (180 less 10%) and
    // 190, together 1,322.
    doc.items = {{.description = "Workshop", .qty = 6, .rate = 120, .unit = "h"},
                 {.description = "Handbook", .qty = 20, .rate = 12.5, .taxRate = 7, .unit = "pcs"},
                 {.description = "Travel", .qty = 1, .rate = 180, .discountRate = 10},
                 {.description = "Export consulting", .qty = 2, .rate = 95, .taxRate = 0}};
    return doc;
}
} // namespace

TEST(PdfTaxLayout, MixedRatesShowTheTaxColumnUnitsAndOneTotalsRowPerRate)
{
    const auto pages = layOut(mixed());
    ASSERT_EQ(pages.size(), 1u);
    const Page &page = pages[0];
    // The document's 5% comes off the subtotal: 1,322.00 - 66.10 = 1,255.90. The taxes of 0.00,
    // 16.63 and 159.20 bring that to the total, 1,431.73. Rows without a unit show the bare
    // quantity, "1" and "2".
    for (const char *text : {"TAX", "6 h", "20 pcs", "1", "2", "19%", "7%", "0%", "\u20ac720.00", "\u20ac162.00",
                             "Subtotal", "\u20ac1,322.00", "Discount (5%)", "\u2212\u20ac66.10", "\u20ac1,431.73"})
        EXPECT_TRUE(findText(page, text)) << text;
    EXPECT_EQ(count(page, "19%"), 2);
    EXPECT_FALSE(findText(page, "VAT (19%)"));
    EXPECT_FALSE(findText(page, "Tax (19%)"));

    // The row's own discount stands under its amount, right-aligned with it,
    // in the smaller muted style.
    const DrawText *amount = findText(page, "\u20ac162.00");
    const DrawText *discount = findText(page, "\u221210 %");
    ASSERT_TRUE(amount && discount);
    EXPECT_GT(discount->baseline, amount->baseline + 8);
    EXPECT_NEAR(rightEdge(*discount), rightEdge(*amount), 1e-9);
    EXPECT_EQ(discount->style.size, 7.5);

    // One row per rate, in rate order, on the discounted amounts.
    const char *rows[][2] = {{"VAT 0% on \u20ac180.50", "\u20ac0.00"},
                             {"VAT 7% on \u20ac237.50", "\u20ac16.63"},
                             {"VAT 19% on \u20ac837.90", "\u20ac159.20"}};
    // Each base is the sum of that rate's rows less 5%: for 19%, 720 + 162 = 882 becomes 837.90,
    // whose tax of 159.201 shows as 159.20. Baselines grow down the page, so rising ones prove the
    // order.
    double previous = 0;
    for (const auto &[label, value] : rows) {
        const DrawText *labelText = findText(page, label);
        ASSERT_TRUE(labelText) << label;
        EXPECT_GT(labelText->baseline, previous) << label;
        previous = labelText->baseline;
        // Looks through all the texts, because findText would stop at the first one with this
        // value, even if it stood on another row.
        bool valueOnTheRow = false;
        for (const DrawText *text : test::textsOf(page))
            valueOnTheRow |= textOf(*text) == value && std::abs(text->baseline - labelText->baseline) < 0.01;
        EXPECT_TRUE(valueOnTheRow) << label;
    }
    // The tax column sits between the rate and the amount.
    EXPECT_LT(rightEdge(*findText(page, "\u20ac120.00")), findText(page, "7%")->x);
    EXPECT_LT(rightEdge(*findText(page, "7%")), findText(page, "\u20ac250.00")->x);
}

// With every row at the same rate there is no tax column and a single tax row, whether the rate
// comes from the document or from the rows.
TEST(PdfTaxLayout, OneRateKeepsTheSingleTaxRow)
{
    const FixedClock &clock = fixedClock;
    struct Case
    {
        const char *name;
        std::function<void(InvoiceDocument &)> change;
        std::vector<std::string> shown, hidden;
    };
    // The sample's subtotal less its discount is 3,410.50. Tax at 8.5% is 289.8925, shown as
    // $289.89; at 7% it is 238.735, shown as $238.74, for a total of $3,649.24. The row discount
    // turns 510 into 459, which lowers the subtotal to 3,539.
    const Case cases[] = {
        {"a tax label", [](InvoiceDocument &doc) { doc.taxLabel = "VAT"; }, {"VAT (8.50%)", "$289.89"}, {"TAX"}},
        {"a row discount",
         [](InvoiceDocument &doc) { doc.items[2].discountRate = 10; },
         {"\u221210 %", "$459.00", "Tax (8.50%)", "$3,539.00"},
         {"TAX"}},
        {"every row at one rate of its own",
         [](InvoiceDocument &doc) {
             for (LineItem &item : doc.items)
                 item.taxRate = 7;
         },
         {"Tax (7%)", "$238.74", "$3,649.24", "6"},
         {"TAX", "7%"}},
    };
    for (const Case &c : cases) {
        InvoiceDocument doc = sampleDocument(clock);
        c.change(doc);
        // The pages are a temporary that ends with this statement; allTexts has copied the strings
        // by then.
        const auto texts = allTexts(layOut(doc)[0]);
        for (const std::string &text : c.shown)
            EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << c.name << ": " << text;
        // Whole texts again: "7%" would be an entry in a tax column, and "Tax (7%)" does not match
        // it.
        for (const std::string &text : c.hidden)
            EXPECT_EQ(std::find(texts.begin(), texts.end(), text), texts.end()) << c.name << ": " << text;
    }

    // Defaults named explicitly draw exactly what the plain document draws.
    const InvoiceDocument plain = sampleDocument(clock);
    InvoiceDocument spelledOut = plain;
    for (LineItem &item : spelledOut.items)
        item.taxRate = plain.taxRate;
    // The bytes below can only be equal if the spaces around the label leave no trace.
    spelledOut.taxLabel = "  Tax ";
    EXPECT_EQ(compose(spelledOut, test::testFonts(), clock), compose(plain, test::testFonts(), clock));
}

TEST(PdfTaxLayout, FiftyRowsAcrossThreeRatesKeepEveryRowWhole)
{
    InvoiceDocument doc = sampleDocument(fixedClock);
    doc.taxRate = 19;
    doc.items.clear();
    // Row 1 has 7% and a discount, row 2 has 19% and none, row 3 has 0% and a discount. The cycles
    // of three and two are out of step, so each rate occurs both with and without a discount.
    for (int i = 1; i <= 50; ++i)
        doc.items.push_back({.description = "Row " + std::to_string(i),
                             .qty = double(i % 7 + 1),
                             .rate = 85.5 * i,
                             .taxRate = std::array{0.0, 7.0, 19.0}[i % 3],
                             .discountRate = i % 2 ? 10.0 : 0.0,
                             .unit = "h"});
    const auto pages = layOut(doc);
    ASSERT_GE(pages.size(), 3u);
    // A row and the discount under its amount are on the same page.
    int rows = 0;
    for (const Page &page : pages) {
        int discounted = 0;
        for (int i = 1; i <= 50; ++i) {
            if (findText(page, "Row " + std::to_string(i))) {
                ++rows;
                // Odd rows are the discounted ones. A discount parted from its row by a page break
                // would make the count below differ from this sum.
                discounted += i % 2;
            }
        }
        EXPECT_EQ(count(page, "\u221210 %"), discounted);
        EXPECT_TRUE(findText(page, "TAX"));
    }
    // A row counts once for each page it is found on, so losing one or repeating it on another
    // page changes the sum.
    EXPECT_EQ(rows, 50);
    const Page &last = pages.back();
    for (const char *rate : {"Tax 0% on ", "Tax 7% on ", "Tax 19% on "}) {
        bool found = false;
        // rfind from position 0 is a prefix test; the amount after "on " is left open.
        for (const std::string &text : allTexts(last))
            found |= text.rfind(rate, 0) == 0;
        EXPECT_TRUE(found) << rate;
    }
}
