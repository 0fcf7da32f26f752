#include "JsonNumbers.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace {

// Makes this thread use the C locale's numbers for its lifetime, then puts the thread's own
// locale back: uselocale changes only the calling thread, so a load on a worker thread and the
// window's own formatting never see each other's.
class CNumbers {
  public:
    CNumbers() : previous_(Locale() ? ::uselocale(Locale()) : nullptr) {}
    ~CNumbers() {
        if (previous_) {
            ::uselocale(previous_);
        }
    }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

  private:
    static locale_t Locale() {
        static const locale_t c = ::newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
        return c;
    }
    locale_t previous_;
};

// JSON numbers are at most this long here; a longer text (thousands of digits) is read from its
// own copy.
constexpr std::size_t kShortNumber = 64;

template <typename Read> bool WithTerminatedCopy(std::string_view text, Read read) {
    if (text.size() < kShortNumber) {
        char buffer[kShortNumber];
        text.copy(buffer, text.size());
        buffer[text.size()] = '\0';
        return read(buffer);
    }
    const std::string copy(text);
    return read(copy.c_str());
}

} // namespace

std::string SingleJsonText(float value) {
    const CNumbers c;
    char buffer[32];
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buffer, nullptr) == value) {
            break;
        }
    }
    return buffer;
}

bool ReadJsonSingle(std::string_view text, float& value) {
    const CNumbers c;
    return WithTerminatedCopy(text, [&](const char* s) {
        errno = 0;
        value = std::strtof(s, nullptr);
        // An underflow reads as the nearest single (0 or a subnormal), as a short text would.
        return std::isfinite(value) && !(errno == ERANGE && std::fabs(value) > 1);
    });
}

bool ReadJsonDouble(std::string_view text, double& value) {
    const CNumbers c;
    return WithTerminatedCopy(text, [&](const char* s) {
        value = std::strtod(s, nullptr);
        return std::isfinite(value);
    });
}

bool ReadJsonWhole(std::string_view text, long long lo, long long hi, long long& value) {
    double number = 0;
    if (!ReadJsonDouble(text, number) || std::trunc(number) != number ||
        number < static_cast<double>(lo) || number > static_cast<double>(hi)) {
        return false;
    }
    value = static_cast<long long>(number);
    return true;
}
