#pragma once

#include <QByteArray>
#include <QString>

namespace fennick {

// A picked logo file, read with its size limit checked first.
struct LogoFile
{
    enum class Outcome
    {
        read,       // `bytes` holds the file
        tooLarge,   // larger than 153600 bytes
        unreadable, // missing, not a regular file (a directory, a FIFO, a device), or a read failed
    };
    Outcome outcome = Outcome::unreadable;
    QByteArray bytes;

    // Reads only regular files, through RegularFile: opened without blocking
    // (a FIFO cannot hold the open), checked on its handle, read at most to
    // one byte past the limit. Blocks on a slow disk: run it on a worker.
    static LogoFile read(const QString &path);
};

} // namespace fennick
