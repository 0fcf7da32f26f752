/*
 * Checks the conversions between slider positions, stored numbers and the text shown for them,
 * with ',' or '.' as the decimal separator. The first tests pin single conversions with tables of
 * inputs and exact results, including empty, malformed and huge text. The last one chains them: a
 * position becomes a number, the number becomes text, and LeadingNumber must get the number back.
 * That chain holds only while writer and reader are given the same separator, so a change to
 * either side has to keep both in step.
 */
#include "view/Parameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

struct FrictionRow {
    int bar;
    float friction;
    const char* text; // with '.' as the separator
};

// Apart from three rows, the table fits (bar / 20)² + 0.6: bar 40 gives 4 + 0.6 = 4.6. Bar 13
// would give 1.0225 but is exactly 1, and bars 99 and 100 jump to 999999.
TEST(FrictionFromBar, FollowsTheTable) {
    const FrictionRow rows[] = {
        {9, 0.8025f, "0.8025"}, {10, 0.85f, "0.85"},    {12, 0.96f, "0.96"},
        {13, 1.0f, "1"},        {14, 1.09f, "1.09"},    {20, 1.6f, "1.6"},
        {40, 4.6f, "4.6"},      {60, 9.6f, "9.6"},      {80, 16.6f, "16.6"},
        {98, 24.61f, "24.61"},  {99, 999999, "999999"}, {100, 999999, "999999"},
    };
    for (const FrictionRow& row : rows) {
        const FrictionChange change = FrictionFromBar(row.bar, '.');
        EXPECT_EQ(change.Friction, row.friction) << "bar " << row.bar;
        EXPECT_EQ(change.Text, row.text) << "bar " << row.bar;
    }
}

// A whole number carries no separator, so bar 13 reads "1" and not "1,0".
TEST(FrictionFromBar, WritesTheLocaleSeparator) {
    EXPECT_EQ(FrictionFromBar(10, ',').Text, "0,85");
    EXPECT_EQ(FrictionFromBar(13, ',').Text, "1");
}

// The value is a double so that exact parses can be compared; the sub-step test reuses the row for
// its whole-number results.
struct LeadingRow {
    const char* text;
    char separator;
    double value;
};

// Parsing stops at the first character that cannot continue the number and keeps what came before:
// "  -1,5e2x" gives -1.5 * 100 = -150. Text without a leading number gives 0, not an error.
TEST(LeadingNumber, ReadsTheNumberAtTheStart) {
    const LeadingRow rows[] = {
        {"  -1,5e2x", ',', -150},
        {"abc", ',', 0},
        {"", ',', 0},
        {",5", ',', 0.5},
        {"-,5", ',', -0.5},
        {"+7", '.', 7},
        {"0,2", ',', 0.2},
        {"0.2", ',', 0}, // the other separator ends the number
        {"1,5", '.', 1},
        {"5,", ',', 5},
        {",", ',', 0},
        {"-", ',', 0},
        {"12 34", ',', 12},
        {"1e", '.', 1}, // an exponent needs digits
        {"1e+", '.', 1},
        {"2E-3", '.', 0.002},
        {"1e0005", '.', 100000},
        {"\t 3", '.', 3},
        {"999999", ',', 999999},
        {"1E-05", '.', 0.00001},
    };
    for (const LeadingRow& row : rows) {
        EXPECT_EQ(LeadingNumber(row.text, row.separator), row.value) << '"' << row.text << '"';
    }
}

// Overflow stops at the largest double with its sign kept, and underflow gives 0, so no infinity
// reaches the caller. A zero mantissa stays 0 whatever its exponent.
TEST(LeadingNumber, StaysFiniteOnExtremeInput) {
    const double max = std::numeric_limits<double>::max();
    EXPECT_EQ(LeadingNumber("1e999999999999999999999", '.'), max);
    EXPECT_EQ(LeadingNumber("-1e400", '.'), -max);
    EXPECT_EQ(LeadingNumber(std::string(5000, '9'), '.'), max);
    EXPECT_EQ(LeadingNumber("1e-999999999999", '.'), 0);
    EXPECT_EQ(LeadingNumber("0," + std::string(5000, '0') + "1", ','), 0);
    EXPECT_EQ(LeadingNumber(std::string(400, '0') + "1e-400", '.'), 0);
    EXPECT_EQ(LeadingNumber("0e999999", '.'), 0);
    const std::string longOne = "1," + std::string(3000, '0') + "1";
    EXPECT_EQ(LeadingNumber(longOne, ','), 1);
}

TEST(WholeTextNumber, AcceptsOnlyOneNumber) {
    // -7 is a marker no accepted text here produces, so it shows whether a refused text wrote to
    // the output.
    float value = -7;
    EXPECT_TRUE(WholeTextNumber("2", ',', value));
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(WholeTextNumber(" 1,5 ", ',', value));
    EXPECT_EQ(value, 1.5f);
    value = -7;
    // "1e50" is a well-formed number but exceeds the float range, so it is refused here, whereas
    // TypedFriction caps such input.
    for (const char* bad : {"", " ", "abc", "1,5x", "1.5", "1e50", "--1"}) {
        EXPECT_FALSE(WholeTextNumber(bad, ',', value)) << '"' << bad << '"';
    }
    EXPECT_EQ(value, -7);
}

