#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fennick {

namespace {
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The process's umask without changing it (umask() would, for every thread).
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:"))
                return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
        }
    }
    return 022;
}
} // namespace

AtomicFile::Outcome AtomicFile::write(const QString &path, const QByteArray &bytes)
{
    const QFileInfo target(path);
    if (target.isDir())
        return {false, QStringLiteral("%1 is a folder").arg(path)};
    // A name of its own for each write (opened with O_EXCL), so no file of
    // the user's and no link planted beside the target is ever written into.
    QTemporaryFile file(QDir(target.absolutePath()).filePath(QStringLiteral(".%1.XXXXXX.tmp").arg(target.fileName())));
    if (!file.open())
        return {false, file.errorString()};
    // A replaced file keeps its mode; a new one gets what any new file gets.
    struct stat existing
    {};
    const mode_t mode = ::stat(QFile::encodeName(path).constData(), &existing) == 0 ? (existing.st_mode & 07777)
                                                                                    : (0666 & ~currentUmask());
    if (::fchmod(file.handle(), mode) != 0)
        return {false, systemError()};
    if (file.write(bytes) != bytes.size() || !file.flush())
        return {false, file.errorString()};
    if (::fsync(file.handle()) != 0)
        return {false, systemError()};
    const QByteArray temporary = QFile::encodeName(file.fileName());
    if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
        return {false, systemError()}; // QTemporaryFile removes the temporary file
    file.setAutoRemove(false);
    // Make the rename itself survive a power cut.
    const int dir = ::open(QFile::encodeName(target.absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

} // namespace fennick
