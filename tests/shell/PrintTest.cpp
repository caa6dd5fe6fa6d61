// Printing judged from outside: the printed PDF's pages and their sizes as
// poppler reads them, and the payment code's size as ZXing finds it on a
// 600 dpi rendering, against the exported file. The raster route prints into
// a PDF file; the CUPS route into a queue of the PDF printer driver that
// print-to-private-cups.sh starts in a spool of its own.
#include "PdfTestSupport.h"
#include "TestClock.h"
#include "core/DocumentJson.h"
#include "core/SampleDocument.h"
#include "pdf/PdfComposer.h"
#include "shell/CupsPrintJob.h"
#include "shell/RasterPrintJob.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QPrinter>
#include <QThread>

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace fennick;

namespace {
// The one clock behind making, normalising and composing the documents, so that dates in them do
// not change between runs.
const FixedClock fixedClock(test::pinnedNow());

// A Swiss QR-bill whose rows push the payment part onto a second page.
InvoiceDocument twoPageBill()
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
    doc.clientCountry = "CH";
    doc.iban = "CH4431999123000889012";
    doc.qrReference = "210000000003139471430009017";
    // Rows that makeDocument may have supplied go, so the bill holds exactly the fourteen added
    // next.
    doc.items.clear();
    // One unit each at 101 to 114, a sum of 1505. The row count is what brings the second page;
    // the first test asserts that there are exactly two pages, so a layout change that breaks this
    // shows there.
    for (int i = 1; i <= 14; ++i)
        doc.items.push_back({"Work, stage " + std::to_string(i), 1, 100.0 + i});
    return doc;
}

// What is measured of one PDF. Empty sizes mean that pdfinfo gave no page. The width stays unset
// unless exactly one QR code is found on the last page.
struct Pages
{
    // In page order: index 0 is page 1.
    std::vector<std::pair<double, double>> sizes; // points
    std::optional<double> codeWidthMm;            // of the one QR code on the last page
};

// Takes the sizes from pdfinfo's text, then renders the last page and has a Python process measure
// the code on it. The rendering stays beside the PDF as a .ppm file.
Pages pagesOf(const std::filesystem::path &pdf)
{
    Pages pages;
    // With a page range pdfinfo prints one size line per page, such as "Page 1 size: 595.28 x
    // 841.89 pts". Pages after the 99th would not be listed.
    std::istringstream info(test::runCommand("pdfinfo -f 1 -l 99 '" + pdf.string() + "' 2>/dev/null"));
    for (std::string line; std::getline(info, line);) {
        double width = 0, height = 0;
        // The lines "Pages:" and "Page 1 rot:" begin alike, so " size:" is needed as well. The
        // numbers are read from behind the colon.
        if (line.starts_with("Page") && line.find(" size:") != std::string::npos &&
            std::sscanf(line.c_str() + line.find(':') + 1, "%lf x %lf", &width, &height) == 2)
            pages.sizes.emplace_back(width, height);
    }
    // Without this, page number 0 would be asked of renderPage below.
    if (pages.sizes.empty())
        return pages;
    constexpr int dpi = 600;
    // Pages count from 1 here, so the number of sizes is also the last page's number.
    const test::Raster raster = test::renderPage(pdf, int(pages.sizes.size()), dpi);
    const std::string ppm = pdf.string() + ".ppm";
    {
        // A binary PPM: size, highest value 255, then the raw RGB bytes. The enclosing block
        // closes the stream, so the file is complete before Python opens it.
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n" << raster.width << ' ' << raster.height << "\n255\n" << raster.rgb;
    }
    // Prints the distance in pixels between the code's upper corners, or a bare line break when
    // there is not exactly one code.
    const std::string width = test::runCommand(
        "/usr/bin/python3 -c 'import sys, math, zxingcpp; from PIL import Image; "
        "found = zxingcpp.read_barcodes(Image.open(sys.argv[1]), formats=zxingcpp.BarcodeFormat.QRCode); "
        "p = found[0].position if len(found) == 1 else None; "
        "print(math.dist((p.top_left.x, p.top_left.y), (p.top_right.x, p.top_right.y)) if p else \"\")' '" +
        ppm + "' 2>/dev/null");
    // Nothing at all is printed when Python fails. In both cases std::stod would throw, so the
    // width stays unset. Otherwise pixels become millimetres: 1086 / 600 * 25.4 is about 45.97.
    if (!width.empty() && width != "\n")
        pages.codeWidthMm = std::stod(width) / dpi * 25.4;
    return pages;
}

