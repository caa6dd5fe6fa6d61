#include "PagePainter.h"

#include "pdf/Deflate.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QGlyphRun>
#include <QPainter>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <map>
#include <vector>

namespace fennick {

// The QRawFonts of one face, made from its own file: one at a pixel per font
// unit, whose glyph outlines (y down from the baseline) large text is
// filled with, and a clone of it per pixel size for the glyph runs of
// ordinary text.
struct PagePainter::FaceFonts
{
    std::weak_ptr<const FontFace> face;
    QRawFont font;
    std::unordered_map<std::uint32_t, QPainterPath> glyphs;
    // The face at the pixel sizes text was drawn at: each keeps its glyph
    // images. A window resized again and again makes new sizes; they all go
    // when there are many.
    std::map<double, QRawFont> sizes;

    const QRawFont &sized(double pixelSize)
    {
        const auto found = sizes.find(pixelSize);
        if (found != sizes.end())
            return found->second;
        if (sizes.size() >= 24)
            sizes.clear();
        QRawFont atSize = font;
        atSize.setPixelSize(pixelSize);
        return sizes.emplace(pixelSize, std::move(atSize)).first->second;
    }

    const QPainterPath &glyph(std::uint32_t id)
    {
        const auto found = glyphs.find(id);
        if (found != glyphs.end())
            return found->second;
        return glyphs.emplace(id, font.isValid() ? font.pathForGlyph(id) : QPainterPath()).first->second;
    }
};

// An image's pixels as the page shows them: the decoded colours with the
// soft mask as alpha, premultiplied, and the last size they were sampled to.
struct PagePainter::Pixels
{
    std::weak_ptr<const PdfImage> image;
    QImage decoded;
    QImage sampled;
};

namespace {
// Text this large in device pixels is drawn at its exact place; smaller text
// has its glyph origins on whole pixels, as rasterisers of PDF draw it
// (PDFium among them, whose page the preview shows elsewhere).
constexpr double exactTextSize = 50;

QColor colorOf(const RgbColor &c)
{
    // As an 8-bit device colour is made of the page's "rg" values.
    const auto channel = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return QColor(channel(c.red), channel(c.green), channel(c.blue));
}

// The whole-pixel rectangle a plain fill covers: its outer rectangle, less
// the column or row on the side it covers least when that makes it wider
// than its exact size rounded up, at least one pixel either way.
QRect pixelRect(double left, double top, double right, double bottom)
{
    const auto axis = [](double from, double to, int &first, int &last) {
        first = int(std::floor(from));
        last = int(std::ceil(to)); // one past
        const int size = std::max(1, int(std::ceil(to - from)));
        if (last == first)
            ++last;
        if (last - first >= size + 1) {
            if (from - first > last - to)
                ++first;
            else
                --last;
        }
    };
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    axis(left, right, x0, x1);
    axis(top, bottom, y0, y1);
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

// Area sampling along one axis: each target pixel takes the source pixels it
// covers, weighted by how much of it each covers.
struct Tap
{
    int first = 0;
    std::vector<float> weights;
};
std::vector<Tap> taps(int sourceLength, int targetLength)
{
    std::vector<Tap> out(static_cast<std::size_t>(targetLength));
    const double step = double(sourceLength) / targetLength;
    for (int i = 0; i < targetLength; ++i) {
        const double from = i * step;
        const double to = std::min(double(sourceLength), (i + 1) * step);
        Tap &tap = out[std::size_t(i)];
        tap.first = std::min(sourceLength - 1, int(std::floor(from)));
        for (int s = tap.first; s < sourceLength && s < to; ++s)
            tap.weights.push_back(float((std::min(to, s + 1.0) - std::max(from, double(s))) / (to - from)));
    }
    return out;
}

// A premultiplied image sampled to exactly `size` pixels.
QImage areaSampled(const QImage &source, QSize size)
{
    if (source.size() == size)
        return source;
    const auto across = taps(source.width(), size.width());
    const auto down = taps(source.height(), size.height());
    const int w = size.width();
    // Rows across first, into four float channels, then down.
    std::vector<float> rows(std::size_t(w) * source.height() * 4);
    for (int y = 0; y < source.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        float *out = rows.data() + std::size_t(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            const Tap &tap = across[std::size_t(x)];
            float a = 0, r = 0, g = 0, b = 0;
            for (std::size_t k = 0; k < tap.weights.size(); ++k) {
                const QRgb p = line[tap.first + int(k)];
                a += tap.weights[k] * float(qAlpha(p));
                r += tap.weights[k] * float(qRed(p));
                g += tap.weights[k] * float(qGreen(p));
                b += tap.weights[k] * float(qBlue(p));
            }
            out[x * 4] = a;
            out[x * 4 + 1] = r;
            out[x * 4 + 2] = g;
            out[x * 4 + 3] = b;
        }
    }
    QImage sampled(size, QImage::Format_ARGB32_Premultiplied);
    const auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 255.0f))); };
    for (int y = 0; y < size.height(); ++y) {
        const Tap &tap = down[std::size_t(y)];
        auto *line = reinterpret_cast<QRgb *>(sampled.scanLine(y));
        for (int x = 0; x < w; ++x) {
            float c[4] = {0, 0, 0, 0};
            for (std::size_t k = 0; k < tap.weights.size(); ++k) {
                const float *in = rows.data() + (std::size_t(tap.first + int(k)) * w + std::size_t(x)) * 4;
                for (int i = 0; i < 4; ++i)
                    c[i] += tap.weights[k] * in[i];
            }
            const int a = byte(c[0]);
            line[x] = qRgba(std::min(a, byte(c[1])), std::min(a, byte(c[2])), std::min(a, byte(c[3])), a);
        }
    }
    return sampled;
}

