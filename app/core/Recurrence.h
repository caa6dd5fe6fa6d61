#pragma once

#include "CalendarDate.h"
#include "InvoiceDocument.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fennick {

class Clock;

enum class RepeatUnit
{
    week,
    month
};

std::string_view repeatUnitText(RepeatUnit unit);
std::optional<RepeatUnit> repeatUnitFromText(std::string_view text);

// How an issued invoice repeats: every `every` weeks or months from its
// issue date, until an end date or a number of repeats, or for ever.
struct Recurrence
{
    static constexpr int maxEvery = 120;
    static constexpr int maxCount = 1200;

    RepeatUnit unit = RepeatUnit::month;
    int every = 1;
    std::string endDate;      // YYYY-MM-DD, the last day a repeat may fall on; "" for none
    std::optional<int> count; // repeats after the first invoice; none for no limit

    friend bool operator==(const Recurrence &, const Recurrence &) = default;
};

// Why a recurrence cannot be used ("" when it can).
std::string recurrenceProblem(const Recurrence &recurrence);

// The date of repeat k (from 1) of an invoice issued on `start`. Months are
// counted from the start, so a day the month lacks falls on its last day
// (31 January: 28 February, 31 March) and the next month has its own again.
CalendarDate occurrenceDate(const CalendarDate &start, const Recurrence &recurrence, int k);

// The repeats after the first `made` that fall on or before `today` and
// within the end date and count, in order.
std::vector<int> dueOccurrences(const Recurrence &recurrence, const CalendarDate &start, int made,
                                const CalendarDate &today);

// Repeat k of an issued invoice, as a draft: issued on the repeat's date and
// due after the same number of days, its dates of supply and service period
// moved on by as many weeks or months, and {month}, {year} and {period} in
// the rows' descriptions and the notes filled in for the repeat's period
// in the document's language. The number is left to the caller.
InvoiceDocument recurringDraft(const InvoiceDocument &issued, const Recurrence &recurrence, int k, const Clock &clock);

// {month}, {year} and {period} in a text for the period from `from` to
// `until` (both included) in a document language ("" or "en": English).
std::string fillPeriodPlaceholders(std::string_view text, const CalendarDate &from, const CalendarDate &until,
                                   std::string_view language);

} // namespace fennick
