// The real form, typed into offscreen.
#include "editor/InvoiceForm.h"
#include "AwaitTask.h"
#include "Eventually.h"
#include "core/DocumentJson.h"
#include "core/FixedClock.h"
#include "core/Money.h"
#include "core/Validation.h"
#include "editor/DateField.h"
#include "editor/FormTextField.h"
#include "editor/LineItemRow.h"
#include "editor/SectionCard.h"
#include "editor/SegmentedChoice.h"
#include "kit/Theme.h"
#include "kit/TransientMessageBar.h"
#include "kit/Translator.h"
#include "preview/PdfExporter.h"
#include "workspace/FontAssets.h"
#include "workspace/Workspace.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>
#include <QTextLayout>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace fennick;

namespace {
// Drives a real InvoiceForm offscreen with synthetic keys, clicks and events, then compares the
// widgets, the document held by the Workspace, and what is made from it, such as the draft file
// and the preview PDF. The fixture sets up a fresh workspace, window and form for a test, and its
// helpers find an input by its accessible name, type into it and run the event loop. A test that
// writes to workspace.document() directly then calls markStructureChanged() so that the form reads
// it again. Quick reactions are covered by settle(); drafts, previews and exports are waited for
// separately. The date picker override, the application's style sheet and the default locale
// belong to the process, not to the fixture.
class InvoiceFormTest : public ::testing::Test
{
protected:
    // Members are initialised in the order they are declared, and later ones use earlier ones: the
    // workspace needs the clock, the message bar needs the window, and the exporter needs the
    // workspace, the translator and the message bar. Reordering them would hand over objects that
    // are not constructed yet.
    FixedClock clock{std::chrono::system_clock::now()};
    Translator translator{nullptr};
    Workspace workspace{DocumentProfile::invoice(), clock, loadFontAssets};
    Theme theme = Theme::light();
    // Declared below the workspace, the translator and the theme, so it is destroyed before them.
    // Its destructor deletes its child widgets, which therefore go while the objects they were
    // given are still alive.
    QWidget window;
    // A bare pointer with no delete: the window is passed as the parent, as it is for the form in
    // SetUp, and a Qt parent deletes its children.
    TransientMessageBar *messages = new TransientMessageBar(&window);
    PdfExporter exporter{workspace, translator, messages};
    InvoiceForm *form = nullptr;

    // The window has no layout, so the form is given its size by hand. Showing the window matters
    // beyond drawing: isVisible() is false for a widget whose window is not shown, and input()
    // passes over fields that are not visible. Without show() the lookups by label would return
    // null.
    void SetUp() override
    {
        form = new InvoiceForm(workspace, translator, theme, exporter, &window);
        window.resize(500, 900);
        form->resize(500, 900);
        window.show();
        QApplication::processEvents();
    }
    // The input of the field labelled `label`.
    QWidget *input(const QString &label)
    {
        // Hidden fields are skipped because the form keeps inputs it does not show at the moment.
        // The first visible match wins, so a label must be unique among what is in view: an opened
        // row has a "Tax %" input of its own beside the document's, and tests that open rows look
        // fields up by object name instead. Returns null when nothing matches.
        for (FormTextField *field : form->findChildren<FormTextField *>()) {
            if (field->input()->accessibleName() == label && field->isVisible())
                return field->input();
        }
        return nullptr;
    }
    // Null when the label is not found and also when the field is a multi-line one, whose input is
    // a QPlainTextEdit. That makes it usable for checking that a label is gone, as well as for
    // reading text.
    QLineEdit *line(const QString &label) { return qobject_cast<QLineEdit *>(input(label)); }
    QScrollBar *verticalScrollBar() { return form->verticalScrollBar(); }
    // Adds to what the input already holds, because nothing is selected or cleared first: "-7"
    // typed after "INV-0001" gives "INV-0001-7". To replace the text, select it before the call.
    // The ASSERT returns from this helper alone; the calling test goes on after a failed lookup.
    void type(const QString &label, const QString &text)
    {
        QWidget *target = input(label);
        ASSERT_TRUE(target) << label.toStdString();
        QTest::keyClicks(target, text);
        settle();
    }
    // Handling one batch of events can post another, such as a layout or a repaint after a change,
    // so one pass may not be enough. This does not wait for timers that are not yet due or for
    // work still running; those need test::eventually or a QTRY macro.
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // Returns the labels in the order findChildren gives them, and tests compare the whole list. A
    // line that is missing, extra or in another place therefore fails the comparison, not just a
    // wrong name.
    QStringList totalsLabels()
    {
        QStringList labels;
        for (const QLabel *label : form->findChildren<QLabel *>(QStringLiteral("totalsLabel")))
            labels << label->text();
        return labels;
    }
    // The value's object name ends with the text of its label, so a line is looked up by exactly
    // what the user reads, for instance "VAT 7% on $50.00". When there is no such line the result
    // is an empty string, which fails against an expected amount without a null access.
    QString totalsValue(const char *label)
    {
        const auto *value = form->findChild<QLabel *>(QStringLiteral("totalsValue-") + QLatin1String(label));
        return value ? value->text() : QString();
    }
};
} // namespace

// Follows typed text along its whole way: into the document at once, into the draft file on disk,
// and into a composed preview. It also covers Enter inside a multi-line field and a field's length
// limit.
TEST_F(InvoiceFormTest, TypedTextReachesTheDocumentTheDraftAndThePreview)
{
    type(QStringLiteral("Client name"), QStringLiteral("Acme"));
    type(QStringLiteral("Address"), QStringLiteral("1 Road"));
    QTest::keyClick(input(QStringLiteral("Address")), Qt::Key_Return); // Enter breaks the line
    type(QStringLiteral("Address"), QStringLiteral("Town"));
    type(QStringLiteral("Payment instructions"), QStringLiteral("IBAN"));
    EXPECT_EQ(workspace.document().clientName, "Acme");
    EXPECT_EQ(workspace.document().businessAddress, "1 Road\nTown");
    // Checked before any waiting: the document already has the text while the draft is still
    // pending. Once the draft is written the status reads "Draft saved on this device", so this
    // line cannot move below the wait.
    EXPECT_EQ(workspace.status(), QStringLiteral("Saving\u2026"));
    // The wait is for the preview, and the draft file is opened straight after it, so the draft
    // has to be on disk by the time a preview exists.
    ASSERT_TRUE(test::eventually([&] { return workspace.previewPdf().has_value(); }));
    const QString draft =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/fennick/draft.json");
    QFile file(draft);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The draft is read back through the program's own JSON reader, so the check is about the
    // values that survive a save and a load and does not depend on how the file is laid out.
    const auto stored = documentFromJson(*parseJsonText(file.readAll().toStdString()), clock);
    EXPECT_EQ(stored.clientName, "Acme");
    EXPECT_EQ(stored.paymentInstructions, "IBAN");
    // Typing past a limit is not accepted.
    type(QStringLiteral("Invoice number"), QString(100, QLatin1Char('9')));
    // The field starts with "INV-0001", eight characters, so 52 of the 100 nines fit before the
    // limit of 60 and the rest are dropped. The document holds the cut text; the whole entry is
    // not refused.
    EXPECT_EQ(workspace.document().invoiceNumber.size(), 60u);
}