// The image's colours and soft mask as the file embeds them, premultiplied;
// null when they do not decode.
QImage decodedPixels(const PdfImage &image)
{
    QImage colours;
    if (image.filter == "DCTDecode") {
        colours.loadFromData(reinterpret_cast<const uchar *>(image.data.data()), int(image.data.size()), "JPEG");
    } else {
        const std::size_t stride = std::size_t(image.width) * std::size_t(image.components);
        const auto raw = inflateBytes(image.data, stride * std::size_t(image.height));
        if (!raw || (image.components != 1 && image.components != 3))
            return {};
        const QImage view(reinterpret_cast<const uchar *>(raw->data()), image.width, image.height, qsizetype(stride),
                          image.components == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
        colours = view.copy();
    }
    if (colours.isNull() || colours.width() != image.width || colours.height() != image.height)
        return {};
    QImage pixels = colours.convertToFormat(QImage::Format_ARGB32);
    if (!image.softMask.empty()) {
        const auto alpha = inflateBytes(image.softMask, std::size_t(image.width) * std::size_t(image.height));
        if (!alpha)
            return {};
        for (int y = 0; y < image.height; ++y) {
            auto *line = reinterpret_cast<QRgb *>(pixels.scanLine(y));
            const auto *mask = reinterpret_cast<const uchar *>(alpha->data()) + std::size_t(y) * image.width;
            for (int x = 0; x < image.width; ++x)
                line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), mask[x]);
        }
    }
    return pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
} // namespace

PagePainter::PagePainter() = default;
PagePainter::~PagePainter() = default;

void PagePainter::clear()
{
    m_faces.clear();
    m_images.clear();
}

PagePainter::FaceFonts &PagePainter::fontsOf(const std::shared_ptr<const FontFace> &face)
{
    auto &entry = m_faces[face.get()];
    if (!entry || entry->face.expired()) {
        entry = std::make_unique<FaceFonts>();
        entry->face = face;
        // At one pixel per font unit the outlines are the font's own
        // coordinates, without hinting.
        const std::string file = face->standaloneFile();
        entry->font =
            QRawFont(QByteArray(file.data(), qsizetype(file.size())), face->unitsPerEm(), QFont::PreferNoHinting);
    }
    return *entry;
}