TEST(TypedFriction, AppliesOnlyFromNineTenths) {
    EXPECT_EQ(TypedFriction("1,5", ','), 1.5f);
    // The float nearest 0.9 lies slightly below the double 0.9, so narrowing before comparing with
    // the double would refuse the limit itself.
    EXPECT_EQ(TypedFriction("0,9", ','), static_cast<float>(0.9));
    EXPECT_EQ(TypedFriction("0,5", ','), std::nullopt);
    EXPECT_EQ(TypedFriction("abc", ','), std::nullopt);
    EXPECT_EQ(TypedFriction("-3", ','), std::nullopt);
    EXPECT_EQ(TypedFriction("1e300", ','), std::numeric_limits<float>::max());
    // The replacement text applies 0.9 on the next double-click.
    EXPECT_EQ(TypedFriction(DoubleText(kMinTypedFriction, ','), ','), static_cast<float>(0.9));
}

// The scale runs downwards: the text is 100 - bar, and the rate is that divided by 2000, so bar
// 137 shows "-37".
TEST(MuscleRate, BarTextAndBackAgree) {
    EXPECT_EQ(MuscleRateFromBar(0), 0.05f);
    EXPECT_EQ(MuscleRateFromBar(100), 0.0f);
    EXPECT_EQ(MuscleRateFromBar(200), -0.05f);
    EXPECT_EQ(MuscleRateText(MuscleRateFromBar(0), ','), "100");
    EXPECT_EQ(MuscleRateText(MuscleRateFromBar(137), ','), "-37");
    EXPECT_EQ(MuscleRateText(0, ','), "0");
    for (int bar = 0; bar <= 200; ++bar) {
        EXPECT_EQ(MuscleRateBarValue(MuscleRateFromBar(bar)), bar);
    }
    // 37.5 and 162.5 go to the even neighbour.
    EXPECT_EQ(MuscleRateBarValue(0.03125f), 38);
    EXPECT_EQ(MuscleRateBarValue(-0.03125f), 162);
    // Rates beyond the scale stop at its ends, and NaN lands on the middle, the position of rate
    // 0.
    EXPECT_EQ(MuscleRateBarValue(1e30f), 0);
    EXPECT_EQ(MuscleRateBarValue(-1e30f), 200);
    EXPECT_EQ(MuscleRateBarValue(std::nanf("")), 100);
}

// The text is bar minus half the maximum: 60 - 101 / 2 = 9.5, which integer division would turn
// into 10.
TEST(GravityText, HalvesTheMaximumFractionally) {
    EXPECT_EQ(GravityText(60, 100, ','), "10");
    EXPECT_EQ(GravityText(0, 100, ','), "-50");
    EXPECT_EQ(GravityText(100, 100, ','), "50");
    EXPECT_EQ(GravityText(60, 101, ','), "9,5");
}

TEST(ToggledLinkWidth, SwitchesBetweenOneAndTwo) {
    EXPECT_EQ(ToggledLinkWidth(1), 2);
    EXPECT_EQ(ToggledLinkWidth(2), 1);
    // A width that is neither 1 nor 2 also goes to 1.
    EXPECT_EQ(ToggledLinkWidth(5), 1);
}

// Fractions round up, since a sub-step starting below the setting counts: 2,01 admits 0, 1 and 2,
// hence 3. Negative settings give 0.
TEST(SubStepSetting, CountsWholeSubStepsBelowTheSetting) {
    const LeadingRow rows[] = {
        {"10", ',', 10},
        {"0", ',', 0},
        {"", ',', 0},
        {"abc", ',', 0},
        {"-3", ',', 0},
        {"0,5", ',', 1},
        {"2,01", ',', 3},
        {"100", ',', 100},
        {"1e9", ',', kSubStepSettingLimit},
        {"32766,5", ',', kSubStepSettingLimit},
    };
    for (const LeadingRow& row : rows) {
        EXPECT_EQ(SubStepSetting(row.text, row.separator), row.value) << '"' << row.text << '"';
    }
}

// Every text a handler writes must read back as the value the handler stored.
TEST(HandlerTexts, ReadBackAsTheStoredValue) {
    for (const char separator : {',', '.'}) {
        for (int bar = 9; bar <= 100; ++bar) {
            const FrictionChange change = FrictionFromBar(bar, separator);
            // Friction is stored as a float, so the parsed double is narrowed before comparing;
            // 0.8025 as a double differs from its float.
            EXPECT_EQ(static_cast<float>(LeadingNumber(change.Text, separator)), change.Friction)
                << "friction bar " << bar;
        }
        for (int bar = 0; bar <= 150; ++bar) {
            const double stiffness = StiffnessFromBar(bar);
            const std::string text = DoubleText(stiffness, separator);
            // Compared as doubles, so the text must keep enough digits to restore the exact value.
            EXPECT_EQ(LeadingNumber(text, separator), stiffness) << "stiffness bar " << bar;
            EXPECT_EQ(static_cast<float>(LeadingNumber(text, separator)),
                      static_cast<float>(stiffness));
        }
        for (int bar = 0; bar <= 200; ++bar) {
            const float rate = MuscleRateFromBar(bar);
            EXPECT_EQ(LeadingNumber(MuscleRateText(rate, separator), separator), 100 - bar);
        }
        for (int bar = 0; bar <= 100; ++bar) {
            EXPECT_EQ(LeadingNumber(GravityText(bar, 100, separator), separator), bar - 50.0);
            EXPECT_EQ(SubStepSetting(DoubleText(bar, separator), separator), bar);
        }
        EXPECT_EQ(LeadingNumber(DoubleText(kMinTypedFriction, separator), separator), 0.9);
        // Very small and very large values check that the digits and any exponent written are ones
        // LeadingNumber can read.
        for (const double value : {1e-5, 1.5e-5, 123.456, 1e20, -2.5e-7, 1e300}) {
            EXPECT_EQ(LeadingNumber(DoubleText(value, separator), separator), value) << value;
        }
    }
}

} // namespace
