// The register's paths through the real window: issuing from the menu (and
// the form's word about the copy an edit makes), searching the documents
// screen as one types, recording a part payment in its dialog, and exporting
// the view as CSV through Qt's own file dialog.
#include "FakeSettings.h"
#include "ShownDialog.h"
#include "TestClock.h"
#include "TestEnvironment.h"
#include "core/DocumentJson.h"
#include "core/FixedClock.h"
#include "core/Money.h"
#include "core/SampleDocument.h"
#include "editor/FormTextField.h"
#include "kit/TransientMessageBar.h"
#include "kit/Translator.h"
#include "register/DocumentStatus.h"
#include "register/RegisterCsv.h"
#include "shell/ApplicationRoot.h"
#include "shell/DocumentsScreen.h"
#include "shell/MainWindow.h"
#include "shell/RegisterTableModel.h"
#include "workspace/FontAssets.h"
#include "workspace/RestoreState.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace fennick;
using test::eventually;
namespace fs = std::filesystem;

namespace {
// Drives the window over a register stored in a data folder wiped for each test. Tests put
// documents in through the workspace, or by typing and clicking, then work the documents screen,
// its dialogs and the menu. The outcome is read in two places: what the user sees (table cells,
// message bar, labels) and what the workspace and its register hold. Saving and issuing can finish
// later than the click, so their results are polled. The clock stands still unless a test moves
// it, and entry ids are made from it, so it has to be advanced between two new entries.
class RegisterPathsTest : public ::testing::Test
{
protected:
    FixedClock clock{test::pinnedNow()};
    test::FakeSettings settings;
    Translator translator{&settings};
    // Made in SetUp and not with the fixture's other members, because the old data folder has to
    // go first.
    std::unique_ptr<Workspace> workspace;
    std::unique_ptr<ApplicationRoot> root;

    void SetUp() override
    {
        // Each test starts on a data folder of its own.
        fs::remove_all(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString());
        // The order matters: a workspace on the empty folder, then the language, then the restored
        // state, and the window last, so that it opens on a workspace that is ready.
        workspace = std::make_unique<Workspace>(DocumentProfile::invoice(), clock, loadFontAssets);
        QCoro::waitFor(translator.restoreLanguage());
        QCoro::waitFor(restoreState(*workspace));
        // Without a register none of these tests could show anything, so they stop here.
        ASSERT_TRUE(workspace->documentRegister().isAvailable());
        root = std::make_unique<ApplicationRoot>(*workspace, translator);
        root->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(root->window()));
    }
    void TearDown() override
    {
        // The window is built on the workspace and must go first.
        root.reset();
        workspace.reset();
    }
    // Searches the whole window by object name and type. Null when there is no such widget, so
    // callers check before use.
    template<typename T>
    T *find(const char *name) const
    {
        return root->window()->findChild<T *>(QString::fromLatin1(name));
    }
    // Puts a one-row draft into the register without using the form.
    void saveDocument(const std::string &client, const std::string &item)
    {
        workspace->newDocument();
        workspace->document().clientName = client;
        workspace->document().items = {LineItem{.description = item, .qty = 1, .rate = 100}};
        // The fields above are written straight into the document, so the workspace has to be told
        // that it changed.
        workspace->markEdited();
        // Gives each saved entry an id of its own and a later time than the one before.
        clock.advance(std::chrono::seconds(1));
        ASSERT_TRUE(QCoro::waitFor(workspace->saveToList(true)));
    }
    // Ctrl+L, as a user opens the documents screen.
    DocumentsScreen *openDocuments()
    {
        // A shortcut reaches just an active window.
        root->window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(root->window()));
        test::asUser([&] { QTest::keyClick(root->window(), Qt::Key_L, Qt::ControlModifier); });
        DocumentsScreen *screen = nullptr;
        // The lambda keeps the last pointer it found. If the wait runs out, the caller gets null,
        // or a screen that is not visible yet.
        eventually([&] { return (screen = find<DocumentsScreen>("documentsScreen")) && screen->isVisible(); });
        return screen;
    }
    // Adds to what the field holds, since nothing is selected or cleared here. Callers that want
    // to replace the text do that first.
    static void typeInto(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        test::asUser([&] { QTest::keyClicks(field, text); });
    }
    // Clicks the middle of the row's first cell. visualRect counts in the viewport's coordinates,
    // so the click goes to the viewport and not to the table.
    static void chooseRow(QTableView *table, int row)
    {
        const QRect cell = table->visualRect(table->model()->index(row, 0));
        test::asUser([&] { QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center()); });
    }
    static QString cell(QTableView *table, int row, RegisterColumn column)
    {
        return table->model()->index(row, int(column)).data().toString();
    }
    // Empty while the bar is hidden, whatever text it still holds.
    QString message() const
    {
        const TransientMessageBar *bar = root->window()->messages();
        return bar->isVisible() ? bar->text() : QString();
    }
    // Found by its accessible name, which is the English one, and looked up afresh on each call.
    // Null when the form has no such field.
    QLineEdit *clientField() const
    {
        for (QLineEdit *edit : root->window()->findChildren<QLineEdit *>())
            if (edit->accessibleName() == QStringLiteral("Client name"))
                return edit;
        return nullptr;
    }
    // The key goes to whichever widget has the focus, as it would from a keyboard, so some widget
    // must have it. Ctrl is held unless told otherwise.
    void pressKeys(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        root->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(root->window()));
        test::asUser([&] { QTest::keyClick(QApplication::focusWidget(), key, modifiers); });
    }
    // Ctrl+H, then a button of the saved sheet's first card.
    void clickInSavedSheet(const char *button)
    {
        pressKeys(Qt::Key_H);
        QToolButton *found = nullptr;
        // The sheet takes a moment to open, and a button that is found but hidden cannot be
        // clicked.
        ASSERT_TRUE(eventually([&] { return (found = find<QToolButton>(button)) && found->isVisible(); }));
        test::asUser([found] { QTest::mouseClick(found, Qt::LeftButton); });
    }
    // Compares the whole client name, so "Typed client 1" is counted apart from the other drafts.
    std::size_t rowsWithClient(const QString &client) const
    {
        const auto &rows = workspace->documentRegister().rows();
        return std::size_t(std::count_if(rows.begin(), rows.end(),
                                         [&](const RegisterRow &row) { return row.client == client.toStdString(); }));
    }
};

