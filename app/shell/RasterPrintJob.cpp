#include "RasterPrintJob.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QPrinter>

#include <algorithm>

namespace fennick {

namespace {
// A document on the calling thread: QtPdf's objects stay where they were made.
struct OpenPdf
{
    QBuffer buffer;
    QPdfDocument document;
    explicit OpenPdf(const QByteArray &pdf)
    {
        buffer.setData(pdf);
        buffer.open(QIODevice::ReadOnly);
        document.load(&buffer);
    }
    bool ok() const { return document.error() == QPdfDocument::Error::None && document.pageCount() > 0; }
};
} // namespace

std::vector<QSizeF> RasterPrintJob::pageSizes(const QByteArray &pdf)
{
    OpenPdf open(pdf);
    std::vector<QSizeF> sizes;
    if (!open.ok())
        return sizes;
    for (int page = 0; page < open.document.pageCount(); ++page)
        sizes.push_back(open.document.pagePointSize(page));
    return sizes;
}

bool RasterPrintJob::run(QPrinter &printer, const QByteArray &pdf, int first, int last,
                         const std::function<void(int)> &done, const std::function<bool()> &cancelled)
{
    OpenPdf open(pdf);
    if (!open.ok())
        return false;
    first = std::max(first, 0);
    last = std::min(last, open.document.pageCount() - 1);
    printer.setFullPage(true);
    QPainter painter;
    QPdfDocumentRenderOptions options;
    options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    for (int page = first; page <= last; ++page) {
        const QSizeF points = open.document.pagePointSize(page);
        // The paper is the page's own: the print system chooses the tray.
        printer.setPageSize(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        if (page == first ? !painter.begin(&printer) : !printer.newPage())
            return false;
        // A PDF file (print to file) would otherwise get the bands as JPEG.
        painter.setRenderHint(QPainter::LosslessImageRendering);
        // Painter units are the printer's device pixels; the bitmap is made at
        // that resolution (up to maxDpi) and drawn at the page's size.
        const int deviceDpi = printer.resolution();
        const int dpi = std::min(deviceDpi, maxDpi);
        const QSize pixels(qRound(points.width() * dpi / 72.0), qRound(points.height() * dpi / 72.0));
        const double toDevice = double(deviceDpi) / dpi;
        options.setScaledSize(pixels);
        for (int top = 0; top < pixels.height(); top += bandRows) {
            if (cancelled()) {
                painter.end();
                printer.abort();
                return false;
            }
            // One row more than the step: the next band is drawn over it, so a
            // viewer that smooths image edges shows no seam between bands.
            const QRect band(0, top, pixels.width(), std::min(bandRows + 1, pixels.height() - top));
            options.setScaledClipRect(band);
            const QImage rendered = open.document.render(page, band.size(), options);
            if (rendered.isNull()) {
                painter.end();
                printer.abort();
                return false;
            }
            // QtPdf leaves the paper transparent; the printer gets it white and
            // opaque, with no mask to carry.
            QImage opaque(band.size(), QImage::Format_RGB32);
            opaque.fill(Qt::white);
            QPainter(&opaque).drawImage(0, 0, rendered);
            painter.drawImage(QRectF(0, top * toDevice, band.width() * toDevice, band.height() * toDevice), opaque);
        }
        done(page - first + 1);
    }
    return painter.end();
}

} // namespace fennick
