#include "SpringModelImport.h"

#include "JsonNumbers.h"
#include "scene/Defaults.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace {

// The arena's width and the height from the top to the floor, in scene units (y down).
constexpr double kArenaWidth = 130;
constexpr double kArenaFloor = 99;
// The muscle-rate bar's ends; a file's rate must lie on the bar.
constexpr double kMaxRate = 0.05;
// Earth's gravity, which the panel's default gravity stands for.
constexpr double kEarthGravity = 9.81;

double Wrapped(double angle) {
    const double turn = 2 * std::numbers::pi;
    const double wrapped = std::fmod(angle, turn);
    return wrapped < 0 ? wrapped + turn : wrapped;
}

} // namespace

float GravityForModel(double g) {
    const double gravity = static_cast<double>(kDefaults.Gravity) * g / kEarthGravity;
    return static_cast<float>(std::clamp(gravity, -0.002, 0.002));
}

JsonLoadResult ImportSpringModel(const SpringModel& model) {
    JsonLoadResult result;
    const auto refuse = [&](std::string reason) {
        result = {};
        result.failure = Failure{std::move(reason)};
        return std::move(result);
    };
    // One scale for both axes keeps the shapes: the model's world, or where it gives none the
    // masses' extent, fits the arena, its ground (y = 0, y up) on the arena's floor.
    double width = model.width.value_or(0);
    double height = model.height.value_or(0);
    for (const SpringMass& mass : model.masses) {
        if (!model.width) {
            width = std::max(width, mass.x);
        }
        if (!model.height) {
            height = std::max(height, mass.y);
        }
    }
    double scale = 1;
    if (width > 0 && height > 0) {
        scale = std::min(kArenaWidth / width, kArenaFloor / height);
    } else if (width > 0 || height > 0) {
        scale = width > 0 ? kArenaWidth / width : kArenaFloor / height;
    }

    ProjectDesign& design = result.design;
    design.Points.rebuild(static_cast<int>(model.masses.size()) - 1);
    for (std::size_t i = 0; i < model.masses.size(); ++i) {
        ScenePoint& point = design.Points[static_cast<int>(i)];
        point.X = static_cast<float>(model.masses[i].x * scale);
        point.Y = static_cast<float>(kArenaFloor - model.masses[i].y * scale);
        point.Alive = kTrue;
        if (!(std::fabs(point.X) <= kMaxProjectCoordinate &&
              std::fabs(point.Y) <= kMaxProjectCoordinate)) {
            return refuse("masses[" + std::to_string(i) +
                          "]: масса лежит далеко за пределами поля");
        }
    }

    // Our muscle pulls toward R (1.5 - bias + 0.5 sin(phase + t)), R the design's length of the
    // link, t the muscle clock; the model's toward r (1 - A sin(phi + psi)), r its rest length
    // (scaled here), A = amplitude x waveAmplitude, psi the wave phase. The swing's size is ours
    // (half of R either way) and cannot follow A; the mean length and the timing can:
    //   mean:   R (1.5 - bias) = r          ->  bias = 1.5 - r / R
    //   timing: -A sin(x) = |A| sin(x + pi) for A > 0, |A| sin(x) for A < 0, so
    //           phase = phi + psi0 (+ pi when A > 0), the wave's start psi0 = wavePhase.
    // The clock advances by the rate every sub-step and the wave by waveSpeed every frame; a
    // tick, our frame, runs speed + 1 sub-steps, so rate = waveSpeed / (speed + 1), kept on the
    // muscle-rate bar.
    const int speed = kDefaults.SubStepSetting;
    design.MuscleRate =
        static_cast<float>(std::clamp(model.waveSpeed / (speed + 1), -kMaxRate, kMaxRate));
    design.Links.rebuild(static_cast<int>(model.springs.size()) - 1);
    for (std::size_t j = 0; j < model.springs.size(); ++j) {
        const ModelSpring& spring = model.springs[j];
        for (const auto& [end, name] : {std::pair{spring.m1, "m1"}, std::pair{spring.m2, "m2"}}) {
            if (end >= static_cast<long long>(model.masses.size())) {
                return refuse("springs[" + std::to_string(j) + "]." + name +
                              ": пружина ссылается на массу " + std::to_string(end) +
                              ", а масс в файле " + std::to_string(model.masses.size()));
            }
        }
        SceneLink& link = design.Links[static_cast<int>(j)];
        link.P1 = static_cast<std::int16_t>(spring.m1);
        link.P2 = static_cast<std::int16_t>(spring.m2);
        link.Stiffness = kDefaults.LinkStiffness;
        link.Alive = kTrue;
        const double amplitude = spring.amplitude * model.waveAmplitude;
        if (spring.amplitude == 0 || amplitude == 0) {
            continue; // a plain spring: a link held at its design length
        }
        const ScenePoint& a = design.Points[link.P1];
        const ScenePoint& b = design.Points[link.P2];
        const double length =
            std::hypot(static_cast<double>(a.X) - b.X, static_cast<double>(a.Y) - b.Y);
        double bias = 0.5; // the mean at the design's length
        if (spring.restLength && length > 0) {
            bias = 1.5 - *spring.restLength * scale / length;
        }
        link.IsMuscle = kTrue;
        link.MuscleBias = static_cast<float>(std::clamp(bias, -static_cast<double>(kMaxMuscleBias),
                                                        static_cast<double>(kMaxMuscleBias)));
        link.MusclePhase = static_cast<float>(
            Wrapped(spring.phase + model.wavePhase + (amplitude > 0 ? std::numbers::pi : 0)));
    }

    // Only the gravity has a counterpart: the model's friction and stiffness act through laws
    // other than the panel's, so those stay at the panel's defaults.
    result.settings.Friction = kDefaults.Friction;
    result.settings.LinkStiffness = kDefaults.LinkStiffness;
    result.settings.Gravity = model.g ? GravityForModel(*model.g) : kDefaults.Gravity;
    result.settings.SubStepSetting = speed;
    return result;
}
