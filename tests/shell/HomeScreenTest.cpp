// The real window and home screen, driven offscreen.
#include "shell/HomeScreen.h"
#include "Eventually.h"
#include "FakeSettings.h"
#include "core/FixedClock.h"
#include "kit/TransientMessageBar.h"
#include "kit/Translator.h"
#include "shell/ApplicationRoot.h"
#include "shell/MainWindow.h"
#include "shell/TopBar.h"
#include "workspace/FontAssets.h"
#include "workspace/Workspace.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace fennick;

namespace {
// Opens the real window over a workspace and checks what the home screen shows as width, language
// and document change. SetUp restores the language first, then builds the root on the workspace
// and translator and shows its window. The tests then resize, choose a language or change the
// workspace, and look widgets up by object name to compare what they show. Resizing and choosing
// go through settle, so geometry and texts are read after pending events have run. Changes written
// straight into the document are announced with a mark call before their effect is read.
class HomeScreenTest : public ::testing::Test
{
protected:
    FixedClock clock{std::chrono::system_clock::now()};
    test::FakeSettings settings;
    Translator translator{&settings};
    Workspace workspace{DocumentProfile::invoice(), clock, loadFontAssets};
    // Declared last, so it is destroyed first, while the workspace and translator it was built on
    // still exist. Keep new members that the root depends on above it.
    std::unique_ptr<ApplicationRoot> root;

    void SetUp() override
    {
        // Runs the restoring coroutine to its end, so the window is built with the language
        // already decided and not changed under the first checks.
        QCoro::waitFor(translator.restoreLanguage());
        root = std::make_unique<ApplicationRoot>(workspace, translator);
        root->window()->show();
    }

    // Only the width varies, since that is what picks the arrangement; the height stays at the 720
    // the window starts with.
    void resizeTo(int width)
    {
        root->window()->resize(width, 720);
        settle();
    }
    // Waits for the whole language change, then settles, so a test may read texts and positions on
    // its next line.
    void choose(const char *code)
    {
        QCoro::waitFor(translator.chooseLanguage(QString::fromLatin1(code)));
        settle();
    }
    // The order matters: the first pass delivers what is already queued, activate lays the window
    // out at once, and the second pass delivers the events that the new geometry has posted.
    void settle()
    {
        QApplication::processEvents();
        root->window()->layout()->activate();
        QApplication::processEvents();
    }
    HomeScreen *home() const { return root->homeScreen(); }
    // Searches all descendants anew at each call and gives null when none has both that name and
    // that type. The narrow check below uses that null to prove a button is gone; callers that
    // dereference the result count on the widget being there.
    template<typename T>
    T *find(const char *name) const
    {
        return root->window()->findChild<T *>(QString::fromLatin1(name));
    }
};
} // namespace

TEST_F(HomeScreenTest, WindowTitleAndPlace)
{
    EXPECT_EQ(root->window()->windowTitle(), QStringLiteral("Fennick"));
    // The starting width of 1280 is above the 980 at which the wide arrangement begins, which is
    // why isWide holds here without a resize.
    EXPECT_EQ(root->window()->geometry(), QRect(10, 10, 1280, 720));
    EXPECT_EQ(root->applicationTitle(), QString::fromUtf8("Fennick – belrino"));
    EXPECT_TRUE(home()->isWide());
}

