#include "DesignHistory.h"

#include "SameRecords.h"

#include <algorithm>
#include <utility>

namespace {

template <typename T, typename Same>
bool SameRecords(const IndexedArray<T>& a, const IndexedArray<T>& b, Same same) {
    if (a.count() != b.count()) {
        return false;
    }
    const T* other = b.begin();
    for (const T& record : a) {
        if (!same(record, *other++)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool SameDesign(const Design& a, const Design& b) {
    // The scalars and sizes first, so that most differences cost nothing.
    return a.PolygonCount == b.PolygonCount && a.PolygonShown == b.PolygonShown &&
           SameBits(a.MuscleRate, b.MuscleRate) && SameBits(a.LinkStiffness, b.LinkStiffness) &&
           a.Points.count() == b.Points.count() && a.Links.count() == b.Links.count() &&
           a.PolygonVertices == b.PolygonVertices && SameRecords(a.Points, b.Points, SamePoint) &&
           SameRecords(a.Links, b.Links, SameLink);
}

bool SameSnapshot(const DesignSnapshot& a, const DesignSnapshot& b) {
    return a.filePath == b.filePath && a.caption == b.caption && SameDesign(a.design, b.design);
}

std::size_t SnapshotBytes(const DesignSnapshot& snapshot) {
    const Design& design = snapshot.design;
    return sizeof(DesignSnapshot) +
           sizeof(ScenePoint) * static_cast<std::size_t>(design.Points.count()) +
           sizeof(SceneLink) * static_cast<std::size_t>(design.Links.count()) +
           sizeof(std::int32_t) * design.PolygonVertices.size() + snapshot.filePath.size() +
           snapshot.caption.size();
}

DesignHistory::DesignHistory(std::size_t maxSteps, std::size_t maxBytes)
    : maxSteps_(maxSteps < 1 ? 1 : maxSteps), maxBytes_(maxBytes) {}

std::size_t DesignHistory::StepBytes(const Step& step) {
    return sizeof(Step) - sizeof(DesignChange) + step.change.Bytes() + step.before.filePath.size() +
           step.before.caption.size() + step.after.filePath.size() + step.after.caption.size() +
           sizeof(TunedLink) * step.lead.capacity();
}

void DesignHistory::Cross(std::size_t index, Design& design) {
    Step& step = steps_[index];
    bytes_ -= StepBytes(step);
    step.change.Apply(design);
    bytes_ += StepBytes(step);
}

void DesignHistory::FollowTuning(const Design& after, const Step& step, bool leadKnown) {
    // Nothing changed outside steps, and every link kept its index: only the links the step
    // changed can have another tuning.
    const std::vector<RecordRun>& runs = step.change.LinkRuns();
    const bool inPlace = std::none_of(runs.begin(), runs.end(), [](const RecordRun& run) {
        return run.kind == RunKind::OnlyHere || run.kind == RunKind::OnlyThere;
    });
    if (!leadKnown || !step.lead.empty() || !inPlace ||
        tuning_.size() != static_cast<std::size_t>(after.Links.count())) {
        ReadTuning(after, tuning_);
        return;
    }
    int first = 0;
    for (const RecordRun& run : runs) {
        if (run.kind == RunKind::Replaced) {
            UpdateTuning(tuning_, after, first, static_cast<int>(run.count));
        }
        first += static_cast<int>(run.count);
    }
}

void DesignHistory::DropRedo() {
    while (steps_.size() > position_) {
        bytes_ -= StepBytes(steps_.back());
        steps_.pop_back();
    }
    // The positions past this one now name states that never existed.
    if (clean_ && *clean_ > base_ + position_) {
        clean_.reset();
    }
}

void DesignHistory::DropOldest() {
    bytes_ -= StepBytes(steps_.front());
    steps_.pop_front();
    // Nothing can be undone past the first step, so what led to it is of no more use.
    if (!steps_.empty() && !steps_.front().lead.empty()) {
        bytes_ -= StepBytes(steps_.front());
        steps_.front().lead = std::vector<TunedLink>();
        bytes_ += StepBytes(steps_.front());
    }
    ++base_;
    --position_;
}

bool DesignHistory::Record(const Design& before, const DesignLabels& beforeLabels,
                           const Design& after, const DesignLabels& afterLabels) {
    // The step lies behind the position, so its change leads from after back to before.
    DesignChange change = DesignChange::Between(after, before);
    if (change.Empty() && beforeLabels == afterLabels) {
        return false;
    }
    // The position's design, when undo reached it, is the next step's before; its last step's
    // after, which the new step follows, differs from it by that step's lead.
    if (onUndoSide_ && position_ < steps_.size()) {
        SwapTuning(tuning_, steps_[position_].lead);
    }
    DropRedo();
    std::vector<TunedLink> lead;
    // At the start the tuning before is not known, and nothing can be undone past it anyway.
    const bool leadKnown = position_ > 0;
    if (leadKnown) {
        lead = TuningDifference(before, tuning_);
    }
    steps_.push_back(Step{std::move(change), beforeLabels, afterLabels, std::move(lead)});
    bytes_ += StepBytes(steps_.back());
    position_ = steps_.size();
    FollowTuning(after, steps_.back(), leadKnown);
    onUndoSide_ = false;
    // The latest step is never dropped, even when it alone exceeds the byte budget: the change
    // just made must stay undoable.
    while (steps_.size() > 1 && (steps_.size() > maxSteps_ || MemoryBytes() > maxBytes_)) {
        DropOldest();
    }
    return true;
}

bool DesignHistory::Record(const DesignSnapshot& before, const DesignSnapshot& after) {
    return Record(before.design, {before.filePath, before.caption}, after.design,
                  {after.filePath, after.caption});
}

bool DesignHistory::Undo(Design& design, DesignLabels& labels) {
    if (!CanUndo()) {
        return false;
    }
    // What changed outside steps goes, as it went with a whole snapshot.
    PutTuning(design, tuning_);
    if (onUndoSide_ && position_ < steps_.size()) {
        SwapTuning(design, steps_[position_].lead);
    }
    --position_;
    Cross(position_, design);
    labels = steps_[position_].before;
    ReadTuning(design, tuning_);
    onUndoSide_ = true;
    return true;
}

bool DesignHistory::Redo(Design& design, DesignLabels& labels) {
    if (!CanRedo()) {
        return false;
    }
    PutTuning(design, tuning_);
    if (!onUndoSide_) {
        SwapTuning(design, steps_[position_].lead);
    }
    Cross(position_, design);
    labels = steps_[position_].after;
    ++position_;
    ReadTuning(design, tuning_);
    onUndoSide_ = false;
    return true;
}

void DesignHistory::Clear() {
    const bool clean = IsClean();
    steps_.clear();
    bytes_ = 0;
    base_ += position_;
    position_ = 0;
    tuning_ = std::vector<LinkTuning>();
    onUndoSide_ = false;
    if (clean) {
        clean_ = base_;
    } else {
        clean_.reset();
    }
}

void DesignHistory::MarkClean() {
    clean_ = base_ + position_;
}
