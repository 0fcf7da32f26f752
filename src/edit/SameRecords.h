#pragma once

// Record equality as the history sees it: every field, floats by their bits, so that -0.0
// differs from 0.0 and a NaN equals a NaN with the same bits (the file stores bits).

#include "scene/Scene.h"

#include <bit>
#include <cstdint>

inline bool SameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Field by field: the records have padding, whose bytes a copy need not keep, so memcmp over
// them could report a difference where none is (though never the other way round).
inline bool SamePoint(const ScenePoint& a, const ScenePoint& b) {
    return SameBits(a.X, b.X) && SameBits(a.PosX, b.PosX) && SameBits(a.VelX, b.VelX) &&
           SameBits(a.GoalX, b.GoalX) && SameBits(a.Y, b.Y) && SameBits(a.PosY, b.PosY) &&
           SameBits(a.VelY, b.VelY) && SameBits(a.GoalY, b.GoalY) && a.Selected == b.Selected &&
           a.GoalCount == b.GoalCount && a.Alive == b.Alive;
}

// Every field of a link but its two ends.
inline bool SameLinkBesideEnds(const SceneLink& a, const SceneLink& b) {
    return a.IsMuscle == b.IsMuscle && SameBits(a.MusclePhase, b.MusclePhase) &&
           SameBits(a.RestLength, b.RestLength) && SameBits(a.MuscleBias, b.MuscleBias) &&
           SameBits(a.TargetLength, b.TargetLength) && a.Selected == b.Selected &&
           SameBits(a.Stiffness, b.Stiffness) && a.Alive == b.Alive;
}

inline bool SameLink(const SceneLink& a, const SceneLink& b) {
    return a.P1 == b.P1 && a.P2 == b.P2 && SameLinkBesideEnds(a, b);
}
