/*
 * Reads a whole file from outside as one version of it, or gives the reason why not. Each platform
 * has its own `readOnce`: it opens the file, checks type and size on the open handle, reads to the
 * end or to one byte past the limit, and closes the handle on each path after a successful open.
 * Windows keeps writers out while the handle is open; elsewhere the file's status is compared
 * before and after, and `RegularFile::read` tries again when they differ.
 */
#include "RegularFile.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fennick {

namespace {
using Outcome = RegularFile::Outcome;

// Tries before a file that keeps changing under the reader is given up.
constexpr int readAttempts = 3;

// Room for the size the file says it has and the one byte that tells a
// file grown past the limit; a backup's limit is hundreds of megabytes.
qsizetype initialSize(qint64 size, qint64 limit)
{
    // A 10-byte file under a limit of 100 gets 11 bytes of room, so the read that finds the end
    // needs no growing. The result is at least 1, which `grow` relies on to get anywhere by
    // doubling.
    return qsizetype(std::clamp<qint64>(size, 0, limit) + 1);
}

// A file that grew while it was read: twice the room, never past the limit's byte.
void grow(QByteArray &bytes, qint64 limit)
{
    bytes.resize(qsizetype(std::min<qint64>(qint64(bytes.size()) * 2, limit + 1)));
}

#ifdef _WIN32
// While the handle is open nobody may write the file (it is shared for
// reading only), so what is read is one version of it.
RegularFile readOnce(const QString &path, qint64 limit)
{
    const QString native = QDir::toNativeSeparators(path);
    // The open fails while another program has the file open for writing, and that counts as
    // unreadable.
    HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t *>(native.utf16()), GENERIC_READ, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return {Outcome::missing, {}};
        return {Outcome::unreadable, {}};
    }
    RegularFile file{Outcome::unreadable, {}};
    BY_HANDLE_FILE_INFORMATION status{};
    LARGE_INTEGER size{};
    // Asked of the open handle, not of the path, so the answer is about the very file that is read
    // below.
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &status) ||
        (status.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        file.outcome = Outcome::notRegular;
    } else if (!GetFileSizeEx(handle, &size)) {
        file.outcome = Outcome::unreadable;
    } else if (size.QuadPart > limit) {
        file.outcome = Outcome::tooLarge;
    } else {
        QByteArray bytes(initialSize(size.QuadPart, limit), Qt::Uninitialized);
        qsizetype filled = 0;
        bool failed = false;
        while (filled < limit + 1) {
            if (filled == bytes.size())
                grow(bytes, limit);
            DWORD got = 0;
            // ReadFile takes a 32-bit count, so a large file is read in pieces of at most 1 MiB.
            if (!ReadFile(handle, bytes.data() + filled, DWORD(std::min<qsizetype>(bytes.size() - filled, 1 << 20)),
                          &got, nullptr)) {
                failed = true;
                break;
            }
            if (got == 0)
                break;
            filled += got;
        }
        if (failed) {
            file.outcome = Outcome::unreadable;
        } else if (filled > limit) {
            file.outcome = Outcome::tooLarge;
        } else {
            bytes.truncate(filled);
            file = {Outcome::read, std::move(bytes)};
        }
    }
    CloseHandle(handle);
    return file;
}
#else
bool sameVersion(const struct stat &a, const struct stat &b)
{
    // The change time is compared besides the modification time, because a program can set the
    // latter back after a rewrite but not the former.
    return a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

RegularFile readOnce(const QString &path, qint64 limit)
{
    // O_NONBLOCK lets the open of a FIFO without a writer return at once, and O_NOCTTY keeps a
    // terminal from becoming the program's controlling one.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // ENOTDIR means that a part of the path before the last is no folder, so nothing can be there.
    if (fd < 0)
        return {errno == ENOENT || errno == ENOTDIR ? Outcome::missing : Outcome::unreadable, {}};
    RegularFile file{Outcome::unreadable, {}};
    struct stat before
    {};
    struct stat after
    {};
    if (::fstat(fd, &before) != 0) {
        file.outcome = Outcome::unreadable;
    } else if (!S_ISREG(before.st_mode)) {
        file.outcome = Outcome::notRegular;
    } else if (before.st_size > limit) {
        file.outcome = Outcome::tooLarge;
    } else {
        QByteArray bytes(initialSize(before.st_size, limit), Qt::Uninitialized);
        qsizetype filled = 0;
        bool failed = false;
        while (filled < limit + 1) {
            if (filled == bytes.size())
                grow(bytes, limit);
            const ssize_t got = ::read(fd, bytes.data() + filled, std::size_t(bytes.size() - filled));
            // A signal came before any byte was read: the same read is tried again.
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
        if (failed) {
            file.outcome = Outcome::unreadable;
        } else if (filled > limit) {
            // Size is judged before change: a file that grew past the limit is too large, and
            // reading it again would not help. The last test also catches a read that ended short
            // of the size now given.
            file.outcome = Outcome::tooLarge;
        } else if (::fstat(fd, &after) != 0 || !sameVersion(before, after) || after.st_size != filled) {
            file.outcome = Outcome::changing;
        } else {
            bytes.truncate(filled);
            file = {Outcome::read, std::move(bytes)};
        }
    }
    ::close(fd);
    return file;
}
#endif
} // namespace

RegularFile RegularFile::read(const QString &path, qint64 limit)
{
    RegularFile file;
    // Only `changing` is worth another try. After the third one it is returned as it is, with no
    // bytes.
    for (int attempt = 0; attempt < readAttempts; ++attempt) {
        file = readOnce(path, limit);
        if (file.outcome != Outcome::changing)
            break;
    }
    return file;
}

} // namespace fennick
