#pragma once

#include "Scene.h"

// Scenes for tests, benchmarks and the runner. Each starts from the start-up state (editor,
// point mode, default parameters) with the default block replaced.

// An empty scene in the start-up state: no points, no links.
Scene EmptyScene();

// The scene as start-up leaves it: the default block of 18 points and 153 links.
Scene DefaultScene();

// `columns` x `rows` alive points, no links, at (c * spacing + 0.5, r * spacing + 0.5), row by
// row (index r * columns + c). Sizes are clamped to 0..kMaxBuilderPoints points.
Scene GridScene(int columns, int rows, float spacing);

enum class PointPlacement {
    CellCentres, // whole numbers plus 0.5, as the editor places points
    Anywhere,    // arbitrary floats in [0, 130) x [0, 100)
};

// `count` alive points, no links, spread over the 130 x 100 view by a fixed generator seeded
// with `seed`: the same arguments always give the same scene. Positions may repeat.
Scene RandomPointsScene(int count, unsigned seed,
                        PointPlacement placement = PointPlacement::CellCentres);

// `points` random cell-centre points (RandomPointsScene with `seed`) joined by `links` links
// between random distinct pairs, no pair twice. `links` is clamped to what the points allow.
Scene RandomLinksScene(int points, int links, unsigned seed);

// A small walker standing on the floor: a box of four points with a fifth above it, eight
// links of which four are muscles a quarter cycle apart, and the muscle clock at the control's
// fastest rate (0.05 per sub-step).
Scene WalkerScene();

// Appends an alive point and returns its index.
int AddPoint(Scene& scene, float x, float y);

// Appends an alive link (P1 = p1, P2 = p2) and returns its index; -1, adding nothing, when an
// endpoint does not fit in 16 bits.
int AddLink(Scene& scene, int p1, int p2);

// Builders refuse to make more points than this, so bad sizes never allocate without bound.
inline constexpr int kMaxBuilderPoints = 1 << 20;