// Stands at the end of the status line, where other words may come before it, and alone in the
// message bar.
const QString keptSentence = QStringLiteral("The previous draft is in your saved documents.");
} // namespace

// Runs the same round for five ways of replacing the document: type a name, replace, find the
// draft in the register, undo. After the undo the typed draft is back, and the next round types
// over it.
TEST_F(RegisterPathsTest, EveryReplacementKeepsTheTypedDraftAndUndoBringsItBack)
{
    saveDocument("Saved client", "Saved work"); // for the saved sheet's Open and Duplicate
    const fs::path dropped = test::testHome() / "dropped.fennick";
    {
        // The client name differs from the typed ones, so the check after the drop can tell that
        // the file's document has come in.
        InvoiceDocument doc = sampleDocument(clock);
        doc.clientName = "From a file";
        std::ofstream(dropped) << toJsonText(documentToJson(doc));
    }
    const auto drop = [&] {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropped.string()))});
        QWidget *window = root->window();
        QDragEnterEvent enter(window->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        QDropEvent event(window->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &event);
    };
    // Each entry has to end with another document in the form, whose client is not the typed one.
    const std::vector<std::pair<const char *, std::function<void()>>> replacements = {
        {"Ctrl+N", [&] { pressKeys(Qt::Key_N); }},
        {"Load sample", [&] { QTest::mouseClick(find<QToolButton>("action-Sample"), Qt::LeftButton); }},
        {"a dropped file", drop},
        {"Open in the saved sheet", [&] { clickInSavedSheet("savedOpen"); }},
        {"Duplicate in the saved sheet", [&] { clickInSavedSheet("savedDuplicate"); }},
    };
    int n = 0;
    for (const auto &[name, replace] : replacements) {
        SCOPED_TRACE(name);
        // A new name in each round, "Typed client 1" to "Typed client 5", so the count of kept
        // rows below concerns this round alone.
        const QString typed = QStringLiteral("Typed client %1").arg(++n);
        QLineEdit *client = clientField();
        ASSERT_TRUE(client);
        client->setFocus();
        // Typing then replaces the old name instead of adding to it.
        client->selectAll();
        test::asUser([&] { QTest::keyClicks(client, typed); });
        // If the keys had not reached the document, there would be no draft to keep and the rest
        // would prove nothing.
        ASSERT_EQ(workspace->document().clientName, typed.toStdString());
        replace();
        ASSERT_TRUE(eventually([&] { return workspace->status().endsWith(keptSentence); }))
            << workspace->status().toStdString();
        EXPECT_EQ(message(), keptSentence); // the message bar, with its Undo, as well
        EXPECT_NE(workspace->document().clientName, typed.toStdString());
        // Exactly one: the draft is kept, and not twice. The row may be written after the status
        // has changed, so it is waited for.
        ASSERT_TRUE(eventually([&] { return rowsWithClient(typed) == 1; }));

        pressKeys(Qt::Key_Z);
        // The field is looked up again and the pointer from before the replacement is not used.
        ASSERT_TRUE(eventually([&] { return clientField()->text() == typed; }));
        EXPECT_EQ(workspace->document().clientName, typed.toStdString());
    }

    // What is kept already, and a draft nobody typed into, are not kept again.
    const std::size_t rows = workspace->documentRegister().rows().size();
    // The first Ctrl+N replaces the fifth typed draft, which the undo brought back and the
    // register already has. The second replaces the empty document that the first one made.
    pressKeys(Qt::Key_N);
    EXPECT_FALSE(workspace->status().contains(keptSentence)) << workspace->status().toStdString();
    pressKeys(Qt::Key_N);
    EXPECT_FALSE(workspace->status().contains(keptSentence)) << workspace->status().toStdString();
    // Lets work that is still queued run, so that a row added late would be counted below.
    QApplication::processEvents();
    EXPECT_EQ(workspace->documentRegister().rows().size(), rows);
}

