#pragma once

// The arena: the rectangle 0 <= x <= 130, 0 <= y <= 99 (y down, so 99 is the floor) with its
// right-hand end rounded off by a circle of radius 80 about (50, 49.5). Every contact divides
// motion by the friction. Each test is strict, so a goal exactly on an edge is no contact.
//
// The long track keeps the arena's floor, ceiling and left wall and drops its rounded end: the
// floor runs on to a right wall at x = 10000, so that a walker can go on for minutes.

#include "Geometry.h"
#include "scene/Scene.h"

#include <cstdint>

inline constexpr float kArenaRight = 130;
inline constexpr float kArenaFloor = 99;
inline constexpr float kArenaCircleX = 50;
inline constexpr float kArenaCircleY = 49.5f;
inline constexpr float kArenaCircleRadius = 80;
inline constexpr float kLongTrackRight = 10000;

enum class TrackShape : std::uint8_t {
    Arena, // the window's arena
    Long,  // the long track
};

// The x of the right wall: where the arena's circle meets the line y = 49.5, or the long
// track's wall.
inline constexpr float RightWallOf(TrackShape track) {
    return track == TrackShape::Long ? kLongTrackRight : kArenaRight;
}

// A friction of 0 would divide by zero; no control sets it, and it acts as no friction.
inline float ContactFriction(float friction) {
    return friction == 0 ? 1.0f : friction;
}

// Beyond the circle the goal is mirrored along its ray from the centre, from 80 + e to 80 - e;
// the velocity keeps its direction and is divided by the friction (not 0: see
// ContactFriction). (GoalX - 50) * 80 is a single; its y counterpart is not.
inline bool CircleContact(ScenePoint& p, float friction) {
    // d > 80 exactly when the squared distance exceeds the largest double whose correctly
    // rounded square root is 80, the double after 6400: sqrt(6400 + 2^-40) is about 80 + 2^-47.3,
    // below the halfway point 80 + 2^-47 to the next double. Most points are inside, so the
    // square root is taken only for a contact.
    constexpr double kLastSquareInside = 6400 + 0x1p-40;
    const double dx = static_cast<double>(p.GoalX) - kArenaCircleX;
    const double dy = static_cast<double>(p.GoalY) - kArenaCircleY;
    if (!(dx * dx + dy * dy > kLastSquareInside)) {
        return false;
    }
    const double d = Distance(kArenaCircleX, kArenaCircleY, p.GoalX, p.GoalY);
    const float scaledX = static_cast<float>((static_cast<double>(p.GoalX) - 50) * 80);
    p.GoalX = static_cast<float>(2 * (50 + scaledX / d) - p.GoalX);
    p.GoalY =
        static_cast<float>(2 * (49.5 + (static_cast<double>(p.GoalY) - 49.5) * 80 / d) - p.GoalY);
    p.VelX = static_cast<float>(Divide(p.VelX, friction));
    p.VelY = static_cast<float>(Divide(p.VelY, friction));
    return true;
}

// At the floor or the ceiling y returns to the prediction and its velocity reverses without
// loss; the motion along the edge over this sub-step, GoalX - PosX, and VelX are divided by the
// friction. The restored y is not tested again: a prediction beyond the edge leaves the goal
// there for this sub-step, and the reversed velocity brings it back in the next.
inline void ResolveAcrossY(ScenePoint& p, float friction) {
    p.GoalX = static_cast<float>(
        Divide((static_cast<double>(friction) - 1) * p.PosX + p.GoalX, friction));
    p.GoalY = p.PosY;
    p.VelY = -p.VelY;
    p.VelX = static_cast<float>(Divide(p.VelX, friction));
}

// The walls, as ResolveAcrossY with the axes swapped.
inline void ResolveAcrossX(ScenePoint& p, float friction) {
    p.GoalY = static_cast<float>(
        Divide((static_cast<double>(friction) - 1) * p.PosY + p.GoalY, friction));
    p.GoalX = p.PosX;
    p.VelX = -p.VelX;
    p.VelY = static_cast<float>(Divide(p.VelY, friction));
}

// The five edges in order, each seeing what the ones before it did.
inline void ApplyArena(ScenePoint& p, float friction) {
    const float f = ContactFriction(friction);
    CircleContact(p, f);
    if (p.GoalY > kArenaFloor) {
        ResolveAcrossY(p, f);
    }
    if (p.GoalX > kArenaRight) {
        ResolveAcrossX(p, f);
    }
    if (p.GoalY < 0) {
        ResolveAcrossY(p, f);
    }
    if (p.GoalX < 0) {
        ResolveAcrossX(p, f);
    }
}

// The long track's four edges, in the arena's order.
inline void ApplyLongTrack(ScenePoint& p, float friction) {
    const float f = ContactFriction(friction);
    if (p.GoalY > kArenaFloor) {
        ResolveAcrossY(p, f);
    }
    if (p.GoalX > kLongTrackRight) {
        ResolveAcrossX(p, f);
    }
    if (p.GoalY < 0) {
        ResolveAcrossY(p, f);
    }
    if (p.GoalX < 0) {
        ResolveAcrossX(p, f);
    }
}

inline void ApplyTrack(ScenePoint& p, float friction, TrackShape track) {
    if (track == TrackShape::Long) {
        ApplyLongTrack(p, friction);
    } else {
        ApplyArena(p, friction);
    }
}
