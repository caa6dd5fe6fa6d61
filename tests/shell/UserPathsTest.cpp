// The user's paths through the real window with nothing replaced: the buttons
// are clicked and Qt's own dialogs (the widget file dialog, the date picker)
// are answered through their own widgets, as a user would answer them.
#include "FakeSettings.h"
#include "ShownDialog.h"
#include "TestClock.h"
#include "TestEnvironment.h"
#include "core/DocumentJson.h"
#include "core/FixedClock.h"
#include "core/JsonText.h"
#include "editor/DateField.h"
#include "editor/FormTextField.h"
#include "kit/TransientMessageBar.h"
#include "kit/Translator.h"
#include "preview/PagePreview.h"
#include "preview/PdfExporter.h"
#include "preview/PreviewPanel.h"
#include "shell/ApplicationRoot.h"
#include "shell/MainWindow.h"
#include "shell/SavedPanel.h"
#include "workspace/FontAssets.h"
#include "workspace/Workspace.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace fennick;

namespace {
// Every test starts from the sample invoice, INV-0042, loaded by its button in a real window, with
// files kept in the test's own home. The clock is pinned, so dates taken from it don't depend on
// the day of the run.
class UserPathsTest : public ::testing::Test
{
protected:
    FixedClock clock{test::pinnedNow()};
    test::FakeSettings settings;
    Translator translator{&settings};
    Workspace workspace{DocumentProfile::invoice(), clock, loadFontAssets};
    // Declared after the workspace and translator it refers to, so it is destroyed before them.
    std::unique_ptr<ApplicationRoot> root;
    const QString folder = QString::fromStdString(test::testHome().string());

    void SetUp() override
    {
        QCoro::waitFor(translator.restoreLanguage());
        root = std::make_unique<ApplicationRoot>(workspace, translator);
        root->window()->show();
        // Pressed through the interface like the rest, so loading the sample is also a step in the
        // undo history, which the undo test relies on.
        click<QToolButton>("action-Sample");
    }
    // Gives the first descendant of the window with this object name and type. It is null when
    // there is none or when the type is wrong, so check the result before using it.
    template<typename T>
    T *find(const char *name) const
    {
        return root->window()->findChild<T *>(QString::fromLatin1(name));
    }
    // A missing button fails here, but the ASSERT leaves only this helper. The calling test runs
    // on, and usually stops at its next check for a dialog.
    template<typename T>
    void click(const char *name)
    {
        T *button = find<T>(name);
        ASSERT_TRUE(button) << name;
        test::asUser([button] { button->click(); });
    }
    QString message() const { return root->window()->messages()->text(); }
    // Reads the autosaved draft from disk rather than from the workspace. Until the first save the
    // file is missing and the text empty, which lets a test poll it.
    QString draftText() const
    {
        QFile draft(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                    QStringLiteral("/fennick/draft.json"));
        return draft.open(QIODevice::ReadOnly) ? QString::fromUtf8(draft.readAll()) : QString();
    }
    // Returns the full path, ready to be typed into a dialog. A short write is reported here
    // instead of surfacing later as an odd result in the program.
    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(folder + QLatin1Char('/') + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return file.fileName();
    }
    // "Add logo", answered in its open-file dialog with `path`.
    void chooseLogo(const QString &path)
    {
        // The dialog's mode and filter are checked on the way, so each logo test also covers them.
        // The path is typed rather than picked from the list.
        click<QToolButton>("addLogo");
        auto *dialog = test::shownDialog<QFileDialog>();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("Images (*.png *.jpg *.jpeg *.webp)")});
        ASSERT_TRUE(test::typeFileName(dialog, path));
        EXPECT_TRUE(test::clickDialogButton(dialog, QDialogButtonBox::AcceptRole)); // "Open"
    }
};

// A one-coloured image encoded in memory by Qt, so the logo test needs no picture file beside the
// sources.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0x11, 0x88, 0xcc));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

TEST_F(UserPathsTest, ExportSavesThePdfWhereTheSaveDialogSays)
{
    click<QPushButton>("formExportButton");
    auto *dialog = test::shownDialog<QFileDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save File"));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    // The dialog must come with exactly one name already filled in, made from the invoice number.
    ASSERT_EQ(dialog->selectedFiles().size(), 1);
    EXPECT_TRUE(dialog->selectedFiles().first().endsWith(QStringLiteral("/INV-0042.pdf")));

    // A name typed without an extension gets ".pdf".
    const QString path = folder + QStringLiteral("/exports/northstar.pdf");
    // The folder has to exist before the dialog is accepted, since a save dialog does not create
    // the folders of a typed path.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/exports")));
    ASSERT_TRUE(test::typeFileName(dialog, folder + QStringLiteral("/exports/northstar")));
    ASSERT_TRUE(test::clickDialogButton(dialog, QDialogButtonBox::AcceptRole)); // "Save"
    // The result of the wait is not used: if time runs out, the next line fails and shows the
    // message that was there.
    test::eventually([&] { return !message().isEmpty(); });
    EXPECT_EQ(message().toStdString(), "PDF saved.");
    ASSERT_TRUE(QFile::exists(path));
    QProcess text;
    // The last argument, a single dash, sends the text to standard output, so the words of the
    // finished file are read by a program that shares no code with the exporter.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    EXPECT_TRUE(text.readAllStandardOutput().contains("Northstar Studio"));
    // Exporting also records the document among the saved ones, once for one export.
    ASSERT_EQ(workspace.history().size(), 1u);
    EXPECT_EQ(workspace.history()[0].data.invoiceNumber, "INV-0042");
}

