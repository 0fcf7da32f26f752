#pragma once

// Which ticks of a run are shown, and for how long: the runner's printed ticks (its CSV and its
// frames) and the frames of an exported animation follow the same rule, so an animation of a
// run looks the same whichever of them wrote it.
//
// A run of `ticks` ticks shows the state at Play (tick 0), every `every`-th tick and the last.
// Each frame stands for the ticks until the next shown one; the last, which has none, for a
// whole step of `every` ticks, so that a looping animation does not rush over its end.

#include <cstdint>
#include <limits>

class FrameSchedule {
  public:
    // `every` is at least 1.
    FrameSchedule(int ticks, int every) : ticks_(ticks), every_(every) {}

    bool Shows(int tick) const { return tick % every_ == 0 || tick == ticks_; }

    // The ticks the frame of the shown `tick` stands for.
    int TicksShown(int tick) const;

    // That time in an animated GIF's hundredths of a second.
    int GifDelay(int tick) const;

    int Ticks() const { return ticks_; }
    int Every() const { return every_; }

  private:
    int ticks_;
    int every_;
};

// The longest delay of one GIF frame, in hundredths of a second: the field holds 16 bits.
inline constexpr int kMaxGifDelay = std::numeric_limits<std::uint16_t>::max();

// A step of `ticks` ticks at kTicksPerSecond in GIF's hundredths of a second: rounded to nearest,
// halves up, at least 1 and at most kMaxGifDelay. One tick is 1.5625 hundredths (2), eight ticks
// 12.5 (13), 64 ticks 100.
int GifDelayForTicks(int ticks);
