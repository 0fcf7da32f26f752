#pragma once

#include <cstdint>

// A uniform pseudo-random sequence in [0, 1) that is never reseeded, so every run of the
// program draws the same numbers. A 24-bit linear congruential generator: its values are
// exact multiples of 2^-24, which makes the draws the same on every host.
class RandomSequence {
  public:
    float Next() {
        state_ = (state_ * 1140671485u + 12820163u) & 0xFFFFFFu;
        return static_cast<float>(state_) / 16777216.0f;
    }

  private:
    std::uint32_t state_ = 0x50000u;
};
