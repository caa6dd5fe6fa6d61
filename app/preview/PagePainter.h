#pragma once

#include "pdf/PdfComposer.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QPainterPath>
#include <QRawFont>

class QPainter;

#include <memory>
#include <unordered_map>

namespace fennick {

// Draws the composer's own pages, the display list the PDF writer turns into
// content streams, with QPainter: where QtPdf cannot be had (Windows), the
// preview is drawn from what the exported file holds rather than from its
// bytes. Everything is placed as the writer places it (glyphs at their
// shaped advances plus the letter spacing, rectangles, the payment code as
// one path, images from the same pixels and soft mask) and drawn as PDF
// rasterisers draw it: glyphs unhinted, their origins on whole pixel rows
// and thirds of a pixel across (large text exactly where it falls), plain
// rectangles on whole pixels, images area-sampled to whole pixels.
//
// QRawFont belongs to the thread that made it: a painter is used on one
// thread only (paintPage's worker, or a test's own).
class PagePainter
{
public:
    PagePainter();
    ~PagePainter();
    PagePainter(const PagePainter &) = delete;
    PagePainter &operator=(const PagePainter &) = delete;

    // Page `index` scaled to exactly widthPx x heightPx, over opaque white:
    // RGBA8888, alpha always 255, as the rasteriser gives it. A null image
    // for a page that is not there or a size below one pixel.
    QImage paint(const ComposedPages &composed, int index, int widthPx, int heightPx);

    // Forgets the fonts and images made so far (the painter's worker does so
    // before the application ends: QRawFont must not outlive it).
    void clear();

private:
    struct FaceFonts;
    struct Pixels;
    FaceFonts &fontsOf(const std::shared_ptr<const FontFace> &face);
    void drawText(QPainter &painter, const DrawText &text, double sx, double sy);
    Pixels *pixelsOf(const std::shared_ptr<const PdfImage> &image);

    // By address; an entry whose face or image has gone is made anew, so an
    // address another one takes over is never mistaken for it.
    std::unordered_map<const FontFace *, std::unique_ptr<FaceFonts>> m_faces;
    std::unordered_map<const PdfImage *, std::unique_ptr<Pixels>> m_images;
};

// The painter's own thread, one page at a time, so a page never holds up
// the window and the fonts are made once for the run. Null pages, a page
// that is not there or a size below one pixel give a null image.
QCoro::Task<QImage> paintPage(std::shared_ptr<const ComposedPages> composed, int index, int widthPx, int heightPx);

} // namespace fennick