TEST_F(InvoiceFormTest, TextInOtherScriptsReachesThePreviewInItsOwnFaces)
{
    // Committed by the input method, as text in these scripts is typed; the
    // preview is composed with the fallback faces beside the program.
    const QString name = QStringLiteral("\u0634\u0631\u0643\u0629 \u5317\u4eac Zo\u00eb");
    QLineEdit *client = line(QStringLiteral("Client name"));
    ASSERT_TRUE(client);
    client->setFocus();
    // Selects the present content so that the committed text replaces it. The later comparison is
    // with the whole client name, so a leftover character would fail it.
    client->selectAll();
    QInputMethodEvent commit;
    commit.setCommitString(name);
    QApplication::sendEvent(client, &commit);
    settle();
    EXPECT_EQ(workspace.document().clientName, name.toStdString());
    // The preview is fetched again at each attempt, since an earlier one may have been composed
    // before the name arrived. Both font names must be found in the same PDF: one face alone would
    // mean that part of the name fell back to something else.
    ASSERT_TRUE(test::eventually([&] {
        return workspace.previewPdf() && workspace.previewPdf()->contains("NotoSansCJK") &&
               workspace.previewPdf()->contains("NotoSansArabic");
    }));
    QTemporaryFile pdf;
    ASSERT_TRUE(pdf.open());
    // The text extractor is a separate process that opens the file by its path. Without the flush,
    // bytes could still sit in this process's buffer and the extractor would read a shortened PDF.
    pdf.write(*workspace.previewPdf());
    pdf.flush();
    QProcess extract;
    extract.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                pdf.fileName(), QStringLiteral("-")});
    // False when the program runs longer than ten seconds and also when it could not be started,
    // so pdftotext has to be installed where these tests run.
    ASSERT_TRUE(extract.waitForFinished(10000));
    const QString text = QString::fromUtf8(extract.readAllStandardOutput());
    // The Arabic word is looked for apart from the Chinese and Latin part, so the result does not
    // depend on where the extractor puts a right-to-left word within the line.
    EXPECT_TRUE(text.contains(QStringLiteral("\u0634\u0631\u0643\u0629"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\u5317\u4eac Zo\u00eb"))) << text.toStdString();
}

// Switching the kind changes what the inputs are called, not what they hold. The number field
// starts with "INV-0001", so "-7" makes a value that could not come from a default and shows
// whether the text lived through the switch.
TEST_F(InvoiceFormTest, KindSwitchRelabelsAndKeepsTheValues)
{
    type(QStringLiteral("Invoice number"), QStringLiteral("-7"));
    form->findChild<QPushButton *>(QStringLiteral("segment-1"))->click(); // Estimate
    settle();
    EXPECT_TRUE(isEstimate(workspace.document()));
    ASSERT_TRUE(line(QStringLiteral("Estimate number")));
    EXPECT_EQ(line(QStringLiteral("Estimate number"))->text(), QStringLiteral("INV-0001-7"));
    // The other half of the relabelling: a null here means that no visible single-line input still
    // answers to the old name. Had a second number field been added beside the first, the checks
    // above would pass and this one would fail.
    EXPECT_FALSE(line(QStringLiteral("Invoice number")));
    EXPECT_EQ(form->findChild<DateField *>(QStringLiteral("fieldIssueDate"))->button()->accessibleName(),
              QStringLiteral("Estimate date"));
    EXPECT_EQ(form->findChild<QWidget *>(QStringLiteral("sectionClient"))->accessibleName(),
              QStringLiteral("Prepared for"));
}

// A credit note cites the invoice it credits: its two fields are there for
// credit notes alone, and what is typed and picked reaches the document.
TEST_F(InvoiceFormTest, ACreditNoteAsksForTheInvoiceItCredits)
{
    // The block exists from the start and is merely hidden, so findChild finds it for an invoice
    // too. The same pointer is used through two changes of kind and a replaced document, which
    // holds as long as the form shows and hides the block and does not rebuild it.
    auto *credited = form->findChild<QWidget *>(QStringLiteral("creditedInvoice"));
    ASSERT_TRUE(credited);
    EXPECT_FALSE(credited->isVisible());
    form->findChild<QPushButton *>(QStringLiteral("segment-2"))->click(); // Credit note
    settle();
    EXPECT_TRUE(isCreditNote(workspace.document()));
    EXPECT_TRUE(credited->isVisible());
    EXPECT_TRUE(line(QStringLiteral("Credit note number")));
    type(QStringLiteral("Credited invoice no."), QStringLiteral("INV-0041"));
    EXPECT_EQ(workspace.document().precedingInvoiceNumber, "INV-0041");
    auto *date = form->findChild<DateField *>(QStringLiteral("fieldPrecedingInvoiceDate"));
    ASSERT_TRUE(date);
    EXPECT_EQ(date->button()->accessibleName(), QStringLiteral("Credited invoice date"));
    // Stored back and read again, the form shows a credit note.
    InvoiceDocument stored = normalisedCopy(workspace.document(), clock);
    stored.precedingInvoiceDate = "2025-02-27";
    // Swaps the whole document, so the block and the number seen below must come from the form
    // reading the stored values, not from the clicks and typing above.
    workspace.replaceDocument(stored);
    settle();
    EXPECT_TRUE(credited->isVisible());
    EXPECT_EQ(line(QStringLiteral("Credited invoice no."))->text(), QStringLiteral("INV-0041"));
    form->findChild<QPushButton *>(QStringLiteral("segment-0"))->click(); // an invoice again
    settle();
    EXPECT_FALSE(credited->isVisible());
    EXPECT_EQ(workspace.document().precedingInvoiceNumber, "INV-0041"); // kept, as every value
}

// Two units at 50 make a subtotal of 100.00; 12.5 % off is 12.50, which leaves 87.50. The rates
// are typed, not set in the document, so the parsing of percent fields and the lines of the totals
// are checked together.
TEST_F(InvoiceFormTest, PercentFieldsAndTotals)
{
    workspace.document().items = {{"Work", 2, 50}};
    workspace.markStructureChanged();
    settle();
    type(QStringLiteral("Discount %"), QStringLiteral("12,5"));
    EXPECT_EQ(workspace.document().discountRate, 12.5);
    // The typed comma stays in the input although the document holds the number 12.5. Writing the
    // number back while the user types would change the text under the cursor.
    EXPECT_EQ(line(QStringLiteral("Discount %"))->text(), QStringLiteral("12,5"));
    EXPECT_EQ(totalsLabels(),
              (QStringList{QStringLiteral("Subtotal"), QStringLiteral("Discount"), QStringLiteral("Total")}));
    // The expected text starts with an invisible left-to-right mark, followed by the true minus
    // sign U+2212 and not a hyphen. Both characters are part of the label's text, so a comparison
    // with "-$12.50" would fail.
    EXPECT_EQ(totalsValue("Discount"), QStringLiteral("\u200e\u2212$12.50"));
    EXPECT_EQ(totalsValue("Total"), QStringLiteral("$87.50"));
    // A rate of zero is shown as an empty input with a "0" as placeholder. That is why the next
    // typing can add "15" without selecting anything first: there is no zero in front of it.
    EXPECT_EQ(line(QStringLiteral("Tax %"))->text(), QString());
    EXPECT_EQ(line(QStringLiteral("Tax %"))->placeholderText(), QStringLiteral("0"));
    type(QStringLiteral("Tax %"), QStringLiteral("15"));
    EXPECT_EQ(workspace.document().taxRate, 15);
    EXPECT_TRUE(totalsLabels().contains(QStringLiteral("Tax")));
    line(QStringLiteral("Tax %"))->selectAll();
    // Emptying the input is not an error and does not leave the old rate behind: the document goes
    // back to 0, and with it the tax line leaves the totals.
    QTest::keyClick(line(QStringLiteral("Tax %")), Qt::Key_Backspace);
    settle();
    EXPECT_EQ(workspace.document().taxRate, 0);
    EXPECT_FALSE(totalsLabels().contains(QStringLiteral("Tax")));
}

// Typing of the user's own is in the field when the sample arrives, so this shows that a replaced
// document wins over what was typed. Two replacements follow each other to cover filling the
// fields and emptying them.
TEST_F(InvoiceFormTest, ANewRevisionReReadsEveryInput)
{
    type(QStringLiteral("Business name"), QStringLiteral("Unsaved typing"));
    workspace.loadSample();
    settle();
    EXPECT_EQ(line(QStringLiteral("Business name"))->text(), QStringLiteral("Northstar Studio"));
    EXPECT_EQ(line(QStringLiteral("Invoice number"))->text(), QStringLiteral("INV-0042"));
    // The new document's number continues from the one it replaces, 0042 to 0043, while the
    // client's name is cleared. A form that kept the sample's text would fail on both.
    workspace.newDocument();
    settle();
    EXPECT_EQ(line(QStringLiteral("Invoice number"))->text(), QStringLiteral("INV-0043"));
    EXPECT_EQ(line(QStringLiteral("Client name"))->text(), QString());
}

// Goes through the life of the rows in one pass: removing from the middle, editing the row that
// moved up, the limit of 50, and removing the last one left. The stages share one form, so the
// later ones also run on rows that were rebuilt several times.
TEST_F(InvoiceFormTest, Rows)
{
    // The anchors in the pattern keep this to names made of "item-" and digits. The count is taken
    // from the widgets, apart from the document's own list, so a row left behind by a removal
    // would show.
    const auto rows = [&] { return form->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^item-\\d+$"))); };
    workspace.document().items = {{"a", 1, 1}, {"b", 2, 2}, {"c", 3, 3}};
    workspace.markStructureChanged();
    settle();
    ASSERT_EQ(rows().size(), 3);
    // The middle of three is removed, since that is where numbering can go wrong: "c" has to move
    // from index 2 to index 1 and take the name item-1. Names count from 0 and the tooltip counts
    // from 1, hence "Remove item 2" for item-1.
    form->findChild<QWidget *>(QStringLiteral("item-1"))
        ->findChild<QToolButton *>(QStringLiteral("itemRemove"))
        ->click();
    settle();
    ASSERT_EQ(workspace.document().items.size(), 2u);
    const QWidget *second = form->findChild<QWidget *>(QStringLiteral("item-1"));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->findChild<FormTextField *>(QStringLiteral("itemDescription"))->text(), QStringLiteral("c"));
    EXPECT_EQ(second->findChild<FormTextField *>(QStringLiteral("itemQty"))->text(), QStringLiteral("3"));
    EXPECT_EQ(second->findChild<QToolButton *>(QStringLiteral("itemRemove"))->toolTip(),
              QStringLiteral("Remove item 2"));

    // Typed numbers: a decimal comma is one, the limits hold.
    QWidget *qty = second->findChild<FormTextField *>(QStringLiteral("itemQty"))->input();
    qobject_cast<QLineEdit *>(qty)->selectAll();
    QTest::keyClicks(qty, QStringLiteral("2,5"));
    settle();
    EXPECT_EQ(workspace.document().items[1].qty, 2.5);
    QWidget *rate = second->findChild<FormTextField *>(QStringLiteral("itemRate"))->input();
    qobject_cast<QLineEdit *>(rate)->selectAll();
    // Keys arrive one at a time, so the field passes through 2, 20, 200 and so on, which are
    // acceptable amounts. The expected 3 means that a text out of range brings back the rate from
    // before this typing, and not the last prefix that was still in range.
    QTest::keyClicks(rate, QStringLiteral("2000000000"));
    settle();
    EXPECT_EQ(workspace.document().items[1].rate, 3);
    QWidget *description = second->findChild<FormTextField *>(QStringLiteral("itemDescription"))->input();
    QTest::keyClicks(description, QStringLiteral("  "));
    settle();
    EXPECT_EQ(workspace.document().items[1].description, "c"); // stored trimmed

    // Starts one below the limit. The first click makes row 50 and is accepted; the second must
    // add nothing and leave a message, which is why the size is checked again together with the
    // validation message.
    workspace.document().items.assign(49, LineItem{"x", 1, 1});
    workspace.markStructureChanged();
    settle();
    form->findChild<QToolButton *>(QStringLiteral("addItem"))->click();
    settle();
    EXPECT_EQ(rows().size(), 50);
    form->findChild<QToolButton *>(QStringLiteral("addItem"))->click();
    settle();
    EXPECT_EQ(workspace.document().items.size(), 50u);
    EXPECT_EQ(workspace.validationMessage(), QStringLiteral("Maximum 50 line items per invoice."));

    workspace.document().items = {{"only", 4, 4}};
    workspace.markStructureChanged();
    settle();
    // Removing the sole row does not leave an empty list: the document ends with one default item.
    // It shows a quantity of 1 and an empty rate, since a rate of zero is displayed as no text.
    form->findChild<QToolButton *>(QStringLiteral("itemRemove"))->click();
    settle();
    EXPECT_EQ(workspace.document().items, std::vector<LineItem>{LineItem{}});
    const QWidget *blank = form->findChild<QWidget *>(QStringLiteral("item-0"));
    EXPECT_EQ(blank->findChild<FormTextField *>(QStringLiteral("itemQty"))->text(), QStringLiteral("1"));
    EXPECT_EQ(blank->findChild<FormTextField *>(QStringLiteral("itemRate"))->text(), QString());
}

TEST_F(InvoiceFormTest, AccentColour)
{
    // Collects the names of the checked swatches instead of asking one swatch. A mark left behind
    // on the previous colour, or two marks at once, then fails the comparison as well.
    const auto selected = [&] {
        QStringList names;
        for (const QAbstractButton *swatch :
             form->findChildren<QAbstractButton *>(QRegularExpression(QStringLiteral("^swatch-"))))
            if (swatch->isChecked())
                names << swatch->accessibleName();
        return names;
    };
    type(QStringLiteral("Accent colour (hex)"), QString()); // focus
    line(QStringLiteral("Accent colour (hex)"))->selectAll();
    type(QStringLiteral("Accent colour (hex)"), QStringLiteral("#0F766E"));
    EXPECT_EQ(workspace.document().accentColor, "#0F766E");     // capitals kept
    EXPECT_EQ(selected(), QStringList{QStringLiteral("Teal")}); // as typed, no other step
    line(QStringLiteral("Accent colour (hex)"))->selectAll();
    type(QStringLiteral("Accent colour (hex)"), QStringLiteral("#123456"));
    EXPECT_EQ(selected(), QStringList{}); // valid, but no preset

    line(QStringLiteral("Accent colour (hex)"))->selectAll();
    type(QStringLiteral("Accent colour (hex)"), QStringLiteral("#12"));
    // "#12" is not a complete colour, and validAccentColor answers with #036efc, the colour a
    // blank document starts with. Whoever needs a colour to draw with gets a usable one while the
    // user is still in the middle of typing.
    EXPECT_EQ(validAccentColor(workspace.document()), "#036efc");
    // Goes the other way: picking a swatch while the input holds an unfinished text must write the
    // colour to the document, show it in the input and mark that swatch.
    form->findChild<QAbstractButton *>(QStringLiteral("swatch-7c3aed"))->click();
    settle();
    EXPECT_EQ(workspace.document().accentColor, "#7c3aed");
    EXPECT_EQ(line(QStringLiteral("Accent colour (hex)"))->text(), QStringLiteral("#7c3aed"));
    EXPECT_EQ(selected(), QStringList{QStringLiteral("Violet")});

    // The segment is found by its caption, so the check does not depend on the order of the
    // styles. There is no settle() before the comparison: the click has to reach the document
    // before it returns.
    for (QPushButton *segment :
         form->findChild<QWidget *>(QStringLiteral("templateSwitch"))->findChildren<QPushButton *>())
        if (segment->text() == QStringLiteral("Minimal"))
            segment->click();
    EXPECT_EQ(workspace.document().templateStyle, TemplateStyle::minimal);
}

TEST_F(InvoiceFormTest, DatePicker)
{
    std::optional<QDate> answer;
    QDate offered;
    // Puts a coroutine in place of the calendar dialog. It records the date it was offered and
    // returns `answer`, which is captured by reference so that the test can change the reply
    // between two clicks. An empty answer stands for a dialog that was cancelled.
    DateField::setPickerForTests([&](QDate initial) -> QCoro::Task<std::optional<QDate>> {
        offered = initial;
        co_return answer;
    });
    // February 2025 has 28 days, so the 30th lies two days past its end, and the picker is
    // expected to open at 2 March. The stored text must stay as it is until a date is really
    // picked.
    workspace.document().dueDate = "2025-02-30";
    workspace.markStructureChanged();
    settle();
    // Read after the document was set up and the events were handled, so that this change is
    // already counted. Opening and cancelling the picker must leave the number as it is here.
    const int revision = workspace.revision();
    auto *due = form->findChild<DateField *>(QStringLiteral("fieldDueDate"));
    due->button()->click();
    settle();
    EXPECT_EQ(offered, QDate(2025, 3, 2)); // the carried-over date
    EXPECT_EQ(workspace.document().dueDate, "2025-02-30");
    EXPECT_EQ(workspace.revision(), revision); // a cancel changes nothing

    answer = QDate(2026, 1, 9);
    due->button()->click();
    settle();
    EXPECT_EQ(workspace.document().dueDate, "2026-01-09");
    // The document keeps the date in ISO form while the field shows it written out. Both are
    // compared, since a pick has to update the two of them.
    EXPECT_EQ(due->shownDate(), QStringLiteral("Jan 09, 2026"));
}

TEST_F(InvoiceFormTest, ExportRunsWithTheButtonDisabledAndTheIndicatorShown)
{
    // The document gets a business name, a client name and a priced item, so that the checks
    // before an export find what they need and the export really goes through its busy phase.
    workspace.replaceDocument(
        makeDocument({.businessName = "Me", .clientName = "You", .items = {{"Work", 1, 1}}}, clock));
    settle();
    auto *exportButton = form->findChild<QPushButton *>(QStringLiteral("formExportButton"));
    auto *busy = form->findChild<QWidget *>(QStringLiteral("busyIndicator"));
    EXPECT_FALSE(busy->isVisible());
    bool sawDisabledWhileBusy = false;
    // The busy state is over by the time await returns, so it has to be caught from inside the
    // change signal. The flag is set anew at each busy notification, so the last of them decides.
    // If no notification came while busy, it stays false and the test fails.
    QObject::connect(&workspace, &Workspace::changed, form, [&] {
        if (workspace.busy())
            sawDisabledWhileBusy = !exportButton->isEnabled() && busy->isVisible();
    });
    test::await(workspace.prepareExport());
    EXPECT_TRUE(sawDisabledWhileBusy);
    EXPECT_TRUE(exportButton->isEnabled());
    EXPECT_FALSE(busy->isVisible());
}

// The form learns from setWide() whether there is room for the preview beside it; the button for
// opening the preview is needed when there is none. Both directions are checked, since a window
// can be resized either way, and the visibility must follow within the call.
TEST_F(InvoiceFormTest, PreviewButtonOnlyWhenNarrow)
{
    form->setWide(true);
    EXPECT_FALSE(form->findChild<QPushButton *>(QStringLiteral("formPreviewButton"))->isVisible());
    form->setWide(false);
    EXPECT_TRUE(form->findChild<QPushButton *>(QStringLiteral("formPreviewButton"))->isVisible());
}

// Changes from elsewhere (a date pick, the kind, the document replaced) reach
// the inputs without taking what the user is typing, the focus or the place.
TEST_F(InvoiceFormTest, InputsFollowTheDocumentAndKeepWhatIsTyped)
{
    // Answers with a fixed date whatever it is offered, so one click on the button counts as a
    // change made from outside the inputs.
    DateField::setPickerForTests([](QDate) -> QCoro::Task<std::optional<QDate>> { co_return QDate(2027, 3, 4); });
    // Fifty rows make the content much taller than the 900 pixels of the window. Without them
    // there would be nothing to scroll, and the check that the place is kept would mean nothing.
    workspace.document().items.assign(50, LineItem{"x", 1, 1});
    workspace.markStructureChanged();
    settle();
    QWidget *discount = input(QStringLiteral("Discount %"));
    QWidget *qty = form->findChild<QWidget *>(QStringLiteral("item-7"))
                       ->findChild<FormTextField *>(QStringLiteral("itemQty"))
                       ->input();
    qobject_cast<QLineEdit *>(qty)->selectAll();
    // The first key alone is a valid quantity of 3; with " pcs" behind it the text is no number
    // any more. The row is later expected to hold 1, the quantity it had before the typing, while
    // the input goes on showing "3 pcs".
    QTest::keyClicks(qty, QStringLiteral("3 pcs"));
    discount->setFocus();
    QTest::keyClicks(discount, QStringLiteral("12,5"));
    type(QStringLiteral("Client name"), QStringLiteral("Acme  ")); // trailing spaces are kept as typed
    // Typing the client's name is followed by putting the focus back on the discount, so that the
    // focus rests on a field with unfinished-looking text, "12,5", when the changes from elsewhere
    // arrive.
    discount->setFocus();
    settle();
    // Done last, so that nothing in the set-up moves the view afterwards. The value is read back
    // and required to be above 0, because comparing 0 with 0 later would also pass for a form that
    // jumps to its top.
    verticalScrollBar()->setValue(verticalScrollBar()->maximum() / 2);
    const int scrolled = verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    form->findChild<DateField *>(QStringLiteral("fieldIssueDate"))->button()->click();
    settle();
    form->findChild<QPushButton *>(QStringLiteral("segment-1"))->click(); // Estimate
    settle();
    discount->setFocus();
    settle();
    EXPECT_EQ(workspace.document().issueDate, "2027-03-04");
    EXPECT_EQ(line(QStringLiteral("Discount %"))->text(), QStringLiteral("12,5"));
    EXPECT_EQ(workspace.document().discountRate, 12.5);
    // Not a number: it stays as typed, the row keeps its quantity.
    EXPECT_EQ(qobject_cast<QLineEdit *>(qty)->text(), QStringLiteral("3 pcs"));
    EXPECT_EQ(workspace.document().items[7].qty, 1);
    EXPECT_EQ(line(QStringLiteral("Client name"))->text(), QStringLiteral("Acme  "));
    EXPECT_EQ(QApplication::focusWidget(), discount);
    EXPECT_EQ(verticalScrollBar()->value(), scrolled);
    // The same input widgets: nothing was made anew.
    EXPECT_EQ(input(QStringLiteral("Discount %")), discount);

    // A change the inputs did not make shows at once: the sample replaces all.
    workspace.loadSample();
    settle();
    EXPECT_EQ(line(QStringLiteral("Discount %"))->text(), QStringLiteral("5"));
    EXPECT_EQ(line(QStringLiteral("Client name"))->text(), QStringLiteral("Acme Creative Co."));
    // The fifty rows must come down to the sample's three. Rows that were left over would still be
    // children of the form and would be counted here.
    EXPECT_EQ(form->findChildren<LineItemRow *>().size(), 3);
    EXPECT_EQ(form->findChild<DateField *>(QStringLiteral("fieldIssueDate"))->shownDate(),
              QString::fromStdString(displayDate(workspace.document().issueDate)));
    // The kind was switched to an estimate above, and the sample is an invoice, so the switch has
    // to follow the document back to its first segment.
    EXPECT_EQ(form->findChild<SegmentedChoice *>(QStringLiteral("kindSwitch"))->selected(), 0);
    // The picker override is static and would stay in place for the tests that run after this one,
    // so it is taken away with an empty function.
    DateField::setPickerForTests({});
}

// A document from a file, a draft or a backup may hold more than a field
// takes: an 800 000-letter word in the notes once froze the window for half a
// minute at every start. Each field shows and stores its limit and says so.
TEST_F(InvoiceFormTest, StoredTextLongerThanItsFieldIsCutAndSaidToBe)
{
    InvoiceDocument document = workspace.document();
    document.notes = std::string(800000, 'w');
    document.clientName = std::string(5000, 'c');
    document.items = {LineItem{std::string(3000, 'd'), 1, 1}};
    // Hands over a whole document, as opening a stored one does, so the lengths are not held back
    // by the inputs' own limits on typing. The form has to deal with them as they come.
    workspace.openDocument(document);
    settle();
    auto *notes = qobject_cast<QPlainTextEdit *>(input(QStringLiteral("Notes")));
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->toPlainText().size(), 600);
    // The input shows the cut text first and the document follows, hence the wait here and not
    // above. Afterwards the two agree, so what is saved is what the user sees.
    ASSERT_TRUE(test::eventually([&] { return workspace.document().notes.size() == 600; }));
    // No limit is written here: the stored length must equal the shown one and be below the 5000
    // that came in. The notes and the item's description are compared with their exact limits, 600
    // and 140.
    EXPECT_EQ(workspace.document().clientName.size(), line(QStringLiteral("Client name"))->text().size());
    EXPECT_LT(workspace.document().clientName.size(), 5000u);
    EXPECT_EQ(workspace.document().items.front().description.size(), 140u);
    // Looks at fields whether they are in view or not, unlike input(). A field need not have a
    // note, so the pointer is checked before its visibility; a label that is not found counts as
    // no note.
    const auto shownNote = [&](const QString &label) {
        for (FormTextField *field : form->findChildren<FormTextField *>())
            if (field->input()->accessibleName() == label)
                return field->cutNote() && field->cutNote()->isVisible();
        return false;
    };
    EXPECT_TRUE(shownNote(QStringLiteral("Notes")));
    EXPECT_TRUE(shownNote(QStringLiteral("Client name")));
    EXPECT_FALSE(shownNote(QStringLiteral("Invoice number")));
    // Typing takes the note away; the field stays at its limit.
    notes->setFocus();
    // The field is full, so the key cannot make the text longer. The note still has to go, since
    // the user has now touched the text, and the stored length has to stay at 600.
    QTest::keyClicks(notes, QStringLiteral("!"));
    settle();
    EXPECT_FALSE(shownNote(QStringLiteral("Notes")));
    EXPECT_EQ(workspace.document().notes.size(), 600u);
}

// One notch of the wheel over the currency list scrolls the form, whether
// the list has the focus or not; the currency stays until the user picks one.
TEST_F(InvoiceFormTest, TheWheelOverTheCurrencyListScrollsTheForm)
{
    auto *currency = form->findChild<QComboBox *>(QStringLiteral("currencyList"));
    form->widget()->setMinimumHeight(3000); // room to scroll
    settle();
    ASSERT_EQ(currency->currentText(), QStringLiteral("USD"));
    // Sends one notch downwards: a wheel reports 120 units for a usual step, and a negative value
    // means towards the user. The event goes straight to the target, and Qt passes it on to the
    // parents when the target ignores it, which is how the form behind the list comes to scroll.
    const auto notch = [&](QWidget *target) {
        const QPoint at = target->rect().center();
        QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
        settle();
    };
    notch(currency);
    EXPECT_EQ(currency->currentText(), QStringLiteral("USD"));
    EXPECT_EQ(workspace.document().currency, "USD");
    EXPECT_GT(verticalScrollBar()->value(), 0);
    EXPECT_FALSE(currency->hasFocus());
    // Over an address, which grows with its text, the form scrolls, not the text.
    auto *address = qobject_cast<QPlainTextEdit *>(input(QStringLiteral("Client address")));
    ASSERT_TRUE(address);
    // Three lines are enough to make the field grow and still too few for it to reach its tallest,
    // so it has nothing of its own to scroll. The events are handled before the position is read,
    // because the growth changes the layout.
    address->setPlainText(QStringLiteral("42 Mercer Avenue\nNew York, NY 10013\nUnited States"));
    settle();
    const int before = verticalScrollBar()->value();
    // Sent to the viewport, since in a scrollable text widget that is the child which lies under
    // the pointer.
    notch(address->viewport());
    EXPECT_GT(verticalScrollBar()->value(), before);
    EXPECT_EQ(address->verticalScrollBar()->value(), 0);
    // With the focus too: the form goes on scrolling past the list.
    currency->setFocus();
    ASSERT_TRUE(currency->hasFocus());
    const int focused = verticalScrollBar()->value();
    notch(currency);
    EXPECT_EQ(currency->currentText(), QStringLiteral("USD"));
    EXPECT_EQ(workspace.document().currency, "USD");
    EXPECT_GT(verticalScrollBar()->value(), focused);
}

// The segments answer the accessibility Toggle action, as a screen reader sends it.
TEST_F(InvoiceFormTest, SegmentsAnswerTheToggleAction)
{
    // The search is limited to the kind switch, because the form has other switches that are made
    // of segments too, such as the ones for the template and the kind of payment.
    auto *estimate =
        form->findChild<QWidget *>(QStringLiteral("kindSwitch"))->findChild<QPushButton *>(QStringLiteral("segment-1"));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(estimate);
    ASSERT_TRUE(accessible);
    QAccessibleActionInterface *actions = accessible->actionInterface();
    ASSERT_TRUE(actions);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    // The state is asked for anew at each check, since it is returned by value; a copy kept from
    // before the action would still say unchecked.
    EXPECT_TRUE(accessible->state().checkable);
    EXPECT_FALSE(accessible->state().checked);
    // The action must do what a click does: change the document's kind as well as the look of the
    // button. The second call, on the segment that is already chosen, must not clear it, because
    // the switch has no state without a choice.
    actions->doAction(QAccessibleActionInterface::toggleAction());
    settle();
    EXPECT_TRUE(isEstimate(workspace.document()));
    EXPECT_TRUE(accessible->state().checked);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Estimate"));
    actions->doAction(QAccessibleActionInterface::toggleAction()); // one segment stays chosen
    settle();
    EXPECT_TRUE(isEstimate(workspace.document()));
}

// Follows a row's own tax rate, discount and unit into the amounts. The three items are 720, 50
// and 10 before discounts, chosen so that the first gets a discount, the second a rate of its own,
// and the third stays plain and follows the document.
TEST_F(InvoiceFormTest, RowTaxDiscountAndUnit)
{
    workspace.document().items = {{"Work", 6, 120}, {"Book", 2, 25}, {"Fee", 1, 10}};
    workspace.markStructureChanged();
    settle();
    // Typed while the rows are still closed, so the label "Tax %" leads to the document's rate.
    // Once a row is open the same label is in view twice, and the rate is then reached through the
    // name fieldTax.
    type(QStringLiteral("Tax %"), QStringLiteral("19"));
    const auto row = [&](int index) { return form->findChild<QWidget *>(QStringLiteral("item-%1").arg(index)); };
    // Looks the row up by index at each call and keeps no pointer, because rows can be rebuilt
    // between two uses. The index must exist: a missing row or field is not checked for.
    const auto field = [&](int index, const char *name) {
        return qobject_cast<QLineEdit *>(row(index)->findChild<FormTextField *>(QLatin1String(name))->input());
    };
    const auto typeInto = [&](QLineEdit *edit, const QString &text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        settle();
    };
    QWidget *extras = row(0)->findChild<QWidget *>(QStringLiteral("itemExtras"));
    EXPECT_FALSE(extras->isVisible());
    row(0)->findChild<QToolButton *>(QStringLiteral("itemMore"))->click();
    settle();
    ASSERT_TRUE(extras->isVisible());
    EXPECT_EQ(field(0, "itemTax")->text(), QStringLiteral("19")); // prefilled with the document's rate

    // The keyboard goes through the row in reading order.
    QStringList order;
    QWidget *next = field(0, "itemRate");
    // The focus chain also holds widgets that take no Tab and widgets that are hidden, so both are
    // stepped over. Five stops are collected, which is one more than the row has left after its
    // rate, to show that the keyboard then enters the next row.
    while (order.size() < 5) {
        next = next->nextInFocusChain();
        // The text inputs have no object name of their own; the name sits on the field around
        // them. Falling back to the parent's name gives "itemUnit" and the like, where the order
        // would otherwise hold empty strings.
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisible())
            order << (next->objectName().isEmpty() ? next->parentWidget()->objectName() : next->objectName());
    }
    EXPECT_EQ(order,
              (QStringList{QStringLiteral("itemMore"), QStringLiteral("itemUnit"), QStringLiteral("itemDiscount"),
                           QStringLiteral("itemTax"), QStringLiteral("itemHandle")})); // the next row's start

    typeInto(field(0, "itemUnit"), QStringLiteral(" h "));
    typeInto(field(0, "itemDiscount"), QStringLiteral("10"));
    EXPECT_EQ(workspace.document().items[0].unit, "h");
    EXPECT_EQ(workspace.document().items[0].discountRate, 10);
    // 6 × 120 is 720, and 10 % off leaves 648.00. The totals below show no discount line for it: a
    // row's discount is already inside the subtotal, unlike the document's own.
    EXPECT_EQ(row(0)->findChild<QLabel *>(QStringLiteral("itemAmount"))->text(), QStringLiteral("$648.00"));
    EXPECT_EQ(totalsLabels(),
              (QStringList{QStringLiteral("Subtotal"), QStringLiteral("Tax"), QStringLiteral("Total")}));

    row(1)->findChild<QToolButton *>(QStringLiteral("itemMore"))->click();
    settle();
    typeInto(field(1, "itemTax"), QStringLiteral("7"));
    EXPECT_EQ(workspace.document().items[1].taxRate, 7);
    type(QStringLiteral("Tax label"), QStringLiteral("VAT"));
    // With two rates in use the single tax line is split into one for each rate, the lower rate
    // first, and the label carries the base. 648 + 10 make the 658.00 at 19 %, and the second row
    // alone makes the 50.00 at 7 %.
    EXPECT_EQ(totalsLabels(), (QStringList{QStringLiteral("Subtotal"), QStringLiteral("VAT 7% on $50.00"),
                                           QStringLiteral("VAT 19% on $658.00"), QStringLiteral("Total")}));
    EXPECT_EQ(totalsValue("VAT 7% on $50.00"), QStringLiteral("$3.50"));
    EXPECT_EQ(totalsValue("VAT 19% on $658.00"), QStringLiteral("$125.02"));
    // 648 + 50 + 10 make 708.00; with 3.50 and 125.02 of tax the total is 836.52. The tax amounts
    // are the rounded ones that are shown, so the lines add up to the total for a reader too.
    EXPECT_EQ(totalsValue("Total"), QStringLiteral("$836.52"));

    // A new document rate reaches the rows that take it, not the one with its own.
    auto *documentTax =
        qobject_cast<QLineEdit *>(form->findChild<FormTextField *>(QStringLiteral("fieldTax"))->input());
    // The third row has no rate of its own: its input shows the document's 19 and must change to
    // 20, while the stored value stays empty. If showing the rate stored it, the row would no
    // longer follow the document.
    typeInto(documentTax, QStringLiteral("20"));
    EXPECT_EQ(field(2, "itemTax")->text(), QStringLiteral("20"));
    EXPECT_EQ(field(1, "itemTax")->text(), QStringLiteral("7"));
    EXPECT_EQ(workspace.document().items[2].taxRate, std::nullopt);

    // Rebuilt rows open themselves where they hold something of their own.
    workspace.markStructureChanged();
    settle();
    EXPECT_TRUE(row(0)->findChild<QWidget *>(QStringLiteral("itemExtras"))->isVisible());
    EXPECT_TRUE(row(1)->findChild<QWidget *>(QStringLiteral("itemExtras"))->isVisible());
    EXPECT_FALSE(row(2)->findChild<QWidget *>(QStringLiteral("itemExtras"))->isVisible());
    // Emptied, a row's rate follows the document again.
    typeInto(field(1, "itemTax"), QString());
    QTest::keyClick(field(1, "itemTax"), Qt::Key_Backspace);
    settle();
    // An emptied input means no rate of its own, which differs from a rate of 0: that would be a
    // value, exempt from later changes to the document's rate. With one rate left the totals
    // return to a single line under the label "VAT".
    EXPECT_EQ(workspace.document().items[1].taxRate, std::nullopt);
    EXPECT_EQ(totalsLabels(),
              (QStringList{QStringLiteral("Subtotal"), QStringLiteral("VAT"), QStringLiteral("Total")}));

    // What was typed is what the draft stores.
    QTRY_VERIFY_WITH_TIMEOUT(workspace.status() == QStringLiteral("Draft saved on this device"), 5000);
    const auto stored = normalisedCopy(workspace.document(), clock);
    EXPECT_EQ(stored.taxLabel, "VAT");
    EXPECT_EQ(stored.items[0].unit, "h");
}

