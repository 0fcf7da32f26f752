// The fast tick against the plain loop of the phases: every scene, setting and thread count must
// give the same bits after every tick, also when the links change during the run.

#include "ExampleDesigns.h"

#include "edit/ConnectWithinRadius.h"
#include "scene/PlaySwitch.h"
#include "scene/SceneBuilders.h"
#include "scene/Startup.h"
#include "sim/PaceChooser.h"
#include "sim/StateHash.h"
#include "sim/TickEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

std::uint64_t HashOf(const SimulationState& sim) {
    return StateHash(sim.Points, sim.Links, sim.SimTime, sim.SubStep);
}

// Where two states first differ, for a failure message: the hash only says that they do.
std::string FirstDifference(const SimulationState& a, const SimulationState& b) {
    auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    if (a.Points.count() != b.Points.count() || a.Links.count() != b.Links.count()) {
        return "record counts";
    }
    for (int i = 0; i < a.Points.count(); ++i) {
        const ScenePoint& p = a.Points[i];
        const ScenePoint& q = b.Points[i];
        const struct {
            const char* name;
            bool same;
        } fields[] = {
            {"PosX", bits(p.PosX) == bits(q.PosX)},    {"PosY", bits(p.PosY) == bits(q.PosY)},
            {"VelX", bits(p.VelX) == bits(q.VelX)},    {"VelY", bits(p.VelY) == bits(q.VelY)},
            {"GoalX", bits(p.GoalX) == bits(q.GoalX)}, {"GoalY", bits(p.GoalY) == bits(q.GoalY)},
            {"GoalCount", p.GoalCount == q.GoalCount}};
        for (const auto& field : fields) {
            if (!field.same) {
                return "point " + std::to_string(i) + " " + field.name;
            }
        }
    }
    for (int l = 0; l < a.Links.count(); ++l) {
        if (bits(a.Links[l].TargetLength) != bits(b.Links[l].TargetLength)) {
            return "link " + std::to_string(l) + " TargetLength";
        }
    }
    if (bits(a.SimTime) != bits(b.SimTime) || a.SubStep != b.SubStep) {
        return "the clock";
    }
    return "a field the comparison does not list";
}

// Presses Play with a fresh random sequence and the given stiffness for every link.
Scene Played(Scene scene, float stiffness) {
    RandomSequence random;
    scene.design.LinkStiffness = stiffness;
    EXPECT_TRUE(StartAnimation(scene, random, stiffness));
    return scene;
}

Scene Connected(Scene scene, float radius) {
    EXPECT_EQ(SoedinTochkiVRadiuse(scene, radius), ConnectOutcome::Connected);
    return scene;
}

Scene DefaultBlock() {
    Scene scene;
    RunStartup(scene, StartupParameters{});
    return scene;
}

// Every third link a muscle, with phases all round the cycle and biases from 0 to 3: above 2
// the target length turns negative for part of the cycle.
Scene MuscleGrid() {
    Scene scene = Played(Connected(GridScene(30, 10, 2), 3), 7);
    for (int l = 0; l < scene.sim.Links.count(); l += 3) {
        SceneLink& link = scene.sim.Links[l];
        link.IsMuscle = kTrue;
        link.MusclePhase = 0.37f * static_cast<float>(l);
        link.MuscleBias = 0.25f * static_cast<float>(l % 13);
    }
    scene.design.MuscleRate = 0.05f;
    return scene;
}