// Follows one invoice from draft to issued, then shows that editing it leaves the issued entry
// alone and goes on in a new draft.
TEST_F(RegisterPathsTest, IssueFromTheMenuThenAnEditGoesIntoACopy)
{
    workspace->loadSample();
    auto *more = find<QToolButton>("moreButton");
    ASSERT_TRUE(more);
    // The action is taken from the menu by its object name and triggered, so the menu itself need
    // not open.
    QAction *issue = more->menu()->findChild<QAction *>(QStringLiteral("menu-IssueInvoice"));
    ASSERT_TRUE(issue);
    test::asUser([issue] { issue->trigger(); });
    ASSERT_TRUE(eventually([&] {
        return message() == QStringLiteral("Invoice issued: its PDF is kept in the register.");
    })) << message().toStdString()
        << " / " << workspace->status().toStdString();
    // Noted now, because the copy made further down has no id and the issued entry could not be
    // found from it.
    const std::string id = *workspace->currentId();
    EXPECT_EQ(workspace->documentRegister().row(id)->state, RegisterState::issued);
    auto *note = find<QLabel>("issuedNote");
    ASSERT_TRUE(note);
    ASSERT_TRUE(eventually([&] { return note->isVisible(); }));
    EXPECT_TRUE(note->text().startsWith(QStringLiteral("Issued on "))) << note->text().toStdString();

    // Typing into the issued invoice's client name makes the copy.
    const QString client = QString::fromStdString(workspace->document().clientName);
    // The field is recognised by its content: visible, and holding the client's name. Should
    // several match, the last one is taken.
    QLineEdit *clientField = nullptr;
    for (QLineEdit *field : root->window()->findChildren<QLineEdit *>())
        if (field->text() == client && field->isVisible())
            clientField = field;
    ASSERT_TRUE(clientField);
    // One character is enough to start the copy.
    typeInto(clientField, QStringLiteral("!"));
    ASSERT_TRUE(eventually([&] {
        return note->text().startsWith(QStringLiteral("A copy of the issued invoice INV-0042"));
    })) << note->text().toStdString();
    // The copy takes the next number, 0043 after 0042, and has no entry in the register until it
    // is saved.
    EXPECT_EQ(workspace->document().invoiceNumber, "INV-0043");
    EXPECT_EQ(workspace->currentId(), std::nullopt);
    // The "!" went into the copy, so the entry still has the name without it.
    EXPECT_EQ(workspace->documentRegister().row(id)->client, client.toStdString()) << "the issued one stays";
}

