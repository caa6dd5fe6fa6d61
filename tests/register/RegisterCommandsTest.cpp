// fennick-render on a register file: --verify tells whether issued bytes
// still match their hashes and are what their inputs compose to, and reports
// a changed byte; --register-csv writes the register's CSV.
#include "PdfTestSupport.h"
#include "RegisterTestSupport.h"
#include "TestClock.h"
#include "core/DocumentJson.h"
#include "core/FixedClock.h"
#include "core/JsonText.h"
#include "core/SampleDocument.h"
#include "pdf/PdfComposer.h"
#include "register/RegisterCsv.h"
#include "register/RegisterDatabase.h"
#include "register/RegisterView.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace fennick;

namespace {
// Wraps the path in single quotes so that the shell takes it as one word even with spaces in it.
// The path itself must hold no single quote.
std::string quoted(const std::filesystem::path &path)
{
    return "'" + path.string() + "'";
}

// A register with the sample invoice issued, its PDF made at `at`.
std::filesystem::path issuedRegister(std::chrono::system_clock::time_point at)
{
    const std::filesystem::path path = test::registerPath("issued.sqlite");
    // A register left by an earlier run already holds invoice-1 as issued, and issuing the same
    // entry twice throws, so each call starts from no file.
    std::filesystem::remove(path);
    const FixedClock clock{at};
    const InvoiceDocument sample = normalisedCopy(sampleDocument(clock), clock);
    const RegisterRecord record = registerRecordOf("invoice-1", "2025-03-15T09:30:00.000", sample);
    // Composed from the same normalised document the record was made from and with the same clock.
    // Both must agree, or composing again from the stored inputs would give other bytes.
    const std::string pdf = compose(sample, *FontSet::fromFolder(test::fontDir()), clock, ComposePurpose::exportFile);
    RegisterDatabase db;
    EXPECT_TRUE(db.open(path).ok);
    // The instant the PDF was composed at, in microseconds since the epoch: 2025-03-14 20:00 UTC
    // becomes 1741982400000000. Storing another instant than the one `clock` gave would separate
    // the record from its bytes.
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count();
    db.issue(record, "2025-03-15T09:30:00.000", micros, pdf, std::nullopt);
    // A second document that stays a draft, so the register also holds a row without issued bytes.
    db.record(test::invoiceRecord("invoice-2", "DRAFT-1", 10));
    return path; // closed: everything is in the main file
}
} // namespace

// Pins the three exit statuses of --verify: 0 when everything matches, 2 when stored bytes
// changed, 1 when the file cannot be opened as a register.
TEST(RegisterCommands, VerifyTellsMatchingBytesFromAChangedOne)
{
    using namespace std::chrono;
    const std::filesystem::path path = issuedRegister(sys_days{year{2025} / March / 14} + hours{20});
    int status = -1;
    const std::string good = test::runCommand(std::string(FENNICK_RENDER) + " --verify " + quoted(path), &status);
    EXPECT_EQ(status, 0) << good;
    EXPECT_NE(good.find("pdf: ok (SHA-256 "), std::string::npos) << good;
    EXPECT_NE(good.find("composed again: the same bytes"), std::string::npos) << good;

    // One byte of the stored PDF changed inside the file, past the register's
    // own checks (its triggers refuse any change through SQLite).
    std::string bytes = test::readFileBytes(path);
    const std::size_t at = bytes.find("%%EOF");
    ASSERT_NE(at, std::string::npos);
    // Turns the first "%%EOF" into "%%XOF". The length stays the same, so the database's own
    // structure still reads well and only the hash can tell the difference.
    bytes[at + 2] = 'X';
    // The temporary stream closes at the end of this statement, so the changed bytes are in the
    // file before the command reads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    const std::string changed = test::runCommand(std::string(FENNICK_RENDER) + " --verify " + quoted(path), &status);
    EXPECT_EQ(status, 2) << changed;
    EXPECT_NE(changed.find("pdf: CHANGED"), std::string::npos) << changed;

    const std::string missing =
        test::runCommand(std::string(FENNICK_RENDER) + " --verify /nonexistent.sqlite 2>&1", &status);
    EXPECT_EQ(status, 1) << missing;
    const std::filesystem::path notRegister = test::writeTempFile("not a database at all", ".sqlite");
    const std::string refused =
        test::runCommand(std::string(FENNICK_RENDER) + " --verify " + quoted(notRegister) + " 2>&1", &status);
    EXPECT_EQ(status, 1) << refused;
    EXPECT_NE(refused.find("cannot be read as a register"), std::string::npos) << refused;
    // Refusing a file must not write to it either.
    EXPECT_EQ(test::readFileBytes(notRegister), "not a database at all");
}

