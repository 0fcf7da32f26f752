#include "edit/ConnectWithinRadius.h"
#include "edit/HotSearch.h"
#include "edit/Pointer.h"
#include "scene/SceneBuilders.h"
#include "scene/Startup.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>

namespace {

struct Cell {
    float x, y;
};

// The first cell centre of the view, row by row, with no point near enough to be under the
// pointer there: a click on it adds a point.
std::optional<Cell> EmptyCell(const Scene& scene) {
    for (int row = 0; row < 100; ++row) {
        for (int column = 0; column < 130; ++column) {
            const Cell cell{static_cast<float>(column) + 0.5f, static_cast<float>(row) + 0.5f};
            if (FindHotPoint(scene.design.Points, cell.x, cell.y, false) < 0) {
                return cell;
            }
        }
    }
    return std::nullopt;
}

Cell PlaceOf(const Scene& scene, int point) {
    return {scene.design.Points[point].X, scene.design.Points[point].Y};
}

int LinksAt(const Scene& scene, int point) {
    int links = 0;
    for (const SceneLink& link : scene.design.Links) {
        links += (link.P1 == point) + (link.P2 == point);
    }
    return links;
}

// A Shift-click on a point: toggle its selection, SelectLine, compaction.
void SelectionClick(benchmark::State& state, Scene scene) {
    PointerMoved(scene, scene.design.Points[0].X, scene.design.Points[0].Y);
    for (auto _ : state) {
        benchmark::DoNotOptimize(PointerPressed(scene, kLeftButton, kShiftModifier));
    }
}

// Five presses per iteration, as a user puts a point between two others and takes it back: a
// chain opened on the first point, a new point on an empty cell (a link to it), the last point
// (a link from it), a right click ending the chain and a right click deleting the new point with
// its two links. Every press compacts the whole scene. The scene ends each iteration as it began.
void AddThenDeleteClicks(benchmark::State& state, Scene scene) {
    const std::optional<Cell> empty = EmptyCell(scene);
    if (!empty) {
        state.SkipWithError("the view has no empty cell");
        return;
    }
    const Cell first = PlaceOf(scene, 0);
    const Cell last = PlaceOf(scene, scene.design.LastPoint());
    const int links = scene.design.Links.count();
    int linksBeforeDelete = 0;
    auto clicks = [&] {
        PointerMoved(scene, first.x, first.y);
        PointerPressed(scene, kLeftButton, 0);
        PointerMoved(scene, empty->x, empty->y);
        PointerPressed(scene, kLeftButton, 0);
        PointerMoved(scene, last.x, last.y);
        PointerPressed(scene, kLeftButton, 0);
        PointerPressed(scene, kRightButton, 0);
        linksBeforeDelete = scene.design.Links.count();
        PointerMoved(scene, empty->x, empty->y);
        benchmark::DoNotOptimize(PointerPressed(scene, kRightButton, 0));
    };
    clicks();
    if (linksBeforeDelete != links + 2 || scene.design.Links.count() != links) {
        state.SkipWithError("the clicks did not add and delete a point with two links");
        return;
    }
    for (auto _ : state) {
        clicks();
    }
    state.SetItemsProcessed(5 * state.iterations());
}

// A right click deleting a point from the middle of the scene with all its links: the points
// after it move down one place and every link's ends are renumbered. The scene is copied back
// before every delete, outside the time the iteration counts.
void DeleteLinkedPoint(benchmark::State& state, const Scene saved) {
    const int point = saved.design.Points.count() / 2;
    const Cell place = PlaceOf(saved, point);
    Scene scene = saved;
    PointerMoved(scene, place.x, place.y);
    const int deleted = LinksAt(scene, scene.editor.HotPoint);
    if (deleted == 0) {
        state.SkipWithError("the point under the pointer has no links");
        return;
    }
    for (auto _ : state) {
        scene = saved;
        const auto begin = std::chrono::steady_clock::now();
        PointerMoved(scene, place.x, place.y);
        benchmark::DoNotOptimize(PointerPressed(scene, kRightButton, 0));
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    if (scene.design.Links.count() != saved.design.Links.count() - deleted) {
        state.SkipWithError("the point was not deleted with its links");
    }
    state.counters["links_deleted"] = deleted;
    state.SetItemsProcessed(state.iterations());
}

void BM_SelectionClick_Default(benchmark::State& state) {
    SelectionClick(state, DefaultScene());
}
void BM_SelectionClick_2kPoints40kLinks(benchmark::State& state) {
    SelectionClick(state, RandomLinksScene(2000, 40000, 2026));
}
void BM_AddThenDelete_Default(benchmark::State& state) {
    AddThenDeleteClicks(state, DefaultScene());
}
void BM_AddThenDelete_2kPoints40kLinks(benchmark::State& state) {
    AddThenDeleteClicks(state, RandomLinksScene(2000, 40000, 2026));
}
void BM_DeleteLinkedPoint_Default(benchmark::State& state) {
    DeleteLinkedPoint(state, DefaultScene());
}
void BM_DeleteLinkedPoint_2kPoints40kLinks(benchmark::State& state) {
    DeleteLinkedPoint(state, RandomLinksScene(2000, 40000, 2026));
}

void BM_ConnectWithinRadius_30kPoints(benchmark::State& state) {
    Scene scene = RandomPointsScene(30000, 3, PointPlacement::Anywhere);
    const float radius = static_cast<float>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(SoedinTochkiVRadiuse(scene, radius));
    }
    state.counters["links"] = scene.design.LastLink() + 1;
}

} // namespace

BENCHMARK(BM_SelectionClick_Default);
BENCHMARK(BM_SelectionClick_2kPoints40kLinks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddThenDelete_Default);
BENCHMARK(BM_AddThenDelete_2kPoints40kLinks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteLinkedPoint_Default)->UseManualTime();
BENCHMARK(BM_DeleteLinkedPoint_2kPoints40kLinks)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_ConnectWithinRadius_30kPoints)->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond);
