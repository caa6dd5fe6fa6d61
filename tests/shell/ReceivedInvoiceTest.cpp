// Received e-invoices through the real window: an XRechnung opened by "Open
// file…" and its page exported, payment details copied, a dropped Factur-X
// PDF with its attached XML saved, and files that are not e-invoices.
#include "FakeSettings.h"
#include "ShownDialog.h"
#include "TestClock.h"
#include "TestEnvironment.h"
#include "core/DocumentJson.h"
#include "core/FixedClock.h"
#include "core/SampleDocument.h"
#include "kit/TransientMessageBar.h"
#include "kit/Translator.h"
#include "pdf/PdfComposer.h"
#include "preview/PagePreview.h"
#include "shell/ApplicationRoot.h"
#include "shell/DocumentFileActions.h"
#include "shell/MainWindow.h"
#include "shell/ReceivedInvoiceOpener.h"
#include "shell/ReceivedInvoiceView.h"
#include "workspace/FontAssets.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace fennick;
using test::eventually;
namespace fs = std::filesystem;

namespace {
// Runs a real window on a workspace and an emptied folder for each test. A test puts a file into
// the folder and brings it in through the file dialog or a drop, waits for shownView, then works
// the view's buttons and reads the results from the message bar, the clipboard or the saved files.
// Much of this finishes later than the click that starts it, so results are polled with
// eventually. The workspace's own document is compared before and after, since showing someone
// else's invoice must leave it alone.
class ReceivedInvoiceTest : public ::testing::Test
{
protected:
    FixedClock clock{test::pinnedNow()};
    test::FakeSettings settings;
    Translator translator{&settings};
    Workspace workspace{DocumentProfile::invoice(), clock, loadFontAssets};
    // Declared after the workspace and the translator it is built from, so it is destroyed before
    // them.
    std::unique_ptr<ApplicationRoot> root;
    fs::path folder = test::testHome() / "received";

    void SetUp() override
    {
        // Output of an earlier test or run must not satisfy a check here. A folder that does not
        // exist is no error for remove_all.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Waits for the coroutine to end, so the language is settled before the window is built.
        QCoro::waitFor(translator.restoreLanguage());
        root = std::make_unique<ApplicationRoot>(workspace, translator);
        root->window()->show();
        // A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(root->window()));
    }
    QString path(const std::string &name) const { return QString::fromStdString((folder / name).string()); }
    // Fills in and accepts the file dialog that the step before has opened; it serves for opening,
    // for saving and for choosing a folder. A failed ASSERT ends just this helper, so callers go
    // on to check the outcome themselves.
    static void answerDialog(const QString &file)
    {
        auto *dialog = test::shownDialog<QFileDialog>();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(test::typeFileName(dialog, file));
        ASSERT_TRUE(test::clickDialogButton(dialog, QDialogButtonBox::AcceptRole));
    }
    // A hidden bar counts as empty, so a text left in it from before cannot match.
    QString message() const
    {
        const TransientMessageBar *bar = root->window()->messages();
        return bar->isVisible() ? bar->text() : QString();
    }
    // Null while no received invoice is shown, which the tests use to see that the view has closed
    // or never opened.
    ReceivedInvoiceView *view() const { return root->fileActions().receivedInvoices().view(); }
    // The view, once its page is in the preview.
    ReceivedInvoiceView *shownView() const
    {
        // The view can exist before its page does, so both are waited for. If the time runs out
        // the caller gets null and can print the message bar's text as the reason.
        const bool shown = eventually([&] { return view() && !view()->pagePreview()->pages().empty(); });
        return shown ? view() : nullptr;
    }
    // Sends the window the two events a drag from a file manager would end in. They hold just a
    // pointer to data, and sendEvent returns after they are handled, so a local object lives long
    // enough.
    void drop(const QString &file)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        QWidget *window = root->window();
        const QPoint centre = window->rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        QDropEvent dropped(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &dropped);
    }
    // The "-" makes pdftotext write to standard output. If the tool cannot run, the text is empty
    // and the caller's contains checks fail.
    static QString pdfText(const fs::path &pdf)
    {
        QProcess process;
        process.start(QStringLiteral("pdftotext"), {QString::fromStdString(pdf.string()), QStringLiteral("-")});
        process.waitForFinished();
        return QString::fromUtf8(process.readAllStandardOutput());
    }
};
} // namespace

