// The register beside the store's files, through the workspace: an old data
// folder starts into it unchanged, every save reaches it, issued invoices
// reproduce and stay, payments add up, and a backup carries it.
#include "WorkspaceTestSupport.h"
#include "core/DocumentJson.h"
#include "core/Money.h"
#include "core/Numbering.h"
#include "core/SampleDocument.h"
#include "pdf/PdfComposer.h"
#include "register/DocumentStatus.h"
#include "register/Sha256.h"
#include "workspace/DocumentFiles.h"
#include "workspace/FontAssets.h"
#include "workspace/RestoreState.h"
#include "workspace/Workspace.h"

#include <gtest/gtest.h>

using namespace fennick;
using test::await;
namespace fs = std::filesystem;

namespace {
// Builds the text of a history file with ten entries, numbered INV-100 to INV-109, with ids from
// invoice-1700000000000010 to invoice-1700000000000019. The day is 1 + i % 9 so that it stays one
// digit after the "0": i = 8 gives 09 and i = 9 goes back to 01.
std::string oldHistory(const Clock &clock)
{
    Json list = Json::array();
    for (int i = 0; i < 10; ++i) {
        InvoiceDocument doc = sampleDocument(clock);
        doc.invoiceNumber = "INV-" + std::to_string(100 + i);
        doc.clientName = "Client " + std::to_string(i);
        list.push_back({{"id", "invoice-17000000000000" + std::to_string(10 + i)},
                        {"savedAt", "2025-01-0" + std::to_string(1 + i % 9) + "T10:00:00.000"},
                        {"total", computeTotals(doc).total},
                        {"data", documentToJson(doc)}});
    }
    return toJsonText(list);
}

fs::path registerFile()
{
    return test::storeFolder() / "register.sqlite";
}

// Gives a test an empty store folder and a workspace on a fixed clock. The test can lay files into
// the folder before it calls restoreState, which is what reads them in.
class RegisterWorkspaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::remove_all(test::storeFolder());
        renew();
    }
    // Stands for a restart of the program: the folder and the clock stay as they are, while the
    // workspace and all it held in memory are built anew.
    void renew()
    {
        // The files object was built on the workspace, so it has to go first.
        files.reset();
        // Without this the new workspace would be constructed while the old one still existed,
        // since the assignment below destroys the old one last.
        ws.reset();
        ws = std::make_unique<Workspace>(DocumentProfile::invoice(), clock, loadFontAssets);
        files = std::make_unique<DocumentFiles>(*ws);
    }
    // The id must be in the register, as the pointer that the lookup returns is dereferenced
    // unchecked.
    const RegisterRow &row(const std::string &id) { return *ws->documentRegister().row(id); }

    // Declared before the workspace so that it outlives it. Tests advance it, and the workspace
    // sees the new time.
    FixedClock clock{test::pinnedNow()};
    std::unique_ptr<Workspace> ws;
    std::unique_ptr<DocumentFiles> files;
};
} // namespace

TEST_F(RegisterWorkspaceTest, AnOldDataFolderStartsIntoARegisterOfItsTenDocumentsUnchanged)
{
    test::writeStored("history", oldHistory(clock));
    test::writeStored("draft", R"({"clientName":"Draft client","items":[{"description":"x","qty":2}]})");
    test::writeStored("current", "invoice-1700000000000010");
    // Taken before the first start, to show later that starting up leaves the stored files byte
    // for byte as they were.
    const std::string history = test::readStored("history");
    const std::string draft = test::readStored("draft");
    // The first start fills the register from the saved list, the second finds it already filled.
    // Ten rows both times means that nothing is taken in twice.
    for (int start = 0; start < 2; ++start) {
        renew();
        await(restoreState(*ws));
        const auto &rows = ws->documentRegister().rows();
        ASSERT_EQ(rows.size(), 10u) << "start " << start;
        for (const HistoryEntry &entry : ws->history()) {
            const RegisterRow *held = ws->documentRegister().row(entry.id);
            ASSERT_TRUE(held);
            EXPECT_EQ(held->number, entry.data.invoiceNumber);
            EXPECT_EQ(held->savedAt, localIsoTimestamp(entry.savedAt));
            EXPECT_EQ(held->state, RegisterState::draft);
        }
        EXPECT_EQ(ws->history().size(), 10u);
        // The open document comes from the draft, although the current link names an entry of the
        // list.
        EXPECT_EQ(ws->document().clientName, "Draft client");
        EXPECT_EQ(ws->status(), QString());
        EXPECT_EQ(test::readStored("history"), history);
        EXPECT_EQ(test::readStored("draft"), draft);
        EXPECT_EQ(test::readStored("current"), "invoice-1700000000000010");
    }
    EXPECT_TRUE(fs::exists(registerFile()));
}

