#pragma once

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QString>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <optional>

namespace fennick {

// Keeps the program's state between runs as small JSON files ("draft",
// "history", "current") in a folder of their own inside the per-user
// application-data folder. Reading never fails: anything wrong reads as a
// missing file. Every write goes to "<name>.json.tmp", is flushed to the disk,
// and then renamed over the file, so a crash mid-write leaves the previous
// file whole.
//
// File access runs on a worker of the store's own, one operation at a time
// in the order they were started: two writes of the same name never
// interleave, and the last one started is the one that stays.
class DocumentStore
{
public:
    static constexpr qint64 maxFileBytes = 8388608;
    static constexpr qsizetype maxTextLength = 8388608; // UTF-16 code units

    // Throws std::invalid_argument("name") when folderName breaks the name rule.
    explicit DocumentStore(const QString &folderName);
    ~DocumentStore();
    DocumentStore(const DocumentStore &) = delete;
    DocumentStore &operator=(const DocumentStore &) = delete;

    // A lower-case letter or digit, then up to 63 of those or ".", "_", "-",
    // and never "..".
    static bool isValidName(const QString &name);

    static constexpr int keptAsideFiles = 3; // per name

    // The whole text of "<name>.json", or nothing when it is missing, larger
    // than 8 MiB, unreadable or not valid UTF-8. Creates the folder.
    QCoro::Task<std::optional<QString>> readText(QString name);
    // The same, telling a missing file from one that is there but cannot be
    // read (too large, an access failure, not UTF-8).
    struct StoredText
    {
        std::optional<QString> text;
        bool unreadable = false;
        bool notRegular = false; // a FIFO, a device or a folder in the file's place
    };
    QCoro::Task<StoredText> readStoredText(QString name);
    // Keeps "<name>.json" as "<name>.unreadable-<date>.json" ("-2", "-3", …
    // when that is taken) before a write can replace it: moved, or copied
    // when the file is still in use. A copy identical to the newest one kept
    // is not made again. Of the files kept aside for a name only the newest
    // three stay. The path kept, or nothing when there was no file or the
    // move failed.
    QCoro::Task<std::optional<QString>> keepAside(QString name, QString date, bool move);
    // Whether a file can be written in the folder now: false when it is
    // read-only, on a full disk, or cannot be made.
    static constexpr qint64 minFreeBytes = 65536;
    QCoro::Task<bool> canWrite();
    // Throws StoreError when the text is too large or the file system fails.
    QCoro::Task<> writeText(QString name, QString text);
    // Deletes "current.json" if it exists; throws StoreError when it cannot.
    QCoro::Task<> removeCurrent();
    // A write that blocks until it is done, after every write started before
    // it: for the last draft when the program ends. False when it failed.
    bool writeTextNow(const QString &name, const QString &text);

    struct Outcome
    {
        bool ok = true;
        QString error;
    };

    // The folder, resolved on first use and then kept; empty when the
    // platform gives no application-data folder.
    QString folderPath();
    // The folder a store of this name uses, for the program's start.
    static QString folderFor(const QString &folderName);
    QString filePath(const QString &name);

    // Runs `work` on the store's worker, after every file access started
    // before it: the register's one thread.
    template<typename F>
    auto runOnWorker(F work)
    {
        return QtConcurrent::run(m_worker.get(), std::move(work));
    }

private:
    QFuture<Outcome> startWrite(const QString &path, const QString &text);

    QString m_folderName;
    QString m_folderPath;
    bool m_resolved = false;
    std::unique_ptr<QThreadPool> m_worker;
};

} // namespace fennick
