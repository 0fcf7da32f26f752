#pragma once

// The image and animation files: frames encoded on threads of their own as PNG files or as
// the frames of one animated GIF.
//
// What the library offers is this folder; everything else in src/encode/ is its own.

#include "FrameEncoder.h" // frames encoded while the caller goes on
#include "GifWriter.h"    // an animated GIF, frame by frame
