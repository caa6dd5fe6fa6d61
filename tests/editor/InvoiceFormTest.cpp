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
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace fennick;

namespace {
class InvoiceFormTest : public ::testing::Test
{
protected:
    FixedClock clock{std::chrono::system_clock::now()};
    Translator translator{nullptr};
    Workspace workspace{DocumentProfile::invoice(), clock, loadFontAssets};
    Theme theme = Theme::light();
    QWidget window;
    TransientMessageBar *messages = new TransientMessageBar(&window);
    PdfExporter exporter{workspace, translator, messages};
    InvoiceForm *form = nullptr;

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
        for (FormTextField *field : form->findChildren<FormTextField *>()) {
            if (field->input()->accessibleName() == label && field->isVisible())
                return field->input();
        }
        return nullptr;
    }
    QLineEdit *line(const QString &label) { return qobject_cast<QLineEdit *>(input(label)); }
    QScrollBar *verticalScrollBar() { return form->verticalScrollBar(); }
    void type(const QString &label, const QString &text)
    {
        QWidget *target = input(label);
        ASSERT_TRUE(target) << label.toStdString();
        QTest::keyClicks(target, text);
        settle();
    }
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    QStringList totalsLabels()
    {
        QStringList labels;
        for (const QLabel *label : form->findChildren<QLabel *>(QStringLiteral("totalsLabel")))
            labels << label->text();
        return labels;
    }
    QString totalsValue(const char *label)
    {
        const auto *value = form->findChild<QLabel *>(QStringLiteral("totalsValue-") + QLatin1String(label));
        return value ? value->text() : QString();
    }
};
} // namespace

