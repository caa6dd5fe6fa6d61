/*
 * Shows composed pages as a scrolling column of bitmaps that are made asynchronously and stretched
 * to the current width. A new composition or a large enough width change starts refresh, which
 * awaits renderPages and then swaps the finished images in. renderPages has two builds: one
 * rasterises the PDF bytes, the other paints the composed pages. Both work from local copies and
 * hold the view through a QPointer, because the view can change or be deleted while they are
 * suspended. The canvas reads its width, aspect and images from the view, so relayout must follow
 * a change to them.
 */
#include "PagePreview.h"

#include "PagePainter.h"
#if FENNICK_PREVIEW_QTPDF
#include "RasterBridge.h"
#else
#include <QCoro/QCoroTimer>
#include <QTimer>
#endif

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <cmath>

namespace fennick {

namespace {
constexpr double maxPageWidth = 760;
constexpr int margin = 16;

// Draws the page boxes: white, a soft shadow, the page image stretched in.
class PageCanvas : public QWidget
{
public:
    PageCanvas(PagePreview *view) : QWidget(view), m_view(view) { setAttribute(Qt::WA_OpaquePaintEvent, false); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        const double w = m_view->shownWidth();
        const double h = w * m_view->aspect();
        // Starts and advances exactly as relayout computes the canvas height; if the two differ,
        // the last page is cut off or followed by a gap.
        double y = margin;
        for (const QImage &page : m_view->pages()) {
            const QRectF box((width() - w) / 2, y, w, h);
            // The soft shadow: black at 34/255, 4 down, blurred over 12 pixels.
            for (int i = 12; i > 0; i -= 2) {
                // Integer division makes each layer's alpha 5. Six layers, reaching from 6 pixels
                // down to 1 beyond the box, overlap, so the shadow darkens towards the page.
                QColor shade(0, 0, 0, 34 * 2 / 12);
                painter.fillRect(box.translated(0, 4).adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0), shade);
            }
            painter.fillRect(box, Qt::white);
            painter.drawImage(box, page);
            y += h + margin;
        }
    }

private:
    PagePreview *m_view;
};
} // namespace

PagePreview::PagePreview(QWidget *parent) : QScrollArea(parent), m_canvas(new PageCanvas(this))
{
    setObjectName(QStringLiteral("pagePreview"));
    setFrameShape(QFrame::NoFrame);
    setWidget(m_canvas);
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

int PagePreview::bitmapSide(double logical, double scale)
{
    // At least one pixel, as a bitmap cannot have an empty side: 568 at 1.25 gives 710, and 0.3 at
    // 1 gives 1 instead of 0.
    return std::max(1L, std::lround(logical * scale));
}

void PagePreview::setComposition(const QByteArray &bytes, std::shared_ptr<const ComposedPages> pages)
{
    // Comparing addresses is enough because m_pdf shares the old buffer and so keeps its address
    // from being reused.
    if (bytes.constData() == m_pdf.constData() && bytes.size() == m_pdf.size() && pages == m_layout)
        return;
    m_pdf = bytes;
    m_layout = std::move(pages);
    // Before the first layout there is no width to render for; resizeEvent then starts the first
    // refresh.
    if (m_lastWidth > 0) {
        [[maybe_unused]] auto refreshing = refresh(m_lastWidth);
    }
}

// The width that counts is the viewport's: a vertical scroll bar appearing
// narrows it by less than 20 pixels, so it stretches the pages rather than
// starting a refresh.
void PagePreview::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    const double available = viewport()->width();
    // A viewport 600 wide gives 568; from 792 upwards the page stays at 760.
    const double w = std::min(available - 2 * margin, maxPageWidth);
    m_shownWidth = w;
    if (std::abs(w - m_lastWidth) > 20) {
        m_lastWidth = w;
        if (!m_pdf.isEmpty()) {
            [[maybe_unused]] auto refreshing = refresh(w);
        }
    }
    relayout();
}

void PagePreview::relayout()
{
    const double h = shownWidth() * m_aspect;
    const int count = int(m_pages.size());
    // Two pages 842 high need 16 + 2 * (842 + 16) = 1732 pixels.
    const int height = int(std::ceil(margin + count * (h + margin)));
    m_canvas->resize(viewport()->width(), height);
    m_canvas->update();
}

#if FENNICK_PREVIEW_QTPDF
QCoro::Task<std::vector<QImage>> PagePreview::renderPages(double width, double scale)
{
    QPointer<PagePreview> self(this);
    const QByteArray bytes = m_pdf;
    std::optional<RasterDocument> doc;
    std::vector<QImage> images;
    try {
        auto opening = openPdf(bytes, previewPdfLimit);
        doc = co_await opening;
        for (int i = 0; i < doc->pageCount(); ++i) {
            const QSizeF size = pageSize(*doc, i);
            if (self)
                m_aspect = size.height() / size.width();
            const int w = bitmapSide(width, scale);
            const int h = bitmapSide(width * scale * size.height() / size.width(), 1.0);
            auto rendering = renderPageRgba(*doc, i, w, h);
            const QByteArray rgba = co_await rendering;
            QImage image(reinterpret_cast<const uchar *>(rgba.constData()), w, h, w * 4, QImage::Format_RGBA8888);
            images.push_back(image.copy()); // own the pixels
        }
    } catch (const std::exception &) {
        images.clear(); // a failed refresh shows nothing of itself
    }
    // Reached after a failed page too, so an opened document is closed either way. It stands
    // outside the handler because co_await is not allowed in a catch block.
    if (doc) {
        auto closing = closePdf(*doc);
        co_await closing;
    }
    co_return images;
}
#else
QCoro::Task<std::vector<QImage>> PagePreview::renderPages(double width, double scale)
{
    QPointer<PagePreview> self(this);
    // Shares ownership, so a composition set during an await cannot free or swap the pages being
    // painted.
    const std::shared_ptr<const ComposedPages> layout = m_layout;
    std::vector<QImage> images;
    if (!layout)
        co_return images;
    // A small page can be painted before it is awaited, and the refresh would
    // then end inside the call that began it; the pages arrive from the event
    // loop, as the rasteriser's do.
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await turn;
    const double aspect = layout->pageHeight / layout->pageWidth;
    for (std::size_t i = 0; i < layout->pages.size(); ++i) {
        if (self)
            m_aspect = aspect;
        const int w = bitmapSide(width, scale);
        const int h = bitmapSide(width * scale * aspect, 1.0);
        auto painting = paintPage(layout, int(i), w, h);
        QImage image = co_await painting;
        if (image.isNull()) {
            images.clear(); // a failed refresh shows nothing of itself
            break;
        }
        images.push_back(std::move(image));
    }
    co_return images;
}
#endif

QCoro::Task<> PagePreview::refresh(double width)
{
    QPointer<PagePreview> self(this);
    const int generation = ++m_generation;
    const double scale = std::min(m_ratioOverride > 0 ? m_ratioOverride : devicePixelRatioF(), 2.0);
    auto rendering = renderPages(width, scale);
    std::vector<QImage> images = co_await rendering;
    // self is tested first, since m_generation belongs to the view. If refresh 5 starts while 4 is
    // rendering, 4 finds the number changed and drops its images. An empty result leaves the
    // earlier pages in place.
    if (!self || generation != m_generation || images.empty())
        co_return;
    m_pages = std::move(images);
    // Before the signal, so that its receivers find the canvas already sized for the new pages.
    relayout();
    Q_EMIT pagesReplaced();
}

} // namespace fennick
