#include "ProjectHeader.h"

#include "ProjectFile.h"
#include "scene/NumberText.h"

#include <cmath>

namespace {

// The muscle-rate bar position that would show `rate`: 100 - 2000 x rate in double, halves to
// even, without clamping (the window's conversion clamps; here a rate off the bar is refused).
double RateBarPosition(float rate) {
    const double value = 100.0 - 2000.0 * static_cast<double>(rate);
    const double floor = std::floor(value);
    const double fraction = value - floor;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor, 2.0) != 0.0)) {
        return floor + 1;
    }
    return floor;
}

// An upper index is stored as a single; it must be a whole number in [-1, maximum].
bool CheckUpperIndex(float value, int maximum, const char* what, int& upper, std::string& reason) {
    const std::string text = ShortestText(value, ',');
    if (!std::isfinite(value)) {
        reason = std::string(what) + " записан не числом (" + text + ")";
    } else if (std::trunc(value) != value) {
        reason = std::string(what) + " " + text + " — не целое число";
    } else if (value < -1) {
        reason = std::string(what) + " " + text + " меньше -1";
    } else if (value > static_cast<float>(maximum)) {
        reason = std::string(what) + " " + text + " больше " + std::to_string(maximum);
    } else {
        upper = static_cast<int>(value);
        return true;
    }
    return false;
}

} // namespace

HeaderCheck CheckProjectHeader(SlotReader& reader) {
    HeaderCheck check;
    const auto refuse = [&](std::string reason) {
        check.failure = Failure{std::move(reason)};
        return check;
    };
    const float lastPoint = reader.single(1);
    const float lastLink = reader.single(2);
    const float rate = reader.single(3);
    if (reader.failed()) {
        return refuse("файл слишком короткий: " + std::to_string(reader.size()) +
                      " байт, а один только заголовок занимает " +
                      std::to_string(kHeaderSlots * kSlotBytes));
    }
    ProjectHeader& header = check.header;
    std::string reason;
    // Link endpoints are 16-bit, so no file can use more than 32768 points.
    if (!CheckUpperIndex(lastPoint, kMaxPoints - 1, "номер последней точки", header.lastPoint,
                         reason) ||
        !CheckUpperIndex(lastLink, kMaxProjectLinks - 1, "номер последней связи", header.lastLink,
                         reason)) {
        return refuse(std::move(reason));
    }
    if (!std::isfinite(rate)) {
        return refuse("скорость мышц записана не числом (" + ShortestText(rate, ',') + ")");
    }
    const double bar = RateBarPosition(rate);
    if (bar < 0 || bar > 200) {
        return refuse("скорость мышц " + ShortestText(rate, ',') +
                      " не помещается на ползунок (допустимо от -0,05 до 0,05)");
    }
    header.muscleRate = rate;
    return check;
}

Failure LoadFailure(const std::string& name, const Failure& why) {
    return {"Не удалось открыть проект «" + name + "»: " + why.reason + ".", why.error};
}
