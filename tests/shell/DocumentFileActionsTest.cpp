// The file actions through the real window: the top bar's menu and the
// window's shortcuts, Qt's own file dialog answered through its widgets, the
// question before a restore, and a file dropped onto the window.
#include "shell/DocumentFileActions.h"
#include "FakeSettings.h"
#include "ShownDialog.h"
#include "TestClock.h"
#include "TestEnvironment.h"
#include "core/DocumentJson.h"
#include "core/FixedClock.h"
#include "core/SampleDocument.h"
#include "kit/TransientMessageBar.h"
#include "kit/Translator.h"
#include "shell/ApplicationRoot.h"
#include "shell/MainWindow.h"
#include "workspace/FontAssets.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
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
// Each test has its own workspace and window, and a folder emptied first. Files go in and out
// through Qt's own dialog; the result is read from the message bar, the workspace and the files.
class DocumentFileActionsTest : public ::testing::Test
{
protected:
    FixedClock clock{test::pinnedNow()};
    test::FakeSettings settings;
    Translator translator{&settings};
    Workspace workspace{DocumentProfile::invoice(), clock, loadFontAssets};
    // Built on the workspace and declared after it, so it is destroyed first.
    std::unique_ptr<ApplicationRoot> root;
    fs::path folder = test::testHome() / "document-files";

    void SetUp() override
    {
        fs::remove_all(folder);
        fs::create_directories(folder);
        QCoro::waitFor(translator.restoreLanguage());
        root = std::make_unique<ApplicationRoot>(workspace, translator);
        root->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(root->window()));
    }
    QString path(const std::string &name) const { return QString::fromStdString((folder / name).string()); }

    // Chooses an entry of the top bar's "More" menu, as a click would.
    void chooseFromMenu(const char *label)
    {
        auto *more = root->window()->findChild<QToolButton *>(QStringLiteral("moreButton"));
        ASSERT_TRUE(more);
        // The entry is found by object name, not by its shown text, so the language does not
        // matter; the menu itself is not opened.
        QAction *entry = more->menu()->findChild<QAction *>(QStringLiteral("menu-") + QLatin1String(label));
        ASSERT_TRUE(entry) << label;
        test::asUser([entry] { entry->trigger(); });
    }
    void pressKeys(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        // The window is active again once a dialog has gone, as on a desktop.
        root->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(root->window()));
        test::asUser([&] { QTest::keyClick(root->window(), key, modifiers); });
    }
    // Types the path into the file dialog that is showing and presses its
    // Save or Open button.
    static void answerDialog(const QString &file)
    {
        // An ASSERT that fails ends just this helper; the test goes on to its own checks.
        auto *dialog = test::shownDialog<QFileDialog>();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(test::typeFileName(dialog, file));
        ASSERT_TRUE(test::clickDialogButton(dialog, QDialogButtonBox::AcceptRole));
    }
    // The text is empty when the bar is hidden, so hiding it is enough to forget an earlier
    // message.
    QString message() const
    {
        const TransientMessageBar *bar = root->window()->messages();
        return bar->isVisible() ? bar->text() : QString();
    }
};
} // namespace

TEST_F(DocumentFileActionsTest, SaveAsFileThenOpenFileThroughTheRealDialogs)
{
    workspace.replaceDocument(sampleDocument(clock));
    // Taken before saving, as the text that the file must hold byte for byte and the reopened
    // document must give again.
    const std::string text = toJsonText(documentToJson(workspace.document()));

    chooseFromMenu("SaveAsFile");
    // The dialog is inspected here first; answerDialog() then finds the same one again, still
    // open.
    auto *dialog = test::shownDialog<QFileDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("fennick"));
    answerDialog(path("sample")); // the suffix is added
    ASSERT_TRUE(eventually([&] { return message() == QStringLiteral("File saved."); })) << message().toStdString();
    EXPECT_EQ(test::readFileBytes(folder / "sample.fennick"), text);

    // Puts another document in place, so that the comparison below can hold just because the file
    // was read.
    workspace.newDocument();
    pressKeys(Qt::Key_O, Qt::ControlModifier);
    answerDialog(path("sample.fennick"));
    ASSERT_TRUE(eventually([&] { return workspace.status() == QStringLiteral("Invoice opened from a file."); }))
        << workspace.status().toStdString();
    EXPECT_EQ(toJsonText(documentToJson(workspace.document())), text);
    // An opened file is not tied to an entry of the saved list.
    EXPECT_EQ(workspace.currentId(), std::nullopt);
}

