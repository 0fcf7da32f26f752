#pragma once

#include "Surface.h"

// Colours of the editor picture, besides black, blue and red of the surface interface.
inline constexpr Color kGreen = Rgb(0, 192, 0);         // selected points and links
inline constexpr Color kLinkGrey = Rgb(96, 96, 96);     // links
inline constexpr Color kGuideGrey = Rgb(128, 128, 128); // the muscle panel's guide lines
inline constexpr Color kDarkRed = Rgb(185, 0, 0);       // hover marks
