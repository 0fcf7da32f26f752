#pragma once

// The scene model: point and link records and the state the main window keeps for editing and
// playing a mechanism, split by who changes it. Plain data; every operation is a free function
// elsewhere and receives only the parts it needs.

#include "IndexedArray.h"

#include <cstdint>
#include <vector>

// Booleans are 16-bit integers holding -1 for true and 0 for false, in memory and in files.
using Bool16 = std::int16_t;
inline constexpr Bool16 kTrue = -1;
inline constexpr Bool16 kFalse = 0;
inline constexpr Bool16 ToBool16(bool value) {
    return value ? kTrue : kFalse;
}

// Link endpoints are 16-bit, so a scene holds at most this many points.
inline constexpr int kMaxPoints = 32768;

// Editor sub-modes held in EditorState::EditMode.
inline constexpr std::uint8_t kPointMode = 0;
inline constexpr std::uint8_t kLinkMode = 1;
inline constexpr std::uint8_t kPolygonMode = 2;
// The selection tool (edit/SelectionTool.h).
inline constexpr std::uint8_t kSelectMode = 3;

struct ScenePoint {
    float X = 0;     // design position, changed only in the editor
    float PosX = 0;  // predicted position of the current sub-step
    float VelX = 0;  // displacement per sub-step
    float GoalX = 0; // sum of link proposals, then the resolved position
    float Y = 0;
    float PosY = 0;
    float VelY = 0;
    float GoalY = 0;
    Bool16 Selected = kFalse;
    std::int32_t GoalCount = 0; // held wider than 16 bits so that it never wraps
    Bool16 Alive = kFalse;
};

struct SceneLink {
    std::int16_t P1 = 0;
    std::int16_t P2 = 0;
    Bool16 IsMuscle = kFalse;
    float MusclePhase = 0;
    float RestLength = 0;
    float MuscleBias = 0;
    float TargetLength = 0;
    Bool16 Selected = kFalse;
    float Stiffness = 0;
    Bool16 Alive = kFalse;
};

// The design: what a project file stores and what Play starts from. Only the editor, the file
// commands and the stiffness control change it; animation never does, so stopping shows it as it
// was. The records' simulation fields mean nothing here: Play works on its own copies.
struct Design {
    IndexedArray<ScenePoint> Points;
    IndexedArray<SceneLink> Links;
    std::vector<std::int32_t> PolygonVertices;
    std::int32_t PolygonCount = 0;
    Bool16 PolygonShown = kFalse;
    float MuscleRate = 0;
    float LinkStiffness = 0; // given to every link when Play starts

    // The upper indices of the arrays (count - 1, -1 when empty). The arrays are the single
    // source of truth; the project file stores these values as singles.
    int LastPoint() const { return Points.upper(); }
    int LastLink() const { return Links.upper(); }
};

// What the editor keeps between pointer events: the sub-mode, the hover, the chosen link, the
// snapped cursor and the open link chain (Holding, its open end HeldPoint, and ClickedPoint, the
// far end of the link being added).
struct EditorState {
    std::uint8_t EditMode = kPointMode;
    std::int32_t SelectedLink = -1;
    float CursorX = 0;
    float CursorY = 0;
    std::int32_t HotPoint = -1;
    std::int32_t HotLink = -1;
    Bool16 Holding = kFalse;
    std::int32_t HeldPoint = 0;
    std::int32_t ClickedPoint = 0;
};

// The running simulation: copies of the design's records made by Play, whose positions,
// velocities, goals and target lengths the tick changes, the muscle clock, the sub-step counter,
// and the point grabbed with the mouse (Holding, HeldPoint) with the pointer it is pulled toward.
struct SimulationState {
    IndexedArray<ScenePoint> Points;
    IndexedArray<SceneLink> Links;
    float SimTime = 0;
    std::int16_t SubStep = 0;
    Bool16 Holding = kFalse;
    std::int32_t HeldPoint = 0;
    float DragTargetX = 0;
    float DragTargetY = 0;
};

// The panel's physical parameters. The sub-step setting lives in its text box and the muscle
// rate in the design; the tick receives all of them together (TickInput).
struct SimulationSettings {
    float Friction = 0;
    float Gravity = 0;
};

// How animation frames draw the scene, set by the options dialog; the window starts with these.
struct DisplaySettings {
    float PicCircleRadius = 0.3f;  // point rings, scene units; none below 0.1
    std::int16_t PicDrawWidth = 1; // link pen width in pixels
    Bool16 SoedinVisible = kTrue;  // links and rings are drawn during play
};

// Everything the main window keeps, split by who may change it.
struct Scene {
    Design design;
    EditorState editor;
    SimulationState sim;
    SimulationSettings settings;
    DisplaySettings display;
    Bool16 SceneReady = kFalse; // the arrays exist: false only before start-up
    Bool16 Editing = kFalse;    // the editor is active; false while the mechanism plays
};

// An index held outside the arrays (HotLink, SelectedLink, polygon corners) may name a record
// that compaction has removed; such an index counts as none.
inline bool IsLivePoint(const Design& design, int index) {
    return design.Points.contains(index);
}
inline bool IsLiveLink(const Design& design, int index) {
    return design.Links.contains(index);
}
