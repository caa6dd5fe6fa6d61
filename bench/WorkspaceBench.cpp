// The workspace's costs on the event thread: one markEdited with 50 rows (what
// every keystroke pays before any screen refreshes), one draft write
// through the store (write, fsync, rename) of the sample document, and the
// reading of a backup whose saved list holds many small entries (the longest
// the event thread went without turning, and the whole reading).
#include "core/DocumentJson.h"
#include "core/HeapReuse.h"
#include "core/SampleDocument.h"
#include "workspace/DocumentFiles.h"
#include "workspace/FontAssets.h"
#include "workspace/Workspace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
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
void restoreOfManyEntries(benchmark::State &state)
{
    const auto entries = int(state.range(0));
    BackupArchive::Contents contents;
    contents.createdAt = "2026-01-01T00:00:00.000";
    contents.historyText = "[";
    for (int i = 0; i < entries; ++i)
        contents.historyText +=
            std::string(i ? "," : "") + R"({"id":"i)" + std::to_string(i) + R"(","data":{}})";
    contents.historyText += "]";
    const std::string zip = BackupArchive::pack(contents, "bench", entries);
    const QString path =
        QString::fromStdString((std::filesystem::temp_directory_path() / "fennick-bench-many.zip").string());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(zip.data(), qint64(zip.size()));
    file.close();
    Workspace workspace(DocumentProfile::invoice(), Clock::system(), loadFontAssets);
    DocumentFiles files(workspace);
    qint64 longestStall = 0;
    qint64 whole = 0;
    for (auto _ : state) {
        // A tick every millisecond: the longest gap is the longest the
        // window would have been frozen.
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestStall = std::max(longestStall, sinceTick.elapsed());
            sinceTick.restart();
        });
        ticker.start();
        QElapsedTimer clock;
        clock.start();
        std::size_t documents = 0;
        finish([](DocumentFiles &f, QString p, std::size_t &n) -> QCoro::Task<> {
            auto reading = f.readBackup(p);
            const DocumentFiles::BackupReading read = co_await reading;
            n = read.documents.size() + std::size_t(read.notRead);
            const RestorePlan plan = f.planRestore(read.documents);
            benchmark::DoNotOptimize(plan.added);
        }(files, path, documents));
        whole = std::max(whole, clock.elapsed());
        longestStall = std::max(longestStall, sinceTick.elapsed());
        if (documents != std::size_t(entries))
            state.SkipWithError("the backup did not read");
    }
    state.counters["zipKiB"] = double(zip.size()) / 1024;
    state.counters["eventThreadMs"] = double(longestStall);
    state.counters["readMs"] = double(whole);
    QFile::remove(path);
}
} // namespace

BENCHMARK(restoreOfManyEntries)->Arg(78695)->Arg(314781)->Unit(benchmark::kMillisecond)->Iterations(1);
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