TEST_F(UserPathsTest, AnEInvoiceExportsAsPdfA3OrAsItsXmlAlone)
{
    click<QCheckBox>("eInvoiceSwitch");
    ASSERT_TRUE(workspace.document().eInvoice);
    // Types into the field's inner line edit, as the outer widget is not what takes the keys. The
    // ASSERT returns from the lambda only.
    const auto type = [&](const char *field, const char *text) {
        auto *input = find<FormTextField>(field);
        ASSERT_TRUE(input) << field;
        QTest::keyClicks(input->input(), QString::fromUtf8(text));
    };
    type("fieldBusinessCountry", "us");
    type("fieldBusinessVatId", "US842190042");
    type("fieldClientCountry", "US");

    // The XML file type, picked in the dialog's own list, turns the name to .xml.
    click<QPushButton>("formExportButton");
    auto *dialog = test::shownDialog<QFileDialog>();
    ASSERT_TRUE(dialog);
    // Filters are compared as a list because their order counts: the key presses that choose a
    // type move by position.
    ASSERT_EQ(dialog->nameFilters(),
              (QStringList{QStringLiteral("All Files (*.*)"), QStringLiteral("E-invoice XML (*.xml)"),
                           QStringLiteral("Peppol BIS UBL (*.xml)")}));
    // This is the object name of the type list inside Qt's own widget dialog, so it works only
    // while that dialog is used and not the platform's.
    auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    ASSERT_TRUE(types);
    test::asUser([types] {
        types->setFocus();
        // One step down goes from "All Files" to "E-invoice XML", which must turn the proposed
        // INV-0042.pdf into INV-0042.xml.
        QTest::keyClick(types, Qt::Key_Down);
    });
    ASSERT_EQ(dialog->selectedFiles().size(), 1);
    EXPECT_TRUE(dialog->selectedFiles().first().endsWith(QStringLiteral("/INV-0042.xml")));
    // Typed without an extension on purpose: the file opened below has to be northstar.xml, from
    // the type chosen in the list.
    ASSERT_TRUE(test::typeFileName(dialog, folder + QStringLiteral("/northstar")));
    ASSERT_TRUE(test::clickDialogButton(dialog, QDialogButtonBox::AcceptRole));
    test::eventually([&] { return !message().isEmpty(); });
    EXPECT_EQ(message().toStdString(), "E-invoice XML saved.");
    QFile xml(folder + QStringLiteral("/northstar.xml"));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    // Kept for the end of the test, where the attachment of the PDF is compared with it.
    const QByteArray bytes = xml.readAll();
    EXPECT_TRUE(bytes.startsWith("<?xml")) << bytes.left(80).toStdString();
    EXPECT_TRUE(bytes.contains("<ram:ID>INV-0042</ram:ID>"));

    // And the PDF carries the same XML.
    click<QPushButton>("formExportButton");
    dialog = test::shownDialog<QFileDialog>();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(test::typeFileName(dialog, folder + QStringLiteral("/northstar.pdf")));
    ASSERT_TRUE(test::clickDialogButton(dialog, QDialogButtonBox::AcceptRole));
    // Waits for this very text. The message from the XML export may still be showing, and a wait
    // for any message would end at once.
    test::eventually([&] { return message() == QStringLiteral("PDF saved."); });
    QProcess attachment;
    attachment.start(QStringLiteral("qpdf"),
                     {QStringLiteral("--show-attachment=factur-x.xml"), folder + QStringLiteral("/northstar.pdf")});
    ASSERT_TRUE(attachment.waitForFinished(30000));
    // Compared byte for byte, so the attachment has to be the same output as the separate file and
    // not merely similar XML.
    EXPECT_EQ(attachment.readAllStandardOutput(), bytes);
}

