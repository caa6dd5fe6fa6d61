#include "preview/PdfExporter.h"
#include "AwaitTask.h"
#include "TestEnvironment.h"
#include "core/FixedClock.h"
#include "core/SampleDocument.h"
#include "kit/TransientMessageBar.h"
#include "kit/Translator.h"
#include "preview/SaveDialog.h"
#include "workspace/FontAssets.h"
#include "workspace/Workspace.h"

#include "Eventually.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace fennick;

namespace {
// Answers the save dialog as a test tells it to.
class AnsweringDialog : public SaveDialog
{
public:
    // No value means that the user cancelled; otherwise it is the path chosen.
    std::optional<QString> answer;
    // The suggested names in the order of the calls. An empty list proves that the export ended
    // before the dialog.
    QStringList asked;
    QCoro::Task<std::optional<QString>> chooseFile(QString suggestedName) override
    {
        asked << suggestedName;
        co_return answer;
    }
};

// Members are built from top to bottom and destroyed in reverse. The exporter refers to the
// workspace, the translator and the message bar, so it has to stay below them. The window owns the
// message bar as its child.
class PdfExporterTest : public ::testing::Test
{
protected:
    FixedClock clock{std::chrono::system_clock::now()};
    Translator translator{nullptr};
    Workspace workspace{DocumentProfile::invoice(), clock, loadFontAssets};
    QWidget window;
    TransientMessageBar *messages = new TransientMessageBar(&window);
    PdfExporter exporter{workspace, translator, messages};
    // Owned by the exporter from SetUp on. The plain pointer is kept so that a test can set the
    // answer and read what was asked.
    AnsweringDialog *dialog = new AnsweringDialog;

    void SetUp() override
    {
        exporter.setSaveDialog(std::unique_ptr<SaveDialog>(dialog));
        window.resize(800, 600);
        window.show();
        workspace.replaceDocument(sampleDocument(clock));
    }
    void exportNow() { test::await(exporter.exportPdf(&window)); }
};
} // namespace

TEST(PdfFileName, SlugOfTheNumber)
{
    const std::pair<std::string, std::string> cases[] = {
        {"INV-0001", "INV-0001.pdf"},
        {"  Quote 12/2025  ", "Quote-12-2025.pdf"},
        {"INV 2025/07", "INV-2025-07.pdf"},
        {"---", "invoice.pdf"},
        {"", "invoice.pdf"},
        {"\u00e9-1", "1.pdf"},
        {std::string(80, 'a'), std::string(60, 'a') + ".pdf"},
        {std::string(59, 'a') + " b", std::string(59, 'a') + "-.pdf"},
        {"A_b.c", "A_b-c.pdf"},
        {"\u65e5\u672c 7", "7.pdf"},
        // Device names of Windows, on every system.
        {"CON", "CON_.pdf"},
        {"prn", "prn_.pdf"},
        {" Aux ", "Aux_.pdf"},
        {"NUL", "NUL_.pdf"},
        {"COM1", "COM1_.pdf"},
        {"lpt9", "lpt9_.pdf"},
        {"COM10", "COM10.pdf"},
        {"CONSOLE", "CONSOLE.pdf"},
        {"CON.1", "CON-1.pdf"},
    };
    for (const auto &[number, name] : cases) {
        InvoiceDocument doc;
        doc.invoiceNumber = number;
        EXPECT_EQ(pdfFileName(doc), name) << number;
    }
}

TEST_F(PdfExporterTest, ValidationFailureOpensNoDialog)
{
    // A name of spaces alone counts as missing. Validation comes first, so neither the dialog nor
    // the history is touched.
    workspace.document().businessName = "  ";
    exportNow();
    EXPECT_EQ(workspace.validationMessage(), QStringLiteral("Add your business name."));
    EXPECT_TRUE(dialog->asked.isEmpty());
    EXPECT_TRUE(workspace.history().empty());
    EXPECT_EQ(messages->text(), QString());
}

TEST_F(PdfExporterTest, CancelStillRecordsTheDocument)
{
    // The document enters the history even though no file is written, but without a message or
    // status that claims a save.
    dialog->answer.reset();
    exportNow();
    EXPECT_EQ(dialog->asked, QStringList{QStringLiteral("INV-0042.pdf")});
    ASSERT_EQ(workspace.history().size(), 1u);
    EXPECT_EQ(workspace.history()[0].data.invoiceNumber, "INV-0042");
    EXPECT_EQ(messages->text(), QString());
    EXPECT_NE(workspace.status(), QStringLiteral("Invoice saved on this device."));
    EXPECT_FALSE(workspace.busy());
}

