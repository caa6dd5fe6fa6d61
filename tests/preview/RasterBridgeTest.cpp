/*
 * Checks the bridge that opens a PDF and renders its pages to raw RGBA bytes. openPdf gives a
 * document handle or throws PdfOpenError with a text for the user; renderPageRgba works on the
 * handle until closePdf. The inputs are made on the spot, by the composer, by the PDF writer
 * directly or by the qpdf program, which must be installed.
 */
#include "preview/RasterBridge.h"
#include "AwaitTask.h"
#include "PdfTestSupport.h"
#include "TestEnvironment.h"
#include "core/FixedClock.h"
#include "core/SampleDocument.h"
#include "pdf/PdfComposer.h"
#include "pdf/PdfWriter.h"
#include "preview/PdfOpenError.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

using namespace fennick;

namespace {
// The length is passed along because a PDF may hold zero bytes, which would end a plain C string.
QByteArray bytesOf(const std::string &s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

std::string samplePdf()
{
    const FixedClock clock(std::chrono::system_clock::now());
    return compose(sampleDocument(clock), test::testFonts(), clock);
}

// A page of 100 x 100 points filled with pure red.
std::string redSquare()
{
    Page page;
    // The fill covers the whole page, so the colour is known for each pixel at whatever size the
    // page is rendered.
    page.ops.push_back(FillRect{0, 0, 100, 100, RgbColor{1, 0, 0, 1}});
    return PdfWriter(100, 100).write({page}, {}, PdfInfo{"red", "", "test", "test", "D:20250101000000Z"});
}

// The sample repeated as n pages, by qpdf.
QByteArray pagesPdf(int n)
{
    // The one-page sample is named n times on the command line, and qpdf adds its page once for
    // each mention.
    const auto one = test::writeTempFile(samplePdf());
    std::string command = "qpdf --empty --pages";
    for (int i = 0; i < n; ++i)
        command += " '" + one.string() + "'";
    const auto out = test::testHome() / ("pages-" + std::to_string(n) + ".pdf");
    test::runCommand(command + " -- '" + out.string() + "'");
    return bytesOf(test::readFileBytes(out));
}

// Turns success into the text "opened", so that one table can list good and bad input. An
// exception of another type is not caught and fails the test.
std::string openError(const QByteArray &bytes, qint64 limit = previewPdfLimit)
{
    try {
        const RasterDocument doc = test::await(openPdf(bytes, limit));
        test::await(closePdf(doc));
        return "opened";
    } catch (const PdfOpenError &e) {
        return e.what();
    }
}
} // namespace

TEST(RasterBridge, RefusesWhatIsNotARenderablePdf)
{
    const std::string cannotOpen = "This PDF could not be opened. It may be damaged or need a password.";
    // Exactly 64 * 1048576 bytes. It passes the size and header checks and fails only when opened;
    // one byte more is refused for its size.
    QByteArray atLimit(67108864, ' ');
    atLimit.replace(0, 5, "%PDF-");
    const auto plain = test::writeTempFile(samplePdf());
    const auto locked = test::testHome() / "locked.pdf";
    test::runCommand("qpdf --encrypt user owner 256 -- '" + plain.string() + "' '" + locked.string() + "'");
    const std::pair<QByteArray, std::string> cases[] = {
        {QByteArray(), "The PDF file is empty."},
        {QByteArray("%PDF"), "This file is not a PDF."},
        {QByteArray("PDF-1.7 but no percent"), "This file is not a PDF."},
        {QByteArray("%PDF-1.7 garbage"), cannotOpen},
        {atLimit, cannotOpen}, // passes the size check
        {atLimit + ' ', "Choose a PDF smaller than 64 MB."},
        {bytesOf(test::readFileBytes(locked)), cannotOpen},
        {pagesPdf(60), "opened"},
        {pagesPdf(61), "This PDF has 61 pages. Up to 60 pages are supported."},
        {bytesOf(samplePdf()), "opened"},
    };
    for (const auto &[bytes, expected] : cases)
        EXPECT_EQ(openError(bytes), expected) << bytes.left(20).toStdString();
    // These bytes have no PDF header either, so the answer shows that size is checked first. The
    // number in the message comes from the limit passed in.
    EXPECT_EQ(openError(QByteArray(3 * 1048576 + 1, 'x'), 3 * 1048576), "Choose a PDF smaller than 3 MB.");
}

TEST(RasterBridge, RendersRgbaOnWhite)
{
    const RasterDocument doc = test::await(openPdf(bytesOf(redSquare()), previewPdfLimit));
    ASSERT_EQ(pageCount(doc), 1);
    EXPECT_EQ(pageSize(doc, 0), QSizeF(100, 100));
    const QByteArray pixel = test::await(renderPageRgba(doc, 0, 1, 1));
    ASSERT_EQ(pixel.size(), 4);
    const QByteArray red = test::await(renderPageRgba(doc, 0, 10, 10));
    // 10 * 10 pixels of 4 bytes, with no padding at the end of a row.
    ASSERT_EQ(red.size(), 400);
    for (int i = 0; i < 400; i += 4) {
        EXPECT_EQ(quint8(red[i]), 255) << i; // red first, not blue
        EXPECT_EQ(quint8(red[i + 2]), 0) << i;
        EXPECT_EQ(quint8(red[i + 3]), 255) << i; // opaque
    }
    // Pages count from 0, so 1 is already past the end of this document.
    EXPECT_THROW(test::await(renderPageRgba(doc, 1, 10, 10)), PdfOpenError);
    test::await(closePdf(doc));
    test::await(closePdf(doc)); // harmless
    EXPECT_THROW(test::await(renderPageRgba(doc, 0, 10, 10)), PdfOpenError);

    // A page of the composer's with white margins reads white there.
    const RasterDocument sample = test::await(openPdf(bytesOf(samplePdf()), previewPdfLimit));
    const QByteArray page = test::await(renderPageRgba(sample, 0, 60, 85));
    // Row 84 is the last of 85 and column 1 the second of 60: (84 * 60 + 1) * 4 = byte 20164,
    // which lies in the page margin.
    const int bottomLeft = (84 * 60 + 1) * 4;
    EXPECT_EQ(page.mid(bottomLeft, 4), QByteArray(4, char(255)));
    test::await(closePdf(sample));
}
