/*
 * Keeps a register of documents in one SQLite file, with the bytes that were issued, the payments,
 * and the clients and items learnt from issued documents. open() comes first: it refuses a file it
 * cannot use, migrates an older one and leaves the connection that the other methods work on.
 * Statement and execute() turn SQLite errors into RegisterError, and Transaction undoes a change
 * of several steps when one is thrown midway. A document starts as a draft, is issued once and may
 * then be cancelled; triggers in the schema hold that order, while the methods test the state in
 * their WHERE clauses. Sums such as paid and credited are not stored but computed when rows are
 * read.
 */
#include "RegisterDatabase.h"

#include "Sha256.h"
#include "core/Clock.h"
#include "core/DocumentJson.h"
#include "core/IsoDate.h"
#include "core/JsonText.h"
#include "core/Numbering.h"

#include <sqlite3.h>

#include <system_error>
#include <utility>

namespace fennick {

namespace {
// Each entry takes the schema one version further; a file is migrated from
// its user_version to the last. Never change an entry once released: add one.
constexpr const char *migrations[] = {
    // 1: documents, issued bytes, payments.
    R"sql(
CREATE TABLE documents(
    id TEXT PRIMARY KEY NOT NULL,
    state TEXT NOT NULL DEFAULT 'draft' CHECK(state IN ('draft', 'issued', 'cancelled')),
    saved_at TEXT NOT NULL,
    kind TEXT NOT NULL,
    number TEXT NOT NULL,
    client TEXT NOT NULL,
    client_vat TEXT NOT NULL,
    issue_date TEXT NOT NULL,
    due_date TEXT NOT NULL,
    currency TEXT NOT NULL,
    digits INTEGER NOT NULL,
    net INTEGER NOT NULL,
    tax INTEGER NOT NULL,
    gross INTEGER NOT NULL,
    tax_per_rate TEXT NOT NULL,
    search TEXT NOT NULL,
    data TEXT NOT NULL,
    issued_at TEXT,
    issued_at_us INTEGER,
    sent_date TEXT
) STRICT;
CREATE TABLE issued_files(
    document_id TEXT NOT NULL REFERENCES documents(id),
    kind TEXT NOT NULL CHECK(kind IN ('pdf', 'xml')),
    bytes BLOB NOT NULL,
    sha256 TEXT NOT NULL,
    PRIMARY KEY(document_id, kind)
) STRICT;
CREATE TABLE payments(
    id INTEGER PRIMARY KEY,
    document_id TEXT NOT NULL REFERENCES documents(id),
    paid_on TEXT NOT NULL,
    amount INTEGER NOT NULL CHECK(amount > 0),
    recorded_at TEXT NOT NULL,
    UNIQUE(document_id, paid_on, amount, recorded_at)
) STRICT;
CREATE INDEX payments_of_document ON payments(document_id);
CREATE TRIGGER issued_inputs_stay BEFORE UPDATE OF
    saved_at, kind, number, client, client_vat, issue_date, due_date, currency, digits, net, tax, gross,
    tax_per_rate, search, data, issued_at, issued_at_us ON documents WHEN OLD.state <> 'draft'
BEGIN SELECT RAISE(ABORT, 'an issued document does not change'); END;
CREATE TRIGGER issued_stays_issued BEFORE UPDATE OF state ON documents
    WHEN OLD.state <> 'draft' AND NEW.state = 'draft'
BEGIN SELECT RAISE(ABORT, 'an issued document stays issued'); END;
CREATE TRIGGER issued_documents_stay BEFORE DELETE ON documents WHEN OLD.state <> 'draft'
BEGIN SELECT RAISE(ABORT, 'an issued document is kept'); END;
CREATE TRIGGER issued_bytes_stay BEFORE UPDATE ON issued_files
BEGIN SELECT RAISE(ABORT, 'issued bytes do not change'); END;
CREATE TRIGGER issued_bytes_kept BEFORE DELETE ON issued_files
BEGIN SELECT RAISE(ABORT, 'issued bytes are kept'); END;
)sql",
    // 2: the invoice a credit note or corrective invoice cites, by its number
    // and date, as the document states it (BT-25, BT-26).
    R"sql(
ALTER TABLE documents ADD COLUMN cites_number TEXT NOT NULL DEFAULT '';
ALTER TABLE documents ADD COLUMN cites_date TEXT NOT NULL DEFAULT '';
UPDATE documents SET cites_number = COALESCE(json_extract(data, '$.precedingInvoiceNumber'), ''),
    cites_date = COALESCE(json_extract(data, '$.precedingInvoiceDate'), '')
    WHERE kind = 'creditNote' AND json_valid(data);
CREATE INDEX documents_citing ON documents(cites_number, cites_date) WHERE cites_number <> '';
CREATE TRIGGER issued_citation_stays BEFORE UPDATE OF cites_number, cites_date ON documents
    WHEN OLD.state <> 'draft'
BEGIN SELECT RAISE(ABORT, 'an issued document does not change'); END;
)sql",
    // 3: the clients and items that issued documents had, and the number
    // ranges. Documents keep their own copies: nothing here refers to them.
    R"sql(
CREATE TABLE clients(
    id INTEGER PRIMARY KEY,
    key TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    email TEXT NOT NULL DEFAULT '',
    address TEXT NOT NULL DEFAULT '',
    street TEXT NOT NULL DEFAULT '',
    building_number TEXT NOT NULL DEFAULT '',
    postcode TEXT NOT NULL DEFAULT '',
    city TEXT NOT NULL DEFAULT '',
    country TEXT NOT NULL DEFAULT '',
    vat_id TEXT NOT NULL DEFAULT '',
    buyer_reference TEXT NOT NULL DEFAULT '',
    language TEXT NOT NULL DEFAULT '',
    format_locale TEXT NOT NULL DEFAULT '',
    currency TEXT NOT NULL DEFAULT '',
    payment_days INTEGER CHECK(payment_days BETWEEN 0 AND 366)
) STRICT;
CREATE TABLE items(
    id INTEGER PRIMARY KEY,
    key TEXT NOT NULL UNIQUE,
    description TEXT NOT NULL,
    unit_price REAL NOT NULL DEFAULT 0,
    unit TEXT NOT NULL DEFAULT '',
    tax_rate REAL,
    descriptions TEXT NOT NULL DEFAULT '{}'
) STRICT;
CREATE TABLE number_ranges(
    kind TEXT PRIMARY KEY NOT NULL,
    pattern TEXT NOT NULL,
    reset TEXT NOT NULL CHECK(reset IN ('never', 'yearly', 'monthly'))
) STRICT;
CREATE TABLE recurrences(
    document_id TEXT PRIMARY KEY NOT NULL REFERENCES documents(id),
    unit TEXT NOT NULL CHECK(unit IN ('week', 'month')),
    every INTEGER NOT NULL CHECK(every BETWEEN 1 AND 120),
    end_date TEXT NOT NULL DEFAULT '',
    max_count INTEGER CHECK(max_count BETWEEN 1 AND 1200),
    made INTEGER NOT NULL DEFAULT 0 CHECK(made >= 0)
) STRICT;
)sql",
};
// The number of entries is also the schema version they lead to, so adding a migration without
// raising schemaVersion in the header stops the build.
constexpr int migrationCount = int(sizeof migrations / sizeof migrations[0]);
static_assert(migrationCount == RegisterDatabase::schemaVersion);

// The id is left out on purpose: mergeFrom() copies these columns between registers, and each
// register gives its own ids. clients() puts id in front, so there key is column 1 and name column
// 2.
constexpr const char *clientColumns = "key, name, email, address, street, building_number, postcode, city, country, "
                                      "vat_id, buyer_reference, language, format_locale, currency, payment_days";
// Used like clientColumns: items() reads id first and then these, and mergeFrom() copies them
// without the id.
constexpr const char *itemColumns = "key, description, unit_price, unit, tax_rate, descriptions";

// mergeFrom() names these on both sides of its copy, so the order in the table does not matter. A
// column that a later migration adds has to be added here too, or a merge leaves it at its
// default.
constexpr const char *documentColumns =
    "id, state, saved_at, kind, number, client, client_vat, issue_date, due_date, currency, digits, net, tax, "
    "gross, tax_per_rate, search, data, issued_at, issued_at_us, sent_date, cites_number, cites_date";

