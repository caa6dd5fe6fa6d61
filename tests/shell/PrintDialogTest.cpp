// Print through the real window and Qt's own print dialog, offscreen and
// without a print system (CUPS_SERVER names no server), so the dialog's only
// destination is a PDF file and the pages take the raster route: Ctrl+P, the
// dialog's Print, the progress dialog, its Cancel.
#include "Eventually.h"
#include "FakeSettings.h"
#include "ShownDialog.h"
#include "TestEnvironment.h"
#include "core/FixedClock.h"
#include "core/SampleDocument.h"
#include "kit/TransientMessageBar.h"
#include "kit/Translator.h"
#include "preview/PdfExporter.h"
#include "shell/ApplicationRoot.h"
#include "shell/DocumentPrinter.h"
#include "shell/MainWindow.h"
#include "shell/PrintAndSendActions.h"
#include "workspace/FontAssets.h"
#include "workspace/Workspace.h"

#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace fennick;

namespace {
class PrintDialogTest : public ::testing::Test
{
protected:
    FixedClock clock{std::chrono::system_clock::now()};
    test::FakeSettings settings;
    Translator translator{&settings};
    Workspace workspace{DocumentProfile::invoice(), clock, loadFontAssets};
    std::unique_ptr<ApplicationRoot> root;
    QString output = QString::fromStdString((test::testHome() / "printed.pdf").string());

    void SetUp() override
    {
        // Never a real queue: a machine's own printer stays out of the test.
        if (qEnvironmentVariableIsSet("CUPS_SERVER"))
            cupsServer = qgetenv("CUPS_SERVER");
        qputenv("CUPS_SERVER", QByteArray::fromStdString((test::testHome() / "no-cups.sock").string()));
        QCoro::waitFor(translator.restoreLanguage());
        root = std::make_unique<ApplicationRoot>(workspace, translator);
        root->window()->show();
        root->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(root->window()));
    }
    void TearDown() override
    {
        root.reset();
        if (cupsServer)
            qputenv("CUPS_SERVER", *cupsServer);
        else
            qunsetenv("CUPS_SERVER");
    }
    std::optional<QByteArray> cupsServer;
    QString message() const { return root->exporter().messages()->text(); }

    // Ctrl+P and the dialog's Print, into `output`.
    void printThroughTheDialog()
    {
        QFile::remove(output);
        // Back from the last dialog, the window has the keyboard again.
        root->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(root->window()));
        QTest::keyClick(root->window(), Qt::Key_P, Qt::ControlModifier);
        auto *dialog = test::shownDialog<QPrintDialog>(QStringLiteral("printDialog"));
        ASSERT_TRUE(dialog) << message().toStdString();
        ASSERT_EQ(dialog->printer()->outputFormat(), QPrinter::PdfFormat);
        // The dialog's own field: what it holds is what the printer gets.
        auto *file = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        ASSERT_TRUE(file);
        file->setText(output);
        test::asUser([dialog] { dialog->accept(); });
    }
};
} // namespace

TEST_F(PrintDialogTest, CtrlPPrintsThePagesAndCancelStopsALongJob)
{
    workspace.replaceDocument(sampleDocument(clock));
    printThroughTheDialog();
    ASSERT_TRUE(test::eventually([&] { return message() == QStringLiteral("Printed."); }, 60000))
        << message().toStdString();
    EXPECT_TRUE(QFile::exists(output));

    // Ten pages at 1200 dpi take seconds: the progress dialog comes up, and
    // its Cancel ends the job before the last page.
    InvoiceDocument longer = sampleDocument(clock);
    longer.items.clear();
    for (int i = 0; i < 50; ++i)
        longer.items.push_back({"Part " + std::to_string(i) + "\nwith\nseven\nlines\nof\nnotes\nbelow", 1, 100});
    workspace.replaceDocument(longer);
    printThroughTheDialog();
    auto *progress = test::shownDialog<QProgressDialog>(QStringLiteral("printProgress"), 20000);
    ASSERT_TRUE(progress);
    EXPECT_LT(progress->value(), progress->maximum());
    QPushButton *cancel = progress->findChild<QPushButton *>();
    ASSERT_TRUE(cancel);
    test::asUser([cancel] { cancel->click(); });
    ASSERT_TRUE(test::eventually([&] { return message() == QStringLiteral("Printing cancelled."); }, 30000))
        << message().toStdString();
    EXPECT_FALSE(root->printAndSend().printer()->printing());
    // The next print starts afresh.
    workspace.replaceDocument(sampleDocument(clock));
    printThroughTheDialog();
    EXPECT_TRUE(test::eventually([&] { return message() == QStringLiteral("Printed."); }, 60000));
}
