/*
 * Opens the sheet of saved invoices inside a real main window and checks its wording, dates,
 * deletion with undo, opening, dragging and French texts. A fixture test usually fills the stored
 * history with seed(), shows the sheet with open(), and then reads widgets back by object name
 * through texts(). The sheet and the tests look at the same workspace, so an effect is checked
 * twice, on the screen and in the workspace's history or document. Seeding may also come while the
 * sheet is open, which then has to follow. Changes that arrive through the event loop are polled
 * with test::eventually.
 */
#include "shell/SavedPanel.h"
#include "AwaitTask.h"
#include "Eventually.h"
#include "FakeSettings.h"
#include "core/FixedClock.h"
#include "core/JsonText.h"
#include "core/SampleDocument.h"
#include "kit/Theme.h"
#include "kit/TransientMessageBar.h"
#include "kit/Translator.h"
#include "shell/MainWindow.h"
#include "workspace/FontAssets.h"
#include "workspace/RestoreState.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace fennick;
using namespace std::chrono;

namespace {
// Members are built in the order they stand and destroyed in reverse. The clock must precede the
// workspace, which takes it, and the window comes last so that it goes first, taking its panels
// with it while the workspace, translator and theme they were given still exist.
class SavedPanelTest : public ::testing::Test
{
protected:
    // Friday 14 July 2023, noon in Auckland.
    FixedClock clock{sys_days{year{2023} / July / 14} + hours{0}};
    Translator translator{nullptr};
    Workspace workspace{DocumentProfile::invoice(), clock, loadFontAssets};
    Theme theme = Theme::light();
    MainWindow window;

    // Builds one history entry stamped with the fixture's clock. The total is stored beside the
    // document and is not worked out from its items, so any figure, or none, can be tried without
    // inventing rows.
    HistoryEntry entry(const std::string &id, const std::string &number, const std::string &client,
                       std::optional<double> total, const std::string &currency = "USD")
    {
        InvoiceDocument doc = makeDocument({}, clock);
        doc.invoiceNumber = number;
        doc.clientName = client;
        doc.currency = currency;
        return {id, LocalDateTime::fromTimePoint(clock.now()), total, doc};
    }
    // Stores the saved list and restores it, as a start-up finds it. The write
    // queues behind any the workspace has started, so it is the one that stays.
    void seed(const std::vector<HistoryEntry> &entries)
    {
        // The array keeps the order of the entries given, and the tests expect the cards and
        // workspace.history() in that same order.
        Json list = Json::array();
        for (const HistoryEntry &e : entries)
            list.push_back(historyEntryToJson(e));
        auto writing = workspace.store().writeText(QStringLiteral("history"), QString::fromStdString(list.dump()));
        test::await(std::move(writing));
        // Restoring must follow the awaited write; begun earlier, it could read the list that
        // stood there before.
        auto restoring = restoreState(workspace);
        test::await(std::move(restoring));
    }
    // The panel is a child of the window, which deletes it, so callers don't. They hold it by
    // QPointer where it may close, since a closed sheet may already be deleted.
    SavedPanel *open()
    {
        window.show();
        auto *panel = new SavedPanel(workspace, translator, theme, window.messages(), &window);
        QApplication::processEvents();
        return panel;
    }
    // A label gives its visible text, another widget its accessible name. A name that matches
    // nothing gives an empty list, which is how a test sees that a label is not there.
    QStringList texts(const char *name) const
    {
        QStringList out;
        for (const QWidget *widget : window.findChildren<QWidget *>(QString::fromLatin1(name))) {
            const auto *label = qobject_cast<const QLabel *>(widget);
            out << (label ? label->text() : widget->accessibleName());
        }
        return out;
    }
};
} // namespace

TEST_F(SavedPanelTest, EmptyList)
{
    SavedPanel *panel = open();
    EXPECT_EQ(texts("savedHeading"), QStringList{QStringLiteral("Saved on this device")});
    EXPECT_EQ(texts("savedIntro"), QStringList{QStringLiteral("The last 10 invoices you saved or exported.")});
    EXPECT_EQ(texts("savedEmpty"), QStringList{QStringLiteral("Nothing saved yet.")});
    // The sheet opens at 0.6 of the window. Heights are whole pixels, hence the tolerance of 1:
    // for a window of 801 the product is 480.6, and 480 or 481 passes.
    EXPECT_NEAR(panel->sheet()->height(), window.height() * 0.6, 1);
}

