// Recurring invoices: the dates of the repeats, which are due, and a
// repeat's draft with its period filled in.
#include "core/Recurrence.h"
#include "TestClock.h"
#include "core/FixedClock.h"
#include "core/IsoDate.h"

#include <gtest/gtest.h>

using namespace fennick;

namespace {
// The parse result is dereferenced without a check, so callers must pass a well-formed ISO date.
CalendarDate day(const char *iso)
{
    return *parseIsoDate(iso);
}
} // namespace

TEST(Recurrence, RepeatsKeepTheStartsDayOrTheMonthsLast)
{
    struct Case
    {
        const char *start;
        Recurrence recurrence;
        // Counts repeats from the start date: 0 would be the start itself, 1 the first repeat.
        int k;
        const char *date;
    };
    // Dates are worked out from the start, not from the repeat before: 31 January clamps to 28
    // February for k = 1, yet k = 2 is back on 31 March. The step is every times k, so 12 months
    // with k = 2 lands two years on.
    const Case cases[] = {
        {"2026-01-31", {}, 1, "2026-02-28"},
        {"2026-01-31", {}, 2, "2026-03-31"},
        {"2026-01-31", {}, 3, "2026-04-30"},
        {"2028-01-31", {}, 1, "2028-02-29"},
        {"2026-01-30", {.every = 12}, 2, "2028-01-30"},
        {"2025-11-15", {.every = 3}, 1, "2026-02-15"},
        {"2026-01-31", {.unit = RepeatUnit::week, .every = 2}, 1, "2026-02-14"},
        {"2026-12-28", {.unit = RepeatUnit::week}, 1, "2027-01-04"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatIsoDate(occurrenceDate(day(c.start), c.recurrence, c.k)), c.date) << c.start << " " << c.k;
}

TEST(Recurrence, DueRepeatsStopAtTodayTheEndAndTheCount)
{
    const CalendarDate start = day("2026-01-31");
    // The start itself is not listed, and the first repeat is due on its own day, 28 February, not
    // the day before.
    EXPECT_EQ(dueOccurrences({}, start, 0, day("2026-02-27")), std::vector<int>{});
    EXPECT_EQ(dueOccurrences({}, start, 0, day("2026-02-28")), std::vector<int>{1});
    EXPECT_EQ(dueOccurrences({}, start, 0, day("2026-05-01")), (std::vector<int>{1, 2, 3}));
    // The third argument is the last repeat already made, so listing resumes with the one after
    // it.
    EXPECT_EQ(dueOccurrences({}, start, 2, day("2026-05-01")), std::vector<int>{3}) << "two made already";
    EXPECT_EQ(dueOccurrences({.count = 2}, start, 0, day("2026-12-31")), (std::vector<int>{1, 2}));
    // The second repeat falls on 31 March, one day past the end date.
    EXPECT_EQ(dueOccurrences({.endDate = "2026-03-30"}, start, 0, day("2026-12-31")), std::vector<int>{1});
    for (const Recurrence bad : {Recurrence{.every = 0}, Recurrence{.every = 121}, Recurrence{.count = 0},
                                 Recurrence{.endDate = "31.03.2026"}}) {
        EXPECT_FALSE(recurrenceProblem(bad).empty());
        EXPECT_TRUE(dueOccurrences(bad, start, 0, day("2026-12-31")).empty());
    }
}

TEST(Recurrence, ADraftIsDatedForItsRepeatWithItsPeriodInTheDocumentsLanguage)
{
    const FixedClock clock(test::pinnedNow());
    InvoiceDocument issued;
    issued.invoiceNumber = "INV-0007";
    issued.issueDate = "2026-01-31";
    issued.dueDate = "2026-02-14";
    issued.servicePeriodStart = "2026-01-01";
    issued.servicePeriodEnd = "2026-01-31";
    issued.paymentReference = "INV-0007";
    issued.notes = "Retainer for {period}.";
    issued.items = {LineItem{.description = "Support {month} {year}", .qty = 1, .rate = 500}};

    // The due date keeps its distance from the issue date: 14 days after 31 January becomes 14
    // days after 31 March. The service period moves on by two months, its end staying on the
    // month's last day.
    const InvoiceDocument march = recurringDraft(issued, {}, 2, clock);
    EXPECT_EQ(march.issueDate, "2026-03-31");
    EXPECT_EQ(march.dueDate, "2026-04-14");
    EXPECT_EQ(march.servicePeriodStart, "2026-03-01");
    EXPECT_EQ(march.servicePeriodEnd, "2026-03-31");
    EXPECT_EQ(march.paymentReference, "");
    EXPECT_EQ(march.items[0].description, "Support March 2026");
    EXPECT_EQ(march.notes, "Retainer for March 2026.") << "a whole month is named as one";
    EXPECT_EQ(march.items[0].rate, 500);
    // Without a service period, the period runs to the day before the next repeat.
    issued.servicePeriodStart.clear();
    issued.servicePeriodEnd.clear();
    // Repeat 2 falls on 31 March and repeat 3 on 30 April, so the period ends on 29 April. It is
    // no whole calendar month and is written as two dates.
    EXPECT_EQ(recurringDraft(issued, {}, 2, clock).notes, "Retainer for 31 Mar 2026 \u2013 29 Apr 2026.");

    issued.documentLanguage = "de";
    // From 1 January the first repeat covers 1 to 28 February, a whole month again, so {period}
    // gives its German name.
    issued.issueDate = "2026-01-01";
    const InvoiceDocument february = recurringDraft(issued, {}, 1, clock);
    EXPECT_EQ(february.items[0].description, "Support Februar 2026");
    EXPECT_EQ(february.notes, "Retainer for Februar 2026.");
    EXPECT_EQ(fillPeriodPlaceholders("{month}", day("2026-05-01"), day("2026-05-31"), "fr"), "mai");
}
