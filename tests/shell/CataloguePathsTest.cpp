// Clients, number ranges and recurring invoices through the real window:
// clients imported from a file (and a file that is not one refused), edited
// and merged on their screen, and items imported and edited on theirs; a
// range set
// in its dialog on the documents screen, refused while its pattern cannot
// number, followed by New, and gaps among the issued numbers shown; an
// invoice made to repeat there, whose repeats are prepared as drafts on the
// starts after their dates.
#include "FakeSettings.h"
#include "ShownDialog.h"
#include "TestClock.h"
#include "TestEnvironment.h"
#include "core/FixedClock.h"
#include "core/IsoDate.h"
#include "kit/TransientMessageBar.h"
#include "kit/Translator.h"
#include "register/RegisterView.h"
#include "shell/ApplicationRoot.h"
#include "shell/ClientsScreen.h"
#include "shell/DocumentsScreen.h"
#include "shell/ItemsScreen.h"
#include "shell/MainWindow.h"
#include "workspace/FontAssets.h"
#include "workspace/RestoreState.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace fennick;
using test::eventually;

namespace {
// Drives the real window over a real workspace. start() builds both, and a test calls it again to
// stand for closing and reopening the program, so what survives comes from the data folder and the
// settings kept here. The clock and translator stay the same throughout a test.
class CataloguePathsTest : public ::testing::Test
{
protected:
    FixedClock clock{test::pinnedNow()};
    test::FakeSettings settings;
    Translator translator{&settings};
    // Pointers, so that start() can replace them. The root is declared last and is therefore
    // destroyed first, before the workspace it was built on; both go before the clock and the
    // translator.
    std::unique_ptr<Workspace> workspace;
    std::unique_ptr<ApplicationRoot> root;

    void SetUp() override
    {
        // Without this, a test would begin with the rows and ranges the one before it stored. It
        // has to come before start(), which opens the data folder.
        std::filesystem::remove_all(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString());
        start();
    }
    // A start of the program on the data folder as the last one left it.
    void start()
    {
        // The old window goes before its workspace, and the old workspace before the new one is
        // built: make_unique runs before the assignment frees anything, so without the resets two
        // workspaces would be open on one folder.
        root.reset();
        workspace.reset();
        workspace = std::make_unique<Workspace>(DocumentProfile::invoice(), clock, loadFontAssets);
        // waitFor() runs an event loop until the coroutine ends, so the language and the stored
        // state are in place before the window is built.
        QCoro::waitFor(translator.restoreLanguage());
        QCoro::waitFor(restoreState(*workspace));
        ASSERT_TRUE(workspace->documentRegister().isAvailable());
        root = std::make_unique<ApplicationRoot>(*workspace, translator);
        root->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(root->window()));
    }
    void TearDown() override
    {
        root.reset();
        workspace.reset();
    }
    // Issues the sample invoice under the given number. The number is written straight into the
    // document, so markEdited() has to tell the workspace of it, and the clock moves on one second
    // so that two issues do not have the same time.
    void issue(const std::string &number)
    {
        workspace->loadSample();
        workspace->document().invoiceNumber = number;
        workspace->markEdited();
        clock.advance(std::chrono::seconds(1));
        ASSERT_TRUE(QCoro::waitFor(workspace->issueCurrent())) << number;
    }
    // Opens the documents screen with Ctrl+L and waits until it shows. Failures are reported with
    // EXPECT, because ASSERT returns without a value and this function has one to give back;
    // callers check the pointer.
    DocumentsScreen *openDocuments()
    {
        root->window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(root->window()));
        test::asUser([&] { QTest::keyClick(root->window(), Qt::Key_L, Qt::ControlModifier); });
        DocumentsScreen *screen = nullptr;
        eventually([&] {
            return (screen = root->window()->findChild<DocumentsScreen *>(QStringLiteral("documentsScreen"))) &&
                   screen->isVisible();
        });
        return screen;
    }
    // A hidden bar gives an empty text, so a message that has already gone cannot satisfy a test.
    QString message() const
    {
        const TransientMessageBar *bar = root->window()->messages();
        return bar->isVisible() ? bar->text() : QString();
    }
};
} // namespace

