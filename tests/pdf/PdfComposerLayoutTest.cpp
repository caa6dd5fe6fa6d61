// What the composer draws, read from its laid-out pages: texts with their
// styles, fills, images and page breaks.
#include "PdfTestSupport.h"
#include "TestEnvironment.h"
#include "core/FixedClock.h"
#include "core/Logo.h"
#include "core/SampleDocument.h"
#include "pdf/ComposeError.h"
#include "pdf/PdfComposer.h"
#include "pdf/TaxTexts.h"

#include <gtest/gtest.h>

using namespace fennick;
using test::findText;
using test::textOf;

namespace {
// Midnight UTC on 14 March 2025. Pinning the moment keeps whatever the documents derive from the
// clock the same on each run.
const FixedClock fixedClock(std::chrono::sys_days{std::chrono::year{2025} / 3 / 14});

// Splits 0xRRGGBB into channels from 0 to 1, with 1 as the fourth component: the 0x8A of 0x8A96A7
// is 138, giving 138 / 255 = 0.541. The tests compare colours with EXPECT_EQ, so these have to be
// the very doubles the composer holds, not merely close ones.
constexpr RgbColor rgb(unsigned hex)
{
    return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, 1.0};
}

// Stops at the laid-out pages, so positions and styles can be read as plain values before any PDF
// bytes are written. Tests that need the finished file or its errors call compose() instead.
ComposedPages layOut(const InvoiceDocument &doc)
{
    return layOutDocument(doc, test::testFonts());
}

InvoiceDocument sample(TemplateStyle style = TemplateStyle::classic)
{
    InvoiceDocument doc = sampleDocument(fixedClock);
    doc.templateStyle = style;
    return doc;
}

// Copies the strings out, so callers may pass a page of a temporary layout. textsOf() and
// findText() hand back pointers into the page instead, and for those the pages have to be kept in
// a variable.
std::vector<std::string> allTexts(const Page &page)
{
    std::vector<std::string> texts;
    for (const DrawText *text : test::textsOf(page))
        texts.push_back(textOf(*text));
    return texts;
}

// Compares whole texts, not parts of them: a page showing "Subtotal" does not count as containing
// "Total".
bool contains(const std::vector<std::string> &texts, const std::string &text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Keeps the drawing order. Other tests rely on that when they take front() of page 1 as the accent
// bar.
std::vector<FillRect> fills(const Page &page)
{
    std::vector<FillRect> rects;
    for (const DrawOp &op : page.ops) {
        if (const auto *rect = std::get_if<FillRect>(&op))
            rects.push_back(*rect);
    }
    return rects;
}
} // namespace

