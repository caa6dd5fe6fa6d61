#pragma once

#include "ClientRecord.h"
#include "ItemRecord.h"
#include "RegisterRecord.h"
#include "core/NumberRange.h"
#include "core/Recurrence.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace fennick {

// A change of the register that did not happen; the file is as it was.
class RegisterError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The register file: every document saved, exported or issued, its payments
// and the exact bytes of what was issued, in SQLite (WAL, every commit synced
// to the disk, foreign keys enforced, the schema's version in user_version
// and migrated forward on opening). An issued document's inputs and bytes
// are never changed again; the file itself refuses it (triggers).
//
// Not thread-safe: one thread opens it and makes every call.
class RegisterDatabase
{
public:
    static constexpr int schemaVersion = 3;

    RegisterDatabase() = default;
    ~RegisterDatabase();
    RegisterDatabase(const RegisterDatabase &) = delete;
    RegisterDatabase &operator=(const RegisterDatabase &) = delete;

    struct Opening
    {
        bool ok = false;
        bool created = false; // the file had no schema yet: a new register
        std::string problem;  // why it could not be opened
    };
    // Opens the file, or creates it, checks it whole (integrity_check) and
    // migrates its schema. A file that is not a register, is damaged or was
    // made by a newer version is not changed and gives a problem. Read-only,
    // nothing is written and only a file of this schema version is opened.
    Opening open(const std::filesystem::path &path, bool readOnly = false);
    bool isOpen() const { return m_db != nullptr; }
    void close();
    // "ok", or what SQLite found wrong.
    std::string integrityCheck();

    // Each change below is one transaction, committed or not at all, and
    // throws RegisterError when it is not.

    // Adds or updates a document that is not issued; an issued or cancelled
    // document keeps what it had, whatever the record says.
    void record(const RegisterRecord &record);
    // Adds the documents it does not hold and updates drafts it holds an
    // older save of. The number added.
    int importRecords(const std::vector<RegisterRecord> &records);
    // Records the document as issued, with the bytes made of it, and keeps
    // its client and its rows' items (adding them, or updating those of the
    // same name). Throws when it is already issued.
    void issue(const RegisterRecord &record, const std::string &issuedAt, std::int64_t issuedAtMicros,
               std::string_view pdf, const std::optional<std::string> &xml);
    void addPayment(const std::string &id, const std::string &paidOn, std::int64_t amount,
                    const std::string &recordedAt);
    // Keeps the first date a document was sent.
    void markSent(const std::string &id, const std::string &date);
    void cancel(const std::string &id);

    // Clients and items in the order of their names, case-folded.
    std::vector<ClientRecord> clients();
    std::vector<ItemRecord> items();
    // Adds a client (id 0) or replaces the one of its id; one of the same
    // name gives way to it. Its id. Throws for a client without a name.
    std::int64_t saveClient(const ClientRecord &client);
    std::int64_t saveItem(const ItemRecord &item);
    // Adds the clients, or updates those of the same name with what the
    // file gives (an empty field keeps what was held). The number added.
    int importClients(const std::vector<ClientRecord> &clients);
    // Adds the items, or updates those of the same description (their other
    // languages' descriptions kept when the file gives none). The number added.
    int importItems(const std::vector<ItemRecord> &items);
    // One client in place of two: `keep` takes what it lacks from `gone`,
    // which is removed. Documents keep their own copies either way.
    void mergeClients(std::int64_t keep, std::int64_t gone);
    // Each kind's range ("invoice", "estimate", "creditNote"); a kind
    // without one is numbered after its previous document.
    std::map<std::string, NumberRange> numberRanges();
    // None removes the kind's range. Throws for a pattern with a problem.
    void setNumberRange(const std::string &kind, const std::optional<NumberRange> &range);

    // The issued invoices that repeat, with the repeats made of each so far.
    struct Repeating
    {
        std::string documentId;
        Recurrence recurrence;
        int made = 0;
    };
    std::vector<Repeating> recurrences();
    // Makes an issued invoice repeat (none: stop). Throws for a recurrence
    // with a problem or a document that is not an issued invoice.
    void setRecurrence(const std::string &id, const std::optional<Recurrence> &recurrence);
    // A draft prepared for a repeat that fell due.
    struct Prepared
    {
        std::string id;
        std::string number;
        std::string issueDate;
        std::string repeatOf; // the issued invoice's id
    };
    // Prepares a draft for every repeat due by `today` that is not made yet,
    // numbered as New numbers, ids "invoice-<micros>" from idMicros on, in one
    // transaction: a repeat is made once, however often this runs. Nothing
    // is issued.
    std::vector<Prepared> prepareDue(const CalendarDate &today, const std::string &savedAt, std::int64_t idMicros,
                                     const Clock &clock);

    std::vector<RegisterRow> rows();
    std::optional<RegisterRow> row(const std::string &id);
    // The issued invoices a document cites (by number and date): the rows
    // whose status its issuing changes.
    std::vector<RegisterRow> citedRows(const std::string &id);
    // The stored JSON form of a document.
    std::optional<std::string> documentData(const std::string &id);

    struct IssuedFile
    {
        std::string documentId;
        std::string number;
        std::string kind; // "pdf" or "xml"
        std::string bytes;
        std::string sha256;
        std::int64_t issuedAtMicros = 0;
        std::string data; // the document's stored form at issuing
    };
    std::vector<IssuedFile> issuedFiles(const std::string &id = {});

    // A consistent copy of the whole register (SQLite's online backup), also
    // while it is in use.
    void backupTo(const std::filesystem::path &target);

    struct Merge
    {
        int documents = 0; // new, or replacing an older draft
        int payments = 0;
    };
    // Brings in another register's documents, payments and issued bytes
    // without duplicates: a document held here keeps its state unless the
    // other has issued it, a draft takes the later save, and a payment
    // recorded in both is kept once. The other file is migrated first, so
    // use a copy.
    Merge mergeFrom(const std::filesystem::path &other);

    // Moves a register that cannot be used (with its -wal and -shm files)
    // to "<stem>.unreadable-<date>.sqlite", "-2", … Nothing when it could
    // not be moved.
    static std::optional<std::filesystem::path> keepAside(const std::filesystem::path &path, const std::string &date);

private:
    void execute(const char *sql);
    void migrate(int from);
    void keepClientAndItems(const RegisterRecord &record);

    sqlite3 *m_db = nullptr;
};

} // namespace fennick
