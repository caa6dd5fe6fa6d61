#include "pdf/PdfWriter.h"
#include "PdfTestSupport.h"
#include "TestClock.h"
#include "TestEnvironment.h"
#include "core/DocumentJson.h"
#include "core/SampleDocument.h"
#include "pdf/PdfComposer.h"
#include "pdf/WriterMemo.h"

#include <charconv>
#include <cmath>
#include <gtest/gtest.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <random>

using namespace fennick;

namespace {
std::string pdfNumber(double x)
{
    std::string out;
    appendPdfNumber(out, x);
    return out;
}

// The form content streams had before the integer formatting: the value
// rounded to four decimals, in std::to_chars' shortest fixed form.
std::string roundedShortest(double x)
{
    double rounded = std::round(x * 10000) / 10000;
    if (rounded == 0)
        rounded = 0;
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}
} // namespace

TEST(PdfWriter, NumbersHaveAtMostFourDecimalsAndNoExponent)
{
    const std::pair<double, const char *> cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {-0.00004, "0"},
        {0.00005, "0.0001"},
        {1, "1"},
        {-2.5, "-2.5"},
        {595.275590551181, "595.2756"},
        {841.8897637795275, "841.8898"},
        {0.1 + 0.2, "0.3"},
        {1e-7, "0"},
        {123456789.12345, "123456789.1235"},
        {1e20, "100000000000000000000"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(pdfNumber(value), text) << value;
}

TEST(PdfWriter, IntegerFormattingGivesTheBytesOfTheRoundedShortestForm)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> page(-1000, 1000);
    std::uniform_int_distribution<long long> tenThousandths(-20'000'000, 20'000'000);
    for (int i = 0; i < 200'000; ++i) {
        const double x = i % 2 ? page(random) : double(tenThousandths(random)) / 10000;
        ASSERT_EQ(pdfNumber(x), roundedShortest(x)) << x;
    }
    for (double x : {0.00005, -0.00005, 0.99995, -0.99995, 1e9 - 0.00005, 99999999.99995})
        EXPECT_EQ(pdfNumber(x), roundedShortest(x)) << x;
}

TEST(PdfWriter, PreviewAndExportHoldTheSamePagesCompressedDifferently)
{
    // One pinned moment for both: two readings of the system clock can fall
    // in different seconds and so differ in the creation date.
    const FixedClock clock(test::pinnedNow());
    const auto expanded = [](const std::filesystem::path &pdf) {
        int status = 0;
        const std::string out =
            test::runCommand("qpdf --stream-data=uncompress --deterministic-id '" + pdf.string() + "' -", &status);
        EXPECT_EQ(status, 0) << pdf;
        return out;
    };
    // Three pages in English; the Arabic page adds fallback faces, whose
    // programs carry a CIDToGIDMap.
    for (const char *language : {"", "ar"}) {
        InvoiceDocument doc = sampleDocument(clock);
        for (int i = 0; i < 40; ++i)
            doc.items.push_back({"Row " + std::to_string(i), 1, 10});
        doc.documentLanguage = language;
        const auto exported = test::writeTempFile(compose(doc, test::testFonts(), clock, ComposePurpose::exportFile));
        const auto preview = test::writeTempFile(compose(doc, test::testFonts(), clock, ComposePurpose::preview));
        EXPECT_NE(test::readFileBytes(exported), test::readFileBytes(preview)) << language;
        const std::string a = expanded(exported);
        EXPECT_TRUE(a == expanded(preview)) << language;
        EXPECT_NE(a.find("/CreationDate"), std::string::npos);
        EXPECT_EQ(a.find("/RunLengthDecode") != std::string::npos, *language != '\0') << language;
    }
}

