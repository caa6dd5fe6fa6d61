#pragma once

#include <string>
#include <string_view>

namespace fennick {

class PendingFolderSyncs;

// Writes a finished PDF where the user pointed: "-" is standard output; a
// FIFO, terminal or device is opened and written as it is (never replaced);
// a symbolic link is followed and its target written; a regular file is
// written beside its target and renamed over it, so a failed write never
// leaves half a PDF, and an existing file keeps its permissions (and owner,
// where the process may keep it). Gives "" on success, else why it failed.
// The rename is made durable by an fsync of the folder, or, given `deferred`,
// later by the caller's syncAll().
//
// A name made for a folder (`inFolder`, --out-dir) is another matter: the
// folder may be shared, so whatever someone put at that name is never
// written through. A symbolic link there is replaced itself, as a file; a
// FIFO, device or folder is refused.
std::string writeOutputFile(const std::string &path, std::string_view bytes, PendingFolderSyncs *deferred = nullptr,
                            bool inFolder = false);

} // namespace fennick