// One prepared statement, finalised when it goes.
class Statement
{
public:
    // The text must hold a single statement, because SQLite compiles only the first one and the
    // rest is not looked at. SQLite keeps its own copy, so the text may be a temporary string.
    Statement(sqlite3 *db, const char *sql) : m_db(db)
    {
        // When this throws, the destructor does not run, but nothing leaks: after a failed prepare
        // SQLite has set the statement to null.
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            throw RegisterError(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    // Two copies would finalise the same handle twice.
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Returns the statement so that calls can be chained. Indexes count from 1, unlike the columns
    // read back, which count from 0.
    Statement &bind(int index, std::string_view text)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text at once, so temporaries such as the result
        // of clientKey() may be bound. A view whose data() is null binds NULL and not an empty
        // text, which a NOT NULL column refuses.
        check(sqlite3_bind_text64(m_statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
        return *this;
    }
    // For bytes that are not text: bound as a BLOB, which the STRICT table issued_files demands
    // for its bytes column.
    Statement &bindBlob(int index, std::string_view bytes)
    {
        check(sqlite3_bind_blob64(m_statement, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
        return *this;
    }
    // Callers cast an int to std::int64_t, since a plain int would fit this overload and the one
    // for double equally well and not compile.
    Statement &bind(int index, std::int64_t value)
    {
        check(sqlite3_bind_int64(m_statement, index, value));
        return *this;
    }
    Statement &bind(int index, double value)
    {
        check(sqlite3_bind_double(m_statement, index, value));
        return *this;
    }
    // A separate name, because there is no value from which an overload could be chosen.
    Statement &bindNull(int index)
    {
        check(sqlite3_bind_null(m_statement, index));
        return *this;
    }
    // True while there is a row.
    bool step()
    {
        // A busy file, a failed constraint and a trigger's RAISE(ABORT) all surface here, as a
        // RegisterError carrying SQLite's message.
        const int result = sqlite3_step(m_statement);
        if (result == SQLITE_ROW)
            return true;
        if (result == SQLITE_DONE)
            return false;
        throw RegisterError(sqlite3_errmsg(m_db));
    }
    // Steps to the end and drops the rows. For a statement that writes, only the end completes it.
    void run()
    {
        while (step()) {
        }
    }
    // NULL reads as an empty string; where the difference matters, callers ask isNull() first.
    std::string text(int column) const
    {
        // The text is fetched before its length, because sqlite3_column_text may convert the value
        // and the byte count is then that of the converted text. Using the count keeps text with a
        // zero byte inside whole.
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        return bytes ? std::string(bytes, std::size_t(sqlite3_column_bytes(m_statement, column))) : std::string();
    }
    std::string blob(int column) const
    {
        // SQLite gives a null pointer for a BLOB of length zero as well as for NULL, so both come
        // back empty.
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
        return bytes ? std::string(bytes, std::size_t(sqlite3_column_bytes(m_statement, column))) : std::string();
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    double real(int column) const { return sqlite3_column_double(m_statement, column); }
    // Must be asked before the value is read as another type, since a conversion makes the
    // column's type undefined.
    bool isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }

private:
    void check(int result)
    {
        if (result != SQLITE_OK)
            throw RegisterError(sqlite3_errmsg(m_db));
    }
    // Borrowed from RegisterDatabase, and needed only for the text of errors.
    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
};

// BEGIN IMMEDIATE … COMMIT, rolled back when it is left by an exception.
class Transaction
{
public:
    // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here and
    // not halfway, and what is read inside stays true until the commit. SQLite does not nest
    // BEGIN: a method that opens a Transaction cannot be called while another one is open.
    explicit Transaction(sqlite3 *db) : m_db(db)
    {
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw RegisterError(sqlite3_errmsg(db));
    }
    ~Transaction()
    {
        // The result is ignored because a destructor must not throw, and it may be running while
        // an exception is already on its way.
        if (!m_done)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit()
    {
        if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw RegisterError(sqlite3_errmsg(m_db));
        // Set only after a COMMIT that succeeded. One that fails, for instance because a deferred
        // foreign key is still broken, leaves the flag false and the destructor rolls back.
        m_done = true;
    }

private:
    sqlite3 *m_db;
    bool m_done = false;
};

// The words must be those in the CHECK on documents.state, and stateFromText() has to know them
// too.
std::string_view stateText(RegisterState state)
{
    switch (state) {
    case RegisterState::issued:
        return "issued";
    case RegisterState::cancelled:
        return "cancelled";
    case RegisterState::draft:
        break;
    }
    // Outside the switch, so that a value that is none of the enumerators also gets a result;
    // without a default label a compiler can still warn about a new state.
    return "draft";
}

// Text it does not know becomes draft; the CHECK on the column keeps other words out of the table.
RegisterState stateFromText(std::string_view text)
{
    return text == "issued"      ? RegisterState::issued
           : text == "cancelled" ? RegisterState::cancelled
                                 : RegisterState::draft;
}

// Binds a record's columns 1 to 17 in documentColumns' order (state as 2),
// and what it cites as 18 and 19.
void bindRecord(Statement &s, const RegisterRecord &record, RegisterState state)
{
    // The numbers are those of ?1 to ?19 in upsertDraft. A new column therefore needs a change
    // here, in the VALUES list and in the part after DO UPDATE.
    const RegisterSummary &r = record.summary;
    s.bind(1, r.id).bind(2, stateText(state)).bind(3, r.savedAt).bind(4, r.kind).bind(5, r.number);
    s.bind(6, r.client).bind(7, r.clientVat).bind(8, r.issueDate).bind(9, r.dueDate).bind(10, r.currency);
    s.bind(11, std::int64_t(r.digits)).bind(12, r.net).bind(13, r.tax).bind(14, r.gross).bind(15, r.taxPerRate);
    s.bind(16, r.search).bind(17, record.data).bind(18, r.citesNumber).bind(19, r.citesDate);
}

// Inserts a draft or overwrites the one with the same id. The last WHERE makes it pass over an
// issued or cancelled document without an error, so a caller that must know has to check for
// itself, as issue() does. The update leaves state out. importRecords() appends another condition,
// so the text has to end inside that WHERE clause.
constexpr const char *upsertDraft =
    "INSERT INTO documents(id, state, saved_at, kind, number, client, client_vat, issue_date, due_date, currency, "
    "digits, net, tax, gross, tax_per_rate, search, data, cites_number, cites_date) VALUES(?1, ?2, ?3, ?4, ?5, ?6, "
    "?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19) ON CONFLICT(id) DO UPDATE SET saved_at = "
    "excluded.saved_at, kind = excluded.kind, "
    "number = excluded.number, client = excluded.client, client_vat = excluded.client_vat, issue_date = "
    "excluded.issue_date, due_date = excluded.due_date, currency = excluded.currency, digits = excluded.digits, net = "
    "excluded.net, tax = excluded.tax, gross = excluded.gross, tax_per_rate = excluded.tax_per_rate, search = "
    "excluded.search, data = excluded.data, cites_number = excluded.cites_number, cites_date = excluded.cites_date "
    "WHERE documents.state = 'draft'";

// One row for each document, its columns in the order rowFrom() reads. Payments are summed in a
// subquery before the join, so payments of 5000 and 2000 give one row with paid 7000 and not two
// rows. Credit notes and corrections are found by number and date together, and only issued ones
// count; the credited sum also leaves out notes in another currency. The text ends after the join
// so that row() can append a WHERE and citedRows() a further JOIN.
constexpr const char *selectRows =
    "SELECT d.id, d.saved_at, d.kind, d.number, d.client, d.client_vat, d.issue_date, d.due_date, d.currency, "
    "d.digits, d.net, d.tax, d.gross, d.tax_per_rate, d.search, d.state, COALESCE(d.issued_at, ''), "
    "COALESCE(d.sent_date, ''), COALESCE(p.paid, 0), COALESCE(p.last, ''), d.cites_number, d.cites_date, "
    "COALESCE(CASE WHEN d.state = 'issued' AND d.kind IN ('invoice', 'correctiveInvoice') THEN (SELECT "
    "group_concat(number, ', ') FROM (SELECT c.number FROM documents c WHERE c.cites_number <> '' AND c.cites_number = d.number AND "
    "c.cites_date = d.issue_date AND c.state = 'issued' AND c.kind = 'creditNote' ORDER BY c.issued_at_us)) END, ''), "
    "COALESCE(CASE WHEN d.state = 'issued' AND d.kind IN ('invoice', 'correctiveInvoice') THEN (SELECT "
    "group_concat(number, ', ') FROM (SELECT c.number FROM documents c WHERE c.cites_number <> '' AND c.cites_number = d.number AND "
    "c.cites_date = d.issue_date AND c.state = 'issued' AND c.kind = 'correctiveInvoice' ORDER BY c.issued_at_us)) "
    "END, ''), COALESCE(CASE WHEN d.state = 'issued' AND d.kind IN ('invoice', 'correctiveInvoice') THEN (SELECT "
    "SUM(c.gross) FROM documents c WHERE c.cites_number <> '' AND c.cites_number = d.number AND c.cites_date = d.issue_date AND c.state = "
    "'issued' AND c.kind = 'creditNote' AND c.currency = d.currency) END, 0) FROM documents d LEFT JOIN (SELECT "
    "document_id, SUM(amount) AS paid, MAX(paid_on) AS last FROM "
    "payments GROUP BY document_id) p ON p.document_id = d.id";

// The schema's objects as SQLite keeps their text: a file whose schema is not
// exactly the one the migrations make (an object added, a trigger changed)
// is not used, so a crafted file brings no code of its own.
std::string schemaText(sqlite3 *db)
{
    // Sorted by type and name, so the order in which objects were created does not matter. The
    // indexes SQLite makes for UNIQUE and PRIMARY KEY have no SQL text; without COALESCE their
    // NULL would turn the whole line into NULL and hide them from the comparison.
    Statement reading(db, "SELECT type || ' ' || name || ' ' || tbl_name || ' ' || COALESCE(sql, '') FROM "
                          "sqlite_schema ORDER BY type, name");
    std::string text;
    while (reading.step())
        text += reading.text(0) + '\n';
    return text;
}

// Runs the same migrations on an empty database in memory, so there is no second copy of the
// schema to keep in step with the list.
const std::string &expectedSchema()
{
    // Built on the first call and kept for the life of the program; C++ has other threads wait
    // while the initialiser runs.
    static const std::string expected = [] {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        for (const char *migration : migrations)
            sqlite3_exec(db, migration, nullptr, nullptr, nullptr);
        std::string text = schemaText(db);
        sqlite3_close_v2(db);
        return text;
    }();
    return expected;
}

// The indexes follow the column order of selectRows, 0 to 24. A column put in the middle there
// shifts the ones after it here, and most mix-ups would not show as an error, since SQLite
// converts between types.
RegisterRow rowFrom(const Statement &s)
{
    RegisterRow row;
    row.id = s.text(0);
    row.savedAt = s.text(1);
    row.kind = s.text(2);
    row.number = s.text(3);
    row.client = s.text(4);
    row.clientVat = s.text(5);
    row.issueDate = s.text(6);
    row.dueDate = s.text(7);
    row.currency = s.text(8);
    // The number of decimal places travels with each row, as net, tax, gross, paid and credited
    // are integers: with digits 2, a gross of 11900 stands for 119.00.
    row.digits = int(s.integer(9));
    row.net = s.integer(10);
    row.tax = s.integer(11);
    row.gross = s.integer(12);
    row.taxPerRate = s.text(13);
    row.search = s.text(14);
    row.state = stateFromText(s.text(15));
    row.issuedAt = s.text(16);
    row.sentDate = s.text(17);
    row.paid = s.integer(18);
    row.lastPaidOn = s.text(19);
    row.citesNumber = s.text(20);
    row.citesDate = s.text(21);
    row.creditedBy = s.text(22);
    row.correctedBy = s.text(23);
    row.credited = s.integer(24);
    return row;
}

// Binds a client's columns 1 to 15 in clientColumns' order.
void bindClient(Statement &s, const ClientRecord &c)
{
    // The key is worked out from the name on each write and never taken from the caller, so two
    // spellings that clientKey() makes equal meet in the same row.
    s.bind(1, clientKey(c.name)).bind(2, c.name).bind(3, c.email).bind(4, c.address).bind(5, c.street);
    s.bind(6, c.buildingNumber).bind(7, c.postcode).bind(8, c.city).bind(9, c.country).bind(10, c.vatId);
    s.bind(11, c.buyerReference).bind(12, c.language).bind(13, c.formatLocale).bind(14, c.currency);
    // NULL says that no terms are set, which is not the same as 0 days.
    if (c.paymentDays)
        s.bind(15, std::int64_t(*c.paymentDays));
    else
        s.bindNull(15);
}

// Binds columns 1 to 6 in the order of itemColumns, with the key derived from the description.
void bindItem(Statement &s, const ItemRecord &item)
{
    s.bind(1, itemKey(item.description)).bind(2, item.description).bind(3, item.unitPrice).bind(4, item.unit);
    // An item without a rate is stored as NULL, so it stays apart from one taxed at 0 percent.
    if (item.taxRate)
        s.bind(5, *item.taxRate);
    else
        s.bindNull(5);
    // upsertItem compares this text with '{}' to tell whether the item brings descriptions at all.
    s.bind(6, descriptionsText(item.descriptions));
}

// A client or item named like another one already held takes its place:
// the later record is the one to keep.
constexpr const char *upsertClient =
    "INSERT INTO clients(key, name, email, address, street, building_number, postcode, city, country, vat_id, "
    "buyer_reference, language, format_locale, currency, payment_days) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
    "?10, ?11, ?12, ?13, ?14, ?15) ON CONFLICT(key) DO UPDATE SET name = excluded.name, email = excluded.email, "
    "address = excluded.address, street = excluded.street, building_number = excluded.building_number, postcode = "
    "excluded.postcode, city = excluded.city, country = excluded.country, vat_id = excluded.vat_id, "
    "buyer_reference = excluded.buyer_reference, language = excluded.language, format_locale = "
    "excluded.format_locale, currency = excluded.currency, payment_days = excluded.payment_days";

// The later price, unit and rate win, but descriptions of '{}' leave those already held. An item
// held at 80 with one description that comes again at 90 with '{}' ends at 90 and still has its
// description.
constexpr const char *upsertItem =
    "INSERT INTO items(key, description, unit_price, unit, tax_rate, descriptions) VALUES(?1, ?2, ?3, ?4, ?5, ?6) "
    "ON CONFLICT(key) DO UPDATE SET description = excluded.description, unit_price = excluded.unit_price, unit = "
    "excluded.unit, tax_rate = excluded.tax_rate, descriptions = CASE WHEN excluded.descriptions = '{}' THEN "
    "items.descriptions ELSE excluded.descriptions END";
} // namespace

// Closing the connection also ends whatever SQLite still holds open for it.
RegisterDatabase::~RegisterDatabase()
{
    close();
}

// May be called repeatedly: the pointer is cleared, so a second call does nothing.
void RegisterDatabase::close()
{
    if (m_db) {
        // The v2 form accepts statements that are not finalised yet and frees the connection with
        // the last of them. open() relies on this when it refuses a file while a Statement is
        // still in scope.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

// Runs one or more statements in turn, which the migrations need, and stops at the first that
// fails. What ran before the failure stays unless a Transaction surrounds the call.
void RegisterDatabase::execute(const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // Copied into a string before the buffer is freed, as SQLite allocated it and the
        // exception outlives it.
        const std::string message = error ? error : sqlite3_errmsg(m_db);
        sqlite3_free(error);
        throw RegisterError(message);
    }
}

// SQLite answers with a single row "ok" or with one row for each problem; the rows are joined by
// line breaks. It reads the whole file, so the time grows with its size.
std::string RegisterDatabase::integrityCheck()
{
    Statement check(m_db, "PRAGMA integrity_check");
    std::string result;
    while (check.step()) {
        if (!result.empty())
            result += '\n';
        result += check.text(0);
    }
    return result;
}

// Closes what was open before, then checks, migrates and reports. Refusals and SQLite errors come
// back in Opening.problem with the connection closed; after success the connection stays open.
// With readOnly the file must already have the current schema, since migrating it would write.
RegisterDatabase::Opening RegisterDatabase::open(const std::filesystem::path &path, bool readOnly)
{
    close();
    Opening opening;
    // SQLite takes file names in UTF-8 on each platform, while path.string() would give the
    // system's own encoding on Windows.
    const std::u8string name = path.u8string();
    // NOMUTEX leaves out SQLite's lock on the connection, so only one thread at a time may use
    // this object.
    if (sqlite3_open_v2(reinterpret_cast<const char *>(name.c_str()), &m_db,
                        (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                            SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails, and it holds the message.
        // It is null only when there was no memory for it, and it has to be closed all the same.
        opening.problem = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        close();
        return opening;
    }
    // Errors then carry the finer codes. The comparisons with SQLITE_OK, SQLITE_ROW and
    // SQLITE_DONE are not touched by this.
    sqlite3_extended_result_codes(m_db, 1);
    // Waits up to 5000 ms for a lock that another connection holds before a statement fails as
    // busy.
    sqlite3_busy_timeout(m_db, 5000);
    // A file from a backup is outside input: nothing in its schema may run
    // functions with side effects, and it cannot be corrupted on purpose
    // through this connection.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    try {
        // A file just created reports version 0, and so does a database that never set
        // user_version; the count of objects further down tells them apart.
        int version = 0;
        {
            // The first read of the file: one that is not a database fails here.
            Statement reading(m_db, "PRAGMA user_version");
            if (reading.step())
                version = int(reading.integer(0));
        }
        // Everything that refuses a file comes before the first write to it.
        const auto refuse = [&](std::string problem) {
            // Closed first, so that a refused file is not held open and later calls cannot reach
            // it.
            close();
            opening.problem = std::move(problem);
            return opening;
        };
        // A schema from the future may hold columns or rules unknown here, and there are no steps
        // that lead back.
        if (version > schemaVersion)
            return refuse("made by a newer version (schema " + std::to_string(version) + ")");
        const std::string integrity = integrityCheck();
        // The report can be long for a badly damaged file, so the message keeps its first 200
        // characters.
        if (integrity != "ok")
            return refuse("damaged: " + integrity.substr(0, 200));
        // Version 0 is fine only for a database with nothing in it. The current version is
        // compared with the expected schema at once; an older one cannot be, as the expected text
        // is that of the last version, so it is compared after migrating.
        if (version == 0) {
            Statement tables(m_db, "SELECT count(*) FROM sqlite_schema");
            if (tables.step() && tables.integer(0) > 0)
                return refuse("a database that is not a register");
        } else if (version == schemaVersion && schemaText(m_db) != expectedSchema()) {
            return refuse("not a register of this version (its schema differs)");
        }
        if (readOnly) {
            if (version != schemaVersion)
                return refuse(version == 0 ? "not a register" : "made by an older version: open it in Fennick first");
            opening.ok = true;
            return opening;
        }
        {
            Statement journal(m_db, "PRAGMA journal_mode=WAL");
            if (!journal.step() || journal.text(0) != "wal")
                throw RegisterError("the file cannot be written ahead (WAL)");
        }
        // FULL: a commit has reached the disk when it returns, in WAL mode too.
        execute("PRAGMA synchronous=FULL");
        execute("PRAGMA foreign_keys=ON");
        // Taken from the version read at the start, because after migrate() a new file and an old
        // one look alike.
        opening.created = version == 0;
        migrate(version);
        // Catches an older file that had an extra object or a changed trigger: the migrations ran,
        // but the result is not what they make from an empty database.
        if (schemaText(m_db) != expectedSchema())
            return refuse("not a register of this version (its schema differs)");
    } catch (const RegisterError &error) {
        close();
        opening.problem = error.what();
        return opening;
    }
    opening.ok = true;
    return opening;
}

// Version n is brought to n + 1 by migrations[n]. A file at version 1 runs entries 1 and 2 and
// ends at 3; one already at the last version runs nothing.
void RegisterDatabase::migrate(int from)
{
    for (int version = from; version < migrationCount; ++version) {
        // Each step commits together with its version number. When a later step fails or the
        // program stops, the file stays at a complete version and the next open() goes on from
        // there.
        Transaction transaction(m_db);
        execute(migrations[version]);
        execute(("PRAGMA user_version = " + std::to_string(version + 1)).c_str());
        transaction.commit();
    }
}

// Saves a draft, new or held. When the id belongs to an issued or cancelled document nothing is
// written and nothing is thrown.
void RegisterDatabase::record(const RegisterRecord &record)
{
    Statement upsert(m_db, upsertDraft);
    bindRecord(upsert, record, RegisterState::draft);
    upsert.run(); // one statement: its own transaction
}

// Takes the records over as drafts in one transaction: either the whole list is in or none of it.
// The result counts ids that were not held before, so a draft that was merely updated is not in
// it.
int RegisterDatabase::importRecords(const std::vector<RegisterRecord> &records)
{
    Transaction transaction(m_db);
    int added = 0;
    // Extends the WHERE at the end of upsertDraft, so a held draft gives way only to one saved
    // later; at equal times the held one stays. The times are compared as text, which needs them
    // written in one sortable form.
    const std::string sql = std::string(upsertDraft) + " AND excluded.saved_at > documents.saved_at";
    for (const RegisterRecord &record : records) {
        // Asked before the upsert, which would make the row exist. An id that comes twice in the
        // list is found the second time, as the transaction sees its own inserts, and counts once.
        Statement exists(m_db, "SELECT 1 FROM documents WHERE id = ?1");
        exists.bind(1, record.summary.id);
        if (!exists.step())
            ++added;
        Statement upsert(m_db, sql.c_str());
        bindRecord(upsert, record, RegisterState::draft);
        upsert.run();
    }
    transaction.commit();
    return added;
}

// Saves the final content, turns the draft into an issued document, keeps its files and learns its
// client and items, all or nothing. The content has to be written before the state changes,
// because from then on the triggers refuse to alter it.
void RegisterDatabase::issue(const RegisterRecord &record, const std::string &issuedAt, std::int64_t issuedAtMicros,
                             std::string_view pdf, const std::optional<std::string> &xml)
{
    Transaction transaction(m_db);
    {
        Statement upsert(m_db, upsertDraft);
        bindRecord(upsert, record, RegisterState::draft);
        upsert.run();
    }
    {
        // Time and state are set in one update: the trigger looks at the old state, still draft
        // here, and lets issued_at through this once.
        Statement issuing(m_db, "UPDATE documents SET state = 'issued', issued_at = ?2, issued_at_us = ?3 "
                                "WHERE id = ?1 AND state = 'draft'");
        issuing.bind(1, record.summary.id).bind(2, issuedAt).bind(3, issuedAtMicros);
        issuing.run();
        // For an id that was issued or cancelled before, the upsert above passed over the row and
        // this update matches none. Throwing here rolls back before any file is added.
        if (sqlite3_changes(m_db) != 1)
            throw RegisterError("the document is issued already");
    }
    // The checksum is taken from the very bytes that are stored, and the triggers refuse to change
    // or delete the row afterwards. The primary key allows one file of each kind for a document.
    const auto keep = [&](std::string_view kind, std::string_view bytes) {
        Statement file(m_db, "INSERT INTO issued_files(document_id, kind, bytes, sha256) VALUES(?1, ?2, ?3, ?4)");
        file.bind(1, record.summary.id).bind(2, kind).bindBlob(3, bytes).bind(4, sha256Hex(bytes));
        file.run();
    };
    keep("pdf", pdf);
    // Not each document has an XML file; without one there is simply no row, so readers must not
    // expect a pair.
    if (xml)
        keep("xml", *xml);
    // Within the same transaction, so an error while keeping the client or an item also undoes the
    // issuing.
    keepClientAndItems(record);
    transaction.commit();
}

// Runs inside issue()'s transaction and therefore opens none of its own. Data that is not a JSON
// object is passed over quietly and does not stop the document from being issued.
void RegisterDatabase::keepClientAndItems(const RegisterRecord &record)
{
    const std::optional<Json> data = parseJsonText(record.data);
    if (!data || !data->is_object())
        return;
    // The date of the document, not of the day, decides nothing here.
    const InvoiceDocument document = documentFromJson(*data, Clock::system());
    const ClientRecord client = clientRecordOf(document);
    // Clients without a usable name would otherwise all meet under the same empty key and
    // overwrite each other.
    if (!clientKey(client.name).empty()) {
        Statement upsert(m_db, upsertClient);
        bindClient(upsert, client);
        upsert.run();
    }
    // When two of the document's items have the same key, the later one decides the price, unit
    // and rate.
    for (const ItemRecord &item : itemRecordsOf(document)) {
        Statement upsert(m_db, upsertItem);
        bindItem(upsert, item);
        upsert.run();
    }
}

// Reads the clients sorted by key. Column 1, the key, is skipped because bindClient() works it out
// again from the name.
std::vector<ClientRecord> RegisterDatabase::clients()
{
    std::vector<ClientRecord> clients;
    Statement reading(m_db, (std::string("SELECT id, ") + clientColumns + " FROM clients ORDER BY key").c_str());
    while (reading.step()) {
        ClientRecord c;
        c.id = reading.integer(0);
        c.name = reading.text(2);
        c.email = reading.text(3);
        c.address = reading.text(4);
        c.street = reading.text(5);
        c.buildingNumber = reading.text(6);
        c.postcode = reading.text(7);
        c.city = reading.text(8);
        c.country = reading.text(9);
        c.vatId = reading.text(10);
        c.buyerReference = reading.text(11);
        c.language = reading.text(12);
        c.formatLocale = reading.text(13);
        c.currency = reading.text(14);
        // Left unset for NULL; reading the integer without asking would turn missing terms into 0
        // days.
        if (!reading.isNull(15))
            c.paymentDays = int(reading.integer(15));
        clients.push_back(std::move(c));
    }
    return clients;
}

// Sorted by key like the clients, with column 1, the key, skipped for the same reason.
std::vector<ItemRecord> RegisterDatabase::items()
{
    std::vector<ItemRecord> items;
    Statement reading(m_db, (std::string("SELECT id, ") + itemColumns + " FROM items ORDER BY key").c_str());
    while (reading.step()) {
        ItemRecord item;
        item.id = reading.integer(0);
        item.description = reading.text(2);
        item.unitPrice = reading.real(3);
        item.unit = reading.text(4);
        // Without this test a missing tax rate would read as 0.
        if (!reading.isNull(5))
            item.taxRate = reading.real(5);
        item.descriptions = descriptionsFromText(reading.text(6));
        items.push_back(std::move(item));
    }
    return items;
}

// Saves a new client (id 0) or a changed one and returns the id it has afterwards, which may
// differ from the one passed in. A changed client is deleted and inserted anew: of ids 1 to 5,
// saving 3 gives 6. If its new name has the key of client 2, that row is overwritten, 2 is
// returned and 3 is gone.
std::int64_t RegisterDatabase::saveClient(const ClientRecord &client)
{
    if (clientKey(client.name).empty())
        throw RegisterError("a client has a name");
    // The same range as the CHECK in the schema, tested first so that the message can be
    // understood. 0 and 366 are both allowed.
    if (client.paymentDays && (*client.paymentDays < 0 || *client.paymentDays > 366))
        throw RegisterError("payment terms are 0 to 366 days");
    Transaction transaction(m_db);
    // Deleting by id and not by key is what lets a client be renamed without leaving a row under
    // the old name.
    if (client.id != 0) {
        Statement removing(m_db, "DELETE FROM clients WHERE id = ?1");
        removing.bind(1, client.id);
        removing.run();
    }
    // RETURNING gives the id whether the row was inserted or an existing one updated.
    Statement upsert(m_db, (std::string(upsertClient) + " RETURNING id").c_str());
    bindClient(upsert, client);
    std::int64_t id = 0;
    if (upsert.step())
        id = upsert.integer(0);
    // The id came with the first step, but the statement is finished only at its end, and SQLite
    // refuses to commit while a writing statement is still in progress.
    upsert.run();
    transaction.commit();
    return id;
}

// Adds clients from a list, or completes those held, in one transaction. Entries without a usable
// name are skipped, and the result counts only keys that were new.
int RegisterDatabase::importClients(const std::vector<ClientRecord> &clients)
{
    Transaction transaction(m_db);
    int added = 0;
    for (const ClientRecord &client : clients) {
        if (clientKey(client.name).empty())
            continue;
        // Looked up by key, not by id, as ids in a list from elsewhere mean nothing here. A name
        // that comes twice is counted once.
        Statement exists(m_db, "SELECT 1 FROM clients WHERE key = ?1");
        exists.bind(1, clientKey(client.name));
        if (!exists.step())
            ++added;
        // What the file leaves empty, the client held keeps.
        static const char *const keepingUpsert =
            "INSERT INTO clients(key, name, email, address, street, building_number, postcode, city, country, vat_id, buyer_reference, language, format_locale, currency, payment_days) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15) ON CONFLICT(key) DO UPDATE SET name = excluded.name, email = CASE WHEN excluded.email = '' THEN clients.email ELSE excluded.email END, address = CASE WHEN excluded.address = '' THEN clients.address ELSE excluded.address END, street = CASE WHEN excluded.street = '' THEN clients.street ELSE excluded.street END, building_number = CASE WHEN excluded.building_number = '' THEN clients.building_number ELSE excluded.building_number END, postcode = CASE WHEN excluded.postcode = '' THEN clients.postcode ELSE excluded.postcode END, city = CASE WHEN excluded.city = '' THEN clients.city ELSE excluded.city END, country = CASE WHEN excluded.country = '' THEN clients.country ELSE excluded.country END, vat_id = CASE WHEN excluded.vat_id = '' THEN clients.vat_id ELSE excluded.vat_id END, buyer_reference = CASE WHEN excluded.buyer_reference = '' THEN clients.buyer_reference ELSE excluded.buyer_reference END, language = CASE WHEN excluded.language = '' THEN clients.language ELSE excluded.language END, format_locale = CASE WHEN excluded.format_locale = '' THEN clients.format_locale ELSE excluded.format_locale END, currency = CASE WHEN excluded.currency = '' THEN clients.currency ELSE excluded.currency END, payment_days = COALESCE(excluded.payment_days, clients.payment_days)";
        // Differs from upsertClient in that empty fields do not erase. A held client with a city
        // and 30 days, imported with a new email and neither of those, gets the email and keeps
        // city and 30 days. Terms of 0 days are a value and do replace the 30; only NULL leaves
        // them.
        Statement upsert(m_db, keepingUpsert);
        bindClient(upsert, client);
        upsert.run();
    }
    transaction.commit();
    return added;
}

// Works like importClients(), but with upsertItem: for a held item the list's price, unit and rate
// replace the old ones even when empty, and only descriptions of '{}' leave what is there.
int RegisterDatabase::importItems(const std::vector<ItemRecord> &items)
{
    Transaction transaction(m_db);
    int added = 0;
    for (const ItemRecord &item : items) {
        if (itemKey(item.description).empty())
            continue;
        Statement exists(m_db, "SELECT 1 FROM items WHERE key = ?1");
        exists.bind(1, itemKey(item.description));
        if (!exists.step())
            ++added;
        Statement upsert(m_db, upsertItem);
        bindItem(upsert, item);
        upsert.run();
    }
    transaction.commit();
    return added;
}

// Fills the gaps of one client from the other and then deletes the other. The kept client's name
// and key stay, and documents are not touched, since they hold their own copies.
void RegisterDatabase::mergeClients(std::int64_t keep, std::int64_t gone)
{
    // Without this the row would be merged with itself and then deleted.
    if (keep == gone)
        return;
    Transaction transaction(m_db);
    // What the kept client leaves empty, the other one fills.
    static const std::string mergeSql =
        "UPDATE clients SET email = CASE WHEN clients.email = '' THEN o.email ELSE clients.email END, address = CASE WHEN clients.address = '' THEN o.address ELSE clients.address END, street = CASE WHEN clients.street = '' THEN o.street ELSE clients.street END, building_number = CASE WHEN clients.building_number = '' THEN o.building_number ELSE clients.building_number END, postcode = CASE WHEN clients.postcode = '' THEN o.postcode ELSE clients.postcode END, city = CASE WHEN clients.city = '' THEN o.city ELSE clients.city END, country = CASE WHEN clients.country = '' THEN o.country ELSE clients.country END, vat_id = CASE WHEN clients.vat_id = '' THEN o.vat_id ELSE clients.vat_id END, buyer_reference = CASE WHEN clients.buyer_reference = '' THEN o.buyer_reference ELSE clients.buyer_reference END, language = CASE WHEN clients.language = '' THEN o.language ELSE clients.language END, format_locale = CASE WHEN clients.format_locale = '' THEN o.format_locale ELSE clients.format_locale END, currency = CASE WHEN clients.currency = '' THEN o.currency ELSE clients.currency END, payment_days = COALESCE(clients.payment_days, o.payment_days) FROM (SELECT * FROM clients WHERE id = ?2) AS o WHERE clients.id = ?1";
    // Where both have a value, the kept client's counts. Terms of 0 days count as a value, so 0
    // and 30 stay 0, while NULL and 30 become 30.
    Statement merging(m_db, mergeSql.c_str());
    merging.bind(1, keep).bind(2, gone);
    merging.run();
    // The update joins both rows, so it changes nothing when either id is missing. Throwing here
    // prevents the delete below from removing a client whose data went nowhere.
    if (sqlite3_changes(m_db) != 1)
        throw RegisterError("the clients to merge are not both in the register");
    Statement removing(m_db, "DELETE FROM clients WHERE id = ?1");
    removing.bind(1, gone);
    removing.run();
    transaction.commit();
}

// Like saveClient(): id 0 is a new item, a changed one is replaced and may get another id, and a
// description whose key is taken overwrites that item.
std::int64_t RegisterDatabase::saveItem(const ItemRecord &item)
{
    if (itemKey(item.description).empty())
        throw RegisterError("an item has a description");
    Transaction transaction(m_db);
    // Taking the old row away first also lets an edit clear the descriptions: with no row under
    // that key there is no conflict, and '{}' is inserted as it is.
    if (item.id != 0) {
        Statement removing(m_db, "DELETE FROM items WHERE id = ?1");
        removing.bind(1, item.id);
        removing.run();
    }
    Statement upsert(m_db, (std::string(upsertItem) + " RETURNING id").c_str());
    bindItem(upsert, item);
    std::int64_t id = 0;
    if (upsert.step())
        id = upsert.integer(0);
    // Finishes the statement before the commit, as in saveClient().
    upsert.run();
    transaction.commit();
    return id;
}

// Reads the repeats with how far each one has got. The order by document id makes prepareDue() go
// through them, and give out numbers, in the same order each time.
std::vector<RegisterDatabase::Repeating> RegisterDatabase::recurrences()
{
    std::vector<Repeating> all;
    Statement reading(m_db, "SELECT document_id, unit, every, end_date, max_count, made FROM recurrences "
                            "ORDER BY document_id");
    while (reading.step()) {
        Repeating r;
        r.documentId = reading.text(0);
        // The CHECK admits only week and month, so the fallback is there for a text that
        // repeatUnitFromText() does not recognise.
        r.recurrence.unit = repeatUnitFromText(reading.text(1)).value_or(RepeatUnit::month);
        r.recurrence.every = int(reading.integer(2));
        r.recurrence.endDate = reading.text(3);
        // NULL means that no number of repeats was set, so count stays empty and does not become
        // 0.
        if (!reading.isNull(4))
            r.recurrence.count = int(reading.integer(4));
        r.made = int(reading.integer(5));
        all.push_back(std::move(r));
    }
    return all;
}

// Sets, changes or, without a value, removes the repeat of an issued invoice. Changing keeps the
// made counter; removing deletes it with the row, so a repeat set again later starts counting from
// 0.
void RegisterDatabase::setRecurrence(const std::string &id, const std::optional<Recurrence> &recurrence)
{
    if (!recurrence) {
        Statement removing(m_db, "DELETE FROM recurrences WHERE document_id = ?1");
        removing.bind(1, id);
        removing.run();
        return;
    }
    // Checked before the insert so that the caller gets a readable reason and not the text of a
    // failed CHECK.
    if (const std::string problem = recurrenceProblem(*recurrence); !problem.empty())
        throw RegisterError(problem);
    // Only an issued invoice repeats; what was made of it so far stays counted.
    Statement setting(m_db, "INSERT INTO recurrences(document_id, unit, every, end_date, max_count) SELECT id, ?2, "
                            "?3, ?4, ?5 FROM documents WHERE id = ?1 AND state = 'issued' AND kind = 'invoice' "
                            "ON CONFLICT(document_id) DO UPDATE SET unit = excluded.unit, every = excluded.every, "
                            "end_date = excluded.end_date, max_count = excluded.max_count");
    // The values come from the parameters, but the row comes from a SELECT on documents: for an id
    // that is unknown, not issued or not an invoice there is nothing to insert.
    setting.bind(1, id).bind(2, repeatUnitText(recurrence->unit)).bind(3, std::int64_t(recurrence->every));
    setting.bind(4, recurrence->endDate);
    if (recurrence->count)
        setting.bind(5, std::int64_t(*recurrence->count));
    else
        setting.bindNull(5);
    setting.run();
    // No changed row means that the SELECT found no such invoice.
    if (sqlite3_changes(m_db) != 1)
        throw RegisterError("only an issued invoice repeats");
}

// Makes a draft for each occurrence due by today of each repeating invoice, and returns what it
// made. Drafts and counters are committed together: were the counters lost after the drafts were
// saved, the next run would make the same drafts again.
std::vector<RegisterDatabase::Prepared> RegisterDatabase::prepareDue(const CalendarDate &today,
                                                                     const std::string &savedAt, std::int64_t idMicros,
                                                                     const Clock &clock)
{
    std::vector<Prepared> prepared;
    Transaction transaction(m_db);
    const std::map<std::string, NumberRange> ranges = numberRanges();
    // The list is read to its end before the loop starts, so the counters can be updated inside
    // without a read of the same table being open.
    for (const Repeating &repeating : recurrences()) {
        const std::optional<std::string> data = documentData(repeating.documentId);
        const std::optional<Json> object = data ? parseJsonText(*data) : std::nullopt;
        // One invoice whose data cannot be read, or whose issue date below cannot be parsed, is
        // skipped with its counter unchanged; the others still get their drafts.
        if (!object || !object->is_object())
            continue;
        const InvoiceDocument issued = documentFromJson(*object, clock);
        const auto start = parseIsoDate(issued.issueDate);
        if (!start)
            continue;
        // The counter tells which occurrences were made already, and the start is the date of the
        // issued invoice, not that of the last draft.
        const std::vector<int> due = dueOccurrences(repeating.recurrence, start->normalised(), repeating.made, today);
        for (const int k : due) {
            InvoiceDocument draft = recurringDraft(issued, repeating.recurrence, k, clock);
            std::vector<NumberedDocument> numbered;
            std::vector<std::string> taken;
            // Read anew for each draft, because the ones inserted a moment ago in this transaction
            // have to count too; otherwise two drafts of one run could get the same number. Drafts
            // and cancelled invoices take part as well, since the state is not asked.
            for (const RegisterRow &row : rows()) {
                if (row.kind == "invoice") {
                    numbered.push_back({row.number, row.issueDate});
                    taken.push_back(row.number);
                }
            }
            const auto range = ranges.find("invoice");
            std::optional<std::string> number;
            // A range set for invoices decides the number, with the draft's own issue date, so a
            // yearly or monthly reset follows the draft and not today.
            if (range != ranges.end())
                number = nextNumberInRange(range->second, numbered, *parseIsoDate(draft.issueDate));
            // Without a range, or when it gives no number, the repeated invoice's own number is
            // carried on, past the numbers already taken.
            draft.invoiceNumber =
                number ? *number : freeDocumentNumber(nextDocumentNumber(issued.invoiceNumber), taken);
            // Never the id of a document held: an upsert would replace a draft.
            std::string id;
            // The counter moves on with each try. If it starts at 500 and invoice-500 is held,
            // this draft becomes invoice-501 and the search for the next begins at 502.
            do
                id = "invoice-" + std::to_string(idMicros++);
            while (row(id));
            const RegisterRecord record = registerRecordOf(id, savedAt, draft);
            Statement upsert(m_db, upsertDraft);
            bindRecord(upsert, record, RegisterState::draft);
            upsert.run();
            prepared.push_back({id, draft.invoiceNumber, draft.issueDate, repeating.documentId});
        }
        if (!due.empty()) {
            Statement counting(m_db, "UPDATE recurrences SET made = ?2 WHERE document_id = ?1");
            // Stores the number of the last occurrence, not how many were made now: with made at 2
            // and 3 and 4 due, it becomes 4.
            counting.bind(1, repeating.documentId).bind(2, std::int64_t(due.back()));
            counting.run();
        }
    }
    transaction.commit();
    return prepared;
}

// At most one range for a kind, as kind is the primary key. A kind without an entry has no range,
// which prepareDue() tells from a range that is set.
std::map<std::string, NumberRange> RegisterDatabase::numberRanges()
{
    std::map<std::string, NumberRange> ranges;
    Statement reading(m_db, "SELECT kind, pattern, reset FROM number_ranges");
    while (reading.step())
        ranges[reading.text(0)] = {reading.text(1), resetFromText(reading.text(2)).value_or(NumberReset::never)};
    return ranges;
}

// Without a value the range is removed, and prepareDue() goes back to continuing from the repeated
// invoice's number.
void RegisterDatabase::setNumberRange(const std::string &kind, const std::optional<NumberRange> &range)
{
    if (!range) {
        Statement removing(m_db, "DELETE FROM number_ranges WHERE kind = ?1");
        removing.bind(1, kind);
        removing.run();
        return;
    }
    // The schema checks only the reset, so a pattern that cannot be used has to be stopped here.
    if (const std::string problem = numberPatternProblem(range->pattern); !problem.empty())
        throw RegisterError(problem);
    Statement setting(m_db, "INSERT INTO number_ranges(kind, pattern, reset) VALUES(?1, ?2, ?3) ON CONFLICT(kind) "
                            "DO UPDATE SET pattern = excluded.pattern, reset = excluded.reset");
    setting.bind(1, kind).bind(2, range->pattern).bind(3, resetText(range->reset));
    setting.run();
}

// Adds a payment to an issued document; drafts, cancelled documents and unknown ids are refused.
// Equal amounts on the same day are separate payments as long as recordedAt differs. With all four
// values equal the UNIQUE constraint refuses the second, which is also how mergeFrom() recognises
// a payment it has.
void RegisterDatabase::addPayment(const std::string &id, const std::string &paidOn, std::int64_t amount,
                                  const std::string &recordedAt)
{
    if (amount <= 0)
        throw RegisterError("a payment is more than nothing");
    // Testing the state inside the INSERT leaves no gap between looking and writing in which the
    // document could be cancelled.
    Statement adding(m_db, "INSERT INTO payments(document_id, paid_on, amount, recorded_at) "
                           "SELECT id, ?2, ?3, ?4 FROM documents WHERE id = ?1 AND state = 'issued'");
    adding.bind(1, id).bind(2, paidOn).bind(3, amount).bind(4, recordedAt);
    adding.run();
    if (sqlite3_changes(m_db) != 1)
        throw RegisterError("payments are recorded for issued documents");
}

// Only the first date is kept: a second call, or one for a draft, changes nothing and reports
// nothing. The triggers leave sent_date out, so it can still be set on an issued document.
void RegisterDatabase::markSent(const std::string &id, const std::string &date)
{
    Statement marking(m_db, "UPDATE documents SET sent_date = ?2 WHERE id = ?1 AND state = 'issued' "
                            "AND sent_date IS NULL");
    marking.bind(1, id).bind(2, date);
    marking.run();
}

// Works on issued documents only and passes over others without an error. The files and payments
// stay. A cancelled credit note no longer counts in the credited sum of the invoice it cites.
void RegisterDatabase::cancel(const std::string &id)
{
    Statement cancelling(m_db, "UPDATE documents SET state = 'cancelled' WHERE id = ?1 AND state = 'issued'");
    cancelling.bind(1, id);
    cancelling.run();
}

// The query has no ORDER BY, so callers that need an order must sort.
std::vector<RegisterRow> RegisterDatabase::rows()
{
    std::vector<RegisterRow> rows;
    Statement reading(m_db, selectRows);
    while (reading.step())
        rows.push_back(rowFrom(reading));
    return rows;
}

std::optional<RegisterRow> RegisterDatabase::row(const std::string &id)
{
    // The same columns as rows(), so rowFrom() fits both. The subqueries in selectRows have their
    // own WHERE clauses inside parentheses, which is why one can simply be appended.
    const std::string sql = std::string(selectRows) + " WHERE d.id = ?1";
    Statement reading(m_db, sql.c_str());
    reading.bind(1, id);
    if (!reading.step())
        return std::nullopt;
    return rowFrom(reading);
}

// The invoices that a document cites. It may give several rows, as number and date are not unique
// in the schema, or none when nothing is cited. Cancelled invoices are included, drafts are not.
std::vector<RegisterRow> RegisterDatabase::citedRows(const std::string &id)
{
    std::vector<RegisterRow> rows;
    const std::string sql = std::string(selectRows) +
                            " JOIN documents citing ON citing.id = ?1 AND citing.cites_number <> '' AND d.number = "
                            "citing.cites_number AND d.issue_date = citing.cites_date AND d.state <> 'draft' AND "
                            "d.kind IN ('invoice', 'correctiveInvoice')";
    Statement reading(m_db, sql.c_str());
    reading.bind(1, id);
    while (reading.step())
        rows.push_back(rowFrom(reading));
    return rows;
}

// An unknown id gives no value, which is different from a document whose data is empty.
std::optional<std::string> RegisterDatabase::documentData(const std::string &id)
{
    Statement reading(m_db, "SELECT data FROM documents WHERE id = ?1");
    reading.bind(1, id);
    if (!reading.step())
        return std::nullopt;
    return reading.text(0);
}

// An empty id asks for the files of all documents. They come in the order of issuing, with pdf
// before xml for the same document.
std::vector<RegisterDatabase::IssuedFile> RegisterDatabase::issuedFiles(const std::string &id)
{
    std::vector<IssuedFile> files;
    Statement reading(m_db, "SELECT f.document_id, d.number, f.kind, f.bytes, f.sha256, d.issued_at_us, d.data "
                            "FROM issued_files f JOIN documents d ON d.id = f.document_id "
                            "WHERE ?1 = '' OR f.document_id = ?1 ORDER BY d.issued_at_us, f.kind");
    reading.bind(1, id);
    // The braces fill IssuedFile by position, so the order of the SELECT, of these reads and of
    // the struct's fields must agree.
    while (reading.step())
        files.push_back({reading.text(0), reading.text(1), reading.text(2), reading.blob(3), reading.text(4),
                         reading.integer(5), reading.text(6)});
    return files;
}

// Copies the open register, including what still sits in the write-ahead log, which copying the
// file itself could miss. The target is deleted first, so an earlier copy is gone even when the
// new one fails.
void RegisterDatabase::backupTo(const std::filesystem::path &target)
{
    std::error_code ignored;
    // A target that does not exist is the normal case, and one that cannot be replaced shows up as
    // an error in the steps that follow.
    std::filesystem::remove(target, ignored);
    sqlite3 *copy = nullptr;
    const std::u8string name = target.u8string();
    if (sqlite3_open_v2(reinterpret_cast<const char *>(name.c_str()), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        // The message belongs to the connection, so it is copied before that is closed. Closing a
        // null pointer does nothing.
        const std::string message = copy ? sqlite3_errmsg(copy) : "out of memory";
        sqlite3_close_v2(copy);
        throw RegisterError(message);
    }
    sqlite3_backup *backup = sqlite3_backup_init(copy, "main", m_db, "main");
    if (!backup) {
        // SQLite reports a failed start of a backup on the destination, not on the source.
        const std::string message = sqlite3_errmsg(copy);
        sqlite3_close_v2(copy);
        throw RegisterError(message);
    }
    // All pages in one step: the copy is of one moment.
    const int stepped = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    // Read after the finish, which leaves the backup's error on the destination, and before that
    // connection is closed.
    const int result = sqlite3_errcode(copy);
    sqlite3_close_v2(copy);
    // Both must be right: the step says that the last page was copied, the code that finishing
    // went well.
    if (stepped != SQLITE_DONE || result != SQLITE_OK)
        throw RegisterError("the register could not be copied");
}

// Brings the content of another register into this one. What is issued here stays, drafts give way
// to issued or later versions, and missing files, payments, clients, items, ranges and repeats are
// added. Returns how many documents were added or replaced and how many payments were added. The
// changes here happen in one transaction.
RegisterDatabase::Merge RegisterDatabase::mergeFrom(const std::filesystem::path &other)
{
    {
        // Opened as a register of its own first: this checks the file and brings an older one to
        // the current schema, in the file itself, so that both sides have the same columns. It is
        // closed again before being attached.
        RegisterDatabase restored;
        const Opening opening = restored.open(other);
        if (!opening.ok)
            throw RegisterError("the other register cannot be read: " + opening.problem);
    }
    const std::u8string name = other.u8string();
    {
        // ATTACH is not possible inside a transaction, so it comes before one. The path is bound
        // as a parameter, so quotes in it need no care.
        Statement attach(m_db, "ATTACH DATABASE ?1 AS restored");
        attach.bind(1, std::string_view(reinterpret_cast<const char *>(name.data()), name.size()));
        attach.run();
    }
    Merge merge;
    try {
        Transaction transaction(m_db);
        const auto count = [&](const char *sql) {
            Statement s(m_db, sql);
            return s.step() ? int(s.integer(0)) : 0;
        };
        // The totals before the merge; the differences at the end give the result.
        const int documentsBefore = count("SELECT count(*) FROM main.documents");
        const int paymentsBefore = count("SELECT count(*) FROM main.payments");
        const std::string columns = documentColumns;
        // A draft here that the other register issued, or saved later, takes
        // the other's state: the issued document is final. (Deleting the
        // draft is allowed: only issued documents are kept by the triggers.)
        execute("CREATE TEMP TABLE replaced AS SELECT r.id FROM restored.documents r JOIN main.documents d "
                "ON d.id = r.id WHERE d.state = 'draft' AND (r.state <> 'draft' OR r.saved_at > d.saved_at)");
        // Counted now because a replaced draft is deleted and inserted again, which leaves the
        // total as it was.
        const int replaced = count("SELECT count(*) FROM temp.replaced");
        // A draft may have rows that refer to it while it is briefly away. The check is put off
        // until the commit, when the document is back under the same id; SQLite switches this off
        // again after the transaction.
        execute("PRAGMA defer_foreign_keys = ON");
        execute("DELETE FROM main.documents WHERE id IN (SELECT id FROM temp.replaced)");
        // Takes both the documents unknown here and the replaced drafts, whose ids were just
        // freed. They arrive in their final state, which works because the triggers guard updates
        // and deletes, not inserts.
        execute(("INSERT INTO main.documents(" + columns + ") SELECT " + columns +
                 " FROM restored.documents WHERE id NOT IN (SELECT id FROM main.documents)")
                    .c_str());
        // Fills in a missing sent date and leaves one that is set here. When the other register
        // has none either, it stays NULL.
        execute("UPDATE main.documents SET sent_date = (SELECT r.sent_date FROM restored.documents r WHERE r.id = "
                "documents.id) WHERE sent_date IS NULL AND state <> 'draft'");
        // Bytes are taken only when both registers hold the same act of issuing, recognised by the
        // time in microseconds. If the same draft was issued in each of them separately, this one
        // keeps its own files without mixing in the other's. IS compares NULL too, where = would
        // not.
        execute("INSERT OR IGNORE INTO main.issued_files(document_id, kind, bytes, sha256) SELECT f.document_id, "
                "f.kind, f.bytes, f.sha256 FROM restored.issued_files f JOIN main.documents d ON d.id = "
                "f.document_id AND d.state <> 'draft' AND d.issued_at_us IS (SELECT r.issued_at_us FROM "
                "restored.documents r WHERE r.id = f.document_id)");
        // The payment ids are not copied, as they may be in use here. A payment held on both sides
        // has the same document, day, amount and time of recording, and OR IGNORE skips it.
        execute("INSERT OR IGNORE INTO main.payments(document_id, paid_on, amount, recorded_at) SELECT p.document_id, "
                "p.paid_on, p.amount, p.recorded_at FROM restored.payments p JOIN main.documents d ON d.id = "
                "p.document_id AND d.state <> 'draft'");
        // Unlike when issuing, a client held here wins as a whole: a row with the same key is
        // skipped, not completed. The items are treated the same way.
        execute((std::string("INSERT OR IGNORE INTO main.clients(") + clientColumns + ") SELECT " + clientColumns +
                 " FROM restored.clients")
                    .c_str());
        execute((std::string("INSERT OR IGNORE INTO main.items(") + itemColumns + ") SELECT " + itemColumns +
                 " FROM restored.items")
                    .c_str());
        // A range already set for a kind stays as it is here.
        execute("INSERT OR IGNORE INTO main.number_ranges(kind, pattern, reset) SELECT kind, pattern, reset FROM "
                "restored.number_ranges");
        // A repeat the other made is made here too, once.
        execute(
            "INSERT INTO main.recurrences(document_id, unit, every, end_date, max_count, made) SELECT r.document_id, "
            "r.unit, r.every, r.end_date, r.max_count, r.made FROM restored.recurrences r JOIN main.documents d ON "
            "d.id = r.document_id AND d.state <> 'draft' WHERE true ON CONFLICT(document_id) DO UPDATE SET made = "
            "max(made, excluded.made)");
        execute("DROP TABLE temp.replaced");
        // With 10 documents before, 3 new and 2 replaced, the table holds 13, and 13 - 10 + 2
        // gives 5.
        merge.documents = count("SELECT count(*) FROM main.documents") - documentsBefore + replaced;
        merge.payments = count("SELECT count(*) FROM main.payments") - paymentsBefore;
        transaction.commit();
    } catch (...) {
        // The Transaction ended with the try block, so its rollback has normally removed this
        // table already. These calls go past execute() so that a failure in them cannot hide the
        // exception being passed on.
        sqlite3_exec(m_db, "DROP TABLE IF EXISTS temp.replaced", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "DETACH DATABASE restored", nullptr, nullptr, nullptr);
        throw;
    }
    // Only after the commit, as SQLite does not detach a database while a transaction is open.
    execute("DETACH DATABASE restored");
    return merge;
}

// Renames a file that cannot be used, so that a new register can be made at its path and the old
// bytes remain. Gives the new path, or nothing when there was no file or it could not be renamed.
// No connection should have the file open.
std::optional<std::filesystem::path> RegisterDatabase::keepAside(const std::filesystem::path &path,
                                                                 const std::string &date)
{
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return std::nullopt;
    const std::filesystem::path folder = path.parent_path();
    const std::string stem = path.stem().string();
    std::filesystem::path aside = folder / (stem + ".unreadable-" + date + ".sqlite");
    // Never takes a name in use: for the stem register the first name ends in the date alone, the
    // next in -2, then -3.
    for (int n = 2; std::filesystem::exists(aside, error); ++n)
        aside = folder / (stem + ".unreadable-" + date + "-" + std::to_string(n) + ".sqlite");
    std::filesystem::rename(path, aside, error);
    if (error)
        return std::nullopt;
    // The log and the index of shared memory belong to the file they were of.
    for (const char *suffix : {"-wal", "-shm"}) {
        // The suffix is added to the whole name, as SQLite does: register.sqlite has
        // register.sqlite-wal beside it. Left behind, the log would lie next to the new register
        // made at the old path.
        std::filesystem::path companion = path;
        companion += suffix;
        if (std::filesystem::exists(companion, error)) {
            std::filesystem::path target = aside;
            target += suffix;
            // A failure here does not change the result, since the register itself has been moved
            // already.
            std::filesystem::rename(companion, target, error);
        }
    }
    return aside;
}

} // namespace fennick