// What the composer keeps between compositions (shaped paragraphs and short
// runs, font programs, deflated streams) must never show: a document
// composed while typing is byte for byte the one a fresh process would make
// of it. On an Arabic page too, whose amounts and dates share runs (the
// currency code, the space, the slash) with each other.
TEST(PdfWriter, CompositionsWhileTypingGiveTheBytesOfColdOnes)
{
    const FixedClock clock(test::pinnedNow());
    for (const char *language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        InvoiceDocument doc = sampleDocument(clock);
        if (std::string_view(language) == "ar") {
            doc.documentLanguage = "ar";
            doc.formatLocale = "ar-EG";
        }
        for (int i = 0; i < 30; ++i)
            doc.items.push_back({"Row " + std::to_string(i), 1, 10});
        std::vector<InvoiceDocument> edits;
        // "fi" and U+FB01 are drawn with the same glyph, which reads as the
        // text it was drawn for: the same glyphs, another ToUnicode map.
        for (const char *name :
             {"Acme", "Acme Z", "Acme Zo", "Acme fi", "Acme \ufb01", "Acme Zo\u00eb", "Acme \u0634\u0631", "Acme"}) {
            doc.clientName = name;
            edits.push_back(normalisedCopy(doc, clock));
        }
        doc.items[25].description = "Row twenty-five, renamed";
        edits.push_back(normalisedCopy(doc, clock));
        doc.items[3].rate = 1234.5;
        doc.dueDate = "2027-02-28";
        edits.push_back(normalisedCopy(doc, clock));
        // Rows added and removed move every segment after them along.
        doc.items.insert(doc.items.begin() + 2, {"Inserted row", 2, 5});
        edits.push_back(normalisedCopy(doc, clock));
        doc.items.erase(doc.items.begin() + 5, doc.items.begin() + 15);
        edits.push_back(normalisedCopy(doc, clock));
        // The same segments in another colour, style and place.
        doc.accentColor = "#AA3355";
        edits.push_back(normalisedCopy(doc, clock));
        doc.templateStyle = TemplateStyle::modern;
        edits.push_back(normalisedCopy(doc, clock));
        doc.pageSize = PageSize::letter;
        edits.push_back(normalisedCopy(doc, clock));
        for (const ComposePurpose purpose : {ComposePurpose::preview, ComposePurpose::exportFile}) {
            // Each composed on from the one before, as the workspace does.
            WriterMemo memo;
            std::vector<std::string> warm;
            for (const InvoiceDocument &edit : edits)
                warm.push_back(compose(edit, test::testFonts(), clock, purpose, &memo));
            for (std::size_t i = 0; i < edits.size(); ++i) {
                clearCompositionCaches();
                EXPECT_TRUE(compose(edits[i], test::testFonts(), clock, purpose) == warm[i]) << "edit " << i;
            }
            // As the first composition of a process, with no font loaded.
            clearCompositionCaches();
            clearLoadedFonts();
            EXPECT_TRUE(compose(edits.back(), test::testFonts(), clock, purpose) == warm.back());
        }
    }
}

// A line of several segments (the words of a right-to-left run, an amount's
// digits beside its currency code) is drawn in one text object where its
// segments share font, size and colour; every other text keeps its own.
TEST(PdfWriter, SegmentsOfOneLineShareATextObject)
{
    const FixedClock clock(test::pinnedNow());
    for (const char *language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        InvoiceDocument doc = sampleDocument(clock);
        doc.documentLanguage = language;
        doc.formatLocale = std::string_view(language) == "ar" ? "ar-EG" : "";
        doc = normalisedCopy(doc, clock);
        std::size_t texts = 0, continuing = 0;
        for (const Page &page : layOutDocument(doc, test::testFonts()).pages) {
            for (const DrawText *text : test::textsOf(page)) {
                ++texts;
                continuing += text->continuesLine;
            }
        }
        const std::string bytes = compose(doc, test::testFonts(), clock);
        QPDF pdf;
        pdf.processMemoryFile("composed", bytes.data(), bytes.size());
        const auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
        ASSERT_EQ(pages.size(), 1u);
        QPDFObjectHandle page = pages[0].getObjectHandle();
        const auto data = page.getKey("/Contents").getStreamData(qpdf_dl_generalized);
        const std::string content(reinterpret_cast<const char *>(data->getBuffer()), data->getSize());
        std::size_t objects = 0, shown = 0;
        for (std::size_t at = 0; (at = content.find("BT\n", at)) != std::string::npos; ++at)
            objects += at == 0 || content[at - 1] == '\n';
        for (std::size_t at = 0; (at = content.find("] TJ\n", at)) != std::string::npos; ++at)
            ++shown;
        EXPECT_EQ(shown, texts);
        if (std::string_view(language) == "en") {
            EXPECT_EQ(continuing, 0u);
            EXPECT_EQ(objects, texts);
        } else {
            EXPECT_GT(continuing, 10u);
            EXPECT_LT(objects, texts);
            EXPECT_GE(objects, texts - continuing);
        }
    }
}