TEST_F(InvoiceFormTest, EInvoiceSwitchShowsItsFields)
{
    const auto field = [&](const char *name) { return form->findChild<FormTextField *>(QString::fromLatin1(name)); };
    // The inputs are made once; the document decides which are shown.
    const auto shown = [&](const char *name) { return field(name) && field(name)->isVisible(); };
    auto *toggle = form->findChild<QCheckBox *>(QStringLiteral("eInvoiceSwitch"));
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->text().toStdString(), "E-invoice (Factur-X / ZUGFeRD)");
    EXPECT_FALSE(shown("fieldBusinessCountry"));
    toggle->click();
    settle();
    EXPECT_TRUE(workspace.document().eInvoice);
    ASSERT_TRUE(shown("fieldBusinessCountry"));
    ASSERT_TRUE(shown("fieldClientBuyerReference"));
    for (const char *note : {"fieldBusinessStreetNote", "fieldClientStreetNote"}) {
        auto *label = form->findChild<QLabel *>(QString::fromLatin1(note));
        ASSERT_TRUE(label && label->isVisible()) << note;
        EXPECT_TRUE(label->text().startsWith(QStringLiteral("The address above then holds the street"))) << note;
    }
    // The country is typed in small letters and stored in capitals, "de" to "DE". Whatever reads
    // the document later can compare codes without minding how they were typed.
    QTest::keyClicks(field("fieldBusinessCountry")->input(), QStringLiteral("de"));
    QTest::keyClicks(field("fieldClientVatId")->input(), QStringLiteral("FR12345678901"));
    settle();
    EXPECT_EQ(workspace.document().businessCountry, "DE");
    EXPECT_EQ(workspace.document().clientVatId, "FR12345678901");
    // Peppol's electronic addresses, the scheme in capitals as EM is written.
    ASSERT_TRUE(shown("fieldClientEndpointId"));
    QTest::keyClicks(field("fieldClientEndpointScheme")->input(), QStringLiteral("0208"));
    QTest::keyClicks(field("fieldClientEndpointId")->input(), QStringLiteral("0417865904"));
    QTest::keyClicks(field("fieldBusinessEndpointScheme")->input(), QStringLiteral("em"));
    settle();
    EXPECT_EQ(workspace.document().clientEndpointScheme, "0208");
    EXPECT_EQ(workspace.document().clientEndpointId, "0417865904");
    EXPECT_EQ(workspace.document().businessEndpointScheme, "EM");

    // The reason is asked for once the 0 % rows are exempt.
    auto *category = form->findChild<QComboBox *>(QStringLiteral("zeroRateCategory"));
    ASSERT_TRUE(category);
    EXPECT_FALSE(shown("fieldExemptionReason"));
    category->setFocus();
    // One step down from the first choice is taken with the key, as a user of the keyboard does
    // it, so the list must have the focus first. The field for the reason has to appear from that
    // step alone.
    QTest::keyClick(category, Qt::Key_Down);
    settle();
    EXPECT_EQ(workspace.document().zeroRateCategory, ZeroRateCategory::exempt);
    ASSERT_TRUE(shown("fieldExemptionReason"));

    // An estimate is never an e-invoice: no switch, no fields.
    form->findChild<QPushButton *>(QStringLiteral("segment-1"))->click(); // Estimate
    settle();
    // Found and hidden, not gone: switching the kind hides the e-invoice part without clearing it.
    // The stored flag is checked last, so a form that unticked the switch while hiding it would
    // fail.
    EXPECT_FALSE(form->findChild<QCheckBox *>(QStringLiteral("eInvoiceSwitch"))->isVisible());
    EXPECT_FALSE(shown("fieldBusinessCountry"));
    EXPECT_TRUE(workspace.document().eInvoice); // kept for when it is an invoice again
}