// Three points at one place and a fourth half a unit off, with zero-length links, a link from
// a point to itself, a muscle whose target turns negative, and, as a damaged file could hold,
// links naming points that do not exist.
Scene Degenerate(float stiffness) {
    Scene scene = EmptyScene();
    for (float x : {60.0f, 60.0f, 60.0f, 60.5f}) {
        AddPoint(scene, x, 50);
    }
    for (float y : {20.0f, 30.0f}) {
        AddPoint(scene, 20, y);
        AddPoint(scene, 30, y);
    }
    const int ends[][2] = {{0, 1}, {1, 2}, {2, 2}, {0, 3}, {3, 4}, {4, 5},
                           {5, 6}, {6, 7}, {7, 4}, {4, 6}, {2, 0}};
    for (const auto& end : ends) {
        AddLink(scene, end[0], end[1]);
    }
    scene = Played(std::move(scene), stiffness);
    scene.sim.Links[4].IsMuscle = kTrue;
    scene.sim.Links[4].MuscleBias = 3;
    scene.design.MuscleRate = 0.1f;
    const int missing[][2] = {{5, 30000}, {-1, 2}, {8, 8}, {3, 8}};
    for (const auto& end : missing) {
        const SceneLink model = scene.sim.Links[3];
        SceneLink& link = scene.sim.Links[scene.sim.Links.append()];
        link = model;
        link.P1 = static_cast<std::int16_t>(end[0]);
        link.P2 = static_cast<std::int16_t>(end[1]);
    }
    return scene;
}

// Points against the left wall, x a zero or the smallest singles: point 0's first proposal
// leaves its x sum at -0 (a tiny negative double rounded to a single), and its second comes
// from a point at the same -0, whose link's quotients are zeros. Whether that second zero is
// +0 or -0 decides the sign of the sum, so it must be the one the plain tick adds. Four more
// points without links make two whole groups of four, so the vector form takes them too.
Scene SignedZerosAtTheWall() {
    Scene scene = EmptyScene();
    for (int i = 0; i < 8; ++i) {
        AddPoint(scene, i < 3 ? 0.0f : 60.0f + i, 50);
    }
    AddLink(scene, 0, 1);
    AddLink(scene, 2, 0);
    scene = Played(std::move(scene), 1000);
    scene.settings.Gravity = 0;
    for (SceneLink& link : scene.sim.Links) {
        link.RestLength = link.TargetLength = 1;
    }
    // The integration that opens the tick makes x -0 for points 0 and 2 (from a predicted +0,
    // a goal of -0 and a velocity of -0) and twice the smallest single for point 1.
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float starts[][3] = {{0.0f, -0.0f, -0.0f}, {0.0f, tiny, 0.0f}, {0.0f, -0.0f, -0.0f}};
    for (int i = 0; i < 3; ++i) {
        ScenePoint& p = scene.sim.Points[i];
        p.PosX = starts[i][0];
        p.GoalX = starts[i][1];
        p.VelX = starts[i][2];
        p.PosY = p.GoalY = 50;
        p.VelY = 0;
    }
    return scene;
}

void Hold(Scene& scene, int point) {
    scene.sim.Holding = kTrue;
    scene.sim.HeldPoint = point;
    scene.sim.DragTargetX = 100.5f;
    scene.sim.DragTargetY = 20.25f;
}

// Changes made between two ticks, halfway through a run.
void NoChange(Scene&) {}
// Connect within a radius during animation replaces the links, their count changing.
void Reconnect(Scene& scene) {
    EXPECT_EQ(SoedinTochkiVRadiuse(scene, 4), ConnectOutcome::Connected);
}
// The same number of links, one end and one muscle flag changed, and a new stiffness.
void Retarget(Scene& scene) {
    scene.sim.Links[5].P2 = scene.sim.Links[9].P1;
    scene.sim.Links[7].IsMuscle = kTrue;
    scene.sim.Links[7].MusclePhase = 1;
    SetLinkStiffness(scene, 0.5f);
}

struct Case {
    std::string name;
    Scene scene; // as Play leaves it
    int setting;
    int ticks;
    void (*change)(Scene&) = NoChange;
    TrackShape track = TrackShape::Arena;
};