TEST_F(CataloguePathsTest, ARangeSetInItsDialogNumbersTheNextDocumentAndGapsAreShown)
{
    // 0002 is left out on purpose: it is the gap to be reported, while the next number goes on
    // from the highest, 0003, to 0004.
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
    // Refused for lack of a width: the pattern taken below differs from this one just in the :4
    // after seq.
    test::asUser([&] { QTest::keyClicks(pattern, QStringLiteral("RE-{YYYY}-{seq}")); });
    EXPECT_EQ(next->text(), QStringLiteral("This pattern cannot number documents."));
    ASSERT_TRUE(test::clickDialogButton(dialog, QDialogButtonBox::AcceptRole));
    EXPECT_TRUE(dialog->isVisible()) << "a pattern that cannot number is not taken";
    EXPECT_TRUE(dialog->findChild<QLabel *>(QStringLiteral("rangeProblem"))->isVisible());

    // Selected first, so that typing replaces the refused pattern instead of adding to it.
    pattern->selectAll();
    test::asUser([&] { QTest::keyClicks(pattern, QStringLiteral("RE-{YYYY}-{seq:4}")); });
    dialog->findChild<QComboBox *>(QStringLiteral("rangeReset-invoice"))->setCurrentIndex(1); // every year
    EXPECT_EQ(next->text(), QStringLiteral("Next number: RE-2025-0004"));
    ASSERT_TRUE(test::clickDialogButton(dialog, QDialogButtonBox::AcceptRole));
    ASSERT_TRUE(eventually([&] { return message() == QStringLiteral("Number ranges saved."); }));
    EXPECT_TRUE(findings->isVisible());
    EXPECT_EQ(findings->text(), QStringLiteral("Numbers are missing between RE-2025-0001 and RE-2025-0003."));

    // The shortcut has to reach the main window, so the documents screen is closed and the main
    // window made active first.
    screen->close();
    ASSERT_TRUE(eventually([&] { return !screen->isVisible(); }));
    root->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(root->window()));
    test::asUser([&] { QTest::keyClick(root->window(), Qt::Key_N, Qt::ControlModifier); });
    EXPECT_EQ(workspace->document().invoiceNumber, "RE-2025-0004");
    // The range is kept in the register: the next start numbers from it too.
    EXPECT_EQ(workspace->documentRegister().numberRange("invoice")->pattern, "RE-{YYYY}-{seq:4}");
}

// The 31st is the hard case for a monthly repeat: February 2026 has 28 days, so that repeat moves
// to the 28th, but the one after must return to the 31st. Counting on from the shortened date
// would give 28 March.
TEST_F(CataloguePathsTest, AnInvoiceOfThe31stRepeatsOnThe28thOfFebruaryAndThe31stOfMarch)
{
    using namespace std::chrono;
    // A moment of that local day, whatever the time zone.
    const auto noonOn = [](year_month_day day) {
        const CalendarDate date{int(day.year()), int(unsigned(day.month())), int(unsigned(day.day()))};
        system_clock::time_point at = sys_days{day} - hours{14};
        while (localDate(at) != date)
            at += hours{1};
        return at + hours{6};
    };
    // The clock is set before start(), so that the workspace is built and the sample dated on this
    // day.
    clock.set(noonOn(year{2026} / January / 31));
    start();
    workspace->loadSample();
    ASSERT_EQ(workspace->document().issueDate, "2026-01-31");
    ASSERT_TRUE(QCoro::waitFor(workspace->issueCurrent()));
    const std::string number = workspace->document().invoiceNumber;

    DocumentsScreen *screen = openDocuments();
    ASSERT_TRUE(screen);
    auto *table = screen->findChild<QTableView *>(QStringLiteral("documentTable"));
    // Mouse events of a table go to its viewport, and visualRect() is in the viewport's
    // coordinates. The click selects the invoice that is to be repeated.
    const QRect cell = table->visualRect(table->model()->index(0, 0));
    test::asUser([&] { QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center()); });
    auto *repeat = screen->findChild<QPushButton *>(QStringLiteral("documentRepeat"));
    ASSERT_TRUE(repeat->isEnabled());
    test::asUser([repeat] { repeat->click(); });
    auto *dialog = test::shownDialog<QDialog>(QStringLiteral("recurrenceDialog"));
    ASSERT_TRUE(dialog);
    // Every month, as offered, with no end.
    ASSERT_TRUE(test::clickDialogButton(dialog, QDialogButtonBox::AcceptRole));
    ASSERT_TRUE(eventually([&] { return message() == QStringLiteral("Repeat saved."); })) << message().toStdString();

    // Reads the register afresh at each call, through `workspace`, because start() replaces the
    // workspace. The dates are sorted, so the result does not depend on the order of rows().
    const auto draftDates = [&] {
        std::vector<std::string> dates;
        for (const RegisterRow &row : workspace->documentRegister().rows()) {
            if (row.state == RegisterState::draft && row.number != number)
                dates.push_back(row.issueDate);
        }
        std::sort(dates.begin(), dates.end());
        return dates;
    };
    // Two starts, each after a repeat's date: each prepares that one draft.
    clock.set(noonOn(year{2026} / March / 1));
    // 1 March is after the repeat of 28 February and before the next, so one draft is due; 1 April
    // is likewise just past 31 March.
    start();
    EXPECT_EQ(draftDates(), std::vector<std::string>{"2026-02-28"});
    EXPECT_TRUE(workspace->status().contains(QStringLiteral("(2026-02-28)"))) << workspace->status().toStdString();
    clock.set(noonOn(year{2026} / April / 1));
    start();
    EXPECT_EQ(draftDates(), (std::vector<std::string>{"2026-02-28", "2026-03-31"}));
    // The drafts are on the documents screen, not issued.
    screen = openDocuments();
    ASSERT_TRUE(screen);
    // start() has destroyed the window that the earlier pointers belonged to, so the screen and
    // its table are looked up again.
    table = screen->findChild<QTableView *>(QStringLiteral("documentTable"));
    ASSERT_EQ(table->model()->rowCount(), 3);
    EXPECT_EQ(table->model()->index(0, int(RegisterColumn::issueDate)).data().toString(),
              QLocale().toString(QDate(2026, 3, 31), QLocale::ShortFormat));
    EXPECT_EQ(table->model()->index(0, int(RegisterColumn::status)).data().toString(), QStringLiteral("Draft"));
    // A third start on the same day prepares nothing more.
    start();
    EXPECT_EQ(draftDates().size(), 2u);
}

