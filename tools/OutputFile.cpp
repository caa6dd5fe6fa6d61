#include "OutputFile.h"

#include "PendingFolderSyncs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fennick {

namespace {
namespace fs = std::filesystem;

bool writeAll(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The file a chain of symbolic links ends at, even when it does not exist
// yet (a link to a PDF still to be made).
bool resolveLinks(fs::path &path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info
        {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return true;
        std::error_code error;
        const fs::path target = fs::read_symlink(path, error);
        if (error) {
            errno = error.value();
            return false;
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    errno = ELOOP;
    return false;
}

bool writeDirectly(const fs::path &path, std::string_view bytes)
{
    // No O_TRUNC, no O_CREAT: the target exists and is not a regular file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, bytes);
    const int savedErrno = errno;
    if (::close(fd) != 0 && written)
        return false;
    errno = savedErrno;
    return written;
}

bool replaceAtomically(const fs::path &target, const struct stat *existing, std::string_view bytes,
                       PendingFolderSyncs *deferred)
{
    const fs::path folder = target.parent_path();
    std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    if (existing) {
        // Owner first: a change of owner clears the set-id bits of the mode.
        // Only a privileged process may give a file away; for others the
        // new file stays theirs, as any editor's save would leave it.
        if ((existing->st_uid != ::geteuid() || existing->st_gid != ::getegid()) &&
            ::fchown(fd, existing->st_uid, existing->st_gid) != 0) {
        }
        ::fchmod(fd, existing->st_mode & 07777);
    } else {
        // mkstemp makes the file private; give it the mode a new file gets.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && std::rename(temporary.c_str(), target.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        std::remove(temporary.c_str());
        errno = savedErrno;
        return false;
    }
    if (deferred)
        deferred->add(folder);
    else
        PendingFolderSyncs::sync(folder);
    return true;
}
} // namespace

std::string writeOutputFile(const std::string &path, std::string_view bytes, PendingFolderSyncs *deferred,
                            bool inFolder)
{
    if (path == "-")
        return writeAll(STDOUT_FILENO, bytes) ? "" : std::strerror(errno);
    fs::path target = path;
    if (inFolder) {
        struct stat info
        {};
        if (::lstat(target.c_str(), &info) != 0) {
            if (errno != ENOENT)
                return std::strerror(errno);
            return replaceAtomically(target, nullptr, bytes, deferred) ? "" : std::strerror(errno);
        }
        if (S_ISDIR(info.st_mode))
            return "is a folder";
        if (S_ISLNK(info.st_mode)) // the rename replaces the link, not what it points to
            return replaceAtomically(target, nullptr, bytes, deferred) ? "" : std::strerror(errno);
        if (!S_ISREG(info.st_mode))
            return "is not a regular file";
        return replaceAtomically(target, &info, bytes, deferred) ? "" : std::strerror(errno);
    }
    if (!resolveLinks(target))
        return std::strerror(errno);
    struct stat info
    {};
    if (::stat(target.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return "is a folder";
        if (!S_ISREG(info.st_mode))
            return writeDirectly(target, bytes) ? "" : std::strerror(errno);
        return replaceAtomically(target, &info, bytes, deferred) ? "" : std::strerror(errno);
    }
    if (errno != ENOENT)
        return std::strerror(errno);
    return replaceAtomically(target, nullptr, bytes, deferred) ? "" : std::strerror(errno);
}

} // namespace fennick
