// The register's clients, items and number ranges: what issuing keeps of a
// document's client and rows, that editing them never reaches an issued
// document, the step that brings an older register to them, and the
// suggestions offered for a typed name.
#include "RegisterTestSupport.h"
#include "TestClock.h"
#include "core/Clock.h"
#include "core/DocumentJson.h"
#include "core/FixedClock.h"
#include "core/JsonText.h"
#include "register/RegisterDatabase.h"
#include "register/SuggestionIndex.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace fennick;

namespace {
// Builds the record only; a test must still pass it to issue(). The space after the client's name
// and the blank second row are there to show what the catalogue cleans up, and `price` sets the
// first row's rate alone.
RegisterRecord issuedToAcme(const std::string &id, const std::string &number, double price)
{
    InvoiceDocument doc;
    doc.invoiceNumber = number;
    doc.clientName = "Acme GmbH ";
    doc.clientEmail = "billing@acme.example";
    doc.clientStreet = "Hauptstraße";
    doc.clientBuildingNumber = "5";
    doc.clientPostcode = "10115";
    doc.clientCity = "Berlin";
    doc.clientCountry = "DE";
    doc.clientVatId = "DE123456789";
    doc.buyerReference = "04011000-12345-34";
    doc.documentLanguage = "de";
    doc.currency = "EUR";
    doc.issueDate = "2025-03-01";
    // Thirty days after the issue date, which is where the client's payment days of 30 come from.
    doc.dueDate = "2025-03-31";
    doc.items = {LineItem{.description = "Design work", .qty = 3, .rate = price, .unit = "h"},
                 LineItem{.description = "  ", .qty = 1, .rate = 5},
                 LineItem{.description = "Hosting", .qty = 1, .rate = 20, .taxRate = 7}};
    return registerRecordOf(id, "2025-03-01T10:00:00.000", doc);
}

// Gives each test an open, empty register. The path is kept as a member so that a test can close
// the register and open the same file again.
class RegisterCatalogueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The file must go before open(), or documents from the previous test would still be in
        // it.
        std::filesystem::remove(path);
        ASSERT_TRUE(db.open(path).ok);
    }
    void issue(const RegisterRecord &record) { db.issue(record, "2025-03-01T11:00:00.000", 1, "pdf", std::nullopt); }

    std::filesystem::path path = test::registerPath();
    RegisterDatabase db;
};
} // namespace

TEST_F(RegisterCatalogueTest, IssuingKeepsTheClientAndTheItemsOnce)
{
    // Issuing is what stores clients and items; record() on its own does not. The second issue
    // matches the client by name and the items by description, so it updates them instead of
    // adding more.
    issue(issuedToAcme("invoice-1", "INV-0001", 80));
    issue(issuedToAcme("invoice-2", "INV-0002", 90)); // the same client and items, a new price
    db.record(test::invoiceRecord("invoice-3", "INV-0003", 10, 0, "Drafted Ltd")); // a draft keeps nothing

    const auto clients = db.clients();
    ASSERT_EQ(clients.size(), 1u);
    const ClientRecord &acme = clients[0];
    // Stored without the trailing space that the document has.
    EXPECT_EQ(acme.name, "Acme GmbH");
    // The building number "5" is not joined to the street.
    EXPECT_EQ(acme.street, "Hauptstraße");
    EXPECT_EQ(acme.postcode, "10115");
    EXPECT_EQ(acme.city, "Berlin");
    EXPECT_EQ(acme.country, "DE");
    EXPECT_EQ(acme.vatId, "DE123456789");
    EXPECT_EQ(acme.buyerReference, "04011000-12345-34");
    EXPECT_EQ(acme.language, "de");
    EXPECT_EQ(acme.currency, "EUR");
    EXPECT_EQ(acme.paymentDays, 30);

    const auto items = db.items();
    // Two issues of three rows each leave two items: the blank row is dropped and the repeats fall
    // together.
    ASSERT_EQ(items.size(), 2u) << "a blank row is no item";
    EXPECT_EQ(items[0].description, "Design work");
    EXPECT_EQ(items[0].unitPrice, 90) << "the later issue's price";
    EXPECT_EQ(items[0].unit, "h");
    // This row set no rate of its own, and the item keeps that apart from a rate of zero.
    EXPECT_EQ(items[0].taxRate, std::nullopt);
    EXPECT_EQ(items[1].description, "Hosting");
    EXPECT_EQ(items[1].taxRate, 7);
}