// A failed ASSERT leaves this function but not the calling test, which goes on to its next step.
void expectSamePages(const Pages &exported, const Pages &printed, const std::string &what)
{
    ASSERT_EQ(printed.sizes.size(), exported.sizes.size()) << what;
    for (std::size_t i = 0; i < exported.sizes.size(); ++i) {
        // One point is about 0.35 mm.
        EXPECT_NEAR(printed.sizes[i].first, exported.sizes[i].first, 1.0) << what << " page " << i + 1;
        EXPECT_NEAR(printed.sizes[i].second, exported.sizes[i].second, 1.0) << what << " page " << i + 1;
    }
    // Both must have a code or both lack one before either is dereferenced. The 0.2 mm allowed
    // below is about five pixels at 600 dpi.
    ASSERT_EQ(printed.codeWidthMm.has_value(), exported.codeWidthMm.has_value()) << what;
    if (exported.codeWidthMm)
        EXPECT_NEAR(*printed.codeWidthMm, *exported.codeWidthMm, 0.2) << what;
}

// A document to print, with the pages of its export as the measure for the printed ones.
struct Printed
{
    std::string what;
    QByteArray pdf;
    Pages exported;
};

// The order counts: the tests take the sample as index 0 and the QR-bill as index 1.
std::vector<Printed> documentsToPrint()
{
    std::vector<Printed> printed;
    for (const auto &[what, doc] :
         {std::pair{"the sample", sampleDocument(fixedClock)}, std::pair{"a two-page QR-bill", twoPageBill()}}) {
        // The same bytes are printed and measured, so a difference found later does not come from
        // composing twice.
        const std::string bytes = compose(normalisedCopy(doc, fixedClock), test::testFonts(), fixedClock);
        printed.push_back({what, QByteArray::fromStdString(bytes), pagesOf(test::writeTempFile(bytes))});
    }
    return printed;
}
} // namespace

