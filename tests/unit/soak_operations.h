#pragma once

// A soak of random editing: a seeded generator of the events the window delivers to the editor
// (pointer moves and presses, the muscle panel, the menu commands, undo and redo), run on one
// scene with the undo history the window keeps, and the checks made after every operation.
// Shared by the unit test, which runs a short soak, and the edit-soak tool, which runs long ones.
//
// Each event is checked against what its header promises, worked out beforehand from the scene
// as it was: the design it leaves (compared with SameDesign), the open chain and the chosen link.
// After each operation the design must be compact and whole (every record alive, every link
// joining two distinct points of the design, no pair joined twice, every polygon corner naming a
// point), its file image must load back and save to the same bytes, the editor must draw, and
// the design must be the one the history's position holds. Every undo and redo must bring back
// the saved bytes of the design it returns to. Every few operations the whole history is walked:
// undoing everything returns the first design it holds, redoing everything the last.

#include "edit/Compaction.h"
#include "edit/ConnectWithinRadius.h"
#include "edit/DesignHistory.h"
#include "edit/EditModes.h"
#include "edit/MusclePanelInput.h"
#include "edit/Pointer.h"
#include "edit/Selection.h"
#include "edit/SelectionTool.h"
#include "failure_reason.h"
#include "project/FileCommands.h"
#include "project/ProjectFile.h"
#include "scene/SceneBuilders.h"
#include "soak_selection.h"
#include "view/EditorView.h"
#include "view/RasterSurface.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace soak {

// The draws the soak needs, computed from the engine's raw output alone (the standard
// distributions may differ between libraries), so that a seed names the same run everywhere.
class Random {
  public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}

    // Uniform in [0, 1) with 53 bits.
    double Unit() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
    double Between(double lo, double hi) { return lo + (hi - lo) * Unit(); }
    bool Chance(double p) { return Unit() < p; }
    // Uniform in 0 .. n - 1 for n > 0 (the modulo bias is far below anything a soak sees).
    int Below(int n) { return static_cast<int>(engine_() % static_cast<std::uint64_t>(n)); }

  private:
    std::mt19937_64 engine_;
};

// The operations, each one or a few window events.
enum class Op {
    AddPoint,      // point mode: move to an empty cell, left press
    LinkToPoint,   // point mode: move onto a point (now and then the chain's open end), left press
    EndChain,      // a double-click, or a right press while the chain is open
    DeletePoint,   // point mode: move onto a point, right press (twice when a chain is open)
    Mark,          // point mode: move onto a point, left press with Shift, Ctrl or Alt
    SelectLink,    // link mode: move onto a link's handle (or off every link), left press
    MakeMuscle,    // link mode: choose a link, press on the muscle panel
    UnmakeMuscle,  // link mode: choose a link, right press on it
    DeleteLink,    // link mode: right presses on a link's handle, the first ends any choice
    Connect,       // SoedinTochkiVRadiuse with a small radius
    PolygonCorner, // polygon mode: move onto a point, press
    DeletePolygon, // УдалениеПолигона
    Compaction,    // records killed behind the editor's back, then RedBazaClear
    RoundTrip,  // Save (SerializeProject) and Load of the same bytes (ParseProject, InstallDesign)
    Undo,       // one to three undo steps
    Redo,       // one to three redo steps
    UndoAll,    // undo until nothing is left to undo
    RedoAll,    // redo until nothing is left to redo
    New,        // New
    StalePress, // a press where the last move left the hover, without a move first
    Hover,      // a move alone
    PanelPress, // a press on the muscle panel in whatever mode is on
    SelectDrag, // selection mode: a press on a point or empty space, a drag, the release or Esc
    SelectCommand, // a command on the marks: all, none, arrows, cut, copy, paste, duplicate,
                   // delete, mirrors, turns
};
inline constexpr int kOpCount = static_cast<int>(Op::SelectCommand) + 1;

inline const char* OpName(Op op) {
    static const char* const kNames[kOpCount] = {
        "add point",      "link to point",  "end chain",     "delete point",  "mark",
        "select link",    "make muscle",    "unmake muscle", "delete link",   "connect",
        "polygon corner", "delete polygon", "compaction",    "round trip",    "undo",
        "redo",           "undo all",       "redo all",      "new",           "stale press",
        "hover",          "panel press",    "select drag",   "select command"};
    return kNames[static_cast<int>(op)];
}

struct SoakOptions {
    std::uint64_t seed = 1;
    // The costlier checks run every this many operations (0: never) and at the end of a run.
    // The walk over the whole history: a step lives for some 700 operations at the window's
    // bound of 500 steps, so a walk every 100 sees each one several times.
    int historyWalkEvery = 100;
    // The file image's load and save (which the round trip operation also makes whenever it
    // runs) and the design against the one at the history's position. Every event is checked
    // against its own promise all the same, so a fault found here is still found where it
    // persists; it is found late only.
    int costlyCheckEvery = 1;
    // Above these sizes the generator favours deletions, so that operations stay cheap.
    int pointCap = 200;
    int linkCap = 400;
    // The history's bounds; the window's by default.
    std::size_t historySteps = kDefaultHistorySteps;
    std::size_t historyBytes = kDefaultHistoryBytes;
};

// What the soak has exercised, so that a run can show it did more than nothing.
struct SoakCounts {
    std::array<std::uint64_t, kOpCount> operations{};
    std::uint64_t recordedSteps = 0; // history steps recorded
    std::uint64_t droppedSteps = 0;  // oldest steps the history's bound dropped
    std::uint64_t undone = 0;
    std::uint64_t redone = 0;
    std::uint64_t historyWalks = 0;
    std::uint64_t beeps = 0;
    std::uint64_t pointsAdded = 0;
    std::uint64_t linksAdded = 0; // by chains
    std::uint64_t musclesMade = 0;
    // Operations after which an editor index named no record (a stale index the code must
    // treat as none).
    std::uint64_t staleHotPoint = 0;
    std::uint64_t staleHotLink = 0;
    std::uint64_t staleSelectedLink = 0;
    std::uint64_t staleHeldPoint = 0;
    int mostPoints = 0;
    int mostLinks = 0;
    int mostCorners = 0;
};

// A surface that draws nothing but reads what it is handed, so that the editor's drawing runs
// with the scene's indices (stale ones included) at no cost per pixel.
class NullSurface final : public Surface {
  public:
    explicit NullSurface(float scaleWidth) : scaleWidth_(scaleWidth) {}

    void Clear() override {}
    void SetDrawWidth(int pixels) override { width_ = pixels; }
    int DrawWidth() const override { return width_; }
    void SetSolidLineStyle() override {}
    void SetDrawMode(DrawMode) override {}
    void SetFillStyle(FillStyle) override {}
    void SetForeColor(Color color) override { color_ = color; }
    Color ForeColor() const override { return color_; }
    void Point(float, float) override {}
    void Line(float, float, float, float) override {}
    void Line(float, float, float, float, Color) override {}
    void Circle(float, float, float) override {}
    void Circle(float, float, float, Color) override {}
    void GridDots(int, int) override {}
    float ScaleWidth() const override { return scaleWidth_; }
    void SetPersistentDrawing(bool) override {}
    void Refresh() override {}
    void MoveToEx(int, int) override {}
    void LineTo(int, int) override {}
    void Polygon(const PixelPoint* corners, int count) override {
        for (int k = 0; k < count; ++k) {
            checksum_ += corners[k].x ^ corners[k].y;
        }
    }

  private:
    float scaleWidth_;
    int width_ = 1;
    Color color_ = kBlack;
    std::int64_t checksum_ = 0;
};

// Compaction as Compaction.h states it, written the plain way: the live records in their order,
// link ends and polygon corners renumbered to follow their points, live links to a dead or
// missing point dropped, dead corners dropped and a polygon of fewer than two corners hidden.
inline void Compact(Design& design) {
    // A design with nothing to remove stays as it is, which is what every press but a deletion
    // compacts.
    const auto inPoints = [&](int index) { return IsLivePoint(design, index); };
    const std::size_t used =
        std::min<std::size_t>(std::max(design.PolygonCount, 0), design.PolygonVertices.size());
    if (std::all_of(design.Points.begin(), design.Points.end(),
                    [](const ScenePoint& p) { return p.Alive != kFalse; }) &&
        std::all_of(design.Links.begin(), design.Links.end(),
                    [&](const SceneLink& l) {
                        return l.Alive != kFalse && inPoints(l.P1) && inPoints(l.P2);
                    }) &&
        (used == 0 ||
         (used == design.PolygonVertices.size() &&
          std::all_of(design.PolygonVertices.begin(), design.PolygonVertices.end(), inPoints)))) {
        return;
    }
    std::vector<int> renumbered(static_cast<std::size_t>(design.Points.count()), -1);
    std::vector<ScenePoint> points;
    for (int i = 0; i < design.Points.count(); ++i) {
        if (design.Points[i].Alive != kFalse) {
            renumbered[static_cast<std::size_t>(i)] = static_cast<int>(points.size());
            points.push_back(design.Points[i]);
        }
    }
    const auto follow = [&](int index) {
        return index >= 0 && index < static_cast<int>(renumbered.size())
                   ? renumbered[static_cast<std::size_t>(index)]
                   : -1;
    };
    std::vector<SceneLink> links;
    for (const SceneLink& link : design.Links) {
        const int p1 = follow(link.P1);
        const int p2 = follow(link.P2);
        if (link.Alive != kFalse && p1 >= 0 && p2 >= 0) {
            links.push_back(link);
            links.back().P1 = static_cast<std::int16_t>(p1);
            links.back().P2 = static_cast<std::int16_t>(p2);
        }
    }
    design.Points.rebuild(static_cast<int>(points.size()) - 1);
    std::copy(points.begin(), points.end(), design.Points.begin());
    design.Links.rebuild(static_cast<int>(links.size()) - 1);
    std::copy(links.begin(), links.end(), design.Links.begin());
    if (used > 0) {
        std::vector<std::int32_t> kept;
        for (std::size_t k = 0; k < used; ++k) {
            const int corner = follow(design.PolygonVertices[k]);
            if (corner >= 0) {
                kept.push_back(corner);
            }
        }
        design.PolygonVertices = kept;
        design.PolygonCount = static_cast<std::int32_t>(kept.size());
        if (kept.size() < 2) {
            design.PolygonShown = kFalse;
        }
    }
}