TEST_F(InvoiceFormTest, TypedTextReachesTheDocumentTheDraftAndThePreview)
{
    type(QStringLiteral("Client name"), QStringLiteral("Acme"));
    type(QStringLiteral("Address"), QStringLiteral("1 Road"));
    QTest::keyClick(input(QStringLiteral("Address")), Qt::Key_Return); // Enter breaks the line
    type(QStringLiteral("Address"), QStringLiteral("Town"));
    type(QStringLiteral("Payment instructions"), QStringLiteral("IBAN"));
    EXPECT_EQ(workspace.document().clientName, "Acme");
    EXPECT_EQ(workspace.document().businessAddress, "1 Road\nTown");
    EXPECT_EQ(workspace.status(), QStringLiteral("Saving\u2026"));
    ASSERT_TRUE(test::eventually([&] { return workspace.previewPdf().has_value(); }));
    const QString draft =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/fennick/draft.json");
    QFile file(draft);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto stored = documentFromJson(*parseJsonText(file.readAll().toStdString()), clock);
    EXPECT_EQ(stored.clientName, "Acme");
    EXPECT_EQ(stored.paymentInstructions, "IBAN");
    // Typing past a limit is not accepted.
    type(QStringLiteral("Invoice number"), QString(100, QLatin1Char('9')));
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
    client->selectAll();
    QInputMethodEvent commit;
    commit.setCommitString(name);
    QApplication::sendEvent(client, &commit);
    settle();
    EXPECT_EQ(workspace.document().clientName, name.toStdString());
    ASSERT_TRUE(test::eventually([&] {
        return workspace.previewPdf() && workspace.previewPdf()->contains("NotoSansCJK") &&
               workspace.previewPdf()->contains("NotoSansArabic");
    }));
    QTemporaryFile pdf;
    ASSERT_TRUE(pdf.open());
    pdf.write(*workspace.previewPdf());
    pdf.flush();
    QProcess extract;
    extract.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                pdf.fileName(), QStringLiteral("-")});
    ASSERT_TRUE(extract.waitForFinished(10000));
    const QString text = QString::fromUtf8(extract.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("\u0634\u0631\u0643\u0629"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\u5317\u4eac Zo\u00eb"))) << text.toStdString();
}

TEST_F(InvoiceFormTest, KindSwitchRelabelsAndKeepsTheValues)
{
    type(QStringLiteral("Invoice number"), QStringLiteral("-7"));
    form->findChild<QPushButton *>(QStringLiteral("segment-1"))->click(); // Estimate
    settle();
    EXPECT_TRUE(isEstimate(workspace.document()));
    ASSERT_TRUE(line(QStringLiteral("Estimate number")));
    EXPECT_EQ(line(QStringLiteral("Estimate number"))->text(), QStringLiteral("INV-0001-7"));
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
    workspace.replaceDocument(stored);
    settle();
    EXPECT_TRUE(credited->isVisible());
    EXPECT_EQ(line(QStringLiteral("Credited invoice no."))->text(), QStringLiteral("INV-0041"));
    form->findChild<QPushButton *>(QStringLiteral("segment-0"))->click(); // an invoice again
    settle();
    EXPECT_FALSE(credited->isVisible());
    EXPECT_EQ(workspace.document().precedingInvoiceNumber, "INV-0041"); // kept, as every value
}

TEST_F(InvoiceFormTest, PercentFieldsAndTotals)
{
    workspace.document().items = {{"Work", 2, 50}};
    workspace.markStructureChanged();
    settle();
    type(QStringLiteral("Discount %"), QStringLiteral("12,5"));
    EXPECT_EQ(workspace.document().discountRate, 12);
    EXPECT_EQ(line(QStringLiteral("Discount %"))->text(), QStringLiteral("12,5"));
    EXPECT_EQ(totalsLabels(),
              (QStringList{QStringLiteral("Subtotal"), QStringLiteral("Discount"), QStringLiteral("Total")}));
    EXPECT_EQ(totalsValue("Discount"), QStringLiteral("\u2212$12.00"));
    EXPECT_EQ(totalsValue("Total"), QStringLiteral("$88.00"));
    EXPECT_EQ(line(QStringLiteral("Tax %"))->text(), QString());
    EXPECT_EQ(line(QStringLiteral("Tax %"))->placeholderText(), QStringLiteral("0"));
    type(QStringLiteral("Tax %"), QStringLiteral("150"));
    EXPECT_EQ(workspace.document().taxRate, 100);
    EXPECT_TRUE(totalsLabels().contains(QStringLiteral("Tax")));
    QTest::keyClicks(line(QStringLiteral("Tax %")), QString(), Qt::NoModifier);
    line(QStringLiteral("Tax %"))->selectAll();
    QTest::keyClick(line(QStringLiteral("Tax %")), Qt::Key_Backspace);
    settle();
    EXPECT_EQ(workspace.document().taxRate, 0);
    EXPECT_FALSE(totalsLabels().contains(QStringLiteral("Tax")));
}

TEST_F(InvoiceFormTest, ANewRevisionReReadsEveryInput)
{
    type(QStringLiteral("Business name"), QStringLiteral("Unsaved typing"));
    workspace.loadSample();
    settle();
    EXPECT_EQ(line(QStringLiteral("Business name"))->text(), QStringLiteral("Northstar Studio"));
    EXPECT_EQ(line(QStringLiteral("Invoice number"))->text(), QStringLiteral("INV-0042"));
    workspace.newDocument();
    settle();
    EXPECT_EQ(line(QStringLiteral("Invoice number"))->text(), QStringLiteral("INV-0043"));
    EXPECT_EQ(line(QStringLiteral("Client name"))->text(), QString());
}

TEST_F(InvoiceFormTest, Rows)
{
    const auto rows = [&] { return form->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^item-\\d+$"))); };
    workspace.document().items = {{"a", 1, 1}, {"b", 2, 2}, {"c", 3, 3}};
    workspace.markStructureChanged();
    settle();
    ASSERT_EQ(rows().size(), 3);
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

    // Typed numbers: a comma ends the number, nothing reads 0, the limits hold.
    QWidget *qty = second->findChild<FormTextField *>(QStringLiteral("itemQty"))->input();
    qobject_cast<QLineEdit *>(qty)->selectAll();
    QTest::keyClicks(qty, QStringLiteral("2,5"));
    settle();
    EXPECT_EQ(workspace.document().items[1].qty, 2);
    QWidget *rate = second->findChild<FormTextField *>(QStringLiteral("itemRate"))->input();
    qobject_cast<QLineEdit *>(rate)->selectAll();
    QTest::keyClicks(rate, QStringLiteral("2e12"));
    settle();
    EXPECT_EQ(workspace.document().items[1].rate, 1e9);
    QWidget *description = second->findChild<FormTextField *>(QStringLiteral("itemDescription"))->input();
    QTest::keyClicks(description, QStringLiteral("  "));
    settle();
    EXPECT_EQ(workspace.document().items[1].description, "c"); // stored trimmed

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
    form->findChild<QToolButton *>(QStringLiteral("itemRemove"))->click();
    settle();
    EXPECT_EQ(workspace.document().items, std::vector<LineItem>{LineItem{}});
    const QWidget *blank = form->findChild<QWidget *>(QStringLiteral("item-0"));
    EXPECT_EQ(blank->findChild<FormTextField *>(QStringLiteral("itemQty"))->text(), QStringLiteral("1"));
    EXPECT_EQ(blank->findChild<FormTextField *>(QStringLiteral("itemRate"))->text(), QString());
}

TEST_F(InvoiceFormTest, AccentColour)
{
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
    EXPECT_EQ(workspace.document().accentColor, "#0F766E");                      // capitals kept
    EXPECT_EQ(selected(), QStringList{QStringLiteral("Accent colour #0f766e")}); // as typed, no other step
    line(QStringLiteral("Accent colour (hex)"))->selectAll();
    type(QStringLiteral("Accent colour (hex)"), QStringLiteral("#123456"));
    EXPECT_EQ(selected(), QStringList{}); // valid, but no preset

    line(QStringLiteral("Accent colour (hex)"))->selectAll();
    type(QStringLiteral("Accent colour (hex)"), QStringLiteral("#12"));
    EXPECT_EQ(validAccentColor(workspace.document()), "#036efc");
    form->findChild<QAbstractButton *>(QStringLiteral("swatch-7c3aed"))->click();
    settle();
    EXPECT_EQ(workspace.document().accentColor, "#7c3aed");
    EXPECT_EQ(line(QStringLiteral("Accent colour (hex)"))->text(), QStringLiteral("#7c3aed"));
    EXPECT_EQ(selected(), QStringList{QStringLiteral("Accent colour #7c3aed")});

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
    DateField::setPickerForTests([&](QDate initial) -> QCoro::Task<std::optional<QDate>> {
        offered = initial;
        co_return answer;
    });
    workspace.document().dueDate = "2025-02-30";
    workspace.markStructureChanged();
    settle();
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
    EXPECT_EQ(due->shownDate(), QStringLiteral("Jan 09, 2026"));
}

TEST_F(InvoiceFormTest, ExportRunsWithTheButtonDisabledAndTheIndicatorShown)
{
    workspace.replaceDocument(
        makeDocument({.businessName = "Me", .clientName = "You", .items = {{"Work", 1, 1}}}, clock));
    settle();
    auto *exportButton = form->findChild<QPushButton *>(QStringLiteral("formExportButton"));
    auto *busy = form->findChild<QWidget *>(QStringLiteral("busyIndicator"));
    EXPECT_FALSE(busy->isVisible());
    bool sawDisabledWhileBusy = false;
    QObject::connect(&workspace, &Workspace::changed, form, [&] {
        if (workspace.busy())
            sawDisabledWhileBusy = !exportButton->isEnabled() && busy->isVisible();
    });
    test::await(workspace.prepareExport());
    EXPECT_TRUE(sawDisabledWhileBusy);
    EXPECT_TRUE(exportButton->isEnabled());
    EXPECT_FALSE(busy->isVisible());
}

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
    DateField::setPickerForTests([](QDate) -> QCoro::Task<std::optional<QDate>> { co_return QDate(2027, 3, 4); });
    workspace.document().items.assign(50, LineItem{"x", 1, 1});
    workspace.markStructureChanged();
    settle();
    QWidget *discount = input(QStringLiteral("Discount %"));
    QWidget *qty = form->findChild<QWidget *>(QStringLiteral("item-7"))
                       ->findChild<FormTextField *>(QStringLiteral("itemQty"))
                       ->input();
    qobject_cast<QLineEdit *>(qty)->selectAll();
    QTest::keyClicks(qty, QStringLiteral("3 pcs"));
    discount->setFocus();
    QTest::keyClicks(discount, QStringLiteral("12,5"));
    type(QStringLiteral("Client name"), QStringLiteral("Acme  ")); // trailing spaces are kept as typed
    discount->setFocus();
    settle();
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
    EXPECT_EQ(workspace.document().discountRate, 12);
    EXPECT_EQ(qobject_cast<QLineEdit *>(qty)->text(), QStringLiteral("3 pcs"));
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
    EXPECT_EQ(form->findChildren<LineItemRow *>().size(), 3);
    EXPECT_EQ(form->findChild<DateField *>(QStringLiteral("fieldIssueDate"))->shownDate(),
              QString::fromStdString(displayDate(workspace.document().issueDate)));
    EXPECT_EQ(form->findChild<SegmentedChoice *>(QStringLiteral("kindSwitch"))->selected(), 0);
    DateField::setPickerForTests({});
}

// One notch of the wheel over the currency list scrolls the form; the
// currency stays until the user picks one.
TEST_F(InvoiceFormTest, TheWheelOverAnUnfocusedListScrollsTheForm)
{
    auto *currency = form->findChild<QComboBox *>(QStringLiteral("currencyList"));
    form->widget()->setMinimumHeight(3000); // room to scroll
    settle();
    ASSERT_EQ(currency->currentText(), QStringLiteral("USD"));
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
    address->setPlainText(QStringLiteral("42 Mercer Avenue\nNew York, NY 10013\nUnited States"));
    settle();
    const int before = verticalScrollBar()->value();
    notch(address->viewport());
    EXPECT_GT(verticalScrollBar()->value(), before);
    EXPECT_EQ(address->verticalScrollBar()->value(), 0);
    // With the focus (a click or Tab), the wheel changes it as Qt's does.
    currency->setFocus();
    notch(currency);
    EXPECT_EQ(currency->currentText(), QStringLiteral("EUR"));
}

// The segments answer the accessibility Toggle action, as a screen reader sends it.
TEST_F(InvoiceFormTest, SegmentsAnswerTheToggleAction)
{
    auto *estimate =
        form->findChild<QWidget *>(QStringLiteral("kindSwitch"))->findChild<QPushButton *>(QStringLiteral("segment-1"));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(estimate);
    ASSERT_TRUE(accessible);
    QAccessibleActionInterface *actions = accessible->actionInterface();
    ASSERT_TRUE(actions);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    EXPECT_TRUE(accessible->state().checkable);
    EXPECT_FALSE(accessible->state().checked);
    actions->doAction(QAccessibleActionInterface::toggleAction());
    settle();
    EXPECT_TRUE(isEstimate(workspace.document()));
    EXPECT_TRUE(accessible->state().checked);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Estimate"));
    actions->doAction(QAccessibleActionInterface::toggleAction()); // one segment stays chosen
    settle();
    EXPECT_TRUE(isEstimate(workspace.document()));
}

TEST_F(InvoiceFormTest, RowTaxDiscountAndUnit)
{
    workspace.document().items = {{"Work", 6, 120}, {"Book", 2, 25}, {"Fee", 1, 10}};
    workspace.markStructureChanged();
    settle();
    type(QStringLiteral("Tax %"), QStringLiteral("19"));
    const auto row = [&](int index) { return form->findChild<QWidget *>(QStringLiteral("item-%1").arg(index)); };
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
    while (order.size() < 5) {
        next = next->nextInFocusChain();
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisible())
            order << (next->objectName().isEmpty() ? next->parentWidget()->objectName() : next->objectName());
    }
    EXPECT_EQ(order,
              (QStringList{QStringLiteral("itemMore"), QStringLiteral("itemUnit"), QStringLiteral("itemDiscount"),
                           QStringLiteral("itemTax"), QStringLiteral("itemDescription")}));

    typeInto(field(0, "itemUnit"), QStringLiteral(" h "));
    typeInto(field(0, "itemDiscount"), QStringLiteral("10"));
    EXPECT_EQ(workspace.document().items[0].unit, "h");
    EXPECT_EQ(workspace.document().items[0].discountRate, 10);
    EXPECT_EQ(row(0)->findChild<QLabel *>(QStringLiteral("itemAmount"))->text(), QStringLiteral("$648.00"));
    EXPECT_EQ(totalsLabels(),
              (QStringList{QStringLiteral("Subtotal"), QStringLiteral("Tax"), QStringLiteral("Total")}));

    row(1)->findChild<QToolButton *>(QStringLiteral("itemMore"))->click();
    settle();
    typeInto(field(1, "itemTax"), QStringLiteral("7"));
    EXPECT_EQ(workspace.document().items[1].taxRate, 7);
    type(QStringLiteral("Tax label"), QStringLiteral("VAT"));
    EXPECT_EQ(totalsLabels(), (QStringList{QStringLiteral("Subtotal"), QStringLiteral("VAT 7% on $50.00"),
                                           QStringLiteral("VAT 19% on $658.00"), QStringLiteral("Total")}));
    EXPECT_EQ(totalsValue("VAT 7% on $50.00"), QStringLiteral("$3.50"));
    EXPECT_EQ(totalsValue("VAT 19% on $658.00"), QStringLiteral("$125.02"));
    EXPECT_EQ(totalsValue("Total"), QStringLiteral("$836.52"));

    // A new document rate reaches the rows that take it, not the one with its own.
    auto *documentTax =
        qobject_cast<QLineEdit *>(form->findChild<FormTextField *>(QStringLiteral("fieldTax"))->input());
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
    QTest::keyClick(category, Qt::Key_Down);
    settle();
    EXPECT_EQ(workspace.document().zeroRateCategory, ZeroRateCategory::exempt);
    ASSERT_TRUE(shown("fieldExemptionReason"));

    // An estimate is never an e-invoice: no switch, no fields.
    form->findChild<QPushButton *>(QStringLiteral("segment-1"))->click(); // Estimate
    settle();
    EXPECT_FALSE(form->findChild<QCheckBox *>(QStringLiteral("eInvoiceSwitch"))->isVisible());
    EXPECT_FALSE(shown("fieldBusinessCountry"));
    EXPECT_TRUE(workspace.document().eInvoice); // kept for when it is an invoice again
}

