// The page painter against QtPdf: a composition drawn from its pages and
// rasterised from its bytes must give the same pixels, but for the
// antialiasing of edges. Placement is judged glyph by glyph: where each
// glyph's ink lies in both renders. FENNICK_PAINTER_DUMP names a folder to
// keep both renders and a map of their differences as PNG files.
#include "preview/PagePainter.h"
#include "AwaitTask.h"
#include "PdfTestSupport.h"
#include "TestClock.h"
#include "TestEnvironment.h"
#include "core/DocumentJson.h"
#include "core/Logo.h"
#include "core/SampleDocument.h"
#include "pdf/PdfComposer.h"
#include "preview/RasterBridge.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace fennick;

namespace {
const FixedClock fixedClock(test::pinnedNow());

// The tolerances. Antialiasing: the mean difference of a channel, in levels
// of 255, and how many pixels may be clearly inked in one render and
// clearly paper in the other, per thousand inked pixels (edges of curves
// that the two renderers place within a fraction of a pixel). Placement:
// how many such pixels one glyph may have, at pixel ratio 1 (a glyph of
// body text a pixel out of place has three times as many); at ratio 2 the
// pixels are a quarter of the size. QtPdf hints glyphs vertically and the
// painter does not: the bold "d" of the sample's business name at ratio 2
// is the worst glyph, with 41.
constexpr double meanTolerance = 1.0;
constexpr double flippedPerMille = 5;
constexpr int glyphFlipTolerance = 12;

QImage rasterised(const std::string &pdf, int index, int w, int h)
{
    const RasterDocument doc = test::await(openPdf(QByteArray(pdf.data(), qsizetype(pdf.size())), previewPdfLimit));
    const QByteArray rgba = test::await(renderPageRgba(doc, index, w, h));
    test::await(closePdf(doc));
    return QImage(reinterpret_cast<const uchar *>(rgba.constData()), w, h, w * 4, QImage::Format_RGBA8888).copy();
}

// How dark a pixel is: 0 paper, 255 full ink, by its darkest channel.
int ink(QRgb p)
{
    return 255 - std::min({qRed(p), qGreen(p), qBlue(p)});
}

// Where the writer puts each glyph of a page, as a box in pixels: from its
// origin across its advance, from the ascender to the descender.
std::vector<QRect> glyphBoxes(const Page &page, double sx, double sy)
{
    std::vector<QRect> boxes;
    for (const DrawOp &op : page.ops) {
        const auto *text = std::get_if<DrawText>(&op);
        if (!text)
            continue;
        const FontFace &face = *text->segment.face;
        const double unit = text->style.size / face.unitsPerEm();
        double pen = text->x;
        for (std::uint32_t i = text->segment.begin; i < text->segment.end; ++i) {
            const ShapedGlyph &glyph = text->segment.run->glyphs[i];
            const double advance = glyph.advance * unit;
            boxes.push_back(QRectF(pen * sx, (text->baseline - face.ascender() * unit) * sy, advance * sx,
                                   (face.ascender() - face.descender()) * unit * sy)
                                .toAlignedRect());
            pen += advance + text->style.letterSpacing;
        }
    }
    return boxes;
}

struct Comparison
{
    double mean = 0;         // of every channel of every pixel, in levels
    int largest = 0;         // of any channel
    int inked = 0;           // pixels inked in either render
    int flipped = 0;         // clearly inked in one, clearly paper in the other
    int worstGlyphFlips = 0; // the most flipped pixels of any one glyph
    QRect worstGlyph;
    QImage map; // grey where they differ, red where flipped

