#pragma once

// Text for the labels the core writes into its pictures: a 5 × 7 dot font of digits, Latin
// letters (lowercase drawn as capitals) and a few signs, with one column between characters.
// Anything else, a Cyrillic letter say, is drawn as "?", one for each UTF-8 character.

#include "RasterPixel.h"

#include <string_view>

inline constexpr int kLabelGlyphWidth = 5;
inline constexpr int kLabelGlyphHeight = 7;
inline constexpr int kLabelAdvance = kLabelGlyphWidth + 1;

// Draws `text` with its top left corner at (x, y) into an image of width × height pixels
// (stride = width), clipped to the image and to `maxX`.
void DrawLabelText(Pixel* image, int width, int height, int x, int y, int maxX,
                   std::string_view text, Pixel ink);