TEST_F(UserPathsTest, AnXRechnungAsksForWhatItNeedsAndSavesAsXml)
{
    click<QCheckBox>("eInvoiceSwitch");
    // Same helper as in the test before, with the typing done through asUser.
    const auto type = [&](const char *field, const char *text) {
        auto *input = find<FormTextField>(field);
        ASSERT_TRUE(input) << field;
        test::asUser([&] { QTest::keyClicks(input->input(), QString::fromUtf8(text)); });
    };
    type("fieldBusinessCountry", "de");
    type("fieldBusinessPostcode", "10435");
    type("fieldBusinessCity", "Berlin");
    type("fieldBusinessVatId", "DE123456789");
    type("fieldClientCountry", "DE");
    type("fieldClientPostcode", "10178");
    type("fieldClientCity", "Berlin");
    // A Leitweg-ID typed: XRechnung is offered.
    auto *hint = find<QWidget>("xrechnungHint");
    ASSERT_TRUE(hint);
    // The hint has to be hidden first, otherwise its appearing after the buyer reference is typed
    // would prove nothing.
    EXPECT_FALSE(hint->isVisible());
    type("fieldClientBuyerReference", "11-0100001-32");
    test::eventually([&] { return hint->isVisible(); });
    auto *profile = find<QComboBox>("eInvoiceProfileList");
    ASSERT_TRUE(profile);
    test::asUser([profile] {
        profile->setFocus();
        // One step down in the list must land on XRechnung. Once that is chosen the hint has done
        // its work and hides again.
        QTest::keyClick(profile, Qt::Key_Down);
    });
    EXPECT_EQ(workspace.document().eInvoiceProfile, EInvoiceProfile::xrechnung);
    EXPECT_FALSE(hint->isVisible());

    // The date of supply, picked in the real date picker.
    auto *supply = find<DateField>("fieldDeliveryDate");
    ASSERT_TRUE(supply);
    test::asUser([supply] { supply->button()->click(); });
    auto *picker = test::shownDialog<QDialog>(QStringLiteral("datePicker"));
    ASSERT_TRUE(picker);
    // Setting the calendar's date alone does not touch the document; it takes the accepting button
    // below.
    picker->findChild<QCalendarWidget *>()->setSelectedDate(QDate(2025, 3, 3));
    ASSERT_TRUE(test::clickDialogButton(picker, QDialogButtonBox::AcceptRole));
    // The picker reports back through the event loop, and the document holds the date as text in
    // ISO form.
    test::eventually([&] { return workspace.document().deliveryDate == "2025-03-03"; });
    EXPECT_EQ(workspace.document().deliveryDate, "2025-03-03");

    // The export names what XRechnung still needs: the sample has no IBAN.
    click<QPushButton>("formExportButton");
    auto *banner = find<QLabel>("messageBannerText");
    ASSERT_TRUE(banner);
    // This refusal shows in the banner and not in the message bar, so no save dialog is expected
    // before the IBAN is typed.
    test::eventually([&] { return banner->isVisible(); });
    EXPECT_EQ(banner->text().toStdString(),
              "Add your IBAN: an XRechnung needs the payment instructions (the bank transfer).");
    type("fieldIban", "DE89370400440532013000");

    // The dialog offers the XRechnung XML first, in CII, named .xml.
    click<QPushButton>("formExportButton");
    auto *dialog = test::shownDialog<QFileDialog>();
    ASSERT_TRUE(dialog);
    // For this profile the filters are in another order than for a plain e-invoice: an XRechnung
    // type leads, so the proposed name ends in .xml without any choice being made.
    EXPECT_EQ(dialog->nameFilters(),
              (QStringList{QStringLiteral("XRechnung CII (*.xml)"), QStringLiteral("XRechnung UBL (*.xml)"),
                           QStringLiteral("All Files (*.*)")}));
    ASSERT_EQ(dialog->selectedFiles().size(), 1);
    EXPECT_TRUE(dialog->selectedFiles().first().endsWith(QStringLiteral("/INV-0042.xml")));
    // A name typed without an extension gets ".xml".
    const QString chosen = folder + QStringLiteral("/bezirksamt.xml");
    ASSERT_TRUE(test::typeFileName(dialog, folder + QStringLiteral("/bezirksamt")));
    ASSERT_TRUE(test::clickDialogButton(dialog, QDialogButtonBox::AcceptRole));
    test::eventually([&] { return !message().isEmpty(); });
    EXPECT_EQ(message().toStdString(), "E-invoice XML saved.");
    QFile xml(chosen);
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly)) << xml.fileName().toStdString();
    const QByteArray bytes = xml.readAll();
    EXPECT_TRUE(bytes.contains("urn:xeinkauf.de:kosit:xrechnung_3.0"));
    // The date picked above, 2025-03-03, in the compact form of format 102: year, month and day
    // without separators.
    EXPECT_TRUE(bytes.contains("<udt:DateTimeString format=\"102\">20250303</udt:DateTimeString>"));

    // XRechnung in UBL, picked in the dialog's list, is the same document
    // in the other syntax.
    click<QPushButton>("formExportButton");
    // Each export opens a new dialog, so the pointer from the last one must not be used again.
    dialog = test::shownDialog<QFileDialog>();
    ASSERT_TRUE(dialog);
    auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    ASSERT_TRUE(types);
    test::asUser([types] {
        types->setFocus();
        // The list starts on the CII type, so one step down reaches UBL.
        QTest::keyClick(types, Qt::Key_Down);
    });
    EXPECT_EQ(dialog->selectedNameFilter(), QStringLiteral("XRechnung UBL (*.xml)"));
    ASSERT_TRUE(test::typeFileName(dialog, folder + QStringLiteral("/bezirksamt-ubl")));
    ASSERT_TRUE(test::clickDialogButton(dialog, QDialogButtonBox::AcceptRole));
    // The wait is for the file and not for the message, because the export before this one ended
    // with the same words.
    test::eventually([&] { return QFile::exists(folder + QStringLiteral("/bezirksamt-ubl.xml")); });
    QFile ubl(folder + QStringLiteral("/bezirksamt-ubl.xml"));
    ASSERT_TRUE(ubl.open(QIODevice::ReadOnly));
    const QByteArray ublBytes = ubl.readAll();
    EXPECT_TRUE(ublBytes.contains("<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\""))
        << ublBytes.left(300).toStdString();
    EXPECT_TRUE(ublBytes.contains("<cbc:CustomizationID>urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:"
                                  "xrechnung_3.0</cbc:CustomizationID>"));
    // The same day as in the CII file, here written with dashes, as UBL dates are.
    EXPECT_TRUE(ublBytes.contains("<cbc:ActualDeliveryDate>2025-03-03</cbc:ActualDeliveryDate>"));
}

