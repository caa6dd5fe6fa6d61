// The register file: its settings, what issuing, sending and payments store,
// that issued documents stay as they were, that unusable files are left
// untouched, and that merging a copy adds nothing twice.
#include "register/RegisterDatabase.h"
#include "RegisterTestSupport.h"
#include "register/DocumentStatus.h"
#include "register/RegisterView.h"
#include "register/Sha256.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <tuple>

using namespace fennick;
using test::invoiceRecord;

namespace {
std::string pragma(const std::filesystem::path &path, const char *sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    // The text belongs to the statement, so it is copied into the string before the statement is
    // finalized.
    std::string value = sqlite3_step(statement) == SQLITE_ROW
                            ? reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))
                            : "<none>";
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

// A statement run past the register's own code, as another program might.
int rawExecute(const std::filesystem::path &path, const char *sql)
{
    sqlite3 *db = nullptr;
    // Creates the database when the file does not exist, which the cases of unusable files below
    // rely on.
    sqlite3_open(path.c_str(), &db);
    // Runs several statements separated by semicolons and stops at the first that fails, whose
    // code is returned.
    const int result = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return result;
}

// Gives each test an empty register, open at `path`. Tests that work on the file with other tools
// close `db` first where an open connection would be in the way.
class RegisterDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::remove(path);
        ASSERT_TRUE(db.open(path).ok);
    }
    std::filesystem::path path = test::registerPath();
    RegisterDatabase db;
};
} // namespace

