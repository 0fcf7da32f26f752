/*
 * Copies the RestLength and Stiffness of a design's links into a flat array that shares the links'
 * indices, and finds, restores or exchanges the entries that differ. DesignHistory refreshes the
 * array after an undo or redo, writes it back before the next one, and keeps differences as a
 * step's lead. The index is the only tie between array and design, so the links must keep their
 * order between reading and using it.
 */
#include "LinkTuning.h"

#include "SameRecords.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace {

bool SameTuning(const SceneLink& link, const LinkTuning& tuning) {
    return SameBits(link.RestLength, tuning.RestLength) &&
           SameBits(link.Stiffness, tuning.Stiffness);
}

// Compared as bits, 0.0 and -0.0 differ while a NaN equals itself; == would answer the opposite in
// both cases.
std::uint32_t Bits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

void Swap(float& a, float& b) {
    std::swap(a, b);
}

} // namespace

void ReadTuning(const Design& design, std::vector<LinkTuning>& tuning) {
    tuning.resize(static_cast<std::size_t>(design.Links.count()));
    // A design much smaller than the last one: the room the larger one took is not kept.
    if (tuning.capacity() > 2 * tuning.size()) {
        tuning.shrink_to_fit();
    }
    LinkTuning* to = tuning.data();
    for (const SceneLink& link : design.Links) {
        *to++ = {link.RestLength, link.Stiffness};
    }
}

// Each entry holds the value from `tuning`, not the design's, so swapping the result into the
// design yields `tuning`. Unequal counts give an empty result, just as equal tunings do.
std::vector<TunedLink> TuningDifference(const Design& design,
                                        const std::vector<LinkTuning>& tuning) {
    std::vector<TunedLink> difference;
    const int count = design.Links.count();
    if (static_cast<std::size_t>(count) != tuning.size()) {
        return difference;
    }
    const SceneLink* links = design.Links.begin();
    // Usually nothing differs: each chunk is first folded into one word without a branch, and
    // only a chunk that differs is looked at link by link.
    constexpr int kChunk = 64;
    for (int first = 0; first < count; first += kChunk) {
        // The last chunk may be short: 150 links are taken as 0-63, 64-127 and 128-149.
        const int end = std::min(count, first + kChunk);
        std::uint32_t differs = 0;
        for (int k = first; k < end; ++k) {
            const LinkTuning& t = tuning[static_cast<std::size_t>(k)];
            differs |= (Bits(links[k].RestLength) ^ Bits(t.RestLength)) |
                       (Bits(links[k].Stiffness) ^ Bits(t.Stiffness));
        }
        if (differs == 0) {
            continue;
        }
        for (int k = first; k < end; ++k) {
            if (!SameTuning(links[k], tuning[static_cast<std::size_t>(k)])) {
                difference.push_back(
                    {static_cast<std::uint32_t>(k), tuning[static_cast<std::size_t>(k)]});
            }
        }
    }
    difference.shrink_to_fit();
    return difference;
}

// The range must lie within both the design and `tuning`; nothing here checks it.
void UpdateTuning(std::vector<LinkTuning>& tuning, const Design& design, int first, int count) {
    for (int k = first; k < first + count; ++k) {
        const SceneLink& link = design.Links[k];
        tuning[static_cast<std::size_t>(k)] = {link.RestLength, link.Stiffness};
    }
}

void PutTuning(Design& design, const std::vector<LinkTuning>& tuning) {
    // With another link count the indices no longer match, so the design stays as it is.
    if (static_cast<std::size_t>(design.Links.count()) != tuning.size()) {
        return;
    }
    const LinkTuning* from = tuning.data();
    for (SceneLink& link : design.Links) {
        // Written only where they differ, so that pages nothing changed stay untouched.
        if (!SameTuning(link, *from)) {
            link.RestLength = from->RestLength;
            link.Stiffness = from->Stiffness;
        }
        ++from;
    }
}

// Its own inverse: afterwards the entries hold what the design had, and a second call puts it
// back. This lets undo and redo share one list.
void SwapTuning(Design& design, std::vector<TunedLink>& tuned) {
    for (TunedLink& entry : tuned) {
        SceneLink& link = design.Links[static_cast<int>(entry.link)];
        Swap(link.RestLength, entry.tuning.RestLength);
        Swap(link.Stiffness, entry.tuning.Stiffness);
    }
}

void SwapTuning(std::vector<LinkTuning>& tuning, std::vector<TunedLink>& tuned) {
    for (TunedLink& entry : tuned) {
        std::swap(tuning[entry.link], entry.tuning);
    }
}
