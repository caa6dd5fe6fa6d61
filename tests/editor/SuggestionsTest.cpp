// The register's clients and items offered in the real form as the user
// types, chosen by keyboard.
#include "AwaitTask.h"
#include "core/FixedClock.h"
#include "core/IsoDate.h"
#include "editor/FormTextField.h"
#include "editor/InvoiceForm.h"
#include "kit/Theme.h"
#include "kit/TransientMessageBar.h"
#include "kit/Translator.h"
#include "preview/PdfExporter.h"
#include "register/RegisterDatabase.h"
#include "workspace/FontAssets.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace fennick;

namespace {
// Builds the real form over a register seeded with known clients and items. Members are
// initialised in the order they stand here, which matters: the message bar needs the window, and
// the exporter needs the workspace, the translator and the message bar.
class SuggestionsTest : public ::testing::Test
{
protected:
    FixedClock clock{std::chrono::system_clock::now()};
    Translator translator{nullptr};
    Workspace workspace{DocumentProfile::invoice(), clock, loadFontAssets};
    Theme theme = Theme::light();
    QWidget window;
    TransientMessageBar *messages = new TransientMessageBar(&window);
    PdfExporter exporter{workspace, translator, messages};
    // Created in SetUp, once the register is open.
    InvoiceForm *form = nullptr;

    void SetUp() override
    {
        const QString folder = workspace.store().folderPath();
        // Starts from an empty folder, so records left by another test cannot change the counts or
        // the suggestions.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        {
            // This database object lives only in the inner block, so it is gone before the
            // workspace opens the same file.
            RegisterDatabase db;
            ASSERT_TRUE(db.open(QDir(folder).filePath(QStringLiteral("register.sqlite")).toStdString()).ok);
            db.saveClient({.name = "Nordlicht Design GmbH",
                           .email = "office@nordlicht.example",
                           .street = "Torstraße",
                           .postcode = "10119",
                           .city = "Berlin",
                           .country = "DE",
                           .vatId = "DE811907980",
                           .language = "de",
                           .currency = "EUR",
                           .paymentDays = 30});
            // Shares the start "Nord" with the first client, so typing "nord" offers two entries.
            // The next client does not match and shows that the list is filtered.
            db.saveClient({.name = "Nordsee Fisch KG", .city = "Kiel"});
            db.saveClient({.name = "Acme Ltd"});
            // The German description differs from the main one, which lets a test tell the text in
            // the list from the text put into the row.
            db.saveItem({.description = "Logo design",
                         .unitPrice = 450,
                         .unit = "h",
                         .taxRate = 7,
                         .descriptions = {{"de", "Logogestaltung"}}});
        }
        test::await(workspace.openRegister());
        // A fatal failure here keeps the test body from running against a register that was not
        // loaded.
        ASSERT_EQ(workspace.documentRegister().clients().size(), 3u);
        form = new InvoiceForm(workspace, translator, theme, exporter, &window);
        window.resize(500, 900);
        form->resize(500, 900);
        window.show();
        settle();
    }
    void settle()
    {
        // Handling one event can queue another, so a single pass might stop before the form has
        // caught up.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // Finds an input by its field's object name or by the accessible name of the input. Searching
    // inside one row tells apart fields that carry the same name in every row. Gives null if
    // nothing matches or the input is not a single-line edit.
    QLineEdit *line(QWidget *in, const QString &objectOrLabel)
    {
        for (FormTextField *field : in->findChildren<FormTextField *>()) {
            if (field->objectName() == objectOrLabel || field->input()->accessibleName() == objectOrLabel)
                return qobject_cast<QLineEdit *>(field->input());
        }
        return nullptr;
    }
    // Several lists may carry this name, so the visible one counts. Null means that nothing is
    // being offered.
    QListWidget *shownList()
    {
        for (QListWidget *list : window.findChildren<QListWidget *>(QStringLiteral("suggestions"))) {
            if (list->isVisible())
                return list;
        }
        return nullptr;
    }
    QStringList shownTexts()
    {
        QStringList texts;
        if (QListWidget *list = shownList()) {
            for (int i = 0; i < list->count(); ++i)
                texts << list->item(i)->text();
        }
        return texts;
    }
};
} // namespace

