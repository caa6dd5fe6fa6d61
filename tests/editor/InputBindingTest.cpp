// Every kind of input of the real form, typed into offscreen: what it
// stores, and what it shows when the document changes behind it.
#include "Eventually.h"
#include "core/FixedClock.h"
#include "core/Money.h"
#include "editor/FormTextField.h"
#include "editor/InvoiceForm.h"
#include "kit/Theme.h"
#include "kit/TransientMessageBar.h"
#include "kit/Translator.h"
#include "preview/PdfExporter.h"
#include "workspace/FontAssets.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace fennick;

namespace {
class InputBindingTest : public ::testing::Test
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
        // Every input in view: an e-invoice paid by QR-bill.
        workspace.document().eInvoice = true;
        workspace.document().paymentKind = PaymentKind::swissQr;
        workspace.markStructureChanged();
        form = new InvoiceForm(workspace, translator, theme, exporter, &window);
        window.resize(500, 900);
        form->resize(500, 900);
        window.show();
        settle();
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // The field labelled `label`: the first row's when `row`, else the form's own.
    FormTextField *field(const QString &label, bool row = false)
    {
        QWidget *within = row ? form->findChild<QWidget *>(QStringLiteral("item-0")) : form;
        for (FormTextField *field : within->findChildren<FormTextField *>()) {
            const bool inRow = field->parentWidget()->property("itemRow").toBool() ||
                               field->parentWidget()->parentWidget()->property("itemRow").toBool();
            if (field->input()->accessibleName() == label && inRow == row)
                return field;
        }
        return nullptr;
    }
    static void typeInto(FormTextField *field, const QString &text)
    {
        field->input()->setFocus();
        if (auto *line = qobject_cast<QLineEdit *>(field->input()))
            line->selectAll();
        else
            qobject_cast<QPlainTextEdit *>(field->input())->selectAll();
        QTest::keyClicks(field->input(), text);
        settle();
    }
};

std::string number(double value)
{
    return numberFieldText(value);
}
} // namespace

