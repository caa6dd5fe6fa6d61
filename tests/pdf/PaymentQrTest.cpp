// The bank transfer on the page and its payment QR code, judged from outside:
// poppler renders the page at 150 dpi and zbar reads the code back.
#include "PdfTestSupport.h"
#include "TestClock.h"
#include "core/DocumentJson.h"
#include "core/EpcQrPayload.h"
#include "core/SampleDocument.h"
#include "pdf/PdfComposer.h"
#include "pdf/QrCode.h"

#include <functional>
#include <gtest/gtest.h>

using namespace fennick;

namespace {
// Checks the payment block from two sides: the finished PDF, read back with command line tools,
// and the draw operations that layOutDocument returns before a PDF exists. Most cases start from
// euroSample, which can carry a code, and then change a field or two. The scanning and text checks
// need pdftoppm, zbarimg, pdfimages and pdftotext on the machine. The tests share this one pinned
// clock and otherwise build their own documents.
const FixedClock fixedClock(test::pinnedNow());

// With discount and tax at zero and a single line of quantity 1, the amount in the code equals the
// argument: 1234567.89 is expected back as EUR1234567.89.
InvoiceDocument euroSample(double total)
{
    InvoiceDocument doc = sampleDocument(fixedClock);
    doc.currency = "EUR";
    doc.iban = "DE89370400440532013000";
    doc.discountRate = 0;
    doc.taxRate = 0;
    doc.items = {{"Design", 1, total}};
    return doc;
}

// Every QR code zbar finds on page 1, as the raw bytes it holds.
std::string scannedCode(const InvoiceDocument &doc)
{
    const auto pdf = test::writeTempFile(compose(normalisedCopy(doc, fixedClock), test::testFonts(), fixedClock));
    const std::string png = pdf.string() + "-page";
    // With -singlefile pdftoppm adds only ".png" to the given prefix and no page number, so the
    // next command knows the file name.
    test::runCommand("pdftoppm -r 150 -png -f 1 -l 1 -singlefile '" + pdf.string() + "' '" + png + "'");
    // --raw drops the symbol type that zbarimg would print first, and -Sbinary stops it converting
    // the text, so accented letters compare byte for byte.
    return test::runCommand("zbarimg --quiet --raw -Sbinary '" + png + ".png' 2>/dev/null");
}

// The first FillGrid on the page is taken for the code, and null means there is none. The pointer
// leads into the page's own operations, so the page must outlive it.
const FillGrid *qrGrid(const Page &page)
{
    for (const DrawOp &op : page.ops)
        if (const auto *grid = std::get_if<FillGrid>(&op))
            return grid;
    return nullptr;
}

} // namespace

TEST(PaymentQr, ZbarReadsTheExpectedBytesFromTheRenderedPage)
{
    const std::string iban = "DE89370400440532013000";
    const struct
    {
        const char *what;
        double total;
        std::function<void(InvoiceDocument &)> change;
        // Long fields are expected cut by characters, not bytes: the payee ends after 70, at
        // "d’Az", and the reference after 140, the 9 of "Rechnung " plus 131 sevens.
        std::string expected;
    } cases[] = {
        {"accents and the smallest total", 0.01, [](auto &d) { d.businessName = "Atelier Zoë Müller"; },
         "BCD\n002\n1\nSCT\n\nAtelier Zoë Müller\n" + iban + "\nEUR0.01\n\n\nINV-0042"},
        {"a payee of 78 characters and a large total", 1234567.89,
         [](auto &d) { d.payeeName = "Société Générale des Éditions Numériques et Graphiques de la Côte d’Azur SARL"; },
         "BCD\n002\n1\nSCT\n\nSociété Générale des Éditions Numériques et Graphiques de la Côte d’Az\n" + iban +
             "\nEUR1234567.89\n\n\nINV-0042"},
        {"a reference of 150 characters", 250,
         [](auto &d) { d.paymentReference = "Rechnung " + std::string(131, '7') + " für Zoë"; },
         "BCD\n002\n1\nSCT\n\nNorthstar Studio\n" + iban + "\nEUR250.00\n\n\nRechnung " + std::string(131, '7')},
    };
    for (const auto &c : cases) {
        InvoiceDocument doc = euroSample(c.total);
        c.change(doc);
        EXPECT_EQ(scannedCode(doc), c.expected) << c.what;
    }
}

