#include "LinkTuning.h"

#include "SameRecords.h"

#include <utility>

namespace {

bool SameTuning(const SceneLink& link, const LinkTuning& tuning) {
    return SameBits(link.RestLength, tuning.RestLength) &&
           SameBits(link.Stiffness, tuning.Stiffness);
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

std::vector<TunedLink> TuningDifference(const Design& design,
                                        const std::vector<LinkTuning>& tuning) {
    std::vector<TunedLink> difference;
    if (static_cast<std::size_t>(design.Links.count()) != tuning.size()) {
        return difference;
    }
    std::uint32_t index = 0;
    for (const SceneLink& link : design.Links) {
        if (!SameTuning(link, tuning[index])) {
            difference.push_back({index, tuning[index]});
        }
        ++index;
    }
    difference.shrink_to_fit();
    return difference;
}

void PutTuning(Design& design, const std::vector<LinkTuning>& tuning) {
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
