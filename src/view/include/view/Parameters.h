#pragma once

// Conversions between the parameter panel's controls and the scene's parameters: the texts the
// boxes show, the numbers read back from them, and each bar's value as a parameter. Pure
// functions; the window reads and writes the controls.

// The boxes show DoubleText and SingleText; the window reaches them through this header.
#include "scene/NumberText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The leading number of a text: leading spaces skipped, an optional sign, digits, an optional
// separator with digits and an optional exponent (E or e, optional sign, digits), stopping at
// the first character that does not fit. A text without a number gives 0; magnitudes beyond
// the range of a double give the largest finite double of that sign.
double LeadingNumber(std::string_view text, char decimalSeparator);

// The whole text (surrounding spaces allowed) as a single; false when it is not one number or
// lies outside the range of a single.
bool WholeTextNumber(std::string_view text, char decimalSeparator, float& out);

// The friction bar: the new Friction and the text for its box.
struct FrictionChange {
    float Friction;
    std::string Text;
};
FrictionChange FrictionFromBar(int value, char decimalSeparator);

// A friction typed into its box and applied by a double-click: the leading number when it is at
// least 0.9, otherwise none (the box then shows DoubleText(0.9) and Friction stays).
std::optional<float> TypedFriction(std::string_view text, char decimalSeparator);
// The minimum a typed friction must reach.
inline constexpr double kMinTypedFriction = 0.9;

// The stiffness bar: value / 5. The box shows DoubleText of it, and the box's change handler
// gives every link float(LeadingNumber(text)).
double StiffnessFromBar(int value);

// The muscle-rate bar: (value - 100) / -2000 as a single, +0.05 at the top to -0.05 at the bottom.
float MuscleRateFromBar(int value);
// The muscle-rate box: rate * 2000 as a single, which shows 100 - value.
std::string MuscleRateText(float rate, char decimalSeparator);
// The bar position that shows `rate`, rounded half to even and kept within the bar's 0 .. 200.
int MuscleRateBarValue(float rate);

// The gravity box: value - maximum / 2, the halving fractional.
std::string GravityText(int value, int maximum, char decimalSeparator);

// The double-click on the sub-step label switches the animation's link width between 1 and 2.
std::int16_t ToggledLinkWidth(std::int16_t picDrawWidth);

// The sub-step setting N from the sub-step box, as the whole count a tick uses: a tick runs one
// sub-step plus one for every whole s >= 0 below N. 0 for N <= 0, at most kSubStepSettingLimit.
int SubStepSetting(std::string_view text1, char decimalSeparator);
inline constexpr int kSubStepSettingLimit = 32766;
