#include "Parameters.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

// Exponents are saturated here while they are read; any larger one already leaves the range
// of a double whatever the digits are.
constexpr int kExponentLimit = 1000000;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

struct LeadingParse {
    double value = 0;
    std::size_t end = 0; // one past the last character that belongs to the number
    bool found = false;
};

// Reads the number at the start of `text` without the C library, so that the user's separator
// is honoured whatever the process locale is, and rounds it correctly with from_chars.
LeadingParse ParseLeading(std::string_view text, char separator) {
    LeadingParse result;
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    // The digits in a form from_chars reads: "ddd.ddde<exp>".
    std::string normal;
    normal.reserve(text.size() + 16);
    // Decimal position of the first significant digit, to tell overflow from underflow.
    long long magnitude = 0;
    bool significant = false;
    int digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        normal.push_back(text[i]);
        if (significant || text[i] != '0') {
            significant = true;
            ++magnitude;
        }
        ++digits;
        ++i;
    }
    if (i + 1 < text.size() && text[i] == separator && IsDigit(text[i + 1])) {
        normal.push_back('.');
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            normal.push_back(text[i]);
            if (!significant) {
                if (text[i] != '0') {
                    significant = true;
                } else {
                    --magnitude;
                }
            }
            ++digits;
            ++i;
        }
    } else if (i < text.size() && text[i] == separator && digits > 0) {
        ++i; // "5," is five
    }
    if (digits == 0) {
        return result;
    }
    result.found = true;
    result.end = i;

    long long exponent = 0;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        std::size_t j = i + 1;
        bool negativeExponent = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            negativeExponent = text[j] == '-';
            ++j;
        }
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j])) {
                exponent = std::min<long long>(exponent * 10 + (text[j] - '0'), kExponentLimit);
                ++j;
            }
            if (negativeExponent) {
                exponent = -exponent;
            }
            result.end = j;
        }
    }
    if (!significant) {
        result.value = negative ? -0.0 : 0.0;
        return result;
    }
    normal.push_back('e');
    normal += std::to_string(exponent);

    double value = 0;
    const auto [ptr, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        value = magnitude + exponent > 0 ? std::numeric_limits<double>::max() : 0.0;
    } else if (ec != std::errc()) {
        value = 0;
    }
    result.value = negative ? -value : value;
    return result;
}

} // namespace

double LeadingNumber(std::string_view text, char decimalSeparator) {
    return ParseLeading(text, decimalSeparator).value;
}

bool WholeTextNumber(std::string_view text, char decimalSeparator, float& out) {
    const LeadingParse parse = ParseLeading(text, decimalSeparator);
    if (!parse.found) {
        return false;
    }
    std::size_t i = parse.end;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    if (i != text.size()) {
        return false;
    }
    const float single = static_cast<float>(parse.value);
    if (!std::isfinite(single)) {
        return false;
    }
    out = single;
    return true;
}

FrictionChange FrictionFromBar(int value, char decimalSeparator) {
    const double half = value / 20.0;
    const double friction = half * half + 0.6;
    FrictionChange change{static_cast<float>(friction), DoubleText(friction, decimalSeparator)};
    // The two bottom positions make points stick to the arena's edges.
    if (change.Friction > 25) {
        change = {999999, "999999"};
    }
    // Position 13 is the frictionless setting.
    if (change.Friction == static_cast<float>(1.0225)) {
        change = {1, "1"};
    }
    return change;
}

std::optional<float> TypedFriction(std::string_view text, char decimalSeparator) {
    const double typed = LeadingNumber(text, decimalSeparator);
    if (!(typed >= kMinTypedFriction)) {
        return std::nullopt;
    }
    // A typed number beyond the range of a single is as sticky as the largest single.
    return static_cast<float>(std::min(typed, double{std::numeric_limits<float>::max()}));
}

double StiffnessFromBar(int value) {
    return value / 5.0;
}

float MuscleRateFromBar(int value) {
    return static_cast<float>((value - 100) / -2000.0);
}

std::string MuscleRateText(float rate, char decimalSeparator) {
    return SingleText(static_cast<float>(static_cast<double>(rate) * 2000), decimalSeparator);
}

int MuscleRateBarValue(float rate) {
    const double position = 100 - 2000 * static_cast<double>(rate);
    if (std::isnan(position)) {
        return 100;
    }
    return static_cast<int>(std::nearbyint(std::clamp(position, 0.0, 200.0)));
}

std::string GravityText(int value, int maximum, char decimalSeparator) {
    return DoubleText(value - maximum / 2.0, decimalSeparator);
}

std::int16_t ToggledLinkWidth(std::int16_t picDrawWidth) {
    return picDrawWidth == 1 ? 2 : 1;
}

int SubStepSetting(std::string_view text1, char decimalSeparator) {
    const double setting = LeadingNumber(text1, decimalSeparator);
    if (!(setting > 0)) {
        return 0;
    }
    if (setting >= kSubStepSettingLimit) {
        return kSubStepSettingLimit;
    }
    return static_cast<int>(std::ceil(setting));
}
