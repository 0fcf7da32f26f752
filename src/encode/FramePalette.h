#pragma once

// A rectangle of a frame as indices into a palette of at most 256 colours, as indexed PNG and
// GIF store it. The frames of this program have few colours (the background, black, the
// polygon's red and the reds of strained links), so the palette is nearly always exact.

#include "FrameDifference.h"

#include <cstdint>
#include <optional>
#include <vector>

struct IndexedPixels {
    // 1 to 256 colours (0xFFRRGGBB), exact ones in the order the rows first meet them.
    std::vector<std::uint32_t> palette;
    // rect.width × rect.height palette indices, row by row.
    std::vector<std::uint8_t> indices;
    // Every pixel is exactly its palette colour.
    bool exact = true;
};

inline constexpr int kMaxPaletteColors = 256;

// The pixels of `rect` (which must lie inside the image) of an image with `stride` pixels per
// row, indexed exactly; nothing when the rectangle has more than 256 colours, found out at the
// first pixel of a 257th colour.
std::optional<IndexedPixels> IndexPixelsExactly(const std::uint32_t* image, int stride,
                                                PixelRect rect);

// The same, but never nothing: a rectangle of at most 256 colours is indexed exactly. One of more
// colours is quantised by popularity: the 256 colours covering the most pixels (ties to the smaller
// value) form the palette, and every other colour takes its nearest palette colour in RGB (ties to
// the first). Then the common colours stay exact and a rare one moves to a neighbour, which suits
// these frames: what overflows is a ramp of link reds one step apart. Empty for an empty rectangle.
IndexedPixels IndexPixels(const std::uint32_t* image, int stride, PixelRect rect);
