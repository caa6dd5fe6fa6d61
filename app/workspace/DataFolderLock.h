#pragma once

#include <QString>

namespace fennick {

// The one-writer rule of a data folder: a lock on a file of its own inside
// it ("instance.lock"), held from tryLock() until the object goes, and
// released by the system when the process ends however it ends (a kill, a
// crash), so a stale lock never keeps the next start out. On Linux an
// flock() on the open file; on Windows the file opened without sharing.
// Not QLockFile: its lock is a file with a process id, left behind by a
// process that dies and judged stale by guesswork.
class DataFolderLock
{
public:
    explicit DataFolderLock(QString folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock &) = delete;
    DataFolderLock &operator=(const DataFolderLock &) = delete;

    // Creates the folder when needed. True when this object holds the lock
    // (also when it held it already); false when another process does, or
    // the lock file cannot be made.
    bool tryLock();
    bool isLocked() const;
    const QString &folder() const { return m_folder; }

private:
    QString m_folder;
#ifdef _WIN32
    void *m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

} // namespace fennick