// Looks up one known text per case and compares its weight, size and colour exactly. Texts listed
// under two templates, such as the number at 22 pt in classic and 26 pt in minimal, pin down where
// the templates part.
TEST(PdfComposerLayout, TextStylesDifferByTemplate)
{
    const RgbColor accent = rgb(0x036efc);
    struct Case
    {
        TemplateStyle style;
        std::string text;
        FontWeight weight;
        double size;
        RgbColor color;
    };
    // The amounts follow from the sample: 2,400 + 680 + 510 = 3,590 subtotal, less 5% (179.50) is
    // 3,410.50, and 8.5% tax brings it to 3,700.39. "separately." has to be a laid-out line of its
    // own, since findText() matches entire texts, so a change of wrapping in the notes fails here
    // too.
    const Case cases[] = {
        {TemplateStyle::classic, "INVOICE", FontWeight::extraBold, 8.5, accent},
        {TemplateStyle::minimal, "INVOICE", FontWeight::extraBold, 8.5, rgb(0x8A96A7)},
        {TemplateStyle::classic, "INV-0042", FontWeight::bold, 22, rgb(0x11232A)},
        {TemplateStyle::minimal, "INV-0042", FontWeight::bold, 26, rgb(0x11232A)},
        {TemplateStyle::modern, "Northstar Studio", FontWeight::bold, 16, rgb(0x102127)},
        {TemplateStyle::classic, "BILL TO", FontWeight::extraBold, 6.5, rgb(0x8A96A7)},
        {TemplateStyle::classic, "Acme Creative Co.", FontWeight::bold, 11, rgb(0x152931)},
        {TemplateStyle::classic, "Issue date", FontWeight::regular, 8.5, rgb(0x8A96A6)},
        {TemplateStyle::classic, "PO-1842", FontWeight::semiBold, 8.5, rgb(0x29364A)},
        {TemplateStyle::classic, "DESCRIPTION", FontWeight::extraBold, 6.5, rgb(0x738095)},
        {TemplateStyle::modern, "AMOUNT", FontWeight::extraBold, 6.5, rgb(0xFFFFFF)},
        {TemplateStyle::classic, "Content migration", FontWeight::semiBold, 8.5, rgb(0x223A43)},
        {TemplateStyle::classic, "$2,400.00", FontWeight::regular, 8.5, rgb(0x223A43)},
        {TemplateStyle::classic, "Discount (5%)", FontWeight::regular, 8.5, rgb(0x6E7A8C)},
        {TemplateStyle::classic, "\u2212$179.50", FontWeight::semiBold, 8.5, rgb(0x28364A)},
        {TemplateStyle::classic, "Total", FontWeight::bold, 10, rgb(0x152931)},
        {TemplateStyle::classic, "$3,700.39", FontWeight::extraBold, 15, accent},
        {TemplateStyle::minimal, "$3,700.39", FontWeight::extraBold, 15, rgb(0x152931)},
        {TemplateStyle::classic, "NOTES", FontWeight::extraBold, 6.5, rgb(0x8A96A7)},
        {TemplateStyle::classic, "separately.", FontWeight::regular, 7.5, rgb(0x697688)},
    };
    for (const Case &c : cases) {
        // The pages are held in a local because the DrawText pointer found next points into them.
        const auto pages = layOut(sample(c.style)).pages;
        const DrawText *text = findText(pages[0], c.text);
        // ASSERT rather than EXPECT: a missing text has to end the test before the pointer is used
        // below.
        ASSERT_TRUE(text) << c.text;
        EXPECT_EQ(text->style.weight, c.weight) << c.text;
        EXPECT_EQ(text->style.size, c.size) << c.text;
        EXPECT_EQ(text->style.color, c.color) << c.text;
    }
    // The footer of a one-page document is the number alone.
    const auto pages = layOut(sample()).pages;
    // The footer is drawn last, so the last text op of a page is the footer.
    const auto texts = test::textsOf(pages[0]);
    EXPECT_EQ(textOf(*texts.back()), "INV-0042");
    EXPECT_EQ(texts.back()->style.size, 6.5);
    EXPECT_EQ(texts.back()->style.color, rgb(0x9AA5B3));
}