TEST_F(HomeScreenTest, WideAndNarrowArrangements)
{
    // 980 is the smallest wide width and 979, further down, the largest narrow one, so the pair
    // pins the exact switching point.
    resizeTo(980);
    EXPECT_TRUE(home()->isWide());
    EXPECT_TRUE(find<QWidget>("previewPanel")->isVisible());
    // Wide, the form keeps 500 pixels; with the divider's 1 that leaves at most 479 of 980 for the
    // preview. Narrow, the form takes the full 979.
    EXPECT_EQ(find<QWidget>("invoiceForm")->width(), 500);
    EXPECT_EQ(find<QWidget>("bodyDivider")->width(), 1);
    ASSERT_TRUE(find<QToolButton>("action-New"));
    EXPECT_EQ(find<QToolButton>("action-New")->toolTip(), QStringLiteral("New (Ctrl+N)"));
    EXPECT_EQ(find<QToolButton>("action-New")->accessibleName(), QStringLiteral("New"));
    EXPECT_EQ(find<QToolButton>("action-Sample")->text(), QStringLiteral("Sample"));
    // The file actions live only in the menu, which a wide window keeps for them.
    ASSERT_TRUE(find<QToolButton>("moreButton"));
    QStringList wideEntries;
    for (const QAction *action : find<QToolButton>("moreButton")->menu()->actions())
        wideEntries << action->text();
    // Compares the whole list, so an entry that is added, dropped or moved fails here. These
    // twelve are also the tail of the narrow menu, after its first five entries and a separator.
    EXPECT_EQ(
        wideEntries,
        (QStringList{QStringLiteral("Issue invoice\u2026"), QStringLiteral("Print\u2026"),
                     QStringLiteral("Send by e-mail\u2026"), QStringLiteral("Save as file\u2026"),
                     QStringLiteral("Open file\u2026"), QStringLiteral("Back up all documents\u2026"),
                     QStringLiteral("Restore from backup\u2026"), QStringLiteral("Export PDF"), QStringLiteral("Undo"),
                     QStringLiteral("Redo"), QStringLiteral("Keyboard shortcuts"), QStringLiteral("Quit")}));

    resizeTo(979);
    EXPECT_FALSE(home()->isWide());
    EXPECT_FALSE(find<QWidget>("previewPanel")->isVisible());
    EXPECT_EQ(find<QWidget>("invoiceForm")->width(), 979);
    // The button must not exist at all in the narrow arrangement, unlike the preview panel, which
    // is still found and merely hidden.
    EXPECT_FALSE(find<QToolButton>("action-New"));
    ASSERT_TRUE(find<QToolButton>("moreButton"));

    // Back over the threshold, to show that the switch works in both directions.
    resizeTo(1280);
    EXPECT_TRUE(home()->isWide());
}

namespace {
// Every text the window shows: labels, buttons, tooltips, accessible names,
// placeholders, list entries and menu entries of the visible widgets.
QStringList shownTexts(QWidget *window)
{
    QStringList texts;
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    // findChildren leaves out the widget it is called on, so the window is added by hand for its
    // own tooltip and accessible name.
    widgets.prepend(window);
    const QWidget *message = window->findChild<QWidget *>(QStringLiteral("transientMessage"));
    for (QWidget *w : widgets) {
        // A closed menu does not count as visible, yet its entries are a click away, so menus are
        // let through whatever their state.
        if (!w->isVisibleTo(window) && !qobject_cast<QMenu *>(w))
            continue;
        // A message said before the change stays as it was said.
        if (message && (w == message || message->isAncestorOf(w)))
            continue;
        texts << w->toolTip() << w->accessibleName();
        // One branch per widget kind. Input fields give only their placeholder, because what is
        // typed in them belongs to the user and is not translated.
        if (auto *label = qobject_cast<QLabel *>(w))
            texts << label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            texts << button->text();
        else if (auto *line = qobject_cast<QLineEdit *>(w))
            texts << line->placeholderText();
        else if (auto *multi = qobject_cast<QPlainTextEdit *>(w))
            texts << multi->placeholderText();
        else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            // Takes the entries of a closed list too, not just the current one, so an untranslated
            // choice further down is found.
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        } else if (auto *menu = qobject_cast<QMenu *>(w)) {
            for (const QAction *action : menu->actions())
                texts << action->text();
        }
    }
    // Unset tooltips and names, and menu separators, arrive as empty strings; they hold nothing to
    // translate.
    texts.removeAll(QString());
    return texts;
}
} // namespace

