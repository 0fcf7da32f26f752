#pragma once

// The change between two designs, held as what differs: the runs of records both keep, the
// records one side holds in place of the other's, the records only one side has, and the
// renumbering of link ends that follows from where the points went (compaction closes the gaps
// deleted points leave). An edit of one point holds one point record and a few runs, whatever
// the design's size. One undo step holds one such change.
//
// A change always leads from the design in place ("here") to the other one ("there") and holds
// only there's records. Applying it turns the design into there and the change into the one
// leading back, holding the records it displaced: undo and redo swap records between the design
// and the step, so that the step never copies what the design itself holds.

#include "scene/Scene.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// How the records of one array's two versions line up, walking both from the front.
enum class RunKind : std::uint8_t {
    Kept,      // equal on both sides (link ends renumbered as their points moved)
    Replaced,  // as many on both sides, differing: there's are held
    OnlyHere,  // here's records there lacks
    OnlyThere, // there's records here lacks: held
};

struct RecordRun {
    std::uint32_t count = 0;
    RunKind kind = RunKind::Kept;
};

// One array's side of a change: its runs and there's records of the Replaced and OnlyThere
// runs, in order.
template <typename T> struct ArrayChange {
    std::vector<RecordRun> runs;
    std::vector<T> held;
};

// What a design holds besides its records; small, so a change keeps both sides of it.
struct DesignScalars {
    std::int32_t PolygonCount = 0;
    Bool16 PolygonShown = kFalse;
    float MuscleRate = 0;
    float LinkStiffness = 0;
};

class DesignChange {
  public:
    // The change that leads from `here` to `there`. Linear in the two designs' records, with
    // a bounded look-ahead past records one side lacks; equal runs are compared as bytes first.
    // Whatever the edit was, the change never holds much more than `there` itself: when the
    // runs would, it holds there's arrays whole.
    static DesignChange Between(const Design& here, const Design& there);

    // Whether the two designs are identical (SameDesign): no step needs to be kept.
    bool Empty() const { return empty_; }

    // Turns `design`, which must be this change's here, into its there, record for record, and
    // this change into the one leading back. Proportional to the records that differ when every
    // point and link keeps its index, linear in the design otherwise.
    void Apply(Design& design);

    // How the links of the two sides line up.
    const std::vector<RecordRun>& LinkRuns() const { return links_.runs; }

    // The bytes the change holds: itself, its runs and its records.
    std::size_t Bytes() const;

  private:
    ArrayChange<ScenePoint> points_;
    ArrayChange<SceneLink> links_;
    // The polygon's corners are few: there's are held whole when they differ from here's.
    bool cornersDiffer_ = false;
    std::vector<std::int32_t> corners_;
    DesignScalars hereScalars_;
    DesignScalars thereScalars_;
    bool empty_ = true;
};