PagePainter::Pixels *PagePainter::pixelsOf(const std::shared_ptr<const PdfImage> &image)
{
    if (!image)
        return nullptr;
    auto &entry = m_images[image.get()];
    if (!entry || entry->image.expired()) {
        entry = std::make_unique<Pixels>();
        entry->image = image;
        entry->decoded = decodedPixels(*image);
    }
    return entry->decoded.isNull() ? nullptr : entry.get();
}

void PagePainter::drawText(QPainter &painter, const DrawText &text, double sx, double sy)
{
    const TextSegment &segment = text.segment;
    if (!segment.face || !segment.run)
        return;
    FaceFonts &fonts = fontsOf(segment.face);
    // Where the writer's text operators put each glyph: its shaped advance
    // and the letter spacing after each, the mark offset inside (and no
    // vertical offset: the file has none).
    const double unit = text.style.size / segment.face->unitsPerEm();
    const double pixelSize = text.style.size * sy;
    const bool exact = pixelSize > exactTextSize;
    const auto &glyphs = segment.run->glyphs;
    const std::uint32_t end = std::min<std::uint32_t>(segment.end, std::uint32_t(glyphs.size()));
    const QColor color = colorOf(text.style.color);
    double pen = text.x;
    if (exact) {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        for (std::uint32_t i = segment.begin; i < end; ++i) {
            const ShapedGlyph &glyph = glyphs[i];
            const QPainterPath &outline = fonts.glyph(glyph.glyphId);
            if (!outline.isEmpty())
                path.addPath(
                    QTransform(unit * sx, 0, 0, unit * sy, (pen + glyph.xOffset * unit) * sx, text.baseline * sy)
                        .map(outline));
            pen += glyph.advance * unit + text.style.letterSpacing;
        }
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.fillPath(path, color);
        return;
    }
    // Ordinary sizes as rasterisers of PDF draw them: the glyph's origin on
    // the whole pixel row and on a third of a pixel across, rounded down
    // (nudged, so that neither this rounding nor Qt's own to quarters takes
    // a position on a third for the one before it).
    QList<quint32> ids;
    QList<QPointF> positions;
    ids.reserve(qsizetype(end - std::min(end, segment.begin)));
    positions.reserve(ids.capacity());
    const double y = std::round(text.baseline * sy);
    for (std::uint32_t i = segment.begin; i < end; ++i) {
        const ShapedGlyph &glyph = glyphs[i];
        ids.push_back(glyph.glyphId);
        positions.push_back(QPointF(std::floor((pen + glyph.xOffset * unit) * sx * 3 + 1e-6) / 3 + 1e-3, y));
        pen += glyph.advance * unit + text.style.letterSpacing;
    }
    QGlyphRun run;
    run.setRawFont(fonts.sized(pixelSize));
    run.setGlyphIndexes(ids);
    run.setPositions(positions);
    painter.setPen(color);
    painter.drawGlyphRun(QPointF(0, 0), run);
    painter.setPen(Qt::NoPen);
}

