/*
 * Gives out document numbers from a pattern and checks the numbers already given. parsePattern
 * turns the pattern into tokens, which then serve both ways: matchCount reads the count out of an
 * existing number, and numberFor writes a number from a date and a count. nextNumberInRange uses
 * both to find the next free number, while findingsInRange sorts the counts it has read and
 * compares neighbours. Nothing is kept between calls, so the pattern is parsed again in each one
 * that takes it.
 */
#include "NumberRange.h"

#include "IsoDate.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>

namespace fennick {

namespace {
constexpr std::size_t maxPatternLength = 60;
// Nine digits, the same limit that matchCount sets: a number with a ten-digit count would no
// longer be recognised as part of its range.
constexpr long long maxCount = 999'999'999;

// A default Token is an empty literal, and parsePattern relies on that when it starts a new run of
// literal text with push_back({}).
struct Token
{
    enum class Kind
    {
        literal,
        year4,
        year2,
        month,
        seq
    } kind = Kind::literal;
    std::string text; // a literal's text
    int width = 0;    // digits: 4, 2, 2, or seq's least width
};

// The pattern as tokens, or the problem with it.
struct Parsed
{
    // May hold only the part read before a problem was met, so callers test `problem` before they
    // use the tokens.
    std::vector<Token> tokens;
    std::string problem;
};

// Reads from left to right and stops at the first fault in the braces; the number of counts is
// judged only at the end. "RE-{YYYY}-{seq:4}" becomes the literal "RE-", a year of width 4, the
// literal "-" and a count of width 4. An empty pattern fails for want of a {seq:N}.
Parsed parsePattern(std::string_view pattern)
{
    Parsed parsed;
    if (pattern.size() > maxPatternLength) {
        parsed.problem = "a pattern has at most 60 characters";
        return parsed;
    }
    int seqCount = 0;
    std::size_t i = 0;
    while (i < pattern.size()) {
        if (pattern[i] == '}') {
            parsed.problem = "a closing brace without an opening one";
            return parsed;
        }
        if (pattern[i] != '{') {
            // Neighbouring characters join one literal, so two literal tokens never stand side by
            // side.
            if (parsed.tokens.empty() || parsed.tokens.back().kind != Token::Kind::literal)
                parsed.tokens.push_back({});
            parsed.tokens.back().text += pattern[i++];
            continue;
        }
        const std::size_t close = pattern.find('}', i);
        if (close == std::string_view::npos) {
            parsed.problem = "a brace is not closed";
            return parsed;
        }
        const std::string_view name = pattern.substr(i + 1, close - i - 1);
        Token token;
        if (name == "YYYY") {
            token = {Token::Kind::year4, {}, 4};
        } else if (name == "YY") {
            token = {Token::Kind::year2, {}, 2};
        } else if (name == "MM") {
            // The size test admits a single digit after the colon, so {seq:0} and {seq:10} both
            // end up as unknown tokens.
            token = {Token::Kind::month, {}, 2};
        } else if (name.starts_with("seq:") && name.size() == 5 && name[4] >= '1' && name[4] <= '9') {
            token = {Token::Kind::seq, {}, name[4] - '0'};
            ++seqCount;
        } else {
            parsed.problem = "unknown token {" + std::string(name) + "}";
            return parsed;
        }
        parsed.tokens.push_back(std::move(token));
        i = close + 1;
    }
    // matchCount returns a single count and lets one token vary in width, so exactly one {seq:N}
    // must be there.
    if (seqCount != 1)
        parsed.problem = seqCount == 0 ? "the pattern needs one {seq:N}" : "the pattern has more than one {seq:N}";
    return parsed;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The width is a minimum and nothing is cut off: at width 4, 7 gives "0007" and 12345 stays
// "12345". A range thus runs on past 9999 without repeating a number.
std::string padded(long long value, int width)
{
    std::string digits = std::to_string(value);
    if (int(digits.size()) < width)
        digits.insert(0, std::size_t(width) - digits.size(), '0');
    return digits;
}

// The count of `number` if it fits the tokens. The date tokens take exactly
// their width of digits; the count takes at least its width, and as many
// more as the number has before the next literal. Since at most one token
// is of variable width and the literals are fixed, a left-to-right match
// with the count taking every digit it can is exact.
std::optional<long long> matchCount(const std::vector<Token> &tokens, std::string_view number)
{
    std::size_t at = 0;
    std::optional<long long> count;
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        const Token &token = tokens[t];
        if (token.kind == Token::Kind::literal) {
            // `at` moves only over text that has matched, so it never passes the end of the number
            // and substr cannot throw. At the very end substr gives "", which differs from any
            // literal.
            if (number.substr(at, token.text.size()) != token.text)
                return std::nullopt;
            at += token.text.size();
            continue;
        }
        std::size_t end = at;
        if (token.kind == Token::Kind::seq) {
            // The digits that the tokens after it need stay theirs.
            std::size_t reserved = 0;
            for (std::size_t u = t + 1; u < tokens.size() && tokens[u].kind != Token::Kind::literal; ++u)
                reserved += std::size_t(tokens[u].width);
            while (end < number.size() && isDigit(number[end]))
                ++end;
            // With "{seq:3}{MM}" and "01203" the run has 5 digits and 2 are reserved, so the count
            // is read from "012" as 12 and "03" is left for the month.
            if (end - at < reserved)
                return std::nullopt;
            end -= reserved;
            if (end - at < std::size_t(token.width) || end - at > 9)
                return std::nullopt;
            // The span holds one to nine ASCII digits by now, so from_chars can neither fail nor
            // overflow and its result needs no check.
            long long value = 0;
            std::from_chars(number.data() + at, number.data() + end, value);
            count = value;
        } else {
            while (end < number.size() && end - at < std::size_t(token.width) && isDigit(number[end]))
                ++end;
            // Date tokens are matched by their width alone: their value is not compared with the
            // issue date, and a month of "13" fits too.
            if (end - at != std::size_t(token.width))
                return std::nullopt;
        }
        at = end;
    }
    // Text left over after the last token means that the number does not belong to the pattern.
    if (at != number.size())
        return std::nullopt;
    return count;
}

bool samePeriod(NumberReset reset, const CalendarDate &a, const CalendarDate &b)
{
    switch (reset) {
    case NumberReset::never:
        return true;
    case NumberReset::yearly:
        return a.year == b.year;
    // The year counts as well, so March 2025 and March 2026 are different periods.
    case NumberReset::monthly:
        return a.year == b.year && a.month == b.month;
    }
    return true;
}

std::string numberFor(const std::vector<Token> &tokens, const CalendarDate &date, long long count)
{
    std::string number;
    for (const Token &token : tokens) {
        switch (token.kind) {
        case Token::Kind::literal:
            number += token.text;
            break;
        case Token::Kind::year4:
            number += padded(date.year, 4);
            break;
        case Token::Kind::year2:
            number += padded(date.year % 100, 2);
            break;
        case Token::Kind::month:
            number += padded(date.month, 2);
            break;
        case Token::Kind::seq:
            number += padded(count, token.width);
            break;
        }
    }
    return number;
}
} // namespace

std::string_view resetText(NumberReset reset)
{
    switch (reset) {
    case NumberReset::yearly:
        return "yearly";
    case NumberReset::monthly:
        return "monthly";
    case NumberReset::never:
        break;
    }
    // `never` and any value outside the enumeration end here, in line with samePeriod, which
    // treats both as one endless period.
    return "never";
}

// The match is exact and case-sensitive: "Yearly" gives none.
std::optional<NumberReset> resetFromText(std::string_view text)
{
    if (text == "never")
        return NumberReset::never;
    if (text == "yearly")
        return NumberReset::yearly;
    if (text == "monthly")
        return NumberReset::monthly;
    return std::nullopt;
}

std::string numberPatternProblem(std::string_view pattern)
{
    return parsePattern(pattern).problem;
}

// A faulty pattern and a number that does not fit both give none; numberPatternProblem tells the
// two apart.
std::optional<long long> countInRange(std::string_view pattern, std::string_view number)
{
    const Parsed parsed = parsePattern(pattern);
    if (!parsed.problem.empty())
        return std::nullopt;
    return matchCount(parsed.tokens, number);
}

std::optional<std::string> nextNumberInRange(const NumberRange &range, const std::vector<NumberedDocument> &taken,
                                             const CalendarDate &date)
{
    const Parsed parsed = parsePattern(range.pattern);
    if (!parsed.problem.empty())
        return std::nullopt;
    // Starting from 0 makes 1 the first count of an empty range or a new period.
    long long highest = 0;
    for (const NumberedDocument &document : taken) {
        const std::optional<long long> count = matchCount(parsed.tokens, document.number);
        if (!count)
            continue;
        // A document without a readable date counts in every period: its
        // number may not be given twice.
        const std::optional<CalendarDate> issued = parseIsoDate(document.issueDate);
        // Only the stored issue dates go through normalised(); `date` is compared, and later
        // written into the number, just as the caller passes it.
        if (issued && !samePeriod(range.reset, issued->normalised(), date))
            continue;
        highest = std::max(highest, *count);
    }
    // A range that starts again without a date in its pattern would give a
    // number of an earlier period: counting on past it keeps numbers unique.
    std::unordered_set<std::string_view> numbers;
    // Every taken number goes in, also those of other periods or patterns. The set holds views
    // into `taken`, which outlives it.
    for (const NumberedDocument &document : taken)
        numbers.insert(document.number);
    // With "A{seq:3}", a yearly reset and A001 to A003 from last year, `highest` is 0, the first
    // three tries are taken and A004 is returned. Each count gives a different text, so at most
    // one try more than there are taken numbers is needed.
    for (long long count = highest + 1; count <= maxCount; ++count) {
        std::string number = numberFor(parsed.tokens, date, count);
        if (!numbers.contains(number))
            return number;
    }
    return std::nullopt;
}

RangeFindings findingsInRange(const NumberRange &range, const std::vector<NumberedDocument> &issued)
{
    RangeFindings findings;
    const Parsed parsed = parsePattern(range.pattern);
    if (!parsed.problem.empty())
        return findings;
    struct Counted
    {
        int period; // year * 100 + month, as far as the range resets
        long long count;
        // Points into `issued`, which stays unchanged for the whole call, so sorting moves no
        // strings.
        const std::string *number;
    };
    std::vector<Counted> counted;
    for (const NumberedDocument &document : issued) {
        const auto count = matchCount(parsed.tokens, document.number);
        if (!count)
            continue;
        const auto date = parseIsoDate(document.issueDate);
        const CalendarDate day = date ? date->normalised() : CalendarDate{};
        // A date in March 2025 gives 202500 for a yearly range and 202503 for a monthly one.
        // Documents without a readable date share the period of a default CalendarDate, whereas
        // nextNumberInRange counts them in every period.
        const int period = range.reset == NumberReset::never    ? 0
                           : range.reset == NumberReset::yearly ? day.year * 100
                                                                : day.year * 100 + day.month;
        counted.push_back({period, *count, &document.number});
    }
    // The order makes neighbours of consecutive counts in a period. The text breaks ties because
    // different numbers can have the same count: "012" and "0012" both read as 12 under {seq:3}.
    std::sort(counted.begin(), counted.end(), [](const Counted &a, const Counted &b) {
        return a.period != b.period ? a.period < b.period
               : a.count != b.count ? a.count < b.count
                                    : *a.number < *b.number;
    });
    for (std::size_t i = 1; i < counted.size(); ++i) {
        const Counted &before = counted[i - 1];
        const Counted &after = counted[i];
        if (*before.number == *after.number) {
            // Equal numbers follow one another, so comparing with the last entry is enough to list
            // a number given three times only once.
            if (findings.duplicates.empty() || findings.duplicates.back() != *after.number)
                findings.duplicates.push_back(*after.number);
        } else if (before.period == after.period && after.count > before.count + 1) {
            // One entry covers the whole hole: counts 3 and 7 give one pair, not three. A period
            // whose first count is above 1 reports no gap before it, as there is no earlier number
            // to pair it with.
            findings.gaps.emplace_back(*before.number, *after.number);
        }
    }
    return findings;
}

} // namespace fennick