TEST_F(SuggestionsTest, AClientChosenByKeyboardFillsTheClientAndTheDueDate)
{
    QLineEdit *name = line(form, QStringLiteral("Client name"));
    ASSERT_TRUE(name);
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("nord"));
    settle();
    // The comparison covers the order of the entries as well as their texts.
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("Nordlicht Design GmbH · Berlin"),
                                         QStringLiteral("Nordsee Fisch KG · Kiel")}));
    // The list stays under the input as the form scrolls.
    QListWidget *list = shownList();
    // Distance on the screen from the bottom of the input to the top of the list. It stays the
    // same only if both move together.
    const auto gap = [&] { return list->mapToGlobal(QPoint()).y() - name->mapToGlobal(QPoint(0, name->height())).y(); };
    const int before = gap();
    form->verticalScrollBar()->setValue(form->verticalScrollBar()->value() + 40);
    settle();
    EXPECT_EQ(gap(), before);
    // Escape closes and keeps what was typed; Down offers again.
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_EQ(shownList(), nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("nord"));
    QTest::keyClick(name, Qt::Key_Down);
    ASSERT_TRUE(shownList());
    // Going down twice and up once tries both directions and ends on the first entry, Nordlicht,
    // which Return then takes.
    QTest::keyClick(name, Qt::Key_Down);
    QTest::keyClick(name, Qt::Key_Down);
    QTest::keyClick(name, Qt::Key_Up);
    QTest::keyClick(name, Qt::Key_Return);
    settle();

    EXPECT_EQ(shownList(), nullptr);
    const InvoiceDocument &doc = workspace.document();
    EXPECT_EQ(doc.clientName, "Nordlicht Design GmbH");
    EXPECT_EQ(name->text(), QStringLiteral("Nordlicht Design GmbH"));
    EXPECT_EQ(line(form, QStringLiteral("Client email"))->text(), QStringLiteral("office@nordlicht.example"));
    EXPECT_EQ(doc.clientCity, "Berlin");
    EXPECT_EQ(doc.clientVatId, "DE811907980");
    EXPECT_EQ(doc.currency, "EUR");
    EXPECT_EQ(doc.documentLanguage, "de");
    // Counted from the document's issue date with the client's 30 payment days: an invoice issued
    // on 1 March falls due on 31 March.
    EXPECT_EQ(doc.dueDate, formatIsoDate(parseIsoDate(doc.issueDate)->plusDays(30)));
    // One step: Undo gives the typed "nord" back.
    workspace.undo();
    // All the filled fields belong to one undo step, so a single undo returns to the state before
    // the choice, not to an empty name.
    EXPECT_EQ(workspace.document().clientName, "nord");

    // A name that matches nothing offers nothing.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Zzz"));
    settle();
    EXPECT_EQ(shownList(), nullptr);
}

TEST_F(SuggestionsTest, AnItemChosenByKeyboardFillsTheRowInTheDocumentsLanguage)
{
    workspace.document().documentLanguage = "de";
    // The first row is there to show that only the row being edited changes. The second has a
    // quantity but no rate, so both keeping and filling can be checked.
    workspace.document().items = {LineItem{.description = "first", .qty = 1, .rate = 10}, LineItem{.qty = 2}};
    // The items were written straight into the document, so the form has to be told before it
    // shows the new rows.
    workspace.markStructureChanged();
    settle();
    // Rows are numbered from 0, so this is the second one.
    QWidget *second = form->findChild<QWidget *>(QStringLiteral("item-1"));
    ASSERT_TRUE(second);
    QLineEdit *description = line(second, QStringLiteral("itemDescription"));
    description->setFocus();
    QTest::keyClicks(description, QStringLiteral("des")); // a word of the name
    settle();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("Logo design")});
    QTest::keyClick(description, Qt::Key_Return); // nothing chosen yet: Enter is the field's
    // The rate is still 0, so Return did not take the suggestion although the list was showing.
    EXPECT_EQ(workspace.document().items[1].rate, 0);
    QTest::keyClick(description, Qt::Key_Down);
    QTest::keyClick(description, Qt::Key_Return);
    settle();

    const LineItem &row = workspace.document().items[1];
    EXPECT_EQ(row.description, "Logogestaltung");
    EXPECT_EQ(row.rate, 450);
    EXPECT_EQ(row.unit, "h");
    EXPECT_EQ(row.taxRate, 7);
    EXPECT_EQ(row.qty, 2) << "the quantity stays";
    EXPECT_EQ(workspace.document().items[0].description, "first");
    // Looked up again, because the form may have replaced the row's widgets when the item was
    // filled in.
    second = form->findChild<QWidget *>(QStringLiteral("item-1"));
    EXPECT_EQ(line(second, QStringLiteral("itemDescription"))->text(), QStringLiteral("Logogestaltung"));
    EXPECT_EQ(line(second, QStringLiteral("itemRate"))->text(), QStringLiteral("450"));
}
