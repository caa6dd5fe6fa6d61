// The Swiss QR-bill's payment part and receipt, judged from outside: poppler
// renders the page at 300 dpi and ZXing reads the code back; the geometry is
// read from the drawing operators and from pdftotext -bbox.
#include "pdf/SwissQrSlip.h"
#include "PdfTestSupport.h"
#include "TestClock.h"
#include "core/DocumentJson.h"
#include "core/SwissQrPayload.h"
#include "pdf/PdfComposer.h"
#include "pdf/QrCode.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

using namespace fennick;

namespace {
const FixedClock fixedClock(test::pinnedNow());
constexpr double mm = SwissQrSlip::mm;
constexpr double tolerance = 0.1 * mm;

// The creditor and debtor of the implementation guidelines' first example.
InvoiceDocument swissInvoice()
{
    InvoiceDocument doc = makeDocument({.invoiceNumber = "RE-2020-0615", .currency = "CHF"}, fixedClock);
    doc.paymentKind = PaymentKind::swissQr;
    doc.businessName = "Robert Schneider AG";
    doc.businessStreet = "Rue du Lac";
    doc.businessBuildingNumber = "1268";
    doc.businessPostcode = "2501";
    doc.businessCity = "Biel";
    doc.businessCountry = "CH";
    doc.clientName = "Pia-Maria Rutschmann-Schnyder";
    doc.clientStreet = "Grosse Marktgasse";
    doc.clientBuildingNumber = "28";
    doc.clientPostcode = "9400";
    doc.clientCity = "Rorschach";
    doc.clientCountry = "CH";
    doc.iban = "CH4431999123000889012";
    doc.qrReference = "210000000003139471430009017";
    doc.qrMessage = "Order of 15 June 2020";
    doc.qrBillingInformation =
        "//S1/10/10201409/11/200701/20/140.000-53/30/102673831/31/200615/32/7.7/33/7.7:8/40/0:30";
    doc.items = {{"Work", 1, 1949.75}};
    return doc;
}

std::string lines(std::initializer_list<std::string_view> fields)
{
    std::string out;
    for (std::string_view f : fields) {
        if (!out.empty())
            out += "\r\n";
        out += f;
    }
    return out;
}

// What a reader of printed QR-bills reads from the last page at 300 dpi, the
// code as it is printed, cross and all: ZXing's C++ port, through Debian's
// python3-zxing-cpp (for Debian's own Python). zbar 0.23 finds no code once a
// Swiss cross sits on its centre alignment pattern, where ZXing does.
std::string scannedCode(const InvoiceDocument &doc)
{
    const InvoiceDocument stored = normalisedCopy(doc, fixedClock);
    const auto pdf = test::writeTempFile(compose(stored, test::testFonts(), fixedClock));
    const int pages = int(layOutDocument(stored, test::testFonts()).pages.size());
    const test::Raster raster = test::renderPage(pdf, pages, 300);
    const std::string ppm = pdf.string() + ".ppm";
    {
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n" << raster.width << ' ' << raster.height << "\n255\n" << raster.rgb;
    }
    return test::runCommand("/usr/bin/python3 -c 'import sys, zxingcpp; from PIL import Image; "
                            "found = zxingcpp.read_barcodes(Image.open(sys.argv[1])); "
                            "sys.stdout.buffer.write(found[0].text.encode() if len(found) == 1 else b\"\")' '" +
                            ppm + "' 2>/dev/null");
}

std::vector<const FillGrid *> gridsOf(const ComposedPages &composed)
{
    std::vector<const FillGrid *> grids;
    for (const Page &page : composed.pages)
        for (const DrawOp &op : page.ops)
            if (const auto *grid = std::get_if<FillGrid>(&op))
                grids.push_back(grid);
    return grids;
}
} // namespace

