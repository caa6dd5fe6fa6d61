#pragma once

#include <QByteArray>
#include <QString>

namespace fennick {

// Writes a whole file the way the document store does, for files the user
// names (document files, backups): the bytes go to a new temporary file
// beside the target, are flushed to the disk, and the temporary file is
// renamed over the target, so a failed or interrupted write never leaves a
// half-written file or spoils the one it was to replace. Blocks: callers run
// it on a worker.
class AtomicFile
{
public:
    struct Outcome
    {
        bool ok = true;
        QString error;
    };

    static Outcome write(const QString &path, const QByteArray &bytes);
};

} // namespace fennick
