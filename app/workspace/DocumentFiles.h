#pragma once

#include "BackupArchive.h"
#include "DocumentProfile.h"
#include "HistoryEntry.h"
#include "RestorePlan.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QThreadPool>

#include <memory>
#include <optional>
#include <vector>

namespace fennick {

class Workspace;

// Documents as files of their own, and the backup of all of them: the
// workspace operations behind "Save as file…", "Open file…", "Back up all
// documents…" and "Restore from backup…". A document file holds the stored
// JSON form of one document, exactly as the draft file does.
//
// Like the document store, every file access runs on a worker of its own, one
// at a time, and every write is atomic (AtomicFile). Reading is lenient about
// the document but strict about the file: one that is missing, larger than a
// stored file may be, not UTF-8, not JSON, or not a document, is refused, and
// the workspace is left as it was.
class DocumentFiles
{
public:
    static constexpr qint64 maxDocumentBytes = 8388608;
    // How long the end of the program waits for a file access under way.
    static constexpr int exitWaitMs = 5000;
    // Eleven stored files of 8 MiB at most, the register, and room for the
    // zip's overhead.
    static constexpr qint64 maxBackupBytes = qint64(100) * 1024 * 1024 + qint64(BackupArchive::maxRegisterBytes);

    struct BackupReading
    {
        BackupArchive::Problem problem = BackupArchive::Problem::none;
        QString createdAt;                       // as the manifest says, local ISO 8601
        std::vector<HistoryEntry> documents;     // the saved list, then the draft when it is not in the list
        std::optional<QByteArray> registerBytes; // the register's copy, when the backup has one
        int notRead = 0;                         // entries of its saved list past the list's limit
    };

    // Why a file was not opened, or what was left out of one that was.
    struct Opening
    {
        enum class Problem
        {
            none,
            missing,
            notRegular,  // a folder, a FIFO, a device
            tooLarge,    // over maxDocumentBytes
            unreadable,  // refused by the system, or rewritten while it was read
            empty,       // no bytes, or only white space
            image,       // a PNG, JPEG or WebP picture
            notDocument, // not UTF-8 JSON of one object with a key of the stored form
        } problem = Problem::none;
        // Of an opened file: the rows it lists, when more than a document
        // holds (the rest were left out).
        int rowsInFile = 0;

        bool opened() const { return problem == Problem::none; }
        explicit operator bool() const { return opened(); }
    };

    explicit DocumentFiles(Workspace &workspace);
    ~DocumentFiles();
    DocumentFiles(const DocumentFiles &) = delete;
    DocumentFiles &operator=(const DocumentFiles &) = delete;

    // Makes the file's document the current one, as opening a saved entry
    // does, but linked to no entry. When the file cannot be read, the status
    // says why and nothing else changes. Only a regular file is read, and
    // never so that it can hold the worker (RegularFile).
    QCoro::Task<Opening> openFile(QString path);
    // Writes the current document; true when the file was written.
    QCoro::Task<bool> saveFile(QString path);
    // Writes the draft, the saved list, a copy of the register and a
    // manifest into one zip file.
    QCoro::Task<bool> backUp(QString path);
    // Reads a backup without changing anything.
    QCoro::Task<BackupReading> readBackup(QString path);
    // What restoring these documents would make of the saved list now.
    RestorePlan planRestore(const std::vector<HistoryEntry> &documents) const;
    // Adds the documents to the saved list (see RestorePlan) and writes it,
    // and merges them and the backup's register into the register. True
    // when the list was written.
    QCoro::Task<bool> restore(std::vector<HistoryEntry> documents, std::optional<QByteArray> registerBytes = {});

private:
    static void readBackupDocuments(BackupArchive::Contents &contents, const DocumentProfile &profile,
                                    const Clock &clock, BackupReading &result);

    Workspace &m_workspace;
    std::unique_ptr<QThreadPool> m_worker;
};

} // namespace fennick
