#pragma once

#include "RasterDocument.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

namespace fennick {

inline constexpr qint64 previewPdfLimit = 67108864; // 64 MiB

// The one way from PDF bytes to pixels. Every QtPdf (PDFium) call runs on one
// dedicated worker thread, one at a time: PDFium holds a process-wide lock,
// so a single call on the GUI thread could freeze the window while a page
// renders. Failures are PdfOpenErrors with an English sentence.
QCoro::Task<RasterDocument> openPdf(QByteArray bytes, qint64 maxBytes);
// widthPx x heightPx x 4 bytes, red, green, blue, alpha (always 255), rows
// top to bottom, the page drawn over opaque white.
QCoro::Task<QByteArray> renderPageRgba(RasterDocument doc, int index, int widthPx, int heightPx);
// Releases the document; closing twice is harmless.
QCoro::Task<> closePdf(RasterDocument doc);

} // namespace fennick
