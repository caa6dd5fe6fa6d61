// The produced file as readers see it: qpdf's structure checks, poppler's
// text extraction and fonts list, and rendered pixels.
#include "PdfTestSupport.h"
#include "core/FixedClock.h"
#include "core/SampleDocument.h"
#include "pdf/PdfComposer.h"
#include "pdf/WriterMemo.h"

#include "core/Logo.h"
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <sstream>
#include <thread>

using namespace fennick;

namespace {
// 20:30 UTC on 14 March is already the 15th in Auckland; the PDF date is UTC.
const FixedClock fixedClock(std::chrono::sys_days{std::chrono::year{2025} / 3 / 14} + std::chrono::hours{20} +
                            std::chrono::minutes{30} + std::chrono::seconds{5});

// Composes the sample after an optional edit. An empty std::function converts to false, so calling
// this without an argument gives the plain sample.
std::string composeSample(const std::function<void(InvoiceDocument &)> &change = {})
{
    InvoiceDocument doc = sampleDocument(fixedClock);
    if (change)
        change(doc);
    return compose(doc, test::testFonts(), fixedClock);
}

// With -raw, pdftotext keeps the text in the order of the content stream, and "-" sends it to
// standard output. The path is put in single quotes for the shell, so it must not contain one
// itself.
std::string joinedText(const std::filesystem::path &pdf)
{
    return test::runCommand("pdftotext -raw -enc UTF-8 '" + pdf.string() + "' -");
}

struct OpenedPdf
{
    QPDF pdf;
    // The first argument is just the name qpdf gives the input in its messages. Bytes that qpdf
    // cannot parse make it throw, which fails the test.
    explicit OpenedPdf(const std::string &bytes) { pdf.processMemoryFile("composed", bytes.data(), bytes.size()); }
};
} // namespace

