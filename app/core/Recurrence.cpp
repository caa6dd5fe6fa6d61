/*
 * Works out the dates on which an issued invoice repeats and builds the draft for one repeat.
 * Dates are counted from the first invoice rather than from the repeat before, so the shortening
 * to a short month's last day never carries over into later months. A caller asks dueOccurrences
 * for the numbers that are due, then passes a number to recurringDraft, which moves the dates
 * first and fills the text placeholders from the moved period afterwards. Nothing is remembered
 * between calls: how many repeats exist and what day it is come in as arguments.
 */
#include "Recurrence.h"

#include "Clock.h"
#include "DocumentJson.h"
#include "IcuDataSource.h"
#include "IsoDate.h"

#include <unicode/udat.h>
#include <unicode/ustring.h>

#include <algorithm>

namespace fennick {

namespace {
// The month must be 1 to 12, since it indexes the table directly.
int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

CalendarDate plusMonths(const CalendarDate &date, int months)
{
    // Months are counted from year 0 so that the division carries into the year. 31 January 2024
    // plus 1 gives 24289, which is year 2024, remainder 1, so February; the day is then cut from
    // 31 to 29.
    const int index = date.year * 12 + (date.month - 1) + months;
    CalendarDate moved{index / 12, index % 12 + 1, 1};
    moved.day = std::min(date.day, daysInMonth(moved.year, moved.month));
    return moved;
}

CalendarDate moved(const CalendarDate &date, const Recurrence &recurrence, int k)
{
    // Weeks are plain day steps and need no cut at the month's end.
    return recurrence.unit == RepeatUnit::week ? date.plusDays(7 * recurrence.every * k)
                                               : plusMonths(date, recurrence.every * k);
}

// An ICU date pattern ("LLLL", "y") of a day in a document language.
std::string formatted(const CalendarDate &date, std::string_view language, const char16_t *pattern)
{
    // Without ICU's data a placeholder shows the ISO date; the exception does not stop the draft.
    try {
        IcuDataSource::ensure();
    } catch (const std::exception &) {
        return formatIsoDate(date);
    }
    // The calendar is pinned because some locales default to another one, such as Thai with its
    // Buddhist years.
    const std::string locale =
        std::string(language.empty() ? std::string_view("en") : language) + "@calendar=gregorian";
    // The instant formatted below is midnight UTC of the day; a zone west of UTC would print the
    // day before.
    static const UChar utc[] = {'U', 'T', 'C', 0};
    UErrorCode status = U_ZERO_ERROR;
    UDateFormat *format = udat_open(UDAT_PATTERN, UDAT_PATTERN, locale.c_str(), utc, -1,
                                    reinterpret_cast<const UChar *>(pattern), -1, &status);
    if (U_FAILURE(status))
        return formatIsoDate(date);
    UChar out[128];
    const int32_t length = udat_format(format, double(date.toDays()) * 86400000.0, out, 128, nullptr, &status);
    udat_close(format);
    char utf8[512];
    int32_t written = 0;
    // ICU calls do nothing once status holds a failure, so the check below also covers
    // udat_format, including a text too long for out. 128 UTF-16 units need at most 384 bytes,
    // which fit in utf8.
    u_strToUTF8(utf8, sizeof utf8, &written, out, length, &status);
    if (U_FAILURE(status))
        return formatIsoDate(date);
    return std::string(utf8, std::size_t(written));
}

void replaceAll(std::string &text, std::string_view token, const std::string &value)
{
    // The search resumes behind the inserted value, so a value that contains the token cannot loop
    // for ever.
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value);
}

void moveDate(std::string &text, const Recurrence &recurrence, int k)
{
    // Text that does not parse as a date stays as it is.
    if (const auto date = parseIsoDate(text))
        text = formatIsoDate(moved(date->normalised(), recurrence, k));
}
} // namespace

std::string_view repeatUnitText(RepeatUnit unit)
{
    return unit == RepeatUnit::week ? "week" : "month";
}

std::optional<RepeatUnit> repeatUnitFromText(std::string_view text)
{
    if (text == "week")
        return RepeatUnit::week;
    if (text == "month")
        return RepeatUnit::month;
    return std::nullopt;
}

std::string recurrenceProblem(const Recurrence &recurrence)
{
    if (recurrence.every < 1 || recurrence.every > Recurrence::maxEvery)
        return "repeats every 1 to 120 weeks or months";
    if (recurrence.count && (*recurrence.count < 1 || *recurrence.count > Recurrence::maxCount))
        return "repeats 1 to 1200 times";
    // An empty end date is valid and means that the recurrence has no end.
    if (!recurrence.endDate.empty() && (recurrence.endDate.size() != 10 || !parseIsoDate(recurrence.endDate)))
        return "the end is a date YYYY-MM-DD";
    return {};
}

