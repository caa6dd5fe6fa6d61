/*
 * Checks the date functions: strict parsing of yyyy-mm-dd, formatting, today's date and the due
 * date. The last two take a clock, which is fixed here so that results do not depend on the day of
 * the run. The due date builds on the other behaviour: it accepts carried-over days and falls back
 * to today when the text is no date.
 */
#include "core/IsoDate.h"
#include "TestClock.h"

#include <gtest/gtest.h>

using namespace fennick;

TEST(IsoDate, ParsesAndCarriesOverDaysPastTheMonthEnd)
{
    struct Case
    {
        const char *text;
        std::optional<CalendarDate> date;
    };
    // A day from 1 to 31 passes whatever the month, and the excess moves on: 30 February 2025 is
    // two days past the 28th, so 2 March. Day 32, day 0 and month 13 are refused, as are missing
    // padding, a trailing blank and full-width digits.
    const Case cases[] = {
        {"2025-03-05", CalendarDate{2025, 3, 5}},
        {"2025-04-31", CalendarDate{2025, 5, 1}},
        {"2025-02-30", CalendarDate{2025, 3, 2}},
        {"2024-02-29", CalendarDate{2024, 2, 29}},
        {"2025-12-31", CalendarDate{2025, 12, 31}},
        {"0000-01-01", CalendarDate{0, 1, 1}},
        {"2025-13-01", std::nullopt},
        {"2025-00-10", std::nullopt},
        {"2025-01-32", std::nullopt},
        {"2025-01-00", std::nullopt},
        {"2025-1-05", std::nullopt},
        {"2025-01-05 ", std::nullopt},
        {"31/12/2025", std::nullopt},
        {"", std::nullopt},
        {"２０２５-01-01", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseIsoDate(c.text), c.date) << c.text;
}

TEST(IsoDate, FormatsWithPadding)
{
    // Padding is a minimum width: year 987 gains a zero, 12345 keeps its five digits.
    EXPECT_EQ(formatIsoDate({2025, 3, 5}), "2025-03-05");
    EXPECT_EQ(formatIsoDate({987, 11, 20}), "0987-11-20");
    EXPECT_EQ(formatIsoDate({12345, 1, 1}), "12345-01-01");
}

TEST(IsoDate, TodayIsTheLocalDateNotTheUtcOne)
{
    const FixedClock clock(test::pinnedNow());
    EXPECT_EQ(todayIsoDate(clock), test::pinnedToday);
}

TEST(IsoDate, DueDateIsFourteenDaysLater)
{
    const FixedClock clock(test::pinnedNow());
    EXPECT_EQ(dueDateFor("2025-03-01", clock), "2025-03-15");
    EXPECT_EQ(dueDateFor("2025-12-25", clock), "2026-01-08");
    // Crosses a leap day: nine days to 29 February, then five into March.
    EXPECT_EQ(dueDateFor("2024-02-20", clock), "2024-03-05");
    EXPECT_EQ(dueDateFor("2025-04-31", clock), "2025-05-15"); // from the carried-over 1 May
    EXPECT_EQ(dueDateFor("not a date", clock), "2025-03-29"); // from today
}