TEST_F(RegisterDatabaseTest, ANewFileIsWrittenAheadSyncedAndVersioned)
{
    db.record(invoiceRecord("invoice-1", "INV-0001", 100));
    // Write-ahead mode is kept in the file itself, so a separate connection sees it too.
    EXPECT_EQ(pragma(path, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(pragma(path, "PRAGMA user_version"), std::to_string(RegisterDatabase::schemaVersion));
    db.close();
    const RegisterDatabase::Opening again = db.open(path);
    EXPECT_TRUE(again.ok);
    // `created` tells a register just made from one that was already there; the row recorded
    // before closing must still be in it.
    EXPECT_FALSE(again.created);
    EXPECT_EQ(db.rows().size(), 1u);
    EXPECT_EQ(db.integrityCheck(), "ok");
}

// Walks one invoice through its life. The status is worked out from the row and the day passed to
// statusOf, so the same row can give different answers for different days.
TEST_F(RegisterDatabaseTest, IssuingSendingAndPaymentsMoveTheStatus)
{
    // Amounts are held in cents: 100 net at 19% gives 10000 net, 1900 tax and 11900 gross.
    const RegisterRecord record = invoiceRecord("invoice-1", "INV-0001", 100, 19); // 119.00
    db.record(record);
    EXPECT_EQ(statusOf(*db.row("invoice-1"), "2025-03-02"), DocumentStatus::draft);
    EXPECT_THROW(db.addPayment("invoice-1", "2025-03-02", 100, "t"), RegisterError) << "a draft is not paid";

    db.issue(record, "2025-03-01T11:00:00.000", 1740780000000000, "abc", std::nullopt);
    RegisterRow row = *db.row("invoice-1");
    EXPECT_EQ(row.state, RegisterState::issued);
    EXPECT_EQ(row.gross, 11900);
    EXPECT_EQ(row.net, 10000);
    EXPECT_EQ(row.taxPerRate, "19%=19.00");
    const auto files = db.issuedFiles("invoice-1");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].bytes, "abc");
    // The well-known SHA-256 example value for "abc", so the stored hash is checked against
    // something other than the register's own code.
    EXPECT_EQ(files[0].sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(files[0].issuedAtMicros, 1740780000000000);
    EXPECT_EQ(statusOf(row, "2025-03-02"), DocumentStatus::issued);

    db.markSent("invoice-1", "2025-03-02");
    db.markSent("invoice-1", "2025-03-09"); // the first date stays
    EXPECT_EQ(db.row("invoice-1")->sentDate, "2025-03-02");
    EXPECT_EQ(statusOf(*db.row("invoice-1"), "2025-03-03"), DocumentStatus::sent);

    db.addPayment("invoice-1", "2025-03-05", 5000, "2025-03-05T09:00:00.000");
    row = *db.row("invoice-1");
    EXPECT_EQ(row.paid, 5000);
    // 11900 gross less the 5000 paid leaves 6900.
    EXPECT_EQ(row.outstanding(), 6900);
    EXPECT_EQ(statusOf(row, "2025-03-06"), DocumentStatus::partlyPaid);
    // The row is the one just found partly paid; only the day has moved past the due date. Being
    // overdue outranks being partly paid.
    EXPECT_EQ(statusOf(row, "2025-03-16"), DocumentStatus::overdue) << "due on the 15th";

    // Settles the rest after the due date: 5000 + 6900 = 11900. Once nothing is owed, the late day
    // no longer makes the invoice overdue.
    db.addPayment("invoice-1", "2025-03-20", 6900, "2025-03-20T09:00:00.000");
    row = *db.row("invoice-1");
    EXPECT_EQ(row.paid, 11900);
    EXPECT_EQ(row.lastPaidOn, "2025-03-20");
    EXPECT_EQ(statusOf(row, "2025-04-01"), DocumentStatus::paid);
}

TEST_F(RegisterDatabaseTest, AnIssuedDocumentAndItsBytesStayAsTheyWere)
{
    const RegisterRecord record = invoiceRecord("invoice-1", "INV-0001", 100);
    // Given an XML as well, the register stores two files for this document, the PDF first.
    db.issue(record, "2025-03-01T11:00:00.000", 1, "%PDF-1.7 issued", std::string("<xml/>"));
    const std::string issuedData = *db.documentData("invoice-1");

    // Saving over an issued entry does not throw; the save is passed over and number and data
    // stay. Issuing it again, below, does throw.
    db.record(invoiceRecord("invoice-1", "INV-0099", 5)); // a later save of the same entry
    EXPECT_EQ(db.row("invoice-1")->number, "INV-0001");
    EXPECT_EQ(*db.documentData("invoice-1"), issuedData);
    EXPECT_THROW(db.issue(record, "later", 2, "other bytes", std::nullopt), RegisterError);
    EXPECT_EQ(db.issuedFiles("invoice-1")[0].bytes, "%PDF-1.7 issued") << "the failed issue changed nothing";

    // The file itself refuses, whoever asks.
    for (const char *sql :
         {"UPDATE documents SET data = '{}' WHERE id = 'invoice-1'",
          "UPDATE documents SET state = 'draft' WHERE id = 'invoice-1'", "DELETE FROM documents WHERE id = 'invoice-1'",
          "UPDATE issued_files SET bytes = x'00'", "DELETE FROM issued_files"})
        EXPECT_NE(rawExecute(path, sql), SQLITE_OK) << sql;
    // The PDF and the XML are both still there after the refused statements.
    EXPECT_EQ(db.issuedFiles("invoice-1").size(), 2u);
}

TEST_F(RegisterDatabaseTest, UnusableFilesAreLeftUntouchedAndCanBePutAside)
{
    db.record(invoiceRecord("invoice-1", "INV-0001", 100));
    // The file is damaged from outside next, so the register must not hold it open.
    db.close();
    const auto damageMiddle = [](const std::filesystem::path &file) {
        // Drops the log into the main file first, then spoils a page of it.
        rawExecute(file, "PRAGMA wal_checkpoint(TRUNCATE)");
        // Opened for reading and writing together, which keeps the existing content; writing alone
        // would empty the file.
        std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
        bytes.seekp(4096); // the header of the second page
        bytes << std::string(16, '\x5a');
    };
    // One kind of file the register must refuse: `make` builds it at the given path, and `problem`
    // is a part of the message that opening it must report.
    struct Case
    {
        const char *name;
        std::function<void(const std::filesystem::path &)> make;
        const char *problem;
    };
    const std::vector<Case> cases = {
        {"not a database", [](auto &file) { std::ofstream(file, std::ios::binary) << std::string(5000, 'x'); },
         "file is not a database"},
        {"another program's database", [](auto &file) { rawExecute(file, "CREATE TABLE notes(text TEXT)"); },
         "not a register"},
        {"a newer version", [](auto &file) { rawExecute(file, "PRAGMA user_version = 99"); }, "newer version"},
        {"a schema with a trigger of its own",
         [](auto &file) {
             // Starts from a proper register with the right version, so the added trigger is the
             // only thing that can cause the refusal.
             RegisterDatabase made;
             made.open(file);
             made.close();
             rawExecute(file, "CREATE TRIGGER sneak AFTER INSERT ON payments BEGIN DELETE FROM payments; END");
         },
         "schema differs"},
    };
    for (const Case &c : cases) {
        // The name goes into the file name, so the cases do not share a file.
        const std::filesystem::path file = test::registerPath(std::string("case-") + c.name + ".sqlite");
        std::filesystem::remove(file);
        c.make(file);
        // Taken before opening and compared after, as a refused open must not alter the file by a
        // single byte, not even by switching its journal mode.
        const std::string before = test::readFileBytes(file);
        RegisterDatabase opened;
        const RegisterDatabase::Opening opening = opened.open(file);
        EXPECT_FALSE(opening.ok) << c.name;
        EXPECT_NE(opening.problem.find(c.problem), std::string::npos) << c.name << ": " << opening.problem;
        EXPECT_EQ(test::readFileBytes(file), before) << c.name;
    }

    // A register damaged inside.
    damageMiddle(path);
    const RegisterDatabase::Opening damaged = db.open(path);
    EXPECT_FALSE(damaged.ok);
    // Moves the unreadable file to a name with the day in it and returns the new path, which
    // leaves the old path free for a new register.
    const auto aside = RegisterDatabase::keepAside(path, "2025-03-15");
    ASSERT_TRUE(aside);
    EXPECT_EQ(aside->filename(), "register.unreadable-2025-03-15.sqlite");
    EXPECT_FALSE(std::filesystem::exists(path));
    const RegisterDatabase::Opening fresh = db.open(path);
    EXPECT_TRUE(fresh.ok && fresh.created);
    db.close();
    std::ofstream(path, std::ios::binary) << "garbage";
    // A second unreadable file on the same day gets "-2" added, so the first one put aside is not
    // overwritten.
    EXPECT_EQ(RegisterDatabase::keepAside(path, "2025-03-15")->filename(), "register.unreadable-2025-03-15-2.sqlite");
}

TEST_F(RegisterDatabaseTest, MergingACopyAddsEachDocumentAndPaymentOnce)
{
    const RegisterRecord first = invoiceRecord("invoice-1", "INV-0001", 100);
    db.issue(first, "2025-03-01T11:00:00.000", 1, "pdf-1", std::nullopt);
    db.addPayment("invoice-1", "2025-03-02", 1000, "2025-03-02T08:00:00.000");
    db.record(invoiceRecord("invoice-2", "INV-0002", 50));

    // The copy goes on on its own: a new document, a second payment, and the
    // draft issued there.
    const std::filesystem::path copyPath = test::registerPath("copy.sqlite");
    // Taken while the register is open; from here on the two files hold the same documents and
    // payments and then part ways.
    db.backupTo(copyPath);
    {
        // The block closes the copy before its file is copied below. Closing the last connection
        // brings the write-ahead log into the main file, and only the main file is copied.
        RegisterDatabase copy;
        ASSERT_TRUE(copy.open(copyPath).ok);
        copy.record(invoiceRecord("invoice-3", "INV-0003", 70));
        copy.addPayment("invoice-1", "2025-03-04", 2000, "2025-03-04T08:00:00.000");
        copy.issue(invoiceRecord("invoice-2", "INV-0002", 50), "2025-03-05T08:00:00.000", 5, "pdf-2", std::nullopt);
    }
    // Meanwhile here: the draft saved again.
    db.record(invoiceRecord("invoice-2", "INV-0002", 55, 0, "Acme", "EUR", "2025-03-03T10:00:00.000"));

    // The second round merges the same content again and must add nothing.
    for (int round = 0; round < 2; ++round) {
        const std::filesystem::path again = test::registerPath("again.sqlite");
        // Each round merges a fresh duplicate, so whatever merging does to its source cannot
        // affect the next round.
        std::filesystem::copy_file(copyPath, again, std::filesystem::copy_options::overwrite_existing);
        const RegisterDatabase::Merge merge = db.mergeFrom(again);
        // Two documents count: invoice-3, which is new here, and invoice-2, which was issued in
        // the copy but is only a draft here.
        EXPECT_EQ(merge.documents, round == 0 ? 2 : 0) << round;
        // The copy holds two payments, but the one of 1000 was made before the backup and is known
        // here already, so only the one of 2000 is added.
        EXPECT_EQ(merge.payments, round == 0 ? 1 : 0) << round;
    }
    EXPECT_EQ(db.rows().size(), 3u);
    // 1000 from here and 2000 from the copy. Adding the shared payment twice would give 4000.
    EXPECT_EQ(db.row("invoice-1")->paid, 3000);
    EXPECT_EQ(db.row("invoice-2")->state, RegisterState::issued) << "the issued document is final";
    // The issued amount of 50.00 replaces the draft that had been saved here again with 55.00.
    EXPECT_EQ(db.row("invoice-2")->gross, 5000);
    EXPECT_EQ(db.issuedFiles("invoice-2").at(0).bytes, "pdf-2");
    EXPECT_EQ(db.integrityCheck(), "ok");
}

TEST_F(RegisterDatabaseTest, ImportingAddsNewDocumentsAndTakesOnlyLaterSaves)
{
    db.record(invoiceRecord("invoice-1", "INV-0001", 100, 0, "Acme", "EUR", "2025-03-05T10:00:00.000"));
    // invoice-1 comes with a save of 1 March, older than the one of 5 March already held, so it is
    // passed over. Only invoice-2 is new, and the returned count is 1.
    const int added = db.importRecords({
        invoiceRecord("invoice-1", "INV-OLD", 1, 0, "Acme", "EUR", "2025-03-01T10:00:00.000"),
        invoiceRecord("invoice-2", "INV-0002", 2),
    });
    EXPECT_EQ(added, 1);
    EXPECT_EQ(db.row("invoice-1")->number, "INV-0001");
    EXPECT_EQ(db.row("invoice-2")->number, "INV-0002");
}

namespace {
// A credit note or corrective invoice of one row, citing `number` of `date`.
RegisterRecord citingRecord(const std::string &id, const std::string &number, DocumentKind kind,
                            const std::string &citedNumber, const std::string &citedDate = "2025-03-01")
{
    InvoiceDocument doc;
    doc.documentType = kind;
    doc.invoiceNumber = number;
    doc.clientName = "Acme";
    doc.currency = "EUR";
    doc.issueDate = "2025-03-10";
    doc.dueDate = "2025-03-24";
    // An invoice is cited by number and date together; both must match for the citation to find
    // it.
    doc.precedingInvoiceNumber = citedNumber;
    doc.precedingInvoiceDate = citedDate;
    // One unit at 40, so each such document comes to 4000 cents in the sums below.
    doc.items = {LineItem{.description = "Design work", .qty = 1, .rate = 40}};
    return registerRecordOf(id, "2025-03-10T10:00:00.000", doc);
}

// Issues a record directly; it need not have been saved as a draft before.
void issueNow(RegisterDatabase &db, const RegisterRecord &record, std::int64_t micros)
{
    db.issue(record, "2025-03-10T11:00:00.000", micros, "pdf", std::nullopt);
}
} // namespace

TEST_F(RegisterDatabaseTest, AnIssuedCreditNoteOrCorrectiveInvoiceMarksTheInvoiceItCites)
{
    issueNow(db, invoiceRecord("invoice-1", "INV-0001", 100), 1);
    issueNow(db, invoiceRecord("invoice-2", "INV-0002", 100), 2);
    db.record(invoiceRecord("invoice-3", "INV-0003", 100)); // a draft is not credited

    // A draft credit note cites but marks nothing yet.
    const RegisterRecord credit = citingRecord("credit-1", "CN-0001", DocumentKind::creditNote, "INV-0001");
    db.record(credit);
    EXPECT_EQ(db.row("credit-1")->citesNumber, "INV-0001");
    EXPECT_EQ(db.row("credit-1")->citesDate, "2025-03-01");
    EXPECT_EQ(db.row("invoice-1")->creditedBy, "");
    // The citation already leads to the invoice while the credit note is a draft; only
    // `creditedBy` waits for it to be issued.
    EXPECT_EQ(db.citedRows("credit-1").size(), 1u);

    issueNow(db, credit, 3);
    const std::vector<RegisterRow> cited = db.citedRows("credit-1");
    ASSERT_EQ(cited.size(), 1u);
    EXPECT_EQ(cited[0].id, "invoice-1");
    EXPECT_EQ(cited[0].creditedBy, "CN-0001");
    // 6000 of the 10000 is still uncredited and the due date has passed, yet being credited
    // decides the status.
    EXPECT_EQ(statusOf(cited[0], "2025-04-01"), DocumentStatus::credited) << "not overdue once credited";
    // Citations that name no issued invoice: another date, a draft, nothing.
    for (const auto &[id, number, date] : {std::tuple{"credit-2", "INV-0002", "2025-02-28"},
                                           {"credit-3", "INV-0003", "2025-03-01"},
                                           {"credit-4", "INV-0404", "2025-03-01"}}) {
        const RegisterRecord other = citingRecord(id, std::string("CN-") + id, DocumentKind::creditNote, number, date);
        issueNow(db, other, 4);
        // The credit notes themselves are issued without complaint; a citation that finds no
        // issued invoice is simply left without a match.
        EXPECT_TRUE(db.citedRows(id).empty()) << id;
    }
    // credit-2 gives this invoice's number but the wrong date, so the invoice is not marked.
    EXPECT_EQ(statusOf(*db.row("invoice-2"), "2025-03-02"), DocumentStatus::issued);
    EXPECT_EQ(db.row("invoice-3")->creditedBy, "");

    // A second credit note is named after the first, and what both credit
    // is no longer owed; a corrective invoice marks its invoice corrected,
    // and the totals count it in its place, less every credit note.
    issueNow(db, citingRecord("credit-5", "CN-0005", DocumentKind::creditNote, "INV-0001"), 5);
    EXPECT_EQ(db.row("invoice-1")->creditedBy, "CN-0001, CN-0005");
    // Two credit notes of 4000 each, which leaves 10000 - 8000 = 2000 owed.
    EXPECT_EQ(db.row("invoice-1")->credited, 8000);
    EXPECT_EQ(db.row("invoice-1")->outstanding(), 2000);
    issueNow(db, citingRecord("fix-1", "INV-0004", DocumentKind::correctiveInvoice, "INV-0002"), 6);
    EXPECT_EQ(db.row("invoice-2")->correctedBy, "INV-0004");
    EXPECT_EQ(statusOf(*db.row("invoice-2"), "2025-03-11"), DocumentStatus::corrected);
    const std::vector<RegisterRow> rows = db.rows();
    const RegisterView view = RegisterView::make(rows, {}, {}, "2025-03-11");
    ASSERT_EQ(view.totals.size(), 1u);
    // Comes to 4000. INV-0002 is left out because INV-0004 stands in its place, and the three
    // credit notes that found no invoice are subtracted as well.
    EXPECT_EQ(view.totals[0].gross, 10000 + 10000 + 4000 - 5 * 4000)
        << "INV-0001, the draft INV-0003 and INV-0004, less five credit notes";
    // 2000 left on INV-0001 and 4000 on INV-0004. The draft INV-0003 owes nothing yet, and the
    // unmatched credit notes do not lower what is owed.
    EXPECT_EQ(view.totals[0].outstanding, 2000 + 4000);

    // What an issued document cites stays, through any connection.
    db.close();
    // credit-1 is issued, so the file refuses the change even from a connection that knows nothing
    // of the register's code.
    EXPECT_NE(rawExecute(path, "UPDATE documents SET cites_number = 'INV-0002' WHERE id = 'credit-1'"), SQLITE_OK);
}

// A register of the first schema, with a credit note saved in it, takes the
// credit note's citation from its stored form on opening.
TEST_F(RegisterDatabaseTest, AFirstVersionRegisterLearnsWhatItsCreditNotesCite)
{
    issueNow(db, invoiceRecord("invoice-1", "INV-0001", 100), 1);
    issueNow(db, citingRecord("credit-1", "CN-0001", DocumentKind::creditNote, "INV-0001"), 2);
    db.close();
    // Back to the first schema, as the version before wrote it.
    ASSERT_EQ(rawExecute(path,
                         "DROP TABLE clients; DROP TABLE items; DROP TABLE number_ranges; "
                         "DROP TABLE recurrences; DROP TRIGGER issued_citation_stays; DROP INDEX documents_citing; "
                         "ALTER TABLE documents DROP COLUMN cites_number; "
                         "ALTER TABLE documents DROP COLUMN cites_date; PRAGMA user_version = 1;"),
              SQLITE_OK);
    // Makes sure the file really is at version 1, or the opening below would have nothing to
    // upgrade and prove nothing.
    ASSERT_EQ(pragma(path, "PRAGMA user_version"), "1");

    const RegisterDatabase::Opening opening = db.open(path);
    ASSERT_TRUE(opening.ok) << opening.problem;
    EXPECT_EQ(pragma(path, "PRAGMA user_version"), std::to_string(RegisterDatabase::schemaVersion));
    // The column was dropped above, so this value can only come from the document's stored data.
    EXPECT_EQ(db.row("credit-1")->citesNumber, "INV-0001");
    EXPECT_EQ(db.row("invoice-1")->creditedBy, "CN-0001");
    // A document that cites nothing reads as an empty string after the upgrade.
    EXPECT_EQ(db.row("invoice-1")->citesNumber, "");
}
