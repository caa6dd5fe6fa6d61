/*
 * Merges a backup's documents into the saved list without touching either input. One pass joins
 * the two by id and notes where each survivor came from; a stable sort then puts the newest first,
 * and the cut to the limit settles what counts as added, replaced or left out.
 */
#include "RestorePlan.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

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
        bool replacesSaved = false;
    };
    std::vector<Candidate> merged;
    merged.reserve(current.size() + restored.size());
    // The keys point into the ids of `current` and `restored`, not into `merged`, whose strings
    // move as it is changed and sorted.
    std::unordered_map<std::string_view, std::size_t> byId;
    byId.reserve(current.size() + restored.size());
    for (const HistoryEntry &entry : current) {
        byId.emplace(entry.id, merged.size());
        merged.push_back({entry, false});
    }
    for (const HistoryEntry &entry : restored) {
        const auto [same, isNew] = byId.emplace(entry.id, merged.size());
        if (isNew) {
            // At equal times the copy already held stays, so restoring the same backup twice adds
            // nothing.
            merged.push_back({entry, true});
        } else if (entry.savedAt > merged[same->second].entry.savedAt) {
            Candidate &kept = merged[same->second];
            // Carried on from copy to copy: if a document saved at 9:00 meets backup copies of
            // 10:00 and 11:00, the second still counts as replacing a saved one.
            const bool replacesSaved = kept.replacesSaved || !kept.fromBackup;
            kept = {entry, true, replacesSaved};
        }
    }
    plan.newer = int(std::count_if(merged.begin(), merged.end(), [](const Candidate &c) { return c.fromBackup; }));
    // Newest first; the list as it was keeps its order among equal times.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const Candidate &a, const Candidate &b) { return a.entry.savedAt > b.entry.savedAt; });
    // A limit below zero counts as zero, and everything is left out.
    const std::size_t kept = std::min(merged.size(), std::size_t(std::max(limit, 0)));
    plan.leftOut = int(merged.size() - kept);
    for (std::size_t i = 0; i < kept; ++i) {
        if (merged[i].fromBackup)
            ++plan.added;
        // The number is read before the entry is moved into the list.
        if (merged[i].replacesSaved)
            plan.replaced.push_back(merged[i].entry.data.invoiceNumber);
        plan.list.push_back(std::move(merged[i].entry));
    }
    return plan;
}

} // namespace fennick