// The scene's points moved `dx` to the right, where they are and where they head.
Scene Shifted(Scene scene, float dx) {
    for (ScenePoint& p : scene.sim.Points) {
        p.X += dx;
        p.PosX += dx;
        p.GoalX += dx;
    }
    return scene;
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    cases.push_back({"default block", Played(DefaultBlock(), 1), 10, 200});
    Scene held = Played(DefaultBlock(), 0);
    Hold(held, 4);
    cases.push_back({"default block held, stiffness 0", std::move(held), 100, 20});
    cases.push_back({"default block reconnected", Played(DefaultBlock(), 3), 10, 200, Reconnect});
    cases.push_back({"default block retargeted", Played(DefaultBlock(), 1), 0, 300, Retarget});
    cases.push_back({"grid 100x100", Played(Connected(GridScene(100, 100, 1), 1.5f), 1), 0, 40});
    cases.push_back(
        {"grid 24x24, stiffness 3", Played(Connected(GridScene(24, 24, 1), 1.5f), 3), 100, 15});
    // Points anywhere in the view, many beyond the circle and below the floor, falling hard.
    Scene random =
        Played(Connected(RandomPointsScene(700, 11, PointPlacement::Anywhere), 6), 0.25f);
    random.settings.Gravity = 0.02f;
    random.settings.Friction = 1.5f;
    // The same on the long track: nothing turns back at the circle; and by its far wall.
    cases.push_back(
        {"random points on the long track", random, 10, 150, NoChange, TrackShape::Long});
    cases.push_back({"random points at the long track's wall", Shifted(random, 9900), 10, 150,
                     NoChange, TrackShape::Long});
    cases.push_back({"random points at the edges", std::move(random), 10, 150});
    Scene walker = Played(WalkerScene(), 101);
    Hold(walker, 2);
    walker.settings.Friction = 0; // acts as no friction
    cases.push_back({"walker held, stiffness 101", std::move(walker), 10, 300});
    cases.push_back({"muscle grid, stiffness 7", MuscleGrid(), 100, 15});
    cases.push_back({"degenerate, stiffness 0", Degenerate(0), 100, 20});
    cases.push_back({"degenerate, stiffness 2", Degenerate(2), 0, 300, Retarget});
    cases.push_back({"signed zeros at the wall", SignedZerosAtTheWall(), 0, 4});
    // Points anywhere in the view linked within 6, as the benchmark's scattered scene: the
    // engine lays them out along its curve, so its order differs most from the records'.
    Scene scattered =
        Played(Connected(RandomPointsScene(2000, 17, PointPlacement::Anywhere), 6), 1);
    scattered.settings.Gravity = 0.02f;
    cases.push_back({"random 2000 points within 6", std::move(scattered), 10, 60});
    for (ExampleDesign& example : BuildExampleDesigns()) {
        const float stiffness = example.scene.design.LinkStiffness;
        cases.push_back({"", Played(std::move(example.scene), stiffness), 10, 200});
        cases.back().name = example.fileName;
    }
    return cases;
}

using TickFunction = std::function<void(SimulationState&, const TickInput&)>;

// Runs the case's ticks from its scene, or the first `ticks` of them, keeping the hash after
// every tick.
Scene Play(const Case& c, const TickFunction& tick, std::vector<std::uint64_t>& hashes, int ticks) {
    Scene scene = c.scene;
    hashes.clear();
    for (int t = 1; t <= ticks; ++t) {
        if (t == c.ticks / 2) {
            c.change(scene);
        }
        TickInput input = TickInputOf(scene, c.setting);
        input.Track = c.track;
        tick(scene.sim, input);
        hashes.push_back(HashOf(scene.sim));
    }
    return scene;
}

// Under the sanitizers every instruction costs many times more; the runs are shortened so that
// the threaded paths are still exercised in every case.
#ifdef BRUSVIT_SHORT_RUNS
constexpr int kTickDivisor = 5;
#else
constexpr int kTickDivisor = 1;
#endif

class EveryThreadCount : public testing::TestWithParam<int> {};