// Peppol BIS in UBL from the dialog's list: refused, with what is missing,
// while a party has no electronic address; then the UBL Invoice.
TEST_F(UserPathsTest, APeppolInvoiceIsSavedAsUblFromTheDialogsList)
{
    const std::string stored = test::readFileBytes(FENNICK_SOURCE_DIR "/docs/examples/peppol.json");
    // Opened through the workspace directly; only the export is done by hand in this test.
    workspace.openDocument(documentFromJson(*parseJsonText(stored), clock));
    // Without its electronic address or a VAT identifier Peppol could take
    // for one, the client cannot be reached.
    workspace.document().clientEndpointId.clear();
    workspace.document().clientEndpointScheme.clear();
    workspace.document().clientVatId.clear();
    // The fields above were changed behind the workspace's back, so it has to be told before the
    // form and export rely on them.
    workspace.markStructureChanged();
    // One whole export as Peppol, used once to be refused and once to succeed, so both go through
    // the same steps.
    const auto exportAsPeppol = [&](const QString &name) {
        click<QPushButton>("formExportButton");
        auto *dialog = test::shownDialog<QFileDialog>();
        ASSERT_TRUE(dialog);
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        ASSERT_TRUE(types);
        test::asUser([types] {
            types->setFocus();
            // End jumps to the last entry, wherever it stands, so this needs Peppol to be last and
            // not to be third.
            QTest::keyClick(types, Qt::Key_End);
        });
        EXPECT_EQ(dialog->selectedNameFilter(), QStringLiteral("Peppol BIS UBL (*.xml)"));
        EXPECT_TRUE(dialog->selectedFiles().first().endsWith(QStringLiteral(".xml")));
        ASSERT_TRUE(test::typeFileName(dialog, folder + QLatin1Char('/') + name));
        ASSERT_TRUE(test::clickDialogButton(dialog, QDialogButtonBox::AcceptRole));
    };
    exportAsPeppol(QStringLiteral("kaai-without-address"));
    test::eventually([&] { return !message().isEmpty(); });
    // The refusal comes after the dialog has been accepted, and it must leave no file behind at
    // the chosen path.
    EXPECT_TRUE(message().startsWith(QStringLiteral("Add the client's electronic address"))) << message().toStdString();
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/kaai-without-address.xml")));

    auto *scheme = find<FormTextField>("fieldClientEndpointScheme");
    auto *address = find<FormTextField>("fieldClientEndpointId");
    ASSERT_TRUE(scheme && address);
    // Scheme and number make one address and are typed together; the XML below has to carry the
    // first as an attribute of the second.
    test::asUser([&] {
        QTest::keyClicks(scheme->input(), QStringLiteral("0208"));
        QTest::keyClicks(address->input(), QStringLiteral("0812345603"));
    });
    exportAsPeppol(QStringLiteral("kaai"));
    // The refusal may still be in the bar, so the wait names the text that means success.
    test::eventually([&] { return message() == QStringLiteral("E-invoice XML saved."); });
    EXPECT_EQ(message().toStdString(), "E-invoice XML saved.");
    QFile ubl(folder + QStringLiteral("/kaai.xml"));
    ASSERT_TRUE(ubl.open(QIODevice::ReadOnly));
    const QByteArray bytes = ubl.readAll();
    EXPECT_TRUE(bytes.contains("<cbc:CustomizationID>urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:"
                               "billing:3.0</cbc:CustomizationID>"))
        << bytes.left(400).toStdString();
    EXPECT_TRUE(bytes.contains("<cbc:EndpointID schemeID=\"0208\">0812345603</cbc:EndpointID>"));
}

TEST_F(UserPathsTest, ExportOverAnExistingFileAsksBeforeReplacingIt)
{
    // A long run of one letter makes leftovers easy to find: a shorter PDF laid over the start of
    // the old file would leave x's behind it.
    const QString path = writeFile(QStringLiteral("old.pdf"), QByteArray(300000, 'x'));
    click<QPushButton>("formExportButton");
    auto *dialog = test::shownDialog<QFileDialog>();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(test::typeFileName(dialog, path));
    // The question runs its own event loop inside the click: answer it from a timer.
    QString question;
    QTimer answering;
    // Looks through all top-level windows at each tick, because the message box is created by Qt
    // during the click and there is no pointer to it beforehand.
    QObject::connect(&answering, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (box && box->isVisible()) {
                // The text is copied before the button is pressed, since the box may not outlast
                // its answer.
                question = box->text();
                box->button(QMessageBox::Yes)->click();
                answering.stop();
            }
        }
    });
    // Must be running before the click below, which does not return until the question has been
    // answered.
    answering.start(10);
    ASSERT_TRUE(test::clickDialogButton(dialog, QDialogButtonBox::AcceptRole));
    // The click has returned by now, so an empty text here would mean that no question was asked.
    EXPECT_TRUE(question.startsWith(QStringLiteral("old.pdf already exists."))) << question.toStdString();
    test::eventually([&] { return !message().isEmpty(); });
    EXPECT_EQ(message().toStdString(), "PDF saved.");
    const std::string written = test::readFileBytes(path.toStdString());
    EXPECT_EQ(written.substr(0, 5), "%PDF-");
    EXPECT_EQ(written.find("xxxxxxxx"), std::string::npos); // replaced whole
}

TEST_F(UserPathsTest, ExportCancelledInTheSaveDialogWritesNothing)
{
    // Calls the exporter directly instead of pressing the button, because the test needs the task
    // itself to see that it ends. The optional gives the lambda a place to put it that outlives
    // the lambda.
    std::optional<QCoro::Task<>> exporting;
    test::asUser([&] { exporting.emplace(root->exporter().exportPdf(find<QWidget>("invoiceForm"))); });
    auto *dialog = test::shownDialog<QFileDialog>();
    ASSERT_TRUE(dialog);
    // A full path is typed before cancelling, so that there is a definite file whose absence can
    // be checked.
    ASSERT_TRUE(test::typeFileName(dialog, folder + QStringLiteral("/cancelled.pdf")));
    ASSERT_TRUE(test::clickDialogButton(dialog, QDialogButtonBox::RejectRole));
    EXPECT_TRUE(test::eventually([&] { return exporting->isReady(); })); // the export ends, not hangs
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/cancelled.pdf")));
    // Cancelling is no error, so the user is told nothing.
    EXPECT_EQ(message().toStdString(), "");
    EXPECT_EQ(workspace.history().size(), 1u); // recorded before the dialog opened
}