TEST_F(RegisterCatalogueTest, EditingAClientOrItemLeavesIssuedDocumentsAsTheyWere)
{
    issue(issuedToAcme("invoice-1", "INV-0001", 80));
    // Text and files are taken before the edits, to be compared with what the register returns
    // after them.
    const std::string stored = *db.documentData("invoice-1");
    const auto files = db.issuedFiles("invoice-1");

    // The copy carries the stored id, which makes saveClient replace the entry even though the
    // name changes.
    ClientRecord client = db.clients()[0];
    client.name = "Acme Holding GmbH";
    client.city = "Hamburg";
    client.paymentDays = 10;
    db.saveClient(client);
    ItemRecord item = db.items()[0];
    item.description = "Design";
    item.unitPrice = 120;
    item.descriptions = {{"de", "Gestaltung"}};
    db.saveItem(item);

    ASSERT_EQ(db.clients().size(), 1u) << "saved under its id: replaced, not added";
    EXPECT_EQ(db.clients()[0].city, "Hamburg");
    EXPECT_EQ(db.items()[0].descriptions.at("de"), "Gestaltung");
    EXPECT_EQ(*db.documentData("invoice-1"), stored);
    const InvoiceDocument issued = documentFromJson(*parseJsonText(stored), Clock::system());
    // The trailing space is still here: trimming applies to the catalogue's copy, not to the
    // issued document.
    EXPECT_EQ(issued.clientName, "Acme GmbH ");
    EXPECT_EQ(issued.clientCity, "Berlin");
    EXPECT_EQ(issued.items[0].description, "Design work");
    EXPECT_EQ(issued.items[0].rate, 80);
    EXPECT_EQ(db.issuedFiles("invoice-1")[0].bytes, files[0].bytes);

    EXPECT_THROW(db.saveClient(ClientRecord{.name = " "}), RegisterError);
    // Saving is stricter than importing: 400 payment days throw here, whereas a CSV import drops
    // the value and keeps the client.
    EXPECT_THROW(db.saveClient(ClientRecord{.name = "X", .paymentDays = 400}), RegisterError);
    EXPECT_THROW(db.saveItem(ItemRecord{.description = ""}), RegisterError);
}

TEST_F(RegisterCatalogueTest, NumberRangesAreKeptPerKindAndBadPatternsRefused)
{
    db.setNumberRange("invoice", NumberRange{"RE-{YYYY}-{seq:4}", NumberReset::yearly});
    db.setNumberRange("estimate", NumberRange{"AN-{seq:3}", NumberReset::never});
    // A pattern without a {seq} part is refused, and the range set before it stays in force, as
    // the comparison below shows.
    EXPECT_THROW(db.setNumberRange("invoice", NumberRange{"RE-{YYYY}", NumberReset::never}), RegisterError);
    auto ranges = db.numberRanges();
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges.at("invoice"), (NumberRange{"RE-{YYYY}-{seq:4}", NumberReset::yearly}));
    // An empty optional removes the range of that kind, so the map has no entry for it.
    db.setNumberRange("estimate", std::nullopt);
    ranges = db.numberRanges();
    EXPECT_EQ(ranges.count("estimate"), 0u);
}