TEST_F(SavedPanelTest, CardsShowTitleDateAndTotal)
{
    seed({entry("a", "", "", std::nullopt), entry("b", "   ", "Acme", 1234.5), entry("c", "INV-7", "Zed", 10, "EUR")});
    open();
    // Only an empty number gets the "Untitled invoice" wording. The three blanks of entry b are
    // kept, and with the blank before the dot they make the four expected here.
    EXPECT_EQ(texts("savedTitle"),
              (QStringList{QStringLiteral("Untitled invoice \u00b7 No client"), QStringLiteral("    \u00b7 Acme"),
                           QStringLiteral("INV-7 \u00b7 Zed")}));
    // Three cards but two totals: entry a has no total and so has no label, not an empty or zero
    // one. The currency is that of each entry's own document.
    EXPECT_EQ(texts("savedTotal"), (QStringList{QStringLiteral("$1,234.50"), QString::fromUtf8("€10.00")}));
    EXPECT_EQ(texts("savedDate").first(), QStringLiteral("Fri, Jul 14"));

    // Far from 1970 too: dates are calendar dates, not nanosecond counts, and
    // they come back so from the stored list.
    HistoryEntry old = entry("d", "INV-8", "Old", 1);
    // A 64-bit count of nanoseconds from 1970 reaches only from about 1677 to 2262, so the years
    // 1012 and 9999 would both be mangled if a date passed through one.
    old.savedAt = {{1012, 3, 15}, 10, 0, 0, 0};
    HistoryEntry late = entry("e", "INV-9", "Late", 1);
    late.savedAt = {{9999, 12, 31}, 23, 59, 59, 0};
    seed({old, late});
    const QStringList expected{QStringLiteral("Sun, Mar 15"), QStringLiteral("Fri, Dec 31")};
    // The sheet is already open and redraws by itself after the new seed. The outcome of the wait
    // is ignored because the comparison below repeats it and prints both lists if they differ.
    test::eventually([&] { return texts("savedDate") == expected; });
    EXPECT_EQ(texts("savedDate"), expected);
}

// The language's own medium date without the year, from CLDR.
TEST(SavedPanelDate, TheLanguagesMediumFormWithoutTheYear)
{
    const auto fridayJuly14 = [] {
        HistoryEntry entry;
        entry.savedAt = LocalDateTime{CalendarDate{2023, 7, 14}, 12, 0, 0, 0};
        return entry;
    }();
    // The language is an argument, so this needs neither a translator nor a window. The order of
    // the parts belongs to the language too: English puts the month before the day, German and
    // French the day first.
    EXPECT_EQ(SavedPanel::savedDate(fridayJuly14, QStringLiteral("en")), QStringLiteral("Fri, Jul 14"));
    EXPECT_EQ(SavedPanel::savedDate(fridayJuly14, QStringLiteral("de")), QString::fromUtf8("Fr., 14. Juli"));
    EXPECT_EQ(SavedPanel::savedDate(fridayJuly14, QStringLiteral("fr")), QString::fromUtf8("ven. 14 juil."));
    // Far outside the nanosecond clock's years, still its own weekday.
    HistoryEntry year1012;
    // Half past midnight is close to the day's edge: shifted back by a single hour, the entry
    // would show Friday, Feb 7.
    year1012.savedAt = LocalDateTime{CalendarDate{1012, 2, 8}, 0, 30, 0, 0};
    EXPECT_EQ(SavedPanel::savedDate(year1012, QStringLiteral("en")), QStringLiteral("Sat, Feb 8"));
}

TEST_F(SavedPanelTest, DeleteKeepsTheSheetOpenOpenClosesIt)
{
    seed({entry("only", "INV-1", "Acme", 5)});
    SavedPanel *panel = open();
    QPointer<SavedPanel> alive(panel);
    window.findChild<QToolButton *>(QStringLiteral("savedDelete"))->click();
    test::eventually([&] { return !texts("savedEmpty").isEmpty(); });
    EXPECT_EQ(texts("savedEmpty"), QStringList{QStringLiteral("Nothing saved yet.")});
    // Deleting the last card leaves the sheet open on its empty text; the pointer check comes
    // first because a closed sheet may be gone.
    EXPECT_TRUE(alive && alive->isVisible());
    EXPECT_TRUE(workspace.history().empty());

    // Seeded with the sheet still open, so the card clicked next is one the open sheet has added
    // for itself.
    seed({entry("x", "INV-9", "Acme", 5)});
    window.findChild<QToolButton *>(QStringLiteral("savedOpen"))->click();
    QApplication::processEvents();
    // Deleted or merely hidden both count as closed, since deletion may wait for a later turn of
    // the event loop.
    EXPECT_TRUE(!alive || !alive->isVisible());
    EXPECT_EQ(workspace.currentId(), "x");
    EXPECT_EQ(workspace.document().invoiceNumber, "INV-9");
}