// Row counts are read straight after typing, without waiting, so the filter must have been applied
// by the time the key events return.
TEST_F(RegisterPathsTest, TheDocumentsScreenSearchesAsOneTypes)
{
    saveDocument("Acme Ltd", "Design work");
    saveDocument("Büro Nord", "Hosting");
    saveDocument("Zeta", "Design review");
    DocumentsScreen *screen = openDocuments();
    ASSERT_TRUE(screen);
    auto *table = screen->findChild<QTableView *>(QStringLiteral("documentTable"));
    auto *search = screen->findChild<QLineEdit *>(QStringLiteral("documentSearch"));
    ASSERT_TRUE(table && search);
    EXPECT_EQ(table->model()->rowCount(), 3);
    // saveDocument moves the clock on each time, which makes Zeta the latest.
    EXPECT_EQ(cell(table, 0, RegisterColumn::client), QStringLiteral("Zeta")) << "newest first";
    // Found in the item texts "Design work" and "Design review"; "Hosting" does not have it.
    typeInto(search, QStringLiteral("desi"));
    EXPECT_EQ(table->model()->rowCount(), 2);
    // The field now reads "design ac". Each word has to be found, but not in the same place:
    // "design" is in the item and "ac" in the client Acme. Zeta has the first word and not the
    // second.
    typeInto(search, QStringLiteral("gn ac"));
    ASSERT_EQ(table->model()->rowCount(), 1);
    EXPECT_EQ(cell(table, 0, RegisterColumn::client), QStringLiteral("Acme Ltd"));
    search->clear();
    // Upper case finds "Büro" too, so case is ignored for letters outside ASCII as well.
    typeInto(search, QStringLiteral("BÜRO"));
    ASSERT_EQ(table->model()->rowCount(), 1);
    EXPECT_EQ(cell(table, 0, RegisterColumn::client), QStringLiteral("Büro Nord"));
    // The field reads "BÜROx", which nothing matches, and the label for an empty list takes over.
    typeInto(search, QStringLiteral("x"));
    EXPECT_EQ(table->model()->rowCount(), 0);
    EXPECT_TRUE(screen->findChild<QLabel *>(QStringLiteral("documentsEmpty"))->isVisible());
}

// Pays 100 of an issued invoice and checks the row's status and the total under the table.
TEST_F(RegisterPathsTest, APartPaymentShowsPartlyPaidAndTheOutstandingTotal)
{
    workspace->loadSample();
    // Issued directly through the workspace; the way through the menu has its own test.
    ASSERT_TRUE(QCoro::waitFor(workspace->issueCurrent()));
    // A copy of the row from before the payment, from which the expected amounts are worked out.
    const RegisterRow issued = *workspace->documentRegister().row(*workspace->currentId());
    DocumentsScreen *screen = openDocuments();
    ASSERT_TRUE(screen);
    auto *table = screen->findChild<QTableView *>(QStringLiteral("documentTable"));
    // The sample is the one entry in this register, so it is row 0.
    chooseRow(table, 0);
    auto *pay = screen->findChild<QPushButton *>(QStringLiteral("documentRecordPayment"));
    ASSERT_TRUE(pay->isEnabled());
    test::asUser([pay] { pay->click(); });
    auto *dialog = test::shownDialog<QDialog>(QStringLiteral("paymentDialog"));
    ASSERT_TRUE(dialog);
    auto *amount = dialog->findChild<QLineEdit *>(QStringLiteral("paymentAmount"));
    // The dialog opens with the whole gross amount, as nothing has been paid yet.
    EXPECT_EQ(amount->text().toStdString(), minorUnitsText(issued.gross, issued.digits)) << "what is outstanding";
    // Selected so that the 100 replaces the proposed amount.
    amount->selectAll();
    typeInto(amount, QStringLiteral("100"));
    ASSERT_TRUE(test::clickDialogButton(dialog, QDialogButtonBox::AcceptRole));
    ASSERT_TRUE(eventually([&] { return cell(table, 0, RegisterColumn::status) == QStringLiteral("Partly paid"); }))
        << cell(table, 0, RegisterColumn::status).toStdString();
    EXPECT_EQ(message(), QStringLiteral("Payment recorded."));
    const QString totals = screen->findChild<QLabel *>(QStringLiteral("documentTotals"))->text();
    // The 100 typed are 10000 minor units in a currency with two decimals. A gross of 250000 would
    // leave 240000, shown as 2400.00.
    const QString outstanding =
        QString::fromStdString(formatMoney(issued.currency, double(issued.gross - 10000) / 100));
    EXPECT_TRUE(totals.contains(QStringLiteral("outstanding ") + outstanding)) << totals.toStdString();
}

