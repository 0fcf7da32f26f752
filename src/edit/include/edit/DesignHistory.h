#pragma once

// The undo history of the design behind the window's "Отменить" and "Повторить". The window keeps
// a copy of the design before every event that may change it and hands the history that copy
// and the design after; when they differ, the history records the change between them as one
// step. Undo and Redo turn the window's design back and forth in place. Plain data and no Qt, so
// that every rule is testable here.

#include "DesignChange.h"
#include "LinkTuning.h"
#include "scene/Scene.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

// What travels with the design through New, Load and Save As: the current file's path and the
// window caption. Undo and Redo bring them back along with the design.
struct DesignLabels {
    std::string filePath;
    std::string caption;
    bool operator==(const DesignLabels&) const = default;
};

// A design with its labels, as the window copies it before an event: exactly as it was, record
// for record (dead records, the order compaction left and the simulation fields included), so
// that saving after an undo writes the very bytes a save before the change wrote.
struct DesignSnapshot {
    Design design;
    std::string filePath;
    std::string caption;
};

// Whether two designs are identical: the same array sizes, every field of every point and link
// record at indices 0 and up (floats compared by their bits, so -0.0 differs from 0.0 and a NaN
// equals a NaN with the same bits), the same polygon corners and count, PolygonShown, MuscleRate
// and LinkStiffness. The spare record at index -1 is left out: no loop visits it and no file
// stores it. Linear in points + links + corners, with no allocation, and returns at the first
// difference.
bool SameDesign(const Design& a, const Design& b);

// SameDesign for the designs and equal file paths and captions.
bool SameSnapshot(const DesignSnapshot& a, const DesignSnapshot& b);

// The memory a whole snapshot takes: the size of a point record times the number of points, the
// same for links, the corners, the two strings and the snapshot itself. What a step costs at
// most, about, for a design replaced by another of that size.
std::size_t SnapshotBytes(const DesignSnapshot& snapshot);

// The default bounds. A step costs what its edit touched: a one-point edit some hundreds of bytes
// (a point with its links deleted some tens of bytes per link), whatever the design's size, so the
// budget holds all 500 steps of such edits even on the largest design a file may hold. Steps that
// replace the whole design (New, Load) hold the design they replaced.
inline constexpr std::size_t kDefaultHistorySteps = 500;
inline constexpr std::size_t kDefaultHistoryBytes = std::size_t{256} << 20;

// A linear undo history of steps and a position in it: the steps before the position can be
// undone, those after it redone. Each step is the change between the designs on either side of
// it (DesignChange) and both sides' labels. The design at the position is the caller's own: the
// history holds no copy of it, and Undo and Redo change it in place, so it must be the design
// the history left there, but for what changes outside steps: the rates, and the links' rest
// lengths and stiffnesses (LinkTuning), which the history keeps as the position's design holds
// them. As a whole snapshot would, undo and redo drop such changes; a step recorded after them
// keeps them beside it, so that undoing it gives back the design they left, and undoing further
// or redoing the design before them.
//
// The history is bounded by a number of steps and by a byte budget that counts what each step
// holds (StepBytes) and the links' tuning; when Record exceeds either, the oldest steps are
// dropped. Undo and Redo move records between the design and the step, so a step may grow or
// shrink then; the budget is applied at the next Record, which first drops the undone steps.
//
// It also keeps a clean marker, the position at which the design was last saved (or started), so
// that the window knows whether anything is unsaved for the recovery file and for Exit.
class DesignHistory {
  public:
    // An empty history at a clean position. `maxSteps` below 1 counts as 1 and `maxBytes` may be
    // anything: the latest step is kept whatever its size.
    explicit DesignHistory(std::size_t maxSteps = kDefaultHistorySteps,
                           std::size_t maxBytes = kDefaultHistoryBytes);

    // Records the change from `before` to `after`, which is the design now in place, as one step
    // at the position, when the two differ (SameDesign, or other labels); false, changing
    // nothing, when they do not. Drops the steps that could be redone (a new change after an
    // undo ends that branch, and a clean marker on it can never be reached again), appends the
    // step and moves past it. Then drops the oldest steps while there are more than the step
    // bound or they hold more than the byte budget. A single step larger than the whole budget
    // still stays, as the only one: the latest change must always be undoable. One pass over
    // both designs; the step holds before's records where the two differ.
    bool Record(const Design& before, const DesignLabels& beforeLabels, const Design& after,
                const DesignLabels& afterLabels);
    bool Record(const DesignSnapshot& before, const DesignSnapshot& after);

    // Whether there is a step before the position to undo.
    bool CanUndo() const { return position_ > 0; }

    // Whether there is an undone step after the position to redo.
    bool CanRedo() const { return position_ < steps_.size(); }

    // Moves back over one step, turning `design` (the one at the position) into the design
    // before it and setting `labels` to that design's; false, changing nothing, when nothing can
    // be undone.
    bool Undo(Design& design, DesignLabels& labels);

    // Moves forward over one undone step, turning `design` into the one the change left and
    // setting `labels` to its; false, changing nothing, when nothing can be redone.
    bool Redo(Design& design, DesignLabels& labels);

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

    // The memory the held steps take, as StepBytes counts it, and the links' tuning.
    std::size_t MemoryBytes() const { return bytes_ + sizeof(LinkTuning) * tuning_.capacity(); }

  private:
    struct Step {
        // Leads from the design at the position's side of the step to the other side.
        DesignChange change;
        DesignLabels before;
        DesignLabels after;
        // What changed outside steps between the previous step's design after and this one's
        // before: their links' tuning on the other side from the position's design.
        std::vector<TunedLink> lead;
    };

    // What a step holds: itself, the change's runs and records, the labels' text.
    static std::size_t StepBytes(const Step& step);
    // Brings the links' tuning from the design before the latest step `step` to `after`;
    // `leadKnown` when the tuning held was that of the position the step follows.
    void FollowTuning(const Design& after, const Step& step, bool leadKnown);
    // Applies step `index`'s change to `design`, keeping the byte count.
    void Cross(std::size_t index, Design& design);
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
    // The links' tuning in the design at the position, and whether that design is the next
    // step's before (reached by undo) rather than the last one's after: the two differ by the
    // next step's lead.
    std::vector<LinkTuning> tuning_;
    bool onUndoSide_ = false;
};
