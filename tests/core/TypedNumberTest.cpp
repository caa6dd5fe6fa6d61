// Typed numbers: read by the language's marks, both marks where only one
// reading is possible, and a problem instead of a cut or clamped value.
#include "core/TypedNumber.h"

#include <gtest/gtest.h>

using namespace fennick;

namespace {
// The decimal mark comes first, the grouping mark second. French groups with a narrow no-break
// space, so a dot is neither of its marks.
const NumberMarks english{".", ","};
const NumberMarks german{",", "."};
const NumberMarks french{",", "\u202f"};

struct Case
{
    const char *text;
    const NumberMarks *marks;
    double value;
    // Cases with a problem expect the value 0, so no partly read or clamped number gets through
    // beside it.
    TypedNumber::Problem problem = TypedNumber::Problem::none;
};
} // namespace

TEST(TypedNumberTest, ReadsByTheLanguagesMarks)
{
    using P = TypedNumber::Problem;
    // The language decides only where both readings are possible: one mark before exactly three
    // digits, so "1,800" is 1800 in English and 1.8 in German. Otherwise the form decides. In
    // "1.800,00" the last mark is the decimal one, in "12,5" the comma cannot group, and in
    // "1,800,000" the repeated mark cannot be decimal. A dot in French "1.800" has no rule to
    // settle it and is refused.
    const Case cases[] = {
        {"", &english, 0},
        {"  42 ", &english, 42},
        {"1,800", &english, 1800},
        {"1,800", &german, 1.8},
        {"1.800", &english, 1.8},
        {"1.800", &german, 1800},
        {"1.800,00", &english, 1800},
        {"1,800.00", &german, 1800},
        {"2.400,50", &german, 2400.5},
        {"12,5", &english, 12.5},
        {"1,5", &english, 1.5},
        {"1.5", &german, 1.5},
        {"1 800", &english, 1800},
        {"1\u202f800,50", &french, 1800.5},
        {"1\u00a0800", &german, 1800},
        {"1,800,000", &german, 1800000},
        {"18,00,000.50", &english, 1800000.5},
        {"1'800.25", &english, 1800.25},
        {".5", &english, 0.5},
        {"5,", &german, 5},
        {"+3", &english, 3},
        {"-0", &english, 0},
        {"\u0661\u0662\u066b\u0665", &english, 12.5}, // Arabic digits and decimal separator
        {"1.800", &french, 0, P::notANumber},         // French groups with neither: 1.8 or 1800
        {"1,8,00", &english, 0, P::notANumber},
        {"1,80", &german, 1.8},
        {"1.2.5", &english, 0, P::notANumber},
        {"1.800.5", &german, 0, P::notANumber},
        {"1,800.5,0", &english, 0, P::notANumber},
        {"3 pcs", &english, 0, P::notANumber},
        {"2e12", &english, 0, P::notANumber},
        {"Infinity", &english, 0, P::notANumber},
        {"1,,800", &english, 0, P::notANumber},
        {",", &english, 0, P::notANumber},
        {"-", &english, 0, P::notANumber},
        {"5-", &english, 0, P::notANumber},
        {"\xff", &english, 0, P::notANumber},
        {"-1", &english, 0, P::negative},
        {"\u22121,5", &german, 0, P::negative},
        {"99999999999", &english, 0, P::tooLarge},
        {"10000000.01", &english, 0, P::tooLarge},
        {"10,000,000", &english, 10000000},
        {"999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
         "999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
         "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999",
         &english, 0, P::tooLarge},
    };
    for (const Case &c : cases) {
        // The limit is inclusive: 10,000,000 is accepted and 10000000.01 is too large.
        const TypedNumber read = readTypedNumber(c.text, *c.marks, 10000000);
        EXPECT_EQ(read.problem, c.problem) << c.text;
        // Compared exactly, and also for the cases with a problem, which must leave 0.
        EXPECT_EQ(read.value, c.value) << c.text;
    }
}