// Checks the accent bar's rectangle, the band behind the table headings and the indent of the
// first column, which together tell the three templates apart.
TEST(PdfComposerLayout, AccentBarAndTableHeaderByTemplate)
{
    const RgbColor accent = rgb(0x036efc);
    struct Case
    {
        TemplateStyle style;
        double barX, barWidth, barHeight;
        // Empty means that no band may be drawn behind the headings.
        std::optional<RgbColor> headerFill;
        double descriptionX; // cell padding: 8 at the sides, none in minimal
    };
    // Content starts at x = 46, so 8 pt of cell padding puts the heading at 54. The modern bar is
    // 202.39 pt wide and ends at the right page edge, so it starts at 595.28 - 202.39 = 392.88.
    const Case cases[] = {
        {TemplateStyle::classic, 0, a4Width, 7, rgb(0xF7FBFC), 54},
        {TemplateStyle::modern, a4Width - 202.39370078740157, 202.39370078740157, 12, accent, 54},
        {TemplateStyle::minimal, 0, a4Width, 2, std::nullopt, 46},
    };
    for (const Case &c : cases) {
        const auto pages = layOut(sample(c.style)).pages;
        const FillRect bar = fills(pages[0]).front();
        EXPECT_NEAR(bar.x, c.barX, 1e-9);
        EXPECT_EQ(bar.y, 0);
        EXPECT_NEAR(bar.width, c.barWidth, 1e-9);
        EXPECT_EQ(bar.height, c.barHeight);
        EXPECT_EQ(bar.color, accent);

        const DrawText *header = findText(pages[0], "DESCRIPTION");
        ASSERT_TRUE(header);
        EXPECT_NEAR(header->x, c.descriptionX, 1e-9);
        bool filled = false;
        for (const FillRect &rect : fills(pages[0])) {
            // A band counts as the header's when it spans the heading's baseline and is over 500
            // pt wide; the table measures a4Width - 92 = 503.28 pt. The classic accent bar is wide
            // enough too, but ends at 7 pt, above the baseline.
            if (rect.y < header->baseline && rect.y + rect.height > header->baseline && rect.width > 500) {
                filled = true;
                EXPECT_EQ(rect.color, *c.headerFill);
            }
        }
        EXPECT_EQ(filled, c.headerFill.has_value());
    }
}

// Two opposite cases: a document with nothing filled in, and a filled one turned into an estimate
// with unusable values in two fields.
TEST(PdfComposerLayout, PlaceholdersAndKindTexts)
{
    // Needed fields fall back to placeholder texts and the table still gets one row, "Item" with
    // quantity 1. Optional parts such as notes, payment and zero rates leave no trace, not even a
    // heading.
    const auto empty = allTexts(layOut(makeDocument({}, fixedClock)).pages[0]);
    for (const char *text : {"Your business", "Business address", "INV-0001", "BILL TO", "Client name",
                             "Client address", "Issue date", "Due date", "Item", "1", "$0.00", "Subtotal", "Total"})
        EXPECT_TRUE(contains(empty, text)) << text;
    for (const char *text : {"Reference", "NOTES", "PAYMENT", "Discount (0%)", "Tax (0%)"})
        EXPECT_FALSE(contains(empty, text)) << text;

    InvoiceDocument estimate = sample();
    estimate.documentType = DocumentKind::estimate;
    // A phone of blanks counts as no phone: the email below has to match as a whole text, so
    // nothing may be joined to it. The date that cannot be read is shown as "-" instead of failing
    // the layout.
    estimate.businessPhone = "   ";
    estimate.issueDate = "2025-02-30x";
    const auto texts = allTexts(layOut(estimate).pages[0]);
    for (const char *text :
         {"ESTIMATE", "PREPARED FOR", "Estimate date", "Valid until", "-", "billing@northstar.example"})
        EXPECT_TRUE(contains(texts, text)) << text;
    for (const char *text : {"INVOICE", "BILL TO", "Issue date", "Due date"})
        EXPECT_FALSE(contains(texts, text)) << text;
}

