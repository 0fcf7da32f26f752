#pragma once

// The scene model: point and link records and the state the main window keeps for editing
// and playing a mechanism. Plain data; every operation is a free function elsewhere.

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

// Editor sub-modes held in Scene::EditMode.
inline constexpr std::uint8_t kPointMode = 0;
inline constexpr std::uint8_t kLinkMode = 1;
inline constexpr std::uint8_t kPolygonMode = 2;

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

// A device pixel of the scene view, as handed to the polygon call.
struct PixelPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct Scene {
    float PicCircleRadius = 0;
    std::int16_t PicDrawWidth = 0;
    Bool16 SoedinVisible = kFalse;
    float SimTime = 0;
    float MuscleRate = 0;
    float LinkStiffness = 0;
    std::uint8_t EditMode = kPointMode;
    std::int32_t SelectedLink = -1;
    float CursorX = 0;
    float CursorY = 0;
    float DragTargetX = 0;
    float DragTargetY = 0;
    std::int32_t HotPoint = -1;
    std::int32_t HotLink = -1;
    Bool16 SceneReady = kFalse;
    Bool16 Holding = kFalse;
    float Friction = 0;
    float Gravity = 0;
    Bool16 Editing = kFalse;
    std::int16_t SubStep = 0;
    std::int32_t HeldPoint = 0;
    std::int32_t ClickedPoint = 0;
    IndexedArray<ScenePoint> Points;
    IndexedArray<SceneLink> Links;
    std::vector<std::int32_t> PolygonVertices;
    std::vector<PixelPoint> PolygonScreen;
    std::int32_t PolygonCount = 0;
    Bool16 PolygonShown = kFalse;

    // The upper indices of the arrays (count - 1, -1 when empty). The arrays are the single
    // source of truth; the project file stores these values as singles.
    int LastPoint() const { return Points.upper(); }
    int LastLink() const { return Links.upper(); }
};

// An index held outside the arrays (HotLink, SelectedLink, polygon corners) may name a record
// that compaction has removed; such an index counts as none.
inline bool IsLivePoint(const Scene& scene, int index) {
    return scene.Points.contains(index);
}
inline bool IsLiveLink(const Scene& scene, int index) {
    return scene.Links.contains(index);
}