// The design as a project file holds it: positions, link ends and muscle fields, the rate; every
// record alive and every other field zero.
inline ProjectDesign FileView(const Design& design) {
    ProjectDesign file;
    file.Points.rebuild(design.LastPoint());
    for (int i = 0; i <= design.LastPoint(); ++i) {
        file.Points[i].X = design.Points[i].X;
        file.Points[i].Y = design.Points[i].Y;
        file.Points[i].Alive = kTrue;
    }
    file.Links.rebuild(design.LastLink());
    for (int j = 0; j <= design.LastLink(); ++j) {
        const SceneLink& from = design.Links[j];
        SceneLink& to = file.Links[j];
        to.P1 = from.P1;
        to.P2 = from.P2;
        to.IsMuscle = from.IsMuscle;
        to.MusclePhase = from.MusclePhase;
        to.MuscleBias = from.MuscleBias;
        to.Stiffness = from.Stiffness;
        to.Alive = kTrue;
    }
    file.MuscleRate = design.MuscleRate;
    return file;
}

inline std::string Num(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// Where a loaded design parts from the file view of `design`, for a failure message; empty
// when they agree record for record and field for field.
inline std::string FileViewDifference(const Design& design, const ProjectDesign& loaded) {
    if (loaded.Points.count() != design.Points.count() ||
        loaded.Links.count() != design.Links.count()) {
        return "the file holds " + std::to_string(loaded.Points.count()) + " points and " +
               std::to_string(loaded.Links.count()) + " links, the design " +
               std::to_string(design.Points.count()) + " and " +
               std::to_string(design.Links.count());
    }
    const auto same = [](float a, float b) {
        return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
    };
    for (int i = 0; i < design.Points.count(); ++i) {
        const ScenePoint& p = loaded.Points[i];
        const ScenePoint& from = design.Points[i];
        if (!same(p.X, from.X) || !same(p.Y, from.Y) || p.Alive != kTrue || p.PosX != 0 ||
            p.PosY != 0 || p.VelX != 0 || p.VelY != 0 || p.GoalX != 0 || p.GoalY != 0 ||
            p.Selected != kFalse || p.GoalCount != 0) {
            return "point " + std::to_string(i) + " loads as (" + Num(p.X) + ", " + Num(p.Y) +
                   ") from (" + Num(from.X) + ", " + Num(from.Y) + "), or with a field not zero";
        }
    }
    for (int j = 0; j < design.Links.count(); ++j) {
        const SceneLink& l = loaded.Links[j];
        const SceneLink& from = design.Links[j];
        if (l.P1 != from.P1 || l.P2 != from.P2 || l.IsMuscle != from.IsMuscle ||
            !same(l.MusclePhase, from.MusclePhase) || !same(l.MuscleBias, from.MuscleBias) ||
            !same(l.Stiffness, from.Stiffness) || l.Alive != kTrue || l.RestLength != 0 ||
            l.TargetLength != 0 || l.Selected != kFalse) {
            return "link " + std::to_string(j) + " loads as " + std::to_string(l.P1) + "-" +
                   std::to_string(l.P2) + " from " + std::to_string(from.P1) + "-" +
                   std::to_string(from.P2) + ", or with another field";
        }
    }
    if (!same(loaded.MuscleRate, design.MuscleRate)) {
        return "the muscle rate loads as " + Num(loaded.MuscleRate);
    }
    return {};
}

// Where two designs part, for a failure message; empty when SameDesign holds.
inline std::string FirstDifference(const Design& expected, const Design& actual) {
    if (SameDesign(expected, actual)) {
        return {};
    }
    if (expected.Points.count() != actual.Points.count()) {
        return "points: expected " + std::to_string(expected.Points.count()) + ", found " +
               std::to_string(actual.Points.count());
    }
    if (expected.Links.count() != actual.Links.count()) {
        return "links: expected " + std::to_string(expected.Links.count()) + ", found " +
               std::to_string(actual.Links.count());
    }
    if (expected.PolygonVertices != actual.PolygonVertices ||
        expected.PolygonCount != actual.PolygonCount ||
        expected.PolygonShown != actual.PolygonShown) {
        return "polygon: expected " + std::to_string(expected.PolygonCount) + " corners of " +
               std::to_string(expected.PolygonVertices.size()) + " (shown " +
               std::to_string(expected.PolygonShown) + "), found " +
               std::to_string(actual.PolygonCount) + " of " +
               std::to_string(actual.PolygonVertices.size()) + " (shown " +
               std::to_string(actual.PolygonShown) + ")";
    }
    for (int i = 0; i < expected.Points.count(); ++i) {
        Design one;
        one.Points.rebuild(0);
        Design other = one;
        one.Points[0] = expected.Points[i];
        other.Points[0] = actual.Points[i];
        if (!SameDesign(one, other)) {
            const ScenePoint& e = expected.Points[i];
            const ScenePoint& a = actual.Points[i];
            return "point " + std::to_string(i) + ": expected (" + Num(e.X) + ", " + Num(e.Y) +
                   ") selected " + std::to_string(e.Selected) + " alive " +
                   std::to_string(e.Alive) + ", found (" + Num(a.X) + ", " + Num(a.Y) +
                   ") selected " + std::to_string(a.Selected) + " alive " +
                   std::to_string(a.Alive) + " (or a simulation field)";
        }
    }
    for (int j = 0; j < expected.Links.count(); ++j) {
        Design one;
        one.Links.rebuild(0);
        Design other = one;
        one.Links[0] = expected.Links[j];
        other.Links[0] = actual.Links[j];
        if (!SameDesign(one, other)) {
            const SceneLink& e = expected.Links[j];
            const SceneLink& a = actual.Links[j];
            return "link " + std::to_string(j) + ": expected " + std::to_string(e.P1) + "-" +
                   std::to_string(e.P2) + " muscle " + std::to_string(e.IsMuscle) + " (" +
                   Num(e.MuscleBias) + ", " + Num(e.MusclePhase) + ") selected " +
                   std::to_string(e.Selected) + ", found " + std::to_string(a.P1) + "-" +
                   std::to_string(a.P2) + " muscle " + std::to_string(a.IsMuscle) + " (" +
                   Num(a.MuscleBias) + ", " + Num(a.MusclePhase) + ") selected " +
                   std::to_string(a.Selected) + " (or another field)";
        }
    }
    return "the muscle rate or the link stiffness";
}

// The scene, the window's edit state around it (mode marks, undo history) and the generator;
// Step runs one random operation and checks it.
class EditSoak {
  public:
    explicit EditSoak(const SoakOptions& options)
        : options_(options), random_(options.seed), scene_(DefaultScene()),
          marks_(InitialModeMarks()), history_(options.historySteps, options.historyBytes) {
        PushState();
        Draw(scene_, pic_, grafik_, polygonScreen_);
    }

    // Runs the next operation and its checks; false at the first broken invariant, which
    // Failure() then describes. A soak that has failed runs nothing more.
    bool Step() {
        if (!failure_.empty()) {
            return false;
        }
        ++step_;
        const Op op = ChooseOp();
        ++counts_.operations[static_cast<int>(op)];
        notes_ = OpName(op);
        notes_ += ":";
        const bool ok = Run(op) && CheckAfterOperation() &&
                        (!Due(options_.costlyCheckEvery) || CheckCostly()) &&
                        (!Due(options_.historyWalkEvery) || WalkHistory());
        trail_[step_ % trail_.size()] = std::to_string(step_) + " " + notes_;
        return ok;
    }

    // The checks of the end of a run: the costlier ones once more.
    bool Finish() { return failure_.empty() && CheckCostly() && WalkHistory(); }

    // The seed, the step and the operation that broke an invariant, the invariant, and the
    // operations that led there; empty while every check holds.
    std::string Failure() const {
        if (failure_.empty()) {
            return {};
        }
        std::string text = "edit soak failed: seed " + std::to_string(options_.seed) + ", step " +
                           std::to_string(step_) + " (" + OpName(current_) + ")\n  " + failure_ +
                           "\nlast operations:\n";
        const std::uint64_t shown = std::min<std::uint64_t>(step_, trail_.size());
        for (std::uint64_t s = step_ - shown + 1; s <= step_; ++s) {
            text += "  " + trail_[s % trail_.size()] + "\n";
        }
        return text;
    }

    std::uint64_t StepCount() const { return step_; }
    const Scene& CurrentScene() const { return scene_; }
    const SoakCounts& Counts() const { return counts_; }
    const DesignHistory& History() const { return history_; }

    // For the soak's own tests: the scene, to plant a fault the checks must find.
    Scene& MutableScene() { return scene_; }

    // The checks made after every operation, on the scene as it is.
    bool CheckAfterOperation() {
        return CheckWhole() && CheckPolygon() && CheckEditorIndices() && CheckHistoryPosition() &&
               DrawEditor();
    }

    // The checks made every few operations.
    bool CheckCostly() { return CheckFileImage() && CheckDesignAtPosition(); }

    // The design is the one the history's position holds: nothing changed it behind the
    // history's back.
    bool CheckDesignAtPosition() {
        const std::string difference = FirstDifference(states_[position_].design, scene_.design);
        if (!difference.empty()) {
            return Fail("the design is not the one at the history's position: " + difference);
        }
        return true;
    }

    // The file image loads back into the design's file view and saves to the same bytes.
    bool CheckFileImage() {
        const std::vector<std::uint8_t> bytes = SerializeProject(scene_);
        LoadResult loaded = ParseProject(bytes, "soak.sv2");
        if (!loaded.ok()) {
            return Fail("the design's file image does not load: " + ReasonOf(loaded.failure));
        }
        const std::string difference = FileViewDifference(scene_.design, loaded.design);
        if (!difference.empty()) {
            return Fail("the file image loads as another design: " + difference);
        }
        InstallDesign(scratch_, std::move(loaded.design));
        if (SerializeProject(scratch_) != bytes) {
            return Fail("the loaded file image saves to other bytes");
        }
        return true;
    }

    // Undoes every step, redoes every step and returns to the position the soak is at, comparing
    // each design the history turns the scene's into with the one the soak saw there.
    bool WalkHistory() {
        ++counts_.historyWalks;
        const std::size_t position = history_.UndoCount();
        const std::size_t steps = history_.StepCount();
        const bool clean = history_.IsClean();
        DesignLabels labels;
        const auto same = [&](std::size_t k, const char* how) {
            if (!SameDesign(scene_.design, states_[k].design)) {
                return Fail(std::string("walking the history: ") + how + " to position " +
                            std::to_string(k) + " gave another design: " +
                            FirstDifference(states_[k].design, scene_.design));
            }
            return true;
        };
        for (std::size_t k = position; k > 0; --k) {
            if (!history_.Undo(scene_.design, labels)) {
                return Fail("walking the history: Undo gave nothing with " + std::to_string(k) +
                            " steps left to undo");
            }
            if (!same(k - 1, "undoing")) {
                return false;
            }
        }
        if (history_.CanUndo() || history_.Undo(scene_.design, labels)) {
            return Fail("walking the history: something is left to undo after undoing all " +
                        std::to_string(position) + " steps");
        }
        if (SerializeProject(scene_) != states_.front().bytes) {
            return Fail("walking the history: the first design saves to other bytes");
        }
        for (std::size_t k = 0; k < steps; ++k) {
            if (!history_.Redo(scene_.design, labels)) {
                return Fail("walking the history: Redo gave nothing at position " +
                            std::to_string(k) + " of " + std::to_string(steps));
            }
            if (!same(k + 1, "redoing")) {
                return false;
            }
        }
        if (history_.CanRedo() || history_.Redo(scene_.design, labels)) {
            return Fail("walking the history: something is left to redo after redoing all " +
                        std::to_string(steps) + " steps");
        }
        for (std::size_t k = steps; k > position; --k) {
            history_.Undo(scene_.design, labels);
        }
        if (history_.UndoCount() != position || history_.IsClean() != clean) {
            return Fail("walking the history: back at position " +
                        std::to_string(history_.UndoCount()) + " instead of " +
                        std::to_string(position) + ", or the clean mark moved");
        }
        return same(position, "returning");
    }

  private:
    bool Due(int every) const {
        return every > 0 && step_ % static_cast<std::uint64_t>(every) == 0;
    }

    // A design the history can bring back, and the bytes a save of it wrote.
    struct State {
        Design design;
        std::vector<std::uint8_t> bytes;
    };

    void PushState() { states_.push_back(State{scene_.design, SerializeProject(scene_)}); }

    // What an event must leave, worked out before it runs.
    struct Expected {
        Design design;
        bool holding = false;
        int heldPoint = 0;
        int selectedLink = -1;
        bool beep = false;
        bool redraw = true;
    };

    bool Fail(std::string what) {
        if (failure_.empty()) {
            failure_ = std::move(what);
        }
        return false;
    }

    void Note(const std::string& text) {
        notes_ += " ";
        notes_ += text;
    }

    // ---- The generator ----

    Op ChooseOp() {
        const int points = scene_.design.Points.count();
        const int links = scene_.design.Links.count();
        const bool overPoints = points > options_.pointCap;
        const bool nearPoints = points > options_.pointCap * 3 / 4;
        const bool overLinks = links > options_.linkCap;
        const bool holding = scene_.editor.Holding == kTrue;
        const bool anyPoint = points > 0;
        const bool anyLink = links > 0;
        const bool stale = !StaleIndices().empty();
        std::array<double, kOpCount> weight{};
        const auto set = [&](Op op, double w) { weight[static_cast<int>(op)] = w; };
        set(Op::AddPoint, overPoints ? 0.5 : nearPoints ? 6 : 14);
        set(Op::LinkToPoint, anyPoint ? (overLinks ? 2 : 10) : 0);
        set(Op::EndChain, holding ? 6 : 1);
        set(Op::DeletePoint, anyPoint ? (overPoints ? 40 : nearPoints ? 12 : 5) : 0);
        set(Op::Mark, anyPoint ? 4 : 0);
        set(Op::SelectLink, anyLink ? 3 : 0);
        set(Op::MakeMuscle, anyLink ? 6 : 0);
        set(Op::UnmakeMuscle, anyLink ? 4 : 0);
        set(Op::DeleteLink, anyLink ? (overLinks ? 30 : 4) : 0);
        set(Op::Connect, overLinks ? 4 : 1);
        set(Op::PolygonCorner, anyPoint ? 5 : 0);
        set(Op::DeletePolygon, 1);
        set(Op::Compaction, overPoints ? 3 : 1);
        set(Op::RoundTrip, 1.5);
        set(Op::Undo, 4);
        set(Op::Redo, history_.CanRedo() ? 8 : 0.5);
        set(Op::UndoAll, 0.03);
        set(Op::RedoAll, 0.03);
        set(Op::New, 0.1);
        set(Op::StalePress, stale ? 6 : 2);
        set(Op::Hover, 2);
        set(Op::PanelPress, 1);
        set(Op::SelectDrag, anyPoint ? 4 : 1);
        set(Op::SelectCommand, anyPoint ? 5 : 1);
        double total = 0;
        for (double w : weight) {
            total += w;
        }
        double pick = random_.Unit() * total;
        for (int k = 0; k < kOpCount; ++k) {
            if (pick < weight[static_cast<std::size_t>(k)]) {
                return static_cast<Op>(k);
            }
            pick -= weight[static_cast<std::size_t>(k)];
        }
        return Op::Hover;
    }

    // A pointer position in scene units: mostly inside the 130 x 100 view, now and then on its
    // edge cells or a few cells outside it, rarely far away.
    std::pair<double, double> AnyPosition() {
        const double u = random_.Unit();
        double x = random_.Between(0, 130);
        double y = random_.Between(0, 100);
        if (u < 0.88) {
            return {x, y};
        }
        if (u < 0.95) {
            // An edge cell; just left of or above the view truncation still gives cell 0.
            if (random_.Chance(0.5)) {
                x = random_.Chance(0.5) ? random_.Between(-0.99, 1) : random_.Between(129, 130);
            } else {
                y = random_.Chance(0.5) ? random_.Between(-0.99, 1) : random_.Between(99, 100);
            }
            return {x, y};
        }
        if (u < 0.995) {
            if (random_.Chance(0.5)) {
                x = random_.Chance(0.5) ? random_.Between(-8, -1) : random_.Between(130, 138);
            } else {
                y = random_.Chance(0.5) ? random_.Between(-8, -1) : random_.Between(100, 108);
            }
            return {x, y};
        }
        return {random_.Between(-5000, 5000), random_.Between(-5000, 5000)};
    }

    // A position whose cell no point lies within hover reach of, after a few tries.
    std::pair<double, double> EmptyPosition() {
        std::pair<double, double> at = AnyPosition();
        for (int attempt = 0; attempt < 4; ++attempt) {
            const float cx = static_cast<float>(std::trunc(at.first) + 0.5);
            const float cy = static_cast<float>(std::trunc(at.second) + 0.5);
            bool empty = true;
            for (const ScenePoint& p : scene_.design.Points) {
                if (std::abs(p.X - cx) < 2.5f && std::abs(p.Y - cy) < 2.5f) {
                    empty = false;
                    break;
                }
            }
            if (empty) {
                break;
            }
            at = AnyPosition();
        }
        return at;
    }

    // A pointer position on `point`'s cell or, now and then, a neighbouring one: within hover
    // reach, though another point may lie nearer.
    std::pair<double, double> OnPoint(int point) {
        const ScenePoint& p = scene_.design.Points[point];
        double x = p.X - 0.5 + random_.Unit();
        double y = p.Y - 0.5 + random_.Unit();
        if (random_.Chance(0.2)) {
            x += random_.Below(3) - 1;
            y += random_.Below(3) - 1;
        }
        return {x, y};
    }

    // A pointer position on the handle of `link` (FindHotLink's midpoint shifted by the sine of
    // the index), allowing for the half unit the drag target adds to the pointer.
    std::pair<double, double> OnLink(int link) {
        const SceneLink& l = scene_.design.Links[link];
        const ScenePoint& a = scene_.design.Points[l.P1];
        const ScenePoint& b = scene_.design.Points[l.P2];
        const double s = std::sin(link / static_cast<double>(scene_.design.LastLink() + 2));
        const double hx = (static_cast<double>(a.X) + b.X + 2 * s) / 2;
        const double hy = (static_cast<double>(a.Y) + b.Y + 2 * s) / 2;
        return {hx - 0.5 + random_.Between(-0.4, 0.4), hy - 0.5 + random_.Between(-0.4, 0.4)};
    }

    int AnyPoint() { return random_.Below(scene_.design.Points.count()); }
    int AnyLink() { return random_.Below(scene_.design.Links.count()); }

    int AnyModifiers() {
        static const int kSets[] = {kShiftModifier, kShiftModifier, kShiftModifier,
                                    kCtrlModifier,  kAltModifier,   kShiftModifier | kCtrlModifier};
        return kSets[random_.Below(6)];
    }

    // ---- Events, each as the window delivers it and checked against its promise ----

    // A toolbar button or menu item, whichever the mode needs; not a design change.
    void EnsureMode(std::uint8_t mode) {
        if (scene_.editor.EditMode == mode) {
            return;
        }
        if (mode == kPolygonMode) {
            if (marks_.polygonItemChecked) {
                TogglePolygonMode(scene_, marks_); // a stale tick: untick first
            }
            TogglePolygonMode(scene_, marks_);
            Note("[polygon mode]");
        } else if (mode == kLinkMode) {
            ChooseLinkMode(scene_, marks_);
            Note("[link mode]");
        } else if (marks_.polygonItemChecked && random_.Chance(0.5)) {
            TogglePolygonMode(scene_, marks_);
            Note("[polygon mode off]");
        } else {
            ChoosePointMode(scene_, marks_);
            Note("[point mode]");
        }
    }

    void Move(std::pair<double, double> at) {
        const float x = static_cast<float>(at.first);
        const float y = static_cast<float>(at.second);
        PointerMoved(scene_, x, y);
        Note("move(" + Num(x) + "," + Num(y) + ")");
    }

    // Runs `change` as the window's Edit does: a copy of the design before, one history step
    // when the design changed.
    template <typename Change> void Edit(Change change) {
        const Design before = scene_.design;
        change();
        if (!history_.Record(before, {}, scene_.design, {})) {
            return;
        }
        ++counts_.recordedSteps;
        // The soak's own copy of every state the history can bring back: a change after an undo
        // ends the branch that could have been redone, and the bound drops the oldest.
        states_.resize(position_ + 1);
        if (clean_ && *clean_ > base_ + position_) {
            clean_.reset();
        }
        PushState();
        ++position_;
        while (states_.size() > history_.StepCount() + 1) {
            states_.pop_front();
            --position_;
            ++base_;
            ++counts_.droppedSteps;
        }
        if (clean_ && *clean_ < base_) {
            clean_.reset();
        }
    }

    // The window's DesignSaved after a save, a load or New.
    void MarkClean() {
        history_.MarkClean();
        clean_ = base_ + position_;
    }

    // The expectation that nothing changes, filled in place so that its arrays keep their room
    // from one event to the next.
    Expected& ExpectUnchanged() {
        Expected& e = expected_;
        e.design = scene_.design;
        e.holding = scene_.editor.Holding == kTrue;
        e.heldPoint = scene_.editor.HeldPoint;
        e.selectedLink = scene_.editor.SelectedLink;
        e.beep = false;
        e.redraw = true;
        return e;
    }

    bool Check(const Expected& e, const char* event) {
        const std::string difference = FirstDifference(e.design, scene_.design);
        if (!difference.empty()) {
            return Fail(std::string(event) +
                        " left another design than it promises: " + difference);
        }
        if ((scene_.editor.Holding == kTrue) != e.holding) {
            return Fail(std::string(event) + (e.holding ? " ended" : " left open") +
                        " the link chain");
        }
        if (e.holding && scene_.editor.HeldPoint != e.heldPoint) {
            return Fail(std::string(event) + " left the chain open at point " +
                        std::to_string(scene_.editor.HeldPoint) + " instead of " +
                        std::to_string(e.heldPoint));
        }
        if (scene_.editor.SelectedLink != e.selectedLink) {
            return Fail(std::string(event) + " left link " +
                        std::to_string(scene_.editor.SelectedLink) + " chosen instead of " +
                        std::to_string(e.selectedLink));
        }
        return true;
    }

    // Adds a point at the cursor to `d` as AddPointAtCursor does: the first dead slot, else a new
    // record. -1 when the cursor is not a position or the points are full.
    int ExpectPointAdded(Design& d) const {
        if (!std::isfinite(scene_.editor.CursorX) || !std::isfinite(scene_.editor.CursorY)) {
            return -1;
        }
        int slot = -1;
        for (int i = 0; i < d.Points.count() && slot < 0; ++i) {
            if (d.Points[i].Alive == kFalse) {
                slot = i;
            }
        }
        if (slot < 0) {
            if (d.Points.count() >= kMaxPoints) {
                return -1;
            }
            slot = d.Points.append();
        }
        d.Points[slot].X = scene_.editor.CursorX;
        d.Points[slot].Y = scene_.editor.CursorY;
        d.Points[slot].Alive = kTrue;
        return slot;
    }

    static void ExpectLinkAdded(Design& d, int p1, int p2) {
        int slot = -1;
        for (int j = 0; j < d.Links.count() && slot < 0; ++j) {
            if (d.Links[j].Alive == kFalse) {
                slot = j;
            }
        }
        if (slot < 0) {
            slot = d.Links.append();
        }
        d.Links[slot].P1 = static_cast<std::int16_t>(p1);
        d.Links[slot].P2 = static_cast<std::int16_t>(p2);
        d.Links[slot].Alive = kTrue;
    }

    static bool Joined(const Design& d, int a, int b) {
        for (const SceneLink& link : d.Links) {
            if ((link.P1 == a && link.P2 == b) || (link.P1 == b && link.P2 == a)) {
                return true;
            }
        }
        return false;
    }

    // A press in the scene view, as Pointer.h and the edit-mode headers describe it, acting on
    // the hover the last move left.
    const Expected& ExpectPress(int button, int modifiers) {
        Expected& e = ExpectUnchanged();
        Design& d = e.design;
        const EditorState& editor = scene_.editor;
        if (editor.EditMode == kSelectMode) {
            e.redraw = false; // the selection tool takes the presses there
            return e;
        }
        if (editor.EditMode == kPointMode) {
            const bool hot = IsLivePoint(d, editor.HotPoint);
            // A chain whose open end names no point counts as no chain.
            e.holding = e.holding && IsLivePoint(d, editor.HeldPoint);
            const bool marking = (modifiers & (kShiftModifier | kCtrlModifier | kAltModifier)) != 0;
            if (button == kLeftButton && marking) {
                if (!e.holding && hot) {
                    Bool16& selected = d.Points[editor.HotPoint].Selected;
                    selected = selected == kFalse ? kTrue : kFalse;
                    for (SceneLink& link : d.Links) {
                        const auto on = [&](int p) {
                            return IsLivePoint(d, p) && d.Points[p].Selected == kTrue;
                        };
                        link.Selected = ToBool16(on(link.P1) && on(link.P2));
                    }
                }
            } else if (button == kLeftButton && !e.holding) {
                const int start = hot ? editor.HotPoint : ExpectPointAdded(d);
                if (start >= 0) {
                    e.holding = true;
                    e.heldPoint = start;
                } else {
                    e.beep = true;
                }
            } else if (button == kLeftButton && !hot) {
                const int added = ExpectPointAdded(d);
                if (added >= 0) {
                    ExpectLinkAdded(d, editor.HeldPoint, added);
                    e.heldPoint = added;
                } else {
                    e.beep = true;
                }
            } else if (button == kLeftButton) {
                if (Joined(d, editor.HeldPoint, editor.HotPoint)) {
                    e.beep = true;
                } else if (editor.HeldPoint == editor.HotPoint) {
                    e.holding = false; // closed on its own open end: no compaction, no redraw
                    e.redraw = false;
                } else {
                    ExpectLinkAdded(d, editor.HeldPoint, editor.HotPoint);
                    e.heldPoint = editor.HotPoint;
                }
            } else if (button == kRightButton && e.holding) {
                e.holding = false;
            } else if (button == kRightButton && hot) {
                d.Points[editor.HotPoint].Alive = kFalse;
                for (SceneLink& link : d.Links) {
                    if (link.P1 == editor.HotPoint || link.P2 == editor.HotPoint) {
                        link.Alive = kFalse;
                    }
                }
            }
        } else if (editor.EditMode == kLinkMode) {
            const bool hot = IsLiveLink(d, editor.HotLink);
            if (button == kLeftButton) {
                e.selectedLink = hot ? editor.HotLink : -1;
            } else if (button == kRightButton) {
                if (hot && IsLiveLink(d, editor.SelectedLink)) {
                    d.Links[editor.HotLink].IsMuscle = kFalse;
                } else if (hot) {
                    d.Links[editor.HotLink].Alive = kFalse;
                }
                e.selectedLink = -1;
            }
        } else if (editor.EditMode == kPolygonMode && button == kLeftButton &&
                   IsLivePoint(d, editor.HotPoint)) {
            const std::size_t count =
                std::min<std::size_t>(std::max(d.PolygonCount, 0), d.PolygonVertices.size());
            if (count == 0 || d.PolygonVertices[count - 1] != editor.HotPoint) {
                d.PolygonVertices.resize(count + 1);
                d.PolygonVertices.back() = editor.HotPoint;
                d.PolygonCount = static_cast<std::int32_t>(count + 1);
                if (d.PolygonCount > 1) {
                    d.PolygonShown = kTrue;
                }
            }
        }
        if (e.redraw) {
            Compact(d);
        }
        return e;
    }

    bool Press(int button, int modifiers) {
        Note(std::string("press ") +
             (button == kLeftButton    ? "L"
              : button == kRightButton ? "R"
                                       : std::to_string(button)) +
             (modifiers != 0 ? "+" + std::to_string(modifiers) : ""));
        const Expected& e = ExpectPress(button, modifiers);
        const int pointsBefore = scene_.design.Points.count();
        const int linksBefore = scene_.design.Links.count();
        PressResult result;
        Edit([&] { result = PointerPressed(scene_, button, modifiers); });
        PointerReleased(scene_);
        if (result.beep) {
            ++counts_.beeps;
        }
        if (scene_.editor.EditMode == kPointMode && button == kLeftButton) {
            counts_.pointsAdded += static_cast<std::uint64_t>(
                std::max(scene_.design.Points.count() - pointsBefore, 0));
            counts_.linksAdded +=
                static_cast<std::uint64_t>(std::max(scene_.design.Links.count() - linksBefore, 0));
        }
        if (!Check(e, "the press")) {
            return false;
        }
        if (result.beep != e.beep || result.redraw != e.redraw) {
            return Fail("the press asked for beep " + std::to_string(result.beep) + " redraw " +
                        std::to_string(result.redraw) + ", expected beep " +
                        std::to_string(e.beep) + " redraw " + std::to_string(e.redraw));
        }
        return true;
    }

    // The second press of a double-click arrives as the double-click itself.
    bool DoubleClick() {
        Note("double-click");
        Expected& e = ExpectUnchanged();
        e.holding = false;
        PointerDoubleClicked(scene_);
        PointerReleased(scene_);
        return Check(e, "the double-click");
    }

    bool MusclePanel(float x, float y) {
        Note("panel(" + Num(x) + "," + Num(y) + ")");
        Expected& e = ExpectUnchanged();
        const int chosen = scene_.editor.SelectedLink;
        if (scene_.editor.EditMode == kLinkMode && IsLiveLink(e.design, chosen)) {
            SceneLink& link = e.design.Links[chosen];
            link.MuscleBias = x;
            link.MusclePhase = y;
            link.IsMuscle = kTrue;
            ++counts_.musclesMade;
        }
        bool redraw = false;
        Edit([&] { redraw = MusclePanelPressed(scene_, x, y); });
        if (!redraw) {
            return Fail("a press on the muscle panel in the editor asked for no redraw");
        }
        return Check(e, "the muscle panel press");
    }

    // One link for every pair within the radius, found here by trying every pair with the
    // distance rule of ConnectWithinRadius.h.
    bool ConnectAll(float radius) {
        Note("radius " + Num(radius));
        Expected& e = ExpectUnchanged();
        Design& d = e.design;
        std::vector<std::pair<int, int>> pairs;
        if (radius >= 0) {
            for (int b = 0; b < d.Points.count(); ++b) {
                for (int a = 0; a < b; ++a) {
                    const double dx = static_cast<double>(d.Points[b].X) - d.Points[a].X;
                    const double dy = static_cast<double>(d.Points[b].Y) - d.Points[a].Y;
                    if (static_cast<float>(std::sqrt(dx * dx + dy * dy)) <= radius) {
                        pairs.emplace_back(b, a);
                    }
                }
            }
        }
        d.Links.rebuild(static_cast<int>(pairs.size()) - 1);
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            SceneLink& link = d.Links[static_cast<int>(k)];
            link.P1 = static_cast<std::int16_t>(pairs[k].first);
            link.P2 = static_cast<std::int16_t>(pairs[k].second);
            link.Alive = kTrue;
        }
        Compact(d);
        e.selectedLink = -1;
        e.holding = false;
        ConnectOutcome outcome = ConnectOutcome::Cancelled;
        Edit([&] { outcome = SoedinTochkiVRadiuse(scene_, radius); });
        if (outcome != ConnectOutcome::Connected) {
            return Fail("connecting refused: " + ConnectFailureReason(outcome));
        }
        return Check(e, "connecting within the radius");
    }

    bool RemovePolygon() {
        Expected& e = ExpectUnchanged();
        e.design.PolygonVertices.assign(1, 0);
        e.design.PolygonCount = 0;
        e.design.PolygonShown = kFalse;
        Edit([&] { DeletePolygon(scene_, marks_); });
        if (scene_.editor.EditMode != kPointMode || marks_.polygonItemChecked) {
            return Fail("removing the polygon left another mode than point mode");
        }
        return Check(e, "removing the polygon");
    }

    // Records killed directly, as the editor kills them, and a few live links damaged to name
    // no point; then RedBazaClear, which leaves the editor's indices as they were, stale or not.
    bool KillAndCompact() {
        Design damaged = scene_.design;
        std::string killed;
        const int points = damaged.Points.count();
        const int pointKills = points == 0 ? 0 : random_.Below(std::min(points, 12) + 1);
        for (int k = 0; k < pointKills; ++k) {
            const int i = random_.Below(points);
            damaged.Points[i].Alive = kFalse;
            killed += " p" + std::to_string(i);
        }
        const int links = damaged.Links.count();
        const int linkKills = links == 0 ? 0 : random_.Below(std::min(links, 12) + 1);
        for (int k = 0; k < linkKills; ++k) {
            SceneLink& link = damaged.Links[random_.Below(links)];
            const int j = static_cast<int>(&link - damaged.Links.begin());
            if (random_.Chance(0.8)) {
                link.Alive = kFalse;
                killed += " l" + std::to_string(j);
            } else {
                // An end outside the points: below zero or past the last one.
                const int outside = random_.Chance(0.5)
                                        ? -1 - random_.Below(3)
                                        : damaged.LastPoint() + 1 + random_.Below(3);
                (random_.Chance(0.5) ? link.P1 : link.P2) = static_cast<std::int16_t>(outside);
                killed += " l" + std::to_string(j) + "->" + std::to_string(outside);
            }
        }
        Note("killed" + (killed.empty() ? std::string(" nothing") : killed));
        Expected& e = ExpectUnchanged();
        e.design = damaged;
        Compact(e.design);
        // The killing and the compaction make one step, from the whole design to the compacted.
        Edit([&] {
            scene_.design = std::move(damaged);
            RedBazaClear(scene_);
        });
        return Check(e, "compaction");
    }

    // Save to a file image and Load it back, each an undo step as in the window, each removing
    // the polygon, each marking the history clean.
    bool SaveAndLoad() {
        std::vector<std::uint8_t> bytes;
        Expected& saved = ExpectUnchanged();
        saved.design.PolygonVertices.assign(1, 0);
        saved.design.PolygonCount = 0;
        saved.design.PolygonShown = kFalse;
        Edit([&] {
            bytes = SerializeProject(scene_);
            DeletePolygon(scene_, marks_);
        });
        MarkClean();
        Note("saved " + std::to_string(bytes.size()) + " bytes");
        if (!Check(saved, "saving")) {
            return false;
        }

        Expected& loaded = ExpectUnchanged();
        ProjectDesign file = FileView(scene_.design);
        loaded.design.Points = file.Points;
        loaded.design.Links = file.Links;
        loaded.design.MuscleRate = file.MuscleRate;
        loaded.holding = false;
        loaded.selectedLink = -1;
        bool ok = false;
        std::string message;
        Edit([&] {
            LoadResult result = ParseProject(bytes, "soak.sv2");
            ok = result.ok();
            message = ReasonOf(result.failure);
            if (ok) {
                InstallDesign(scene_, std::move(result.design));
                ResetAfterLoad(scene_);
                DeletePolygon(scene_, marks_);
            }
        });
        if (!ok) {
            return Fail("the saved file does not load: " + message);
        }
        MarkClean();
        if (!Check(loaded, "loading")) {
            return false;
        }
        if (SerializeProject(scene_) != bytes) {
            return Fail("the loaded design saves to other bytes than the file it came from");
        }
        return true;
    }

    bool NewDesign() {
        Expected& e = ExpectUnchanged();
        e.design.Points.rebuild(-1);
        e.design.Links.rebuild(-1);
        e.design.PolygonVertices.assign(1, 0);
        e.design.PolygonCount = 0;
        e.design.PolygonShown = kFalse;
        e.holding = false;
        e.selectedLink = -1;
        Edit([&] {
            NewProject(scene_);
            DeletePolygon(scene_, marks_);
        });
        MarkClean();
        return Check(e, "New");
    }

    // Undo or redo as the window's does: the design turned back or forth, the hover, the choice
    // and any chain forgotten.
    bool UndoOrRedo(bool undo) {
        Note(undo ? "undo" : "redo");
        const bool can = undo ? history_.CanUndo() : history_.CanRedo();
        DesignLabels labels;
        const bool done =
            undo ? history_.Undo(scene_.design, labels) : history_.Redo(scene_.design, labels);
        if (!can) {
            return done ? Fail("a step came back with nothing to bring back") : true;
        }
        if (!done) {
            return Fail("nothing came back though a step was there");
        }
        position_ = undo ? position_ - 1 : position_ + 1;
        ++(undo ? counts_.undone : counts_.redone);
        if (SerializeProject(scene_) != states_[position_].bytes) {
            return Fail(std::string(undo ? "undo" : "redo") +
                        " gave a design that saves to other bytes than it did");
        }
        ResetAfterLoad(scene_);
        Expected& e = ExpectUnchanged();
        e.design = states_[position_].design;
        e.holding = false;
        e.selectedLink = -1;
        return Check(e, undo ? "undo" : "redo");
    }

    // ---- Operations ----

    bool Run(Op op) {
        current_ = op;
        Scene& s = scene_;
        switch (op) {
        case Op::AddPoint:
            EnsureMode(kPointMode);
            Move(EmptyPosition());
            return Press(kLeftButton, 0);
        case Op::LinkToPoint: {
            EnsureMode(kPointMode);
            const bool closing = s.editor.Holding == kTrue &&
                                 IsLivePoint(s.design, s.editor.HeldPoint) && random_.Chance(0.25);
            Move(OnPoint(closing ? s.editor.HeldPoint : AnyPoint()));
            return Press(kLeftButton, 0);
        }
        case Op::EndChain:
            if (random_.Chance(0.5)) {
                EnsureMode(kPointMode);
                const bool onPoint = s.design.Points.count() > 0 && random_.Chance(0.5);
                Move(onPoint ? OnPoint(AnyPoint()) : EmptyPosition());
                return Press(kLeftButton, 0) && DoubleClick();
            }
            EnsureMode(kPointMode);
            Move(AnyPosition());
            return Press(kRightButton, random_.Chance(0.1) ? AnyModifiers() : 0);
        case Op::DeletePoint:
            EnsureMode(kPointMode);
            Move(OnPoint(AnyPoint()));
            if (s.editor.Holding == kTrue && !Press(kRightButton, 0)) {
                return false; // the first right press ends the chain, the second deletes
            }
            return Press(kRightButton, random_.Chance(0.1) ? AnyModifiers() : 0);
        case Op::Mark:
            EnsureMode(kPointMode);
            Move(OnPoint(AnyPoint()));
            return Press(kLeftButton, AnyModifiers());
        case Op::SelectLink:
            EnsureMode(kLinkMode);
            Move(random_.Chance(0.9) ? OnLink(AnyLink()) : EmptyPosition());
            return Press(kLeftButton, 0);
        case Op::MakeMuscle:
            EnsureMode(kLinkMode);
            Move(OnLink(AnyLink()));
            return Press(kLeftButton, 0) &&
                   MusclePanel(static_cast<float>(random_.Unit()),
                               static_cast<float>(random_.Between(0, kMusclePanelUnitHeight)));
        case Op::UnmakeMuscle: {
            EnsureMode(kLinkMode);
            std::vector<int> muscles;
            for (int j = 0; j < s.design.Links.count(); ++j) {
                if (s.design.Links[j].IsMuscle == kTrue) {
                    muscles.push_back(j);
                }
            }
            const int link = muscles.empty() || random_.Chance(0.1)
                                 ? AnyLink()
                                 : muscles[static_cast<std::size_t>(
                                       random_.Below(static_cast<int>(muscles.size())))];
            Move(OnLink(link));
            return Press(kLeftButton, 0) && Press(kRightButton, 0);
        }
        case Op::DeleteLink:
            EnsureMode(kLinkMode);
            Move(OnLink(AnyLink()));
            return Press(kRightButton, 0) && Press(kRightButton, 0);
        case Op::Connect: {
            // Mostly small radii; now and then one exactly at a distance between cell centres,
            // or just beside it, where the rounding to single decides; rarely none at all.
            const double u = random_.Unit();
            static const float kDistances[] = {1, 1.41421356f, 2, 2.23606798f, 2.82842712f, 3};
            float radius = static_cast<float>(random_.Between(0, 3.2));
            if (u < 0.35) {
                radius = kDistances[random_.Below(6)];
                if (random_.Chance(0.5)) {
                    radius = std::nextafter(radius, random_.Chance(0.5) ? 0.0f : 10.0f);
                }
            } else if (u < 0.45) {
                radius = 0; // only points at one position
            } else if (u < 0.5) {
                radius = -1; // nothing lies within: every link goes
            }
            return ConnectAll(radius);
        }
        case Op::PolygonCorner: {
            EnsureMode(kPolygonMode);
            const std::size_t count = std::min<std::size_t>(std::max(s.design.PolygonCount, 0),
                                                            s.design.PolygonVertices.size());
            const int last = count > 0 ? s.design.PolygonVertices[count - 1] : -1;
            const bool repeat = IsLivePoint(s.design, last) && random_.Chance(0.1);
            Move(OnPoint(repeat ? last : AnyPoint()));
            return Press(random_.Chance(0.95) ? kLeftButton : kRightButton, 0);
        }
        case Op::DeletePolygon:
            return RemovePolygon();
        case Op::Compaction:
            return KillAndCompact();
        case Op::RoundTrip:
            return SaveAndLoad();
        case Op::Undo:
        case Op::Redo: {
            const int times = 1 + random_.Below(3);
            for (int k = 0; k < times; ++k) {
                if (!UndoOrRedo(op == Op::Undo)) {
                    return false;
                }
            }
            return true;
        }
        case Op::UndoAll:
        case Op::RedoAll: {
            const bool undo = op == Op::UndoAll;
            while (undo ? history_.CanUndo() : history_.CanRedo()) {
                if (!UndoOrRedo(undo)) {
                    return false;
                }
            }
            const std::size_t end = undo ? 0 : states_.size() - 1;
            if (position_ != end || history_.UndoCount() != end) {
                return Fail("stopped at position " + std::to_string(history_.UndoCount()) +
                            " instead of " + std::to_string(end));
            }
            return true;
        }
        case Op::New:
            return NewDesign();
        case Op::StalePress: {
            static const int kButtons[] = {kLeftButton, kLeftButton, kRightButton, kMiddleButton};
            const int button = kButtons[random_.Below(4)];
            return Press(button, random_.Chance(0.2) ? AnyModifiers() : 0);
        }
        case Op::Hover: {
            if (random_.Chance(0.3)) {
                EnsureMode(kLinkMode);
            }
            const bool onLink = s.editor.EditMode == kLinkMode && s.design.Links.count() > 0;
            Move(onLink && random_.Chance(0.7) ? OnLink(AnyLink()) : AnyPosition());
            return true;
        }
        case Op::PanelPress:
            return MusclePanel(static_cast<float>(random_.Unit()),
                               static_cast<float>(random_.Between(0, kMusclePanelUnitHeight)));
        case Op::SelectDrag:
            return SelectDrag();
        case Op::SelectCommand:
            return SelectCommand();
        }
        return true;
    }

    // ---- The selection mode and the commands on the marks ----

    void EnsureSelectMode() {
        if (scene_.editor.EditMode != kSelectMode) {
            scene_.editor.EditMode = kSelectMode;
            Note("[select mode]");
        }
    }

    static long long CellIndex(float v) { return static_cast<long long>(std::floor(v)); }

    // A press on a point or on empty space, a few moves of a few cells (or none), then the
    // release applied as one step, or Esc. What the drag showed live must be gone before the
    // step, so that the history sees the drag as one change.
    bool SelectDrag() {
        EnsureSelectMode();
        const bool onPoint = scene_.design.Points.count() > 0 && random_.Chance(0.6);
        Move(onPoint ? OnPoint(AnyPoint()) : EmptyPosition());
        static const int kModifiers[] = {0, 0, 0, kShiftModifier, kCtrlModifier};
        const int modifiers = kModifiers[random_.Below(5)];
        const Design before = scene_.design;
        const int hot = IsLivePoint(before, scene_.editor.HotPoint) ? scene_.editor.HotPoint : -1;
        const float startX = scene_.editor.CursorX;
        const float startY = scene_.editor.CursorY;
        Note("select press" + (modifiers != 0 ? "+" + std::to_string(modifiers) : ""));
        tool_.Press(scene_, kLeftButton, modifiers);
        bool left = false;
        const int moves = random_.Below(4);
        for (int k = 0; k < moves; ++k) {
            const auto step = [&] { return random_.Between(-8, 8); };
            Move(random_.Chance(0.1) ? AnyPosition()
                                     : std::pair<double, double>{startX + step(), startY + step()});
            left = left || CellIndex(scene_.editor.CursorX) != CellIndex(startX) ||
                   CellIndex(scene_.editor.CursorY) != CellIndex(startY);
            tool_.Drag(scene_);
        }
        const float endX = scene_.editor.CursorX;
        const float endY = scene_.editor.CursorY;
        if (random_.Chance(0.15)) {
            Note("Esc");
            tool_.Cancel(scene_);
            if (!SameDesign(before, scene_.design)) {
                return Fail("Esc left the drag's changes: " +
                            FirstDifference(before, scene_.design));
            }
            return true;
        }
        const SelectionEdit edit = tool_.End(scene_);
        if (!SameDesign(before, scene_.design)) {
            return Fail("the release left what the drag showed: " +
                        FirstDifference(before, scene_.design));
        }

        Expected& e = ExpectUnchanged();
        Design& d = e.design;
        bool marksChange = true;
        if (hot >= 0) {
            Bool16& mark = d.Points[hot].Selected;
            if ((modifiers & kShiftModifier) != 0) {
                mark = kTrue;
            } else if ((modifiers & kCtrlModifier) != 0) {
                mark = mark == kTrue ? kFalse : kTrue;
            } else if (mark != kTrue || !left) {
                for (ScenePoint& p : d.Points) {
                    p.Selected = kFalse;
                }
                mark = kTrue;
            } else {
                marksChange = false;
            }
            if (marksChange) {
                MarkLinksOfMarkedPoints(d);
            }
            if (left && mark == kTrue) {
                ExpectMoved(d, {static_cast<int>(CellIndex(endX) - CellIndex(startX)),
                                static_cast<int>(CellIndex(endY) - CellIndex(startY))});
            }
        } else if (left) {
            for (ScenePoint& p : d.Points) {
                const bool inside = p.X >= std::min(startX, endX) &&
                                    p.X <= std::max(startX, endX) &&
                                    p.Y >= std::min(startY, endY) && p.Y <= std::max(startY, endY);
                p.Selected = inside ? kTrue : modifiers != 0 ? p.Selected : kFalse;
            }
            MarkLinksOfMarkedPoints(d);
        } else if (modifiers == 0) {
            for (ScenePoint& p : d.Points) {
                p.Selected = kFalse;
            }
            MarkLinksOfMarkedPoints(d);
        }
        Edit([&] { ApplySelectionEdit(scene_, edit); });
        return Check(e, "the selection drag");
    }

    // A command of the menu or a key on the marks, as one step.
    bool SelectCommand() {
        const int points = scene_.design.Points.count();
        const int marked = static_cast<int>(MarkedPoints(scene_.design).size());
        // Pastes and duplicates only while the design stays within the soak's sizes.
        const bool roomFor =
            points + std::max(marked, clipboard_.Points.count()) <= options_.pointCap;
        Expected& e = ExpectUnchanged();
        Design& d = e.design;
        const Design before = scene_.design;
        const int which = random_.Below(12);
        switch (which) {
        case 0:
            Note("mark all");
            for (ScenePoint& p : d.Points) {
                p.Selected = kTrue;
            }
            MarkLinksOfMarkedPoints(d);
            Edit([&] { MarkAll(scene_); });
            break;
        case 1:
            Note("clear marks");
            for (ScenePoint& p : d.Points) {
                p.Selected = kFalse;
            }
            MarkLinksOfMarkedPoints(d);
            Edit([&] { ClearMarks(scene_); });
            break;
        case 2: {
            static const CellOffset kArrows[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            CellOffset offset = kArrows[random_.Below(4)];
            if (random_.Chance(0.4)) {
                offset = {offset.dx * 5, offset.dy * 5}; // Shift+arrow
            }
            Note("arrow " + std::to_string(offset.dx) + "," + std::to_string(offset.dy));
            ExpectMoved(d, offset);
            Edit([&] { MoveMarked(scene_, offset); });
            break;
        }
        case 3:
        case 4:
            if (which == 3 || clipboard_.Points.count() == 0) {
                clipboard_ = CopyMarked(scene_.design);
                Note("copy " + std::to_string(clipboard_.Points.count()));
                if (clipboard_.Points.count() != marked) {
                    return Fail("copying took " + std::to_string(clipboard_.Points.count()) +
                                " points of " + std::to_string(marked) + " marked");
                }
            }
            if (which == 4 && roomFor) {
                Move(AnyPosition());
                Note("paste " + std::to_string(clipboard_.Points.count()));
                if (!ExpectPastable(clipboard_)) {
                    d = before;
                } else {
                    ExpectPasted(d, clipboard_, scene_.editor.CursorX, scene_.editor.CursorY);
                }
                Edit([&] {
                    PastePart(scene_, clipboard_, scene_.editor.CursorX, scene_.editor.CursorY);
                });
            }
            break;
        case 5:
            if (roomFor) {
                Note("duplicate");
                const DesignPart part = CopyMarked(before);
                const CellBox box = MarkedCellBox(before);
                if (part.Points.count() > 0 && ExpectPastable(part)) {
                    ExpectPasted(d, part, static_cast<float>(box.left + 1.5),
                                 static_cast<float>(box.top + 1.5));
                }
                Edit([&] { DuplicateMarked(scene_); });
            }
            break;
        case 6:
        case 7:
            Note(which == 6 ? "delete" : "cut");
            if (which == 7) {
                clipboard_ = CopyMarked(scene_.design);
            }
            if (marked > 0) {
                KillMarked(d);
                Compact(d);
            }
            Edit([&] { DeleteMarked(scene_); });
            break;
        case 8:
        case 9: {
            const bool horizontally = which == 8;
            const int times = random_.Chance(0.3) ? 2 : 1;
            Note(std::string("mirror ") + (horizontally ? "left-right" : "top-bottom") + " x" +
                 std::to_string(times));
            if (times == 1) {
                ExpectMirrored(d, horizontally);
            }
            for (int k = 0; k < times; ++k) {
                Edit([&] {
                    horizontally ? MirrorMarkedHorizontally(scene_)
                                 : MirrorMarkedVertically(scene_);
                });
            }
            break;
        }
        case 10:
        case 11: {
            const bool clockwise = which == 10;
            const int times = random_.Chance(0.25) ? 4 : 1;
            Note(std::string("turn ") + (clockwise ? "cw" : "ccw") + " x" + std::to_string(times));
            // A set within the cells takes the same two boxes turn after turn, so four turns
            // give it back; one partly outside may turn into the cells once and then be refused
            // the way back out.
            bool turned = false;
            IndexedArray<ScenePoint> afterFirst;
            for (int k = 0; k < times; ++k) {
                bool ok = false;
                Edit([&] {
                    ok = clockwise ? RotateMarkedClockwise(scene_)
                                   : RotateMarkedCounterClockwise(scene_);
                });
                if (k == 0) {
                    turned = ok;
                    afterFirst = scene_.design.Points;
                    const std::string difference =
                        ok ? TurnDifference(before, scene_.design, clockwise) : "";
                    if (!difference.empty()) {
                        return Fail("the turn: " + difference);
                    }
                } else if (ok != (turned && MarkedWithinCells(before))) {
                    return Fail(std::string("turn ") + std::to_string(k + 1) +
                                (ok ? " was made" : " was refused"));
                }
            }
            if (turned && (times == 1 || !MarkedWithinCells(before))) {
                d.Points = afterFirst;
            }
            break;
        }
        }
        // The commands that change the marks leave every link marked exactly when its ends are.
        const bool marksChanged =
            which != 2 && which != 3 && which < 8 && !SameDesign(before, scene_.design);
        if (const int amiss = LinkMarkedAmiss(scene_.design); marksChanged && amiss >= 0) {
            return Fail("link " + std::to_string(amiss) + " is marked amiss after the command");
        }
        return Check(e, "the command on the marks");
    }

    // Whether a part fits the cells and the points' bound.
    bool ExpectPastable(const DesignPart& part) const {
        if (part.Points.count() == 0 ||
            scene_.design.Points.count() + part.Points.count() > kMaxPoints) {
            return false;
        }
        long long left = 0, top = 0, right = 0, bottom = 0;
        for (int i = 0; i < part.Points.count(); ++i) {
            const long long c = CellIndex(part.Points[i].X);
            const long long r = CellIndex(part.Points[i].Y);
            left = i == 0 ? c : std::min(left, c);
            right = i == 0 ? c : std::max(right, c);
            top = i == 0 ? r : std::min(top, r);
            bottom = i == 0 ? r : std::max(bottom, r);
        }
        return right - left <= 129 && bottom - top <= 99;
    }

    // ---- Invariants after each operation ----

    static constexpr std::uint32_t kNoPair = 0xFFFFFFFF;

    // Adds a pair to the set; false when it was there. Linear probing from a multiplicative hash.
    bool InsertPair(std::uint32_t pair) {
        const std::size_t mask = pairs_.size() - 1;
        for (std::size_t k = (pair * std::size_t{2654435761u}) & mask;; k = (k + 1) & mask) {
            if (pairs_[k] == pair) {
                return false;
            }
            if (pairs_[k] == kNoPair) {
                pairs_[k] = pair;
                return true;
            }
        }
    }

    // Every event ends compacted or kills nothing, so at the end of every operation the design
    // is whole: every record alive, every link joining two distinct points of the design (no
    // chain links a point to itself), and no two links joining the same pair (a chain refuses a
    // link that exists; connecting makes each pair once).
    bool CheckWhole() {
        const Design& d = scene_.design;
        for (int i = 0; i < d.Points.count(); ++i) {
            if (d.Points[i].Alive != kTrue) {
                return Fail("point " + std::to_string(i) + " is not alive (" +
                            std::to_string(d.Points[i].Alive) + ")");
            }
        }
        std::size_t slots = 64;
        while (slots < 4 * static_cast<std::size_t>(d.Links.count())) {
            slots *= 2;
        }
        pairs_.assign(slots, kNoPair);
        for (int j = 0; j < d.Links.count(); ++j) {
            const SceneLink& link = d.Links[j];
            if (link.Alive != kTrue) {
                return Fail("link " + std::to_string(j) + " is not alive");
            }
            if (!IsLivePoint(d, link.P1) || !IsLivePoint(d, link.P2)) {
                return Fail("link " + std::to_string(j) + " joins " + std::to_string(link.P1) +
                            " and " + std::to_string(link.P2) + ", but the points end at " +
                            std::to_string(d.LastPoint()));
            }
            if (link.P1 == link.P2) {
                return Fail("link " + std::to_string(j) + " joins point " +
                            std::to_string(link.P1) + " to itself");
            }
            const auto low = static_cast<std::uint32_t>(std::min(link.P1, link.P2));
            const auto high = static_cast<std::uint32_t>(std::max(link.P1, link.P2));
            if (!InsertPair(low << 16 | high)) {
                return Fail("link " + std::to_string(j) + " joins " + std::to_string(link.P1) +
                            " and " + std::to_string(link.P2) + " a second time");
            }
        }
        counts_.mostPoints = std::max(counts_.mostPoints, d.Points.count());
        counts_.mostLinks = std::max(counts_.mostLinks, d.Links.count());
        return true;
    }

    // The corners in use name points; the polygon shows exactly from its second corner on.
    bool CheckPolygon() {
        const Design& d = scene_.design;
        if (d.PolygonCount < 0 ||
            static_cast<std::size_t>(d.PolygonCount) > d.PolygonVertices.size()) {
            return Fail("the polygon counts " + std::to_string(d.PolygonCount) + " corners of " +
                        std::to_string(d.PolygonVertices.size()));
        }
        for (int k = 0; k < d.PolygonCount; ++k) {
            const int corner = d.PolygonVertices[static_cast<std::size_t>(k)];
            if (!IsLivePoint(d, corner)) {
                return Fail("polygon corner " + std::to_string(k) + " names point " +
                            std::to_string(corner) + ", but the points end at " +
                            std::to_string(d.LastPoint()));
            }
        }
        if ((d.PolygonShown == kTrue) != (d.PolygonCount >= 2)) {
            return Fail("the polygon of " + std::to_string(d.PolygonCount) + " corners is" +
                        (d.PolygonShown == kTrue ? "" : " not") + " shown");
        }
        counts_.mostCorners = std::max(counts_.mostCorners, d.PolygonCount);
        return true;
    }

    // The indices the editor holds that name no record; the code promises to take them for none
    // (IsLivePoint, IsLiveLink), which the press expectations and the drawing hold it to.
    std::string StaleIndices() const {
        const Scene& s = scene_;
        std::string stale;
        if (s.editor.HotPoint != -1 && !IsLivePoint(s.design, s.editor.HotPoint)) {
            stale += " HotPoint " + std::to_string(s.editor.HotPoint);
        }
        if (s.editor.HotLink != -1 && !IsLiveLink(s.design, s.editor.HotLink)) {
            stale += " HotLink " + std::to_string(s.editor.HotLink);
        }
        if (s.editor.SelectedLink != -1 && !IsLiveLink(s.design, s.editor.SelectedLink)) {
            stale += " SelectedLink " + std::to_string(s.editor.SelectedLink);
        }
        if (s.editor.Holding == kTrue && !IsLivePoint(s.design, s.editor.HeldPoint)) {
            stale += " HeldPoint " + std::to_string(s.editor.HeldPoint);
        }
        return stale;
    }

    bool CheckEditorIndices() {
        const Scene& s = scene_;
        const auto stale = [](bool is, std::uint64_t& count) { count += is ? 1 : 0; };
        stale(s.editor.HotPoint != -1 && !IsLivePoint(s.design, s.editor.HotPoint),
              counts_.staleHotPoint);
        stale(s.editor.HotLink != -1 && !IsLiveLink(s.design, s.editor.HotLink),
              counts_.staleHotLink);
        stale(s.editor.SelectedLink != -1 && !IsLiveLink(s.design, s.editor.SelectedLink),
              counts_.staleSelectedLink);
        stale(s.editor.Holding == kTrue && !IsLivePoint(s.design, s.editor.HeldPoint),
              counts_.staleHeldPoint);
        const std::string indices = StaleIndices();
        if (!indices.empty()) {
            Note("(stale:" + indices + ")");
        }
        // The hover searches never leave an index below -1; only compaction makes one stale.
        if (s.editor.HotPoint < -1 || s.editor.HotLink < -1 || s.editor.SelectedLink < -1) {
            return Fail("an editor index is below -1:" + indices);
        }
        return true;
    }

    // The history agrees with the soak's record of it: the position, the steps and the clean
    // mark.
    bool CheckHistoryPosition() {
        if (history_.UndoCount() != position_ || history_.StepCount() + 1 != states_.size()) {
            return Fail("the history is at step " + std::to_string(history_.UndoCount()) + " of " +
                        std::to_string(history_.StepCount()) + ", the soak at " +
                        std::to_string(position_) + " of " + std::to_string(states_.size() - 1));
        }
        if (history_.CanUndo() != (position_ > 0) ||
            history_.CanRedo() != (position_ + 1 < states_.size())) {
            return Fail("CanUndo or CanRedo disagrees with the position");
        }
        const bool clean = clean_ && *clean_ == base_ + position_;
        if (history_.IsClean() != clean) {
            return Fail(std::string("the history says the design is ") +
                        (history_.IsClean() ? "saved" : "unsaved") + ", which it is not");
        }
        return true;
    }

    // The window draws after every press; drawing reads every index the editor holds.
    bool DrawEditor() {
        Draw(scene_, pic_, grafik_, polygonScreen_);
        return true;
    }

    SoakOptions options_;
    Random random_;
    Scene scene_;
    Scene scratch_;
    ModeMarks marks_;
    DesignHistory history_;
    // Every design the history can bring back, states_[k] at position base_ + k; position_ is
    // where the scene is, clean_ the absolute position last saved while it can still be reached.
    std::deque<State> states_;
    std::size_t position_ = 0;
    std::uint64_t base_ = 0;
    std::optional<std::uint64_t> clean_ = 0;

    NullSurface pic_{130};
    NullSurface grafik_{1};
    PolygonPixels polygonScreen_;
    SelectionTool tool_;
    DesignPart clipboard_;
    Expected expected_;
    std::vector<std::uint32_t> pairs_; // an open-addressed set of joined pairs, kNoPair for none

    std::uint64_t step_ = 0;
    Op current_ = Op::Hover;
    std::string notes_;
    std::array<std::string, 24> trail_;
    std::string failure_;
    SoakCounts counts_;
};

} // namespace soak
