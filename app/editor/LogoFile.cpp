#include "LogoFile.h"

#include "LogoNormalizer.h"

#include <QFile>
#include <QFileInfo>

#ifdef _WIN32
#include <QDir>

#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fennick {

LogoFile LogoFile::read(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return {};
    if (info.size() > maxLogoFileBytes)
        return {Outcome::tooLarge, {}};
#ifdef _WIN32
    // A named pipe or device swapped in after the check is not a disk file.
    const QString native = QDir::toNativeSeparators(info.absoluteFilePath());
    HANDLE handle =
        CreateFileW(reinterpret_cast<const wchar_t *>(native.utf16()), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    LogoFile file;
    BY_HANDLE_FILE_INFORMATION status{};
    if (GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &status) &&
        !(status.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        QByteArray bytes(maxLogoFileBytes + 1, Qt::Uninitialized);
        qsizetype filled = 0;
        bool failed = false;
        while (filled < bytes.size()) {
            DWORD got = 0;
            if (!ReadFile(handle, bytes.data() + filled, DWORD(bytes.size() - filled), &got, nullptr)) {
                failed = true;
                break;
            }
            if (got == 0)
                break;
            filled += got;
        }
        if (!failed) {
            bytes.truncate(filled);
            file = {Outcome::read, bytes};
        }
    }
    CloseHandle(handle);
    return file;
#else
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {};
    struct stat status
    {};
    LogoFile file;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        QByteArray bytes(maxLogoFileBytes + 1, Qt::Uninitialized);
        qsizetype filled = 0;
        bool failed = false;
        while (filled < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + filled, std::size_t(bytes.size() - filled));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                failed = true;
                break;
            }
            if (got == 0)
                break;
            filled += got;
        }
        if (!failed) {
            bytes.truncate(filled);
            file = {Outcome::read, bytes};
        }
    }
    ::close(fd);
    return file;
#endif
}

} // namespace fennick
