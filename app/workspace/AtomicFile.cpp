#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>

#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fennick {

namespace {
#ifdef _WIN32
QString windowsError(const QString &what, const QString &path)
{
    return QStringLiteral("cannot %1 %2 (error %3)").arg(what, path).arg(GetLastError());
}
#else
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
#endif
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
#ifdef _WIN32
    if (file.write(bytes) != bytes.size() || !file.flush())
        return {false, file.errorString()};
    if (!FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()))))
        return {false, windowsError(QStringLiteral("write"), path)};
    const QString temporary = QDir::toNativeSeparators(file.fileName());
    const QString native = QDir::toNativeSeparators(target.absoluteFilePath());
    file.close();
    const auto wide = [](const QString &text) { return reinterpret_cast<const wchar_t *>(text.utf16()); };
    // A replaced file keeps its attributes and access rights; a new one gets
    // the folder's.
    const bool replaced = target.exists() ? ReplaceFileW(wide(native), wide(temporary), nullptr,
                                                         REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
                                          : MoveFileExW(wide(temporary), wide(native), MOVEFILE_WRITE_THROUGH) != 0;
    if (!replaced)
        return {false, windowsError(QStringLiteral("replace"), path)}; // QTemporaryFile removes its file
    file.setAutoRemove(false);
    return {};
#else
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
#endif
}

} // namespace fennick