TEST_F(DocumentFileActionsTest, CancelledDialogsAndUnreadableFilesChangeNothing)
{
    // A copy, to be compared after each file that fails to open.
    const InvoiceDocument before = workspace.document();
    pressKeys(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    auto *dialog = test::shownDialog<QFileDialog>();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(test::clickDialogButton(dialog, QDialogButtonBox::RejectRole));
    // Waits until the dialog has gone; only then do an empty folder and an empty bar say that
    // cancelling did nothing.
    ASSERT_TRUE(eventually([] { return !test::shownDialog<QFileDialog>({}, 0); }));
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(message(), QString());

    // What is wrong with the file is said in the message bar, where the
    // user looks after the dialog, not the stored draft's words.
    const QString notDocument = QStringLiteral("This file is not a Fennick document. Nothing was changed.");
    // JSON cut short, sound JSON of another shape, no bytes at all, and a picture under the
    // document suffix. The last two get words of their own, so the check looks at the content and
    // not at the suffix.
    const struct
    {
        const char *name;
        std::string bytes;
        QString said;
    } cases[] = {
        {"broken.fennick", "{\"clientName\": ", notDocument},
        {"hello.fennick", R"({"hello":1})", notDocument},
        {"empty.fennick", "", QStringLiteral("This file is empty: it is not a Fennick document.")},
        {"logo.fennick", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR",
         QStringLiteral("This is a picture, not a Fennick document. To use it as your logo, choose Add logo.")},
    };
    for (const auto &[name, bytes, said] : cases) {
        // Adds the file's name to a failure, since the cases share the same checks.
        SCOPED_TRACE(name);
        std::ofstream(folder / name, std::ios::binary) << bytes;
        chooseFromMenu("OpenFile");
        answerDialog(path(name));
        ASSERT_TRUE(eventually([&] { return message() == said; })) << message().toStdString();
        EXPECT_TRUE(workspace.status().startsWith(QStringLiteral("The file was not opened: ")));
        EXPECT_EQ(workspace.document(), before);
        // The first two cases expect the same words. With the bar left showing, the second would
        // pass on the message of the first; once hidden, message() is empty until a new one comes.
        root->window()->messages()->hide();
    }
}

TEST_F(DocumentFileActionsTest, BackUpThenRestoreAfterTheQuestion)
{
    for (const char *client : {"First client", "Second client"}) {
        InvoiceDocument doc = sampleDocument(clock);
        doc.clientName = client;
        workspace.replaceDocument(doc);
        // Moves the clock so that the two saves have different times.
        clock.advance(std::chrono::seconds(1));
        ASSERT_TRUE(QCoro::waitFor(workspace.saveToList()));
    }
    // A copy, because the list changes below: it gives the entry to delete and later the expected
    // result.
    const std::vector<HistoryEntry> saved = workspace.history();
    chooseFromMenu("BackUp");
    answerDialog(path("backup.zip"));
    ASSERT_TRUE(eventually([&] { return message() == QStringLiteral("Backup saved."); })) << message().toStdString();

    // Removed here, then back from the backup.
    QCoro::waitFor(workspace.deleteEntry(saved.front()));
    ASSERT_EQ(workspace.history().size(), 1u);
    chooseFromMenu("Restore");
    answerDialog(path("backup.zip"));
    auto *question = test::shownDialog<QMessageBox>(QStringLiteral("restoreQuestion"));
    ASSERT_TRUE(question);
    // The question counts what the backup holds, 2; the status at the end counts what came back,
    // 1, as the other was still in the list.
    EXPECT_TRUE(question->text().contains(QStringLiteral("Documents in it: 2."))) << question->text().toStdString();
    EXPECT_FALSE(question->text().contains(QStringLiteral("will not fit")));
    auto *restore = question->findChild<QPushButton *>(QStringLiteral("restoreButton"));
    ASSERT_TRUE(restore);
    test::asUser([restore] { restore->click(); });
    ASSERT_TRUE(eventually([&] { return workspace.history().size() == 2; }));
    // The restored entry is back at the front, where it was, with the same id and data; being
    // added at the end would fail here.
    for (std::size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(workspace.history()[i].id, saved[i].id);
        EXPECT_EQ(workspace.history()[i].data, saved[i].data);
    }
    EXPECT_TRUE(eventually([&] {
        return workspace.status() == QStringLiteral("1 saved invoice restored from the backup.");
    })) << workspace.status().toStdString();
}

// The list keeps ten entries. The backup holds the ten OLD ones, which the ten NEW ones then push
// out. Ten newer entries leave no room, so restoring would bring back none of the ten, and the
// question says so.
TEST_F(DocumentFileActionsTest, TheQuestionSaysHowManyWouldNotFit)
{
    // Saves ten documents, numbered 0 to 9 after the prefix, one second apart.
    const auto saveTen = [&](const char *prefix) {
        for (int i = 0; i < 10; ++i) {
            workspace.replaceDocument(makeDocument({.invoiceNumber = prefix + std::to_string(i)}, clock));
            clock.advance(std::chrono::seconds(1));
            ASSERT_TRUE(QCoro::waitFor(workspace.saveToList()));
        }
    };
    saveTen("OLD-");
    chooseFromMenu("BackUp");
    answerDialog(path("old.zip"));
    ASSERT_TRUE(eventually([&] { return message() == QStringLiteral("Backup saved."); }));
    saveTen("NEW-");
    const std::vector<HistoryEntry> listed = workspace.history();

    chooseFromMenu("Restore");
    answerDialog(path("old.zip"));
    auto *question = test::shownDialog<QMessageBox>(QStringLiteral("restoreQuestion"));
    ASSERT_TRUE(question);
    EXPECT_TRUE(question->text().contains(QStringLiteral("Documents in it: 10.")));
    EXPECT_TRUE(
        question->text().contains(QStringLiteral("Documents that will not fit: 10. The list keeps the last 10")))
        << question->text().toStdString();
    QAbstractButton *cancel = question->button(QMessageBox::Cancel);
    test::asUser([cancel] { cancel->click(); });
    // Runs the event loop a little longer, so a restore started in spite of Cancel would have time
    // to change the list before it is compared.
    QTest::qWait(50);
    EXPECT_EQ(workspace.history(), listed);
}

TEST_F(DocumentFileActionsTest, ACancelledRestoreAndAForeignZipChangeNothing)
{
    ASSERT_TRUE(QCoro::waitFor(workspace.saveToList()));
    const std::vector<HistoryEntry> saved = workspace.history();
    chooseFromMenu("BackUp");
    answerDialog(path("backup.zip"));
    ASSERT_TRUE(eventually([&] { return message() == QStringLiteral("Backup saved."); }));
    // With its one entry gone the list is empty, so anything restored in spite of the cancel would
    // show.
    QCoro::waitFor(workspace.deleteEntry(saved.front()));

    chooseFromMenu("Restore");
    answerDialog(path("backup.zip"));
    auto *question = test::shownDialog<QMessageBox>(QStringLiteral("restoreQuestion"));
    ASSERT_TRUE(question);
    QAbstractButton *cancel = question->button(QMessageBox::Cancel);
    test::asUser([cancel] { cancel->click(); });
    ASSERT_TRUE(eventually([] { return !test::shownDialog<QMessageBox>(QStringLiteral("restoreQuestion"), 0); }));
    QTest::qWait(50);
    EXPECT_TRUE(workspace.history().empty());

    // An empty archive: a zip, but not one of ours.
    std::ofstream(folder / "photos.zip", std::ios::binary) << std::string("PK\5\6", 4) + std::string(18, '\0');
    chooseFromMenu("Restore");
    answerDialog(path("photos.zip"));
    EXPECT_TRUE(eventually([&] {
        return message() == QStringLiteral("This file is not a Fennick backup. Nothing was changed.");
    })) << message().toStdString();
    // The file is refused before the question is asked, not after the user has agreed.
    EXPECT_FALSE(test::shownDialog<QMessageBox>(QStringLiteral("restoreQuestion"), 0));
    EXPECT_TRUE(workspace.history().empty());
}

// The drag is made up of events sent straight to the window: sendEvent() calls the handlers before
// it returns, so acceptance can be checked at once, while the opened document or the message is
// waited for.
TEST_F(DocumentFileActionsTest, AFileDroppedOntoTheWindowOpens)
{
    InvoiceDocument doc = sampleDocument(clock);
    doc.clientName = "Dropped client";
    std::ofstream(folder / "dropped.fennick") << toJsonText(documentToJson(doc));
    // The events keep a pointer to the data, not a copy, so it must live until both have been
    // sent.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path("dropped.fennick"))});
    QWidget *window = root->window();
    const QPoint centre = window->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    ASSERT_TRUE(eventually([&] { return workspace.document().clientName == "Dropped client"; }));

    // A dropped picture is not taken for a document, and the bar says what to do.
    std::ofstream(folder / "logo.png", std::ios::binary) << "\x89PNG\r\n\x1a\n\0\0\0\rIHDR";
    QMimeData picture;
    picture.setUrls({QUrl::fromLocalFile(path("logo.png"))});
    QDragEnterEvent pictureEnter(centre, Qt::CopyAction, &picture, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &pictureEnter);
    QDropEvent pictureDrop(centre, Qt::CopyAction, &picture, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &pictureDrop);
    ASSERT_TRUE(eventually([&] {
        return message() ==
               QStringLiteral("This is a picture, not a Fennick document. To use it as your logo, choose Add logo.");
    })) << message().toStdString()
        << " / " << workspace.status().toStdString();
    // The picture left the document opened by the first drop as it was.
    EXPECT_EQ(workspace.document().clientName, "Dropped client");

    // Two files at once are not taken.
    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(path("a.fennick")), QUrl::fromLocalFile(path("b.fennick"))});
    QDragEnterEvent refused(centre, Qt::CopyAction, &two, Qt::LeftButton, Qt::NoModifier);
    // Begins as not accepted, so that a window that leaves the event alone also counts as
    // refusing.
    refused.setAccepted(false);
    QApplication::sendEvent(window, &refused);
    EXPECT_FALSE(refused.isAccepted());
}
