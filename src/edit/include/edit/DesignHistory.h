#pragma once

// The undo history of the design behind the window's "Отменить" and "Повторить". The window takes
// a snapshot before and after every event that may change the design, asks SameDesign whether it
// did, and records the pair as one step when it did. Undo hands back the step's earlier snapshot,
// Redo its later one; the window copies it into the scene. Plain data and no Qt, so that every
// rule is testable here.

#include "scene/Scene.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

// What one undo step brings back: the design exactly as it was, record for record (dead records,
// the order compaction left and the simulation fields included), so that saving after an undo
// writes the very bytes a save before the change wrote, plus the current file's path and the
// window caption, which New and Load change along with the design.
struct DesignSnapshot {
    Design design;
    std::string filePath;
    std::string caption;
};

// Whether two designs are identical: the same array sizes, every field of every point and link
// record at indices 0 and up (floats compared by their bits, so -0.0 differs from 0.0 and a NaN
// equals a NaN with the same bits), the same polygon corners and count, PolygonShown, MuscleRate
// and LinkStiffness. The spare record at index -1 is left out: no loop visits it and no file
// stores it. The window uses this to tell an event that changed the design from one that did not
// (a click that changed nothing is no step). Linear in points + links + corners, with no
// allocation, and returns at the first difference.
bool SameDesign(const Design& a, const Design& b);

// SameDesign for the designs and equal file paths and captions.
bool SameSnapshot(const DesignSnapshot& a, const DesignSnapshot& b);

// The memory a snapshot is counted at against the history's byte budget: the size of a point
// record times the number of points, the same for links, the corners, the two strings and the
// snapshot itself. Constant time, so that the history can keep its total up to date cheaply.
std::size_t SnapshotBytes(const DesignSnapshot& snapshot);

// The default bounds. The budget holds all 500 steps of designs up to about 500 KB (some 10000
// points and 2000 links; the start-up block is about 6 KB) and 200 steps of designs up to about
// 1.3 MB (some 25000 points and 5000 links).
inline constexpr std::size_t kDefaultHistorySteps = 500;
inline constexpr std::size_t kDefaultHistoryBytes = std::size_t{256} << 20;

// A linear undo history of (before, after) snapshot pairs and a position in it: the steps before
// the position can be undone, those after it redone. Snapshots are held through shared pointers,
// and a step whose `before` is identical to the previous step's `after` (the usual case, one event
// after another) shares that snapshot, so the history costs about one design per step.
//
// The history is bounded by a number of steps and by a byte budget that counts each distinct
// snapshot once (SnapshotBytes); when Record exceeds either, the oldest steps are dropped.
//
// It also keeps a clean marker, the position at which the design was last saved (or started), so
// that the window knows whether anything is unsaved for the recovery file and for Exit.
class DesignHistory {
  public:
    // An empty history at a clean position. `maxSteps` below 1 counts as 1 and `maxBytes` may be
    // anything: the latest step is kept whatever its size.
    explicit DesignHistory(std::size_t maxSteps = kDefaultHistorySteps,
                           std::size_t maxBytes = kDefaultHistoryBytes);

    // Records a change from `before` to `after` as one step at the position: drops the steps that
    // could be redone (a new change after an undo ends that branch, and a clean marker on it can
    // never be reached again), appends the step and moves past it. `before` shares the previous
    // step's `after` when the two are identical (SameSnapshot), and `after` shares `before` when
    // those are, so that consecutive steps hold each design once. Then drops the oldest steps
    // while there are more than the step bound or their distinct snapshots exceed the byte
    // budget. A single step larger than the whole budget still stays, as the only one: the latest
    // change must always be undoable. The window records only what changed something; a step with
    // equal snapshots is kept all the same (it costs one snapshot).
    void Record(DesignSnapshot before, DesignSnapshot after);

    // Whether there is a step before the position to undo.
    bool CanUndo() const { return position_ > 0; }

    // Whether there is an undone step after the position to redo.
    bool CanRedo() const { return position_ < steps_.size(); }

    // Moves back over one step and returns its `before` snapshot, which the window puts back in
    // place of its design, path and caption; none, changing nothing, when nothing can be undone.
    // The snapshot stays valid for as long as the caller holds the pointer.
    std::shared_ptr<const DesignSnapshot> Undo();

    // Moves forward over one undone step and returns its `after` snapshot, the state the change
    // left; none, changing nothing, when nothing can be redone.
    std::shared_ptr<const DesignSnapshot> Redo();

    // Forgets every step, for when the window starts over. The position stays clean if it was,
    // and an earlier clean marker can no longer be reached.
    void Clear();

    // Remembers the position as the saved one, after a successful save or load.
    void MarkClean();

    // Whether the position is the one MarkClean last remembered (or the start, before any
    // MarkClean): true again after undoing or redoing back to it, and never again once that
    // position was dropped by the bound, by Clear or by a Record after undo.
    bool IsClean() const { return clean_ && *clean_ == base_ + position_; }

    // The number of steps held, undoable and redoable together.
    std::size_t StepCount() const { return steps_.size(); }

    // The number of steps that can be undone one after another.
    std::size_t UndoCount() const { return position_; }

    // The memory the held snapshots are counted at, each distinct snapshot once.
    std::size_t MemoryBytes() const { return bytes_; }

  private:
    struct Step {
        std::shared_ptr<const DesignSnapshot> before;
        std::shared_ptr<const DesignSnapshot> after;
    };

    // The bytes of the snapshots step `index` holds that no earlier step holds.
    std::size_t OwnBytes(std::size_t index) const;
    void DropOldest();
    void DropRedo();

    std::size_t maxSteps_;
    std::size_t maxBytes_;
    std::deque<Step> steps_;
    std::size_t position_ = 0; // steps_[0 .. position_) can be undone
    std::size_t bytes_ = 0;
    // Positions counted from the start of the history, so that dropping the oldest steps never
    // moves the clean marker onto another state: base_ is the absolute position of steps_[0].
    std::uint64_t base_ = 0;
    std::optional<std::uint64_t> clean_ = 0;
};
