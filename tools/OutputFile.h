#pragma once

#include <string>
#include <string_view>

namespace fennick {

// Writes a finished PDF where the user pointed: "-" is standard output; a
// FIFO, terminal or device is opened and written as it is (never replaced);
// a symbolic link is followed and its target written; a regular file is
// written beside its target and renamed over it, so a failed write never
// leaves half a PDF, and an existing file keeps its permissions (and owner,
// where the process may keep it). Gives "" on success, else why it failed.
std::string writeOutputFile(const std::string &path, std::string_view bytes);

} // namespace fennick
