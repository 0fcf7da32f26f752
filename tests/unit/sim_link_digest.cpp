// The tick engine rebuilds its adjacency when the digest of the links' ends and muscle flags
// changes, so every change that alters what it built must show, and no other.

#include "sim/LinkDigest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<SceneLink> Chain(int count) {
    std::vector<SceneLink> links(static_cast<std::size_t>(count));
    for (int l = 0; l < count; ++l) {
        links[l].P1 = static_cast<std::int16_t>(l);
        links[l].P2 = static_cast<std::int16_t>(l + 1);
        links[l].IsMuscle = l % 3 == 0 ? kTrue : kFalse;
        links[l].RestLength = 1;
    }
    return links;
}

using Change = std::function<void(std::vector<SceneLink>&)>;

LinkDigest Changed(int count, const Change& change) {
    std::vector<SceneLink> links = Chain(count);
    change(links);
    return DigestOfLinks(links.data(), count);
}

TEST(LinkDigest, ShowsEveryChangeOfEndsOrMuscles) {
    const std::vector<std::pair<std::string, Change>> changes = {
        {"first end", [](auto& l) { l[2].P1 = 7; }},
        {"second end, in the links after the interleaved chains", [](auto& l) { l[8].P2 = 0; }},
        {"an end to a missing point", [](auto& l) { l[5].P2 = -1; }},
        {"a link's ends swapped", [](auto& l) { std::swap(l[4].P1, l[4].P2); }},
        {"two links swapped", [](auto& l) { std::swap(l[1], l[6]); }},
        {"a muscle made plain", [](auto& l) { l[3].IsMuscle = kFalse; }},
        {"a plain link made a muscle", [](auto& l) { l[4].IsMuscle = kTrue; }},
        {"one end moved from a link to the next",
         [](auto& l) {
             l[1].P2 = 3;
             l[2].P1 = 2;
         }},
    };
    // 9 links: two rounds of the four interleaved chains and one link after them; 8: the
    // chains only.
    for (const int count : {9, 8}) {
        const LinkDigest before = Changed(count, [](auto&) {});
        for (const auto& [name, change] : changes) {
            if (name.find("after") != std::string::npos && count < 9) {
                continue;
            }
            EXPECT_NE(Changed(count, change), before) << name << ", " << count << " links";
        }
    }
}

TEST(LinkDigest, IgnoresWhatTheAdjacencyDoesNotUse) {
    const LinkDigest before = Changed(9, [](auto&) {});
    EXPECT_EQ(Changed(9,
                      [](auto& links) {
                          for (SceneLink& link : links) {
                              link.RestLength = 2;
                              link.TargetLength = 3;
                              link.Stiffness = 0.5f;
                              link.MusclePhase = 1;
                              link.Selected = kTrue;
                          }
                          // Only kTrue makes a muscle.
                          links[1].IsMuscle = 1;
                      }),
              before);
}

} // namespace