TEST_F(RegisterWorkspaceTest, AnUnreadableRegisterIsKeptAsideNamedAndStartedAnew)
{
    test::writeStored("history", oldHistory(clock));
    // These bytes are no SQLite database. The stream creates no folder, and SetUp has removed the
    // store's, so the history has to be written first.
    std::ofstream(registerFile(), std::ios::binary) << std::string(3000, 'x');
    await(restoreState(*ws));
    const QString status = ws->status();
    // The message has to name both the register's own path and the name it is kept under, which
    // carries the pinned day.
    EXPECT_TRUE(status.contains(QString::fromStdString(registerFile().string()))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("register.unreadable-2025-03-15.sqlite"))) << status.toStdString();
    EXPECT_EQ(test::readFileBytes(test::storeFolder() / "register.unreadable-2025-03-15.sqlite"),
              std::string(3000, 'x'));
    EXPECT_EQ(ws->documentRegister().rows().size(), 10u) << "the new register takes in the saved list";
}

TEST_F(RegisterWorkspaceTest, EverySaveIsKeptBeyondTheSavedListsTen)
{
    await(restoreState(*ws));
    for (int i = 0; i < 12; ++i) {
        // Starting a new document lets go of the current entry, so the save below adds one instead
        // of updating the last.
        ws->newDocument();
        ws->document().clientName = "Client " + std::to_string(i);
        ws->markEdited();
        // Entry ids are made from the clock, which stands still unless moved.
        clock.advance(std::chrono::seconds(1));
        ASSERT_TRUE(await(ws->saveToList()));
    }
    // Twelve saves leave ten entries in the list, but twelve rows in the register.
    EXPECT_EQ(ws->history().size(), 10u);
    EXPECT_EQ(ws->documentRegister().rows().size(), 12u);
    // Saving the same entry again updates its row.
    ws->document().clientName = "Renamed";
    ws->markEdited();
    // There was no new document since the last save, so the current id still points to the twelfth
    // entry.
    ASSERT_TRUE(await(ws->saveToList()));
    EXPECT_EQ(ws->documentRegister().rows().size(), 12u);
    EXPECT_EQ(row(*ws->currentId()).client, "Renamed");
}