TEST_P(EveryThreadCount, RepeatsTheReferenceBitForBit) {
    struct Variant {
        int threads;
        int linksPerThread;
        KernelForm form;
    };
    // One thread with the kernels the processor offers and with the plain ones; teams of 2, 3,
    // 8 and all threads split down to single links, which spreads even the smallest scene over
    // all its threads; and the machine's own team with the engine's split, as the window runs
    // it.
    std::vector<Variant> variants = {{1, TickEngine::kLinksPerThread, BestKernelForm()},
                                     {1, TickEngine::kLinksPerThread, KernelForm::Scalar},
                                     {2, 1, BestKernelForm()},
                                     {3, 1, BestKernelForm()}};
    if (HardwareThreads() > 3) {
        variants.push_back({8, 1, BestKernelForm()});
        variants.push_back({HardwareThreads(), 1, BestKernelForm()});
        variants.push_back({HardwareThreads(), TickEngine::kLinksPerThread, BestKernelForm()});
    }
    const std::vector<Case> cases = Cases();
    const Case& c = cases[static_cast<std::size_t>(GetParam())];
    const int ticks = std::max(c.ticks / kTickDivisor, 4);
    std::vector<std::uint64_t> expected;
    Play(c, RunTickReference, expected, ticks);
    for (const Variant& v : variants) {
        // One engine at a time, so that no other pool's workers compete for the cores.
        auto play = [&](std::vector<std::uint64_t>& hashes, int count) {
            TickEngine engine(v.threads, v.linksPerThread, TickEngine::Pace::Fixed, v.form);
            auto tick = [&](SimulationState& sim, const TickInput& input) {
                engine.Run(sim, input);
            };
            return Play(c, tick, hashes, count);
        };
        std::vector<std::uint64_t> got;
        play(got, ticks);
        const auto [mismatch, _] = std::mismatch(got.begin(), got.end(), expected.begin());
        if (mismatch != got.end()) {
            const int bad = static_cast<int>(mismatch - got.begin()) + 1;
            ADD_FAILURE() << c.name << ", " << v.threads << " threads"
                          << (v.linksPerThread == 1 ? " split to single links" : "")
                          << (v.form == KernelForm::Scalar ? ", plain kernels" : "") << ", tick "
                          << bad << ": "
                          << FirstDifference(play(got, bad).sim,
                                             Play(c, RunTickReference, got, bad).sim);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TickEngine, EveryThreadCount,
                         testing::Range(0, static_cast<int>(Cases().size())),
                         [](const testing::TestParamInfo<int>& info) {
                             std::string name = Cases()[static_cast<std::size_t>(info.param)].name;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

TEST(TickEngine, SmallScenesStayOnOneThread) {
    const TickEngine engine(8);
    EXPECT_EQ(engine.ThreadsFor(0), 1);
    EXPECT_EQ(engine.ThreadsFor(2 * TickEngine::kLinksPerThread - 1), 1);
    EXPECT_EQ(engine.ThreadsFor(3 * TickEngine::kLinksPerThread), 3);
    EXPECT_EQ(engine.ThreadsFor(100 * TickEngine::kLinksPerThread), 8);
    EXPECT_EQ(TickEngine(0).Threads(), 1);
}

// The chooser keeps whichever of the team and the single thread recent ticks found cheaper,
// and a choice that keeps losing its probes is tried ever more rarely.
TEST(PaceChooser, KeepsTheCheaperChoiceAndProbesALosingOneRarely) {
    struct Case {
        const char* name;
        double team, single; // what a tick costs on each
        bool prefersTeam;
        int mostProbes; // ticks on the losing choice in 4,000
    };
    const Case cases[] = {
        {"team faster", 1, 4, true, 12},
        {"single faster, a loaded machine", 3, 1, false, 12},
        {"about equal", 1, 1.01, true, 12},
    };
    for (const Case& c : cases) {
        PaceChooser chooser;
        int losing = 0;
        for (int tick = 0; tick < 4000; ++tick) {
            const bool team = chooser.UseTeam();
            if (tick >= 100 && team != c.prefersTeam) {
                ++losing;
            }
            chooser.Record(team ? c.team : c.single);
        }
        EXPECT_EQ(chooser.PrefersTeam(), c.prefersTeam) << c.name;
        EXPECT_LE(losing, c.mostProbes) << c.name;
    }

    // The load comes and goes: the chooser follows within a few probes.
    PaceChooser chooser;
    auto run = [&](int ticks, double team, double single) {
        for (int tick = 0; tick < ticks; ++tick) {
            chooser.Record(chooser.UseTeam() ? team : single);
        }
    };
    run(3000, 3, 1);
    EXPECT_FALSE(chooser.PrefersTeam());
    run(3000, 1, 4);
    EXPECT_TRUE(chooser.PrefersTeam());
}

} // namespace
