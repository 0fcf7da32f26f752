#pragma once

#include "scene/Scene.h"

#include <cstddef>
#include <stop_token>
#include <string>

// The most links the command makes: the project file holds the link count in a single, which
// counts exactly up to 2^24, and it keeps a dense scene at a wide radius from exhausting memory.
inline constexpr std::size_t kMaxConnectedLinks = std::size_t{1} << 24;

enum class ConnectOutcome {
    Connected,
    TooManyPoints, // endpoints beyond 32767 would not fit in 16 bits
    TooManyLinks,  // more than kMaxConnectedLinks pairs lie within the radius
    OutOfMemory,
    Cancelled,
};

// Why the links were kept, in Russian, for a message: "в сцене больше 32768 точек". Empty for
// Connected.
std::string ConnectFailureReason(ConnectOutcome outcome);

// Replaces every link by one link for each pair of points whose design positions lie within
// `radius` (distance computed in double, held as single, d <= radius). Links come in the order
// b = 0..LastPoint, a = 0..b-1, written P1 = b, P2 = a, alive, every other field zero. Then
// compacts, clears the choice (SelectedLink = -1) and ends any chain or grab (Holding = false).
// During animation the simulation takes the new links as they are. Points are bucketed on a
// grid so the cost follows the points and the pairs found. Any outcome but Connected changes
// nothing; `stop` is polled between points.
ConnectOutcome SoedinTochkiVRadiuse(Scene& scene, float radius, std::stop_token stop = {});