TEST(PaymentQr, CodeIsVectorRectanglesAtLeastTwoAndAHalfCentimetresSquare)
{
    const InvoiceDocument doc = euroSample(1234567.89);
    const ComposedPages composed = layOutDocument(normalisedCopy(doc, fixedClock), test::testFonts());
    EXPECT_TRUE(composed.images.empty());
    const FillGrid *grid = qrGrid(composed.pages.at(0));
    // Stops the test here if the page has no grid, since the lines below read through the pointer.
    ASSERT_TRUE(grid);
    const QrCode code = QrCode::encode(*EpcQrPayload::forDocument(normalisedCopy(doc, fixedClock)));
    const double side = (code.size() + 8) * grid->unit; // with the quiet zone of four modules a side
    // 25 mm in points is about 70.9. A code of 37 modules spans 45 with its quiet zone, so its
    // unit would have to be at least 1.575 points.
    EXPECT_GE(side, 25 / 25.4 * 72);
    EXPECT_EQ(grid->rects, code.darkRectangles());

    const auto pdf = test::writeTempFile(compose(doc, test::testFonts(), fixedClock));
    // pdfimages prints two heading lines before its list; tail skips them, so empty output means
    // no images.
    const std::string images = test::runCommand("pdfimages -list '" + pdf.string() + "' | tail -n +3");
    EXPECT_EQ(images, "") << images;
    // -raw keeps the text in the order it was drawn, so a label and its value are expected side by
    // side.
    const std::string text = test::runCommand("pdftotext -raw -enc UTF-8 '" + pdf.string() + "' -");
    for (const char *expected : {"BANK TRANSFER", "Payee Northstar Studio", "IBAN DE89 3704 0044 0532 0130 00",
                                 "Reference INV-0042", "Scan to pay"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

TEST(PaymentQr, MergedRectanglesCoverExactlyTheDarkModules)
{
    const QrCode code = QrCode::encode("BCD\n002\n1\nSCT\n\nZoë\nDE89370400440532013000\nEUR1.00\n\n\nINV-1");
    // One counter per module, row by row, at y * size + x.
    std::vector<int> covered(std::size_t(code.size() * code.size()));
    const std::vector<GridRect> rects = code.darkRectangles();
    int dark = 0;
    for (const GridRect &r : rects)
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x)
                ++covered[std::size_t(y * code.size() + x)];
    for (int y = 0; y < code.size(); ++y)
        for (int x = 0; x < code.size(); ++x) {
            dark += code.dark(x, y);
            // Exactly 1 is needed on a dark module: 0 would be a gap and 2 an overlap. A light
            // module must stay at 0.
            EXPECT_EQ(covered[std::size_t(y * code.size() + x)], code.dark(x, y) ? 1 : 0) << x << "," << y;
        }
    // With 300 dark modules, 149 rectangles would pass and 150 would not.
    EXPECT_LT(rects.size() * 2, std::size_t(dark)); // well under one rectangle per module
}

TEST(PaymentQr, BlockWithoutCodeWhereNoCodeCanBeMade)
{
    const struct
    {
        const char *what;
        std::function<void(InvoiceDocument &)> change;
        // Tells whether the bank transfer block is still expected; the code itself must be missing
        // in every row.
        bool block;
    } cases[] = {
        {"US dollars", [](auto &d) { d.currency = "USD"; }, true},
        {"an IBAN with wrong check digits, while it is typed", [](auto &d) { d.iban = "DE88370400440532013000"; },
         true},
        {"a zero total",
         [](auto &d) {
             d.items = {{"Free", 1, 0}};
         },
         true},
        {"no IBAN, even with the other payment fields",
         [](auto &d) {
             // The other payment fields are filled in to show that they do not bring up the block
             // without an IBAN.
             d.iban = "";
             d.payeeName = "Someone";
             d.bic = "COBADEFFXXX";
             d.paymentReference = "Ref";
         },
         false},
    };
    for (const auto &c : cases) {
        // Unchanged, this document has what a code needs, so it is the row's change that takes the
        // code away.
        InvoiceDocument doc = euroSample(100);
        c.change(doc);
        const ComposedPages composed = layOutDocument(normalisedCopy(doc, fixedClock), test::testFonts());
        EXPECT_FALSE(qrGrid(composed.pages.at(0))) << c.what;
        EXPECT_EQ(test::findText(composed.pages.at(0), "BANK TRANSFER") != nullptr, c.block) << c.what;
        // The caption has to go along with the code, even where the block stays.
        EXPECT_FALSE(test::findText(composed.pages.at(0), "Scan to pay")) << c.what;
    }
}
