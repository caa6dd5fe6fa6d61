/*
 * Checks reading and printing of numbers through tables of inputs and expected results. Parsing
 * and clamped reading are tested on text and JSON values, printing and rounding on doubles, and
 * incrementing on digit strings that are not converted to a number. The tests share no state, so
 * each can run alone.
 */
#include "core/NumberText.h"
#include "core/DocumentJson.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace fennick;

// The parse takes the longest numeric prefix and ignores the rest, so "1,250" gives 1 and "2e+"
// falls back to 2 because its exponent has no digits. Too large becomes infinity and too small
// becomes 0.
TEST(NumberText, ParsesTheLeadingNumberLikeParseFloat)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const std::pair<const char *, double> cases[] = {
        {"12.5 kg", 12.5},
        {"1,250", 1},
        {"5.", 5},
        {".5", 0.5},
        {"2e3", 2000},
        {"2e", 2},
        {"2e+", 2},
        {"-3.25", -3.25},
        {"+7", 7},
        {"  \t\n42", 42},
        {"\u00a0\ufeff\u2003 8", 8},
        {"Infinity", inf},
        {"-Infinityx", -inf},
        {"1e400", inf},
        {"1e-400", 0},
        {"0.000e99999999999999", 0},
        {"007", 7},
        {"12,5", 12},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(parseNumberPrefix(text), expected) << text;
    // No prefix at all gives NaN, which needs isnan because NaN compares unequal to itself.
    // "infinity" fails here since the word is matched with its capital.
    for (const char *text : {"", "abc", ".", "-", "+.", "e5", "infinity", "\u00a0", "١٢"})
        EXPECT_TRUE(std::isnan(parseNumberPrefix(text))) << text;
}

TEST(NumberText, ReadNumberClampsAndAbsorbsEverythingElse)
{
    // Infinite values read 0 and not the limit, while a finite 250 is clamped to 100. A NaN from
    // text such as "abc" also ends as 0.
    const std::pair<Json, double> cases[] = {
        {Json(7.5), 7.5},      {Json("7.5%"), 7.5},   {Json(-3), 0},       {Json(250), 100},         {Json(true), 0},
        {Json(nullptr), 0},    {Json::array({5}), 0}, {Json::object(), 0}, {Json("abc"), 0},         {Json("-0"), 0},
        {Json("Infinity"), 0}, {Json(1e308 * 10), 0}, {Json(100), 100},    {Json("99.999"), 99.999},
    };
    for (const auto &[value, expected] : cases) {
        const double read = readNumber(value, 100);
        EXPECT_EQ(read, expected) << value.dump();
        // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign of "-0" needs its own check.
        EXPECT_FALSE(std::signbit(read)) << value.dump();
    }
}

TEST(NumberText, PrintsNumbersAsScriptsDo)
{
    const std::pair<double, const char *> cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {2400, "2400"},
        {8.5, "8.5"},
        {0.1, "0.1"},
        {1e-7, "1e-7"},
        {1.5e-7, "1.5e-7"},
        {0.000001, "0.000001"},
        {1e21, "1e+21"},
        {1.5e21, "1.5e+21"},
        {123456789012345680000.0, "123456789012345680000"},
        {-2.5, "-2.5"},
        {0.30000000000000004, "0.30000000000000004"},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(scriptNumberText(value), expected) << expected;
}

TEST(NumberText, FixedHalfUpRoundsTheExactValue)
{
    EXPECT_EQ(fixedHalfUp(12.5, 2), "12.50");
    EXPECT_EQ(fixedHalfUp(0.125, 2), "0.13"); // an exact tie rounds up
    EXPECT_EQ(fixedHalfUp(1.005, 2), "1.00"); // 1.00499999... in binary
    EXPECT_EQ(fixedHalfUp(99.999, 2), "100.00");
    EXPECT_EQ(fixedHalfUp(0, 2), "0.00");
}

TEST(NumberText, IncrementsDigitStringsOfAnyLength)
{
    EXPECT_EQ(incrementDigits("0001"), "0002");
    EXPECT_EQ(incrementDigits("0099"), "0100");
    EXPECT_EQ(incrementDigits("9999"), "10000");
    // Twenty nines do not fit in 64 bits, so the carry has to run over the characters themselves.
    EXPECT_EQ(incrementDigits(std::string(20, '9')), "1" + std::string(20, '0'));
}
