// Send through the real window: Ctrl+Shift+E exports, then xdg-email opens
// "the user's mail program", here a desktop entry registered for mailto in
// the test's own XDG folders whose command records its arguments (the
// mailto address xdg-email hands it) and exits as the test says.
#include "AwaitTask.h"
#include "Eventually.h"
#include "FakeSettings.h"
#include "TestEnvironment.h"
#include "core/DocumentJson.h"
#include "core/FixedClock.h"
#include "core/JsonText.h"
#include "kit/FileReveal.h"
#include "kit/TransientMessageBar.h"
#include "kit/Translator.h"
#include "preview/PdfExporter.h"
#include "preview/SaveDialog.h"
#include "shell/ApplicationRoot.h"
#include "shell/MainWindow.h"
#include "workspace/FontAssets.h"
#include "workspace/Workspace.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace fennick;

namespace {
// Answers the save question at once with a path set by the test, ignoring the name it is offered,
// so no dialog appears and the export runs straight on to the mail program.
class AnsweringDialog : public SaveDialog
{
public:
    QString answer;
    QCoro::Task<std::optional<QString>> chooseFile(QString) override { co_return answer; }
};

// A file that is missing or can't be opened reads as empty, so a check on its content fails
// plainly instead of stopping the run.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds the whole application around a private mail set-up. The root refers to the workspace and
// translator, so it is declared after them and reset first in TearDown.
class SendTest : public ::testing::Test
{
protected:
    FixedClock clock{std::chrono::system_clock::now()};
    test::FakeSettings settings;
    Translator translator{&settings};
    Workspace workspace{DocumentProfile::invoice(), clock, loadFontAssets};
    std::unique_ptr<ApplicationRoot> root;
    // The exporter owns it from setSaveDialog() on. This plain pointer remains for send() to set
    // the answer and is good only until the root is reset.
    AnsweringDialog *dialog = new AnsweringDialog;
    QDir home{QString::fromStdString(test::testHome().string())};
    QString recorded = home.filePath(QStringLiteral("mail-arguments"));
    QString revealed;

    void SetUp() override
    {
        // The mail program: a desktop entry for mailto whose command writes
        // its arguments and exits with the code in mail-exit-code.
        home.mkpath(QStringLiteral("xdg/data/applications"));
        home.mkpath(QStringLiteral("xdg/config"));
        const QString program = home.filePath(QStringLiteral("record-mail"));
        // The script writes each argument on a line of its own and reads its exit code when it
        // runs, not when it is written. So setMailProgramExit(1) also works after SetUp, and the
        // mail is recorded even when the program then fails.
        writeFile(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + recorded.toUtf8() + "'\nexit $(cat '" +
                               home.filePath(QStringLiteral("mail-exit-code")).toUtf8() + "')\n");
        // A file created by QFile is not executable; without this bit the desktop entry's command
        // could not start.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeFile(home.filePath(QStringLiteral("xdg/data/applications/testmail.desktop")),
                  "[Desktop Entry]\nType=Application\nName=Test mail\nExec=" + program.toUtf8() +
                      " %u\nMimeType=x-scheme-handler/mailto;\n");
        setMailProgramExit(0);
        // Writes only the default for mailto; the desktop entry it names has been written just
        // above.
        registerMailProgram(true);
        setEnvironment("XDG_DATA_HOME", home.filePath(QStringLiteral("xdg/data")).toUtf8());
        // The system-wide folders are replaced as well as the user's. Otherwise a mail program
        // installed on the machine could be found, and the test without one would not hold.
        setEnvironment("XDG_DATA_DIRS", home.filePath(QStringLiteral("xdg/data")).toUtf8());
        setEnvironment("XDG_CONFIG_HOME", home.filePath(QStringLiteral("xdg/config")).toUtf8());
        // The desktop and MAILER settings of the session running the tests are cleared, so they
        // can't steer the hand-over to another program.
        setEnvironment("XDG_CURRENT_DESKTOP", std::nullopt);
        setEnvironment("MAILER", std::nullopt);
        // xdg-open asks the mailto handler only when there is a display; no
        // browser stands in for a missing one.
        setEnvironment("DISPLAY", ":fennick-test");
        setEnvironment("BROWSER", "fennick-test-no-browser");
        FileReveal::setForTests([this](const QString &path) { revealed = path; });