TEST_F(ReceivedInvoiceTest, AnXRechnungOpensByOpenFileAndItsPageExports)
{
    // A copy, to show after opening and again after going back that the user's own document is
    // unchanged.
    const InvoiceDocument before = workspace.document();
    fs::copy_file(fs::path(FENNICK_EINVOICE_EXAMPLES) / "cii/XRechnung-O.xml", folder / "XRechnung-O.xml");
    auto *more = root->window()->findChild<QToolButton *>(QStringLiteral("moreButton"));
    ASSERT_TRUE(more);
    QAction *open = more->menu()->findChild<QAction *>(QStringLiteral("menu-OpenFile"));
    ASSERT_TRUE(open);
    test::asUser([open] { open->trigger(); });
    answerDialog(path("XRechnung-O.xml"));
    ReceivedInvoiceView *shown = shownView();
    ASSERT_TRUE(shown) << message().toStdString();
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->findChild<QLabel *>(QStringLiteral("receivedTitle"))->text(),
              QStringLiteral("Received invoice 150377292"));
    EXPECT_EQ(workspace.document(), before);

    auto *copy = shown->findChild<QPushButton *>(QStringLiteral("receivedCopyPayment"));
    test::asUser([copy] { copy->click(); });
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.contains(QStringLiteral("IBAN: XX"))) << copied.toStdString();
    EXPECT_TRUE(copied.contains(QStringLiteral("Payment reference: V50028642477 VR00150377292")))
        << copied.toStdString();
    // This XML brings nothing to save. The Factur-X PDF in the next test has its XML attached, and
    // there the same button is enabled.
    EXPECT_FALSE(shown->findChild<QPushButton *>(QStringLiteral("receivedSaveAttachments"))->isEnabled());

    auto *exportButton = shown->findChild<QPushButton *>(QStringLiteral("receivedExport"));
    test::asUser([exportButton] { exportButton->click(); });
    answerDialog(path("page.pdf"));
    // The message is waited for before the file is read, since the export may still be running
    // after the dialog closes.
    ASSERT_TRUE(eventually([&] { return message() == QStringLiteral("PDF saved."); })) << message().toStdString();
    const QString text = pdfText(folder / "page.pdf");
    EXPECT_TRUE(text.contains(QStringLiteral("150377292"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("The check found no errors"))) << text.toStdString();

    // Back leaves the window as it was.
    auto *back = shown->findChild<QToolButton *>(QStringLiteral("receivedBack"));
    test::asUser([back] { back->click(); });
    // From here on the pointer in shown must not be used, as the view is gone.
    EXPECT_TRUE(eventually([&] { return !view(); }));
    EXPECT_EQ(workspace.document(), before);
}

