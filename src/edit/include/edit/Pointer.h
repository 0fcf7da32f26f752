#pragma once

#include "scene/Scene.h"

#include <cstdint>

// Pointer events of the scene view, in its user scale (130 x 100 units, y down). The functions
// change the scene and say what the window has to do; they never draw.

// Buttons (one per press) and the modifier bit set, as the scene view reports them.
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;
inline constexpr int kShiftModifier = 1;
inline constexpr int kCtrlModifier = 2;
inline constexpr int kAltModifier = 4;

enum class PointerShape {
    Unchanged, // leave the view's pointer as it is
    Crosshair, // nothing under the pointer
    Custom,    // a point (point and selection mode) or a link (link mode) under the pointer
};

// The line from the open end of a link chain to the cursor. It is drawn on the screen only, not
// into the persistent image: show the persistent image (erasing the previous band), switch
// persistent drawing off, draw a circle of kRubberBandRadius at (toX, toY) and the line
// (fromX, fromY)-(toX, toY), both in kRubberBandColor with the current pen width, then switch
// persistent drawing on again.
inline constexpr std::uint32_t kRubberBandColor = 0xFF0000; // blue, 0x00BBGGRR
inline constexpr float kRubberBandRadius = 0.1f;

struct RubberBand {
    bool visible = false;
    float fromX = 0; // design position of the chain's open end
    float fromY = 0;
    float toX = 0; // the snapped cursor
    float toY = 0;
};

// What a move asks of the window, in this order: set the pointer shape, call Draw when
// `redraw`, then draw `band` when it is visible. (In link mode every move redraws after the
// band would have been drawn, so the band is never visible there.)
struct PointerMoveResult {
    bool redraw = false;
    RubberBand band;
    PointerShape shape = PointerShape::Unchanged;
};

// What a press asks of the window: sound the system beep when `beep`, call Draw when `redraw`.
// In the editor the press has already compacted the scene (RedBazaClear) whenever it asks for a
// redraw.
struct PressResult {
    bool redraw = false;
    bool beep = false;
};

// Updates CursorX/Y (snapped to cell centres) and DragTargetX/Y in both modes, then HotPoint:
// in the editor from the snapped cursor and the design positions, in animation from the raw
// pointer and the simulated positions; in the editor's link mode also HotLink.
PointerMoveResult PointerMoved(Scene& scene, float x, float y);

// A press with `button` (kLeftButton, kRightButton, kMiddleButton; anything else does
// nothing) and the `modifiers` bit set. It does not search: it acts on HotPoint and HotLink as
// the last move left them and places new points at the snapped cursor. In the editor it edits
// by the current mode (points and chains, links and muscles, polygon corners) and ends with
// RedBazaClear and a redraw, except when a chain is closed on its own open end (no compaction,
// no redraw). In the selection mode it does nothing: the selection tool takes the press
// (SelectionTool.h). In animation it grabs the hot point (HeldPoint, Holding); nothing to redraw.
PressResult PointerPressed(Scene& scene, int button, int modifiers);

// Any button released: in animation the grabbed point is let go; in the editor nothing.
void PointerReleased(Scene& scene);

// A double-click, delivered instead of its second press: ends a chain or lets a point go.
void PointerDoubleClicked(Scene& scene);
