#pragma once

#include "core/InvoiceDocument.h"
#include "core/JsonText.h"
#include "core/LocalDateTime.h"

#include <optional>
#include <string>
#include <string_view>

namespace fennick {

class Clock;

// One document of the saved list: its id, when it was last saved, its total
// at that save (for the list's display) and a normalised copy of it.
struct HistoryEntry
{
    std::string id;
    LocalDateTime savedAt;
    std::optional<double> total;
    InvoiceDocument data;

    friend bool operator==(const HistoryEntry &, const HistoryEntry &) = default;
};

// {"id", "savedAt" (local time, ISO 8601 with milliseconds, microseconds only
// when they are not zero), "total" (or null), "data"}.
Json historyEntryToJson(const HistoryEntry &entry);
// Nothing for an element that is not an object, has no string "id" or no
// object "data"; everything else reads leniently.
std::optional<HistoryEntry> historyEntryFromJson(const Json &element, const Clock &clock);

// "2025-03-15T09:30:05.123" or "2025-03-15T09:30:05.123456".
std::string localIsoTimestamp(const LocalDateTime &at);
// An ISO 8601 date or date-time: a date alone, or with a time after "T" or a
// space, seconds and fractions optional, "Z" or an offset optional (local
// time without either; with one, turned into local time). Years 0001-9999;
// 24:00 and a 60th second carry into the next day and minute. Nothing when
// the text is not one.
std::optional<LocalDateTime> parseIsoTimestamp(std::string_view text);

} // namespace fennick
