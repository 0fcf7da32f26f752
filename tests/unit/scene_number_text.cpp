/*
 * Pins down how floating-point numbers become text: a fixed-precision general format, a shortest
 * form for singles that reads back, and a text filter that removes the minus from a zero. The
 * number formatters take the decimal separator as an argument, so most cases differ only in value
 * and separator.
 */
#include "scene/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(NumberText, WritesTheGeneralFormatInTheLocaleNotation) {
    EXPECT_EQ(DoubleText(1 / 5.0, ','), "0,2");
    EXPECT_EQ(DoubleText(1 / 5.0, '.'), "0.2");
    EXPECT_EQ(DoubleText(1.5, ','), "1,5");
    EXPECT_EQ(DoubleText(30, ','), "30");
    EXPECT_EQ(DoubleText(-50, ','), "-50");
    EXPECT_EQ(DoubleText(0, ','), "0");
    // The literal must be floating point: an integer -0 has no sign and would only repeat the case
    // above.
    EXPECT_EQ(DoubleText(-0.0, ','), "0");
    EXPECT_EQ(DoubleText(0.1 + 0.2, '.'), "0.3"); // 15 digits hide the last bit
    EXPECT_EQ(SingleText(0.1f, '.'), "0.1");
    // Seven significant digits for a single; the shortest text that reads back would be
    // 0.33333334.
    EXPECT_EQ(SingleText(1.0f / 3, '.'), "0.3333333");
    EXPECT_EQ(DoubleText(0.0001, '.'), "0.0001");
    EXPECT_EQ(DoubleText(0.00001, '.'), "1E-05");
    EXPECT_EQ(DoubleText(0.000015, ','), "1,5E-05");
    EXPECT_EQ(DoubleText(123456789012345, '.'), "123456789012345");
    // 1e15 has 16 digits, one more than a double's 15, so the exponent form starts here.
    EXPECT_EQ(DoubleText(1e15, '.'), "1E+15");
    EXPECT_EQ(SingleText(10000000.0f, '.'), "1E+07");
    // Not a number becomes "0" here, while ShortestText writes "NaN".
    EXPECT_EQ(DoubleText(std::nan(""), '.'), "0");
}

// The minus goes only when zeros and a separator are all that follow, so "-0E+00" keeps it.
TEST(WithoutNegativeZero, DropsTheSignOfAZeroOnly) {
    const struct {
        const char* text;
        const char* shown;
    } rows[] = {
        {"-0.0", "0.0"},  {"-0,00", "0,00"},  {"-0", "0"},          {"0.0", "0.0"},
        {"-0.1", "-0.1"}, {"-10,0", "-10,0"}, {"-1E-05", "-1E-05"}, {"-0E+00", "-0E+00"},
        {"-", "-"},       {"", ""},           {"-∞", "-∞"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(WithoutNegativeZero(row.text), row.shown) << row.text;
}

// The load-failure reasons quote these texts; the project tests see them only with a comma.
TEST(ShortestText, WritesTheFewestDigitsThatReadBack) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    // 123456789e6f expects all 15 digits of the single's exact value, although fewer would read
    // back.
    const struct {
        float value;
        char separator;
        const char* text;
    } rows[] = {
        {1.5f, ',', "1,5"},
        {1.5f, '.', "1.5"},
        {0.1f, ',', "0,1"}, // not the single's exact 0,100000001490116...
        {-2, ',', "-2"},
        {16777215, ',', "16777215"},
        {1e6f, ',', "1000000"}, // written out, not "1e+06"
        {1e-4f, ',', "0,0001"},
        {123456789e6f, ',', "123456788103168"},
        {1e15f, ',', "1E+15"}, // an exponent only for the very large and the very small
        {1e30f, ',', "1E+30"},
        {-2.5e-7f, ',', "-2,5E-07"},
        {std::numeric_limits<float>::max(), '.', "3.4028235E+38"},
        {kNaN, ',', "NaN"},
        {-kNaN, ',', "NaN"},
        {kInf, ',', "+∞"},
        {-kInf, ',', "-∞"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ShortestText(row.value, row.separator), row.text) << row.text;
    }
}

} // namespace