TEST(RegisterCommands, RegisterCsvWritesEveryDocumentNewestFirst)
{
    using namespace std::chrono;
    const std::filesystem::path path = issuedRegister(sys_days{year{2025} / March / 14} + hours{20});
    RegisterDatabase db;
    ASSERT_TRUE(db.open(path, true).ok);
    const auto rows = db.rows();
    // The rows were copied out above, so they outlive the connection, and the register is closed
    // before the command opens it.
    db.close();
    const std::string today = "2025-03-15"; // SOURCE_DATE_EPOCH's UTC date below
    // Built with the register's own functions from the same rows, so equality proves the order and
    // content the command passes on. `today` must match the command's clock: 1742022000 is
    // 2025-03-15 07:00 UTC.
    const std::string expected = registerCsv(rows, RegisterView::make(rows, {}, {}, today).shown, today);
    int status = -1;
    const std::string csv = test::runCommand(
        "SOURCE_DATE_EPOCH=1742022000 " + std::string(FENNICK_RENDER) + " --register-csv " + quoted(path), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(csv, expected);
    EXPECT_EQ(csv.substr(0, 7), "number,");
    // The leading line break ties the match to the start of a row after the header.
    EXPECT_NE(csv.find("\r\nDRAFT-1,invoice,"), std::string::npos) << csv;
}

TEST(RegisterCommands, DuePreparesEachRepeatOnceAndWritesItsDraft)
{
    const std::filesystem::path path = test::registerPath("repeating.sqlite");
    std::filesystem::remove(path);
    {
        RegisterDatabase db;
        ASSERT_TRUE(db.open(path).ok);
        InvoiceDocument doc = documentFromJson(*parseJsonText(test::invoiceRecord("i", "INV-0041", 100).data),
                                               FixedClock(test::pinnedNow()));
        // February has no 31st, so the next monthly repeat must land on 2026-02-28.
        doc.issueDate = "2026-01-31";
        doc.dueDate = "2026-02-14";
        doc.notes = "Hosting for {month} {year}";
        db.issue(registerRecordOf("invoice-1", "2026-01-31T10:00:00.000", doc), "2026-01-31T10:00:00.000", 1, "pdf",
                 std::nullopt);
        // Set after issuing. The expected results below show that a default Recurrence repeats
        // monthly.
        db.setRecurrence("invoice-1", Recurrence{});
    }
    const std::filesystem::path out = test::testHome() / "due";
    // Without this a draft written by an earlier run could pass for this run's output.
    std::filesystem::remove_all(out);
    // 2026-03-02 00:00 UTC: 1 March or 2 March in any time zone, after the 28th.
    const std::string command = "SOURCE_DATE_EPOCH=1772409600 " + std::string(FENNICK_RENDER) + " --due " +
                                quoted(path) + " --out-dir " + quoted(out);
    int status = -1;
    const std::string first = test::runCommand(command, &status);
    EXPECT_EQ(status, 0) << first;
    EXPECT_NE(first.find("INV-0042 of 2026-02-28: prepared as a draft"), std::string::npos) << first;
    const InvoiceDocument draft =
        documentFromJson(*parseJsonText(test::readFileBytes(out / "INV-0042.json")), FixedClock(test::pinnedNow()));
    EXPECT_EQ(draft.issueDate, "2026-02-28");
    // The placeholders are filled from the draft's own issue date in February, not from the day in
    // March on which the command runs.
    EXPECT_EQ(draft.notes, "Hosting for February 2026");
    // The first run left its mark in the register, so the same command at the same instant
    // prepares nothing more and still succeeds.
    const std::string again = test::runCommand(command, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(again, "nothing has fallen due\n");

    test::runCommand(std::string(FENNICK_RENDER) + " --due " + quoted(path), &status);
    EXPECT_EQ(status, 64) << "--out-dir is missing";
    test::runCommand(
        std::string(FENNICK_RENDER) + " --due " + quoted(out / "none.sqlite") + " --out-dir " + quoted(out), &status);
    EXPECT_EQ(status, 1);
}