TEST_F(InvoiceFormTest, PaymentSectionStoresTheAccountAndExportChecksIt)
{
    // A complete document in euros, so the account is the sole thing an export can object to. With
    // a name or an item missing, the message below would be about that instead.
    workspace.replaceDocument(makeDocument(
        {.currency = "EUR", .businessName = "Me", .clientName = "You", .items = {{"Work", 1, 10}}}, clock));
    settle();
    // After the rates, before the notes.
    const QWidget *rates = form->findChild<QWidget *>(QStringLiteral("sectionRates"));
    const QWidget *payment = form->findChild<QWidget *>(QStringLiteral("sectionPayment"));
    const QWidget *notes = form->findChild<QWidget *>(QStringLiteral("sectionNotes"));
    ASSERT_TRUE(rates && payment && notes);
    // The positions are relative to the parent widget, so the comparison speaks of the order on
    // screen as long as the three sections share one parent.
    EXPECT_LT(rates->y(), payment->y());
    EXPECT_LT(payment->y(), notes->y());
    EXPECT_EQ(line(QStringLiteral("Payee name"))->placeholderText(), QStringLiteral("Defaults to the business name"));

    // One digit short on purpose: without blanks this is 21 characters, and a German IBAN has 22.
    // Small letters are kept as well, so the stored text shows that blanks are taken out and
    // nothing else is changed.
    type(QStringLiteral("IBAN"), QStringLiteral("de89 3704 0044 0532 0130 0"));
    type(QStringLiteral("BIC"), QStringLiteral("COBA DEFF XXX"));
    type(QStringLiteral("Payment reference"), QStringLiteral("Order 17"));
    EXPECT_EQ(line(QStringLiteral("IBAN"))->text(), QStringLiteral("de89 3704 0044 0532 0130 0")); // as typed
    EXPECT_EQ(workspace.document().iban, "de8937040044053201300");                                 // without blanks
    EXPECT_EQ(workspace.document().bic, "COBADEFFXXX");
    // The reference keeps its blank, unlike the IBAN and the BIC above it: it is free text for a
    // reader, not a code.
    EXPECT_EQ(workspace.document().paymentReference, "Order 17");

    auto *exportButton = form->findChild<QPushButton *>(QStringLiteral("formExportButton"));
    exportButton->click();
    settle();
    const auto *banner = form->findChild<QWidget *>(QStringLiteral("messageBanner"));
    // The click starts the export's checks and returns, so the banner may come a little later; the
    // macro goes on trying until it is there.
    QTRY_VERIFY(banner->isVisible());
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("messageBannerText"))->text(),
              QStringLiteral("Check the IBAN: it has the wrong length for its country."));

    // Adds the missing digit at the end of the text already typed, which brings it to 22
    // characters. The banner has to disappear with the correction, without another attempt to
    // export.
    type(QStringLiteral("IBAN"), QStringLiteral("0")); // the last digit: now valid
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(workspace.document().iban, "de89370400440532013000");
    // An empty result means that the document passes. The same function is called here directly to
    // show that the banner went because the document is right, not merely because something was
    // typed.
    EXPECT_FALSE(validateDocument(workspace.document()).has_value());
    QTRY_VERIFY_WITH_TIMEOUT(workspace.previewPdf().has_value(), 5000);
}

