#include "NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <system_error>

namespace {

constexpr int kDoubleDigits = 15;
constexpr int kSingleDigits = 7;

// to_chars writes the C locale's notation; this puts the caller's separator in place of '.'
// and `exponentLetter` in place of 'e'.
std::string InNotation(std::string_view written, char decimalSeparator, char exponentLetter) {
    std::string text(written);
    for (char& c : text) {
        if (c == '.') {
            c = decimalSeparator;
        } else if (c == 'e') {
            c = exponentLetter;
        }
    }
    return text;
}

} // namespace

std::string NumberText(double value, int significantDigits, char decimalSeparator) {
    significantDigits = std::clamp(significantDigits, 1, 17);
    if (std::isnan(value) || value == 0) {
        return "0";
    }
    if (std::isinf(value)) {
        value = std::copysign(std::numeric_limits<double>::max(), value);
    }
    // The general format drops trailing zeros and switches to an exponent below 1E-04 and from
    // the first power of ten that needs more digits than allowed.
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                         std::chars_format::general, significantDigits);
    if (ec != std::errc()) {
        return "0";
    }
    return InNotation(std::string_view(buffer, static_cast<std::size_t>(end - buffer)),
                      decimalSeparator, 'E');
}

std::string DoubleText(double value, char decimalSeparator) {
    return NumberText(value, kDoubleDigits, decimalSeparator);
}

std::string SingleText(float value, char decimalSeparator) {
    return NumberText(static_cast<double>(value), kSingleDigits, decimalSeparator);
}

std::string WithoutNegativeZero(std::string text) {
    if (text.empty() || text.front() != '-') {
        return text;
    }
    // Only digits, all of them zero, and the one separator may follow the sign; an exponent,
    // a letter or any other digit keeps it.
    bool anyDigit = false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '0') {
            anyDigit = true;
        } else if (c != '.' && c != ',') {
            return text;
        }
    }
    if (anyDigit) {
        text.erase(0, 1);
    }
    return text;
}

std::string ShortestText(float value, char decimalSeparator) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "+∞" : "-∞";
    }
    // The fewest digits that read back exactly, written out in full where that reads well and
    // with an upper-case exponent, as the parameter boxes write it, where it would not:
    // "1000000", not the C library's "1e+06".
    const float magnitude = std::fabs(value);
    const bool positional = value == 0 || (magnitude >= 1e-4f && magnitude < 1e15f);
    char buffer[64];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value,
                      positional ? std::chars_format::fixed : std::chars_format::scientific)
            .ptr;
    return InNotation(std::string_view(buffer, static_cast<std::size_t>(end - buffer)),
                      decimalSeparator, 'E');
}
