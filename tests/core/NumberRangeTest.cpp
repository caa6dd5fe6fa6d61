// Number ranges: the next number from the numbers a kind has issued.
#include "core/NumberRange.h"

#include <gtest/gtest.h>

using namespace fennick;

namespace {
struct NextCase
{
    const char *pattern;
    NumberReset reset;
    std::vector<NumberedDocument> taken;
    CalendarDate date;
    const char *next;
};
} // namespace

TEST(NumberRangeTest, NextNumberFollowsTheHighestIssuedInItsPeriod)
{
    const NextCase cases[] = {
        {"RE-{YYYY}-{seq:4}", NumberReset::never, {}, {2026, 3, 4}, "RE-2026-0001"},
        {"RE-{YYYY}-{seq:4}", NumberReset::never, {{"RE-2025-0042", "2025-12-30"}}, {2026, 1, 2}, "RE-2026-0043"},
        {"RE-{YYYY}-{seq:4}", NumberReset::yearly, {{"RE-2025-0042", "2025-12-30"}}, {2026, 1, 2}, "RE-2026-0001"},
        {"RE-{YYYY}-{seq:4}",
         NumberReset::yearly,
         {{"RE-2026-0001", "2026-01-02"}, {"RE-2026-0002", "2026-01-05"}},
         {2026, 2, 1},
         "RE-2026-0003"},
        // The highest beyond a gap: 0004 is missing and stays missing.
        {"RE-{YYYY}-{seq:4}",
         NumberReset::yearly,
         {{"RE-2026-0003", "2026-01-02"}, {"RE-2026-0005", "2026-01-09"}},
         {2026, 2, 1},
         "RE-2026-0006"},
        {"{YY}{MM}-{seq:3}",
         NumberReset::monthly,
         {{"2601-007", "2026-01-31"}, {"2512-010", "2025-12-01"}},
         {2026, 2, 1},
         "2602-001"},
        {"{YY}{MM}-{seq:3}", NumberReset::monthly, {{"2601-007", "2026-01-31"}}, {2026, 1, 31}, "2601-008"},
        // Numbers of another pattern (typed by hand, an older range) are not counted.
        {"RE-{YYYY}-{seq:4}",
         NumberReset::never,
         {{"INV-0099", "2026-01-02"}, {"RE-2026-12", "2026-01-02"}, {"RE-2026-0007x", "2026-01-02"}},
         {2026, 2, 1},
         "RE-2026-0001"},
        // The count outgrows its width and keeps counting.
        {"A{seq:2}", NumberReset::never, {{"A99", "2026-01-02"}}, {2026, 2, 1}, "A100"},
        {"A{seq:2}", NumberReset::never, {{"A100", "2026-01-02"}}, {2026, 2, 1}, "A101"},
        // The count followed by date digits: each keeps its width.
        {"{seq:3}{YYYY}", NumberReset::never, {{"0122026", "2026-01-02"}}, {2026, 2, 1}, "0132026"},
        // Starting again yearly without a year in the pattern would repeat last
        // year's numbers: those are passed over.
        {"RE-{seq:3}",
         NumberReset::yearly,
         {{"RE-001", "2025-03-01"}, {"RE-002", "2025-04-01"}},
         {2026, 1, 2},
         "RE-003"},
    };
    for (const NextCase &c : cases) {
        const auto next = nextNumberInRange({c.pattern, c.reset}, c.taken, c.date);
        ASSERT_TRUE(next) << c.pattern;
        EXPECT_EQ(*next, c.next) << c.pattern << " " << resetText(c.reset) << " first taken "
                                 << (c.taken.empty() ? "" : c.taken.front().number);
    }
}

TEST(NumberRangeTest, PatternsThatCannotNumberAreRefused)
{
    for (const char *pattern : {"", "RE-{YYYY}", "{seq:4}-{seq:2}", "{seq:0}", "{seq:10}", "{seq}", "{DD}-{seq:2}",
                                "RE-{seq:4", "RE}-{seq:4}"}) {
        EXPECT_FALSE(numberPatternProblem(pattern).empty()) << pattern;
        EXPECT_FALSE(nextNumberInRange({pattern, NumberReset::never}, {}, {2026, 1, 1})) << pattern;
    }
    EXPECT_FALSE(numberPatternProblem(std::string(55, 'x') + "{seq:4}").empty());
    EXPECT_EQ(numberPatternProblem("RE-{YYYY}-{seq:4}"), "");
    EXPECT_FALSE(nextNumberInRange({"{seq:9}", NumberReset::never}, {{"999999999", "2026-01-01"}}, {2026, 1, 1}));
}

TEST(NumberRangeTest, GapsWithinAPeriodAndNumbersGivenTwiceAreFound)
{
    const std::vector<NumberedDocument> issued = {
        {"RE-2025-0041", "2025-12-01"}, {"RE-2025-0042", "2025-12-30"}, {"RE-2026-0001", "2026-01-02"},
        {"RE-2026-0002", "2026-01-03"}, {"RE-2026-0005", "2026-01-09"}, {"RE-2026-0005", "2026-01-10"},
        {"INV-0007", "2026-01-10"}, // another range: not its business
    };
    const RangeFindings yearly = findingsInRange({"RE-{YYYY}-{seq:4}", NumberReset::yearly}, issued);
    EXPECT_EQ(yearly.gaps, (std::vector<std::pair<std::string, std::string>>{{"RE-2026-0002", "RE-2026-0005"}}))
        << "a new year's 0001 after 0042 is no gap";
    EXPECT_EQ(yearly.duplicates, std::vector<std::string>{"RE-2026-0005"});
    // Without a reset the counts run on across the years: 0005 to 0041 skips some.
    const RangeFindings never = findingsInRange({"RE-{YYYY}-{seq:4}", NumberReset::never}, issued);
    EXPECT_EQ(never.gaps, (std::vector<std::pair<std::string, std::string>>{{"RE-2026-0002", "RE-2026-0005"},
                                                                            {"RE-2026-0005", "RE-2025-0041"}}));
    EXPECT_TRUE(findingsInRange({"RE-{YYYY}-{seq:4}", NumberReset::yearly}, {}).empty());
}