    double flippedShare() const { return 1000.0 * flipped / std::max(1, inked); }
    bool passes(double ratio) const
    {
        return mean <= meanTolerance && flippedShare() <= flippedPerMille &&
               worstGlyphFlips <= glyphFlipTolerance * ratio * ratio;
    }
};

Comparison compare(const QImage &expected, const QImage &actual, const std::vector<QRect> &glyphs)
{
    Comparison c;
    c.map = QImage(expected.size(), QImage::Format_RGB32);
    c.map.fill(Qt::white);
    double sum = 0;
    for (int y = 0; y < expected.height(); ++y) {
        const auto *e = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
        const auto *a = reinterpret_cast<const QRgb *>(actual.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(c.map.scanLine(y));
        for (int x = 0; x < expected.width(); ++x) {
            const int most = std::max({std::abs(qRed(e[x]) - qRed(a[x])), std::abs(qGreen(e[x]) - qGreen(a[x])),
                                       std::abs(qBlue(e[x]) - qBlue(a[x]))});
            sum += std::abs(qRed(e[x]) - qRed(a[x])) + std::abs(qGreen(e[x]) - qGreen(a[x])) +
                   std::abs(qBlue(e[x]) - qBlue(a[x]));
            c.largest = std::max(c.largest, most);
            const int ie = ink(e[x]);
            const int ia = ink(a[x]);
            c.inked += ie >= 128 || ia >= 128;
            const bool flipped = (ie >= 160 && ia <= 95) || (ia >= 160 && ie <= 95);
            c.flipped += flipped;
            out[x] = flipped ? qRgb(255, 0, 0) : qRgb(255 - most, 255 - most, 255 - most);
        }
    }
    c.mean = sum / (3.0 * expected.width() * expected.height());
    const QRect page = expected.rect();
    for (const QRect &box : glyphs) {
        const QRect inside = box & page;
        int flips = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const int ie = ink(expected.pixel(x, y));
                const int ia = ink(actual.pixel(x, y));
                flips += (ie >= 160 && ia <= 95) || (ia >= 160 && ie <= 95);
            }
        }
        if (flips > c.worstGlyphFlips) {
            c.worstGlyphFlips = flips;
            c.worstGlyph = box;
        }
    }
    return c;
}

std::string pngWithAlpha(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y,
                           qRgba(40 + 200 * x / w, 90, 200 - 150 * y / h, (x + y) % 7 == 0 ? 0 : 120 + 135 * y / h));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

struct Document
{
    const char *name;
    std::function<void(InvoiceDocument &)> change;
};

const Document documents[] = {
    {"sample", [](InvoiceDocument &) {}},
    {"fifty-rows",
     [](InvoiceDocument &d) {
         d.items.clear();
         for (int i = 1; i <= 50; ++i)
             d.items.push_back({"Design and implementation, phase " + std::to_string(i), double(i % 7 + 1), 85.5 * i});
     }},
    {"arabic",
     [](InvoiceDocument &d) {
         d.documentLanguage = "ar";
         d.formatLocale = "ar-EG";
         d.clientName = "شركة الأمل للتجارة";
         d.notes = "فاتورة رقم 123 لشركة ABC Ltd";
     }},
    {"japanese", // a face of a font collection
     [](InvoiceDocument &d) {
         d.clientName = "株式会社さくら商事";
         d.items[0].description = "ウェブサイトの設計と実装";
     }},
    {"logo",
     [](InvoiceDocument &d) {
         d.templateStyle = TemplateStyle::modern;
         d.logo = encodeBase64(pngWithAlpha(300, 150)); // scaled down, with a soft mask
     }},
    {"jpeg-logo",
     [](InvoiceDocument &d) {
         d.logo = encodeBase64(test::readFileBytes(std::filesystem::path(std::getenv("FENNICK_TEST_DATA")) /
                                                   "logo-40x20.jpg")); // scaled up
     }},
    {"payment-code",
     [](InvoiceDocument &d) {
         d.currency = "EUR";
         d.iban = "DE89370400440532013000";
     }},
};

Composition composed(const Document &document)
{
    InvoiceDocument doc = sampleDocument(fixedClock);
    document.change(doc);
    return composeWithPages(normalisedCopy(doc, fixedClock), test::testFonts(), fixedClock, ComposePurpose::preview);
}

// The preview's two bitmap widths: 760 logical pixels at pixel ratios 1 and 2.
constexpr int widths[] = {760, 1520};
int heightFor(const ComposedPages &pages, int width)
{
    return int(std::lround(width * pages.pageHeight / pages.pageWidth));
}
} // namespace