// Two documents are saved and the search leaves one in view. The file must hold that one alone.
TEST_F(RegisterPathsTest, ExportCsvWritesTheFilteredViewThroughTheFileDialog)
{
    saveDocument("Acme Ltd", "Design work");
    saveDocument("Zeta", "Hosting");
    DocumentsScreen *screen = openDocuments();
    ASSERT_TRUE(screen);
    typeInto(screen->findChild<QLineEdit *>(QStringLiteral("documentSearch")), QStringLiteral("zeta"));
    auto *csv = screen->findChild<QPushButton *>(QStringLiteral("documentExportCsv"));
    test::asUser([csv] { csv->click(); });
    auto *dialog = test::shownDialog<QFileDialog>();
    ASSERT_TRUE(dialog);
    // The name typed below has no ending, so this suffix turns "view" into "view.csv".
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("csv"));
    const fs::path target = test::testHome() / "view";
    // A file left from an earlier run could make the dialog ask about overwriting, or be read
    // below as if it were new.
    fs::remove(fs::path(target.string() + ".csv"));
    ASSERT_TRUE(test::typeFileName(dialog, QString::fromStdString(target.string())));
    ASSERT_TRUE(test::clickDialogButton(dialog, QDialogButtonBox::AcceptRole));
    ASSERT_TRUE(eventually([&] { return message() == QStringLiteral("CSV saved."); })) << message().toStdString();
    const std::string written = test::readFileBytes(target.string() + ".csv");
    const auto &rows = workspace->documentRegister().rows();
    // The expected text is made from the same rows and the model's list of those shown, with the
    // pinned day as today, so the file has to agree with the view byte for byte.
    EXPECT_EQ(written, registerCsv(rows, screen->model()->view().shown, test::pinnedToday));
    // Records end in CR LF, and the row after the header starts with its document number.
    EXPECT_NE(written.find("\r\nINV-"), std::string::npos);
    // Each line ends in a line feed, so an export of both documents would give three.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 2) << "the header and the one row in view";
    EXPECT_NE(written.find(",Zeta,"), std::string::npos) << written;
}