TEST_F(RegisterWorkspaceTest, AnIssuedInvoiceReproducesStaysAndIsEditedAsACopy)
{
    await(restoreState(*ws));
    ws->loadSample();
    const std::string number = ws->document().invoiceNumber;
    ASSERT_TRUE(await(ws->issueCurrent())) << ws->status().toStdString();
    EXPECT_EQ(ws->status(), QString::fromStdString("Invoice " + number + " issued."));
    const std::string id = *ws->currentId();
    EXPECT_EQ(row(id).state, RegisterState::issued);
    EXPECT_EQ(ws->issuedNote().kind, Workspace::IssuedNote::Kind::issued);

    // The bytes kept are those the stored inputs and clock make again.
    RegisterDatabase db;
    // Opens the workspace's database file a second time to look at what was really stored, and
    // closes it again before the workspace goes on.
    ASSERT_TRUE(db.open(registerFile()).ok);
    const auto issued = db.issuedFiles(id);
    ASSERT_EQ(issued.size(), 1u);
    EXPECT_EQ(issued[0].sha256, sha256Hex(issued[0].bytes));
    const InvoiceDocument stored = documentFromJson(*parseJsonText(issued[0].data), clock);
    // Rebuilds the clock of the moment of issue from the stored microseconds, because the composed
    // file depends on the time as well as on the document.
    const FixedClock then{std::chrono::system_clock::time_point(std::chrono::microseconds(issued[0].issuedAtMicros))};
    // Compared inside EXPECT_TRUE so that a failure does not print two whole PDF files.
    EXPECT_TRUE(compose(stored, loadFontAssets(), then, ComposePurpose::exportFile) == issued[0].bytes);
    // Moving the workspace's clock must make no difference: the bytes follow from the stored
    // document, the fonts and the stored time.
    clock.advance(std::chrono::hours(30));
    EXPECT_TRUE(compose(stored, loadFontAssets(), then, ComposePurpose::exportFile) == issued[0].bytes);
    db.close();

    EXPECT_FALSE(await(ws->issueCurrent())) << "issued once";
    // Editing makes a copy under the next number, and the issued one stays.
    const int revision = ws->revision();
    ws->document().notes = "changed after issuing";
    // The edit is made in the open document first; it is this call that turns the issued invoice
    // into a copy. The copy has no entry until it is saved, hence the empty current id.
    ws->markEdited();
    EXPECT_EQ(ws->currentId(), std::nullopt);
    EXPECT_EQ(ws->document().invoiceNumber, nextDocumentNumber(number));
    EXPECT_EQ(ws->document().notes, "changed after issuing");
    EXPECT_GT(ws->revision(), revision) << "the number field shows the new number";
    EXPECT_EQ(ws->issuedNote().kind, Workspace::IssuedNote::Kind::copy);
    EXPECT_EQ(ws->issuedNote().number.toStdString(), number);
    ASSERT_TRUE(await(ws->saveToList()));
    // Saving the copy gives it a row of its own and leaves the number in the issued one alone.
    EXPECT_EQ(row(id).number, number);
    EXPECT_EQ(row(*ws->currentId()).state, RegisterState::draft);
    // Undo goes back to the issued invoice as it was.
    ws->undo();
    EXPECT_EQ(ws->currentId(), id);
    EXPECT_EQ(ws->document().invoiceNumber, number);
}

TEST_F(RegisterWorkspaceTest, PartPaymentsAddUpAndTheStatusFollows)
{
    await(restoreState(*ws));
    ws->loadSample();
    ASSERT_TRUE(await(ws->issueCurrent()));
    const std::string id = *ws->currentId();
    const std::int64_t gross = row(id).gross;
    const std::string today = test::pinnedToday;
    // The division drops the remainder, so the second payment is the gross less this one and not
    // twice the third. With a gross of 1000 that is 333 and then 667, which meets the total
    // exactly.
    ASSERT_TRUE(await(ws->recordPayment(id, today, gross / 3)));
    EXPECT_EQ(statusOf(row(id), today), DocumentStatus::partlyPaid);
    ASSERT_TRUE(await(ws->markSent(id)));
    EXPECT_EQ(row(id).sentDate, today);
    ASSERT_TRUE(await(ws->recordPayment(id, today, gross - gross / 3)));
    EXPECT_EQ(row(id).paid, gross);
    EXPECT_EQ(statusOf(row(id), today), DocumentStatus::paid);
    // An id without a row is refused with false and a message, not with an exception.
    EXPECT_FALSE(await(ws->recordPayment("invoice-none", today, 100)));
    EXPECT_EQ(ws->status(), QStringLiteral("The payment could not be recorded."));
}