TEST(SwissQrSlip, AQrReaderReadsThePayloadAsPrintedByteForByte)
{
    const std::string creditor = "S\r\nRobert Schneider AG\r\nRue du Lac\r\n1268\r\n2501\r\nBiel\r\nCH";
    const std::string debtor =
        "S\r\nPia-Maria Rutschmann-Schnyder\r\nGrosse Marktgasse\r\n28\r\n9400\r\nRorschach\r\nCH";
    const struct
    {
        const char *what;
        std::function<void(InvoiceDocument &)> change;
        std::string expected;
    } cases[] = {
        {"the guidelines' first example", [](auto &) {},
         lines({"SPC",
                "0200",
                "1",
                "CH4431999123000889012",
                creditor,
                "",
                "",
                "",
                "",
                "",
                "",
                "",
                "1949.75",
                "CHF",
                debtor,
                "QRR",
                "210000000003139471430009017",
                "Order of 15 June 2020",
                "EPD",
                "//S1/10/10201409/11/200701/20/140.000-53/30/102673831/31/200615/32/7.7/33/7.7:8/40/0:30"})},
        {"euros, an RF reference, no debtor, in French",
         [](auto &d) {
             d.currency = "EUR";
             d.documentLanguage = "fr";
             d.iban = "CH9300762011623852957";
             d.qrReference = "RF18539007547034";
             d.clientCountry = "";
             d.qrBillingInformation = "";
             d.qrMessage = "Facture Nº 17 – Zoë 🇨🇭";
         },
         lines({"SPC",
                "0200",
                "1",
                "CH9300762011623852957",
                creditor,
                "",
                "",
                "",
                "",
                "",
                "",
                "",
                "1949.75",
                "EUR",
                "",
                "",
                "",
                "",
                "",
                "",
                "",
                "SCOR",
                "RF18539007547034",
                "Facture Nº 17 . Zoë .",
                "EPD"})},
        {"no reference, a Liechtenstein IBAN, forty rows over two pages",
         [](auto &d) {
             d.iban = "LI21 0881 0000 2324 013A A";
             d.qrReference = "";
             d.qrMessage = "";
             d.qrBillingInformation = "";
             d.items.assign(40, LineItem{"Row", 1, 10});
         },
         lines({"SPC", "0200", "1", "LI21088100002324013AA", creditor, "", "", "", "", "", "", "", "400.00", "CHF",
                debtor, "NON", "", "", "EPD"})},
    };
    for (const auto &c : cases) {
        InvoiceDocument doc = swissInvoice();
        c.change(doc);
        ASSERT_EQ(SwissQrPayload::forDocument(normalisedCopy(doc, fixedClock)), c.expected) << c.what;
        EXPECT_EQ(scannedCode(doc), c.expected) << c.what;
    }
}

