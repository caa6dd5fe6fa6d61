#pragma once

#include <QByteArray>
#include <QSizeF>

#include <functional>
#include <vector>

class QPrinter;

namespace fennick {

// The PDF's pages painted onto a printer that does not take PDF: each page on
// paper of its own size at 100 %, rasterised at the printer's resolution in
// bands, so a 1200 dpi page never needs a whole-page bitmap. Runs on a worker
// (it opens the PDF there), reports each page done and stops at the next band
// once cancelled, discarding the job.
class RasterPrintJob
{
public:
    // The pages' sizes in points; none when the bytes are no PDF.
    static std::vector<QSizeF> pageSizes(const QByteArray &pdf);
    // Pages `first` to `last`, counted from 0; `done` gets the number of
    // pages printed so far. False when cancelled or the printer refused.
    static bool run(QPrinter &printer, const QByteArray &pdf, int first, int last, const std::function<void(int)> &done,
                    const std::function<bool()> &cancelled);

    static constexpr int bandRows = 256;
    static constexpr int maxDpi = 1200;
};

} // namespace fennick
