// The file actions through the real window: the top bar's menu and the
// window's shortcuts, Qt's own file dialog, the question before a restore,
// and a file dropped onto the window.
#include "shell/DocumentFileActions.h"
#include "FakeSettings.h"
#include "core/DocumentJson.h"
#include "core/FixedClock.h"
#include "core/SampleDocument.h"
#include "shell/ApplicationRoot.h"
#include "shell/MainWindow.h"
#include "shell/TransientMessageBar.h"
#include "shell/Translator.h"
#include "workspace/FontAssets.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace fennick;
namespace fs = std::filesystem;

namespace {
std::string readBytes(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DocumentFileActionsTest : public ::testing::Test
{
protected:
    FixedClock clock{std::chrono::system_clock::now()};
    test::FakeSettings settings;
    Translator translator{&settings};
    Workspace workspace{DocumentProfile::invoice(), clock, loadFontAssets};
    std::unique_ptr<ApplicationRoot> root;
    fs::path folder = fs::temp_directory_path() / ("fennick-files-" + std::to_string(::getpid()));

    void SetUp() override
    {
        fs::remove_all(folder);
        fs::create_directories(folder);
        QCoro::waitFor(translator.restoreLanguage());
        root = std::make_unique<ApplicationRoot>(workspace, translator);
        root->window()->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        root.reset();
        QApplication::processEvents();
        fs::remove_all(folder);
    }
    QString path(const std::string &name) const { return QString::fromStdString((folder / name).string()); }

    // Chooses an entry of the top bar's "More" menu.
    void chooseFromMenu(const char *label)
    {
        auto *more = root->window()->findChild<QToolButton *>(QStringLiteral("moreButton"));
        ASSERT_TRUE(more);
        QAction *entry = more->menu()->findChild<QAction *>(QStringLiteral("menu-") + QLatin1String(label));
        ASSERT_TRUE(entry);
        entry->trigger();
    }
    // The file dialog that is showing, once it shows.
    static QFileDialog *shownDialog()
    {
        QFileDialog *found = nullptr;
        const auto find = [&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
                    found = dialog;
            }
            return found != nullptr;
        };
        QTest::qWaitFor(find, 5000);
        return found;
    }
    // Presses the dialog's Save or Open button, as a user would.
    static void pressAccept(QFileDialog *dialog)
    {
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        ASSERT_TRUE(buttons);
        for (QAbstractButton *button : buttons->buttons()) {
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                return static_cast<QPushButton *>(button)->click();
        }
        FAIL() << "no accept button";
    }
    void answerDialog(const QString &file)
    {
        QFileDialog *dialog = shownDialog();
        ASSERT_TRUE(dialog);
        dialog->selectFile(file);
        pressAccept(dialog);
    }
    QString message() const { return root->window()->messages()->text(); }
    bool messageShown() const { return root->window()->messages()->isVisible(); }
};
} // namespace

TEST_F(DocumentFileActionsTest, SaveAsFileThenOpenFileThroughTheRealDialogs)
{
    workspace.replaceDocument(sampleDocument(clock));
    const std::string text = toJsonText(documentToJson(workspace.document()));

    chooseFromMenu("SaveAsFile");
    QFileDialog *dialog = shownDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("fennick"));
    dialog->setDirectory(path(""));
    dialog->selectFile(QStringLiteral("sample")); // the suffix is added
    pressAccept(dialog);
    QTRY_VERIFY_WITH_TIMEOUT(messageShown(), 5000);
    EXPECT_EQ(message(), QStringLiteral("File saved."));
    EXPECT_EQ(readBytes(folder / "sample.fennick"), text);

    workspace.newDocument();
    // The window is active again once the dialog has gone, as on a desktop.
    root->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(root->window()));
    QTest::keyClick(root->window(), Qt::Key_O, Qt::ControlModifier);
    answerDialog(path("sample.fennick"));
    QTRY_COMPARE_WITH_TIMEOUT(workspace.status(), QStringLiteral("Invoice opened from a file."), 5000);
    EXPECT_EQ(toJsonText(documentToJson(workspace.document())), text);
    EXPECT_EQ(workspace.currentId(), std::nullopt);
}

