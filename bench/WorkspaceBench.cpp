// The workspace's costs on the event thread: one markEdited with 50 rows (what
// every keystroke pays before any screen refreshes), and one draft write
// through the store (write, fsync, rename) of the sample document.
#include "core/DocumentJson.h"
#include "core/HeapReuse.h"
#include "core/SampleDocument.h"
#include "workspace/FontAssets.h"
#include "workspace/Workspace.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>

using namespace fennick;

namespace {
void markEdited(benchmark::State &state)
{
    Workspace workspace(DocumentProfile::invoice(), Clock::system(), loadFontAssets);
    workspace.document().items.assign(50, LineItem{"Design and implementation", 3, 85.5});
    for (auto _ : state) {
        workspace.document().clientName += 'a';
        workspace.markEdited();
    }
}

// Runs the event loop until the task is done (the store's worker posts back).
void finish(QCoro::Task<> task)
{
    QEventLoop loop;
    bool done = false;
    auto runner = [](QCoro::Task<> inner, QEventLoop &l, bool &d) -> QCoro::Task<> {
        co_await inner;
        d = true;
        l.quit();
    }(std::move(task), loop, done);
    if (!done)
        loop.exec();
}

void draftWrite(benchmark::State &state)
{
    DocumentStore store(QStringLiteral("fennick"));
    const QString text = QString::fromStdString(toJsonText(documentToJson(sampleDocument(Clock::system()))));
    for (auto _ : state)
        finish(store.writeText(QStringLiteral("draft"), text));
    state.counters["bytes"] = double(text.toUtf8().size());
}
} // namespace

BENCHMARK(markEdited)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(draftWrite)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    fennick::reuseFreedHeap(); // as the program does
    // Never the user's own files.
    std::string home = (std::filesystem::temp_directory_path() / "fennick-bench-XXXXXX").string();
    if (!mkdtemp(home.data()))
        return 2;
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    QCoreApplication::setOrganizationName(QStringLiteral("belrino"));
    QCoreApplication::setApplicationName(QStringLiteral("Fennick"));
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(home);
    return 0;
}