// A discount or tax row appears when its rate is not zero, whatever the amount comes to.
TEST(PdfComposerLayout, TotalsRowsFollowTheRates)
{
    struct Case
    {
        double discount, tax;
        std::vector<LineItem> items;
        std::vector<std::string> shown;
        std::vector<std::string> hidden;
    };
    // The first case discounts nothing by 10%: the row stays, but as "$0.00" without a minus sign.
    // In the second, 12.5% of 1,000 is 125, for a total of 1,125. The last case shows quantities
    // without trailing zeros and with up to three decimals.
    const Case cases[] = {
        {10, 0, {{"", 1, 0}}, {"Discount (10%)", "$0.00"}, {"\u2212$0.00", "Tax (0%)"}},
        {0, 12.5, {{"a", 1, 1000}}, {"Tax (12.50%)", "$125.00", "$1,125.00"}, {"Discount (0%)"}},
        {0.5, 7.25, {{"a", 1, 1000}}, {"Discount (0.50%)", "\u2212$5.00", "Tax (7.25%)"}, {}},
        {0, 0, {{"a", 2.5, 1}, {"b", 3, 1}, {"c", 0, 1}, {"d", 0.125, 8}}, {"2.5", "3", "0", "0.125"}, {}},
    };
    for (const Case &c : cases) {
        // Designated initialisers have to follow the order in which the fields are declared, so
        // reordering those fields breaks this line.
        InvoiceDocument doc =
            makeDocument({.discountRate = c.discount, .taxRate = c.tax, .items = c.items}, fixedClock);
        const auto texts = allTexts(layOut(doc).pages[0]);
        for (const std::string &text : c.shown)
            EXPECT_TRUE(contains(texts, text)) << text;
        for (const std::string &text : c.hidden)
            EXPECT_FALSE(contains(texts, text)) << text;
    }
    // Whole rates print without decimals, others with exactly two. 0.125 is exact in binary, so
    // "0.13" shows that a half is rounded up; rounding halves to even would give 0.12.
    const std::pair<double, const char *> rates[] = {{10, "10"},    {12.5, "12.50"}, {7.25, "7.25"},
                                                     {0.5, "0.50"}, {100, "100"},    {0.125, "0.13"}};
    for (const auto &[rate, text] : rates)
        EXPECT_EQ(percentText(rate), text);
}

// Amounts of different lengths have to end at the same x, which is checked on the computed
// positions rather than on rendered output.
TEST(PdfComposerLayout, RightAlignedAmountsLineUp)
{
    InvoiceDocument doc = sample();
    // Adds an amount with another digit count and other digits: 12 x 19.99 = 239.88.
    doc.items.push_back({"Hosting", 12, 19.99});
    const auto pages = layOut(doc).pages;
    std::vector<double> rightEdges;
    for (const char *amount : {"$2,400.00", "$680.00", "$510.00", "$239.88"}) {
        const auto found = test::textsOf(pages[0]);
        // The amount column is the last of the row: take the rightmost match.
        double edge = 0;
        // An amount that is not on the page leaves the edge at 0, which then fails the comparison
        // below.
        for (const DrawText *text : found) {
            if (textOf(*text) == amount)
                edge = std::max(edge, text->x + text->segment.width);
        }
        rightEdges.push_back(edge);
    }
    // The table ends at 46 + 595.28 - 92 = 549.28, and the cell's 8 pt of padding puts the
    // amounts' right edge at 541.28.
    for (double edge : rightEdges)
        EXPECT_NEAR(edge, 46 + a4Width - 92 - 8, 1e-9);
}

// The scale is the smaller of 88 / width and 62 / height, and it enlarges as well as shrinks. A
// 400 x 100 image gets 0.22 and becomes 88 x 22, a 40 x 20 one gets 2.2 and becomes 88 x 44, and a
// 10 x 100 one gets 0.62 and becomes 6.2 x 62.
TEST(PdfComposerLayout, LogoFitsIn88By62KeepingItsProportions)
{
    // The JPEG case is read from the folder named by FENNICK_TEST_DATA, so that variable has to be
    // set when the test runs.
    const struct
    {
        std::string bytes;
        double width, height;
    } cases[] = {
        {test::makePng(400, 100, 0x204080FF), 88, 22},
        {test::makePng(40, 20, 0x20408080), 88, 44},
        {test::makePng(10, 100, 0x000000FF), 6.2, 62},
        {test::readFileBytes(std::filesystem::path(std::getenv("FENNICK_TEST_DATA")) / "logo-40x20.jpg"), 88, 44},
    };
    for (const auto &c : cases) {
        InvoiceDocument doc = sample();
        doc.logo = encodeBase64(c.bytes);
        const ComposedPages composed = layOut(doc);
        ASSERT_EQ(composed.images.size(), 1u);
        const DrawImage *image = nullptr;
        for (const DrawOp &op : composed.pages[0].ops) {
            if (const auto *found = std::get_if<DrawImage>(&op))
                image = found;
        }
        ASSERT_TRUE(image);
        EXPECT_NEAR(image->width, c.width, 1e-9);
        EXPECT_NEAR(image->height, c.height, 1e-9);
        EXPECT_EQ(image->x, 46);
        // The business column moves right of the logo by 14 pt.
        EXPECT_NEAR(findText(composed.pages[0], "Northstar Studio")->x, 46 + c.width + 14, 1e-9);
    }
    // A logo that gives no image is left out without an error, and the business column then starts
    // at the margin, with no gap kept for it.
    for (const char *broken : {"not base64!", "QUJD", ""}) {
        InvoiceDocument doc = sample();
        doc.logo = broken;
        const ComposedPages composed = layOut(doc);
        EXPECT_TRUE(composed.images.empty()) << broken;
        EXPECT_EQ(findText(composed.pages[0], "Northstar Studio")->x, 46) << broken;
    }
}