TEST_F(InvoiceFormTest, PaymentSectionStoresTheAccountAndExportChecksIt)
{
    workspace.replaceDocument(makeDocument(
        {.currency = "EUR", .businessName = "Me", .clientName = "You", .items = {{"Work", 1, 10}}}, clock));
    settle();
    // After the rates, before the notes.
    const QWidget *rates = form->findChild<QWidget *>(QStringLiteral("sectionRates"));
    const QWidget *payment = form->findChild<QWidget *>(QStringLiteral("sectionPayment"));
    const QWidget *notes = form->findChild<QWidget *>(QStringLiteral("sectionNotes"));
    ASSERT_TRUE(rates && payment && notes);
    EXPECT_LT(rates->y(), payment->y());
    EXPECT_LT(payment->y(), notes->y());
    EXPECT_EQ(line(QStringLiteral("Payee name"))->placeholderText(), QStringLiteral("Defaults to the business name"));

    type(QStringLiteral("IBAN"), QStringLiteral("de89 3704 0044 0532 0130 0"));
    type(QStringLiteral("BIC"), QStringLiteral("COBA DEFF XXX"));
    type(QStringLiteral("Payment reference"), QStringLiteral("Order 17"));
    EXPECT_EQ(line(QStringLiteral("IBAN"))->text(), QStringLiteral("de89 3704 0044 0532 0130 0")); // as typed
    EXPECT_EQ(workspace.document().iban, "de8937040044053201300");                                 // without blanks
    EXPECT_EQ(workspace.document().bic, "COBADEFFXXX");
    EXPECT_EQ(workspace.document().paymentReference, "Order 17");

    auto *exportButton = form->findChild<QPushButton *>(QStringLiteral("formExportButton"));
    exportButton->click();
    settle();
    const auto *banner = form->findChild<QWidget *>(QStringLiteral("messageBanner"));
    QTRY_VERIFY(banner->isVisible());
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("messageBannerText"))->text(),
              QStringLiteral("Check the IBAN: it has the wrong length for its country."));

    type(QStringLiteral("IBAN"), QStringLiteral("0")); // the last digit: now valid
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(workspace.document().iban, "de89370400440532013000");
    EXPECT_FALSE(validateDocument(workspace.document()).has_value());
    QTRY_VERIFY_WITH_TIMEOUT(workspace.previewPdf().has_value(), 5000);
}