namespace {
// Picks an entry of a real drop-down the way a user does: open it, move to
// the entry, press Enter.
void pick(QComboBox *box, int index)
{
    // Setting the index on the combo box itself would not do: Qt sends its activated signal for a
    // choice made by the user, not for one made by code. Going through the open list and Enter
    // takes the same way as a real choice.
    box->showPopup();
    QAbstractItemView *view = box->view();
    view->setCurrentIndex(view->model()->index(index, 0));
    QTest::keyClick(view->viewport(), Qt::Key_Return);
    QApplication::processEvents();
}
} // namespace

TEST_F(InvoiceFormTest, DocumentLanguageFormatAndPaperReachTheDocumentAndThePreview)
{
    auto *language = form->findChild<QComboBox *>(QStringLiteral("documentLanguageList"));
    auto *format = form->findChild<QComboBox *>(QStringLiteral("formatLocaleList"));
    auto *paper = form->findChild<QComboBox *>(QStringLiteral("pageSizeList"));
    ASSERT_TRUE(language && format && paper);
    EXPECT_EQ(language->currentText(), QStringLiteral("English"));
    // An empty entry stands for the format that comes with the language. The stored value is
    // compared through the item's data, since the caption is text for the user.
    EXPECT_EQ(format->currentData().toString(), QString());

    pick(language, language->findData(QStringLiteral("de")));
    EXPECT_EQ(workspace.document().documentLanguage, "de");
    EXPECT_EQ(workspace.document().formatLocale, "de-DE"); // the language's usual format comes with it
    EXPECT_EQ(format->currentData().toString(), QStringLiteral("de-DE"));
    // The format can be changed apart from the language: German text with Swiss formats. It also
    // prepares the last part, where going back to English has to replace this choice made by hand.
    pick(format, format->findData(QStringLiteral("de-CH")));
    EXPECT_EQ(workspace.document().formatLocale, "de-CH");
    pick(paper, 1);
    EXPECT_EQ(workspace.document().pageSize, PageSize::letter);
    // 612 × 792 points are 8.5 × 11 inches at 72 points to the inch, the letter format. The wait
    // runs until the preview has been composed again with the new page size, as an older one may
    // still be there.
    ASSERT_TRUE(test::eventually(
        [&] { return workspace.previewPdf() && workspace.previewPdf()->contains("/MediaBox [0 0 612 792]"); }));
    // The interface stays in its own language.
    EXPECT_TRUE(translator.tr("Style") == QStringLiteral("Style"));

    // English with its usual format is the default and is stored as two empty texts. The JSON then
    // leaves the language out altogether, while the page size, which is still not the default, is
    // written.
    pick(language, language->findData(QStringLiteral("en")));
    EXPECT_EQ(workspace.document().documentLanguage, "");
    EXPECT_EQ(workspace.document().formatLocale, "");
    const std::string stored = toJsonText(documentToJson(workspace.document()));
    EXPECT_EQ(stored.find("documentLanguage"), std::string::npos);
    EXPECT_NE(stored.find("\"pageSize\":\"letter\""), std::string::npos);
}