// Covers two ways of running over: a table that continues on page 2 and takes its headings along,
// and a table that just fits while the block after it moves.
TEST(PdfComposerLayout, LongDocumentsRunOntoMorePages)
{
    InvoiceDocument doc = sample();
    doc.items.clear();
    for (int i = 1; i <= 25; ++i)
        doc.items.push_back({"Row " + std::to_string(i), 1, 10});
    const auto pages = layOut(doc).pages;
    ASSERT_EQ(pages.size(), 2u);
    for (int page = 0; page < 2; ++page) {
        EXPECT_TRUE(findText(pages[page], "DESCRIPTION")) << "page " << page + 1;
        const auto texts = test::textsOf(pages[page]);
        // With more than one page the footer gains the page count after the number; a one-page
        // document shows the number alone.
        EXPECT_EQ(textOf(*texts.back()), "INV-0042   \u00b7   Page " + std::to_string(page + 1) + " of 2");
    }
    // The accent bar is on the first page only.
    EXPECT_EQ(fills(pages[0]).front().y, 0);
    // 46 pt is the top margin, so nothing filled on page 2 may reach into the strip where page 1
    // has its bar.
    for (const FillRect &rect : fills(pages[1]))
        EXPECT_GE(rect.y, 46);
    EXPECT_TRUE(findText(pages[1], "Row 25"));
    EXPECT_TRUE(findText(pages[1], "Total"));

    // Rows that fill page 1 push the whole notes-and-totals block over: find
    // the row count where that first happens.
    bool pushedWhole = false;
    // Stops at the first row count that needs a second page. There the table still fits on page 1,
    // so page 2 must not repeat its headings.
    for (int rows = 1; rows <= 30 && !pushedWhole; ++rows) {
        InvoiceDocument pushed = sample();
        pushed.items.assign(std::size_t(rows), LineItem{"Row", 1, 1});
        const auto pushedPages = layOut(pushed).pages;
        if (pushedPages.size() == 1)
            continue;
        ASSERT_EQ(pushedPages.size(), 2u);
        EXPECT_FALSE(findText(pushedPages[0], "Subtotal"));
        EXPECT_TRUE(findText(pushedPages[1], "Subtotal"));
        EXPECT_TRUE(findText(pushedPages[1], "NOTES"));
        EXPECT_FALSE(findText(pushedPages[1], "DESCRIPTION")) << "no table continues there";
        pushedWhole = true;
    }
    EXPECT_TRUE(pushedWhole);
}

