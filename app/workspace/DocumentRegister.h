#pragma once

#include "register/RegisterDatabase.h"
#include "register/RegisterRecord.h"

#include <QFuture>
#include <QString>

#include <cstdint>
#include <functional>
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
    };
    using Work = std::function<Change(RegisterDatabase &)>;

    // Runs the work on the store's worker; a RegisterError it throws is a
    // change that did not happen. Fails at once while the register is closed.
    QFuture<Change> run(Work work);
    // Puts the rows of a change into the copy; false when the change failed.
    bool apply(const Change &change);

    // Opens the register on the worker, or keeps an unusable one aside
    // (its problem in `error`, where it went in `text`) and starts a new one;
    // a new one takes in the given saved documents (`count` of them). Its
    // rows are all of them. Not ok when no register could be opened at all.
    QFuture<Change> open(std::vector<RegisterRecord> saved, std::string date);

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

private:
    DocumentStore &m_store;
    std::shared_ptr<RegisterDatabase> m_db;
    QString m_path;
    bool m_available = false;
    std::vector<RegisterRow> m_rows;
    std::unordered_map<std::string, std::size_t> m_index;
    quint64 m_revision = 0;
};

} // namespace fennick
