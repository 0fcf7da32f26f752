/*
 * Stacks scenes into one pixel buffer, a lane each, with a label strip above each picture.
 * NextRaceView derives one view from the scene whose points lie furthest right on average, and
 * Draw paints each lane with the single view it is given. The lanes take turns on one surface,
 * pic_, so each picture is copied out before the next is drawn.
 */
#include "RaceLanes.h"

#include "LabelFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr Pixel kStripColor = ToPixel(Rgb(250, 250, 250));
constexpr Pixel kStripEdge = ToPixel(Rgb(128, 128, 128));
constexpr Pixel kLabelInk = ToPixel(kBlack);

// The mean x of the points where frames draw them; not a number without points.
double CentreX(const SimulationState& sim) {
    double sum = 0;
    int count = 0;
    for (const ScenePoint& p : sim.Points) {
        sum += p.GoalX;
        ++count;
    }
    return count > 0 ? sum / count : std::nan("");
}

} // namespace

// Entries must not be null here, though Draw accepts null ones. Centres of 4, not a number, 9 and
// 9 make the third scene the leader; with no leader the last view is kept.
FrameView NextRaceView(const FrameView& last, const std::vector<const Scene*>& scenes) {
    const Scene* leader = nullptr;
    double leaderX = 0;
    for (const Scene* scene : scenes) {
        const double x = CentreX(scene->sim);
        // A design gone non-finite leads nothing; ties go to the earlier lane.
        if (std::isfinite(x) && (leader == nullptr || x > leaderX)) {
            leader = scene;
            leaderX = x;
        }
    }
    return leader != nullptr ? NextFrameView(last, *leader) : last;
}

RaceLanes::RaceLanes(int lanes)
    : lanes_(std::max(lanes, 1)), pic_(MakeSceneViewSurface()),
      pixels_(static_cast<std::size_t>(Width()) * Height(), kStripColor) {}

void RaceLanes::Draw(const std::vector<const Scene*>& scenes,
                     const std::vector<std::string>& labels, const FrameView& view) {
    const int width = Width();
    const std::size_t frameBytes =
        static_cast<std::size_t>(width) * kSceneViewPixelHeight * sizeof(std::uint32_t);
    for (int lane = 0; lane < lanes_; ++lane) {
        std::uint32_t* top = pixels_.data() + static_cast<std::size_t>(lane) * LaneHeight() * width;
        std::fill(top, top + static_cast<std::size_t>(kRaceLabelHeight) * width, kStripColor);
        // Painted after the strip, since it overwrites the strip's top row.
        std::fill(top, top + width, kStripEdge);
        const std::size_t at = static_cast<std::size_t>(lane);
        if (at < labels.size()) {
            DrawLabelText(top, width, kRaceLabelHeight, 3, 3, width, labels[at], kLabelInk);
        }
        std::uint32_t* shown = top + static_cast<std::size_t>(kRaceLabelHeight) * width;
        // A lane without a scene is cleared to the background, or it would keep the picture of an
        // earlier call.
        if (at >= scenes.size() || scenes[at] == nullptr) {
            std::fill(shown, shown + static_cast<std::size_t>(kSceneViewPixelHeight) * width,
                      ToPixel(kSceneViewBackground));
            continue;
        }
        DrawSceneFrame(*scenes[at], pic_, polygonScreen_, view);
        pic_.Refresh();
        // One copy suffices only while the rows of pic_ are exactly width pixels long, with no gap
        // between them.
        std::memcpy(shown, pic_.ScreenPixels(), frameBytes);
    }
}
