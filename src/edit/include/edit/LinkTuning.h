#pragma once

// The two link fields that change without an undo step: Play sets every link's RestLength to
// its length and its Stiffness to the design's, and the stiffness bar sets every Stiffness. The
// history keeps them as the design at its position holds them, so that it can put them back
// before an undo or redo (which bring back a design exactly as it was, outside changes
// dropped) and keep what changed outside beside a step recorded after it.

#include "scene/Scene.h"

#include <cstdint>
#include <vector>

struct LinkTuning {
    float RestLength = 0;
    float Stiffness = 0;
};

// One link's tuning on the other side of an outside change.
struct TunedLink {
    std::uint32_t link = 0;
    LinkTuning tuning;
};

// Every link's tuning, in link order.
void ReadTuning(const Design& design, std::vector<LinkTuning>& tuning);

// The links whose tuning in `design` differs (by bits) from `tuning`, with `tuning`'s values;
// none when the link counts differ, as no outside change alters them.
std::vector<TunedLink> TuningDifference(const Design& design,
                                        const std::vector<LinkTuning>& tuning);

// Takes the tuning of links first .. first + count - 1 from the design.
void UpdateTuning(std::vector<LinkTuning>& tuning, const Design& design, int first, int count);

// Gives the design's links the tuning `tuning` holds for them (a no-op when the counts differ).
void PutTuning(Design& design, const std::vector<LinkTuning>& tuning);

// Swaps the listed links' tuning with the list's: the list then leads back.
void SwapTuning(Design& design, std::vector<TunedLink>& tuned);
void SwapTuning(std::vector<LinkTuning>& tuning, std::vector<TunedLink>& tuned);
