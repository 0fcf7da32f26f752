#pragma once

// What the C++ library of the WebAssembly toolchain lacks and the core uses: std::bit_cast and
// the floating-point forms of std::to_chars and std::from_chars. Included before every source
// of the web build; each piece steps aside when the library has it.

#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace std {

#if !defined(__cpp_lib_bit_cast)
template <class To, class From> constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
#endif

#if defined(__EMSCRIPTEN__)
// The general form with a precision is printf's %g.
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format,
                                int precision) {
    (void)format;
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
    if (n < 0 || n > last - first) {
        return {last, errc::value_too_large};
    }
    std::memcpy(first, buffer, static_cast<size_t>(n));
    return {first + n, errc()};
}

// The shortest form: the fewest significant digits that read back as the same single, which
// are the nearest decimal of that length, written in scientific or positional notation.
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format) {
    char digits[64];
    int precision = 1;
    for (; precision < 9; ++precision) {
        std::snprintf(digits, sizeof digits, "%.*e", precision - 1, static_cast<double>(value));
        if (std::strtof(digits, nullptr) == value) {
            break;
        }
    }
    std::snprintf(digits, sizeof digits, "%.*e", precision - 1, static_cast<double>(value));
    char out[128];
    int n = 0;
    if (format == chars_format::scientific) {
        n = std::snprintf(out, sizeof out, "%s", digits);
    } else {
        // "-d.ddde+XX" into its sign, digits and exponent, then laid out positionally.
        const char* p = digits;
        if (*p == '-') {
            out[n++] = *p++;
        }
        char mantissa[16];
        int count = 0;
        for (; *p != 'e'; ++p) {
            if (*p != '.') {
                mantissa[count++] = *p;
            }
        }
        const int exponent = std::atoi(p + 1);
        if (value == 0) {
            out[n++] = '0';
        } else if (exponent < 0) {
            out[n++] = '0';
            out[n++] = '.';
            for (int z = 0; z < -exponent - 1; ++z) {
                out[n++] = '0';
            }
            for (int k = 0; k < count; ++k) {
                out[n++] = mantissa[k];
            }
        } else {
            for (int k = 0; k <= exponent || k < count; ++k) {
                if (k == exponent + 1) {
                    out[n++] = '.';
                }
                out[n++] = k < count ? mantissa[k] : '0';
            }
        }
    }
    if (n > last - first) {
        return {last, errc::value_too_large};
    }
    std::memcpy(first, out, static_cast<size_t>(n));
    return {first + n, errc()};
}

inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    char buffer[512];
    const size_t size = static_cast<size_t>(last - first);
    if (size >= sizeof buffer) {
        return {first, errc::invalid_argument};
    }
    std::memcpy(buffer, first, size);
    buffer[size] = '\0';
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(buffer, &end);
    if (end == buffer) {
        return {first, errc::invalid_argument};
    }
    if (errno == ERANGE) {
        return {first + (end - buffer), errc::result_out_of_range};
    }
    value = parsed;
    return {first + (end - buffer), errc()};
}
#endif

} // namespace std
