// The preview pipeline after a pause in typing: compose the sample, open it
// in the rasteriser and render page 1 at 1520 pixels (760 logical pixels at
// pixel ratio 2). And how long the GUI thread is ever kept from running while
// a 10-page document renders: a 5 ms timer ticks throughout, and the worst
// gap between ticks is reported. The page painter (the preview without
// QtPdf) against QtPdf: the sample's page drawn from its composition and
// rasterised from its bytes, at both pixel ratios, and the painter's whole
// pipeline after a pause in typing.
#include "core/HeapReuse.h"
#include "core/SampleDocument.h"
#include "pdf/PdfComposer.h"
#include "pdf/WriterMemo.h"
#include "preview/PagePainter.h"
#if FENNICK_PREVIEW_QTPDF
#include "preview/RasterBridge.h"
#endif

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>

using namespace fennick;

namespace {
const FontSet &fonts()
{
    static const FontSet set = *FontSet::fromFolder(FENNICK_FONT_DIR);
    return set;
}

// Runs the event loop until the task is done.
template<typename T>
T finish(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::optional<T> result;
    auto runner = [](QCoro::Task<T> inner, QEventLoop &l, std::optional<T> &r) -> QCoro::Task<> {
        r = co_await inner;
        l.quit();
    }(std::move(task), loop, result);
    if (!result)
        loop.exec();
    return *result;
}

[[maybe_unused]] void finishVoid(QCoro::Task<> task)
{
    finish([](QCoro::Task<> inner) -> QCoro::Task<bool> {
        co_await inner;
        co_return true;
    }(std::move(task)));
}

QByteArray toBytes(const std::string &s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

int heightFor(int width, const ComposedPages &pages)
{
    return int(std::lround(width * pages.pageHeight / pages.pageWidth));
}

// Compose for the preview, then paint page 1 on the painter's thread.
void composePaint(benchmark::State &state)
{
    InvoiceDocument doc = sampleDocument(Clock::system());
    WriterMemo memo;
    composeWithPages(doc, fonts(), Clock::system(), ComposePurpose::preview, &memo);
    int edit = 0;
    for (auto _ : state) {
        doc.clientName = "Acme " + std::to_string(++edit % 10);
        const Composition composed = composeWithPages(doc, fonts(), Clock::system(), ComposePurpose::preview, &memo);
        benchmark::DoNotOptimize(finish(paintPage(composed.pages, 0, 1520, heightFor(1520, *composed.pages))));
    }
}

// Page 1 of the sample from its pages alone, at state.range(0) pixels wide.
void paintSample(benchmark::State &state)
{
    const Composition composed =
        composeWithPages(sampleDocument(Clock::system()), fonts(), Clock::system(), ComposePurpose::preview);
    const int width = int(state.range(0));
    PagePainter painter;
    painter.paint(*composed.pages, 0, width, heightFor(width, *composed.pages)); // its fonts made once for the run
    for (auto _ : state)
        benchmark::DoNotOptimize(painter.paint(*composed.pages, 0, width, heightFor(width, *composed.pages)));
}

// The same with a painter of its own each time: the faces' QRawFonts made
// anew, as for the first page a run paints.
void paintSampleFirst(benchmark::State &state)
{
    const Composition composed =
        composeWithPages(sampleDocument(Clock::system()), fonts(), Clock::system(), ComposePurpose::preview);
    for (auto _ : state) {
        PagePainter painter;
        benchmark::DoNotOptimize(painter.paint(*composed.pages, 0, 1520, heightFor(1520, *composed.pages)));
    }
}

#if FENNICK_PREVIEW_QTPDF
// The same page rasterised by QtPdf from the same composition's bytes:
// open, render, close, as a refresh does.
void rasteriseSample(benchmark::State &state)
{
    const Composition composed =
        composeWithPages(sampleDocument(Clock::system()), fonts(), Clock::system(), ComposePurpose::preview);
    const QByteArray pdf = toBytes(composed.pdf);
    const int width = int(state.range(0));
    for (auto _ : state) {
        const RasterDocument raster = finish(openPdf(pdf, previewPdfLimit));
        benchmark::DoNotOptimize(finish(renderPageRgba(raster, 0, width, heightFor(width, *composed.pages))));
        finishVoid(closePdf(raster));
    }
}

void composeOpenRender(benchmark::State &state)
{
    InvoiceDocument doc = sampleDocument(Clock::system());
    WriterMemo memo;
    compose(doc, fonts(), Clock::system(), ComposePurpose::exportFile, &memo); // warm while the user types
    int edit = 0;
    for (auto _ : state) {
        doc.clientName = "Acme " + std::to_string(++edit % 10);
        const QByteArray pdf = toBytes(compose(doc, fonts(), Clock::system(), ComposePurpose::exportFile, &memo));
        const RasterDocument raster = finish(openPdf(pdf, previewPdfLimit));
        const QSizeF size = pageSize(raster, 0);
        benchmark::DoNotOptimize(
            finish(renderPageRgba(raster, 0, 1520, int(std::lround(1520 * size.height() / size.width())))));
        finishVoid(closePdf(raster));
    }
}

void guiThreadGapWhileRendering(benchmark::State &state)
{
    InvoiceDocument doc = sampleDocument(Clock::system());
    doc.items.clear();
    for (int i = 0; i < 50; ++i)
        doc.items.push_back({"Design, implementation and review of part " + std::to_string(i) +
                                 "\nincluding workshops, drafts, two rounds of changes\nand the final files\nwith "
                                 "notes\nfor the team\nand the archive\nof the project",
                             1, 100});
    const QByteArray pdf = toBytes(compose(doc, fonts()));
    double worstMs = 0;
    int pages = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        qint64 last = 0;
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            worstMs = std::max(worstMs, (now - last) / 1e6);
            last = now;
        });
        clock.start();
        ticker.start();
        const RasterDocument raster = finish(openPdf(pdf, previewPdfLimit));
        pages = pageCount(raster);
        for (int i = 0; i < pages; ++i)
            finish(renderPageRgba(raster, i, 1520, 2150));
        finishVoid(closePdf(raster));
        ticker.stop();
    }
    state.counters["pages"] = pages;
    state.counters["worst_gap_ms"] = worstMs;
}
#endif
} // namespace

#if FENNICK_PREVIEW_QTPDF
BENCHMARK(composeOpenRender)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(guiThreadGapWhileRendering)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(rasteriseSample)
    ->Arg(760)
    ->Arg(1520)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
#endif
BENCHMARK(paintSample)->Arg(760)->Arg(1520)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(paintSampleFirst)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(composePaint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    fennick::reuseFreedHeap(); // as the program does
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
