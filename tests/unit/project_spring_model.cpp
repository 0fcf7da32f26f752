// The foreign mass-and-spring model: told by its keys, mapped onto the arena, its muscles timed
// as its law times them, and refused where it names what is not there.

#include "failure_reason.h"
#include "project/DesignJson.h"
#include "sim/Kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

// A triangle 3 by 4 metres on the ground of a 13 by 10 world: a plain spring, a muscle in phase
// with the wave (amplitude > 0) and one half a turn out of it (amplitude < 0). Extra keys, as a
// newer constructor may write, are skipped.
const char kModel[] = R"({"version": 3, "g": 4.905, "f": 0.3, "k": 20, "width": 13, "height": 10,
  "waveAmplitude": 0.5, "wavePhase": 0.25, "waveSpeed": 0.11, "waveMode": "auto",
  "masses": [{"s": {"x": 1, "y": 0}, "v": {"x": 0.5, "y": 0}, "a": {"x": 0, "y": -9.8}, "m": 1},
             {"s": {"x": 4, "y": 0}, "extra": [1, {"deep": [2]}]},
             {"s": {"x": 1, "y": 4}}],
  "springs": [{"m1": 0, "m2": 1, "restlength": 3, "amplitude": 0, "phase": 0},
              {"m1": 1, "m2": 2, "restlength": 5, "amplitude": 0.8, "phase": 1},
              {"m1": 2, "m2": 0, "restlength": 2, "amplitude": -0.5, "phase": 0.5}]})";

TEST(SpringModel, MapsPositionsOntoTheArenaWithTheGroundOnTheFloor) {
    const JsonLoadResult read = ParseDesignJson(kModel, "model.json");
    ASSERT_TRUE(read.ok()) << ReasonOf(read.failure);
    EXPECT_TRUE(read.springModel);
    // One scale, 9.9 units a metre (the height decides: 99 / 10 < 130 / 13), y flipped.
    const float expected[][2] = {{9.9f, 99}, {39.6f, 99}, {9.9f, 59.4f}};
    ASSERT_EQ(read.design.Points.count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(read.design.Points[i].X, expected[i][0], 1e-4) << i;
        EXPECT_NEAR(read.design.Points[i].Y, expected[i][1], 1e-4) << i;
    }
    ASSERT_EQ(read.design.Links.count(), 3);
    EXPECT_EQ(read.design.Links[0].IsMuscle, kFalse);
    EXPECT_EQ(read.design.Links[1].IsMuscle, kTrue);
    EXPECT_EQ(read.design.Links[2].IsMuscle, kTrue);
    // Half the Earth's pull gives half the panel's default gravity; friction, stiffness and
    // speed have no counterpart and stay at the defaults.
    EXPECT_FLOAT_EQ(*read.settings.Gravity, 0.0002f);
    EXPECT_EQ(read.settings.Friction, 2.0f);
    EXPECT_EQ(read.settings.LinkStiffness, 1.0f);
    EXPECT_EQ(read.settings.SubStepSetting, 10);
    EXPECT_FLOAT_EQ(read.design.MuscleRate, 0.01f); // 0.11 a frame over 11 sub-steps
}

TEST(SpringModel, MusclesKeepTheModelsMeanLengthAndSwingInStepWithIt) {
    const JsonLoadResult read = ParseDesignJson(kModel, "model.json");
    ASSERT_TRUE(read.ok());
    const double scale = 9.9, waveAmplitude = 0.5, wavePhase = 0.25, waveSpeed = 0.11;
    const struct {
        int link;
        double rest, amplitude, phase;
    } springs[] = {{1, 5, 0.8, 1}, {2, 2, -0.5, 0.5}};
    for (const auto& s : springs) {
        SCOPED_TRACE(s.link);
        SceneLink link = read.design.Links[s.link];
        const ScenePoint& a = read.design.Points[link.P1];
        const ScenePoint& b = read.design.Points[link.P2];
        link.RestLength = static_cast<float>(std::hypot(a.X - b.X, a.Y - b.Y));
        const double mean = s.rest * scale;
        EXPECT_NEAR((1.5 - link.MuscleBias) * link.RestLength, mean, 1e-3);
        // Frame by frame the two lengths lie on the same side of the mean, and at the same
        // time at their longest.
        for (int frame = 0; frame < 60; ++frame) {
            const double psi = wavePhase + waveSpeed * frame;
            const double theirs =
                mean * (1 - std::sin(s.phase + psi) * s.amplitude * waveAmplitude) - mean;
            const float clock = static_cast<float>(read.design.MuscleRate * 11.0 * frame);
            const double ours = MuscleTargetLength(link, clock) - mean;
            if (std::fabs(theirs) > 1e-3 * mean) {
                EXPECT_EQ(theirs > 0, ours > 0) << "frame " << frame;
            }
        }
    }
}

TEST(SpringModel, RefusesWhatItCannotMap) {
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {R"({"masses": [{"s": {"x": 0, "y": 0}}], "springs": [{"m1": 0, "m2": 1}]})",
         "springs[0].m2: пружина ссылается на массу 1, а масс в файле 1"},
        {R"({"masses": [{"v": {"x": 0, "y": 0}}], "springs": []})", "masses[0]: нет поля «s»"},
        {R"({"masses": [{"s": {"x": 0}}], "springs": []})", "masses[0].s: нет поля «y»"},
        {R"({"masses": [], "springs": [{"m1": 0, "m2": 0, "amplitude": 2}]})",
         "springs[0].amplitude: амплитуда вне допустимого"},
        {R"({"masses": [], "springs": [], "width": 0})",
         "width: размер поля должен быть больше нуля"},
        {R"({"width": 10, "masses": [{"s": {"x": 1e6, "y": 0}}], "springs": []})",
         "masses[0]: масса лежит далеко за пределами поля"},
        {R"({"masses": [], "springs": [], "points": []})", "поле «points» — из другого формата"},
        {R"({"masses": [], "springs": [)", "текст обрывается"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string reason = ReasonOf(ParseDesignJson(c.text, "m.json").failure);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

} // namespace