// The save dialog's title and file types are the interface language's, for
// the plain PDF and for an e-invoice's two types.
TEST_F(UserPathsTest, TheSaveDialogSpeaksTheInterfaceLanguage)
{
    QCoro::waitFor(translator.applyLanguage(QStringLiteral("de")));
    for (const bool eInvoice : {false, true}) {
        SCOPED_TRACE(eInvoice ? "e-invoice" : "PDF");
        if (eInvoice) {
            // A reference to the live document: these changes last beyond this round, which is why
            // the plain PDF is tried first.
            InvoiceDocument &doc = workspace.document();
            doc.eInvoice = true;
            doc.businessCountry = "US";
            doc.businessVatId = "US842190042";
            doc.clientCountry = "US";
        }
        // Declared inside the loop so that each round has a task of its own, finished before it
        // goes out of scope.
        std::optional<QCoro::Task<>> exporting;
        test::asUser([&] { exporting.emplace(root->exporter().exportPdf(find<QWidget>("invoiceForm"))); });
        auto *dialog = test::shownDialog<QFileDialog>();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Datei speichern"));
        const QStringList expected =
            eInvoice ? QStringList{QStringLiteral("Alle Dateien (*.*)"), QStringLiteral("E-Rechnung XML (*.xml)"),
                                   QStringLiteral("Peppol BIS UBL (*.xml)")}
                     : QStringList{QStringLiteral("Alle Dateien (*.*)")};
        EXPECT_EQ(dialog->nameFilters(), expected);
        // Cancelled and waited for, so the next round's dialog cannot be mistaken for this one.
        ASSERT_TRUE(test::clickDialogButton(dialog, QDialogButtonBox::RejectRole));
        EXPECT_TRUE(test::eventually([&] { return exporting->isReady(); }));
    }
    // A folder's type, which Qt's Arabic catalogue lacks, comes from ours.
    QCoro::waitFor(translator.applyLanguage(QStringLiteral("ar")));
    QApplication::processEvents(); // the window follows the language
    std::optional<QCoro::Task<>> exporting;
    test::asUser([&] { exporting.emplace(root->exporter().exportPdf(find<QWidget>("invoiceForm"))); });
    auto *dialog = test::shownDialog<QFileDialog>();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/a-folder")));
    // The dialog has to show the parent folder for its file model to load the new folder's entry.
    dialog->setDirectory(folder);
    auto *files = dialog->findChild<QFileSystemModel *>();
    ASSERT_TRUE(files);
    // Asks for a fresh index on each call, as the file model fills in the background and an index
    // taken too early could be invalid or stale.
    const auto folderType = [&] { return files->type(files->index(folder + QStringLiteral("/a-folder"))); };
    EXPECT_TRUE(test::eventually([&] { return folderType() == translator.tr("Folder"); }))
        << folderType().toStdString();
    // Guards the check before it: if the Arabic text were missing, tr() would hand back the
    // English word, and the two sides could agree without any translation.
    EXPECT_NE(translator.tr("Folder"), QStringLiteral("Folder"));
    ASSERT_TRUE(test::clickDialogButton(dialog, QDialogButtonBox::RejectRole));
    EXPECT_TRUE(test::eventually([&] { return exporting->isReady(); }));
}

TEST_F(UserPathsTest, ChosenLogoIsStoredInTheDraft)
{
    // The picture is small and real, so it passes both the dialog's filter and the decoding.
    chooseLogo(writeFile(QStringLiteral("logo.png"), png(40, 20)));
    ASSERT_TRUE(test::eventually([&] { return !workspace.document().logo.empty(); }));
    EXPECT_EQ(find<QToolButton>("addLogo")->text(), QStringLiteral("Replace logo"));
    // Success shows in the button's changed text alone; the message bar stays empty.
    EXPECT_EQ(message().toStdString(), "");
    // After the autosave pause the draft on disk holds it as well.
    const QString stored = QString::fromStdString(workspace.document().logo);
    // Searches the raw draft file for the complete logo text, so a shortened or altered copy would
    // not count.
    EXPECT_TRUE(test::eventually([&] { return draftText().contains(stored); }));
}

TEST_F(UserPathsTest, GifNamedPngIsRefusedWithTheMessage)
{
    // The name ends in .png and gets past the dialog's filter, so the refusal has to come from
    // looking at the bytes.
    const QByteArray gif =
        QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b");
    chooseLogo(writeFile(QStringLiteral("really-a-gif.png"), gif));
    test::eventually([&] { return !message().isEmpty(); });
    EXPECT_EQ(message().toStdString(), "Use a PNG, JPG or WebP logo.");
    EXPECT_TRUE(workspace.document().logo.empty());
}

TEST_F(UserPathsTest, FifoChosenAsLogoNeitherFreezesNorChangesAnything)
{
    const QString pipe = folder + QStringLiteral("/pipe.png");
    // A named pipe with no writer: an ordinary blocking open for reading would wait here until
    // someone opened the other end.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    int turns = 0;
    QTimer ticker;
    // Each tick proves one more turn of the event loop, which would stop counting if the interface
    // thread were blocked.
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    ticker.start(10);
    chooseLogo(pipe);
    // Read after the dialog is closed, so turns made while it was open don't count. With 12 ticks
    // here, the check passes at 18.
    const int before = turns;
    // The event loop keeps turning: nothing waits for a writer (one that
    // did would wait forever). Counted until it has turned, not over a
    // fixed time, which a loaded machine's scheduling could fill.
    EXPECT_TRUE(test::eventually([&] { return turns > before + 5; }));
    // Nothing is expected to happen, so there is no event to wait for; a late message or logo gets
    // this long to appear.
    QTest::qWait(300); // time for a wrong outcome to show
    EXPECT_EQ(message().toStdString(), "");
    EXPECT_TRUE(workspace.document().logo.empty());
}