TEST(RasterPrintJob, PrintsEveryPageAtItsOwnSizeAndTheCodeAtItsSize)
{
    const std::vector<Printed> documents = documentsToPrint();
    ASSERT_EQ(documents[1].exported.sizes.size(), 2u);
    // If neither side had a code, expectSamePages would pass without comparing widths, so the
    // bill's code is required here.
    ASSERT_TRUE(documents[1].exported.codeWidthMm);
    EXPECT_NEAR(*documents[1].exported.codeWidthMm, 46.0, 0.5); // the bill's code, as exported
    for (const Printed &document : documents) {
        const auto path = test::writeTempFile("", ".printed.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(path.string()));
        printer.setResolution(600);
        // A paper unlike the pages': each page brings its own.
        printer.setPageSize(QPageSize(QPageSize::A3));
        std::vector<int> done;
        // The page range counts from 0 and may reach past the end: 99 here prints a two-page bill
        // whole.
        ASSERT_TRUE(RasterPrintJob::run(
            printer, document.pdf, 0, 99, [&](int pages) { done.push_back(pages); }, [] { return false; }));
        // One progress call is expected for each page.
        EXPECT_EQ(done.size(), document.exported.sizes.size());
        // The printer object still exists here, so run must have finished the file by the time it
        // returns.
        expectSamePages(document.exported, pagesOf(path), document.what);
    }
}

TEST(RasterPrintJob, CancellingStopsAtTheNextBandAndAPageRangePrintsThoseAlone)
{
    const std::vector<Printed> documents = documentsToPrint();
    const QByteArray &bill = documents[1].pdf;
    const auto path = test::writeTempFile("", ".printed.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path.string()));
    printer.setResolution(300);
    int done = 0;
    // Cancelling is answered with yes once a page is reported: done is 0 during page one and 1
    // after it, so the job ends before page two is reported, and run returns false.
    EXPECT_FALSE(RasterPrintJob::run(
        printer, bill, 0, 1, [&](int pages) { done = pages; }, [&] { return done >= 1; }));
    EXPECT_EQ(done, 1);

    // The second page alone: the payment part at its size.
    const auto second = test::writeTempFile("", ".printed.pdf");
    QPrinter again(QPrinter::HighResolution);
    again.setOutputFormat(QPrinter::PdfFormat);
    again.setOutputFileName(QString::fromStdString(second.string()));
    again.setResolution(600);
    // First and last are both 1, counted from 0 and inclusive: the second page and no other.
    ASSERT_TRUE(RasterPrintJob::run(
        again, bill, 1, 1, [](int) {}, [] { return false; }));
    // The expected code width can stay, since it was measured on the last page, which is the one
    // printed here.
    Pages lastPage = documents[1].exported;
    lastPage.sizes.erase(lastPage.sizes.begin());
    expectSamePages(lastPage, pagesOf(second), "page 2 alone");

    // Bytes that are no PDF give an empty list and a false result, not an exception.
    EXPECT_TRUE(RasterPrintJob::pageSizes(QByteArray("not a PDF")).empty());
    EXPECT_FALSE(RasterPrintJob::run(
        again, QByteArray("not a PDF"), 0, 0, [](int) {}, [] { return false; }));
}

// Needs the queue print-to-private-cups.sh starts (as root); skipped without.
TEST(CupsPrintJob, AQueueTakesThePdfItselfAtItsSize)
{
    const QString queue = qEnvironmentVariable("FENNICK_TEST_QUEUE");
    // Must name a folder kept for this test, because its *.pdf files are deleted before each job.
    const QDir out(qEnvironmentVariable("FENNICK_TEST_QUEUE_OUT"));
    if (queue.isEmpty())
        GTEST_SKIP() << "no test queue (tests/shell/print-to-private-cups.sh starts one)";
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(queue);
    ASSERT_TRUE(CupsPrintJob::takes(printer));
    for (const Printed &document : documentsToPrint()) {
        // With older output gone, the one file found after the wait is this job's.
        for (const QString &old : out.entryList({QStringLiteral("*.pdf")}, QDir::Files))
            QFile::remove(out.filePath(old));
        // An empty optional means that the queue took the job; a value is the error text.
        const std::optional<QString> error =
            CupsPrintJob::submit(printer, document.pdf, QString::fromStdString(document.what));
        ASSERT_FALSE(error) << error->toStdString();
        // The driver writes the file when the job is done.
        const QDeadlineTimer deadline(60000);
        // Both must hold: the queue's name gone from the list of jobs, and a PDF in the folder. A
        // file alone could still be in the making, and an empty list alone could come before the
        // file. When the time runs out the loop just ends.
        while (!deadline.hasExpired() &&
               (test::runCommand("lpstat -o 2>/dev/null").find(queue.toStdString()) != std::string::npos ||
                out.entryList({QStringLiteral("*.pdf")}, QDir::Files).isEmpty()))
            QThread::msleep(100);
        const QStringList files = out.entryList({QStringLiteral("*.pdf")}, QDir::Files);
        // After a timeout without output this fails, before first() is called on an empty list.
        ASSERT_EQ(files.size(), 1) << document.what;
        expectSamePages(document.exported, pagesOf(out.filePath(files.first()).toStdString()), document.what);
    }
    // A queue that refuses jobs: CUPS's words come back.
    test::runCommand("cupsreject " + queue.toStdString());
    // A value is the expected error here. EXPECT and not ASSERT, so that the queue is set to
    // accept again even when this fails.
    EXPECT_TRUE(CupsPrintJob::submit(printer, documentsToPrint()[0].pdf, QStringLiteral("refused")));
    test::runCommand("cupsaccept " + queue.toStdString());
}