namespace {
// Picks an entry of a real drop-down the way a user does: open it, move to
// the entry, press Enter.
void pick(QComboBox *box, int index)
{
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
    EXPECT_EQ(format->currentData().toString(), QString());

    pick(language, language->findData(QStringLiteral("de")));
    EXPECT_EQ(workspace.document().documentLanguage, "de");
    EXPECT_EQ(workspace.document().formatLocale, "de-DE"); // the language's usual format comes with it
    EXPECT_EQ(format->currentData().toString(), QStringLiteral("de-DE"));
    pick(format, format->findData(QStringLiteral("de-CH")));
    EXPECT_EQ(workspace.document().formatLocale, "de-CH");
    pick(paper, 1);
    EXPECT_EQ(workspace.document().pageSize, PageSize::letter);
    ASSERT_TRUE(test::eventually(
        [&] { return workspace.previewPdf() && workspace.previewPdf()->contains("/MediaBox [0 0 612 792]"); }));
    // The interface stays in its own language.
    EXPECT_TRUE(translator.tr("Style") == QStringLiteral("Style"));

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
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    currency->setFocus();
    input(QStringLiteral("Client name"))->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(workspace.document().currency, "JPY");
    EXPECT_EQ(currency->currentText(), QStringLiteral("JPY"));
    // The search finds codes by any part: "wd" offers KWD and TWD; KWD is picked from the popup.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("wd"));
    QAbstractItemView *popup = currency->completer()->popup();
    ASSERT_TRUE(test::eventually([&] { return popup->isVisible(); }));
    ASSERT_EQ(popup->model()->rowCount(), 2);
    EXPECT_EQ(popup->model()->index(0, 0).data().toString(), QStringLiteral("KWD"));
    EXPECT_EQ(popup->model()->index(1, 0).data().toString(), QStringLiteral("TWD"));
    popup->setCurrentIndex(popup->model()->index(0, 0));
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(workspace.document().currency, "KWD");
}
namespace {
// Every input of the window in the keyboard's order, by class and name.
QStringList tabOrder(QWidget *window)
{
    QStringList order;
    QWidget *w = window;
    do {
        w = w->nextInFocusChain();
        if (w->focusPolicy() & Qt::TabFocus) {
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
        host.resize(500, 700);
        auto *madeForm = new InvoiceForm(workspace, translator, theme, exporter, &host, build);
        madeForm->resize(500, 700);
        return madeForm;
    };
    QWidget wholeWindow, laterWindow;
    InvoiceForm *whole = made(wholeWindow, InvoiceForm::Build::whole);
    InvoiceForm *later = made(laterWindow, InvoiceForm::Build::visibleFirst);
    EXPECT_TRUE(whole->isComplete());
    ASSERT_FALSE(later->isComplete());
    EXPECT_TRUE(later->findChild<QWidget *>(QStringLiteral("sectionDocument")));
    EXPECT_FALSE(later->findChild<QWidget *>(QStringLiteral("sectionStyle")));
    wholeWindow.show();
    laterWindow.show();
    ASSERT_TRUE(test::eventually([&] { return later->isComplete(); }));
    settle();
    EXPECT_EQ(tabOrder(&laterWindow), tabOrder(&wholeWindow));
    EXPECT_EQ(later->widget()->height(), whole->widget()->height());
    EXPECT_EQ(later->verticalScrollBar()->maximum(), whole->verticalScrollBar()->maximum());
    for (const char *name : {"sectionStyle", "formExportButton", "fieldIban", "totalsValue-Total"}) {
        SCOPED_TRACE(name);
        const auto *a = whole->findChild<QWidget *>(QLatin1String(name));
        const auto *b = later->findChild<QWidget *>(QLatin1String(name));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(b->mapTo(later->widget(), QPoint()), a->mapTo(whole->widget(), QPoint()));
    }

    // Tab from the last input made before the rest: it lands on the input
    // that follows in the whole form's order, made by that key.
    QWidget keyWindow;
    InvoiceForm *early = made(keyWindow, InvoiceForm::Build::visibleFirst);
    ASSERT_FALSE(early->findChild<QWidget *>(QStringLiteral("sectionClient")));
    keyWindow.show();
    QApplication::setActiveWindow(&keyWindow); // at once: no event may be handled before the key
    const QList<QWidget *> before = early->findChildren<QWidget *>();
    QWidget *lastMade = nullptr;
    for (QWidget *w : before) {
        if ((w->focusPolicy() & Qt::TabFocus) && !w->isHidden())
            lastMade = w; // children are listed in the order they were made
    }
    ASSERT_TRUE(lastMade);
    lastMade->setFocus();
    QTest::keyClick(lastMade, Qt::Key_Tab);
    EXPECT_TRUE(early->isComplete());
    QWidget *focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    EXPECT_FALSE(before.contains(focused));
    QWidget *next = lastMade->nextInFocusChain();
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
    EXPECT_EQ(doc.qrReference, "21 00000 00003 13947 14300 09017");
    EXPECT_EQ(doc.businessStreet, "Rue du Lac");
    EXPECT_EQ(doc.businessCountry, "CH");

    // A wrong check digit is named for the field; put right, the document
    // passes and the preview draws the payment part.
    QWidget *reference = named("fieldQrReference");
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
