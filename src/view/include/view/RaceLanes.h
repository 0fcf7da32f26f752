#pragma once

// The picture of a race: one lane per design, one above another, each the scene view's frame of
// that design under a strip with its label, all seen through one camera. The runner's race
// animation and the window's race draw it alike.

#include "PolygonScreen.h"
#include "RasterSurface.h"
#include "scene/Scene.h"
#include "sim/Arena.h"

#include <cstdint>
#include <string>
#include <vector>

// The label strip above each lane, in pixels.
inline constexpr int kRaceLabelHeight = 11;

// The left edge of the view, in scene units, for the states of a race. The arena is shown as
// the window shows it. On the long track the view follows the leader, the design whose centre
// of mass is farthest right, holding it in the middle once it has passed the middle of the
// arena, and stops where the far wall comes into view.
float RaceCameraX(const std::vector<const Scene*>& scenes, TrackShape track);

class RaceLanes {
  public:
    explicit RaceLanes(int lanes);

    int Lanes() const { return lanes_; }
    int Width() const { return kSceneViewPixelWidth; }
    int LaneHeight() const { return kRaceLabelHeight + kSceneViewPixelHeight; }
    int Height() const { return lanes_ * LaneHeight(); }

    // Draws every lane: lane i shows scenes[i] with labels[i] written in its strip (an empty
    // label leaves the strip blank for the caller to write into), the view's left edge at scene
    // x `cameraX`. At a camera of 0 a lane holds exactly the pixels of the design's animation
    // frame.
    void Draw(const std::vector<const Scene*>& scenes, const std::vector<std::string>& labels,
              float cameraX);

    // Width × Height pixels, 0xFFRRGGBB, row-major.
    const std::uint32_t* Pixels() const { return pixels_.data(); }
    std::uint32_t* MutablePixels() { return pixels_.data(); }

  private:
    int lanes_;
    RasterSurface pic_;
    RasterSurface grafik_;
    PolygonPixels polygonScreen_;
    Scene shifted_; // a design seen through a camera that has moved
    std::vector<std::uint32_t> pixels_;
};
