#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QScrollArea>
#include <memory>
#include <vector>

namespace fennick {

struct ComposedPages;

// The pages of one composed PDF, one under the other, each a white box with a
// soft shadow, exactly w wide with w = min(available - 32, 760). The pages
// are rasterised at the screen's pixel ratio (at most 2) and swapped in all
// at once when every page of a refresh is done; only the newest refresh is
// ever shown. Built with QtPdf, the view rasterises the PDF's bytes; without
// it, it draws the pages they were written from (PagePainter).
class PagePreview : public QScrollArea
{
    Q_OBJECT

public:
    explicit PagePreview(QWidget *parent = nullptr);

    // A different array (by identity, not content) refreshes at lastWidth.
    void setPdf(const QByteArray &bytes) { setComposition(bytes, nullptr); }
    // The bytes and the pages they were written from; different ones (by
    // identity) refresh at lastWidth. A view without QtPdf shows nothing of
    // bytes without their pages.
    void setComposition(const QByteArray &bytes, std::shared_ptr<const ComposedPages> pages);

    // The width of the latest refresh (what the bitmaps were made for).
    double pageWidth() const { return m_lastWidth; }
    // The width the boxes are drawn at: min(available - 32, 760) at every
    // layout pass, so a small change stretches the pages already there.
    double shownWidth() const { return m_shownWidth > 0 ? m_shownWidth : m_lastWidth; }
    double aspect() const { return m_aspect; }
    int generation() const { return m_generation; }
    const std::vector<QImage> &pages() const { return m_pages; }
    // For tests: the device pixel ratio to render for, instead of the screen's.
    void setDevicePixelRatioOverride(double ratio) { m_ratioOverride = ratio; }

    static int bitmapSide(double logical, double scale);

Q_SIGNALS:
    void pagesReplaced();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> refresh(double width);
    // Every page of the latest bytes or pages at `width` logical pixels and
    // `scale` pixels to each, or none when any page fails.
    QCoro::Task<std::vector<QImage>> renderPages(double width, double scale);
    void relayout();

    QByteArray m_pdf;
    std::shared_ptr<const ComposedPages> m_layout;
    std::vector<QImage> m_pages;
    double m_aspect = 842.0 / 595.0;
    int m_generation = 0;
    double m_lastWidth = 0;
    double m_shownWidth = 0;
    double m_ratioOverride = 0;
    QWidget *m_canvas;
};

} // namespace fennick
