/*
 * Runs table-driven checks of the two text readers: `readNumber` for doubles and `readWholeNumber`
 * for 64-bit integers, the latter also with explicit bounds. Each row pairs a text with one exact
 * result, so odd or malformed texts are pinned as firmly as ordinary ones.
 */
#include "common/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// What the framework's reader gives for ordinary texts, and a defined answer
// for the texts it overflows on.
TEST (NumberText, ReadsNumbersTheWayTheFrameworkDoesAndEveryTextDefined)
{
    // The exponent 3999999999 does not fit a 32-bit int, and 1e39 lies beyond the range of float,
    // so it must come back finite as a double. Text after a number is ignored ("2.5xyz" gives
    // 2.5), and text without one gives 0.
    constexpr double inf = std::numeric_limits<double>::infinity();
    const std::pair<const char*, double> cases[] = {
        { "0.5", 0.5 },           { "  7500 ", 7500.0 },   { "-12.25", -12.25 },  { "+3", 3.0 },
        { "1e-05", 1e-05 },       { "2e+06", 2e6 },        { ".5", 0.5 },         { "2.5xyz", 2.5 },
        { "", 0.0 },              { "abc", 0.0 },          { "--3", 0.0 },        { "+-3", 0.0 },
        { "1e3999999999", inf },  { "-1e3999999999", -inf }, { "1e-3999999999", 0.0 },
        { "1e39", 1e39 },         { "inf", inf },          { "-inf", -inf },
        { "99999999999999999999999999999999999999999999", 1e44 },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (tavo::readNumber (text), expected) << text;
    // NaN compares unequal to itself, so it cannot be a row of the table above.
    EXPECT_TRUE (std::isnan (tavo::readNumber ("nan")));

    // This is 1e-401, below the smallest double, so it rounds to 0; the 1 with 400 zeros after it
    // passes the largest double, about 1.8e308, and becomes infinity.
    const juce::String longDigits = "0." + juce::String::repeatedString ("0", 400) + "1";
    EXPECT_EQ (tavo::readNumber (longDigits), 0.0);
    EXPECT_EQ (tavo::readNumber ("1" + juce::String::repeatedString ("0", 400)), inf);
}

TEST (NumberText, WholeNumbersSaturateInsteadOfWrapping)
{
    constexpr auto max = std::numeric_limits<juce::int64>::max();
    constexpr auto min = std::numeric_limits<juce::int64>::min();
    // The fraction is cut, not rounded: "3.9" gives 3. 9223372036854775808 is one more than the
    // maximum and stays at the maximum.
    const std::pair<const char*, juce::int64> cases[] = {
        { "12", 12 },          { "  -7", -7 },           { "12abc", 12 },     { "3.9", 3 },
        { "", 0 },             { "x1", 0 },              { "-", 0 },
        { "9223372036854775807", max },                  { "9223372036854775808", max },
        { "99999999999999999999999", max },              { "-9223372036854775808", min },
        { "-9223372036854775809", min },                 { "-2147483648", -2147483648LL },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (tavo::readWholeNumber (text), expected) << text;

    // With bounds given, the result is clamped into them: 99999999999 fits 64 bits but lands on
    // 16, and its negative lands on the lower bound, 1.
    EXPECT_EQ (tavo::readWholeNumber ("99999999999", 0, 16), 16);
    EXPECT_EQ (tavo::readWholeNumber ("-99999999999", 1, 16), 1);
    EXPECT_EQ (tavo::readWholeNumber ("5", 1, 16), 5);
}