TEST_F(UserPathsTest, DatePickedInThePickerIsStoredAndShown)
{
    // The old date is kept for the two checks that need it: that the picker opens on it, and that
    // it has been replaced.
    const std::string due = workspace.document().dueDate;
    QAbstractButton *dueDate = find<DateField>("fieldDueDate")->button();
    test::asUser([dueDate] { dueDate->click(); });
    auto *picker = test::shownDialog<QDialog>(QStringLiteral("datePicker"));
    ASSERT_TRUE(picker);
    auto *calendar = picker->findChild<QCalendarWidget *>();
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->selectedDate().toString(Qt::ISODate).toStdString(), due);
    // The bounds are set on the calendar itself, so days outside these hundred years cannot be
    // chosen there.
    EXPECT_EQ(calendar->minimumDate(), QDate(2000, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2100, 1, 1));
    calendar->setSelectedDate(QDate(2026, 1, 9));
    ASSERT_TRUE(test::clickDialogButton(picker, QDialogButtonBox::AcceptRole));
    // Waits for any change, and the next line says which date it became.
    test::eventually([&] { return workspace.document().dueDate != due; });
    EXPECT_EQ(workspace.document().dueDate, "2026-01-09");
    // The field shows the new date itself, and the draft keeps it.
    EXPECT_EQ(find<DateField>("fieldDueDate")->shownDate(), QStringLiteral("Jan 09, 2026"));
    // The exact key and value are looked for, as the draft is written without blanks around the
    // colon.
    EXPECT_TRUE(test::eventually([&] { return draftText().contains(QStringLiteral("\"dueDate\":\"2026-01-09\"")); }));

    // Cancel changes nothing.
    const int revision = workspace.revision();
    test::asUser([dueDate] { dueDate->click(); });
    picker = test::shownDialog<QDialog>(QStringLiteral("datePicker"));
    ASSERT_TRUE(picker);
    // A date different from the stored one is chosen before cancelling; with the same date the
    // test could not tell Cancel from OK.
    picker->findChild<QCalendarWidget *>()->setSelectedDate(QDate(2030, 5, 5));
    // The picker deletes itself once closed.
    const QPointer<QDialog> closing = picker;
    ASSERT_TRUE(test::clickDialogButton(picker, QDialogButtonBox::RejectRole));
    test::eventually([&] { return !closing || !closing->isVisible(); });
    // One more turn of the loop, so that a date wrongly passed on after closing would have arrived
    // before the checks.
    QApplication::processEvents();
    EXPECT_EQ(workspace.document().dueDate, "2026-01-09");
    // An unchanged revision is stronger than an unchanged date: it also rules out an edit that
    // wrote the old value again.
    EXPECT_EQ(workspace.revision(), revision);
}

// The saved sheet holds the keyboard: typing while it is open never reaches
// "Client name" behind it, Tab stays inside, Escape closes it and the focus
// goes back.
TEST_F(UserPathsTest, TheSavedSheetIsModal)
{
    QLineEdit *client = nullptr;
    // The field is found by its accessible name, the one a screen reader uses.
    for (QLineEdit *edit : root->window()->findChildren<QLineEdit *>())
        if (edit->accessibleName() == QStringLiteral("Client name"))
            client = edit;
    ASSERT_TRUE(client);
    root->window()->activateWindow();
    // Focus is put here on purpose, as this is where it must return when the sheet closes.
    client->setFocus();
    const QString before = client->text();
    QTest::keyClick(client, Qt::Key_S, Qt::ControlModifier); // one saved entry to show
    // Saving finishes through the event loop, and the sheet should have its entry before it opens.
    test::eventually([&] { return !workspace.history().empty(); });
    QTest::keyClick(client, Qt::Key_H, Qt::ControlModifier); // Ctrl+H: the saved documents
    auto *panel = find<SavedPanel>("savedPanel");
    ASSERT_TRUE(panel && panel->isVisible());
    // Keys below go to whatever really has the focus, as they do for a user, and not to a widget
    // picked by the test.
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_TRUE(panel->isAncestorOf(focus));
    QTest::keyClicks(focus, QStringLiteral("typed"));
    // Checked after every step, since focus that left the sheet and came round again would look
    // right at the end.
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(panel->isAncestorOf(QApplication::focusWidget()));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier); // the screen's shortcuts wait
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    QApplication::processEvents();
    // Ctrl+O would have opened a file dialog. That Ctrl+N did nothing is seen further down, where
    // the invoice number is still INV-0042.
    EXPECT_FALSE(test::shownDialog<QFileDialog>(QString(), 300));
    client->setFocus(); // even a focus taken from behind comes back
    EXPECT_TRUE(panel->isAncestorOf(QApplication::focusWidget()));
    QApplication::processEvents();
    EXPECT_EQ(client->text(), before);
    // Field and document are compared separately, as letters could reach one without the other.
    EXPECT_EQ(workspace.document().clientName, before.toStdString());
    EXPECT_EQ(workspace.document().invoiceNumber, "INV-0042");

    QPointer<SavedPanel> alive(panel);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(!alive || !alive->isVisible());
    // Focus returns to the very field that had it before the sheet, not just to the window.
    EXPECT_EQ(QApplication::focusWidget(), client);
}

