// A program that ends while the rasteriser still holds an open PDF (the
// preview's, when the window closes) must end with status 0, not abort in
// QtPdf during static destruction.
#include "core/SampleDocument.h"
#include "pdf/PdfComposer.h"
#include "preview/RasterBridge.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const auto fonts = fennick::FontSet::fromFolder(std::getenv("FENNICK_FONT_DIR"));
    if (!fonts)
        return 2;
    const std::string pdf = fennick::compose(fennick::sampleDocument(fennick::Clock::system()), *fonts);
    auto opening = fennick::openPdf(QByteArray(pdf.data(), qsizetype(pdf.size())), fennick::previewPdfLimit);
    const fennick::RasterDocument document = QCoro::waitFor(opening);
    auto rendering = fennick::renderPageRgba(document, 0, 120, 170);
    const QByteArray pixels = QCoro::waitFor(rendering);
    std::printf("rendered %lld bytes; leaving the document open\n", static_cast<long long>(pixels.size()));
    return pixels.size() == 120 * 170 * 4 ? 0 : 3;
}