TEST_F(ReceivedInvoiceTest, ADroppedFacturXPdfShowsAndItsXmlCanBeSaved)
{
    InvoiceDocument own = sampleDocument(clock);
    // With this set the composed PDF carries the invoice as XML, so the test makes its own
    // Factur-X file and needs no example.
    own.eInvoice = true;
    own.businessCountry = "DE";
    own.businessVatId = "DE123456789";
    own.clientCountry = "DE";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is dropped.
    std::ofstream(folder / "facturx.pdf", std::ios::binary)
        << compose(normalisedCopy(own, clock), loadFontAssets(), clock);
    drop(path("facturx.pdf"));
    ReceivedInvoiceView *shown = shownView();
    ASSERT_TRUE(shown) << message().toStdString();
    // The number comes back out of the dropped file, so it shows that the file was read as an
    // invoice.
    EXPECT_EQ(shown->file().invoice->number, own.invoiceNumber);

    auto *save = shown->findChild<QPushButton *>(QStringLiteral("receivedSaveAttachments"));
    ASSERT_TRUE(save->isEnabled());
    fs::create_directories(folder / "attached");
    // Takes the name the attachment would get. Saving must then choose "factur-x (2).xml" and
    // leave this text as it is; both are checked at the end.
    std::ofstream(folder / "attached" / "factur-x.xml") << "already here";
    test::asUser([save] { save->click(); });
    // The dialog is answered with a folder this time, not with a file name.
    answerDialog(path("attached"));
    ASSERT_TRUE(eventually([&] { return message().startsWith(QStringLiteral("Attached documents saved")); }))
        << message().toStdString();
    EXPECT_EQ(test::readFileBytes(folder / "attached" / "factur-x.xml"), "already here");
    EXPECT_NE(test::readFileBytes(folder / "attached" / "factur-x (2).xml").find("CrossIndustryInvoice"),
              std::string::npos);
}

TEST_F(ReceivedInvoiceTest, FilesThatAreNotEInvoicesSayWhatIsWrong)
{
    const InvoiceDocument before = workspace.document();
    std::ofstream(folder / "page.xml") << "<html xmlns=\"http://www.w3.org/1999/xhtml\"/>";
    std::ofstream(folder / "broken.xml") << "<Invoice>\n<ID>1</ID>\n</Invoic>";
    const std::pair<const char *, QString> cases[] = {
        {"page.xml", QStringLiteral("This XML file is not an e-invoice: its root element is \u201chtml\u201d.")},
        {"broken.xml", QStringLiteral("This file is not well-formed XML (line 3: ")},
        {"missing.pdf", QStringLiteral("This file cannot be read.")},
    };
    for (const auto &[name, expected] : cases) {
        drop(path(name));
        // The three run in one window. Their texts begin differently, so the message of the case
        // before cannot pass for this one.
        EXPECT_TRUE(eventually([&] { return message().startsWith(expected); }))
            << name << ": " << message().toStdString();
        EXPECT_FALSE(view());
    }
    EXPECT_EQ(workspace.document(), before);
}

TEST_F(ReceivedInvoiceTest, ThePageAndItsButtonsSpeakTheInterfaceLanguage)
{
    // The window is already built in the first language, and the view is opened after the change.
    QCoro::waitFor(translator.chooseLanguage(QStringLiteral("de")));
    fs::copy_file(fs::path(FENNICK_EINVOICE_EXAMPLES) / "ubl/ubl-tc434-creditnote1.xml", folder / "credit.xml");
    drop(path("credit.xml"));
    ReceivedInvoiceView *shown = shownView();
    ASSERT_TRUE(shown) << message().toStdString();
    // Read from the parsed file, so the title is checked against what was really opened.
    const QString number = QString::fromStdString(shown->file().invoice->number);
    EXPECT_EQ(shown->findChild<QLabel *>(QStringLiteral("receivedTitle"))->text(),
              QStringLiteral("Empfangene Gutschrift ") + number);
    EXPECT_EQ(shown->findChild<QPushButton *>(QStringLiteral("receivedCopyPayment"))->text(),
              QStringLiteral("Zahlungsdaten kopieren"));
    auto *exportButton = shown->findChild<QPushButton *>(QStringLiteral("receivedExport"));
    test::asUser([exportButton] { exportButton->click(); });
    answerDialog(path("gutschrift.pdf"));
    ASSERT_TRUE(eventually([&] { return fs::exists(folder / "gutschrift.pdf"); }));
    // The exported page must be in German as well, not just the buttons around it.
    const QString text = pdfText(folder / "gutschrift.pdf");
    EXPECT_TRUE(text.contains(QStringLiteral("Zahlbetrag"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Die Prüfung hat keine Fehler gefunden"))) << text.toStdString();
}