// In a narrow window the preview page is a modal layer too, and the panel
// hidden under the form renders nothing.
TEST_F(UserPathsTest, TheNarrowPreviewPageIsModalAndTheHiddenPanelRendersNothing)
{
    // Narrow enough for the form to stand alone, with the preview reached by a button.
    root->window()->resize(700, 800);
    // A finished PDF has to exist first; otherwise the hidden panel would have no pages simply
    // because there was nothing to show yet.
    ASSERT_TRUE(test::eventually([&] { return workspace.previewPdf().has_value(); }));
    QApplication::processEvents();
    auto *hidden = find<PreviewPanel>("previewPanel");
    ASSERT_TRUE(hidden && hidden->isHidden());
    EXPECT_FALSE(hidden->pagePreview()); // no pages kept, nothing rasterised
    click<QPushButton>("formPreviewButton");
    auto *page = find<QWidget>("previewPage");
    ASSERT_TRUE(page && page->isVisible());
    // Searched for inside the page, because the window also holds the hidden panel and a search
    // from the top could find that one.
    PreviewPanel *shown = page->findChild<PreviewPanel *>();
    ASSERT_TRUE(shown);
    // The page preview is created late and its pages later still, so both are asked for in this
    // order, the pointer first.
    ASSERT_TRUE(test::eventually([&] { return shown->pagePreview() && !shown->pagePreview()->pages().empty(); }));
    int replaced = 0;
    QObject::connect(shown->pagePreview(), &PagePreview::pagesReplaced, [&] { ++replaced; });
    // A change made straight in the document becomes known only through markEdited(), which is
    // what leads to the new pages.
    workspace.document().clientName = "Someone else";
    workspace.markEdited();
    ASSERT_TRUE(test::eventually([&] { return replaced > 0; }));
    // The hidden panel must still have no preview after an edit too, not only at the start.
    EXPECT_FALSE(hidden->pagePreview());
    EXPECT_TRUE(page->isAncestorOf(QApplication::focusWidget()));
    QPointer<QWidget> alive(page);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(!alive || !alive->isVisible());
}