// Credit two rows of an issued invoice (one of them in part) from the
// documents screen, issue the credit note, and see each linked to the other.
TEST_F(RegisterPathsTest, CreditTwoRowsOfAnIssuedInvoiceAndSeeBothLinked)
{
    workspace->loadSample();
    // The third row, index 2, is used below.
    ASSERT_GE(workspace->document().items.size(), 3u);
    // A copy, because the workspace's document turns into the credit note later and its rows are
    // compared with these.
    const InvoiceDocument invoice = workspace->document();
    // The pointer is kept, as the same menu action issues the credit note further down.
    QAction *issue = find<QToolButton>("moreButton")->menu()->findChild<QAction *>(QStringLiteral("menu-IssueInvoice"));
    ASSERT_TRUE(issue);
    test::asUser([issue] { issue->trigger(); });
    // An id alone does not mean that issuing is done; the workspace must have finished its work
    // too.
    ASSERT_TRUE(eventually([&] { return workspace->currentId() && !workspace->busy(); }));
    const std::string invoiceId = *workspace->currentId();
    ASSERT_TRUE(
        eventually([&] { return workspace->documentRegister().row(invoiceId)->state == RegisterState::issued; }));

    DocumentsScreen *screen = openDocuments();
    ASSERT_TRUE(screen);
    auto *table = screen->findChild<QTableView *>(QStringLiteral("documentTable"));
    // The table row depends on sorting and search, so it is looked up from the entry's id.
    chooseRow(table, screen->model()->rowOf(invoiceId));
    auto *credit = screen->findChild<QPushButton *>(QStringLiteral("documentCredit"));
    ASSERT_TRUE(credit->isEnabled());
    test::asUser([credit] { credit->click(); });
    auto *dialog = test::shownDialog<QDialog>(QStringLiteral("creditDialog"));
    ASSERT_TRUE(dialog);
    // The second row is not credited, two of the third's six hours are.
    auto *second = dialog->findChild<QCheckBox *>(QStringLiteral("creditRow1"));
    ASSERT_TRUE(second);
    // The names count from 0, so creditRow1 is the second row. The box starts ticked and this
    // click clears it.
    test::asUser([second] { second->click(); });
    auto *thirdQty = dialog->findChild<QDoubleSpinBox *>(QStringLiteral("creditQty2"));
    ASSERT_TRUE(thirdQty);
    thirdQty->setFocus();
    test::asUser([&] {
        // Without the selection the 2 would be added to the quantity already there.
        thirdQty->selectAll();
        QTest::keyClicks(thirdQty, QStringLiteral("2"));
    });
    // The screen goes once the draft is made (and deletes itself).
    const QPointer<DocumentsScreen> shown(screen);
    ASSERT_TRUE(test::clickDialogButton(dialog, QDialogButtonBox::AcceptRole));
    ASSERT_TRUE(eventually([&] { return isCreditNote(workspace->document()); }));
    // The QPointer becomes null when the screen is deleted, so a screen that is gone and one that
    // is just hidden both count.
    EXPECT_TRUE(eventually([&] { return !shown || !shown->isVisible(); }));
    // A reference to the live document, good for the checks that follow but not kept for later.
    const InvoiceDocument &note = workspace->document();
    // Credit notes have a number series of their own, which begins here.
    EXPECT_EQ(note.invoiceNumber, "CN-0001");
    EXPECT_EQ(note.precedingInvoiceNumber, invoice.invoiceNumber);
    EXPECT_EQ(note.precedingInvoiceDate, invoice.issueDate);
    // Row one whole and row three in part. The unticked second row is left out, so the note's
    // index 1 is the invoice's index 2.
    ASSERT_EQ(note.items.size(), 2u);
    EXPECT_EQ(note.items[0], invoice.items[0]);
    EXPECT_EQ(note.items[1].description, invoice.items[2].description);
    EXPECT_EQ(note.items[1].qty, 2);

    // Issuing the credit note marks the invoice credited. (Its entry's id
    // is made from the clock.)
    clock.advance(std::chrono::seconds(1));
    test::asUser([issue] { issue->trigger(); });
    // The id must differ from the invoice's, or the invoice, which is already issued, could
    // satisfy this wait.
    ASSERT_TRUE(eventually([&] {
        return workspace->currentId() && *workspace->currentId() != invoiceId && !workspace->busy() &&
               workspace->documentRegister().row(*workspace->currentId())->state == RegisterState::issued;
    })) << workspace->status().toStdString();
    // Said of what was issued.
    EXPECT_TRUE(eventually([&] {
        return message() == QStringLiteral("Credit note issued: its PDF is kept in the register.");
    })) << message().toStdString();
    const std::string noteId = *workspace->currentId();
    // The earlier screen closed when the draft was made, so both the screen and its table are
    // fetched again.
    screen = openDocuments();
    ASSERT_TRUE(screen);
    table = screen->findChild<QTableView *>(QStringLiteral("documentTable"));
    const int invoiceRow = screen->model()->rowOf(invoiceId);
    const int noteRow = screen->model()->rowOf(noteId);
    // A negative row would mean that the entry is not in view, and the cells read below would be
    // empty.
    ASSERT_GE(invoiceRow, 0);
    ASSERT_GE(noteRow, 0);
    // The link is shown from both sides: the invoice names the note and the note names the
    // invoice. The status changes on the invoice, while the note itself is just issued.
    EXPECT_EQ(cell(table, invoiceRow, RegisterColumn::status), QStringLiteral("Credited"));
    EXPECT_EQ(cell(table, invoiceRow, RegisterColumn::link), QStringLiteral("Credited by CN-0001"));
    EXPECT_EQ(cell(table, noteRow, RegisterColumn::link),
              QStringLiteral("Credits ") + QString::fromStdString(invoice.invoiceNumber));
    EXPECT_EQ(cell(table, noteRow, RegisterColumn::status), QStringLiteral("Issued"));
    // A credit note is no invoice to credit or correct.
    chooseRow(table, noteRow);
    EXPECT_FALSE(screen->findChild<QPushButton *>(QStringLiteral("documentCredit"))->isEnabled());
    EXPECT_FALSE(screen->findChild<QPushButton *>(QStringLiteral("documentCorrect"))->isEnabled());

    // Crediting the invoice again offers only what is left: not the first
    // row, the second whole, four of the third's six hours.
    chooseRow(table, invoiceRow);
    auto *again = screen->findChild<QPushButton *>(QStringLiteral("documentCredit"));
    ASSERT_TRUE(again->isEnabled());
    test::asUser([again] { again->click(); });
    auto *left = test::shownDialog<QDialog>(QStringLiteral("creditDialog"));
    ASSERT_TRUE(left);
    // A row credited in full is not offered again. The others keep the invoice's own numbering, so
    // the second is still 1 and the third still 2.
    EXPECT_FALSE(left->findChild<QCheckBox *>(QStringLiteral("creditRow0")));
    ASSERT_TRUE(left->findChild<QDoubleSpinBox *>(QStringLiteral("creditQty1")));
    EXPECT_EQ(left->findChild<QDoubleSpinBox *>(QStringLiteral("creditQty1"))->maximum(), invoice.items[1].qty);
    ASSERT_TRUE(left->findChild<QDoubleSpinBox *>(QStringLiteral("creditQty2")));
    // Six hours less the two credited leaves four as the most that can be entered.
    EXPECT_EQ(left->findChild<QDoubleSpinBox *>(QStringLiteral("creditQty2"))->maximum(), invoice.items[2].qty - 2);
    // Turned down, so no second credit note is begun.
    EXPECT_TRUE(test::clickDialogButton(left, QDialogButtonBox::RejectRole));
}

