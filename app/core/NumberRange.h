#pragma once

#include "CalendarDate.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fennick {

// When a range's count starts again at 1.
enum class NumberReset
{
    never,
    yearly,
    monthly
};

std::string_view resetText(NumberReset reset);
std::optional<NumberReset> resetFromText(std::string_view text);

// A pattern of document numbers for one kind, such as "RE-{YYYY}-{seq:4}":
// literal text, the issue date's {YYYY}, {YY} and {MM}, and exactly one
// {seq:N}, the count written with at least N digits (1 to 9).
struct NumberRange
{
    std::string pattern;
    NumberReset reset = NumberReset::never;

    friend bool operator==(const NumberRange &, const NumberRange &) = default;
};

// Why a pattern cannot number anything ("" when it can): no or several
// {seq:N}, an unknown token, a brace left open, N out of 1..9, a pattern
// longer than 60 characters.
std::string numberPatternProblem(std::string_view pattern);

// A document of the range's kind that has its number already.
struct NumberedDocument
{
    std::string number;
    std::string issueDate; // YYYY-MM-DD
};

// The number of a document issued on `date`: the highest count among the
// numbers that fit the pattern (in the date's year or month when the range
// resets, by their issue dates), plus one. Gaps are not filled; numbers
// that do not fit the pattern are not counted. None for a pattern with a
// problem, or when the count would pass 999,999,999.
std::optional<std::string> nextNumberInRange(const NumberRange &range, const std::vector<NumberedDocument> &taken,
                                             const CalendarDate &date);

// What is amiss among the numbers of a range: counts skipped within a period
// (each gap as the numbers on either side of it) and numbers given twice.
struct RangeFindings
{
    std::vector<std::pair<std::string, std::string>> gaps;
    std::vector<std::string> duplicates;

    bool empty() const { return gaps.empty() && duplicates.empty(); }
};
RangeFindings findingsInRange(const NumberRange &range, const std::vector<NumberedDocument> &issued);

// The count a number has in the range, or none when it does not fit the pattern.
std::optional<long long> countInRange(std::string_view pattern, std::string_view number);

} // namespace fennick
