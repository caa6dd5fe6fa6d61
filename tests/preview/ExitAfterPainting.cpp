// A program that has painted a page (the preview without QtPdf) must end
// with status 0: the painter's thread holds FreeType faces of its own, which
// must go while the application still stands.
#include "core/SampleDocument.h"
#include "pdf/PdfComposer.h"
#include "preview/PagePainter.h"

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
    const fennick::Composition composed =
        fennick::composeWithPages(fennick::sampleDocument(fennick::Clock::system()), *fonts);
    auto painting = fennick::paintPage(composed.pages, 0, 120, 170);
    const QImage page = QCoro::waitFor(painting);
    std::printf("painted %d x %d; leaving its fonts to the exit\n", page.width(), page.height());
    return page.size() == QSize(120, 170) ? 0 : 3;
}
