/*
 * Reduces a simulation state to 64 bits and prints that as text. StateHash feeds the points, the
 * links, the clock and the sub-step counter through one running hash. The result depends on the
 * order of the add calls, so reordering them changes the hash of the same state.
 */
#include "StateHash.h"

#include <bit>
#include <cstdio>

namespace {

// FNV-1a over the little-endian bytes of each value, so the hash is the same on every host.
class Fnv1a {
  public:
    void add(std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            // The low byte goes first: 0x01020304 is fed as 04, 03, 02, 01.
            hash_ ^= (value >> (8 * i)) & 0xFFu;
            hash_ *= 0x100000001B3ull;
        }
    }
    // Hashes the bits, not the number, so 0.0 and -0.0 differ.
    void add(float value) { add(std::bit_cast<std::uint32_t>(value), 4); }
    void add(std::int16_t value) { add(static_cast<std::uint16_t>(value), 2); }
    void add(std::int32_t value) { add(static_cast<std::uint32_t>(value), 4); }

    std::uint64_t value() const { return hash_; }

  private:
    std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

} // namespace

std::uint64_t StateHash(const IndexedArray<ScenePoint>& points,
                        const IndexedArray<SceneLink>& links, float simTime, std::int16_t subStep) {
    Fnv1a h;
    h.add(static_cast<std::int32_t>(points.count()));
    for (const ScenePoint& p : points) {
        for (float v : {p.X, p.PosX, p.VelX, p.GoalX, p.Y, p.PosY, p.VelY, p.GoalY}) {
            h.add(v);
        }
        h.add(p.Selected);
        h.add(p.GoalCount);
        h.add(p.Alive);
    }
    h.add(static_cast<std::int32_t>(links.count()));
    for (const SceneLink& link : links) {
        h.add(link.P1);
        h.add(link.P2);
        h.add(link.IsMuscle);
        for (float v : {link.MusclePhase, link.RestLength, link.MuscleBias, link.TargetLength}) {
            h.add(v);
        }
        h.add(link.Selected);
        h.add(link.Stiffness);
        h.add(link.Alive);
    }
    h.add(simTime);
    h.add(subStep);
    return h.value();
}

std::string StateHashText(std::uint64_t hash) {
    // Sixteen digits and the terminating zero; 255 prints as 00000000000000ff.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}
