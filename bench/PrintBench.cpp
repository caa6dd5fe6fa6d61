// Printing to a printer that does not take PDF: the pages rasterised at the
// printer's resolution, in bands, onto a QPrinter writing a PDF file, per
// page at 300, 600 and 1200 dpi. And how long the event thread is kept from
// running meanwhile: a 5 ms timer ticks throughout a 10-page job on a pool
// thread, and the worst gap between ticks is reported.
#include "BenchDocuments.h"
#include "core/HeapReuse.h"
#include "pdf/PdfComposer.h"
#include "shell/RasterPrintJob.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <benchmark/benchmark.h>

using namespace fennick;

namespace {
const FontSet &fonts()
{
    static const FontSet set = *FontSet::fromFolder(FENNICK_FONT_DIR);
    return set;
}

QByteArray pdfOf(const InvoiceDocument &doc)
{
    const std::string bytes = compose(doc, fonts());
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// Fifty rows of eight lines each: ten pages.
InvoiceDocument tenPages()
{
    InvoiceDocument doc = bench::document(3);
    doc.items.clear();
    for (int i = 0; i < 50; ++i)
        doc.items.push_back({"Design, implementation and review of part " + std::to_string(i) +
                                 "\nincluding workshops, drafts, two rounds of changes\nand the final files\nwith "
                                 "notes\nfor the team\nand the archive\nof the project",
                             1, 100});
    return doc;
}

void printInto(QPrinter &printer, const QString &path, int dpi)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setResolution(dpi);
}

void rasterPrintPerPage(benchmark::State &state)
{
    const QByteArray pdf = pdfOf(bench::document(3));
    QTemporaryDir dir;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printInto(printer, dir.filePath(QStringLiteral("out.pdf")), int(state.range(0)));
        RasterPrintJob::run(
            printer, pdf, 0, 0, [](int) {}, [] { return false; });
    }
    state.counters["bytes"] = double(QFileInfo(dir.filePath(QStringLiteral("out.pdf"))).size());
}

void eventThreadGapWhilePrinting(benchmark::State &state)
{
    const QByteArray pdf = pdfOf(tenPages());
    const int pages = int(RasterPrintJob::pageSizes(pdf).size());
    QTemporaryDir dir;
    double worstMs = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printInto(printer, dir.filePath(QStringLiteral("out.pdf")), 600);
        QElapsedTimer clock;
        qint64 last = 0;
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            worstMs = std::max(worstMs, (now - last) / 1e6);
            last = now;
        });
        QFutureWatcher<void> watcher;
        QEventLoop loop;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        clock.start();
        ticker.start();
        watcher.setFuture(QtConcurrent::run([&printer, &pdf, pages](QPromise<void> &promise) {
            RasterPrintJob::run(
                printer, pdf, 0, pages - 1, [&](int done) { promise.setProgressValue(done); },
                [&] { return promise.isCanceled(); });
        }));
        loop.exec();
        ticker.stop();
    }
    state.counters["pages"] = pages;
    state.counters["worst_gap_ms"] = worstMs;
}
} // namespace

BENCHMARK(rasterPrintPerPage)->Arg(300)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(eventThreadGapWhilePrinting)->Unit(benchmark::kMillisecond)->Iterations(2);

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