TEST_F(CataloguePathsTest, ClientsAreImportedEditedAndMergedOnTheirScreen)
{
    DocumentsScreen *documents = openDocuments();
    ASSERT_TRUE(documents);
    auto *open = documents->findChild<QPushButton *>(QStringLiteral("documentClients"));
    test::asUser([open] { open->click(); });
    ClientsScreen *screen = nullptr;
    ASSERT_TRUE(eventually([&] {
        return (screen = root->window()->findChild<ClientsScreen *>(QStringLiteral("clientsScreen"))) &&
               screen->isVisible();
    }));
    EXPECT_TRUE(screen->findChild<QLabel *>(QStringLiteral("clientsEmpty"))->isVisible());
    auto *table = screen->findChild<QTableWidget *>(QStringLiteral("clientTable"));
    auto *import = screen->findChild<QPushButton *>(QStringLiteral("clientImport"));
    // Writes the file, then picks it through the import button and the file dialog. Binary mode
    // keeps the bytes as given on each platform. An ASSERT in here ends just this lambda, so the
    // checks after each call still run.
    const auto importFile = [&](const std::string &name, const std::string &bytes) {
        const std::filesystem::path file = test::testHome() / name;
        std::ofstream(file, std::ios::binary) << bytes;
        test::asUser([import] { import->click(); });
        auto *dialog = test::shownDialog<QFileDialog>(QStringLiteral("clientFileDialog"));
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(test::typeFileName(dialog, QString::fromStdString(file.string())));
        ASSERT_TRUE(test::clickDialogButton(dialog, QDialogButtonBox::AcceptRole));
    };

    // The length is given because the bytes contain NULs: without it the string would end at the
    // first, after 8 of the 16.
    importFile("logo.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    ASSERT_TRUE(eventually([&] { return message().startsWith(QStringLiteral("The file is not UTF-8 text.")); }))
        << message().toStdString();
    EXPECT_TRUE(workspace->documentRegister().clients().empty());

    // Three data rows, two clients: names are compared without case or a trailing blank, so ACME
    // LTD is Acme Ltd again. The later row changes the name and adds the e-mail address, and its
    // empty city leaves Leeds alone.
    importFile("clients.csv",
               "Name;City;E-mail\nAcme Ltd;Leeds;\nACME LTD ;;a@acme.example\nBeta AG;Bonn;b@beta.example\n");
    ASSERT_TRUE(eventually([&] { return message() == QStringLiteral("3 clients imported, 2 of them new."); }))
        << message().toStdString();
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("ACME LTD"));
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("Leeds")) << "an empty field keeps what was there";
    EXPECT_EQ(table->item(0, 2)->text(), QStringLiteral("a@acme.example"));

    // Beta AG first, then Acme: Beta keeps its name and takes nothing it has.
    table->selectRow(1);
    // Select without Clear adds row 0 to the selection, and select() leaves the current index
    // where it was.
    table->selectionModel()->select(table->model()->index(0, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    auto *merge = screen->findChild<QPushButton *>(QStringLiteral("clientMerge"));
    ASSERT_TRUE(merge->isEnabled());
    test::asUser([merge] { merge->click(); });
    ASSERT_TRUE(eventually([&] { return message() == QStringLiteral("Clients merged."); })) << message().toStdString();
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("Beta AG"));
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("Bonn"));

    table->selectRow(0);
    auto *edit = screen->findChild<QPushButton *>(QStringLiteral("clientEdit"));
    test::asUser([edit] { edit->click(); });
    auto *dialog = test::shownDialog<QDialog>(QStringLiteral("clientDialog"));
    ASSERT_TRUE(dialog);
    auto *city = dialog->findChild<QLineEdit *>(QStringLiteral("clientCity"));
    // Selected, so that the typing replaces Bonn.
    city->selectAll();
    city->setFocus();
    test::asUser([&] { QTest::keyClicks(city, QStringLiteral("Cologne")); });
    ASSERT_TRUE(test::clickDialogButton(dialog, QDialogButtonBox::AcceptRole));
    ASSERT_TRUE(eventually([&] { return message() == QStringLiteral("Client saved."); })) << message().toStdString();
    EXPECT_EQ(workspace->documentRegister().clients().at(0).city, "Cologne");
}