TEST_F(DocumentFileActionsTest, CancelledDialogsAndUnreadableFilesChangeNothing)
{
    const InvoiceDocument before = workspace.document();
    QTest::keyClick(root->window(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QFileDialog *dialog = shownDialog();
    ASSERT_TRUE(dialog);
    dialog->reject();
    QTest::qWait(100);
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_FALSE(messageShown());

    std::ofstream(folder / "broken.fennick") << "{\"clientName\": ";
    chooseFromMenu("OpenFile");
    answerDialog(path("broken.fennick"));
    QTRY_COMPARE_WITH_TIMEOUT(workspace.status(), QStringLiteral("A saved draft could not be read and was skipped."),
                              5000);
    EXPECT_EQ(workspace.document(), before);
}

TEST_F(DocumentFileActionsTest, BackUpThenRestoreAfterTheQuestion)
{
    for (const char *client : {"First client", "Second client"}) {
        InvoiceDocument doc = sampleDocument(clock);
        doc.clientName = client;
        workspace.replaceDocument(doc);
        clock.advance(std::chrono::seconds(1));
        ASSERT_TRUE(QCoro::waitFor(workspace.saveToList()));
    }
    const std::vector<HistoryEntry> saved = workspace.history();
    chooseFromMenu("BackUp");
    answerDialog(path("backup.zip"));
    QTRY_COMPARE_WITH_TIMEOUT(message(), QStringLiteral("Backup saved."), 5000);

    // Removed here, then back from the backup.
    QCoro::waitFor(workspace.deleteEntry(saved.front()));
    ASSERT_EQ(workspace.history().size(), 1u);
    chooseFromMenu("Restore");
    answerDialog(path("backup.zip"));
    QMessageBox *question = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((question = root->window()->findChild<QMessageBox *>(QStringLiteral("restoreQuestion"))) &&
                                 question->isVisible(),
                             5000);
    EXPECT_TRUE(question->text().contains(QStringLiteral("Documents in it: 2.")));
    EXPECT_FALSE(question->text().contains(QStringLiteral("will not fit")));
    question->findChild<QPushButton *>(QStringLiteral("restoreButton"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(workspace.history().size(), 2u, 5000);
    for (std::size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(workspace.history()[i].id, saved[i].id);
        EXPECT_EQ(workspace.history()[i].data, saved[i].data);
    }
    QTRY_COMPARE_WITH_TIMEOUT(workspace.status(), QStringLiteral("1 saved invoice restored from the backup."), 5000);
}

TEST_F(DocumentFileActionsTest, AForeignZipIsRefusedWithAMessage)
{
    // A zip of something else entirely: the bytes of an empty archive.
    std::ofstream(folder / "photos.zip", std::ios::binary) << std::string("PK\5\6", 4) + std::string(18, '\0');
    chooseFromMenu("Restore");
    answerDialog(path("photos.zip"));
    QTRY_VERIFY_WITH_TIMEOUT(messageShown(), 5000);
    EXPECT_EQ(message(), QStringLiteral("This file is not a Fennick backup. Nothing was changed."));
    EXPECT_FALSE(root->window()->findChild<QMessageBox *>(QStringLiteral("restoreQuestion")));
    EXPECT_TRUE(workspace.history().empty());
}

TEST_F(DocumentFileActionsTest, AFileDroppedOntoTheWindowOpens)
{
    InvoiceDocument doc = sampleDocument(clock);
    doc.clientName = "Dropped client";
    std::ofstream(folder / "dropped.fennick") << toJsonText(documentToJson(doc));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path("dropped.fennick"))});
    QWidget *window = root->window();
    const QPoint centre = window->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    QTRY_COMPARE_WITH_TIMEOUT(workspace.document().clientName, std::string("Dropped client"), 5000);

    // Two files at once are not taken.
    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(path("a.fennick")), QUrl::fromLocalFile(path("b.fennick"))});
    QDragEnterEvent refused(centre, Qt::CopyAction, &two, Qt::LeftButton, Qt::NoModifier);
    refused.setAccepted(false);
    QApplication::sendEvent(window, &refused);
    EXPECT_FALSE(refused.isAccepted());
}
