#pragma once

// Where two frames of an animation differ, so that a frame can store only what changed.
// Images are 32-bit RGB (0xFFRRGGBB per pixel, row-major, stride = width).

#include <cstdint>

struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelRect&) const = default;
};

// The smallest rectangle holding every pixel where the two images differ; empty when they are
// equal (or the size is not positive).
PixelRect ChangedRectangle(const std::uint32_t* before, const std::uint32_t* after, int width,
                           int height);
