// Moving the marked points as the window does it, on the large scene (2,000 points, 40,000
// links, all points marked): the move by one cell and the full redraw of the editor picture,
// budget 5 ms, a counter beside the time. Beside it the same move as one step of the undo
// history (the document's copy of the design before, the record of the change), and one
// step of a live drag in the selection tool with its redraw. Every point and link moves, and the
// links run across the whole view, so the whole picture is painted again.

#include "edit/DesignHistory.h"
#include "edit/Pointer.h"
#include "edit/Selection.h"
#include "edit/SelectionTool.h"
#include "scene/SceneBuilders.h"
#include "view/EditorView.h"
#include "view/RasterSurface.h"

#include <benchmark/benchmark.h>

namespace {

// The click benchmark's scene with every point marked. The random points fill the view's last
// column, so those go one cell left, giving the set a cell to move into and back.
Scene MarkedScene() {
    Scene scene = RandomLinksScene(2000, 40000, 2026);
    for (ScenePoint& p : scene.design.Points) {
        if (p.X == kLastCellX) {
            p.X -= 1;
        }
    }
    MarkAll(scene);
    return scene;
}

struct Surfaces {
    RasterSurface pic = MakeSceneViewSurface();
    RasterSurface grafik = MakeMusclePanelSurface();
    PolygonPixels polygonScreen;
};

// Right one cell, then back, so that every iteration moves.
CellOffset NextStep(int& dx) {
    dx = -dx;
    return {dx, 0};
}

void BM_MoveMarkedWithRedraw_2kPoints40kLinks(benchmark::State& state) {
    Scene scene = MarkedScene();
    Surfaces surfaces;
    int dx = -1;
    for (auto _ : state) {
        if (!MoveMarked(scene, NextStep(dx))) {
            state.SkipWithError("the marked points did not move");
            break;
        }
        Draw(scene, surfaces.pic, surfaces.grafik, surfaces.polygonScreen);
        benchmark::DoNotOptimize(surfaces.pic.ScreenPixels());
    }
    state.counters["budget_ms"] = 5;
}

// The move alone: what the redraw adds to it is the picture of 40,000 marked links, each drawn
// twice (a wide green stroke under the grey line).
void BM_MoveMarked_2kPoints40kLinks(benchmark::State& state) {
    Scene scene = MarkedScene();
    int dx = -1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MoveMarked(scene, NextStep(dx)));
    }
}

// As Document::Edit records it: a copy of the design before, the move, the step.
void BM_MoveMarkedAsUndoStepWithRedraw_2kPoints40kLinks(benchmark::State& state) {
    Scene scene = MarkedScene();
    Surfaces surfaces;
    DesignHistory history;
    int dx = -1;
    for (auto _ : state) {
        const Design before = scene.design;
        MoveMarked(scene, NextStep(dx));
        history.Record(before, {}, scene.design, {});
        Draw(scene, surfaces.pic, surfaces.grafik, surfaces.polygonScreen);
        benchmark::DoNotOptimize(surfaces.pic.ScreenPixels());
    }
}

// The step alone, without the redraw: the copy before, the move, the record of the change.
void BM_MoveMarkedAsUndoStep_2kPoints40kLinks(benchmark::State& state) {
    Scene scene = MarkedScene();
    DesignHistory history;
    int dx = -1;
    for (auto _ : state) {
        const Design before = scene.design;
        MoveMarked(scene, NextStep(dx));
        history.Record(before, {}, scene.design, {});
    }
    state.counters["history_bytes"] = static_cast<double>(history.MemoryBytes());
}

// A drag from a marked point, one cell further or back at each pointer move.
void BM_DragMarkedWithRedraw_2kPoints40kLinks(benchmark::State& state) {
    Scene scene = MarkedScene();
    scene.editor.EditMode = kSelectMode;
    Surfaces surfaces;
    const ScenePoint start = scene.design.Points[0];
    PointerMoved(scene, start.X, start.Y);
    SelectionTool tool;
    tool.Press(scene, kLeftButton, 0);
    int dx = -1;
    for (auto _ : state) {
        PointerMoved(scene, start.X + static_cast<float>(NextStep(dx).dx == 1), start.Y);
        const SelectionDragResult result = tool.Drag(scene);
        if (!result.redraw) {
            state.SkipWithError("the drag did not move the marked points");
            break;
        }
        Draw(scene, surfaces.pic, surfaces.grafik, surfaces.polygonScreen);
        benchmark::DoNotOptimize(surfaces.pic.ScreenPixels());
    }
}

} // namespace

BENCHMARK(BM_MoveMarkedWithRedraw_2kPoints40kLinks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveMarked_2kPoints40kLinks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveMarkedAsUndoStepWithRedraw_2kPoints40kLinks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveMarkedAsUndoStep_2kPoints40kLinks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragMarkedWithRedraw_2kPoints40kLinks)->Unit(benchmark::kMillisecond);
