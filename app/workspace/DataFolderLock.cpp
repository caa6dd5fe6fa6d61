#include "DataFolderLock.h"

#include <QDir>
#include <QFile>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace fennick {

namespace {
const QString lockName = QStringLiteral("instance.lock");
}

DataFolderLock::DataFolderLock(QString folder) : m_folder(std::move(folder)) {}

DataFolderLock::~DataFolderLock()
{
#ifdef _WIN32
    if (m_handle)
        CloseHandle(HANDLE(m_handle));
#else
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

bool DataFolderLock::isLocked() const
{
#ifdef _WIN32
    return m_handle != nullptr;
#else
    return m_fd >= 0;
#endif
}

bool DataFolderLock::tryLock()
{
    if (isLocked())
        return true;
    if (m_folder.isEmpty() || !QDir().mkpath(m_folder))
        return false;
    // The file stays when the lock goes: removing it would let a third start
    // lock a new file while a second still holds the old one.
    const QString path = QDir(m_folder).filePath(lockName);
#ifdef _WIN32
    const QString native = QDir::toNativeSeparators(path);
    HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t *>(native.utf16()), GENERIC_READ | GENERIC_WRITE, 0,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    m_handle = handle;
    return true;
#else
    // O_NOFOLLOW: a link put in the lock file's place is never written through.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
#endif
}

} // namespace fennick
