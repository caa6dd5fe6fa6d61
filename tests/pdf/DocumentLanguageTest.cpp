// The page in each document language, right to left for Arabic and Urdu, and
// on Letter paper: what readers get back from the PDF (poppler's text and word
// boxes, the page size) and where the layout puts things.
#include "core/DocumentLanguage.h"
#include "PdfTestSupport.h"
#include "TestClock.h"
#include "core/DocumentJson.h"
#include "core/SampleDocument.h"
#include "pdf/DocumentTexts.h"
#include "pdf/PdfComposer.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace fennick;

namespace {
// Extracted text without white space or the direction marks pdftotext puts
// around right-to-left words, so a text is found however poppler split it.
std::string squeezed(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80) {
            const auto third = static_cast<unsigned char>(text[i + 2]);
            if ((third >= 0xAA && third <= 0xAE) || third == 0x8E || third == 0x8F || third == 0xAF) {
                i += 3; // U+202A..U+202E, U+200E, U+200F, U+202F
                continue;
            }
        }
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0) {
            i += 2;
            continue;
        }
        if (c != ' ' && c != '\n' && c != '\t' && c != '\f' && c != '\r')
            out += text[i];
        ++i;
    }
    return out;
}

std::string pageText(const std::string &pdf)
{
    return test::runCommand("pdftotext -raw '" + test::writeTempFile(pdf).string() + "' -");
}

// The sample as an invoice with a bank transfer (every invoice label), and
// an empty estimate of 30 rows (the placeholders, the estimate's labels and
// the page footer), both in one language.
std::vector<InvoiceDocument> documentsIn(const std::string &language, const Clock &clock)
{
    InvoiceDocument invoice = sampleDocument(clock);
    invoice.currency = "EUR";
    invoice.iban = "DE89370400440532013000";
    InvoiceDocument estimate = makeDocument({}, clock);
    estimate.documentType = DocumentKind::estimate;
    estimate.items.assign(30, LineItem{"", 1, 10});
    estimate.discountRate = 5;
    estimate.taxRate = 8.5;
    std::vector<InvoiceDocument> docs{invoice, estimate};
    for (InvoiceDocument &doc : docs) {
        doc.documentLanguage = language == "en" ? "" : language;
        doc.formatLocale = usualFormatLocale(language);
    }
    return docs;
}

// The fixed texts as the English page prints them.
std::vector<std::string> englishPrinted()
{
    std::vector<std::string> texts;
    for (std::string_view text : DocumentTexts::pageTexts()) {
        if (text == "Invoice" || text == "Estimate" || text == "IBAN" || text == "BIC" || text == "TAX" ||
            text.starts_with("{label}"))
            continue; // document information only, the same codes in every language, or pages with several rates
        texts.push_back(DocumentTexts::forLanguage("en").format(
            text, {{"rate", text.starts_with("Tax") ? "8.50" : "5"}, {"page", "1"}, {"count", "2"}}));
    }
    return texts;
}
} // namespace

TEST(DocumentLanguage, EveryLanguageHasEveryPageText)
{
    for (std::string_view language : documentLanguages) {
        if (language == "en")
            continue;
        const DocumentTexts &texts = DocumentTexts::forLanguage(language);
        std::vector<std::string_view> every = DocumentTexts::pageTexts();
        every.insert(every.end(), DocumentTexts::mailTexts().begin(), DocumentTexts::mailTexts().end());
        EXPECT_EQ(texts.size(), every.size()) << language;
        for (std::string_view english : every) {
            const std::string_view translated = texts(english);
            for (const char *placeholder :
                 {"{rate}", "{page}", "{count}", "{label}", "{amount}", "{number}", "{business}", "{total}", "{date}"})
                EXPECT_EQ(english.find(placeholder) == std::string_view::npos,
                          translated.find(placeholder) == std::string_view::npos)
                    << language << ": " << english;
        }
    }
    EXPECT_TRUE(DocumentTexts::forLanguage("xx").empty());
}

TEST(DocumentLanguage, EachLanguagesPageHoldsItsTextsAndNoEnglishOnes)
{
    const FixedClock clock(test::pinnedNow());
    const std::vector<std::string> english = englishPrinted();
    for (std::string_view language : documentLanguages) {
        const DocumentTexts &texts = DocumentTexts::forLanguage(language);
        std::string extracted;
        for (const InvoiceDocument &doc : documentsIn(std::string(language), clock))
            extracted += squeezed(pageText(compose(normalisedCopy(doc, clock), test::testFonts(), clock)));
        for (const char *text : {"INVOICE", "ESTIMATE", "DESCRIPTION", "QTY", "RATE", "AMOUNT", "BILL TO",
                                 "Your business", "Client name", "BANK TRANSFER", "Scan to pay"})
            EXPECT_NE(extracted.find(squeezed(texts(text))), std::string::npos) << language << ": " << text;
        if (language == "en")
            continue;
        const auto translatedDiffers = [&](const std::string &printed) {
            for (std::string_view key : DocumentTexts::pageTexts()) {
                const std::string_view translated = texts(key);
                if (printed.starts_with(std::string(key.substr(0, key.find(' ')))) && translated == key)
                    return false;
            }
            return true;
        };
        for (const std::string &printed : english) {
            if (translatedDiffers(printed)) {
                EXPECT_EQ(extracted.find(squeezed(printed)), std::string::npos) << language << ": " << printed;
            }
        }
    }
}

