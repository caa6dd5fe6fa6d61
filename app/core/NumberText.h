#pragma once

#include <string>
#include <string_view>

namespace fennick {

// The shortest decimal text that reads back as the same double, in plain
// positional form (0.00000015, never 1.5e-7). x must be finite.
std::string shortestFixed(double x);

// A double as scripting languages print it: shortest round-trip digits,
// exponent form below 1e-6 and from 1e21 on ("1e-7", "1.5e+21").
std::string scriptNumberText(double x);

// The exact decimal expansion of x rounded half up to `decimals` places.
std::string fixedHalfUp(double x, int decimals);

// Adds one to a string of ASCII digits, keeping its width (a carry widens it).
std::string incrementDigits(std::string_view digits);

// The leading number of a text in the manner of parseFloat: leading white
// space, a sign, "Infinity" or decimal digits with an optional fraction and
// exponent. Whatever follows is ignored; no number gives NaN.
double parseNumberPrefix(std::string_view text);

} // namespace fennick
