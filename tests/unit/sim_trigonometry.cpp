// The portable sine and cosine (sim/Trigonometry.h), which the WebAssembly build takes in place of
// its C library's: every single the callers keep from a sine or cosine must come out as the
// desktop's C library makes it, over the angles a run takes. Those angles come from the muscle
// clock, which advances by the muscle rate every sub-step from 0 at Play, plus a muscle's phase
// (the targets), a fixed row of angles (the muscle panel's wave) or one of the arena arc's 18.

#include "MusclePanel.h"
#include "project/ProjectFile.h"
#include "scene/PlaySwitch.h"
#include "sim/Geometry.h"
#include "sim/Kernels.h"
#include "sim/Trigonometry.h"
#include "view/Parameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace {

// The three places a sine or cosine is rounded, with the sine or cosine given. The core's own
// functions must agree with these for the C library's (checked below), so the copies track them.
template <typename Sine> float TargetLength(const SceneLink& link, float simTime, Sine sine) {
    const double angle = static_cast<double>(link.MusclePhase) + simTime;
    return static_cast<float>((0.5 * sine(angle) - link.MuscleBias + 1.5) * link.RestLength);
}
template <typename Sine> float WaveX(double y, float simTime, Sine sine) {
    return static_cast<float>(0.5 * sine(y + simTime) + 1 / 2.0);
}
template <typename Trig> float ArcCoordinate(float angle, Trig trig) {
    return static_cast<float>(50 + 80 * trig(static_cast<double>(angle)));
}

double LibrarySine(double x) {
    return std::sin(x);
}
double LibraryCosine(double x) {
    return std::cos(x);
}

// The muscles of the examples as Play gives them their rest lengths, those of one phase together.
std::vector<SceneLink> ExampleMuscles() {
    std::vector<SceneLink> muscles;
    for (const auto& entry : std::filesystem::directory_iterator(BRUSVIT_EXAMPLES_DIR)) {
        LoadResult loaded = LoadProjectFile(entry.path().string());
        EXPECT_TRUE(loaded.ok()) << entry.path();
        Scene scene;
        InstallDesign(scene, std::move(loaded.design));
        for (SceneLink& link : scene.design.Links) {
            if (link.IsMuscle == kTrue) {
                link.RestLength = DesignLength(scene.design, link);
                muscles.push_back(link);
            }
        }
    }
    std::stable_sort(muscles.begin(), muscles.end(), [](const SceneLink& a, const SceneLink& b) {
        return a.MusclePhase < b.MusclePhase;
    });
    return muscles;
}

// The clock's values over `subSteps` sub-steps at `rate`, as the tick advances it.
std::vector<float> ClockValues(float rate, int subSteps) {
    std::vector<float> times{0.0f};
    float t = 0;
    for (int k = 0; k < subSteps; ++k) {
        t = static_cast<float>(static_cast<double>(t) + rate);
        times.push_back(t);
    }
    return times;
}

} // namespace

TEST(Trigonometry, TheCopiedRoundingsAreTheCoresOwn) {
    const std::vector<SceneLink> muscles = ExampleMuscles();
    ASSERT_FALSE(muscles.empty());
    for (const float t : {0.0f, 0.35f, -7.125f, 1234.5f}) {
        for (const SceneLink& link : muscles) {
            EXPECT_EQ(MuscleTargetLength(link, t), TargetLength(link, t, LibrarySine));
        }
        EXPECT_EQ(MusclePanelWaveX(2.25, t, 1), WaveX(2.25, t, LibrarySine));
    }
    EXPECT_EQ(static_cast<float>(50 + PolarX(0.3f, 80)), ArcCoordinate(0.3f, LibraryCosine));
    EXPECT_EQ(static_cast<float>(50 + PolarY(0.3f, 80)), ArcCoordinate(0.3f, LibrarySine));
}

TEST(Trigonometry, SpecialArgumentsKeepTheirMeaning) {
    EXPECT_EQ(PortableSine(0.0), 0.0);
    EXPECT_TRUE(std::signbit(PortableSine(-0.0)));
    EXPECT_EQ(PortableCosine(0.0), 1.0);
    EXPECT_TRUE(std::isnan(PortableSine(NAN)));
    EXPECT_TRUE(std::isnan(PortableSine(INFINITY)));
    EXPECT_TRUE(std::isnan(PortableCosine(-INFINITY)));
    // Tiny arguments, multiples of pi / 2 and an argument past the portable range.
    for (const double x : {1e-300, -3e-9, 1.5707963267948966, 3.141592653589793, -4.71238898038469,
                           6.283185307179586, 1e5, 5e6}) {
        EXPECT_EQ(PortableSine(x), std::sin(x)) << x;
        EXPECT_EQ(PortableCosine(x), std::cos(x)) << x;
    }
}

TEST(Trigonometry, EverySingleARunKeepsIsTheDesktops) {
    const std::vector<SceneLink> muscles = ExampleMuscles();
    // The rates the bar gives, every fifth of them and both ends, over the first second at the
    // default speed (11 sub-steps a tick); the bar's smallest steps over a minute.
    struct Clock {
        int barValue;
        int subSteps;
    };
    std::vector<Clock> clocks;
    for (int value = 0; value <= 200; value += 5) {
        clocks.push_back({value, 64 * 11});
    }
    for (const int value : {99, 101, 98, 102}) {
        clocks.push_back({value, 64 * 11 * 60});
    }
    long long compared = 0;
    double portable = 0, library = 0;
    for (const Clock& clock : clocks) {
        const std::vector<float> times =
            ClockValues(MuscleRateFromBar(clock.barValue), clock.subSteps);
        for (const float t : times) {
            // Each muscle's angle once, then every muscle's rounding.
            for (std::size_t m = 0; m < muscles.size(); ++m) {
                const double angle = static_cast<double>(muscles[m].MusclePhase) + t;
                if (m == 0 || muscles[m].MusclePhase != muscles[m - 1].MusclePhase) {
                    portable = PortableSine(angle);
                    library = std::sin(angle);
                }
                ASSERT_EQ(TargetLength(muscles[m], t, [&](double) { return portable; }),
                          TargetLength(muscles[m], t, [&](double) { return library; }))
                    << "phase " << muscles[m].MusclePhase << ", clock " << t;
                ++compared;
            }
        }
        // The panel draws once a tick: every eleventh clock value.
        for (std::size_t k = 0; k < times.size(); k += 11) {
            for (int i = 0; i <= 61; ++i) {
                ASSERT_EQ(WaveX(i / 4.0, times[k], PortableSine),
                          WaveX(i / 4.0, times[k], LibrarySine));
            }
            for (const SceneLink& link : muscles) {
                ASSERT_EQ(WaveX(link.MusclePhase, times[k], PortableSine),
                          WaveX(link.MusclePhase, times[k], LibrarySine));
            }
        }
    }
    EXPECT_GT(compared, 1000000);
    for (int i = -8; i <= 9; ++i) {
        const float angle = static_cast<float>(i * 0.1);
        EXPECT_EQ(ArcCoordinate(angle, PortableSine), ArcCoordinate(angle, LibrarySine));
        EXPECT_EQ(ArcCoordinate(angle, PortableCosine), ArcCoordinate(angle, LibraryCosine));
    }
}
