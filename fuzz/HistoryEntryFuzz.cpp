// Arbitrary bytes as the stored saved list: reading never crashes, and every
// entry read (its date above all) comes back the same through its stored form.
#include "core/FixedClock.h"
#include "workspace/HistoryEntry.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace fennick;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const FixedClock clock(std::chrono::system_clock::time_point(std::chrono::seconds(1'750'000'000)));
    const auto parsed = parseJsonText(std::string_view(reinterpret_cast<const char *>(data), size));
    if (!parsed || !parsed->is_array())
        return 0;
    for (const Json &element : *parsed) {
        const auto entry = historyEntryFromJson(element, clock);
        if (!entry)
            continue;
        const std::string stamp = localIsoTimestamp(entry->savedAt);
        const auto again = parseIsoTimestamp(stamp);
        if (!again || !(*again == entry->savedAt))
            std::abort(); // every date read must be written so that it reads back
        const auto stored = historyEntryFromJson(*parseJsonText(toJsonText(historyEntryToJson(*entry))), clock);
        if (!stored || !(*stored == *entry))
            std::abort();
    }
    return 0;
}
