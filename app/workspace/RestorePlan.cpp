/*
 * Merges the current saved list with a backup's and counts the outcome, without touching either
 * input. Candidates remember which side they came from while duplicates are settled by id; then
 * the merged list is sorted and cut. newer is counted before the cut and added during it, so their
 * difference is what the limit took from the backup.
 */
#include "RestorePlan.h"

#include <algorithm>

namespace fennick {

RestorePlan RestorePlan::make(const std::vector<HistoryEntry> &current, const std::vector<HistoryEntry> &restored,
                              int limit)
{
    RestorePlan plan;
    plan.inBackup = int(restored.size());
    struct Candidate
    {
        HistoryEntry entry;
        bool fromBackup;
    };
    std::vector<Candidate> merged;
    for (const HistoryEntry &entry : current)
        merged.push_back({entry, false});
    for (const HistoryEntry &entry : restored) {
        const auto same =
            std::find_if(merged.begin(), merged.end(), [&](const Candidate &c) { return c.entry.id == entry.id; });
        if (same == merged.end())
            merged.push_back({entry, true});
        else if (entry.savedAt > same->entry.savedAt)
            *same = {entry, true};
    }
    plan.newer = int(std::count_if(merged.begin(), merged.end(), [](const Candidate &c) { return c.fromBackup; }));
    // Newest first; the list as it was keeps its order among equal times.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const Candidate &a, const Candidate &b) { return a.entry.savedAt > b.entry.savedAt; });
    // A negative limit counts as 0; cast straight to std::size_t it would turn into a huge number
    // and keep everything.
    const std::size_t kept = std::min(merged.size(), std::size_t(std::max(limit, 0)));
    plan.leftOut = int(merged.size() - kept);
    for (std::size_t i = 0; i < kept; ++i) {
        if (merged[i].fromBackup)
            ++plan.added;
        plan.list.push_back(std::move(merged[i].entry));
    }
    return plan;
}

} // namespace fennick
