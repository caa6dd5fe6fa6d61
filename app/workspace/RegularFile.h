#pragma once

#include <QByteArray>
#include <QString>

namespace fennick {

// A file from outside read whole, or refused with a reason: only a regular
// file is read, opened without blocking (a FIFO or a device named like a
// document can never hold the reader), to at most one byte past the limit,
// and only as one version of it: a file rewritten while it is read is read
// again, and refused when it keeps changing. Blocks on a slow disk: run it
// on a worker.
struct RegularFile
{
    enum class Outcome
    {
        read,       // `bytes` holds the whole file
        missing,    // nothing at the path
        notRegular, // a directory, a FIFO, a socket or a device
        tooLarge,   // over the limit by its size or by what was read
        unreadable, // the system refused to open or read it
        changing,   // rewritten in place while it was read, again and again
    };
    Outcome outcome = Outcome::missing;
    QByteArray bytes;

    bool ok() const { return outcome == Outcome::read; }

    static RegularFile read(const QString &path, qint64 limit);
};

} // namespace fennick
