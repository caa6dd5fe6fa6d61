#pragma once

#include <filesystem>
#include <mutex>
#include <set>

namespace fennick {

// Folders whose new entries are still to be made durable. A batch renames
// hundreds of finished PDFs into one folder; one fsync of that folder at the
// end does what one per file did, and the per-file fsync of the folder was a
// third of a batch's time. Each file's own bytes are still synced before its
// rename, so a crash leaves either the old file or the whole new one.
class PendingFolderSyncs
{
public:
    // Safe from several threads.
    void add(const std::filesystem::path &folder);
    // One fsync per folder added; the set is empty afterwards.
    void syncAll();
    // The fsync of one folder, now.
    static void sync(const std::filesystem::path &folder);

private:
    std::mutex m_mutex;
    std::set<std::filesystem::path> m_folders;
};

} // namespace fennick
