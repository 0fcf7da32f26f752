#include "DesignChange.h"

#include "SameRecords.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

namespace {

// Equal runs are compared this many records at a time as bytes before record by record.
constexpr int kChunkRecords = 32;

void AddRun(std::vector<RecordRun>& runs, RunKind kind, std::int64_t count) {
    if (count <= 0) {
        return;
    }
    if (!runs.empty() && runs.back().kind == kind) {
        runs.back().count += static_cast<std::uint32_t>(count);
    } else {
        runs.push_back({static_cast<std::uint32_t>(count), kind});
    }
}

// Lines up here[0, n) with there[0, m). `same(i, j)` tells whether here's record i equals
// there's record j, `keptRun(i, j, limit)` how many pairs from (i, j) on do, at most `limit`.
// Where a pair differs while one side has more records left, the records of that side are
// looked ahead for the other's (a deleted or added block); otherwise the pair is replaced.
// The look-ahead has a budget linear in the records, so that a design replaced by an unrelated
// one costs no more than two passes; a pairing it misses costs bytes, never exactness.
template <typename Same, typename KeptRun>
std::vector<RecordRun> Align(int n, int m, Same same, KeptRun keptRun) {
    std::vector<RecordRun> runs;
    std::int64_t probes = std::int64_t{n} + m + 64;
    int i = 0;
    int j = 0;
    while (i < n && j < m) {
        const int kept = keptRun(i, j, std::min(n - i, m - j));
        AddRun(runs, RunKind::Kept, kept);
        i += kept;
        j += kept;
        if (i == n || j == m) {
            break;
        }
        const int surplus = (n - i) - (m - j);
        int skip = 0;
        for (int k = 1; k <= std::abs(surplus) && probes > 0; ++k, --probes) {
            if (surplus > 0 ? same(i + k, j) : same(i, j + k)) {
                skip = k;
                break;
            }
        }
        if (skip > 0) {
            AddRun(runs, surplus > 0 ? RunKind::OnlyHere : RunKind::OnlyThere, skip);
            (surplus > 0 ? i : j) += skip;
            continue;
        }
        AddRun(runs, RunKind::Replaced, 1);
        ++i;
        ++j;
    }
    AddRun(runs, RunKind::OnlyHere, n - i);
    AddRun(runs, RunKind::OnlyThere, m - j);
    return runs;
}

// keptRun for records whose equal bytes mean equal fields: whole chunks by memcmp, and where
// a chunk differs, record by record (padding may differ where the fields do not).
template <typename T, typename SameRecord>
int KeptRunByBytes(const T* here, const T* there, int limit, SameRecord same) {
    int k = 0;
    while (k < limit) {
        const int chunk = std::min(kChunkRecords, limit - k);
        if (std::memcmp(here + k, there + k, sizeof(T) * static_cast<std::size_t>(chunk)) == 0) {
            k += chunk;
            continue;
        }
        for (const int end = k + chunk; k < end; ++k) {
            if (!same(here[k], there[k])) {
                return k;
            }
        }
    }
    return limit;
}

bool HasOnlyRuns(const std::vector<RecordRun>& runs) {
    return std::any_of(runs.begin(), runs.end(), [](const RecordRun& run) {
        return run.kind == RunKind::OnlyHere || run.kind == RunKind::OnlyThere;
    });
}

std::size_t HeldCount(const std::vector<RecordRun>& runs) {
    std::size_t count = 0;
    for (const RecordRun& run : runs) {
        if (run.kind == RunKind::Replaced || run.kind == RunKind::OnlyThere) {
            count += run.count;
        }
    }
    return count;
}

// Runs that would hold more than there's whole array give way to the whole array.
template <typename T> void LimitToWhole(std::vector<RecordRun>& runs, int n, int m) {
    const std::size_t asRuns = sizeof(RecordRun) * runs.size() + sizeof(T) * HeldCount(runs);
    const std::size_t whole = 2 * sizeof(RecordRun) + sizeof(T) * static_cast<std::size_t>(m);
    if (asRuns > whole) {
        runs.clear();
        AddRun(runs, RunKind::OnlyHere, n);
        AddRun(runs, RunKind::OnlyThere, m);
    }
    runs.shrink_to_fit();
}

template <typename T>
std::vector<T> HeldRecords(const std::vector<RecordRun>& runs, const IndexedArray<T>& there) {
    std::vector<T> held;
    held.reserve(HeldCount(runs));
    const T* next = there.begin();
    for (const RecordRun& run : runs) {
        if (run.kind != RunKind::OnlyHere) {
            if (run.kind != RunKind::Kept) {
                held.insert(held.end(), next, next + run.count);
            }
            next += run.count;
        }
    }
    return held;
}

// Where each point of one side is on the other (-1: nowhere); empty when every point keeps its
// index, as it does unless points were added or removed before others.
struct PointMaps {
    std::vector<int> hereToThere;
    std::vector<int> thereToHere;
    bool identity = true;
};

PointMaps MapsOf(const std::vector<RecordRun>& runs, int n, int m) {
    PointMaps maps;
    maps.identity = !HasOnlyRuns(runs);
    if (maps.identity) {
        return maps;
    }
    maps.hereToThere.assign(static_cast<std::size_t>(n), -1);
    maps.thereToHere.assign(static_cast<std::size_t>(m), -1);
    int i = 0;
    int j = 0;
    for (const RecordRun& run : runs) {
        const int count = static_cast<int>(run.count);
        if (run.kind == RunKind::Kept || run.kind == RunKind::Replaced) {
            for (int k = 0; k < count; ++k) {
                maps.hereToThere[static_cast<std::size_t>(i + k)] = j + k;
                maps.thereToHere[static_cast<std::size_t>(j + k)] = i + k;
            }
        }
        i += run.kind == RunKind::OnlyThere ? 0 : count;
        j += run.kind == RunKind::OnlyHere ? 0 : count;
    }
    return maps;
}

// A link end as the other side numbers it: where its point went, or the index itself when the
// point went nowhere or the end names no point. A kept link is one whose ends map both ways.
int Mapped(const std::vector<int>& map, int end) {
    if (end < 0 || end >= static_cast<int>(map.size())) {
        return end;
    }
    const int to = map[static_cast<std::size_t>(end)];
    return to < 0 ? end : to;
}

// Turns `array` from here into there following `change`, and `change` into the way back.
// When `renumbered` (points changed their indices), `renumber` moves the ends of kept links.
template <typename T, typename Renumber>
void ApplyArray(IndexedArray<T>& array, ArrayChange<T>& change, bool renumbered,
                Renumber renumber) {
    auto held = change.held.begin();
    if (!HasOnlyRuns(change.runs)) {
        // The same records on both sides: swap the differing ones in place.
        T* at = array.begin();
        for (const RecordRun& run : change.runs) {
            if (run.kind == RunKind::Replaced) {
                held = std::swap_ranges(at, at + run.count, held);
            } else if (renumbered) {
                std::for_each(at, at + run.count, renumber);
            }
            at += run.count;
        }
        return;
    }
    std::size_t thereCount = 0;
    std::size_t displacedCount = 0;
    for (const RecordRun& run : change.runs) {
        thereCount += run.kind == RunKind::OnlyHere ? 0 : run.count;
        displacedCount +=
            run.kind == RunKind::Kept || run.kind == RunKind::OnlyThere ? 0 : run.count;
    }
    IndexedArray<T> result;
    result.rebuild(static_cast<int>(thereCount) - 1);
    result[-1] = array[-1];
    std::vector<T> displaced;
    displaced.reserve(displacedCount);
    const T* from = array.begin();
    T* to = result.begin();
    for (RecordRun& run : change.runs) {
        switch (run.kind) {
        case RunKind::Kept:
            to = std::copy(from, from + run.count, to);
            if (renumbered) {
                std::for_each(to - run.count, to, renumber);
            }
            from += run.count;
            break;
        case RunKind::Replaced:
            displaced.insert(displaced.end(), from, from + run.count);
            from += run.count;
            to = std::copy(held, held + run.count, to);
            held += run.count;
            break;
        case RunKind::OnlyHere:
            displaced.insert(displaced.end(), from, from + run.count);
            from += run.count;
            run.kind = RunKind::OnlyThere;
            break;
        case RunKind::OnlyThere:
            to = std::copy(held, held + run.count, to);
            held += run.count;
            run.kind = RunKind::OnlyHere;
            break;
        }
    }
    change.held = std::move(displaced);
    array = std::move(result);
}

DesignScalars ScalarsOf(const Design& design) {
    return {design.PolygonCount, design.PolygonShown, design.MuscleRate, design.LinkStiffness};
}

bool SameScalars(const DesignScalars& a, const DesignScalars& b) {
    return a.PolygonCount == b.PolygonCount && a.PolygonShown == b.PolygonShown &&
           SameBits(a.MuscleRate, b.MuscleRate) && SameBits(a.LinkStiffness, b.LinkStiffness);
}

void SetScalars(Design& design, const DesignScalars& scalars) {
    design.PolygonCount = scalars.PolygonCount;
    design.PolygonShown = scalars.PolygonShown;
    design.MuscleRate = scalars.MuscleRate;
    design.LinkStiffness = scalars.LinkStiffness;
}

// The records a side has: every run but the other side's own.
int SideCount(const std::vector<RecordRun>& runs, RunKind otherSidesOwn) {
    std::size_t count = 0;
    for (const RecordRun& run : runs) {
        count += run.kind == otherSidesOwn ? 0 : run.count;
    }
    return static_cast<int>(count);
}

template <typename T> std::size_t HeldBytes(const ArrayChange<T>& change) {
    return sizeof(RecordRun) * change.runs.capacity() + sizeof(T) * change.held.capacity();
}

} // namespace

