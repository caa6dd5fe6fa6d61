// One keystroke's cost on the GUI thread with 50 rows: the edit, markEdited
// and the refresh of every screen that listens (the whole home screen of a
// wide window: form, totals, preview panel). And the logo intake's
// normalisation of a 25-megapixel JPEG: time and peak memory. And a date
// pick and a kind switch with 50 rows.
#include "core/HeapReuse.h"
#include "core/SampleDocument.h"
#include "editor/DateField.h"
#include "editor/LogoIntake.h"
#include "kit/Translator.h"
#include "shell/ApplicationRoot.h"
#include "shell/MainWindow.h"
#include "workspace/FontAssets.h"
#include "workspace/Workspace.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QImageWriter>
#include <QLineEdit>
#include <QTest>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace fennick;

namespace {
// The input typed into: a form field, an e-invoice field, a row's description.
void keystrokeWith50Rows(benchmark::State &state)
{
    // The benchmark argument indexes this table, so its order is that of Arg(0) to Arg(2) below;
    // the texts must equal the inputs' accessible names, by which the search finds them.
    const QString names[] = {QStringLiteral("Client name"), QStringLiteral("Buyer reference (optional)"),
                             QStringLiteral("Description")};
    const QString name = names[state.range(0)];
    // Declared in this order so that root, which is handed the other two, is destroyed before
    // them.
    Translator translator(nullptr);
    Workspace workspace(DocumentProfile::invoice(), Clock::system(), loadFontAssets);
    ApplicationRoot root(workspace, translator);
    root.window()->resize(1280, 720);
    root.window()->show();
    // Written straight into the document, past the inputs; markStructureChanged then announces the
    // change, and processEvents lets queued work run before the inputs are searched.
    workspace.document().items.assign(50, LineItem{"Design and implementation", 3, 85.5});
    workspace.document().eInvoice = true;
    workspace.markStructureChanged();
    QApplication::processEvents();
    QLineEdit *input = nullptr;
    // The first match wins, since several rows can have an input called "Description".
    for (QLineEdit *edit : root.window()->findChildren<QLineEdit *>()) {
        if (!input && edit->accessibleName() == name)
            input = edit;
    }
    if (!input) {
        state.SkipWithError("no such input");
        return;
    }
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(input, Qt::Key_A); // edit -> markEdited -> every listener refreshes
        const double ms = timer.nsecsElapsed() / 1e6;
        worst = std::max(worst, ms);
        // Manual timing wants seconds: 4 ms is passed as 0.004. The clock was read before this, so
        // the clearing below is not counted.
        state.SetIterationTime(ms / 1000);
        // A full input would refuse the letter and the keystroke would change nothing, so it is
        // emptied in time: at 100 characters where the limit is 120, at 30 where it is 30.
        if (input->text().size() >= std::min(100, input->maxLength()))
            input->clear();
    }
    state.counters["worst_ms"] = worst;
}

// A date picked (the picker answers at once) or the kind switched, with 50
// rows: the edit, markEdited and every listener's refresh. The inputs stay;
// none is made anew.
void pickOrSwitchWith50Rows(benchmark::State &state)
{
    const bool pickDate = state.range(0) == 0;
    Translator translator(nullptr);
    Workspace workspace(DocumentProfile::invoice(), Clock::system(), loadFontAssets);
    ApplicationRoot root(workspace, translator);
    root.window()->resize(1280, 720);
    root.window()->show();
    workspace.document().items.assign(50, LineItem{"Design and implementation", 3, 85.5});
    workspace.markStructureChanged();
    QApplication::processEvents();
    int day = 1;
    // Answers without suspending, and with a day other than the last, so that a pick changes the
    // date. From 1 the days run 2, 3 and on to 28, then 28 % 28 + 1 gives 1; all of them exist in
    // February.
    DateField::setPickerForTests([&day](QDate) -> QCoro::Task<std::optional<QDate>> {
        day = day % 28 + 1;
        co_return QDate(2026, 2, day);
    });
    auto *date = root.window()->findChild<DateField *>(QStringLiteral("fieldIssueDate"));
    auto *kind = root.window()->findChild<QWidget *>(QStringLiteral("kindSwitch"));
    if (!date || !kind) {
        state.SkipWithError("no date field or kind switch");
        return;
    }
    QAbstractButton *segments[] = {kind->findChild<QAbstractButton *>(QStringLiteral("segment-0")),
                                   kind->findChild<QAbstractButton *>(QStringLiteral("segment-1"))};
    double worst = 0;
    // Incremented before use: the first click takes segment-1 (1 % 2), the second segment-0 (2 %
    // 2), so no click repeats the segment clicked before it.
    int turn = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (pickDate)
            date->button()->click();
        else
            segments[++turn % 2]->click();
        const double ms = timer.nsecsElapsed() / 1e6;
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["worst_ms"] = worst;
    // The picker holds a reference to the local `day`; taking it out here keeps later code from
    // calling it once `day` is gone.
    DateField::setPickerForTests({});
}

void normalise25MegapixelJpeg(benchmark::State &state)
{
    QImage image(5000, 5000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        // Red grows with x and green with y, each at most 254, so neither spills into the next
        // byte. At x = 2500, y = 1000 they are 127 and 51, and the pixel is 0xFF7F3380.
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = 0xFF000000u | quint32((x * 255 / 5000) << 16) | quint32((y * 255 / 5000) << 8) | 0x80;
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(60);
    writer.write(image);
    // Gives back the 100 MB of pixels (25 million of 4 bytes); the loop needs only the JPEG bytes.
    image = QImage();
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    for (auto _ : state)
        benchmark::DoNotOptimize(normalizeLogo(jpeg));
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    state.counters["input_KiB"] = double(jpeg.size()) / 1024;
    state.counters["peak_rss_MiB"] = double(after.ru_maxrss) / 1024;
}
} // namespace

// The iteration count is fixed, so worst_ms is the worst of 200 keystrokes in each repetition, and
// each repetition builds its own window.
BENCHMARK(keystrokeWith50Rows)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("input")
    ->UseManualTime()
    ->Iterations(200)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(pickOrSwitchWith50Rows)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("kind")
    ->UseManualTime()
    ->Iterations(100)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(normalise25MegapixelJpeg)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    fennick::reuseFreedHeap(); // as the program does
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // mkdtemp replaces the X's in place. The variable is set before the workspace exists, so that
    // data kept under the XDG data folder lands in the new folder and not in the user's own.
    std::string home = "/tmp/fennick-editor-bench-XXXXXX";
    if (mkdtemp(home.data()))
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home));
    QApplication::setOrganizationName(QStringLiteral("belrino"));
    QApplication::setApplicationName(QStringLiteral("Fennick"));
    QApplication app(argc, argv);
    // Runs after QApplication, which has by then taken the options it knows out of argc and argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
