// Number ranges through the real window: set in their dialog on the
// documents screen, refused while a pattern cannot number, followed by New,
// and gaps among the issued numbers shown on the screen.
#include "FakeSettings.h"
#include "ShownDialog.h"
#include "TestClock.h"
#include "core/FixedClock.h"
#include "kit/TransientMessageBar.h"
#include "kit/Translator.h"
#include "shell/ApplicationRoot.h"
#include "shell/DocumentsScreen.h"
#include "shell/MainWindow.h"
#include "workspace/FontAssets.h"
#include "workspace/RestoreState.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

using namespace fennick;
using test::eventually;

namespace {
// Issues invoices in a real window, sets a number range in the dialog and checks what follows: the
// next number, the reported gap and the pattern kept in the register. Each run begins by emptying
// the data folder, then builds the workspace, restores its state and only then opens the window on
// it. The test reaches the screens by keyboard and clicks, and polls for what appears later.
class NumberRangePathsTest : public ::testing::Test
{
protected:
    FixedClock clock{test::pinnedNow()};
    test::FakeSettings settings;
    Translator translator{&settings};
    // Held by pointer because it must be built after SetUp has emptied the data folder; a plain
    // member would exist before that.
    std::unique_ptr<Workspace> workspace;
    std::unique_ptr<ApplicationRoot> root;

    void SetUp() override
    {
        std::filesystem::remove_all(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString());
        workspace = std::make_unique<Workspace>(DocumentProfile::invoice(), clock, loadFontAssets);
        QCoro::waitFor(translator.restoreLanguage());
        QCoro::waitFor(restoreState(*workspace));
        // The issued numbers and the range live in the register. A fatal failure in SetUp also
        // keeps the test body from running.
        ASSERT_TRUE(workspace->documentRegister().isAvailable());
        root = std::make_unique<ApplicationRoot>(*workspace, translator);
        root->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(root->window()));
    }
    void TearDown() override
    {
        // The root was built on the workspace, so it has to go first.
        root.reset();
        workspace.reset();
    }
    // Replaces the sample's number before issuing, and moves the clock a second on so that two
    // documents are not issued at the same instant. ASSERT inside a helper ends only the helper,
    // not the test that calls it.
    void issue(const std::string &number)
    {
        workspace->loadSample();
        workspace->document().invoiceNumber = number;
        workspace->markEdited();
        clock.advance(std::chrono::seconds(1));
        ASSERT_TRUE(QCoro::waitFor(workspace->issueCurrent())) << number;
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; the caller
    // checks for null instead. The window must be active first, or Ctrl+L may not reach its
    // shortcut.
    DocumentsScreen *openDocuments()
    {
        root->window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(root->window()));
        test::asUser([&] { QTest::keyClick(root->window(), Qt::Key_L, Qt::ControlModifier); });
        DocumentsScreen *screen = nullptr;
        eventually([&] {
            // The assignment is intended: each poll looks the screen up again and keeps it for the
            // return.
            return (screen = root->window()->findChild<DocumentsScreen *>(QStringLiteral("documentsScreen"))) &&
                   screen->isVisible();
        });
        return screen;
    }
    // A hidden bar counts as no message, so a text left over from earlier cannot satisfy a wait.
    QString message() const
    {
        const TransientMessageBar *bar = root->window()->messages();
        return bar->isVisible() ? bar->text() : QString();
    }
};
} // namespace

TEST_F(NumberRangePathsTest, ARangeSetInItsDialogNumbersTheNextDocumentAndGapsAreShown)
{
    // 0002 is left out on purpose, to give the findings a gap to report once a range exists.
    issue("RE-2025-0001");
    issue("RE-2025-0003");
    DocumentsScreen *screen = openDocuments();
    ASSERT_TRUE(screen);
    auto *findings = screen->findChild<QLabel *>(QStringLiteral("rangeFindings"));
    EXPECT_FALSE(findings->isVisible()) << "no range yet";

    auto *button = screen->findChild<QPushButton *>(QStringLiteral("documentNumberRanges"));
    test::asUser([button] { button->click(); });
    auto *dialog = test::shownDialog<QDialog>(QStringLiteral("numberRangesDialog"));
    ASSERT_TRUE(dialog);
    auto *pattern = dialog->findChild<QLineEdit *>(QStringLiteral("rangePattern-invoice"));
    auto *next = dialog->findChild<QLabel *>(QStringLiteral("rangeNext-invoice"));
    pattern->setFocus();
    // A bare {seq} is refused, while {seq:4} below is accepted and pads to four digits.
    test::asUser([&] { QTest::keyClicks(pattern, QStringLiteral("RE-{YYYY}-{seq}")); });
    EXPECT_EQ(next->text(), QStringLiteral("This pattern cannot number documents."));
    ASSERT_TRUE(test::clickDialogButton(dialog, QDialogButtonBox::AcceptRole));
    EXPECT_TRUE(dialog->isVisible()) << "a pattern that cannot number is not taken";
    EXPECT_TRUE(dialog->findChild<QLabel *>(QStringLiteral("rangeProblem"))->isVisible());

    // Selects the refused pattern so that typing replaces it instead of adding to it.
    pattern->selectAll();
    test::asUser([&] { QTest::keyClicks(pattern, QStringLiteral("RE-{YYYY}-{seq:4}")); });
    dialog->findChild<QComboBox *>(QStringLiteral("rangeReset-invoice"))->setCurrentIndex(1); // every year
    // Counting goes on from the highest issued number, 3, giving 0004; the missing 0002 is
    // reported but not filled.
    EXPECT_EQ(next->text(), QStringLiteral("Next number: RE-2025-0004"));
    ASSERT_TRUE(test::clickDialogButton(dialog, QDialogButtonBox::AcceptRole));
    ASSERT_TRUE(eventually([&] { return message() == QStringLiteral("Number ranges saved."); }));
    EXPECT_TRUE(findings->isVisible());
    EXPECT_EQ(findings->text(), QStringLiteral("Numbers are missing between RE-2025-0001 and RE-2025-0003."));

    screen->close();
    // The screen must be gone and the window active again before Ctrl+N, so that the key reaches
    // the window.
    ASSERT_TRUE(eventually([&] { return !screen->isVisible(); }));
    root->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(root->window()));
    test::asUser([&] { QTest::keyClick(root->window(), Qt::Key_N, Qt::ControlModifier); });
    EXPECT_EQ(workspace->document().invoiceNumber, "RE-2025-0004");
    // The range is kept in the register: the next start numbers from it too.
    EXPECT_EQ(workspace->documentRegister().numberRange("invoice")->pattern, "RE-{YYYY}-{seq:4}");
}