TEST(DocumentLanguage, ArabicAndUrduPagesAreMirrored)
{
    const FixedClock clock(test::pinnedNow());
    for (const char *language : {"en", "de", "ar", "ur"}) {
        InvoiceDocument doc = sampleDocument(clock);
        doc.documentLanguage = language == std::string("en") ? "" : language;
        doc.formatLocale = usualFormatLocale(language);
        const auto words =
            test::pdfWords(test::writeTempFile(compose(normalisedCopy(doc, clock), test::testFonts(), clock)));
        const auto word = [&](const std::string &text) {
            const auto found =
                std::find_if(words.begin(), words.end(), [&](const test::PdfWord &w) { return w.text == text; });
            return found != words.end() ? *found : test::PdfWord{};
        };
        const double middle = a4Width / 2;
        const bool rightToLeft = isRightToLeftLanguage(language);
        // The business name block, the client and the first item's description.
        for (const char *text : {"Northstar", "Market", "Acme", "Website"}) {
            const test::PdfWord w = word(text);
            ASSERT_FALSE(w.text.empty()) << language << " " << text;
            EXPECT_EQ(w.xMin > middle, rightToLeft) << language << " " << text;
        }
        // The document number (the title box) and the total on the other side.
        const test::PdfWord number = word("INV-0042");
        EXPECT_EQ(number.xMax < middle, rightToLeft) << language;
        // Amounts keep their own order: digits before the decimals, left to right.
        EXPECT_TRUE(rightToLeft ? number.xMin < 46 + 1 : number.xMax > a4Width - 46 - 1) << language;
    }
}

TEST(DocumentLanguage, LetterPaperFollowsItsGeometry)
{
    const FixedClock clock(test::pinnedNow());
    InvoiceDocument doc = sampleDocument(clock);
    doc.pageSize = PageSize::letter;
    doc.items.clear();
    for (int i = 1; i <= 25; ++i)
        doc.items.push_back({"Row " + std::to_string(i), 1, 10.0 * i});
    for (TemplateStyle style : {TemplateStyle::classic, TemplateStyle::modern, TemplateStyle::minimal}) {
        doc.templateStyle = style;
        const InvoiceDocument copy = normalisedCopy(doc, clock);
        const auto file = test::writeTempFile(compose(copy, test::testFonts(), clock));
        const std::string info = test::runCommand("pdfinfo '" + file.string() + "'");
        EXPECT_NE(info.find("612 x 792 pts (letter)"), std::string::npos) << info;
        // Within a point: the document number's negative letter spacing lets
        // its last glyph stand 0.8 pt past its box, on A4 as on Letter.
        for (const test::PdfWord &w : test::pdfWords(file)) {
            EXPECT_GE(w.xMin, 46 - 1) << w.text;
            EXPECT_LE(w.xMax, 612 - 46 + 1) << w.text;
            EXPECT_GE(w.yMin, 46 - 1) << w.text;
            EXPECT_LE(w.yMax, 792 - 56 + 1) << w.text;
        }

        // Each page ends with the last row that fits above its footer: the
        // next row would have reached into it.
        const ComposedPages composed = layOutDocument(copy, test::testFonts());
        ASSERT_GE(composed.pages.size(), 2u);
        const RgbColor rowRule{0xED / 255.0, 0xF1 / 255.0, 0xF5 / 255.0, 1};
        const RgbColor footerRule{0xEE / 255.0, 0xF1 / 255.0, 0xF5 / 255.0, 1};
        double rowHeight = 0;
        std::vector<std::pair<double, double>> pageEnds; // last row's bottom, footer's top
        for (const Page &page : composed.pages) {
            std::vector<double> rules;
            double footerTop = 0;
            for (const DrawOp &op : page.ops) {
                if (const auto *fill = std::get_if<FillRect>(&op)) {
                    if (fill->color == rowRule && fill->height == 1)
                        rules.push_back(fill->y + 1);
                    if (fill->color == footerRule)
                        footerTop = fill->y;
                }
            }
            ASSERT_FALSE(rules.empty());
            if (rules.size() > 1)
                rowHeight = rules[1] - rules[0];
            EXPECT_LE(rules.back(), 792 - 56);
            EXPECT_LE(rules.back(), footerTop + 1e-9);
            pageEnds.emplace_back(rules.back(), footerTop);
        }
        ASSERT_GT(rowHeight, 0);
        // Every page but the last (which ends with the totals) is full.
        for (std::size_t i = 0; i + 1 < pageEnds.size(); ++i)
            EXPECT_GT(pageEnds[i].first + rowHeight, pageEnds[i].second) << "page " << i + 1;
        // Letter holds fewer rows per page than A4.
        InvoiceDocument a4 = copy;
        a4.pageSize = PageSize::a4;
        const ComposedPages onA4 = layOutDocument(a4, test::testFonts());
        const auto rowsOnFirstPage = [&](const ComposedPages &c) {
            return std::count_if(c.pages[0].ops.begin(), c.pages[0].ops.end(), [&](const DrawOp &op) {
                const auto *fill = std::get_if<FillRect>(&op);
                return fill && fill->color == rowRule && fill->height == 1;
            });
        };
        EXPECT_LT(rowsOnFirstPage(composed), rowsOnFirstPage(onA4));
    }
}
