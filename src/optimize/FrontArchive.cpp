/*
 * Tests each offer against the kept points, then evicts those it beats and inserts it in sorted
 * place, so no kept point dominates another.
 */
#include "FrontArchive.h"

#include <algorithm>
#include <tuple>

bool Dominates(const FrontPoint& a, const FrontPoint& b) {
    return a.score >= b.score && a.effort <= b.effort && (a.score > b.score || a.effort < b.effort);
}

void FrontArchive::Offer(const std::vector<double>& x, double score, double effort) {
    const FrontPoint offered{x, score, effort};
    for (const FrontPoint& kept : points_) {
        // Equal pairs do not dominate each other, so a repeat needs its own test.
        if (Dominates(kept, offered) || (kept.score == score && kept.effort == effort)) {
            return;
        }
    }
    std::erase_if(points_, [&](const FrontPoint& kept) { return Dominates(offered, kept); });
    const auto place = std::lower_bound(
        points_.begin(), points_.end(), offered, [](const FrontPoint& a, const FrontPoint& b) {
            // Negating the score puts higher ones first: score 5, effort 2 precedes score 3,
            // effort 1.
            return std::make_tuple(-a.score, a.effort, std::cref(a.x)) <
                   std::make_tuple(-b.score, b.effort, std::cref(b.x));
        });
    points_.insert(place, offered);
}