TEST_F(RegisterCatalogueTest, ARegisterOfTheVersionBeforeTakesTheNewTablesAndKeepsItsDocuments)
{
    issue(test::invoiceRecord("invoice-1", "INV-0001", 100));
    // The register is closed before a second connection changes the file, and open() below then
    // has to look at the version afresh.
    db.close();
    {
        // The file as the version before these tables left it.
        sqlite3 *raw = nullptr;
        sqlite3_open(path.c_str(), &raw);
        // Dropping the tables is not enough: the lowered user_version is what tells open() that
        // the step is still to be done.
        ASSERT_EQ(
            sqlite3_exec(raw,
                         "DROP TABLE clients; DROP TABLE items; DROP TABLE number_ranges; DROP TABLE recurrences; "
                         "PRAGMA user_version = 2",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(raw);
    }
    const auto opening = db.open(path);
    ASSERT_TRUE(opening.ok) << opening.problem;
    EXPECT_FALSE(opening.created);
    EXPECT_EQ(db.rows().size(), 1u);
    EXPECT_EQ(db.row("invoice-1")->state, RegisterState::issued);
    // Issuing writes a client and items, so this shows that the new tables can be used, not merely
    // that the file opened.
    issue(issuedToAcme("invoice-2", "INV-0002", 80));
    EXPECT_EQ(db.clients().size(), 1u);
}

TEST(SuggestionIndex, WholeNamesFirstThenWordsInAnyCase)
{
    // Matches are returned as positions in this list, counted from 0.
    const SuggestionIndex index({"Acme Ltd", "Bäckerei Müller", "Global Acme", "The Acorn Shop", "acme-west", "Zeta",
                                 "Ärzte am Markt", "Markt-Apotheke"});
    struct Case
    {
        const char *typed;
        std::vector<std::size_t> offered;
    };
    // For "ac", names 0 and 4 begin with it, then 2 and 3 have a later word that does; within each
    // group the list's order holds. That is why "markt" gives 7 before 6. Case is ignored beyond
    // ASCII too: "MÜLL" finds "Müller". Blank input offers nothing rather than the whole list.
    const Case cases[] = {
        {"ac", {0, 4, 2, 3}}, // names that begin with it, then words
        {"ACME", {0, 4, 2}},
        {"  acme ", {0, 4, 2}},
        {"west", {4}}, // after a hyphen
        {"MÜLL", {1}},
        {"ärz", {6}},
        {"markt", {7, 6}},
        {"cme", {}}, // inside a word: no
        {"", {}},
        {" ", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(index.match(c.typed, 8), c.offered) << c.typed;
    // The limit is applied after ranking, so names that begin with the text are the ones that
    // remain.
    EXPECT_EQ(index.match("a", 2), (std::vector<std::size_t>{0, 4}));
}

TEST_F(RegisterCatalogueTest, ARepeatingInvoicePreparesEachDueRepeatOnceAsADraft)
{
    RegisterRecord first = test::invoiceRecord("invoice-1", "INV-0001", 100);
    InvoiceDocument doc = documentFromJson(*parseJsonText(first.data), Clock::system());
    // The 31st is chosen because February and April do not have one. The due date lies 14 days
    // later, a gap the repeats must keep.
    doc.issueDate = "2026-01-31";
    doc.dueDate = "2026-02-14";
    // The record is built again from the changed document, so that its own fields agree with the
    // new dates.
    first = registerRecordOf("invoice-1", "2026-01-31T10:00:00.000", doc);
    EXPECT_THROW(db.setRecurrence("invoice-1", Recurrence{}), RegisterError) << "a draft does not repeat";
    issue(first);
    EXPECT_THROW(db.setRecurrence("invoice-1", Recurrence{.every = 0}), RegisterError);
    // The default recurrence is monthly, as the dates below show.
    db.setRecurrence("invoice-1", Recurrence{});
    const FixedClock clock(test::pinnedNow());

    // One day before the first repeat falls due on 28 February.
    EXPECT_TRUE(db.prepareDue({2026, 2, 27}, "t", 100, clock).empty());
    const auto february = db.prepareDue({2026, 3, 1}, "2026-03-01T09:00:00.000", 200, clock);
    ASSERT_EQ(february.size(), 1u);
    // One month after 31 January is cut to the last day of February. The draft bears the day the
    // repeat fell due, not 1 March when it was prepared.
    EXPECT_EQ(february[0].issueDate, "2026-02-28");
    EXPECT_EQ(february[0].number, "INV-0002");
    EXPECT_EQ(february[0].repeatOf, "invoice-1");
    const RegisterRow draft = *db.row(february[0].id);
    EXPECT_EQ(draft.state, RegisterState::draft);
    // 28 February plus the original's 14 days.
    EXPECT_EQ(draft.dueDate, "2026-03-14");
    EXPECT_TRUE(db.prepareDue({2026, 3, 1}, "t", 300, clock).empty()) << "made once";

    // Repeats missed since the last call are made up together, one draft each; the next, at the
    // end of May, is not due yet.
    const auto later = db.prepareDue({2026, 5, 2}, "t", 400, clock);
    ASSERT_EQ(later.size(), 2u);
    // Counted from the original 31st, not from the shortened February date, which would have given
    // 28 March.
    EXPECT_EQ(later[0].issueDate, "2026-03-31");
    EXPECT_EQ(later[0].number, "INV-0003");
    EXPECT_EQ(later[1].issueDate, "2026-04-30");
    EXPECT_EQ(db.recurrences()[0].made, 3);
    // Removing the recurrence stops further drafts, though by 2027 several more months would have
    // been due.
    db.setRecurrence("invoice-1", std::nullopt);
    EXPECT_TRUE(db.prepareDue({2027, 1, 1}, "t", 500, clock).empty());
}
