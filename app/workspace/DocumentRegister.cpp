/*
 * Keeps an in-memory copy of the register's rows and catalogue in step with the database on the
 * store's worker. Work goes out through run() or open(), comes back as a Change, and reaches the
 * copy only when that Change is passed to apply(). The lookups read the copy alone, so they show
 * nothing of a change not yet applied. open() has to come first, since run() fails until the
 * database is open.
 */
#include "DocumentRegister.h"

#include "DocumentStore.h"
#include "HistoryEntry.h"
#include "core/FixedClock.h"
#include "core/IsoDate.h"
#include "core/LocalDateTime.h"
#include "core/Numbering.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace fennick {

DocumentRegister::DocumentRegister(DocumentStore &store) : m_store(store), m_db(std::make_shared<RegisterDatabase>()) {}

QFuture<DocumentRegister::Change> DocumentRegister::run(Work work)
{
    // The task holds its own shared pointer to the database, not this object, so the database
    // outlives a task still waiting in the queue.
    return m_store.runOnWorker([db = m_db, work = std::move(work)]() -> Change {
        if (!db->isOpen())
            return {false, "the register is not open"};
        try {
            return work(*db);
        } catch (const std::exception &error) {
            // An exception ends here as a failed Change, so the caller has one way to learn of a
            // failure, and apply() ignores such a Change.
            return {false, error.what()};
        }
    });
}

QFuture<DocumentRegister::Change> DocumentRegister::open(std::vector<RegisterRecord> saved,
                                                         std::chrono::system_clock::time_point now)
{
    const std::string date = formatIsoDate(localDate(now));
    const QString folder = m_store.folderPath();
    if (folder.isEmpty())
        return QtFuture::makeReadyFuture(Change{false, "no application-data folder"});
    // Set before the worker has tried the file, so a path alone does not mean the register is
    // open; isAvailable() tells that once the Change is applied.
    m_path = QDir(folder).filePath(fileName);
    const std::filesystem::path path(m_path.toStdU16String());
    return m_store.runOnWorker([db = m_db, path, folder, saved = std::move(saved), date, now]() -> Change {
        Change change;
        change.allRows = true;
        QDir().mkpath(folder);
        RegisterDatabase::Opening opening = db->open(path);
        if (!opening.ok) {
            change.error = opening.problem;
            // The unusable file has to leave its place before the second open, which uses the same
            // path and would otherwise meet the same file.
            const auto aside = RegisterDatabase::keepAside(path, date);
            if (!aside)
                return {false, opening.problem + "; it could not be put aside"};
            // u8string() gives char8_t, which std::string does not take directly, so the UTF-8
            // bytes are copied one by one.
            const std::u8string kept = aside->u8string();
            change.text.assign(kept.begin(), kept.end());
            opening = db->open(path);
            if (!opening.ok)
                return {false, opening.problem};
        }
        try {
            // Only a new register takes the saved documents in; one that existed keeps its own
            // rows. This comes before the repeats and before rows(), so the rows handed back
            // include the results of both.
            if (opening.created)
                change.count = db->importRecords(saved);
            // Repeats that cannot be prepared now leave the register usable;
            // they are tried again at the next start.
            try {
                const FixedClock clock(now);
                change.prepared = db->prepareDue(
                    localDate(now), localIsoTimestamp(LocalDateTime::fromTimePoint(now)),
                    std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count(), clock);
            } catch (const std::exception &error) {
                qWarning("fennick: the due repeats were not prepared: %s", error.what());
            }
            change.rows = db->rows();
            readCatalogue(*db, change);
        } catch (const std::exception &error) {
            return {false, error.what()};
        }
        return change;
    });
}

