#pragma once

// The pixels of the raster surface's images: 0xFFRRGGBB, the layout of a 32-bit RGB image.

#include "Surface.h"

#include <cstdint>

using Pixel = std::uint32_t;

inline constexpr Pixel ToPixel(Color color) {
    return 0xFF000000u | ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}
inline constexpr Color ToColor(Pixel pixel) {
    return ToPixel(pixel) & 0xFFFFFFu;
}