// A deletion comes back, in its place, from the bar's Undo or from Ctrl+Z in
// the sheet, and is stored so; once the bar has gone, it stays deleted.
TEST_F(SavedPanelTest, DeleteOffersUndoByTheBarAndByCtrlZ)
{
    const auto ids = [&] {
        std::vector<std::string> out;
        for (const HistoryEntry &e : workspace.history())
            out.push_back(e.id);
        return out;
    };
    const std::vector<std::string> all{"a", "b", "c"};
    seed({entry("a", "INV-1", "Acme", 5), entry("b", "INV-2", "Beta", 6), entry("c", "INV-3", "Gamma", 7)});
    SavedPanel *panel = open();
    // Without an active window QApplication::focusWidget() is null, and the key press below would
    // not go where a user's would.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto ctrlZ = [&] {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : panel, Qt::Key_Z, Qt::ControlModifier);
    };
    // Waits for exactly two entries, so it may only be called while there are three. A failed
    // ASSERT leaves this lambda, not the test around it.
    const auto deleteCard = [&](int card) {
        const auto buttons = window.findChildren<QToolButton *>(QStringLiteral("savedDelete"));
        ASSERT_GT(buttons.size(), card);
        QTest::mouseClick(buttons[card], Qt::LeftButton);
        ASSERT_TRUE(test::eventually([&] { return workspace.history().size() == 2; }));
    };
    TransientMessageBar *bar = window.messages();
    for (const bool byKeyboard : {false, true}) {
        SCOPED_TRACE(byKeyboard ? "Ctrl+Z" : "the bar's Undo");
        // The middle card is deleted so that an undo that put it back at either end would show:
        // the list must read a, b, c again. That also leaves three entries for the second round.
        deleteCard(1);
        EXPECT_EQ(ids(), (std::vector<std::string>{"a", "c"}));
        ASSERT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->text(), QStringLiteral("Saved invoice deleted."));
        auto *undo = window.findChild<QToolButton *>(QStringLiteral("transientMessageAction"));
        ASSERT_TRUE(undo && undo->isVisible());
        EXPECT_EQ(undo->text(), QStringLiteral("Undo"));
        if (byKeyboard)
            ctrlZ();
        else
            QTest::mouseClick(undo, Qt::LeftButton);
        ASSERT_TRUE(test::eventually([&] { return ids() == all; }));
        EXPECT_TRUE(panel->isVisible());
        // An Undo that has been used is no longer offered, so it cannot be applied twice.
        EXPECT_FALSE(bar->offersAction());
    }
    // What a restart reads: the read waits for the writes before it.
    const std::optional<QString> stored = test::await(workspace.store().readText(QStringLiteral("history")));
    ASSERT_TRUE(stored);
    const auto list = parseJsonText(stored->toStdString());
    ASSERT_TRUE(list && list->is_array() && list->size() == 3u);
    EXPECT_EQ((*list)[1]["id"], "b");

    deleteCard(0);
    // The bar hides by its own timer; three times its duration is only a deadline, with room for a
    // slow machine.
    ASSERT_TRUE(test::eventually([&] { return !bar->isVisible(); }, 3 * TransientMessageBar::actionDurationMs));
    ctrlZ();
    QApplication::processEvents();
    EXPECT_EQ(ids(), (std::vector<std::string>{"b", "c"}));
}

TEST_F(SavedPanelTest, DraggingAndClickingOutside)
{
    SavedPanel *panel = open();
    QPointer<SavedPanel> alive(panel);
    // The share stops at 0.95 going up, so 0.99 is cut back. 0.4 is taken as it is, while 0.25 is
    // low enough to close the sheet instead of resizing it.
    panel->dragTo(0.99);
    EXPECT_DOUBLE_EQ(panel->share(), 0.95);
    panel->dragTo(0.4);
    EXPECT_DOUBLE_EQ(panel->share(), 0.4);
    panel->dragTo(0.25);
    QApplication::processEvents();
    EXPECT_TRUE(!alive || !alive->isVisible());

    SavedPanel *again = open();
    QPointer<SavedPanel> second(again);
    QTest::mouseClick(again, Qt::LeftButton, {}, QPoint(10, 10)); // on the dimmed area above the sheet
    QApplication::processEvents();
    EXPECT_TRUE(!second || !second->isVisible());
}

TEST_F(SavedPanelTest, FrenchSheetWithItsSentenceAndTitles)
{
    // The language is set before the sheet is built, so this covers the texts it starts with, not
    // a change while it is open.
    QCoro::waitFor(translator.applyLanguage(QStringLiteral("fr")));
    seed({entry("a", "", "", std::nullopt)});
    open();
    EXPECT_EQ(texts("savedHeading"), QStringList{QString::fromUtf8("Enregistré sur cet appareil")});
    EXPECT_EQ(texts("savedIntro"),
              QStringList{QString::fromUtf8("Les 10 dernières factures que vous avez enregistrées ou exportées.")});
    EXPECT_EQ(texts("savedTitle"), QStringList{QString::fromUtf8("Facture sans numéro \u00b7 Aucun client")});
    EXPECT_EQ(window.findChild<QToolButton *>(QStringLiteral("savedDuplicate"))->text(), QStringLiteral("Dupliquer"));
    EXPECT_EQ(window.findChild<QToolButton *>(QStringLiteral("savedDelete"))->text(), QStringLiteral("Supprimer"));
}
