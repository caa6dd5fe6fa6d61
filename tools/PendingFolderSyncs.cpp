/*
 * Gathers folders under a mutex and later fsyncs each one.
 */
#include "PendingFolderSyncs.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fennick {

void PendingFolderSyncs::add(const std::filesystem::path &folder)
{
    std::lock_guard lock(m_mutex);
    // A bare file name has an empty parent path; as "." it shares one entry with the current
    // folder.
    m_folders.insert(folder.empty() ? std::filesystem::path(".") : folder);
}

void PendingFolderSyncs::syncAll()
{
    std::set<std::filesystem::path> folders;
    {
        std::lock_guard lock(m_mutex);
        // Swapping the set out frees the lock before the slow fsyncs, so add() never waits for
        // them.
        folders.swap(m_folders);
    }
    for (const auto &folder : folders)
        sync(folder);
}

void PendingFolderSyncs::sync([[maybe_unused]] const std::filesystem::path &folder)
{
#ifndef _WIN32
    // Windows has no fsync of a folder: its renames are written through.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#endif
}

} // namespace fennick
