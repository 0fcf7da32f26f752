#include "RunnerOptions.h"

#include "sim/Tick.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool ReadInt(const std::string& text, int lo, int hi, int& value) {
    const char* end = text.data() + text.size();
    int parsed = 0;
    const auto [ptr, error] = std::from_chars(text.data(), end, parsed);
    if (error != std::errc() || ptr != end || parsed < lo || parsed > hi) {
        return false;
    }
    value = parsed;
    return true;
}

bool ReadFloat(const std::string& text, float& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') { // from_chars refuses a plus sign
        ++begin;
    }
    float parsed = 0;
    const auto [ptr, error] = std::from_chars(begin, end, parsed);
    if (error != std::errc() || ptr != end || begin == end || !std::isfinite(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

bool ReadGrab(const std::string& text, GrabOption& grab) {
    const std::size_t first = text.find(',');
    const std::size_t second = first == std::string::npos ? first : text.find(',', first + 1);
    if (second == std::string::npos) {
        return false;
    }
    return ReadInt(text.substr(0, first), 0, std::numeric_limits<int>::max(), grab.point) &&
           ReadFloat(text.substr(first + 1, second - first - 1), grab.x) &&
           ReadFloat(text.substr(second + 1), grab.y);
}

bool IsValueOption(const std::string& name) {
    static const char* const kNames[] = {"--ticks",   "--speed", "--friction", "--stiffness",
                                         "--gravity", "--rate",  "--grab",     "--every",
                                         "--frames",  "--save",  "--connect"};
    for (const char* known : kNames) {
        if (name == known) {
            return true;
        }
    }
    return false;
}

// What each option with a value accepts, for the message that refuses a bad one.
const char* ValueHint(const std::string& name) {
    if (name == "--ticks") {
        return "a whole number of ticks, 0 or more";
    }
    if (name == "--speed") {
        return "a whole number from 0 to 32767";
    }
    if (name == "--every") {
        return "a whole number, 1 or more";
    }
    if (name == "--grab") {
        return "POINT,X,Y: a point index and two numbers";
    }
    if (name == "--connect") {
        return "a number from 1 to 120";
    }
    if (name == "--frames" || name == "--save") {
        return "a path";
    }
    return "a number";
}

ParsedOptions Refuse(std::string message) {
    ParsedOptions result;
    result.message = std::move(message);
    return result;
}

} // namespace

ParsedOptions ParseRunnerOptions(const std::vector<std::string>& arguments) {
    ParsedOptions result;
    RunnerOptions& o = result.options;
    constexpr int kIntMax = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--help" || name == "-h") {
            o.help = true;
            result.ok = true;
            return result;
        }
        if (name == "--design") {
            o.design = true;
            continue;
        }
        if (name.rfind("-", 0) != 0 || name == "-") {
            if (o.file) {
                return Refuse("more than one scene file given: " + *o.file + " and " + name);
            }
            o.file = name;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            return Refuse(IsValueOption(name)
                              ? "option " + name + " needs a value (" + ValueHint(name) + ")"
                              : "unknown option " + name);
        }
        const std::string& value = arguments[++i];
        bool good = true;
        float number = 0;
        if (name == "--ticks") {
            good = ReadInt(value, 0, kIntMax, o.ticks);
        } else if (name == "--speed") {
            good = ReadInt(value, 0, kMaxSubStepSetting, o.speed);
        } else if (name == "--friction") {
            good = ReadFloat(value, o.friction);
        } else if (name == "--stiffness") {
            good = ReadFloat(value, o.stiffness);
        } else if (name == "--gravity") {
            good = ReadFloat(value, o.gravity);
        } else if (name == "--rate") {
            good = ReadFloat(value, number);
            o.rate = number;
        } else if (name == "--grab") {
            GrabOption grab;
            good = ReadGrab(value, grab);
            o.grab = grab;
        } else if (name == "--every") {
            good = ReadInt(value, 1, kIntMax, o.every);
        } else if (name == "--frames") {
            good = !value.empty();
            o.framesDir = value;
        } else if (name == "--save") {
            good = !value.empty();
            o.saveTo = value;
        } else if (name == "--connect") {
            good = ReadFloat(value, number) && number >= 1 && number <= 120;
            o.connectRadius = number;
        } else {
            return Refuse("unknown option " + name);
        }
        if (!good) {
            return Refuse("bad value for " + name + ": '" + value + "' (" + ValueHint(name) + ")");
        }
    }
    result.ok = true;
    return result;
}