QImage PagePainter::paint(const ComposedPages &composed, int index, int widthPx, int heightPx)
{
    if (index < 0 || std::size_t(index) >= composed.pages.size() || widthPx < 1 || heightPx < 1 ||
        composed.pageWidth <= 0 || composed.pageHeight <= 0)
        return {};
    // Images of earlier documents go; faces stay for the run.
    std::erase_if(m_images, [](const auto &entry) { return entry.second->image.expired(); });

    const double sx = widthPx / composed.pageWidth;
    const double sy = heightPx / composed.pageHeight;
    QImage page(widthPx, heightPx, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setPen(Qt::NoPen);

    for (const DrawOp &op : composed.pages[std::size_t(index)].ops) {
        if (const auto *rect = std::get_if<FillRect>(&op)) {
            const QColor color = colorOf(rect->color);
            const double r = std::min({rect->cornerRadius, rect->width / 2, rect->height / 2});
            if (r > 0) {
                // The writer's four arcs, as a path like any other.
                QPainterPath path;
                path.addRoundedRect(QRectF(rect->x * sx, rect->y * sy, rect->width * sx, rect->height * sy), r * sx,
                                    r * sy);
                painter.setRenderHint(QPainter::Antialiasing, true);
                painter.fillPath(path, color);
            } else {
                painter.setRenderHint(QPainter::Antialiasing, false);
                painter.fillRect(
                    pixelRect(rect->x * sx, rect->y * sy, (rect->x + rect->width) * sx, (rect->y + rect->height) * sy),
                    color);
            }
        } else if (const auto *grid = std::get_if<FillGrid>(&op)) {
            QPainterPath path;
            path.setFillRule(Qt::WindingFill);
            for (const GridRect &r : grid->rects)
                path.addRect(QRectF((grid->x + r.x * grid->unit) * sx, (grid->y + r.y * grid->unit) * sy,
                                    r.width * grid->unit * sx, r.height * grid->unit * sy));
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.fillPath(path, colorOf(grid->color));
        } else if (const auto *image = std::get_if<DrawImage>(&op)) {
            if (image->image < 0 || std::size_t(image->image) >= composed.images.size())
                continue;
            Pixels *pixels = pixelsOf(composed.images[std::size_t(image->image)]);
            if (!pixels)
                continue;
            const QRect target =
                QRectF(image->x * sx, image->y * sy, image->width * sx, image->height * sy).toAlignedRect();
            if (target.isEmpty())
                continue;
            if (pixels->sampled.size() != target.size())
                pixels->sampled = areaSampled(pixels->decoded, target.size());
            painter.drawImage(target.topLeft(), pixels->sampled);
        } else if (const auto *text = std::get_if<DrawText>(&op)) {
            drawText(painter, *text, sx, sy);
        }
    }
    painter.end();
    return page.convertToFormat(QImage::Format_RGBA8888);
}

namespace {
// The painter's thread and the one painter on it.
class Worker
{
public:
    static Worker &instance()
    {
        static Worker worker;
        return worker;
    }
    // Null once the application is ending.
    QThreadPool *pool() { return m_pool.get(); }
    PagePainter painter; // worker thread only

private:
    Worker() : m_pool(std::make_unique<QThreadPool>())
    {
        m_pool->setMaxThreadCount(1);
        m_pool->setExpiryTimeout(-1); // the thread that made the fonts keeps them
        // The fonts go, and the thread with them, while the application
        // still stands: the thread's own FreeType faces are freed as it
        // ends, and freed after the application they crash the exit.
        qAddPostRoutine(&Worker::end);
    }
    static void end()
    {
        Worker &worker = instance();
        // Started and awaited as a plain runnable: a future's
        // waitForFinished may run the task on the waiting thread instead,
        // and a QRawFont let go of on another thread than its own leaves its
        // face behind in its own thread's list.
        worker.m_pool->start([&worker] { worker.painter.clear(); });
        worker.m_pool->waitForDone();
        worker.m_pool.reset(); // joins the thread
    }
    std::unique_ptr<QThreadPool> m_pool;
};
} // namespace

QCoro::Task<QImage> paintPage(std::shared_ptr<const ComposedPages> composed, int index, int widthPx, int heightPx)
{
    QThreadPool *pool = Worker::instance().pool();
    if (!composed || !pool)
        co_return QImage();
    auto painting = QtConcurrent::run(pool, [composed, index, widthPx, heightPx] {
        return Worker::instance().painter.paint(*composed, index, widthPx, heightPx);
    });
    co_return co_await painting;
}

} // namespace fennick