DesignChange DesignChange::Between(const Design& here, const Design& there) {
    DesignChange change;
    change.hereScalars_ = ScalarsOf(here);
    change.thereScalars_ = ScalarsOf(there);
    change.cornersDiffer_ = here.PolygonVertices != there.PolygonVertices;
    if (change.cornersDiffer_) {
        change.corners_ = there.PolygonVertices;
    }

    const ScenePoint* herePoints = here.Points.begin();
    const ScenePoint* therePoints = there.Points.begin();
    const int n = here.Points.count();
    const int m = there.Points.count();
    std::vector<RecordRun>& pointRuns = change.points_.runs;
    pointRuns = Align(
        n, m, [&](int i, int j) { return SamePoint(herePoints[i], therePoints[j]); },
        [&](int i, int j, int limit) {
            return KeptRunByBytes(herePoints + i, therePoints + j, limit, SamePoint);
        });
    LimitToWhole<ScenePoint>(pointRuns, n, m);
    change.points_.held = HeldRecords(pointRuns, there.Points);

    const PointMaps maps = MapsOf(pointRuns, n, m);
    const SceneLink* hereLinks = here.Links.begin();
    const SceneLink* thereLinks = there.Links.begin();
    const auto sameLink = [&](const SceneLink& a, const SceneLink& b) {
        if (maps.identity) {
            return SameLink(a, b);
        }
        return SameLinkBesideEnds(a, b) && b.P1 == Mapped(maps.hereToThere, a.P1) &&
               b.P2 == Mapped(maps.hereToThere, a.P2) && a.P1 == Mapped(maps.thereToHere, b.P1) &&
               a.P2 == Mapped(maps.thereToHere, b.P2);
    };
    const int linksHere = here.Links.count();
    const int linksThere = there.Links.count();
    std::vector<RecordRun>& linkRuns = change.links_.runs;
    linkRuns = Align(
        linksHere, linksThere, [&](int i, int j) { return sameLink(hereLinks[i], thereLinks[j]); },
        [&](int i, int j, int limit) {
            if (maps.identity) {
                return KeptRunByBytes(hereLinks + i, thereLinks + j, limit, SameLink);
            }
            int k = 0;
            while (k < limit && sameLink(hereLinks[i + k], thereLinks[j + k])) {
                ++k;
            }
            return k;
        });
    LimitToWhole<SceneLink>(linkRuns, linksHere, linksThere);
    change.links_.held = HeldRecords(linkRuns, there.Links);

    const auto onlyKept = [](const std::vector<RecordRun>& runs) {
        return runs.size() <= 1 && (runs.empty() || runs.front().kind == RunKind::Kept);
    };
    change.empty_ = onlyKept(pointRuns) && onlyKept(linkRuns) && !change.cornersDiffer_ &&
                    SameScalars(change.hereScalars_, change.thereScalars_);
    return change;
}

void DesignChange::Apply(Design& design) {
    // A change applies only to its own here: one made elsewhere would scramble the records.
    assert(design.Points.count() == SideCount(points_.runs, RunKind::OnlyThere));
    assert(design.Links.count() == SideCount(links_.runs, RunKind::OnlyThere));
    const PointMaps maps =
        MapsOf(points_.runs, design.Points.count(), SideCount(points_.runs, RunKind::OnlyHere));
    ApplyArray(design.Points, points_, false, [](ScenePoint&) {});
    ApplyArray(design.Links, links_, !maps.identity, [&](SceneLink& link) {
        link.P1 = static_cast<std::int16_t>(Mapped(maps.hereToThere, link.P1));
        link.P2 = static_cast<std::int16_t>(Mapped(maps.hereToThere, link.P2));
    });
    if (cornersDiffer_) {
        std::swap(design.PolygonVertices, corners_);
    }
    SetScalars(design, thereScalars_);
    std::swap(hereScalars_, thereScalars_);
}

std::size_t DesignChange::Bytes() const {
    return sizeof(DesignChange) + HeldBytes(points_) + HeldBytes(links_) +
           sizeof(std::int32_t) * corners_.capacity();
}