// Correct an issued invoice from the documents screen: the form shows the
// corrective invoice citing it; issued, each names the other.
TEST_F(RegisterPathsTest, CorrectAnIssuedInvoiceAndSeeBothLinked)
{
    workspace->loadSample();
    ASSERT_TRUE(QCoro::waitFor(workspace->issueCurrent()));
    // Id and number are noted now, since the corrective invoice takes the place of this document
    // in the workspace.
    const std::string invoiceId = *workspace->currentId();
    const std::string number = workspace->document().invoiceNumber;
    DocumentsScreen *screen = openDocuments();
    ASSERT_TRUE(screen);
    auto *table = screen->findChild<QTableView *>(QStringLiteral("documentTable"));
    chooseRow(table, screen->model()->rowOf(invoiceId));
    auto *correct = screen->findChild<QPushButton *>(QStringLiteral("documentCorrect"));
    ASSERT_TRUE(correct->isEnabled());
    test::asUser([correct] { correct->click(); });
    ASSERT_TRUE(eventually([&] { return isCorrectiveInvoice(workspace->document()); }));
    // The part of the form that cites an earlier invoice. It is found by this name for a
    // corrective invoice as well as for a credit note.
    auto *cited = find<QWidget>("creditedInvoice");
    ASSERT_TRUE(cited);
    // The document changes first and the form follows, so visibility is waited for.
    ASSERT_TRUE(eventually([&] { return cited->isVisible(); }));
    auto *citedNumber = cited->findChild<FormTextField *>(QStringLiteral("fieldPrecedingInvoiceNumber"));
    ASSERT_TRUE(citedNumber);
    EXPECT_EQ(citedNumber->text().toStdString(), number);

    clock.advance(std::chrono::seconds(1)); // the entry's id is made from the clock
    ASSERT_TRUE(QCoro::waitFor(workspace->issueCurrent())) << workspace->status().toStdString();
    // Read after issuing, so it is the number the register's links have to show.
    const std::string corrective = workspace->document().invoiceNumber;
    screen = openDocuments();
    ASSERT_TRUE(screen);
    table = screen->findChild<QTableView *>(QStringLiteral("documentTable"));
    const int invoiceRow = screen->model()->rowOf(invoiceId);
    // The workspace now stands on the corrective invoice, so the current id is that one's and not
    // the first invoice's.
    const int correctiveRow = screen->model()->rowOf(*workspace->currentId());
    EXPECT_EQ(cell(table, invoiceRow, RegisterColumn::status), QStringLiteral("Corrected"));
    EXPECT_EQ(cell(table, invoiceRow, RegisterColumn::link),
              QStringLiteral("Corrected by ") + QString::fromStdString(corrective));
    EXPECT_EQ(cell(table, correctiveRow, RegisterColumn::link),
              QStringLiteral("Corrects ") + QString::fromStdString(number));
    // The first invoice is chosen again because the button follows the selected row.
    chooseRow(table, invoiceRow);
    EXPECT_FALSE(screen->findChild<QPushButton *>(QStringLiteral("documentCorrect"))->isEnabled()) << "corrected once";
}