// (input, typed text, stored value, shown after undo, after New, after
// opening the saved document) for every kind of input.
TEST_F(InputBindingTest, EachKindOfInputStoresAndShowsTheDocument)
{
    using Stored = std::function<std::string(const InvoiceDocument &)>;
    struct Case
    {
        const char *label;
        bool row;
        const char *typed;
        Stored stored;
        std::string storedValue;
        const char *afterUndo, *afterNew, *afterOpen;
    };
    const Case cases[] = {
        // As typed; New keeps the sender's details.
        {"Business name", false, "Acme  Ltd ", [](auto &d) { return d.businessName; }, "Acme  Ltd ", "", "Acme  Ltd ",
         "Acme  Ltd "},
        {"Client name", false, "Birch", [](auto &d) { return d.clientName; }, "Birch", "", "", "Birch"},
        {"Client address", false, "1 Road", [](auto &d) { return d.clientAddress; }, "1 Road", "", "", "1 Road"},
        // Numbers, read by the interface language's marks (a decimal comma is
        // one too): shown as typed until the document changes behind them.
        {"Discount %", false, "12,5", [](auto &d) { return number(d.discountRate); }, "12.5", "", "", "12.5"},
        {"Tax label", false, " VAT ", [](auto &d) { return d.taxLabel; }, "VAT", "", "VAT", "VAT"},
        {"Accent colour (hex)", false, "#00aa00", [](auto &d) { return d.accentColor; }, "#00aa00", "#036efc",
         "#00aa00", "#00aa00"},
        // A row's inputs, trimmed and read as numbers.
        {"Description", true, " Design ", [](auto &d) { return d.items[0].description; }, "Design", "", "", "Design"},
        {"Qty", true, "1,5", [](auto &d) { return number(d.items[0].qty); }, "1.5", "1", "1", "1.5"},
        {"Rate", true, "85.5", [](auto &d) { return number(d.items[0].rate); }, "85.5", "", "", "85.5"},
        {"Unit", true, " h ", [](auto &d) { return d.items[0].unit; }, "h", "", "", "h"},
        {"Tax %", true, "7", [](auto &d) { return number(d.items[0].taxRate.value_or(-1)); }, "7", "0", "0", "7"},
        // E-invoice inputs: capitals where the code is in capitals.
        {"Country", false, "ch", [](auto &d) { return d.businessCountry; }, "CH", "", "CH", "CH"},
        {"Client VAT ID", false, "CHE-123", [](auto &d) { return d.clientVatId; }, "CHE-123", "", "", "CHE-123"},
        {"Buyer reference (optional)", false, "04011000-1", [](auto &d) { return d.buyerReference; }, "04011000-1", "",
         "", "04011000-1"},
        // Payment inputs: the account compacted; the reference is the document's own.
        {"IBAN", false, "CH93 0076 2011 6238 5295 7", [](auto &d) { return d.iban; }, "CH9300762011623852957", "",
         "CH9300762011623852957", "CH9300762011623852957"},
        {"Payment reference", false, "R-1", [](auto &d) { return d.paymentReference; }, "R-1", "", "", "R-1"},
        {"Message", false, "Thanks", [](auto &d) { return d.qrMessage; }, "Thanks", "", "", "Thanks"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        FormTextField *input = field(QString::fromUtf8(c.label), c.row);
        ASSERT_TRUE(input);
        ASSERT_EQ(input->text(), QString::fromUtf8(c.afterUndo)) << "fixture: the blank document";
        typeInto(input, QString::fromUtf8(c.typed));
        const std::string stored = c.stored(workspace.document());
        EXPECT_EQ(stored, c.storedValue);
        EXPECT_EQ(input->text(), QString::fromUtf8(c.typed)) << "typing is not re-shown";

        workspace.undo();
        settle();
        EXPECT_EQ(input->text(), QString::fromUtf8(c.afterUndo));
        workspace.redo();
        settle();
        EXPECT_EQ(c.stored(workspace.document()), stored);
        ASSERT_TRUE(QCoro::waitFor(workspace.saveToList(true)));
        const HistoryEntry saved = workspace.history().front();

        workspace.newDocument();
        settle();
        EXPECT_EQ(input->text(), QString::fromUtf8(c.afterNew));
        workspace.openEntry(saved);
        settle();
        EXPECT_EQ(input->text(), QString::fromUtf8(c.afterOpen));
        EXPECT_EQ(c.stored(workspace.document()), stored);

        // The next case starts from a blank document again.
        workspace.replaceDocument(InvoiceDocument(DocumentProfile::invoice().blank(clock)));
        workspace.document().eInvoice = true;
        workspace.document().paymentKind = PaymentKind::swissQr;
        workspace.markStructureChanged();
        settle();
    }
}

// A keystroke costs one look at the document at most; neither the draft
// written after it nor the preview made from it brings any input back.
TEST_F(InputBindingTest, AKeystrokeReSyncsNoInput)
{
    workspace.document().items.assign(50, LineItem{"x", 1, 1});
    workspace.markStructureChanged();
    settle();
    const std::pair<const char *, bool> inputs[] = {{"Client name", false},
                                                    {"Client VAT ID", false},
                                                    {"IBAN", false},
                                                    {"Discount %", false},
                                                    {"Description", true}};
    for (const auto &[label, row] : inputs) {
        SCOPED_TRACE(label);
        FormTextField *input = field(QString::fromUtf8(label), row);
        ASSERT_TRUE(input);
        input->input()->setFocus();
        const InvoiceForm::RefreshCount before = form->refreshCount();
        QTest::keyClick(input->input(), Qt::Key_1);
        EXPECT_EQ(form->refreshCount().full, before.full + 1);
        ASSERT_TRUE(test::eventually([&] {
            return workspace.status() == QStringLiteral("Draft saved on this device") && workspace.previewPdf();
        }));
        QTest::qWait(Workspace::previewDelayMs); // the last composition, when more than one ran
        EXPECT_EQ(form->refreshCount().full, before.full + 1);
        EXPECT_EQ(form->refreshCount().inputSyncs, before.inputSyncs);
    }
    // Undo is a change behind the inputs: they look again.
    const int syncs = form->refreshCount().inputSyncs;
    workspace.undo();
    EXPECT_EQ(form->refreshCount().inputSyncs, syncs + 1);
}

// A run of typing ends when the typing moves to another input: undo takes
// back the second input's text alone.
TEST_F(InputBindingTest, UndoTakesBackTypingInOneInputAtATime)
{
    typeInto(field(QStringLiteral("Business name")), QStringLiteral("Acme Ltd"));
    typeInto(field(QStringLiteral("Client name")), QStringLiteral("Birch"));
    workspace.undo();
    settle();
    EXPECT_EQ(workspace.document().businessName, "Acme Ltd");
    EXPECT_EQ(workspace.document().clientName, "");
    EXPECT_EQ(field(QStringLiteral("Business name"))->text(), QStringLiteral("Acme Ltd"));
    workspace.undo();
    EXPECT_EQ(workspace.document().businessName, "");
}
