// The fast tick's passes on one thread, the plain loops against the vector form the processor
// offers (VectorKernels.h), in links or points per second. Scenes: grids linked within 1.5 and
// played for 20 ticks, as bench_sim's; a 100 x 100 grid is 10,000 points and 39,402 links.

#include "edit/ConnectWithinRadius.h"
#include "scene/PlaySwitch.h"
#include "scene/SceneBuilders.h"
#include "sim/TickEngine.h"
#include "sim/VectorKernels.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

namespace {

// A settled grid as the passes' arrays: positions, links and their adjacency as the tick keeps
// them, and every link's proposals for the point pass.
struct PassScene {
    std::vector<float> pos, velX, velY, goalX, goalY, next; // positions x and y side by side
    std::vector<std::int32_t> goalCount;
    std::vector<PointIndex> end1, end2;
    std::vector<float> target, stiffness;
    std::vector<double> quotients;
    AdjacencyLists adjacency;
    float gravity = 0, friction = 0;

    explicit PassScene(int side) {
        Scene scene = GridScene(side, side, 1);
        SoedinTochkiVRadiuse(scene, 1.5f);
        scene.design.LinkStiffness = kDefaults.LinkStiffness;
        scene.settings.Friction = kDefaults.Friction;
        scene.settings.Gravity = kDefaults.Gravity;
        RandomSequence random;
        StartAnimation(scene, random, scene.design.LinkStiffness);
        TickEngine engine(HardwareThreads());
        for (int tick = 0; tick < 20; ++tick) {
            engine.Run(scene.sim, TickInputOf(scene, kDefaults.SubStepSetting));
        }
        gravity = scene.settings.Gravity;
        friction = scene.settings.Friction;
        const ScenePoint* points = scene.sim.Points.begin();
        const int pointCount = scene.sim.Points.count();
        for (int i = 0; i < pointCount; ++i) {
            pos.push_back(points[i].PosX);
            pos.push_back(points[i].PosY);
            velX.push_back(points[i].VelX);
            velY.push_back(points[i].VelY);
            goalX.push_back(points[i].GoalX);
            goalY.push_back(points[i].GoalY);
        }
        goalCount.assign(pointCount, 0);
        next = pos;
        const SceneLink* links = scene.sim.Links.begin();
        const int linkCount = scene.sim.Links.count();
        for (int l = 0; l < linkCount; ++l) {
            end1.push_back(static_cast<PointIndex>(links[l].P1));
            end2.push_back(static_cast<PointIndex>(links[l].P2));
            target.push_back(links[l].TargetLength);
            stiffness.push_back(links[l].Stiffness);
        }
        std::vector<std::int32_t> places(static_cast<std::size_t>(linkCount));
        std::iota(places.begin(), places.end(), 0);
        BuildAdjacency(end1.data(), end2.data(), places.data(), linkCount, pointCount, adjacency);
        quotients.resize(2 * linkCount);
        ProposeLinks(KernelForm::Scalar, Links(), pos.data(), Proposals(), 0, linkCount);
    }
    int PointCount() const { return static_cast<int>(velX.size()); }
    int LinkCount() const { return static_cast<int>(end1.size()); }
    // The point pass writes the positions to next, so every run reads the same.
    PointArrays Points() {
        return {pos.data(),   velX.data(),      velY.data(), goalX.data(),
                goalY.data(), goalCount.data(), next.data()};
    }
    // As the tick hands them over: the grid's links share stiffness 1, so the vector link pass
    // multiplies the blend length by 1 / 2.
    LinkArrays Links() const {
        return {end1.data(),      end2.data(), target.data(),
                stiffness.data(), LinkCount(), BlendReciprocal(stiffness.data(), 0, LinkCount())};
    }
    ProposalArrays Proposals() { return {quotients.data()}; }
    Adjacency Slots() const { return adjacency.View(); }
};

KernelForm FormOf(const benchmark::State& state) {
    return state.range(0) == 0 ? KernelForm::Scalar : BestKernelForm();
}

void Label(benchmark::State& state, const PassScene& scene) {
    const KernelForm form = FormOf(state);
    state.SetLabel(std::string(form == KernelForm::Scalar ? "plain" : VectorTargetName()) + ", " +
                   std::to_string(scene.PointCount()) + " points, " +
                   std::to_string(scene.LinkCount()) + " links");
}

// The integration runs on its own output; its cost does not depend on the state.
void BM_IntegratePoints(benchmark::State& state) {
    PassScene scene(static_cast<int>(state.range(1)));
    const KernelForm form = FormOf(state);
    const PointArrays points = scene.Points();
    for (auto _ : state) {
        IntegratePoints(form, points, -1, 0, 0, 0, scene.PointCount());
        benchmark::ClobberMemory();
    }
    state.counters["points/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * scene.PointCount(), benchmark::Counter::kIsRate);
    Label(state, scene);
}

// The link pass reads the positions only, so every run does the same work.
void BM_ProposeLinks(benchmark::State& state) {
    PassScene scene(static_cast<int>(state.range(1)));
    const KernelForm form = FormOf(state);
    const LinkArrays links = scene.Links();
    const ProposalArrays out = scene.Proposals();
    for (auto _ : state) {
        ProposeLinks(form, links, scene.pos.data(), out, 0, scene.LinkCount());
        benchmark::ClobberMemory();
    }
    state.counters["links/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * scene.LinkCount(), benchmark::Counter::kIsRate);
    Label(state, scene);
}

// The point pass from the same proposals and positions every run: the goals, and so the
// contacts, repeat; only the velocities swing back and forth.
void BM_FinishPoints(benchmark::State& state) {
    PassScene scene(static_cast<int>(state.range(1)));
    const KernelForm form = FormOf(state);
    const PointArrays points = scene.Points();
    const ProposalArrays proposals = scene.Proposals();
    const PointPassInput input{scene.gravity, scene.friction, true, -1, 0, 0};
    for (auto _ : state) {
        FinishPoints(form, points, scene.Links(), proposals, scene.Slots(), input, 0,
                     scene.PointCount());
        benchmark::ClobberMemory();
    }
    state.counters["points/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * scene.PointCount(), benchmark::Counter::kIsRate);
    state.counters["slots/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * scene.LinkCount() * 2,
                           benchmark::Counter::kIsRate);
    Label(state, scene);
}

// {form: 0 plain, 1 vector} x {grid side}.
void Forms(benchmark::internal::Benchmark* b) {
    for (const int side : {50, 100}) {
        for (const int form : {0, 1}) {
            b->Args({form, side});
        }
    }
    b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_IntegratePoints)->Apply(Forms);
BENCHMARK(BM_ProposeLinks)->Apply(Forms);
BENCHMARK(BM_FinishPoints)->Apply(Forms);

} // namespace