bool DocumentRegister::apply(const Change &change)
{
    if (!change.ok)
        return false;
    if (change.allRows) {
        m_available = true;
        // Positions change when the rows are replaced, so the index is rebuilt from nothing; an
        // old entry could point past the end.
        m_rows = change.rows;
        m_index.clear();
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            m_index[m_rows[i].id] = i;
    } else {
        for (const RegisterRow &row : change.rows) {
            const auto found = m_index.find(row.id);
            // A known row is overwritten where it stands, which keeps the other positions in the
            // index valid. A new one goes to the end: with three rows in the copy it gets index 3,
            // taken from the size before push_back.
            if (found != m_index.end()) {
                m_rows[found->second] = row;
            } else {
                m_index[row.id] = m_rows.size();
                m_rows.push_back(row);
            }
        }
    }
    // An absent optional means the change did not read that list, and the old copy stays. A
    // present but empty one clears it.
    if (change.clients) {
        m_clients = *change.clients;
        std::vector<std::string> names;
        names.reserve(m_clients.size());
        for (const ClientRecord &client : m_clients)
            names.push_back(client.name);
        // Built in the order of m_clients, because the indices it returns are used as positions in
        // that list. The two must be replaced together; the items below follow the same rule.
        m_clientNames = SuggestionIndex(names);
    }
    if (change.items) {
        m_items = *change.items;
        std::vector<std::string> descriptions;
        descriptions.reserve(m_items.size());
        for (const ItemRecord &item : m_items)
            descriptions.push_back(item.description);
        m_itemDescriptions = SuggestionIndex(descriptions);
    }
    if (change.ranges)
        m_ranges = *change.ranges;
    if (change.recurrences)
        m_recurrences = *change.recurrences;
    ++m_revision;
    return true;
}

void DocumentRegister::readCatalogue(RegisterDatabase &db, Change &change)
{
    change.clients = db.clients();
    change.items = db.items();
    change.ranges = db.numberRanges();
    change.recurrences = db.recurrences();
}

// The pointer leads into m_recurrences and is good only until an apply() that brings new
// recurrences.
const RegisterDatabase::Repeating *DocumentRegister::recurrence(const std::string &id) const
{
    for (const RegisterDatabase::Repeating &repeating : m_recurrences) {
        if (repeating.documentId == id)
            return &repeating;
    }
    return nullptr;
}

std::vector<std::size_t> DocumentRegister::suggestClients(std::string_view typed, std::size_t limit) const
{
    return m_clientNames.match(typed, limit);
}

std::vector<std::size_t> DocumentRegister::suggestItems(std::string_view typed, std::size_t limit) const
{
    return m_itemDescriptions.match(typed, limit);
}

std::optional<NumberRange> DocumentRegister::numberRange(const std::string &kind) const
{
    const auto found = m_ranges.find(kind);
    if (found == m_ranges.end())
        return std::nullopt;
    return found->second;
}

// The pointer leads into m_rows, so do not keep it across apply(), which may replace the vector or
// make it grow and move.
const RegisterRow *DocumentRegister::row(const std::string &id) const
{
    const auto found = m_index.find(id);
    return found == m_index.end() ? nullptr : &m_rows[found->second];
}

// Both must match: the same number on a document of another kind does not count as taken.
bool DocumentRegister::numberTaken(const std::string &kind, const std::string &number) const
{
    for (const RegisterRow &row : m_rows) {
        if (row.number == number && row.kind == kind)
            return true;
    }
    return false;
}

std::string DocumentRegister::nextFreeNumber(const std::vector<std::string> &kinds, const std::string &first) const
{
    const auto ofKinds = [&](const RegisterRow &row) {
        return std::find(kinds.begin(), kinds.end(), row.kind) != kinds.end();
    };
    const RegisterRow *last = nullptr;
    for (const RegisterRow &row : m_rows) {
        // Strictly later, so of rows saved at the same time the first in the copy counts.
        if (ofKinds(row) && (!last || row.savedAt > last->savedAt))
            last = &row;
    }
    const auto taken = [&](const std::string &number) {
        return std::any_of(m_rows.begin(), m_rows.end(),
                           [&](const RegisterRow &row) { return ofKinds(row) && row.number == number; });
    };
    // The starting number is only a candidate, and so is `first`: the loop tests it before it is
    // returned. If the successor of the last saved number already stands on an older document, the
    // loop moves on to the successor of that one.
    std::string number = last ? nextDocumentNumber(last->number) : first;
    // Bounded, as a number without digits restarts its count.
    for (int i = 0; i < 100000 && taken(number); ++i)
        number = nextDocumentNumber(number);
    return number;
}

} // namespace fennick