TEST(PagePainter, DrawsWhatQtPdfRasterisesOfTheSameComposition)
{
    const QString dump = qEnvironmentVariable("FENNICK_PAINTER_DUMP");
    PagePainter painter;
    for (const Document &document : documents) {
        const Composition composition = composed(document);
        const ComposedPages &pages = *composition.pages;
        for (const int width : widths) {
            const int height = heightFor(pages, width);
            for (int page = 0; page < int(pages.pages.size()); ++page) {
                const QImage expected = rasterised(composition.pdf, page, width, height);
                const QImage actual = painter.paint(pages, page, width, height);
                ASSERT_EQ(actual.size(), expected.size());
                ASSERT_EQ(actual.format(), QImage::Format_RGBA8888);
                const Comparison c = compare(
                    expected, actual,
                    glyphBoxes(pages.pages[std::size_t(page)], width / pages.pageWidth, height / pages.pageHeight));
                // The figures, for docs/PERFORMANCE.md and for whoever changes either side.
                std::printf("%-12s %4d px, page %d: mean %.2f, largest %3d, flipped %.1f per mille (%d of %d), "
                            "most flipped in a glyph %d\n",
                            document.name, width, page + 1, c.mean, c.largest, c.flippedShare(), c.flipped, c.inked,
                            c.worstGlyphFlips);
                EXPECT_TRUE(c.passes(width / 760.0))
                    << document.name << " at " << width << " px, page " << page + 1 << ": worst glyph at "
                    << c.worstGlyph.x() << "," << c.worstGlyph.y();
                if (!dump.isEmpty()) {
                    const QString stem = QStringLiteral("%1/%2-%3-%4")
                                             .arg(dump, QString::fromUtf8(document.name))
                                             .arg(width)
                                             .arg(page + 1);
                    expected.save(stem + QStringLiteral("-qtpdf.png"));
                    actual.save(stem + QStringLiteral("-painter.png"));
                    c.map.save(stem + QStringLiteral("-difference.png"));
                }
            }
        }
    }
}

// The comparison itself: a glyph or the page's rules one logical pixel
// (one pixel at ratio 1, two at ratio 2) out of place must fail it.
TEST(PagePainter, OnePixelOutOfPlaceFailsTheComparison)
{
    const Composition composition = composed(documents[0]);
    const ComposedPages &pages = *composition.pages;
    const double pixel = pages.pageWidth / widths[0]; // in points
    const struct
    {
        const char *what;
        std::function<void(Page &)> move;
    } faults[] = {
        {"the first letter of the client's name to the right",
         [&](Page &page) {
             for (DrawOp &op : page.ops) {
                 auto *text = std::get_if<DrawText>(&op);
                 if (!text || test::textOf(*text) != "Acme Creative Co.")
                     continue;
                 auto run = std::make_shared<ShapedRun>(*text->segment.run);
                 run->glyphs[text->segment.begin].xOffset +=
                     int(std::lround(pixel * text->segment.face->unitsPerEm() / text->style.size));
                 text->segment.run = std::move(run);
                 return;
             }
             FAIL() << "no client name";
         }},
        {"the digit of the last row's quantity lower",
         [&](Page &page) {
             for (auto op = page.ops.rbegin(); op != page.ops.rend(); ++op) {
                 auto *text = std::get_if<DrawText>(&*op);
                 if (text && test::textOf(*text) == "6") {
                     text->baseline += pixel;
                     return;
                 }
             }
             FAIL() << "no quantity";
         }},
        {"every plain rectangle lower",
         [&](Page &page) {
             for (DrawOp &op : page.ops)
                 if (auto *rect = std::get_if<FillRect>(&op); rect && rect->cornerRadius == 0)
                     rect->y += pixel;
         }},
    };
    PagePainter painter;
    for (const int width : widths) {
        const int height = heightFor(pages, width);
        const double ratio = width / 760.0;
        const QImage expected = rasterised(composition.pdf, 0, width, height);
        const auto boxes = glyphBoxes(pages.pages[0], width / pages.pageWidth, height / pages.pageHeight);
        ASSERT_TRUE(compare(expected, painter.paint(pages, 0, width, height), boxes).passes(ratio));
        for (const auto &fault : faults) {
            ComposedPages moved = pages;
            fault.move(moved.pages[0]);
            const Comparison c = compare(expected, painter.paint(moved, 0, width, height), boxes);
            std::printf("%4d px, %s: mean %.2f, flipped %.1f per mille, most flipped in a glyph %d\n", width,
                        fault.what, c.mean, c.flippedShare(), c.worstGlyphFlips);
            EXPECT_FALSE(c.passes(ratio)) << fault.what << " at " << width << " px";
        }
    }
}