// Checks the file's structure with the qpdf tool first, then opens it with the library to read the
// page box and the document information.
TEST(PdfReadBack, StructurePageSizeAndInformation)
{
    const std::string bytes = composeSample();
    ASSERT_EQ(bytes.substr(0, 5), "%PDF-");
    const auto path = test::writeTempFile(bytes);
    int status = 0;
    // Error output is merged into the captured text, so a failure prints what qpdf complained
    // about. qpdf exits with a nonzero status for warnings too, so status 0 rules out both.
    const std::string check = test::runCommand("qpdf --check '" + path.string() + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << check;
    EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;

    OpenedPdf opened(bytes);
    QPDFObjectHandle trailer = opened.pdf.getTrailer();
    // The file is a plain one: no encryption, bookmarks, form fields or annotations.
    EXPECT_FALSE(trailer.hasKey("/Encrypt"));
    EXPECT_FALSE(opened.pdf.getRoot().hasKey("/Outlines"));
    EXPECT_FALSE(opened.pdf.getRoot().hasKey("/AcroForm"));
    const auto pages = QPDFPageDocumentHelper(opened.pdf).getAllPages();
    ASSERT_EQ(pages.size(), 1u);
    QPDFObjectHandle page = pages[0].getObjectHandle();
    EXPECT_FALSE(page.hasKey("/Annots"));
    QPDFObjectHandle box = page.getKey("/MediaBox");
    // A4 in points: 210 mm x 72 / 25.4 = 595.2756 and 297 mm x 72 / 25.4 = 841.8898.
    // getRealValue() gives the number as it is written in the file, so this also fixes its digits.
    EXPECT_EQ(box.getArrayItem(2).getRealValue(), "595.275590551181");
    EXPECT_EQ(box.getArrayItem(3).getRealValue(), "841.8897637795275");

    QPDFObjectHandle info = trailer.getKey("/Info");
    EXPECT_EQ(info.getKey("/Title").getUTF8Value(), "Invoice INV-0042");
    EXPECT_EQ(info.getKey("/Author").getUTF8Value(), "Northstar Studio");
    EXPECT_EQ(info.getKey("/Creator").getUTF8Value(), "belrino Fennick");
    EXPECT_EQ(info.getKey("/Producer").getUTF8Value().substr(0, 7), "belrino");
    // The clock's 20:30:05 on 14 March, with Z for UTC; a conversion to local time would change
    // these digits.
    EXPECT_EQ(info.getKey("/CreationDate").getUTF8Value(), "D:20250314203005Z");
    // Entries with nothing to say are left out rather than written empty.
    EXPECT_FALSE(info.hasKey("/Subject"));
    EXPECT_FALSE(info.hasKey("/Keywords"));

    // The stored number and name go in untouched: blanks and all, and text
    // outside ASCII as UTF-16.
    OpenedPdf other(composeSample([](InvoiceDocument &doc) {
        doc.documentType = DocumentKind::estimate;
        doc.invoiceNumber = "EST-7  ";
        doc.businessName = "Müller & Söhne — Straße (Ost)";
    }));
    // getUTF8Value() decodes either string encoding, so the results compare directly with the
    // texts set above, trailing blanks included.
    QPDFObjectHandle otherInfo = other.pdf.getTrailer().getKey("/Info");
    EXPECT_EQ(otherInfo.getKey("/Title").getUTF8Value(), "Estimate EST-7  ");
    EXPECT_EQ(otherInfo.getKey("/Author").getUTF8Value(), "Müller & Söhne — Straße (Ost)");
}

// First asks pdffonts how the fonts are embedded, then reads the width arrays, where rounding
// would make text drift from its laid-out place.
TEST(PdfReadBack, FontsAreEmbeddedSubsetsWithExactWidths)
{
    const std::string bytes = composeSample();
    const auto path = test::writeTempFile(bytes);
    const std::string fonts = test::runCommand("pdffonts '" + path.string() + "'");
    int rows = 0;
    std::istringstream lines(fonts);
    for (std::string line; std::getline(lines, line);) {
        // Skips the two heading lines of the pdffonts table, and any font that is not Public Sans.
        if (line.find("PublicSans") == std::string::npos)
            continue;
        ++rows;
        EXPECT_EQ(line[6], '+') << line; // a six-letter subset tag
        // The three columns say embedded, subset and with a ToUnicode map; the last is what makes
        // text copy out correctly.
        EXPECT_NE(line.find("CID TrueType      Identity-H       yes yes yes"), std::string::npos) << line;
    }
    // One row for each weight the sample uses: regular, semi-bold, bold and extra-bold.
    EXPECT_EQ(rows, 4) << fonts;

    // Public Sans has 2000 units per em, so widths come in halves: none may be rounded.
    OpenedPdf opened(bytes);
    // PDF widths count thousandths of an em, so a glyph 1,111 units wide at 2,000 per em is 555.5.
    // One such fraction proves that the widths were not rounded to whole numbers.
    bool sawHalf = false;
    for (QPDFObjectHandle font : opened.pdf.getAllObjects()) {
        if (!font.isDictionary() || !font.hasKey("/Subtype") || font.getKey("/Subtype").getName() != "/CIDFontType2")
            continue;
        QPDFObjectHandle widths = font.getKey("/W");
        // /W alternates a first glyph number with an array of widths, as in 3 [555.5 600], so the
        // arrays sit at the odd indexes. The other form PDF allows, a range with one shared width,
        // is not read here.
        for (int i = 1; i < widths.getArrayNItems(); i += 2) {
            for (QPDFObjectHandle w : widths.getArrayItem(i).getArrayAsVector())
                sawHalf = sawHalf || w.getNumericValue() != std::floor(w.getNumericValue());
        }
        QPDFObjectHandle file = font.getKey("/FontDescriptor").getKey("/FontFile2");
        // /Length1 is the size of the TrueType program before compression, which PDF requires for
        // a /FontFile2 stream.
        EXPECT_TRUE(file.getDict().hasKey("/Length1"));
    }
    EXPECT_TRUE(sawHalf);
}

// Reads the page the way a copy and paste would, for spaced headings, accents, currency signs and
// the minus sign.
TEST(PdfReadBack, TextCopiesOutAsWritten)
{
    const auto path = test::writeTempFile(composeSample([](InvoiceDocument &doc) {
        doc.clientName = "Müller GmbH";
        doc.notes = "The office café takes € and ₹.";
        doc.currency = "EUR";
    }));
    const std::string text = joinedText(path);
    // Letter-spaced headings read back as their words, not as letters ("B I L L T O").
    for (const char *expected : {"INVOICE\n", "BILL TO\n", "DESCRIPTION QTY RATE AMOUNT\n"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // Kerning inside the tracking of French capitals split them unevenly ("FA C T U R E").
    const std::string french =
        joinedText(test::writeTempFile(composeSample([](InvoiceDocument &doc) { doc.documentLanguage = "fr"; })));
    for (const char *expected : {"FACTURE\n", "FACTURÉ À\n", "DÉSIGNATION "})
        EXPECT_NE(french.find(expected), std::string::npos) << expected << "\n" << french;
    // Changing the currency swaps the symbol and converts nothing: the discount is still 179.50
    // and the total 3,700.39, now in euros.
    for (const char *expected : {"INV-0042", "Discount (5%)", "\u2212\u20ac179.50", "Tax (8.50%)", "\u20ac3,700.39",
                                 "Müller GmbH", "The office café takes € and ₹.", "Website design & implementation"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

// Puts control characters into three fields. The tab turns into a space, while the others vanish
// without leaving one, so "Acme\x01 Ltd" reads "Acme Ltd".
TEST(PdfReadBack, ControlCharactersNeverReachTheTextLayer)
{
    const auto path = test::writeTempFile(composeSample([](InvoiceDocument &doc) {
        doc.clientName = std::string("Acme\x01 Ltd\x1f");
        doc.notes = std::string("Paid\tby\x07 card\x1b.\nSecond line");
        // The length counts the whole literal: 6 letters, the control character, and the 5
        // characters of " work".
        doc.items.front().description = std::string("Design\x0b work", 12);
    }));
    const std::string text = joinedText(path);
    for (const char *expected : {"Acme Ltd", "Paid by card.", "Second line", "Design work"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    for (char c = 1; c < 0x20; ++c) {
        if (c != '\n' && c != '\f') // pdftotext's own line and page ends
            EXPECT_EQ(text.find(c), std::string::npos) << int(c);
    }
}

// Fills two pages with rows whose quantity times rate comes back to about 1,234.50, so that the
// same amount repeats down the column and its right edges can be compared.
TEST(PdfReadBack, AmountsLineUpAndPagesBreak)
{
    const auto path = test::writeTempFile(composeSample([](InvoiceDocument &doc) {
        doc.items.clear();
        for (int i = 1; i <= 25; ++i)
            doc.items.push_back({"Row " + std::to_string(i), double(i), 1234.5 / i});
    }));
    int status = 0;
    const std::string info = test::runCommand("pdfinfo '" + path.string() + "'", &status);
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    EXPECT_NE(info.find("595.276 x 841.89 pts (A4)"), std::string::npos) << info;

    const auto words = test::pdfWords(path);
    double amountEdge = -1;
    int amounts = 0;
    // Indexed by page number, which starts at 1, so the first slot stays unused.
    int headers[3] = {0, 0, 0};
    for (const test::PdfWord &word : words) {
        if (word.text == "AMOUNT" || word.text == "AMOUN") // poppler may split the spaced heading
            ++headers[word.page];
        // The first row has quantity 1, so its rate reads $1,234.50 as well. The limit of 500 pt
        // leaves out the rate column and keeps the amounts, which end near 541 pt.
        if (word.text == "$1,234.50" && word.xMax > 500) {
            // The first amount found sets the edge that the later ones, on both pages, are
            // measured against.
            if (amountEdge < 0)
                amountEdge = word.xMax;
            EXPECT_NEAR(word.xMax, amountEdge, 0.05);
            ++amounts;
        }
    }
    EXPECT_GE(amounts, 15); // i x 1234.5 / i rounds to the same cents on most rows
    EXPECT_EQ(headers[1], 1);
    EXPECT_EQ(headers[2], 1);
    const std::string text = joinedText(path);
    // The layout puts three blanks on each side of the dot; pdftotext reads each gap as a single
    // one.
    EXPECT_NE(text.find("INV-0042 · Page 1 of 2"), std::string::npos);
    EXPECT_NE(text.find("INV-0042 · Page 2 of 2"), std::string::npos);

    // The accent bar shows at the top of page 1 only.
    const test::Raster first = test::renderPage(path, 1, 36);
    const test::Raster second = test::renderPage(path, 2, 36);
    // At 36 dpi a pixel covers 2 pt, so row 1 shows the strip from 2 to 4 pt, well inside the
    // classic bar's 7 pt.
    EXPECT_EQ(first.pixel(first.width / 2, 1), 0x036efcu);
    EXPECT_EQ(second.pixel(second.width / 2, 1), 0xffffffu);
}

TEST(PdfReadBack, ModernBarSitsTopRightAndLogosEmbed)
{
    const std::string png = test::makePng(40, 20, 0xFF000080); // half-transparent red
    const auto path = test::writeTempFile(composeSample([&](InvoiceDocument &doc) {
        doc.templateStyle = TemplateStyle::modern;
        doc.accentColor = "#0F766E";
        doc.logo = encodeBase64(png);
    }));
    // At 72 dpi a pixel is one point, so layout positions serve directly as pixel coordinates.
    const test::Raster page = test::renderPage(path, 1, 72);
    EXPECT_EQ(page.pixel(page.width - 3, 2), 0x0f766eu);
    // The modern bar covers the right 202 pt, so 220 pt in from the right edge the page is white
    // again, as it is at the far left.
    EXPECT_EQ(page.pixel(page.width - 220, 2), 0xffffffu);
    EXPECT_EQ(page.pixel(3, 2), 0xffffffu);
    // The logo's red is blended with the white page through its soft mask.
    const unsigned logo = page.pixel(46 + 40, 46 + 20);
    // An alpha of 0x80 is about one half. Over white, red stays at 255, while green falls to about
    // 255 x (1 - 128 / 255) = 127, or 0x7F, the middle of the range allowed below. An image drawn
    // without its mask would give 0 there.
    EXPECT_GT(logo >> 16, 0xF0u);
    EXPECT_GT((logo >> 8) & 0xFF, 0x60u);
    EXPECT_LT((logo >> 8) & 0xFF, 0xA0u);
}

TEST(PdfReadBack, SameBytesAloneOrEightAtATime)
{
    InvoiceDocument doc = sampleDocument(fixedClock);
    doc.logo = encodeBase64(test::makePng(30, 30, 0x336699FF));
    // Composed without a memo and with the default purpose, as the reference for the threads'
    // results.
    const std::string alone = compose(doc, test::testFonts(), fixedClock);
    // One memo for all of them, as a batch has: each takes it or starts afresh.
    WriterMemo memo;
    // Sized before the threads start: each one writes to its own slot, and the vector never
    // reallocates under them.
    std::vector<std::string> results(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i) {
        // The index is captured by value because the loop goes on changing it while the thread
        // runs. The rest is shared by reference, and doc is only copied from.
        threads.emplace_back([&, i] {
            InvoiceDocument own = doc;
            own.notes += std::string(i, ' '); // trailing blanks are trimmed: same page
            results[i] = compose(own, test::testFonts(), fixedClock, ComposePurpose::exportFile, &memo);
        });
    }
    // The results may be read only after the joins, and a std::thread destroyed while still
    // joinable would end the process.
    for (std::thread &thread : threads)
        thread.join();
    for (const std::string &bytes : results)
        EXPECT_EQ(bytes, alone);
}
