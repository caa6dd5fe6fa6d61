#pragma once

#include <string>
#include <string_view>

namespace fennick {

// The marks a language writes numbers with, in UTF-8: "1,800.50" in English,
// "1.800,50" in German, "1 800,50" in French.
struct NumberMarks
{
    std::string decimal = ".";
    std::string group = ",";
};

// What a text typed into a number field stands for. Unlike the stored form's
// lenient reading, nothing is cut or clamped: a text that is not wholly one
// number, or one out of range, gives a problem and no value.
struct TypedNumber
{
    enum class Problem
    {
        none,
        notANumber,
        negative,
        tooLarge,
    };
    double value = 0;
    Problem problem = Problem::none;
    bool ok() const { return problem == Problem::none; }
};

// Reads a typed number by `marks`. Both "." and "," are taken where only one
// reading is possible: the last of two different marks is the decimal one
// ("1.800,00" and "1,800.00" are 1800 everywhere), a mark that repeats groups
// ("1,800,000"), and a single mark is the language's decimal mark, or its
// group mark when three digits follow ("1,800" is 1800 in English, 1.8 in
// German; "12,5" is 12.5 in both). Blanks, apostrophes and Arabic marks
// group; Arabic-Indic digits count as digits. Empty text is 0.
TypedNumber readTypedNumber(std::string_view text, const NumberMarks &marks, double max);

} // namespace fennick
