#pragma once

#include "register/RegisterDatabase.h"
#include "register/RegisterRecord.h"
#include "register/SuggestionIndex.h"

#include <QFuture>
#include <QString>

#include <chrono>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace fennick {

class DocumentStore;

// The register file beside the store's files, reached only on the store's
// worker, and the copy of its rows that the event thread reads: the
// documents screen filters and sorts that copy without waiting for the
// file. Every change runs on the worker as one transaction and hands back
// the rows it changed, which apply() puts into the copy.
class DocumentRegister
{
public:
    static inline const QString fileName = QStringLiteral("register.sqlite");

    explicit DocumentRegister(DocumentStore &store);

    // What a change on the worker gives back to the event thread.
    struct Change
    {
        bool ok = true;
        std::string error;
        std::vector<RegisterRow> rows; // the rows it changed, or all of them
        bool allRows = false;          // rows replaces the whole copy
        std::string text;              // a document's data, a path kept aside, …
        int count = 0;
        // The clients, items and ranges, when the change read them anew.
        std::optional<std::vector<ClientRecord>> clients;
        std::optional<std::vector<ItemRecord>> items;
        std::optional<std::map<std::string, NumberRange>> ranges;
        std::optional<std::vector<RegisterDatabase::Repeating>> recurrences;
        // The drafts prepared for repeats that fell due.
        std::vector<RegisterDatabase::Prepared> prepared;
    };
    // Reads the clients, items, ranges and recurrences into the change.
    static void readCatalogue(RegisterDatabase &db, Change &change);
    using Work = std::function<Change(RegisterDatabase &)>;

    // Runs the work on the store's worker; a RegisterError it throws is a
    // change that did not happen. Fails at once while the register is closed.
    QFuture<Change> run(Work work);
    // Puts the rows of a change into the copy; false when the change failed.
    bool apply(const Change &change);

    // Opens the register on the worker, or keeps an unusable one aside
    // (its problem in `error`, where it went in `text`) and starts a new one;
    // a new one takes in the given saved documents (`count` of them). Its
    // rows are all of them. Then it prepares the drafts of the repeats that
    // fell due by `now`. Not ok when no register could be opened at all.
    QFuture<Change> open(std::vector<RegisterRecord> saved, std::chrono::system_clock::time_point now);

    bool isAvailable() const { return m_available; }
    QString path() const { return m_path; }
    const std::vector<RegisterRow> &rows() const { return m_rows; }
    const RegisterRow *row(const std::string &id) const;
    // Raised at every change of the copy.
    quint64 revision() const { return m_revision; }
    // Whether a document of that kind already has that number.
    bool numberTaken(const std::string &kind, const std::string &number) const;
    // The number for a new document of the range that documents of `kinds`
    // share: the next after the number of the one saved last, or `first`
    // when there is none, skipping numbers any of them has.
    std::string nextFreeNumber(const std::vector<std::string> &kinds, const std::string &first) const;

    // The copies of the clients and items, in the order of their names, and
    // the suggestions for a typed text: indices into them.
    const std::vector<ClientRecord> &clients() const { return m_clients; }
    const std::vector<ItemRecord> &items() const { return m_items; }
    std::vector<std::size_t> suggestClients(std::string_view typed, std::size_t limit) const;
    std::vector<std::size_t> suggestItems(std::string_view typed, std::size_t limit) const;
    // The kind's number range, when it has one.
    std::optional<NumberRange> numberRange(const std::string &kind) const;
    // How an issued invoice repeats, when it does.
    const RegisterDatabase::Repeating *recurrence(const std::string &id) const;

private:
    DocumentStore &m_store;
    std::shared_ptr<RegisterDatabase> m_db;
    QString m_path;
    bool m_available = false;
    std::vector<RegisterRow> m_rows;
    std::unordered_map<std::string, std::size_t> m_index;
    std::vector<ClientRecord> m_clients;
    std::vector<ItemRecord> m_items;
    SuggestionIndex m_clientNames;
    SuggestionIndex m_itemDescriptions;
    std::map<std::string, NumberRange> m_ranges;
    std::vector<RegisterDatabase::Repeating> m_recurrences;
    quint64 m_revision = 0;
};

} // namespace fennick