CalendarDate occurrenceDate(const CalendarDate &start, const Recurrence &recurrence, int k)
{
    return moved(start, recurrence, k);
}

std::vector<int> dueOccurrences(const Recurrence &recurrence, const CalendarDate &start, int made,
                                const CalendarDate &today)
{
    std::vector<int> due;
    // Besides refusing bad input, this guarantees a step of at least 1, so the dates below rise
    // with k.
    if (!recurrenceProblem(recurrence).empty())
        return due;
    const auto end = parseIsoDate(recurrence.endDate);
    // Without a count the numbering still stops at 1200, which bounds the loop.
    const int last = recurrence.count.value_or(Recurrence::maxCount);
    for (int k = std::max(made, 0) + 1; k <= last; ++k) {
        const CalendarDate date = occurrenceDate(start, recurrence, k);
        // Later repeats fall later still, so the first one out of range ends the search. Monthly
        // from 31 January 2024 with 1 made and today 30 April: k = 2 (31 March) and k = 3 (30
        // April) are due, k = 4 (31 May) stops.
        if (date > today || (end && date > end->normalised()))
            break;
        due.push_back(k);
    }
    return due;
}

std::string fillPeriodPlaceholders(std::string_view text, const CalendarDate &from, const CalendarDate &until,
                                   std::string_view language)
{
    std::string filled(text);
    // Text without a brace skips the ICU formatting altogether.
    if (filled.find('{') == std::string::npos)
        return filled;
    replaceAll(filled, "{month}", formatted(from, language, u"LLLL"));
    replaceAll(filled, "{year}", formatted(from, language, u"y"));
    // A period that is exactly one calendar month reads "February 2024"; any other is written as a
    // range, "15 Jan 2024 – 14 Feb 2024".
    const bool wholeMonth = from.day == 1 && until.day == daysInMonth(until.year, until.month) &&
                            from.year == until.year && from.month == until.month;
    replaceAll(filled, "{period}",
               wholeMonth
                   ? formatted(from, language, u"LLLL y")
                   : formatted(from, language, u"d MMM y") + " \u2013 " + formatted(until, language, u"d MMM y"));
    return filled;
}

InvoiceDocument recurringDraft(const InvoiceDocument &issued, const Recurrence &recurrence, int k, const Clock &clock)
{
    InvoiceDocument draft = normalisedCopy(issued, clock);
    const auto start = parseIsoDate(issued.issueDate);
    // An issue date that cannot be read is replaced by today, so the repeats then count from the
    // day of the call.
    const CalendarDate first = start ? start->normalised() : localDate(clock.now());
    const CalendarDate date = occurrenceDate(first, recurrence, k);
    const auto due = parseIsoDate(issued.dueDate);
    // The payment term is measured on the first invoice: issued 1 March and due 31 March gives 30
    // days for this repeat too. A due date before the issue date counts as 0 days, an unreadable
    // one as 14.
    const std::int64_t terms = due ? std::max<std::int64_t>(0, due->toDays() - first.toDays()) : 14;
    draft.issueDate = formatIsoDate(date);
    draft.dueDate = formatIsoDate(date.plusDays(int(terms)));
    moveDate(draft.deliveryDate, recurrence, k);
    moveDate(draft.servicePeriodStart, recurrence, k);
    moveDate(draft.servicePeriodEnd, recurrence, k);
    // The reference named the first invoice; each repeat is paid under its own.
    draft.paymentReference.clear();
    // The period is the service period where the invoice states one, else
    // from this repeat to the day before the next.
    CalendarDate from = date;
    CalendarDate until = occurrenceDate(first, recurrence, k + 1).plusDays(-1);
    // Read from the draft, not from issued, so these are the dates already moved by moveDate. Both
    // must be readable, or the period computed from the repeat dates stands.
    const auto periodStart = parseIsoDate(draft.servicePeriodStart);
    const auto periodEnd = parseIsoDate(draft.servicePeriodEnd);
    if (periodStart && periodEnd) {
        from = periodStart->normalised();
        until = periodEnd->normalised();
    }
    for (LineItem &row : draft.items)
        row.description = fillPeriodPlaceholders(row.description, from, until, draft.documentLanguage);
    draft.notes = fillPeriodPlaceholders(draft.notes, from, until, draft.documentLanguage);
    return draft;
}

} // namespace fennick
