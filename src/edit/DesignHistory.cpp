#include "DesignHistory.h"

#include <bit>
#include <utility>

namespace {

// Floats compared as their bits: == would take -0.0 for 0.0 and refuse a NaN equal to itself,
// while the file stores bits.
bool SameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Field by field: the records have padding, whose bytes a copy need not keep, so memcmp over
// them could report a difference where none is.
bool SamePoint(const ScenePoint& a, const ScenePoint& b) {
    return SameBits(a.X, b.X) && SameBits(a.PosX, b.PosX) && SameBits(a.VelX, b.VelX) &&
           SameBits(a.GoalX, b.GoalX) && SameBits(a.Y, b.Y) && SameBits(a.PosY, b.PosY) &&
           SameBits(a.VelY, b.VelY) && SameBits(a.GoalY, b.GoalY) && a.Selected == b.Selected &&
           a.GoalCount == b.GoalCount && a.Alive == b.Alive;
}

bool SameLink(const SceneLink& a, const SceneLink& b) {
    return a.P1 == b.P1 && a.P2 == b.P2 && a.IsMuscle == b.IsMuscle &&
           SameBits(a.MusclePhase, b.MusclePhase) && SameBits(a.RestLength, b.RestLength) &&
           SameBits(a.MuscleBias, b.MuscleBias) && SameBits(a.TargetLength, b.TargetLength) &&
           a.Selected == b.Selected && SameBits(a.Stiffness, b.Stiffness) && a.Alive == b.Alive;
}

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

std::size_t DesignHistory::OwnBytes(std::size_t index) const {
    const Step& step = steps_[index];
    std::size_t bytes = 0;
    if (index == 0 || step.before != steps_[index - 1].after) {
        bytes += SnapshotBytes(*step.before);
    }
    if (step.after != step.before) {
        bytes += SnapshotBytes(*step.after);
    }
    return bytes;
}

void DesignHistory::DropRedo() {
    while (steps_.size() > position_) {
        bytes_ -= OwnBytes(steps_.size() - 1);
        steps_.pop_back();
    }
    // The positions past this one now name states that never existed.
    if (clean_ && *clean_ > base_ + position_) {
        clean_.reset();
    }
}

void DesignHistory::DropOldest() {
    // The second step's `before` may be the first step's `after`: it stays held, and counts as
    // the second step's own once the first is gone.
    const std::size_t second = steps_.size() > 1 ? OwnBytes(1) : 0;
    bytes_ -= OwnBytes(0) + second;
    steps_.pop_front();
    if (!steps_.empty()) {
        bytes_ += OwnBytes(0);
    }
    ++base_;
    --position_;
}

void DesignHistory::Record(DesignSnapshot before, DesignSnapshot after) {
    DropRedo();
    std::shared_ptr<const DesignSnapshot> first;
    if (!steps_.empty() && SameSnapshot(before, *steps_.back().after)) {
        first = steps_.back().after;
    } else {
        first = std::make_shared<const DesignSnapshot>(std::move(before));
    }
    std::shared_ptr<const DesignSnapshot> second;
    if (SameSnapshot(after, *first)) {
        second = first;
    } else {
        second = std::make_shared<const DesignSnapshot>(std::move(after));
    }
    steps_.push_back(Step{std::move(first), std::move(second)});
    bytes_ += OwnBytes(steps_.size() - 1);
    position_ = steps_.size();
    // The latest step is never dropped, even when it alone exceeds the byte budget: the change
    // just made must stay undoable.
    while (steps_.size() > 1 && (steps_.size() > maxSteps_ || bytes_ > maxBytes_)) {
        DropOldest();
    }
}

std::shared_ptr<const DesignSnapshot> DesignHistory::Undo() {
    if (!CanUndo()) {
        return nullptr;
    }
    --position_;
    return steps_[position_].before;
}

std::shared_ptr<const DesignSnapshot> DesignHistory::Redo() {
    if (!CanRedo()) {
        return nullptr;
    }
    ++position_;
    return steps_[position_ - 1].after;
}

void DesignHistory::Clear() {
    const bool clean = IsClean();
    steps_.clear();
    bytes_ = 0;
    base_ += position_;
    position_ = 0;
    if (clean) {
        clean_ = base_;
    } else {
        clean_.reset();
    }
}

void DesignHistory::MarkClean() {
    clean_ = base_ + position_;
}