TEST(SwissQrSlip, GeometryOfCodeCrossAndParts)
{
    InvoiceDocument doc = swissInvoice();
    doc.currency = "EUR"; // an EPC code could be drawn too: it must not be
    doc.documentLanguage = "de";
    const ComposedPages composed = layOutDocument(normalisedCopy(doc, fixedClock), test::testFonts());
    ASSERT_EQ(composed.pages.size(), 1u);
    const std::vector<const FillGrid *> grids = gridsOf(composed);
    ASSERT_EQ(grids.size(), 1u);
    const FillGrid &grid = *grids[0];
    const double top = a4Height - 105 * mm;
    const QrCode code = QrCode::encode(*SwissQrPayload::forDocument(normalisedCopy(doc, fixedClock)));
    EXPECT_EQ(grid.rects, code.darkRectangles());
    EXPECT_NEAR(grid.unit * code.size(), 46 * mm, tolerance);
    EXPECT_NEAR(grid.x, 67 * mm, tolerance);
    EXPECT_NEAR(grid.y, top + 17 * mm, tolerance);

    // The cross: a white 7 mm square centred on the code, a black one inside.
    const Page &page = composed.pages.back();
    bool cross = false;
    double horizontalLine = 0, verticalLine = 0;
    for (const DrawOp &op : page.ops) {
        const auto *rect = std::get_if<FillRect>(&op);
        if (!rect)
            continue;
        if (std::abs(rect->width - 7 * mm) < tolerance && std::abs(rect->height - 7 * mm) < tolerance &&
            rect->color == RgbColor{1, 1, 1, 1}) {
            EXPECT_NEAR(rect->x + rect->width / 2, 67 * mm + 23 * mm, tolerance);
            EXPECT_NEAR(rect->y + rect->height / 2, top + 17 * mm + 23 * mm, tolerance);
            cross = true;
        }
        // The dashes of the separating lines: along the top edge and at 62 mm.
        if (rect->color == RgbColor{0, 0, 0, 1} && rect->height < 1 && std::abs(rect->y + rect->height / 2 - top) < 0.1)
            horizontalLine += rect->width;
        if (rect->color == RgbColor{0, 0, 0, 1} && rect->width < 1 &&
            std::abs(rect->x + rect->width / 2 - 62 * mm) < 0.1)
            verticalLine += rect->height;
    }
    EXPECT_TRUE(cross);
    EXPECT_GT(horizontalLine, 120 * mm); // dashed: more than half the 210 mm inked
    EXPECT_GT(verticalLine, 60 * mm);

    // The titles where the guidelines put them: 5 mm into each part, in
    // Liberation Sans 11 pt bold.
    const DrawText *receipt = test::findText(page, "Empfangsschein");
    const DrawText *paymentPart = test::findText(page, "Zahlteil");
    ASSERT_TRUE(receipt && paymentPart);
    EXPECT_NEAR(receipt->x, 5 * mm, tolerance);
    EXPECT_NEAR(paymentPart->x, 67 * mm, tolerance);
    EXPECT_EQ(receipt->style.size, 11);
    EXPECT_GT(receipt->baseline, top + 5 * mm);
    EXPECT_LT(receipt->baseline, top + 10 * mm);

    const auto pdf = test::writeTempFile(compose(normalisedCopy(doc, fixedClock), test::testFonts(), fixedClock));
    const std::string fonts = test::runCommand("pdffonts '" + pdf.string() + "'");
    EXPECT_NE(fonts.find("LiberationSans-Bold"), std::string::npos) << fonts;
    bool amount = false;
    for (const test::PdfWord &word : test::pdfWords(pdf)) {
        if (word.text == "Zahlteil") {
            EXPECT_NEAR(word.xMin, 67 * mm, 0.5 * mm); // the glyph's own side bearing
            EXPECT_GT(word.yMin, top + 4 * mm);
        }
        if (word.text == "Annahmestelle")
            EXPECT_NEAR(word.xMax, 57 * mm, 0.5 * mm); // right-aligned in the receipt
        amount = amount || word.text == "949.75";
    }
    EXPECT_TRUE(amount);
    // No transfer block either: it would give the document number as the reference.
    EXPECT_FALSE(test::findText(page, "IBAN"));
}

TEST(SwissQrSlip, WhereTheContentLeavesNoRoomTheSlipGoesToTheNextPage)
{
    InvoiceDocument doc = swissInvoice();
    doc.items.assign(3, LineItem{"Row", 1, 10});
    const std::size_t shortPages = layOutDocument(normalisedCopy(doc, fixedClock), test::testFonts()).pages.size();
    doc.items.assign(22, LineItem{"Row", 1, 10});
    const ComposedPages composed = layOutDocument(normalisedCopy(doc, fixedClock), test::testFonts());
    EXPECT_EQ(shortPages, 1u);
    ASSERT_EQ(composed.pages.size(), 2u);
    // The slip alone at the foot of the second page, the totals above it.
    EXPECT_TRUE(test::findText(composed.pages[1], "Receipt"));
    EXPECT_FALSE(test::findText(composed.pages[0], "Receipt"));
}