// A short invoice with a logo, notes and a bank transfer with its QR code:
// with any number of rows, a first page that hands something to a second is
// more than half full, and each part of the notes column is whole on one
// page (six rows among them: they once put the totals on page 2).
TEST(PdfComposerLayout, NoPageIsLeftHalfEmptyByABlockThatMovedWhole)
{
    InvoiceDocument doc = sample();
    doc.currency = "EUR";
    doc.logo = encodeBase64(test::makePng(400, 200, 0x204080FF));
    doc.iban = "DE89370400440532013000";
    doc.bic = "COBADEFFXXX";
    doc.notes = "Thank you for your business.\nDelivery as agreed on the phone.\nQuestions: call us any weekday.";
    // Counts the row counts that reached the checks, so the test cannot pass by skipping them all.
    int splits = 0;
    for (int rows = 1; rows <= 14; ++rows) {
        SCOPED_TRACE(rows);
        doc.items.assign(std::size_t(rows), LineItem{"Consulting", 1, 100});
        const auto pages = layOut(doc).pages;
        ASSERT_LE(pages.size(), 2u);
        if (pages.size() == 1)
            continue;
        const double pageHeight = 842;
        double lowest = 0;
        const auto texts = test::textsOf(pages[0]);
        // The footer sits near the bottom of the page whatever is above it, so counting it would
        // make a half-empty page look full. Writing i + 1 < size() also avoids the wrap-around of
        // size() - 1 on an empty list.
        for (std::size_t i = 0; i + 1 < texts.size(); ++i) // the last one is the footer
            lowest = std::max(lowest, texts[i]->baseline);
        EXPECT_GT(lowest, pageHeight / 2) << "page 1 ends at " << lowest << " pt";
        // Each part on one page: its heading and its last line together.
        for (const char *heading : {"NOTES", "PAYMENT", "BANK TRANSFER"}) {
            // Converted to bool so that EXPECT_NE means "on exactly one of the two pages": it
            // fails both when a heading is missing and when it is repeated.
            const bool first = findText(pages[0], heading), second = findText(pages[1], heading);
            EXPECT_NE(first, second) << heading;
        }
        // The last line of the notes has to share a page with its heading, so the notes are not
        // split between the pages.
        EXPECT_EQ(bool(findText(pages[0], "Questions: call us any weekday.")), bool(findText(pages[0], "NOTES")));
        if (rows == 6) {
            EXPECT_TRUE(findText(pages[0], "Total")) << "the totals stay with the rows";
        }
        ++splits;
    }
    EXPECT_GT(splits, 0) << "no row count reached a second page";
}

// A block that is kept whole and fits on no page has to end in an error, not in clipped text or
// endless new pages. At 7.5 pt a line, 400 lines of notes come to 3,000 pt.
TEST(PdfComposerLayout, BlockTallerThanAPageFailsWithItsHeight)
{
    InvoiceDocument doc = sample();
    doc.notes.clear();
    for (int i = 0; i < 400; ++i)
        doc.notes += "Line " + std::to_string(i) + "\n";
    try {
        compose(doc, test::testFonts(), fixedClock);
        FAIL() << "a page's worth of notes was composed";
    } catch (const ComposeError &e) {
        const std::string message = e.what();
        // Just the end of the message is compared, since the block's own height before it depends
        // on the line metrics.
        EXPECT_NE(message.find("pt is taller than the 722.25 pt available"), std::string::npos) << message;
    }
}

// The logo is set so that decoding it is part of what must leave the caller's document unchanged.
TEST(PdfComposerLayout, ComposingLeavesTheDocumentAlone)
{
    InvoiceDocument doc = sample();
    doc.logo = encodeBase64(test::makePng(4, 4, 0xFF0000FF));
    const InvoiceDocument before = doc;
    compose(doc, test::testFonts(), fixedClock);
    EXPECT_EQ(doc, before);
}

TEST(PdfComposerLayout, UnusableFontsFail)
{
    // A copy, so the fonts shared by the other tests stay intact.
    FontSet broken = test::testFonts();
    broken.bold = FontBytes::of("not a font");
    EXPECT_THROW(compose(sample(), broken, fixedClock), ComposeError);
    // A missing font has to give the same ComposeError as unreadable bytes, not a null
    // dereference.
    broken.bold = nullptr;
    EXPECT_THROW(compose(sample(), broken, fixedClock), ComposeError);
}