TEST_F(InvoiceFormTest, CurrencySearchAsYouType)
{
    auto *currency = form->findChild<QComboBox *>(QStringLiteral("currencyList"));
    ASSERT_TRUE(currency);
    EXPECT_EQ(currency->itemText(0), QStringLiteral("USD"));
    // The list has two parts: the first eight entries, with USD in front, and from index 8 on the
    // others in the order of their codes, which is where AFN comes first.
    EXPECT_EQ(currency->itemText(8), QStringLiteral("AFN")); // then the rest by code
    QLineEdit *edit = currency->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("jpy"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(workspace.document().currency, "JPY");
    EXPECT_EQ(currency->currentText(), QStringLiteral("JPY"));
    // A search that names no currency leaves the stored one when focus moves on.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("zq"));
    // Focus events are delivered in the active window, so the window is activated and waited for.
    // The list then gets the focus so that moving to the client's name is a real departure from
    // it, which is what ends the search.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    currency->setFocus();
    input(QStringLiteral("Client name"))->setFocus();
    QApplication::processEvents();
    // "zq" matches nothing, so leaving must undo the search and not store it: the document keeps
    // JPY, and the shown text returns to it.
    EXPECT_EQ(workspace.document().currency, "JPY");
    EXPECT_EQ(currency->currentText(), QStringLiteral("JPY"));
    // The search finds codes by any part: "wd" offers KWD and TWD; KWD is picked from the popup.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("wd"));
    QAbstractItemView *popup = currency->completer()->popup();
    // The completer opens its list a moment after the last key, so it is waited for before its
    // rows are counted.
    ASSERT_TRUE(test::eventually([&] { return popup->isVisible(); }));
    ASSERT_EQ(popup->model()->rowCount(), 2);
    EXPECT_EQ(popup->model()->index(0, 0).data().toString(), QStringLiteral("KWD \u00b7 Kuwaiti Dinar"));
    EXPECT_EQ(popup->model()->index(1, 0).data().toString(), QStringLiteral("TWD \u00b7 New Taiwan Dollar"));
    popup->setCurrentIndex(popup->model()->index(0, 0));
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(workspace.document().currency, "KWD");
    // The document has the code as soon as Enter is handled; the text of the input is compared
    // after one more round of events.
    QApplication::processEvents();
    EXPECT_EQ(currency->currentText(), QStringLiteral("KWD"));
}

// The names are the interface language's, and a part of a name finds its
// currency when it names only one; a part shared by several picks none.
TEST_F(InvoiceFormTest, CurrencyNamesInTheInterfaceLanguageAreSearchable)
{
    auto *currency = form->findChild<QComboBox *>(QStringLiteral("currencyList"));
    ASSERT_TRUE(currency);
    // A default-constructed QLocale is a copy of the current default. It is kept so that the
    // process-wide setting can be put back at the end.
    const QLocale before;
    struct Case
    {
        const char *language;
        QString typed;
        std::string code;
        QString shown;
    };
    // The cases build on each other: the last one expects EUR because the third has just chosen
    // it, and "dollar" matches too many names to choose one. An empty `shown` marks a case without
    // a name to compare.
    const std::vector<Case> cases = {
        {"en", QStringLiteral("japanese"), "JPY", QStringLiteral("JPY \u00b7 Japanese Yen")},
        {"de", QStringLiteral("schweizer"), "CHF", QStringLiteral("CHF \u00b7 Schweizer Franken")},
        {"ar", QStringLiteral("\u064a\u0648\u0631\u0648"), "EUR",
         QStringLiteral("EUR \u00b7 \u064a\u0648\u0631\u0648")},
        {"en", QStringLiteral("dollar"), "EUR", QString()}, // many dollars: the code stays
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        // The names come from the default locale, so setting it is not enough: the list has to be
        // told to read them again, and the event is sent to it directly for that. The translator
        // is not involved.
        QLocale::setDefault(QLocale(QString::fromLatin1(c.language)));
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(currency, &change);
        if (!c.shown.isEmpty()) {
            // An entry has two texts: under the edit role the bare code, which is what the closed
            // list shows, and under the display role the code with its name, which is what the
            // open list offers.
            const int row = currency->findData(QString::fromStdString(c.code), Qt::EditRole);
            ASSERT_GE(row, 0);
            EXPECT_EQ(currency->itemData(row, Qt::DisplayRole).toString(), c.shown);
        }
        QLineEdit *edit = currency->lineEdit();
        edit->setFocus();
        edit->selectAll();
        for (const QChar ch : c.typed) { // QTest types ASCII only
            // The character travels in the event's text, which is what a line edit inserts; the
            // key code does not matter for it. This allows Arabic letters to be typed one by one,
            // so the search runs after each of them.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &press);
        }
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(workspace.document().currency, c.code);
        EXPECT_EQ(currency->currentText(), QString::fromStdString(c.code));
    }
    QLocale::setDefault(before);
}
namespace {
// Every input of the window in the keyboard's order, by class and name.
QStringList tabOrder(QWidget *window)
{
    QStringList order;
    // The focus chain is a ring, so starting at the window and stopping when it comes round again
    // visits each widget once. Hidden and disabled ones are listed too, which makes the comparison
    // of two forms stricter than what a user would notice.
    QWidget *w = window;
    do {
        w = w->nextInFocusChain();
        if (w->focusPolicy() & Qt::TabFocus) {
            // An input without a name of its own is listed under its parent's, so that two text
            // fields in a row can be told apart. The class is added because several widgets may
            // share such a name.
            const QString name =
                w->objectName().isEmpty() && w->parentWidget() ? w->parentWidget()->objectName() : w->objectName();
            order << QLatin1String(w->metaObject()->className()) + QLatin1Char(':') + name;
        }
    } while (w != window);
    return order;
}
} // namespace

// At start-up the form makes what its window shows and the rest after the
// first frame: once whole it is the form made whole, in the same places and
// in the same keyboard order, and a key pressed before that reaches the
// whole form.
TEST_F(InvoiceFormTest, AFormMadeVisibleFirstEndsAsTheWholeForm)
{
    workspace.loadSample(); // two rows
    settle();
    const auto made = [&](QWidget &host, InvoiceForm::Build build) {
        // The host gets its size before the form is made: a form built visible part first decides
        // from the window's height how much to make at once, as the tall window further down
        // shows.
        host.resize(500, 700);
        auto *madeForm = new InvoiceForm(workspace, translator, theme, exporter, &host, build);
        madeForm->resize(500, 700);
        return madeForm;
    };
    QWidget wholeWindow, laterWindow;
    InvoiceForm *whole = made(wholeWindow, InvoiceForm::Build::whole);
    InvoiceForm *later = made(laterWindow, InvoiceForm::Build::visibleFirst);
    EXPECT_TRUE(whole->isComplete());
    // No events have run since the form was made, so the rest cannot have been added yet. If this
    // fails, the comparisons below would compare two forms that were both built whole and prove
    // nothing.
    ASSERT_FALSE(later->isComplete());
    EXPECT_TRUE(later->findChild<QWidget *>(QStringLiteral("sectionDocument")));
    EXPECT_FALSE(later->findChild<QWidget *>(QStringLiteral("sectionStyle")));
    wholeWindow.show();
    laterWindow.show();
    ASSERT_TRUE(test::eventually([&] { return later->isComplete(); }));
    settle();
    EXPECT_EQ(tabOrder(&laterWindow), tabOrder(&wholeWindow));
    // Equal heights and equal scroll ranges mean that adding the rest later leaves no gap and no
    // missing part, even where the named widgets checked below happen to be in place.
    EXPECT_EQ(later->widget()->height(), whole->widget()->height());
    EXPECT_EQ(later->verticalScrollBar()->maximum(), whole->verticalScrollBar()->maximum());
    for (const char *name : {"sectionStyle", "formExportButton", "fieldIban", "totalsValue-Total"}) {
        SCOPED_TRACE(name);
        const auto *a = whole->findChild<QWidget *>(QLatin1String(name));
        const auto *b = later->findChild<QWidget *>(QLatin1String(name));
        ASSERT_TRUE(a && b);
        // The positions are taken within the scrolled content, so neither the place of the two
        // windows nor how far they are scrolled has a part in the comparison.
        EXPECT_EQ(b->mapTo(later->widget(), QPoint()), a->mapTo(whole->widget(), QPoint()));
    }

    // Tab from the last input made before the rest: it lands on the input
    // that follows in the whole form's order, made by that key.
    QWidget keyWindow;
    InvoiceForm *early = made(keyWindow, InvoiceForm::Build::visibleFirst);
    ASSERT_FALSE(early->findChild<QWidget *>(QStringLiteral("sectionClient")));
    keyWindow.show();
    QApplication::setActiveWindow(&keyWindow); // at once: no event may be handled before the key
    // A snapshot of what exists before the key. It serves to find the last input made so far, and
    // later to prove that the widget which got the focus is a new one.
    const QList<QWidget *> before = early->findChildren<QWidget *>();
    QWidget *lastMade = nullptr;
    for (QWidget *w : before) {
        if ((w->focusPolicy() & Qt::TabFocus) && !w->isHidden())
            lastMade = w; // children are listed in the order they were made
    }
    ASSERT_TRUE(lastMade);
    lastMade->setFocus();
    // The next input does not exist yet, so the form has to finish itself while it handles this
    // key and then move the focus. Otherwise Tab would go back to the first input, the next one in
    // the short ring.
    QTest::keyClick(lastMade, Qt::Key_Tab);
    EXPECT_TRUE(early->isComplete());
    QWidget *focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    EXPECT_FALSE(before.contains(focused));
    QWidget *next = lastMade->nextInFocusChain();
    // The expected input is worked out after the form is whole, by walking on from the same
    // starting point. Inputs that take no Tab or are hidden within the window are passed over, as
    // Tab passes over them.
    while (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisibleTo(&keyWindow))
        next = next->nextInFocusChain();
    EXPECT_EQ(focused, next);
    settle();
    EXPECT_EQ(tabOrder(&keyWindow), tabOrder(&wholeWindow));

    // A window tall enough for all of it gets all of it at once.
    QWidget tallWindow;
    tallWindow.resize(500, 4000);
    EXPECT_TRUE((new InvoiceForm(workspace, translator, theme, exporter, &tallWindow, InvoiceForm::Build::visibleFirst))
                    ->isComplete());
}

TEST_F(InvoiceFormTest, SwissQrBillChoiceAsksForItsFieldsAndReachesThePreview)
{
    // Returns null both for a field that does not exist and for one that is hidden, so the same
    // helper answers whether a field is asked for and gives the input to type into.
    const auto named = [&](const char *name) {
        auto *field = form->findChild<FormTextField *>(QLatin1String(name));
        return field && field->isVisible() ? field->input() : nullptr;
    };
    EXPECT_FALSE(named("fieldQrReference"));
    EXPECT_FALSE(named("fieldBusinessPostcode"));
    for (QPushButton *segment :
         form->findChild<QWidget *>(QStringLiteral("paymentKindSwitch"))->findChildren<QPushButton *>())
        if (segment->text() == QStringLiteral("Swiss QR-bill"))
            segment->click();
    settle();
    EXPECT_EQ(workspace.document().paymentKind, PaymentKind::swissQr);
    QLineEdit *currency = form->findChild<QComboBox *>(QStringLiteral("currencyList"))->lineEdit();
    // The document starts in US dollars, and a Swiss QR-bill is made out in francs or euros, so
    // the currency has to be changed before the document can pass the checks.
    currency->selectAll();
    QTest::keyClicks(currency, QStringLiteral("chf"));
    QTest::keyClick(currency, Qt::Key_Return);

    const std::pair<const char *, QString> typed[] = {
        {"fieldIban", QStringLiteral("CH44 3199 9123 0008 8901 2")},
        {"fieldQrReference", QStringLiteral("21 00000 00003 13947 14300 09017")},
        {"fieldQrMessage", QStringLiteral("Order 17")},
        {"fieldBusinessStreet", QStringLiteral("Rue du Lac")},
        {"fieldBusinessBuildingNumber", QStringLiteral("1268")},
        {"fieldBusinessPostcode", QStringLiteral("2501")},
        {"fieldBusinessCity", QStringLiteral("Biel")},
        {"fieldBusinessCountry", QStringLiteral("ch")},
    };
    for (const auto &[name, text] : typed) {
        // Each input is looked up just before it is typed into, and it has to be in view by then.
        // A field that the choice of payment did not bring up stops the test with its name.
        QWidget *target = named(name);
        ASSERT_TRUE(target) << name;
        QTest::keyClicks(target, text);
        settle();
    }
    type(QStringLiteral("Business name"), QStringLiteral("Robert Schneider AG"));
    type(QStringLiteral("Client name"), QStringLiteral("Pia"));
    QTest::keyClicks(form->findChild<FormTextField *>(QStringLiteral("itemDescription"))->input(),
                     QStringLiteral("Work"));
    QTest::keyClicks(form->findChild<FormTextField *>(QStringLiteral("itemRate"))->input(), QStringLiteral("100"));
    settle();
    const InvoiceDocument &doc = workspace.document();
    // The reference keeps the blanks between its groups, and the country is turned into capitals.
    // The document is held by reference, so these lines read the state after the typing above.
    EXPECT_EQ(doc.qrReference, "21 00000 00003 13947 14300 09017");
    EXPECT_EQ(doc.businessStreet, "Rue du Lac");
    EXPECT_EQ(doc.businessCountry, "CH");

    // A wrong check digit is named for the field; put right, the document
    // passes and the preview draws the payment part.
    QWidget *reference = named("fieldQrReference");
    // The last digit of the reference is a check digit. Exchanging the 7 for an 8 leaves the
    // length and the form correct, so the arithmetic check is the one that has to object, and it
    // must name the right field.
    QTest::keyClick(reference, Qt::Key_Backspace);
    QTest::keyClicks(reference, QStringLiteral("8"));
    settle();
    std::optional<ValidationIssue> issue = validateDocument(workspace.document());
    ASSERT_TRUE(issue);
    EXPECT_EQ(issue->field, "qrReference");
    QTest::keyClick(reference, Qt::Key_Backspace);
    QTest::keyClicks(reference, QStringLiteral("7"));
    settle();
    issue = validateDocument(workspace.document());
    EXPECT_FALSE(issue) << issue->message;
    // The wait goes on until the PDF contains the LiberationSans face, which a preview made before
    // the payment part was complete need not have. The extracted text then shows that the part
    // itself is there.
    ASSERT_TRUE(test::eventually(
        [&] { return workspace.previewPdf().has_value() && workspace.previewPdf()->contains("LiberationSans"); }));
    QTemporaryFile pdf;
    ASSERT_TRUE(pdf.open());
    pdf.write(*workspace.previewPdf());
    pdf.flush();
    QProcess extract;
    extract.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf.fileName(), QStringLiteral("-")});
    ASSERT_TRUE(extract.waitForFinished(10000));
    const QString text = QString::fromUtf8(extract.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Payment part"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("21 00000 00003 13947 14300 09017"))) << text.toStdString();
}