TEST_F(RegisterWorkspaceTest, ABackupCarriesTheRegisterAndRestoringTwiceAddsNothingTwice)
{
    await(restoreState(*ws));
    ws->loadSample();
    ASSERT_TRUE(await(ws->issueCurrent()));
    const std::string issued = *ws->currentId();
    ASSERT_TRUE(await(ws->recordPayment(issued, test::pinnedToday, 500)));
    // With the issued invoice this makes twelve documents, two more than the saved list holds. The
    // list alone could therefore not bring back the register after the restore.
    for (int i = 0; i < 11; ++i) {
        ws->newDocument();
        ws->document().clientName = "Client " + std::to_string(i);
        ws->markEdited();
        clock.advance(std::chrono::seconds(1));
        ASSERT_TRUE(await(ws->saveToList()));
    }
    ASSERT_EQ(ws->documentRegister().rows().size(), 12u);
    const fs::path zip = test::testHome() / "all.zip";
    ASSERT_TRUE(await(files->backUp(QString::fromStdString(zip.string()))));

    // Emptying the folder and restarting stands for a new device, so what is found later can come
    // only from the backup.
    fs::remove_all(test::storeFolder());
    renew();
    await(restoreState(*ws));
    ASSERT_TRUE(ws->documentRegister().rows().empty());
    // The second round restores the same backup over what the first brought in. Rows that doubled
    // would give more than 12, and a payment added again would make 1000 instead of 500.
    for (int round = 0; round < 2; ++round) {
        const auto reading = await(files->readBackup(QString::fromStdString(zip.string())));
        ASSERT_TRUE(reading.registerBytes);
        ASSERT_TRUE(await(files->restore(reading.documents, reading.registerBytes)));
        EXPECT_EQ(ws->documentRegister().rows().size(), 12u) << round;
        EXPECT_EQ(ws->history().size(), 10u) << round;
        EXPECT_EQ(row(issued).state, RegisterState::issued) << round;
        EXPECT_EQ(row(issued).paid, 500) << round;
    }
}

// Credit notes continue their own range and corrective invoices the
// invoices'; a corrected invoice is neither credited nor corrected again.
TEST_F(RegisterWorkspaceTest, CreditNotesAndCorrectiveInvoicesAreNumberedInTheirRanges)
{
    await(restoreState(*ws));
    ws->loadSample();
    ASSERT_TRUE(await(ws->issueCurrent()));
    const std::string invoiceId = *ws->currentId();
    const std::string invoiceNumber = ws->document().invoiceNumber; // INV-0042
    // Issues the open document one second later than the one before, so that the two do not get
    // the same id.
    const auto issueAsNext = [&] {
        clock.advance(std::chrono::seconds(1)); // the entry's id is made from the clock
        return await(ws->issueCurrent());
    };

    ASSERT_TRUE(await(ws->creditRegisterDocument(invoiceId, {{0, 1}})));
    EXPECT_EQ(ws->document().invoiceNumber, "CN-0001");
    ASSERT_TRUE(issueAsNext()) << ws->status().toStdString();
    ASSERT_TRUE(await(ws->creditRegisterDocument(invoiceId, {{2, 1}})));
    // Issuing the first credit note has used up CN-0001, so the second one gets the next number of
    // that range.
    EXPECT_EQ(ws->document().invoiceNumber, "CN-0002");
    EXPECT_EQ(ws->document().items.size(), 1u);

    // A later invoice has taken the number after the corrected one.
    ws->newDocument();
    ws->document().invoiceNumber = nextDocumentNumber(invoiceNumber);
    ws->document().clientName = "Zeta";
    ws->document().items = {LineItem{.description = "Hosting", .qty = 1, .rate = 10}};
    ASSERT_TRUE(issueAsNext()) << ws->status().toStdString();
    ASSERT_TRUE(await(ws->correctRegisterDocument(invoiceId)));
    EXPECT_EQ(ws->document().documentType, DocumentKind::correctiveInvoice);
    // The corrected invoice is INV-0042 and the later one took INV-0043, so the correction becomes
    // INV-0044. It follows the highest number in use, not the number of the invoice it corrects.
    EXPECT_EQ(ws->document().invoiceNumber, nextDocumentNumber(nextDocumentNumber(invoiceNumber)));
    EXPECT_EQ(ws->document().precedingInvoiceNumber, invoiceNumber);
    ASSERT_TRUE(issueAsNext()) << ws->status().toStdString();
    // The original counts as corrected once the corrective invoice has been issued, and from then
    // on it can be neither credited nor corrected.
    EXPECT_EQ(statusOf(row(invoiceId), test::pinnedToday), DocumentStatus::corrected);
    EXPECT_FALSE(Workspace::canCredit(row(invoiceId)));
    EXPECT_FALSE(await(ws->correctRegisterDocument(invoiceId)));
    EXPECT_TRUE(Workspace::canCredit(row(*ws->currentId()))) << "the corrective invoice is credited instead";
}
