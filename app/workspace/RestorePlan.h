#pragma once

#include "HistoryEntry.h"

#include <string>
#include <vector>

namespace fennick {

// What restoring a backup would make of the saved list: the backup's
// documents join the list (an entry the list already holds under the same id
// keeps whichever copy was saved last), newest first, cut to the list's
// limit. The documents cut off are counted, so the question before the
// restore can say how many would not fit, and the saved ones a newer copy
// replaces are named. Linear in the two lists (and a sort).
struct RestorePlan
{
    std::vector<HistoryEntry> list; // the saved list after the restore
    int inBackup = 0;               // documents the backup holds
    int newer = 0;                  // of those, new to the list or newer than its copy
    int added = 0;                  // of those, the ones kept
    // Of those kept, the ones that replace a saved document of the same id
    // (an older save of it), by their numbers.
    std::vector<std::string> replaced;
    int leftOut = 0; // documents (from either side) that do not fit

    static RestorePlan make(const std::vector<HistoryEntry> &current, const std::vector<HistoryEntry> &restored,
                            int limit);
};

} // namespace fennick