// Ctrl+Z in a field undoes the document's last typing run, through the
// window's shortcut, not the field's own undo.
TEST_F(UserPathsTest, UndoAndRedoFromTheKeyboard)
{
    QLineEdit *client = nullptr;
    for (QLineEdit *edit : root->window()->findChildren<QLineEdit *>())
        if (edit->accessibleName() == QStringLiteral("Client name"))
            client = edit;
    ASSERT_TRUE(client);
    root->window()->activateWindow();
    client->setFocus();
    // Four key presses make one typing run, so a single Ctrl+Z has to remove all of " Ltd" and not
    // just the last letter.
    QTest::keyClicks(client, QStringLiteral(" Ltd"));
    EXPECT_EQ(workspace.document().clientName, "Acme Creative Co. Ltd");
    QTest::keyClick(client, Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(workspace.document().clientName, "Acme Creative Co.");
    // The field has to follow the document back; an undo that changed only the data would leave
    // the old text on the screen.
    EXPECT_EQ(client->text(), QStringLiteral("Acme Creative Co."));
    QTest::keyClick(client, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(client->text(), QStringLiteral("Acme Creative Co. Ltd"));
    // The sample itself was one step: before it, the blank document.
    QTest::keyClick(client, Qt::Key_Z, Qt::ControlModifier);
    // The first of the two takes back the typing that was redone, the second the loading of the
    // sample.
    QTest::keyClick(client, Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(client->text(), QString());
    EXPECT_EQ(workspace.document().invoiceNumber, "INV-0001");
}

// Every shortcut of the window works whichever field has the keyboard: a
// line (which would take Ctrl+E for the end of the line), an address, the
// currency list's search (which has an undo of its own) and a row's rate.
TEST_F(UserPathsTest, ShortcutsWorkFromEveryField)
{
    // Only visible line and text edits count, since a label or a hidden field may bear the same
    // accessible name. The first match is taken, and null tells the loop that there is none.
    const auto named = [&](const QString &name) -> QWidget * {
        for (QWidget *widget : root->window()->findChildren<QWidget *>())
            if (widget->accessibleName() == name && widget->isVisible() &&
                (qobject_cast<QLineEdit *>(widget) || qobject_cast<QPlainTextEdit *>(widget)))
                return widget;
        return nullptr;
    };
    const std::vector<QWidget *> fields = {
        named(QStringLiteral("Client name")),
        named(QStringLiteral("Address")),
        find<QComboBox>("currencyList")->lineEdit(),
        named(QStringLiteral("Rate")),
    };
    root->window()->activateWindow();
    int round = 0;
    // Each round leaves its note in place: after round one it is "Thanks 1", which is what undo
    // must bring back in round two.
    for (QWidget *field : fields) {
        ASSERT_TRUE(field);
        SCOPED_TRACE(field->accessibleName().toStdString() + " " + field->metaObject()->className());
        field->setFocus();
        ASSERT_TRUE(field->hasFocus());
        const std::string before = workspace.document().notes;
        const std::string note = "Thanks " + std::to_string(++round);
        workspace.document().notes = note;
        // Marked as a step of its own, so the note is not joined to neighbouring typing and one
        // undo takes back just this change.
        workspace.markEdited(Workspace::Edit::step);
        // A search typed into the list, its suggestions closed, gives its
        // line an undo of its own.
        if (field == fields[2]) {
            // Selecting all first makes the typed letter replace the text, a change the line edit
            // records in its own undo history, which then competes for Ctrl+Z.
            qobject_cast<QLineEdit *>(field)->selectAll();
            QTest::keyClicks(field, QStringLiteral("E"));
            // An open list of suggestions is a popup and would receive the keys meant for the
            // field.
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        }
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(workspace.document().notes, before);
        // Ctrl+Y redoes here, while the test before uses Ctrl+Shift+Z; both are accepted.
        QTest::keyClick(field, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(workspace.document().notes, note);

        test::asUser([field] { QTest::keyClick(field, Qt::Key_E, Qt::ControlModifier); });
        auto *save = test::shownDialog<QFileDialog>();
        ASSERT_TRUE(save);
        EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
        ASSERT_TRUE(test::clickDialogButton(save, QDialogButtonBox::RejectRole));
        // The cancelled export must be over before the next shortcut, or the workspace would still
        // be occupied with it.
        ASSERT_TRUE(test::eventually([&] { return !workspace.busy(); }));

        // The dialog took the activation and focus with it, so both are given back and waited for
        // before the next key.
        root->window()->activateWindow();
        field->setFocus();
        ASSERT_TRUE(test::eventually([&] { return field->hasFocus(); }));
        test::asUser([field] { QTest::keyClick(field, Qt::Key_F1); });
        auto *help = test::shownDialog<QDialog>(QStringLiteral("shortcutsDialog"));
        ASSERT_TRUE(help);
        QStringList listed;
        for (const QLabel *label : help->findChildren<QLabel *>())
            listed << label->text();
        EXPECT_TRUE(listed.contains(QStringLiteral("Export PDF")));
        // The shortcut is written by Qt in the platform's own form, so the expected text is built
        // the same way instead of being spelled out.
        EXPECT_TRUE(listed.contains(QKeySequence(Qt::CTRL | Qt::Key_E).toString(QKeySequence::NativeText)));
        EXPECT_TRUE(listed.contains(QStringLiteral("Quit")));
        help->reject();
        root->window()->activateWindow();
        ASSERT_TRUE(test::eventually([&] { return root->window()->isActiveWindow(); }));
    }
    fields.front()->setFocus();
    // Quitting closes the window, so it is tried once, after the loop, and not in each round.
    QTest::keyClick(fields.front(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(root->window()->isVisible());
}

// The picker confirms with Enter and with a double-click on a day, and takes
// a date typed as the interface language writes it.
TEST_F(UserPathsTest, TheDatePickerTakesATypedDateEnterAndADoubleClick)
{
    // The button belongs to the form and outlives every picker opened in this test, while each
    // picker has to be fetched anew.
    QAbstractButton *dueDate = find<DateField>("fieldDueDate")->button();
    const auto open = [&] {
        test::asUser([dueDate] { dueDate->click(); });
        return test::shownDialog<QDialog>(QStringLiteral("datePicker"));
    };
    // The date line must have the keyboard as soon as the picker opens, so a user can type without
    // clicking. Its text is selected first so that the new date replaces it.
    const auto typeAndEnter = [](QDialog *picker, const QString &text) {
        auto *typed = picker->findChild<QLineEdit *>(QStringLiteral("dateInput"));
        EXPECT_TRUE(typed->hasFocus());
        typed->selectAll();
        QTest::keyClicks(typed, text);
        test::asUser([typed] { QTest::keyClick(typed, Qt::Key_Return); });
    };
    QDialog *picker = open();
    ASSERT_TRUE(picker);
    // Month and day without leading zeros and the year in four digits: 2027-03-31 would show as
    // 3/31/2027.
    EXPECT_EQ(picker->findChild<QLineEdit *>(QStringLiteral("dateInput"))->text(),
              QLocale().toString(QDate::fromString(QString::fromStdString(workspace.document().dueDate), Qt::ISODate),
                                 QStringLiteral("M/d/yyyy")));
    typeAndEnter(picker, QStringLiteral("3/31/2027"));
    EXPECT_TRUE(test::eventually([&] { return workspace.document().dueDate == "2027-03-31"; }));

    // Enter on a day of the calendar, then a double-click on one.
    picker = open();
    ASSERT_TRUE(picker);
    auto *calendar = picker->findChild<QCalendarWidget *>();
    // The calendar draws its days in an item view inside it, and that view, not the calendar,
    // takes the keys and clicks.
    auto *days = calendar->findChild<QAbstractItemView *>();
    ASSERT_TRUE(days);
    // Choosing the day first gives Enter something to confirm; the key press alone carries no
    // date.
    calendar->setSelectedDate(QDate(2027, 4, 14));
    days->setFocus();
    test::asUser([days] { QTest::keyClick(days, Qt::Key_Return); });
    EXPECT_TRUE(test::eventually([&] { return workspace.document().dueDate == "2027-04-14"; }));
    picker = open();
    ASSERT_TRUE(picker);
    calendar = picker->findChild<QCalendarWidget *>();
    days = calendar->findChild<QAbstractItemView *>();
    calendar->setSelectedDate(QDate(2027, 4, 20));
    // The selected day is the view's current index, so its cell gives the point to click without
    // counting rows and columns. That point is in the viewport's coordinates, which is why the
    // double-click goes to the viewport.
    const QPoint day = days->visualRect(days->currentIndex()).center();
    test::asUser([days, day] { QTest::mouseDClick(days->viewport(), Qt::LeftButton, {}, day); });
    EXPECT_TRUE(test::eventually([&] { return workspace.document().dueDate == "2027-04-20"; }));

    // In German, as German writes dates; a text that is no date says so and
    // keeps the picker open.
    QCoro::waitFor(translator.chooseLanguage(QStringLiteral("de")));
    // Lets the window take up the new language before a picker is opened in it.
    QApplication::processEvents();
    picker = open();
    ASSERT_TRUE(picker);
    // Well formed, but February has no 31st, so this tests the calendar rule and not just the
    // pattern.
    typeAndEnter(picker, QStringLiteral("31.02.2027"));
    QApplication::processEvents();
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->findChild<QLabel *>(QStringLiteral("fieldError"))->text(),
              QStringLiteral("Geben Sie ein Datum wie 31.03.2027 ein."));
    // Typed into the same picker, which shows that an error does not block a corrected date;
    // 24.12.2027 is stored as 2027-12-24.
    typeAndEnter(picker, QStringLiteral("24.12.2027"));
    EXPECT_TRUE(test::eventually([&] { return workspace.document().dueDate == "2027-12-24"; }));
}