TEST_F(CataloguePathsTest, ItemsAreImportedAndEditedOnTheirScreen)
{
    DocumentsScreen *documents = openDocuments();
    ASSERT_TRUE(documents);
    auto *open = documents->findChild<QPushButton *>(QStringLiteral("documentItems"));
    test::asUser([open] { open->click(); });
    ItemsScreen *screen = nullptr;
    ASSERT_TRUE(eventually([&] {
        return (screen = root->window()->findChild<ItemsScreen *>(QStringLiteral("itemsScreen"))) &&
               screen->isVisible();
    }));
    const std::filesystem::path file = test::testHome() / "items.csv";
    // This file is separated by commas, the clients' one by semicolons; the test tells the import
    // nothing about either.
    std::ofstream(file, std::ios::binary) << "Description,Price,Unit\nLogo design,450,h\nHosting,12.5,month\n";
    auto *import = screen->findChild<QPushButton *>(QStringLiteral("itemImport"));
    test::asUser([import] { import->click(); });
    auto *files = test::shownDialog<QFileDialog>(QStringLiteral("itemFileDialog"));
    ASSERT_TRUE(files);
    ASSERT_TRUE(test::typeFileName(files, QString::fromStdString(file.string())));
    ASSERT_TRUE(test::clickDialogButton(files, QDialogButtonBox::AcceptRole));
    ASSERT_TRUE(eventually([&] { return message() == QStringLiteral("2 items imported, 2 of them new."); }))
        << message().toStdString();
    auto *table = screen->findChild<QTableWidget *>(QStringLiteral("itemTable"));
    ASSERT_EQ(table->rowCount(), 2);
    // Sorted by description: Hosting, the second item in the file, is above Logo design.
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("Logo design"));

    table->selectRow(1);
    auto *edit = screen->findChild<QPushButton *>(QStringLiteral("itemEdit"));
    test::asUser([edit] { edit->click(); });
    auto *dialog = test::shownDialog<QDialog>(QStringLiteral("itemDialog"));
    ASSERT_TRUE(dialog);
    auto *price = dialog->findChild<QLineEdit *>(QStringLiteral("itemPrice"));
    price->selectAll();
    price->setFocus();
    test::asUser([&] { QTest::keyClicks(price, QStringLiteral("a lot")); });
    ASSERT_TRUE(test::clickDialogButton(dialog, QDialogButtonBox::AcceptRole));
    EXPECT_TRUE(dialog->isVisible()) << "a price that is no number is not taken";
    price->selectAll();
    test::asUser([&] { QTest::keyClicks(price, QStringLiteral("480")); });
    // The German description has a field of its own, and what is typed there is stored under the
    // key de.
    auto *german = dialog->findChild<QLineEdit *>(QStringLiteral("itemDescription-de"));
    german->setFocus();
    test::asUser([&] { QTest::keyClicks(german, QStringLiteral("Logogestaltung")); });
    ASSERT_TRUE(test::clickDialogButton(dialog, QDialogButtonBox::AcceptRole));
    ASSERT_TRUE(eventually([&] { return message() == QStringLiteral("Item saved."); })) << message().toStdString();
    const ItemRecord &logo = workspace->documentRegister().items().at(1);
    EXPECT_EQ(logo.unitPrice, 480);
    EXPECT_EQ(logo.descriptions.at("de"), "Logogestaltung");
}