// Typed numbers are read by the marks of the document's format, or of the
// interface language; what cannot be read, or is out of range, is said under
// the field once it is left, and the document keeps its value.
TEST_F(InvoiceFormTest, TypedNumbersAreReadByTheMarksInUseOrSaidToBeWrong)
{
    struct Case
    {
        const char *language;
        const char *formatLocale;
        const char *field;
        const char *text;
        double stored; // the value the document holds afterwards
        const char *error;
    };
    // The same text can mean different numbers: "1,800" is 1800 in English, where the comma groups
    // thousands, and 1.8 in German, where it is the decimal mark. "12,5" is 12.5 in English too,
    // since a group would need three digits, and in "1.800,00" the last mark is the decimal one.
    const Case cases[] = {
        {"en", "", "itemRate", "1,800", 1800, ""},
        {"en", "", "itemRate", "1.800,00", 1800, ""},
        {"en", "", "itemRate", "1 800", 1800, ""},
        {"en", "", "fieldDiscount", "12,5", 12.5, ""},
        {"en", "", "itemDiscount", "12,5", 12.5, ""},
        {"en", "", "itemQty", "1,5", 1.5, ""},
        {"en", "de-DE", "itemRate", "2.400,50", 2400.5, ""},
        {"de", "", "itemRate", "2.400,50", 2400.5, ""},
        {"de", "", "itemRate", "1,800", 1.8, ""},
        {"en", "", "itemQty", "99999999999", 2, "Type at most 999,999."},
        {"en", "", "fieldDiscount", "150", 0, "Type at most 100."},
        {"en", "", "itemQty", "-1", 2, "Type a number that is not negative."},
        {"en", "", "itemRate", "12abc", 50, "Type a number, such as 1,250.50."},
        {"en", "de-DE", "itemTax", "7%", 0, "Type a number, such as 1.250,50."},
    };
    // Maps a field's name to the number the document holds for it. A row without a tax rate of its
    // own answers with the document's, here 0, so a refused "7%" can be told from one that was
    // read as 7. Other names fall through to the document's discount.
    const auto value = [&](const QString &field) {
        const InvoiceDocument &doc = workspace.document();
        const LineItem &item = doc.items[0];
        return field == QLatin1String("itemRate")       ? item.rate
               : field == QLatin1String("itemQty")      ? item.qty
               : field == QLatin1String("itemDiscount") ? item.discountRate
               : field == QLatin1String("itemTax")      ? item.taxRate.value_or(doc.taxRate)
                                                        : doc.discountRate;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.formatLocale + " " + c.field + " " + c.text);
        if (translator.currentLanguage() != QLatin1String(c.language))
            QCoro::waitFor(translator.applyLanguage(QLatin1String(c.language)));
        // Puts the known starting values back, so that a case does not build on the one before. A
        // refused text is expected to leave exactly these: a quantity of 2, a rate of 50, no
        // discount.
        workspace.document().items = {{"Work", 2, 50}};
        workspace.document().discountRate = 0;
        workspace.document().formatLocale = c.formatLocale;
        workspace.markStructureChanged();
        settle();
        QWidget *row = form->findChild<QWidget *>(QStringLiteral("item-0"));
        // Sets the state and does not click, because a click on a row that is already open would
        // close it and hide the fields for tax and discount.
        row->findChild<QToolButton *>(QStringLiteral("itemMore"))->setChecked(true);
        auto *field = form->findChild<FormTextField *>(QLatin1String(c.field));
        ASSERT_TRUE(field);
        auto *edit = qobject_cast<QLineEdit *>(field->input());
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromUtf8(c.text));
        settle();
        EXPECT_EQ(field->error(), QString()); // nothing is said while typing
        // Moving the focus to a field that is not among the cases ends the input, and this is the
        // moment when a text is judged. The value is compared after it, so leaving must not store
        // anything new for a refused text.
        form->findChild<FormTextField *>(QStringLiteral("fieldInvoiceNumber"))->input()->setFocus(); // leaving it
        settle();
        // For "12abc" the keys pass through 12, a valid rate, yet 50 is expected: the value from
        // before the typing comes back as soon as the text can no longer be read.
        EXPECT_EQ(value(QLatin1String(c.field)), c.stored);
        EXPECT_EQ(field->error(), translator.tr(c.error));
        // The property is set together with the message and removed with it, so the two must agree
        // in both kinds of case. The typed text itself stays, right or wrong, so that the user can
        // correct it.
        EXPECT_EQ(edit->property("fieldError").toBool(), *c.error != '\0');
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.text));
        if (*c.error) {
            // Put right, the mark goes at once.
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("3"));
            settle();
            EXPECT_EQ(field->error(), QString());
            EXPECT_EQ(value(QLatin1String(c.field)), 3);
        }
    }
    // What is stored shows in the marks it is read by: "1.125" would be 1125
    // in German.
    QCoro::waitFor(translator.applyLanguage(QStringLiteral("de")));
    workspace.document().items = {{"Work", 1.125, 2400.5}};
    workspace.document().formatLocale.clear();
    workspace.markStructureChanged();
    settle();
    EXPECT_EQ(form->findChild<FormTextField *>(QStringLiteral("itemQty"))->text(), QStringLiteral("1,125"));
    // No grouping mark is written, and no zeros are added: 2400.5 becomes "2400,5". An input shows
    // the shortest text that reads back as the stored number, not an amount as the totals print
    // it.
    EXPECT_EQ(form->findChild<FormTextField *>(QStringLiteral("itemRate"))->text(), QStringLiteral("2400,5"));
}

// The checks an export makes of a field are made as the field is left, and
// said under it; a field not yet visited says nothing.
TEST_F(InvoiceFormTest, LeavingAFieldSaysWhatIsWrongWithItUnderIt)
{
    struct Case
    {
        const char *name;
        const char *text;
        const char *error;
    };
    const Case cases[] = {
        {"Business name", "", "Add your business name."},
        {"Client email", "bob@", "Check the email address format."},
        {"Invoice number", " ", "Add a document number."},
        {"IBAN", "DE00 1234", "Check the IBAN: it has the wrong length for its country."},
        {"BIC", "DEUT", "Check the BIC: it has 8 or 11 letters and digits."},
    };
    // The field is the direct parent of its input, so it is reached through the label's lookup and
    // one step up. Null when the label is not in view.
    const auto named = [&](const char *label) {
        QWidget *edit = input(QLatin1String(label));
        return edit ? qobject_cast<FormTextField *>(edit->parentWidget()) : nullptr;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FormTextField *field = named(c.name);
        ASSERT_TRUE(field);
        auto *edit = qobject_cast<QLineEdit *>(field->input());
        edit->setFocus();
        edit->selectAll();
        // Typing an empty text would leave the selection as it is, so the case without text
        // deletes it with Backspace. The user then has been in the field and left it empty, which
        // is what the message is about.
        if (*c.text)
            QTest::keyClicks(edit, QString::fromUtf8(c.text));
        else
            QTest::keyClick(edit, Qt::Key_Backspace);
        settle();
        EXPECT_EQ(field->error(), QString());
        // Tab is the way out here, so the check runs on an ordinary move to the next field. The
        // message must not be there before it, although the text was already wrong while it was
        // typed.
        QTest::keyClick(edit, Qt::Key_Tab);
        settle();
        EXPECT_EQ(field->error(), QString::fromUtf8(c.error));
        EXPECT_TRUE(form->findChild<QLabel *>(QStringLiteral("fieldError")));
        // The message is also the input's accessible description, so a screen reader says it when
        // the field is entered again. A label below the field alone would be missed.
        EXPECT_EQ(edit->accessibleDescription(), QString::fromUtf8(c.error));
    }
    EXPECT_EQ(named("Client name")->error(), QString());
    // Put right, the mark goes as the user types.
    FormTextField *business = named("Business name");
    QTest::keyClicks(business->input(), QStringLiteral("Acme"));
    settle();
    EXPECT_EQ(business->error(), QString());
    EXPECT_FALSE(business->input()->property("fieldError").toBool());
    // A date, once picked, says what is wrong with it, and follows the
    // other dates.
    auto *due = form->findChild<DateField *>(QStringLiteral("fieldDueDate"));
    auto *issue = form->findChild<DateField *>(QStringLiteral("fieldIssueDate"));
    // Fixes the issue date at 10 March, so that the dates picked below fall clearly before or
    // after it whatever the clock says.
    workspace.document().issueDate = "2027-03-10";
    workspace.markStructureChanged();
    settle();
    QDate answer(2027, 3, 1);
    DateField::setPickerForTests([&](QDate) -> QCoro::Task<std::optional<QDate>> { co_return answer; });
    EXPECT_EQ(due->error(), QString());
    // The answer is 1 March, nine days before the issue date. A date is judged as soon as it is
    // picked, with no need to leave the field.
    due->button()->click();
    settle();
    EXPECT_EQ(due->error(), QStringLiteral("Due date cannot be before the issue date."));
    EXPECT_TRUE(due->button()->property("fieldError").toBool());
    answer = QDate(2027, 2, 20);
    // Moves the issue date to 20 February, so that the due date of 1 March is right again. The due
    // field is not touched: its message has to go because the other date changed.
    issue->button()->click();
    settle();
    EXPECT_EQ(due->error(), QString());
    DateField::setPickerForTests({});
    // Said in the interface language.
    QCoro::waitFor(translator.applyLanguage(QStringLiteral("de")));
    // Still found by its English label, since the form is sent no language change event here. The
    // text is the wrong address typed above, so leaving the field once more makes the message
    // anew, now in German.
    FormTextField *email = named("Client email");
    email->input()->setFocus();
    QTest::keyClick(email->input(), Qt::Key_Tab);
    settle();
    EXPECT_EQ(email->error(), QStringLiteral("Pr\u00fcfen Sie das Format der E-Mail-Adresse."));
}

// The keyboard goes through the form in reading order, the buttons under the
// sections last; "Add item" hands it to the new row, removing the last row
// to the row above, and Enter presses the focused button.
TEST_F(InvoiceFormTest, KeyboardOrderAndFocusAroundRows)
{
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    std::vector<QWidget *> order;
    // Takes down what Tab would visit: inputs that accept it, are shown within the window and are
    // enabled. The list is made before any row is added, and later checks refer to this first
    // order.
    for (QWidget *w = window.nextInFocusChain(); w != &window; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&window) && w->isEnabled())
            order.push_back(w);
    }
    ASSERT_FALSE(order.empty());
    const auto inside = [&](QWidget *w, const char *name) {
        QWidget *section = form->findChild<QWidget *>(QLatin1String(name));
        return section && section->isAncestorOf(w);
    };
    EXPECT_TRUE(inside(order.front(), "sectionDocument")) << order.front()->objectName().toStdString();
    // Gives the place in the order; a widget that is not in the list counts as one past the end.
    const auto at = [&](QWidget *w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
    auto *exportButton = form->findChild<QPushButton *>(QStringLiteral("formExportButton"));
    ASSERT_TRUE(exportButton);
    EXPECT_GT(at(exportButton), at(input(QStringLiteral("Accent colour (hex)"))));
    // With no focus anywhere, Tab starts from the window itself, so the first stop of a user who
    // has just opened the window is tested, not the one after some earlier click.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    QTest::keyClick(&window, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), order.front());

    auto *add = form->findChild<QToolButton *>(QStringLiteral("addItem"));
    add->setFocus();
    QTest::keyClick(add, Qt::Key_Return); // Enter presses it
    settle();
    ASSERT_EQ(workspace.document().items.size(), 2u);
    QWidget *second = form->findChild<QWidget *>(QStringLiteral("item-1"));
    ASSERT_TRUE(second);
    EXPECT_EQ(QApplication::focusWidget(),
              second->findChild<FormTextField *>(QStringLiteral("itemDescription"))->input());
    // Typed into whatever has the focus, without naming the field, so that the text can reach the
    // second item if the focus really moved there. The document is read at once, since typing
    // stores without delay.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Design"));
    EXPECT_EQ(workspace.document().items[1].description, "Design");

    auto *removeLast = second->findChild<QToolButton *>(QStringLiteral("itemRemove"));
    removeLast->setFocus();
    // The other Enter key, the one on the number pad, has its own code and modifier and must press
    // the button too. The row that goes is the last one, so the focus has to be handed to the row
    // above and not lost.
    QTest::keyClick(removeLast, Qt::Key_Enter, Qt::KeypadModifier);
    settle();
    ASSERT_EQ(workspace.document().items.size(), 1u);
    EXPECT_EQ(
        QApplication::focusWidget(),
        form->findChild<QWidget *>(QStringLiteral("item-0"))->findChild<QToolButton *>(QStringLiteral("itemRemove")));
}

