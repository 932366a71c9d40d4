// The large numbers every writer of a number is tried with, and the check of the text it wrote.
#pragma once
#include <gtest/gtest.h>

#include <string>

// 1e70, 1e300, 2^60 and the largest double: their fixed forms write 71, 301, 19 and 309 digits.
extern const double kLargeNumbers[4];

// Whether `text`, the whole of it, reads back to exactly `value` and is at most 24 characters long
// (17 digits, a sign, a point and an exponent such as "e+308").
::testing::AssertionResult IsShortTextOf(const std::string& text, double value);