// A change of language at run time leaves nothing the translations hold in
// English: the menu, the status line, the totals, the saved sheet, the
// e-invoice lists, the swatches and each row's button; tooltips write the
// shortcut in the new language; the sheet's sentence and titles follow.
TEST_F(HomeScreenTest, GermanAndArabicLeaveNoTranslatedTextInEnglish)
{
    // 900 is below the 980 threshold, so the menu holds the entries that the wide one lacks, among
    // them the saved invoices entry triggered below.
    resizeTo(900);
    workspace.loadSample();
    workspace.document().eInvoice = true; // the e-invoice lists too
    workspace.markStructureChanged();
    // A copy without number and client, so that its saved entry must fall back to the translated
    // wording checked further down.
    InvoiceDocument untitled = workspace.document();
    untitled.invoiceNumber.clear();
    untitled.clientName.clear();
    workspace.openDocument(untitled);
    ASSERT_TRUE(QCoro::waitFor(workspace.saveToList(true)));
    settle();
    // The sheet open over the window, so its texts are checked as well.
    find<QToolButton>("moreButton")->menu()->findChild<QAction *>(QStringLiteral("menu-Saved"))->trigger();
    settle();
    ASSERT_TRUE(find<QWidget>("savedPanel"));
    for (const char *language : {"de", "ar"}) {
        SCOPED_TRACE(language);
        choose(language);
        QStringList english;
        // A text counts as left in English when the translator would still turn it into something
        // else: a remaining "Undo" becomes "Rückgängig" and is reported. A text that the table
        // lacks comes back unchanged and passes unnoticed, hence the literal German checks after
        // the loop.
        for (const QString &text : shownTexts(root->window()))
            if (translator.tr(text) != text)
                english << text;
        EXPECT_EQ(english, QStringList()) << english.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(find<QLabel>("appMaker")->text(),
                  translator.tr("by {maker}", {{QStringLiteral("maker"), QStringLiteral("belrino")}}));
        EXPECT_EQ(find<QLabel>("appTitle")->text(), QStringLiteral("Fennick"));
        // Built after the language change and in the platform's own notation, so the expected
        // ending follows both.
        const QString native = QKeySequence(Qt::CTRL | Qt::Key_E).toString(QKeySequence::NativeText);
        EXPECT_TRUE(
            find<QPushButton>("formExportButton")->toolTip().endsWith(QStringLiteral("(") + native + QLatin1Char(')')))
            << find<QPushButton>("formExportButton")->toolTip().toStdString();
    }
    // Each text the check above relies on is in the German table indeed.
    choose("de");
    // The loop ended in Arabic, so German was chosen again for these literal comparisons.
    EXPECT_EQ(find<QLabel>("savedIntro")->text(),
              QString::fromUtf8("Die letzten 10 Rechnungen, die Sie gespeichert oder exportiert haben."));
    EXPECT_EQ(find<QWidget>("savedTitle")->accessibleName(), QStringLiteral("Rechnung ohne Nummer \u00b7 Kein Kunde"));
    EXPECT_EQ(find<QWidget>("swatch-036efc")->accessibleName(), QStringLiteral("Blau"));
    QStringList totals;
    for (QLabel *label : find<QWidget>("totalsCard")->findChildren<QLabel *>(QStringLiteral("totalsLabel")))
        totals << label->text();
    EXPECT_EQ(totals, (QStringList{QStringLiteral("Zwischensumme"), QStringLiteral("Rabatt"), QStringLiteral("Steuer"),
                                   QStringLiteral("Gesamt")}));
    // With rows at several rates, one row per rate, in German too.
    workspace.document().taxRate = 19;
    // Row A names no rate and falls under the document's 19, row B brings its own 7. B's 50 is
    // expected as 47.50, since the document's discount takes 5 percent, 2.50, off it before tax.
    workspace.document().items = {LineItem{.description = "A", .qty = 1, .rate = 100},
                                  LineItem{.description = "B", .qty = 1, .rate = 50, .taxRate = 7}};
    // The items were replaced behind the workspace's back; this call announces it, so the totals
    // card can be rebuilt before it is read.
    workspace.markStructureChanged();
    settle();
    QStringList rates;
    for (QLabel *label : find<QWidget>("totalsCard")->findChildren<QLabel *>(QStringLiteral("totalsLabel")))
        rates << label->text();
    EXPECT_TRUE(rates.contains(QStringLiteral("Steuer 7 % auf $47.50")))
        << rates.join(QStringLiteral(" | ")).toStdString();
    // A status of joined sentences, each translated (the rows above made
    // the draft worth keeping).
    workspace.newDocument();
    settle();
    EXPECT_EQ(find<QLabel>("statusLine")->text(),
              QString::fromUtf8("Neue Rechnung bereit. Die Firmenangaben wurden übernommen. "
                                "Der vorherige Entwurf ist in Ihren gespeicherten Dokumenten."));
}