// Rows move with Alt+Up and Alt+Down from any of their inputs, from the
// handle's menu, and by dragging the handle onto another row; the focus goes
// with the item, and each move is one step of the history.
TEST_F(InvoiceFormTest, RowsMoveByKeyMenuAndDrag)
{
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    workspace.document().items = {{"a", 1, 1}, {"b", 2, 2}, {"c", 3, 3}};
    workspace.markStructureChanged();
    settle();
    // One letter for an item makes the whole order readable as a word, so a move from "abc" to
    // "bac" is compared in one step, and a lost or doubled item would show as well.
    const auto descriptions = [&] {
        std::string order;
        for (const LineItem &item : workspace.document().items)
            order += item.description;
        return order;
    };
    const auto row = [&](int index) { return form->findChild<QWidget *>(QStringLiteral("item-%1").arg(index)); };
    const auto part = [&](int index, const char *name) {
        return row(index)->findChild<FormTextField *>(QLatin1String(name))->input();
    };

    part(0, "itemDescription")->setFocus();
    // Moves "a" from index 0 to 1. The focus is then expected at index 1, in the same kind of
    // field: it stays with the item and not with the place on screen. The move back is made from
    // the rate to show that other inputs of a row answer too.
    QTest::keyClick(part(0, "itemDescription"), Qt::Key_Down, Qt::AltModifier);
    settle();
    EXPECT_EQ(descriptions(), "bac");
    EXPECT_EQ(QApplication::focusWidget(), part(1, "itemDescription"));
    EXPECT_EQ(qobject_cast<QLineEdit *>(part(1, "itemDescription"))->text(), QStringLiteral("a"));
    EXPECT_EQ(qobject_cast<QLineEdit *>(part(0, "itemQty"))->text(), QStringLiteral("2"));
    part(1, "itemRate")->setFocus();
    QTest::keyClick(part(1, "itemRate"), Qt::Key_Up, Qt::AltModifier);
    settle();
    EXPECT_EQ(descriptions(), "abc");
    EXPECT_EQ(QApplication::focusWidget(), part(0, "itemRate"));
    QTest::keyClick(part(0, "itemRate"), Qt::Key_Up, Qt::AltModifier); // the first stays first
    settle();
    EXPECT_EQ(descriptions(), "abc");

    row(2)->findChild<QToolButton *>(QStringLiteral("itemHandle"))->click();
    // The click returns while the menu is still open, so the menu is found as the active popup.
    // Where no popup is open, the null is kept and the ASSERT below reports it.
    auto *menu = QApplication::activePopupWidget() ? qobject_cast<QMenu *>(QApplication::activePopupWidget()) : nullptr;
    ASSERT_TRUE(menu);
    auto *down = menu->findChild<QAction *>(QStringLiteral("itemMoveDown"));
    auto *up = menu->findChild<QAction *>(QStringLiteral("itemMoveUp"));
    ASSERT_TRUE(down && up);
    EXPECT_FALSE(down->isEnabled()); // the last row
    EXPECT_EQ(up->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Up));
    // Triggering the action moves "c" above "b", which turns "abc" into "acb". Since it does not
    // pass through the menu, the menu stays open and is closed by hand before the rows are looked
    // at.
    up->trigger();
    menu->close();
    settle();
    EXPECT_EQ(descriptions(), "acb");

    // Dragged by its handle, the last row is dropped on the first.
    QMimeData data;
    // What is dragged is the index of the row it comes from, written as text. At this point the
    // order is "acb", so index 2 is "b".
    data.setData(LineItemRow::dragFormat, QByteArray("2"));
    QWidget *target = row(0);
    const QPoint at = target->rect().center();
    // The two events are sent by hand, because a real drag runs an event loop of its own until the
    // button is released. The entering event has to be accepted first, as Qt does not deliver a
    // drop to a widget that refused it.
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    settle();
    EXPECT_EQ(descriptions(), "bac");
    // One undo has to bring back "acb". If a drop were stored as a removal and an insertion, a
    // single step would leave a list with an item missing or doubled.
    workspace.undo();
    settle();
    EXPECT_EQ(descriptions(), "acb");
    EXPECT_EQ(qobject_cast<QLineEdit *>(part(1, "itemDescription"))->text(), QStringLiteral("c"));
}

// A multi-line field shows every line it holds, the first one too, up to its
// tallest; past that the wheel over it scrolls its text, not the form.
TEST_F(InvoiceFormTest, MultiLineFieldsShowTheirFirstLineAndTakeTheWheelWhenFull)
{
    // With the program's padding and borders around the text.
    qApp->setStyleSheet(theme.styleSheet());
    // The style sheet belongs to the application, not to the window, so it is taken off when the
    // test ends. The guard does this on an early return from a failed ASSERT too.
    const auto unstyled = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    settle();
    auto *address = qobject_cast<QPlainTextEdit *>(input(QStringLiteral("Address")));
    ASSERT_TRUE(address);
    address->setFocus();
    for (const char *line : {"Northstar Studio", "1 Harbour Road", "Leeds LS1 4AP"}) {
        if (!address->toPlainText().isEmpty())
            QTest::keyClick(address, Qt::Key_Return);
        QTest::keyClicks(address, QString::fromLatin1(line));
        settle();
        // Checked after each line, since the fault to catch is a field that grows one keystroke
        // too late: the text then scrolls by a line to keep the cursor in view, and the first line
        // is gone.
        EXPECT_EQ(address->verticalScrollBar()->value(), 0) << line;
    }
    // The last line whole, with the text's margin under it: nothing to
    // scroll, so no keystroke scrolls the first line away.
    const int textBottom = address->cursorRect().bottom() + int(address->document()->documentMargin());
    EXPECT_LE(textBottom, address->viewport()->height());
    // Together with the line above this holds the height from both sides: the text with its margin
    // has to fit, and what is left over has to be less than one more line.
    EXPECT_LT(address->viewport()->height() - textBottom, address->fontMetrics().lineSpacing()) << "no empty line";

    form->widget()->setMinimumHeight(3000); // room to scroll
    // Nine more lines make twelve in all, which is more than the field is willing to grow to, so
    // from here on it has something to scroll by itself.
    for (int i = 0; i < 9; ++i) {
        QTest::keyClick(address, Qt::Key_Return);
        QTest::keyClicks(address, QStringLiteral("line"));
    }
    settle();
    ASSERT_GT(address->verticalScrollBar()->maximum(), 0); // at its tallest
    // At its end the text has room to move upwards, which is the direction of the notch below,
    // +120. The form's position is noted just before it, so a notch that went through to the form
    // would be seen.
    address->verticalScrollBar()->setValue(address->verticalScrollBar()->maximum());
    const int form = verticalScrollBar()->value();
    const QPoint at = address->viewport()->rect().center();
    QWheelEvent wheel(at, address->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(address->viewport(), &wheel);
    settle();
    EXPECT_LT(address->verticalScrollBar()->value(), address->verticalScrollBar()->maximum());
    EXPECT_EQ(verticalScrollBar()->value(), form);
}

// In a right-to-left interface the discount reads "−$12.50", the minus on the
// amount's left, as numbers are written in Arabic too.
TEST_F(InvoiceFormTest, TheDiscountsMinusStaysInFrontInARightToLeftInterface)
{
    // Set on the window, from which the child widgets take their direction. The assertion further
    // down makes sure that it has reached the label, since the rest would otherwise test the usual
    // direction.
    window.setLayoutDirection(Qt::RightToLeft);
    workspace.document().items = {{"Work", 2, 50}};
    workspace.document().discountRate = 12.5;
    workspace.markStructureChanged();
    settle();
    const auto *value = form->findChild<QLabel *>(QStringLiteral("totalsValue-Discount"));
    ASSERT_TRUE(value);
    ASSERT_EQ(value->layoutDirection(), Qt::RightToLeft);
    // Laid out as the label lays it out: in its own direction.
    const QString text = value->text();
    // The order of the characters in the string says nothing about where they appear, so the text
    // is laid out with the label's font and direction and the positions are measured.
    QTextLayout layout(text, value->font());
    QTextOption option;
    option.setTextDirection(value->layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    // The cursor's position before a character is its left edge in left-to-right text and its
    // right edge in right-to-left text. Taking the smaller of the positions before and after it
    // gives the left edge in both.
    const auto left = [&](qsizetype at) { return std::min(line.cursorToX(int(at)), line.cursorToX(int(at) + 1)); };
    const qsizetype minus = text.indexOf(QChar(0x2212));
    ASSERT_GE(minus, 0);
    EXPECT_LT(left(minus), left(text.indexOf(QLatin1Char('$'))));
    // The amount is 12.5 % of 100, so the 0 is the last character of "$12.50". The minus has to
    // stand left of both the currency sign and that digit, which covers the amount from end to
    // end.
    EXPECT_LT(left(minus), left(text.indexOf(QLatin1Char('0'))));
}

// A date field writes the date as the interface language does, and follows a
// change of language at once.
TEST_F(InvoiceFormTest, DatesShowInTheInterfaceLanguage)
{
    workspace.document().issueDate = "2026-12-20";
    workspace.markStructureChanged();
    settle();
    auto *issue = form->findChild<DateField *>(QStringLiteral("fieldIssueDate"));
    const struct
    {
        const char *language;
        QString shown;
    } cases[] = {
        {"de", QStringLiteral("20.12.2026")},
        {"ar", QStringLiteral("\u0662\u0660\u0662\u0666")}, // the year, in Arabic-Indic digits
        {"en", QStringLiteral("Dec 20, 2026")},
    };
    for (const auto &c : cases) {
        QCoro::waitFor(translator.applyLanguage(QString::fromLatin1(c.language)));
        // As the window passes a change of language down to its widgets.
        QEvent change(QEvent::LanguageChange);
        // The translator is switched first and the form told afterwards: a field that reads the
        // language while handling the event must already find the new one. The date itself is not
        // touched between the cases, so a changed text comes from the language alone.
        QApplication::sendEvent(form, &change);
        settle();
        // Looks for a part of the text, because the Arabic case names just the year in its digits
        // and leaves the order of day and month open.
        EXPECT_TRUE(issue->shownDate().contains(c.shown)) << c.language << ": " << issue->shownDate().toStdString();
    }
}
