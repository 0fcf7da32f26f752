#pragma once

// Scan conversion of the shapes a raster surface draws, clipped to a width × height buffer.
// Each shape hands its pixels to a sink, either one pixel at a time (plot(x, y)) or as
// horizontal runs (span(y, x0, x1), both ends included); every run a shape emits lies inside
// the buffer and no pixel is emitted twice by one shape, so a sink may invert what it is given.
//
// Pixel (x, y) covers [x, x + 1) × [y, y + 1); its centre is (x + 0.5, y + 0.5). Work is
// bounded by the buffer, never by the coordinates: lines are clipped before they are stepped
// and round shapes are visited row by row over the visible rows only.

#include "RasterLines.h"
#include "RasterPolygon.h"
#include "RasterRounds.h"
#include "RasterStrokes.h"