// The German menu: every entry translated, the window's shortcuts listed with
// their keys.
TEST_F(HomeScreenTest, GermanMenuListsTheShortcutsWithTheirKeys)
{
    resizeTo(900);
    choose("de");
    const auto *more = find<QToolButton>("moreButton");
    ASSERT_TRUE(more);
    EXPECT_EQ(more->toolTip(), QStringLiteral("Mehr"));
    EXPECT_EQ(more->accessibleName(), QStringLiteral("Mehr"));
    QStringList entries;
    for (const QAction *action : more->menu()->actions())
        entries << action->text();
    // The separator is an action as well, with an empty text, and so takes up index 5.
    EXPECT_EQ(entries.mid(0, 6),
              (QStringList{QStringLiteral("Beispiel laden"), QStringLiteral("Neue Rechnung"),
                           QString::fromUtf8("Auf diesem Gerät speichern"), QStringLiteral("Gespeicherte Rechnungen"),
                           QStringLiteral("Dokumente"), QString()})); // then a separator
    // Five entries, the separator and the twelve that the wide menu shows make 18. Every index
    // below depends on this count, so a new entry shifts them.
    EXPECT_EQ(entries.size(), 18);
    EXPECT_EQ(entries[6], QStringLiteral("Rechnung ausstellen\u2026"));
    EXPECT_EQ(entries[7], QStringLiteral("Drucken\u2026"));
    EXPECT_EQ(entries[8], QStringLiteral("Per E-Mail senden\u2026"));
    // Only asks that the entry is no longer English; the exact German wording is left open here.
    EXPECT_NE(entries[9], QStringLiteral("Save as file\u2026"));
    // The rest of the window's shortcuts, each with its keys.
    EXPECT_EQ(entries.mid(13), (QStringList{QStringLiteral("PDF exportieren"), QStringLiteral("R\u00fcckg\u00e4ngig"),
                                            QStringLiteral("Wiederholen"), QStringLiteral("Tastenk\u00fcrzel"),
                                            QStringLiteral("Beenden")}));
    // Taken from the same action list as the texts, so an index means the same entry in both.
    const QList<QAction *> actions = more->menu()->actions();
    EXPECT_EQ(actions[7]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    EXPECT_EQ(actions[8]->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    EXPECT_EQ(actions[13]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    EXPECT_EQ(actions[15]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Y));
    EXPECT_EQ(actions[16]->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(actions[17]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(find<QLabel>("appTitle")->text(), QStringLiteral("Fennick"));
    EXPECT_EQ(find<QLabel>("appMaker")->text(), QStringLiteral("von belrino"));
    EXPECT_EQ(find<QToolButton>("languagePicker")->toolTip(), QStringLiteral("Sprache"));
    EXPECT_EQ(find<QLabel>("statusLine")->text(),
              QString::fromUtf8("Alles wird beim Tippen auf diesem Gerät gespeichert."));

    // Wide again, because the action buttons with their tooltips belong to the wide arrangement.
    resizeTo(1200);
    // The shortcut as the platform writes it in German.
    EXPECT_EQ(find<QToolButton>("action-Save")->toolTip(),
              QStringLiteral("Speichern (") + QKeySequence(Qt::CTRL | Qt::Key_S).toString(QKeySequence::NativeText) +
                  QLatin1Char(')'));
    EXPECT_EQ(find<QLabel>("appTitle")->text(), QStringLiteral("Fennick"));
}

TEST_F(HomeScreenTest, ArabicMirrorsTheWindow)
{
    resizeTo(1280);
    choose("ar");
    EXPECT_EQ(root->window()->layoutDirection(), Qt::RightToLeft);
    const QWidget *window = root->window();
    const QWidget *title = find<QWidget>("titleBadge");
    const QWidget *form = find<QWidget>("invoiceForm");
    const QWidget *preview = find<QWidget>("previewPanel");
    // mapTo gives the left edge in window coordinates, so the badge must start beyond 640 of the
    // 1280 pixels. The form and preview are compared the same way, which needs the wide
    // arrangement with both side by side.
    EXPECT_GT(title->mapTo(window, QPoint(0, 0)).x(), window->width() / 2);
    EXPECT_GT(form->mapTo(window, QPoint(0, 0)).x(), preview->mapTo(window, QPoint(0, 0)).x());
    // The English status line is mirrored with the rest.
    EXPECT_TRUE(find<QLabel>("statusLine")->alignment() & Qt::AlignRight);
    // Going back proves the mirroring is undone and not just applied once.
    choose("en");
    EXPECT_EQ(root->window()->layoutDirection(), Qt::LeftToRight);
    EXPECT_LT(find<QWidget>("titleBadge")->mapTo(window, QPoint(0, 0)).x(), window->width() / 2);
    EXPECT_TRUE(find<QLabel>("statusLine")->alignment() & Qt::AlignLeft);
}

TEST_F(HomeScreenTest, LanguageChoiceRetranslatesInPlaceAndIsStored)
{
    resizeTo(1280);
    // Kept only to compare its address later: a screen rebuilt from scratch would fail that check
    // even if it looked the same.
    const QWidget *before = home();
    auto *discount = find<QWidget>("fieldDiscount")->findChild<QLineEdit *>();
    discount->setFocus();
    // The decimal comma is deliberate: the text must come through the language change exactly as
    // typed, not reformatted.
    QTest::keyClicks(discount, QStringLiteral("12,5"));
    auto *picker = find<QToolButton>("languagePicker");
    ASSERT_TRUE(picker && picker->isVisible());
    QStringList names;
    QString checked;
    for (const QAction *action : picker->menu()->actions()) {
        names << action->text();
        if (action->isChecked())
            checked = action->text();
    }
    ASSERT_EQ(names.size(), 17);
    EXPECT_EQ(names.first(), QStringLiteral("English"));
    EXPECT_EQ(names.last(), QString::fromUtf8("中文"));
    EXPECT_EQ(checked, QStringLiteral("English"));

    picker->menu()->actions().at(5)->trigger(); // Français
    // Triggering the entry gives no coroutine to wait on, so the language is polled. The result is
    // not checked here because the next line fails with the actual language if the wait runs out.
    test::eventually([&] { return translator.currentLanguage() == QStringLiteral("fr"); });
    EXPECT_EQ(translator.currentLanguage().toStdString(), "fr");
    QApplication::processEvents();
    // The same screen, retranslated: the typing and the focus stay.
    EXPECT_EQ(home(), before);
    EXPECT_EQ(discount->text(), QStringLiteral("12,5"));
    EXPECT_EQ(QApplication::focusWidget(), discount);
    EXPECT_EQ(settings.values[Translator::settingsKey], QStringLiteral("fr"));
    EXPECT_EQ(find<QLabel>("formHeading")->text(), QString::fromUtf8("Des factures d’aspect professionnel"));
    EXPECT_EQ(find<QWidget>("fieldDiscount")->findChild<QLabel *>()->text(), translator.tr("Discount %"));
    EXPECT_EQ(find<QPushButton>("formExportButton")->text(), translator.tr("Export PDF"));
    // Guards the comparison above it: if the table had no French entry, both sides would be the
    // English text and prove nothing.
    EXPECT_NE(translator.tr("Export PDF"), QStringLiteral("Export PDF"));

    // A transient message survives the rebuild.
    root->window()->messages()->showMessage(QStringLiteral("PDF enregistré."));
    // The message was said in French and must stay so in German, as it is a finished statement and
    // not a label.
    choose("de");
    EXPECT_EQ(root->window()->messages()->text(), QStringLiteral("PDF enregistré."));
}

TEST_F(HomeScreenTest, StatusAndBannerFollowTheWorkspace)
{
    resizeTo(1280);
    workspace.addItem();
    // Read without settling, so the status has to change within addItem itself.
    EXPECT_EQ(find<QLabel>("statusLine")->text(), QStringLiteral("Saving\u2026"));
    // Fills the document to its limit of 50 directly; the next addItem would be the 51st row and
    // is answered with the banner.
    workspace.document().items.assign(50, LineItem{});
    workspace.addItem();
    const QWidget *banner = find<QWidget>("messageBanner");
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(find<QLabel>("messageBannerText")->text(), QStringLiteral("Maximum 50 line items per invoice."));
    // Any later edit takes the banner down, again without waiting for events.
    workspace.markEdited();
    EXPECT_FALSE(banner->isVisible());
}