        // The language is settled before the root builds its window, so the texts are right from
        // the start.
        QCoro::waitFor(translator.restoreLanguage());
        root = std::make_unique<ApplicationRoot>(workspace, translator);
        root->exporter().setSaveDialog(std::unique_ptr<SaveDialog>(dialog));
        root->window()->show();
        root->window()->activateWindow();
        // send() presses a shortcut, and Qt matches window shortcuts only in the active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(root->window()));
        // The test that issues an invoice reads its row in this register, so it has to be open
        // before any test body runs.
        QCoro::waitFor(workspace.openRegister());
    }
    void TearDown() override
    {
        FileReveal::setForTests({});
        // The window and exporter go while the environment is still the test's own, and before the
        // workspace they refer to.
        root.reset();
        // As it was, for the tests after this one in the same process.
        for (const auto &[name, value] : saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

    // The earlier values in the order they were replaced; no value means the variable was not set
    // and has to be removed again, which differs from setting it to empty.
    std::vector<std::pair<const char *, std::optional<QByteArray>>> saved;
    // Set each name once per test. A second call would save the test's own value, and TearDown,
    // going forward through the list, would leave that one in place.
    void setEnvironment(const char *name, std::optional<QByteArray> value)
    {
        saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }

    // Opening with WriteOnly empties an existing file, so a new exit code replaces the old one
    // whole.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void setMailProgramExit(int code)
    {
        writeFile(home.filePath(QStringLiteral("mail-exit-code")), QByteArray::number(code));
    }
    // Taking the program away also deletes its desktop entry, and passing true later does not
    // write that again; only SetUp does.
    void registerMailProgram(bool registered)
    {
        writeFile(home.filePath(QStringLiteral("xdg/config/mimeapps.list")),
                  registered ? "[Default Applications]\nx-scheme-handler/mailto=testmail.desktop\n" : "");
        // Any desktop entry for mailto would do as a default.
        if (!registered)
            QFile::remove(home.filePath(QStringLiteral("xdg/data/applications/testmail.desktop")));
    }

    // One row of 10 at 125 gives the 1,250.00 that the mail texts name. An empty language and
    // locale leave the document on its defaults, which are expected to be English.
    InvoiceDocument invoice(const char *language, const char *formatLocale) const
    {
        InvoiceDocument doc = makeDocument({.invoiceNumber = "INV-0042",
                                            .issueDate = "2027-01-05",
                                            .dueDate = "2027-01-19",
                                            .currency = "EUR",
                                            .businessName = "Northstar Studio",
                                            .clientName = "Acme GmbH",
                                            .clientEmail = "ap@acme.example"},
                                           clock);
        doc.items = {{"Design work", 10, 125}};
        doc.documentLanguage = language;
        doc.formatLocale = formatLocale;
        return doc;
    }

    // Ctrl+Shift+E, and the message the window shows once it is done.
    std::string send(const QString &path)
    {
        // A record left by an earlier send would pass for this one's if the mail program were
        // never started.
        QFile::remove(recorded);
        dialog->answer = path;
        TransientMessageBar *messages = root->exporter().messages();
        // The wait below takes the first text it sees for the answer, so the previous message has
        // to be gone before the keys are pressed.
        messages->hide();
        QTest::keyClick(root->window(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(test::eventually([&] { return !messages->text().isEmpty(); }, 20000));
        return messages->text().toStdString();
    }
    // The mailto address the mail program was given, decoded.
    QUrlQuery recordedMail(QString *recipient = nullptr) const
    {
        // The script ends each argument with a line break, which is not part of the address.
        const QUrl url(QString::fromUtf8(readAll(recorded)).trimmed());
        EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
        // The query stays encoded until it has been split. Decoded first, an ampersand inside the
        // body would look like the start of another field.
        QUrlQuery query(url.query(QUrl::FullyEncoded));
        // The recipient is looked for in the query's "to" field, not in the path of the mailto
        // address.
        if (recipient)
            *recipient = query.queryItemValue(QStringLiteral("to"), QUrl::FullyDecoded);
        return query;
    }
    QString file(const char *name) const { return home.filePath(QString::fromLatin1(name)); }
};
} // namespace

TEST_F(SendTest, TheMailProgramGetsRecipientSubjectBodyAndAttachmentInTheDocumentsLanguage)
{
    // Language and locale are separate settings: the first picks the sentences, the second how
    // amounts and dates are written, as in 1,250.00 against 1.250,00. An empty body means that
    // only its beginning and end are compared.
    const struct
    {
        const char *language;
        const char *formatLocale;
        QString subject;
        QString body;
    } cases[] = {
        {"", "", QStringLiteral("Invoice INV-0042 from Northstar Studio"),
         QStringLiteral("Please find attached invoice INV-0042 for €1,250.00, due on Jan 19, 2027.\n\n"
                        "Kind regards,\nNorthstar Studio")},
        {"de", "de-DE", QStringLiteral("Rechnung INV-0042 von Northstar Studio"),
         QStringLiteral("Anbei erhalten Sie die Rechnung INV-0042 über 1.250,00\u00a0€, fällig am 19.01.2027.\n\n"
                        "Mit freundlichen Grüßen\nNorthstar Studio")},
        {"ar", "ar-EG", QStringLiteral("الفاتورة INV-0042 من Northstar Studio"), QString()},
    };
    for (const auto &c : cases) {
        workspace.replaceDocument(invoice(c.language, c.formatLocale));
        const QString pdf = file("send.pdf");
        EXPECT_EQ(send(pdf), "PDF saved and handed to your mail program.") << c.language;
        QString recipient;
        const QUrlQuery mail = recordedMail(&recipient);
        EXPECT_EQ(recipient.toStdString(), "ap@acme.example") << c.language;
        EXPECT_EQ(mail.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded).toStdString(),
                  c.subject.toStdString())
            << c.language;
        // Mail bodies end their lines with CR LF.
        const QString body = mail.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded)
                                 .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (!c.body.isEmpty()) {
            EXPECT_EQ(body.toStdString(), c.body.toStdString()) << c.language;
        } else {
            // The amount and date in the middle are left unchecked here; the greeting at the end
            // shows that the text arrived to its last line.
            EXPECT_TRUE(body.startsWith(QStringLiteral("تجدون مرفقًا الفاتورة INV-0042 بمبلغ "))) << body.toStdString();
            EXPECT_TRUE(body.endsWith(QStringLiteral("\n\nمع أطيب التحيات،\nNorthstar Studio"))) << body.toStdString();
        }
        // The whole list is compared, so a plain invoice must carry the PDF and nothing else.
        EXPECT_EQ(mail.allQueryItemValues(QStringLiteral("attach"), QUrl::FullyDecoded), QStringList{pdf});
        EXPECT_TRUE(readAll(pdf).startsWith("%PDF-"));
    }
}

TEST_F(SendTest, AnEInvoiceGoesWithItsXmlAndAnIssuedOneIsMarkedSent)
{
    QFile example(QStringLiteral(FENNICK_SOURCE_DIR "/docs/examples/e-invoice.json"));
    ASSERT_TRUE(example.open(QIODevice::ReadOnly));
    workspace.replaceDocument(documentFromJson(*parseJsonText(example.readAll().toStdString()), clock));
    ASSERT_TRUE(QCoro::waitFor(workspace.issueCurrent()));
    ASSERT_EQ(workspace.issuedNote().kind, Workspace::IssuedNote::Kind::issued);
    // Taken once the invoice is issued, when it has the id that its register row is looked up by.
    const std::string id = *workspace.currentId();

    // A mail program that fails: nothing is marked, the file and the draft stay.
    setMailProgramExit(1);
    // Copied after issuing, so the comparisons below see only what sending does to the document.
    const InvoiceDocument before = workspace.document();
    EXPECT_EQ(send(file("e.pdf")), "The mail program could not be opened. The PDF is saved.");
    EXPECT_TRUE(workspace.documentRegister().row(id)->sentDate.empty());
    EXPECT_EQ(workspace.document(), before);
    // Kept in memory because the second send writes to the same path.
    const QByteArray failedPdf = readAll(file("e.pdf"));

    setMailProgramExit(0);
    EXPECT_EQ(send(file("e.pdf")), "PDF saved and handed to your mail program.");
    // The XML lies beside the PDF under the same base name and follows it in the list, e.pdf and
    // then e.xml.
    EXPECT_EQ(recordedMail().allQueryItemValues(QStringLiteral("attach"), QUrl::FullyDecoded),
              (QStringList{file("e.pdf"), file("e.xml")}));
    EXPECT_EQ(readAll(file("e.pdf")), failedPdf); // the export is the same either way
    EXPECT_TRUE(readAll(file("e.xml")).contains("CrossIndustryInvoice"));
    // The message may appear before the sent date is in the register, so this is polled rather
    // than read once.
    EXPECT_TRUE(test::eventually([&] { return !workspace.documentRegister().row(id)->sentDate.empty(); }));
    EXPECT_EQ(workspace.document(), before);
}

TEST_F(SendTest, WithoutAMailProgramItSaysSoAndOffersTheFile)
{
    registerMailProgram(false);
    workspace.replaceDocument(invoice("", ""));
    const InvoiceDocument before = workspace.document();
    EXPECT_EQ(send(file("none.pdf")), "No mail program is set up. The PDF is saved.");
    // send() deleted the record first, so its absence means that no mail program ran this time.
    EXPECT_FALSE(QFile::exists(recorded));
    EXPECT_TRUE(readAll(file("none.pdf")).startsWith("%PDF-"));
    EXPECT_EQ(workspace.document(), before);
    auto *show = root->window()->findChild<QAbstractButton *>(QStringLiteral("transientMessageAction"));
    ASSERT_TRUE(show && show->isVisible());
    EXPECT_EQ(show->text(), QStringLiteral("Show in folder"));
    QTest::mouseClick(show, Qt::LeftButton);
    // The click ends in the function SetUp installed, which notes the path it was given; no file
    // manager is started.
    EXPECT_EQ(revealed, file("none.pdf"));
}