TEST_F(PdfExporterTest, WritesTheWholeFileAndConfirms)
{
    const auto path = test::testHome() / "out.pdf";
    std::ofstream(path) << std::string(500000, 'x'); // a larger file it replaces
    dialog->answer = QString::fromStdString(path.string());
    exportNow();
    const std::string written = test::readFileBytes(path);
    EXPECT_EQ(written.substr(0, 5), "%PDF-");
    // The old file is longer than the PDF, so without truncation a long run of x would remain
    // after the end.
    EXPECT_EQ(written.find('x' + std::string(100, 'x')), std::string::npos);
    EXPECT_NE(written.rfind("%%EOF"), std::string::npos);
    EXPECT_EQ(messages->text(), QStringLiteral("PDF saved."));

    // A place that cannot be written says so and leaves nothing behind.
    dialog->answer = QString::fromStdString((test::testHome() / "missing/out.pdf").string());
    exportNow();
    EXPECT_EQ(messages->text(), QStringLiteral("The PDF could not be saved."));
}

TEST_F(PdfExporterTest, CompositionFailureIsReported)
{
    workspace.document().notes.clear();
    for (int i = 0; i < 400; ++i)
        workspace.document().notes += "A line of notes\n"; // taller than a page
    dialog->answer = QString::fromStdString((test::testHome() / "never.pdf").string());
    exportNow();
    EXPECT_TRUE(dialog->asked.isEmpty());
    EXPECT_FALSE(std::filesystem::exists(test::testHome() / "never.pdf"));
    // Why, as the preview says it.
    EXPECT_EQ(messages->text(), translator.tr(PdfExporter::refusalText(ComposeError::Reason::pageOverflow)));
    EXPECT_FALSE(workspace.busy());
}

// A target whose writes block (a pipe nobody reads yet, as a stalled network
// folder would) does not stop the event loop: the longest gap between ticks
// of a 5 ms timer stays short while the write waits, and the PDF arrives whole
// once a reader drains the pipe.
TEST_F(PdfExporterTest, AWriteThatBlocksDoesNotStopTheEventLoop)
{
    const std::string fifo = (test::testHome() / "blocked.pdf").string();
    // mkfifo fails if something already has that name, for example after an earlier run.
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    dialog->answer = QString::fromStdString(fifo);
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticks;
    ticks.setInterval(5);
    // restart returns the time since the last tick and starts again from zero, so a loop that
    // stands still shows up as one long gap at the next tick.
    QObject::connect(&ticks, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    std::string received;
    std::atomic<bool> readerDone{false};
    QElapsedTimer blocked;
    // The reader comes only after the write has waited for 600 ms, then
    // drains the pipe slowly (the pipe holds 64 KiB at a time).
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        std::ifstream in(fifo, std::ios::binary);
        char chunk[4096];
        // The last read is usually short and sets the fail state, but gcount still tells how much
        // arrived: 10000 bytes come as 4096, 4096 and 1808. The following read gets 0 and ends the
        // loop.
        while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
            received.append(chunk, std::size_t(in.gcount()));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        readerDone = true;
    });
    bool finished = false;
    // The coroutine reaches the test's variables through the lambda object, so the lambda has a
    // name and lives until the test ends. A temporary one would be gone while the export is still
    // suspended.
    auto exporting = [&]() -> QCoro::Task<> {
        auto running = exporter.exportPdf(&window);
        co_await running;
        finished = true;
    };
    auto task = exporting();
    sinceTick.start();
    blocked.start();
    ticks.start();
    // Both are needed: the write can finish while the last bytes still lie in the pipe.
    ASSERT_TRUE(test::eventually([&] { return finished && readerDone; }, 20000));
    ticks.stop();
    // Joined before the received bytes are read, since the string itself has no lock.
    reader.join();
    EXPECT_GE(blocked.elapsed(), 600);
    // Half of the reader's delay: a loop blocked for all of the 600 ms fails, and a slow machine
    // still has some room.
    EXPECT_LT(longestGap, 300) << "the event loop stood still while the write waited";
    EXPECT_EQ(messages->text(), QStringLiteral("PDF saved."));
    EXPECT_EQ(received.rfind("%PDF-", 0), 0u);
    EXPECT_NE(received.find("%%EOF", received.size() - 8), std::string::npos);
    // The pipe is still a pipe: it was written into, not replaced.
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}
