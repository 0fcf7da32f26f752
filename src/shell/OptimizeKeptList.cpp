/*
 * Stores vectors from the search's thread and lists them on the dialog's. Keep only fills kept_
 * under the lock and touches no widget; ListNew later adds the missing rows. Row n always shows
 * kept_[n], so rows must not be sorted or removed singly.
 */
#include "OptimizeKeptList.h"

#include <QLocale>

#include <limits>
#include <utility>

OptimizeKeptList::OptimizeKeptList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void OptimizeKeptList::Keep(int generation, double score, std::vector<double> x) {
    const std::lock_guard<std::mutex> hold(lock_);
    kept_.push_back({generation, score, std::move(x)});
}

void OptimizeKeptList::Forget() {
    clear();
    const std::lock_guard<std::mutex> hold(lock_);
    kept_.clear();
}

void OptimizeKeptList::ListNew() {
    const std::lock_guard<std::mutex> hold(lock_);
    // The row count tells what is already listed: with 3 rows and 5 entries, entries 3 and 4 are
    // added.
    for (std::size_t row = static_cast<std::size_t>(count()); row < kept_.size(); ++row) {
        const Kept& kept = kept_[row];
        addItem(QStringLiteral("%1: %2")
                    .arg(kept.generation)
                    .arg(QLocale().toString(kept.score, 'f', 2)));
    }
}

const std::vector<double>* OptimizeKeptList::Selected() const {
    const int row = currentRow();
    // The current row outlives clearSelection, so the item itself is asked whether it is selected.
    if (row < 0 || currentItem() == nullptr || !currentItem()->isSelected())
        return nullptr;
    // The pointer leads into kept_ and holds only until the next Keep or Forget.
    const std::lock_guard<std::mutex> hold(lock_);
    return static_cast<std::size_t>(row) < kept_.size() ? &kept_[static_cast<std::size_t>(row)].x
                                                        : nullptr;
}

double OptimizeKeptList::Score(int row) const {
    const std::lock_guard<std::mutex> hold(lock_);
    return row >= 0 && static_cast<std::size_t>(row) < kept_.size()
               ? kept_[static_cast<std::size_t>(row)].score
               : std::numeric_limits<double>::quiet_NaN();
}

std::vector<OptimizeKeptList::Kept> OptimizeKeptList::KeptSoFar() const {
    const std::lock_guard<std::mutex> hold(lock_);
    return kept_;
}
