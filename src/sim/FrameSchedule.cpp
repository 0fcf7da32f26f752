/*
 * Works out how long each shown frame stays up and converts that to a GIF delay.
 */
#include "FrameSchedule.h"

#include "scene/Defaults.h"

#include <algorithm>
#include <cstdint>

int FrameSchedule::TicksShown(int tick) const {
    // With ticks_ 10 and every_ 4, tick 8 lasts min(2, 4) = 2 and the final tick 10 lasts 4.
    return tick == ticks_ ? every_ : std::min(ticks_ - tick, every_ - tick % every_);
}

int FrameSchedule::GifDelay(int tick) const {
    return GifDelayForTicks(TicksShown(tick));
}

int GifDelayForTicks(int ticks) {
    // Rounds to the nearest hundredth, halves up; 64 bits keep the product from overflowing.
    const std::int64_t hundredths =
        (std::int64_t{std::max(ticks, 0)} * 100 * 2 + kTicksPerSecond) / (2 * kTicksPerSecond);
    return static_cast<int>(std::clamp<std::int64_t>(hundredths, 1, kMaxGifDelay));
}
