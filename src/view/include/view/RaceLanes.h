#pragma once

// The picture of a race: one lane per design, one above another, each the scene view's frame of
// that design under a strip with its label, all seen through one camera (Camera.h). The runner's
// race animation and the window's race draw it alike.

#include "AnimationFrame.h"
#include "PolygonScreen.h"
#include "RasterSurface.h"
#include "scene/Scene.h"

#include <cstdint>
#include <string>
#include <vector>

// The label strip above each lane, in pixels.
inline constexpr int kRaceLabelHeight = 11;

// The view of a race's next frame after `last`: on the long track the one camera of all the
// lanes follows the leader, the design whose centre of mass lies farthest right, as a single
// run's frames follow its centre (NextFrameView); on the arena it stays where it is.
FrameView NextRaceView(const FrameView& last, const std::vector<const Scene*>& scenes);

class RaceLanes {
  public:
    explicit RaceLanes(int lanes);

    int Lanes() const { return lanes_; }
    int Width() const { return kSceneViewPixelWidth; }
    int LaneHeight() const { return kRaceLabelHeight + kSceneViewPixelHeight; }
    int Height() const { return lanes_ * LaneHeight(); }

    // Draws every lane: lane i shows scenes[i] with labels[i] written in its strip (an empty
    // label leaves the strip blank for the caller to write into), all through `view`. Through
    // the default view a lane holds exactly the pixels of the design's animation frame.
    void Draw(const std::vector<const Scene*>& scenes, const std::vector<std::string>& labels,
              const FrameView& view);

    // Width × Height pixels, 0xFFRRGGBB, row-major.
    const std::uint32_t* Pixels() const { return pixels_.data(); }

  private:
    int lanes_;
    RasterSurface pic_;
    PolygonPixels polygonScreen_;
    std::vector<std::uint32_t> pixels_;
};
