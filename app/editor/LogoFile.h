#pragma once

#include <QByteArray>
#include <QString>

namespace fennick {

// A picked logo file, read with its size limit checked first.
struct LogoFile
{
    enum class Outcome
    {
        read,       // `bytes` holds the file, at most one byte past the limit
        tooLarge,   // larger than 153600 bytes by its reported size
        unreadable, // missing, not a regular file (a directory, a FIFO, a device), or a read failed
    };
    Outcome outcome = Outcome::unreadable;
    QByteArray bytes;

    // Reads only regular files: the size from QFileInfo first, then the file
    // is opened without blocking (a FIFO swapped in after the check cannot
    // hold the open), checked again on its handle, and read at most to one
    // byte past the limit. Blocks on a slow disk: run it on a worker.
    static LogoFile read(const QString &path);
};

} // namespace fennick
