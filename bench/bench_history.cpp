// What the undo history holds per step for an edit of one point, recorded as the window's
// document records it (a copy of the design before, the edit, the step), on the 40,000-link
// design and on the largest design a file may hold: 2^24 links among 32760 points (a link's
// 16-bit ends name at most 32768), 604 MB in memory, an 805 MB file. Counters: step_bytes, the
// bytes one step adds to the history on average; tuning_bytes, what the history keeps once for the
// links' rest lengths and stiffnesses; steps_in_budget, how many such steps the default budget
// holds beside it (the step bound of 500 applies as well).

#include "edit/DesignHistory.h"
#include "edit/Pointer.h"
#include "edit/Selection.h"
#include "project/ProjectFile.h"
#include "scene/SceneBuilders.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

namespace {

enum class OnePointEdit { Move, Add, DeleteWithLinks, ToggleMark };

// 2^24 links, each point joined to the 512 after it around the ring (and the first few to one
// more), built without the random builder's set of pairs. A few points short of the most, so
// that a point can still be added.
Scene LargestDesign() {
    constexpr int kPoints = kMaxPoints - 8;
    Scene scene = RandomPointsScene(kPoints, 2026);
    scene.design.Links.reserve(kMaxProjectLinks - 1);
    for (int step = 1; scene.design.Links.count() < kMaxProjectLinks; ++step) {
        for (int p = 0; p < kPoints && scene.design.Links.count() < kMaxProjectLinks; ++p) {
            AddLink(scene, p, (p + step) % kPoints);
        }
    }
    return scene;
}

const Scene& Design40kLinks() {
    static const Scene scene = RandomLinksScene(2000, 40000, 2026);
    return scene;
}

const Scene& DesignLargest() {
    static const Scene scene = LargestDesign();
    return scene;
}

// One edit of point `point` (one near it for a deletion: the press takes the hot point);
// false when nothing changed.
bool Edit(Scene& scene, OnePointEdit edit, int point, int iteration) {
    ScenePoint& p = scene.design.Points[point];
    switch (edit) {
    case OnePointEdit::Move:
        p.X += iteration % 2 == 0 ? 1.0f : -1.0f;
        return true;
    case OnePointEdit::Add:
        AddPoint(scene, 0.5f + static_cast<float>(iteration % 130), 50.5f);
        return true;
    case OnePointEdit::DeleteWithLinks: {
        const int before = scene.design.Points.count();
        PointerMoved(scene, p.X, p.Y);
        PointerPressed(scene, kRightButton, 0);
        return scene.design.Points.count() < before;
    }
    case OnePointEdit::ToggleMark:
        ToggleMark(scene, point);
        return true;
    }
    return false;
}

void BM_HistoryBytesPerOnePointStep(benchmark::State& state, const Scene& (*design)(),
                                    OnePointEdit edit) {
    Scene scene = design();
    scene.Editing = kTrue;
    scene.editor.EditMode = kPointMode;
    DesignHistory history;
    std::size_t added = 0;
    std::size_t steps = 0;
    int iteration = 0;
    for (auto _ : state) {
        const int point = static_cast<int>((iteration * 7919L) % scene.design.Points.count());
        const Design before = scene.design;
        if (!Edit(scene, edit, point, iteration)) {
            state.SkipWithError("the edit changed nothing");
            break;
        }
        const std::size_t held = history.MemoryBytes();
        if (!history.Record(before, {}, scene.design, {})) {
            state.SkipWithError("no step was recorded");
            break;
        }
        // The first step also brings the links' tuning, which the history keeps once.
        if (iteration > 0) {
            added += history.MemoryBytes() - held;
            ++steps;
        }
        ++iteration;
    }
    const double tuning =
        static_cast<double>(sizeof(LinkTuning)) * static_cast<double>(scene.design.Links.count());
    const double perStep = steps > 0 ? static_cast<double>(added) / static_cast<double>(steps) : 0;
    state.counters["step_bytes"] = perStep;
    state.counters["tuning_bytes"] = tuning;
    state.counters["steps_in_budget"] =
        perStep > 0 ? (static_cast<double>(kDefaultHistoryBytes) - tuning) / perStep : 0;
}

} // namespace

BENCHMARK_CAPTURE(BM_HistoryBytesPerOnePointStep, Move_40kLinks, Design40kLinks, OnePointEdit::Move)
    ->Iterations(100)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HistoryBytesPerOnePointStep, Add_40kLinks, Design40kLinks, OnePointEdit::Add)
    ->Iterations(100)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HistoryBytesPerOnePointStep, DeleteWithLinks_40kLinks, Design40kLinks,
                  OnePointEdit::DeleteWithLinks)
    ->Iterations(100)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HistoryBytesPerOnePointStep, ToggleMark_40kLinks, Design40kLinks,
                  OnePointEdit::ToggleMark)
    ->Iterations(100)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HistoryBytesPerOnePointStep, Move_16MLinks, DesignLargest, OnePointEdit::Move)
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HistoryBytesPerOnePointStep, Add_16MLinks, DesignLargest, OnePointEdit::Add)
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HistoryBytesPerOnePointStep, DeleteWithLinks_16MLinks, DesignLargest,
                  OnePointEdit::DeleteWithLinks)
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HistoryBytesPerOnePointStep, ToggleMark_16MLinks, DesignLargest,
                  OnePointEdit::ToggleMark)
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);
