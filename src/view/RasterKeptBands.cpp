// The painting of a kept layer's records in bands of rows, on the drawing threads when there is
// enough to paint, and of only the damaged tiles of a layer's change.

#include "RasterKeptLayer.h"

#include <algorithm>
#include <cmath>

namespace raster {

namespace {

// Below this many pixels (as the lengths of the kept lines count them) the threads cost more
// than they save: handing the picture from core to core is slow, and a frame's short links
// paint faster on one thread.
constexpr double kParallelPixels = 2e6;
// Threads woken for the picture take much less: the rings of a large design's points, 2,000
// of them, count 800,000.
constexpr double kParallelPixelsWarm = 2e5;
// Bands per thread, so that a band left to a slow thread is a small part of the picture.
constexpr int kBandsPerThread = 1;
constexpr int kDamageBandsPerThread = 3;
// The work of starting a record in a band, counted in pixels.
constexpr double kBandStart = 24;
// The painting of a damage is chosen when the work planned for it, as pixels and a setup per
// record, is below this share of the kept records' pixels: it walks stretches of lines that
// painting everything would not, and plans first.
constexpr double kDamageShare = 0.5;
constexpr double kPlanSetup = 40;
// The longest list of kept records that is made ready for the bands of a full painting: 40 MB
// of setups and rows, and 4 MB for each band's list.
constexpr std::size_t kMostPrepared = std::size_t{1} << 20;

} // namespace

void KeptLayer::PaintBand(int lo, int hi, const TileDamage* damage, Pixel* layer,
                          std::vector<Pixel>* rows, const std::vector<std::uint32_t>& grid,
                          std::vector<std::uint32_t>* reaching) {
    const std::size_t w = static_cast<std::size_t>(width_);
    Pixel* const image = image_.data();
    const auto at = [w](Pixel* pixels, int y) { return pixels + static_cast<std::size_t>(y) * w; };
    // The rows a band paints start as the base, which may be still to be put in.
    const auto start = [&](int from, int to) {
        if (base_.pending) {
            rows->resize(static_cast<std::size_t>(to - from + 1) * w);
            BaseRows(from, to, rows->data(), grid);
        } else {
            rows->assign(at(image, from), at(image, to + 1));
        }
    };
    if (damage == nullptr) {
        if (rows == nullptr) {
            PutBase(grid);
            PaintRows(lo, hi, at(image, lo));
            return;
        }
        start(lo, hi);
        PaintRows(lo, hi, rows->data(), nullptr, reaching);
        std::copy(rows->begin(), rows->end(), at(image, lo));
        if (layer != nullptr) {
            std::copy(rows->begin(), rows->end(), at(layer, lo));
        }
        return;
    }
    // Only the rows of damaged tiles are painted; the band's other rows are the layer's.
    const int shift = TileDamage::kShift;
    int paintLo = hi + 1, paintHi = lo - 1;
    for (int ty = lo >> shift; ty <= hi >> shift; ++ty) {
        if (!damage->Clean(0, width_ - 1, ty << shift, (ty << shift) + (1 << shift) - 1)) {
            paintLo = std::min(paintLo, std::max(lo, ty << shift));
            paintHi = std::max(paintHi, std::min(hi, (ty << shift) + (1 << shift) - 1));
        }
    }
    for (int y = lo; y <= hi; ++y) {
        if (y < paintLo || y > paintHi) {
            std::copy(at(layer, y), at(layer, y + 1), at(image, y));
        }
    }
    if (paintLo > paintHi) {
        return;
    }
    // The rows start as the base (the image holds nothing else yet), and then take each tile
    // from the painting where it is damaged and from the layer where it is not.
    start(paintLo, paintHi);
    PaintRows(paintLo, paintHi, rows->data(), damage);
    for (int y = paintLo; y <= paintHi; ++y) {
        const Pixel* painted = rows->data() + static_cast<std::size_t>(y - paintLo) * w;
        Pixel* const out = at(image, y);
        Pixel* const kept = at(layer, y);
        const int ty = y >> shift;
        for (int tx = 0; tx < damage->TilesX();) {
            const bool dirty = damage->TileDirty(tx, ty);
            int end = tx + 1;
            while (end < damage->TilesX() && damage->TileDirty(end, ty) == dirty) {
                ++end;
            }
            const int xs = tx << shift, xe = std::min(end << shift, width_);
            if (dirty) {
                std::copy(painted + xs, painted + xe, out + xs);
                std::copy(painted + xs, painted + xe, kept + xs);
            } else {
                std::copy(kept + xs, kept + xe, out + xs);
            }
            tx = end;
        }
    }
}

void KeptLayer::BalanceBands(int lo, int hi, int bands) {
    const std::size_t h = static_cast<std::size_t>(height_);
    bands_.rowWork.assign(h + 1, 0.0);
    bands_.rowEntering.assign(h + 1, 0.0);
    CountRowWork(0, kept_.size(), bands_.rowWork.data(), bands_.rowEntering.data());
    CutBands(lo, hi, bands);
}

void KeptLayer::CountRowWork(std::size_t begin, std::size_t end, double* work,
                             double* entering) const {
    // Bands of about equal work: each call counts, spread over its rows, as its pixels and a
    // setup per row it reaches in a band, and a start in each band it reaches: at its first row
    // and at the first row of every later band. Finding where a line enters a band costs about
    // as much as a few dozen of its pixels, and the middle rows, which most lines cross, would
    // otherwise go to bands that take longer than the others. `entering` counts the records
    // that reach a row from above it.
    for (std::size_t n = begin; n < end; ++n) {
        const KeptRecord& k = kept_[n];
        const int top = std::clamp(k.Top(), 0, height_),
                  bottom = std::clamp(k.Bottom(), -1, height_ - 1);
        if (top > bottom) {
            continue;
        }
        const double rows = bottom - top + 1;
        const double wide = k.kind == KeptRecord::ThinLine
                                ? std::abs(static_cast<double>(k.x1) - k.x0) / rows
                                : static_cast<double>(k.reach);
        const std::size_t t = static_cast<std::size_t>(top), b = static_cast<std::size_t>(bottom);
        work[t] += 1 + wide + kBandStart;
        work[t + 1] -= kBandStart;
        work[b + 1] -= 1 + wide;
        entering[t + 1] += 1;
        entering[b + 1] -= 1;
    }
}

void KeptLayer::CutBands(int lo, int hi, int bands) {
    const std::size_t h = static_cast<std::size_t>(height_);
    std::vector<double>& work = bands_.rowWork;
    std::vector<double>& entering = bands_.rowEntering;
    double total = 0, reaching = 0;
    for (std::size_t y = 0; y < h; ++y) {
        total += work[y];
        work[y] = total; // now the work of row y
        reaching += entering[y];
        entering[y] = reaching * kBandStart; // and the starts of a band that begins at row y
    }
    // The bands cut by the work of their rows alone, and then again with the starts at the
    // first rows of those cuts added to the whole.
    std::vector<int>& firstRows = bands_.bandRows;
    double all = entering[static_cast<std::size_t>(lo)];
    for (int y = lo; y <= hi; ++y) {
        all += work[static_cast<std::size_t>(y)];
    }
    const auto cut = [&](double whole) {
        firstRows.assign(1, lo);
        double sum = entering[static_cast<std::size_t>(lo)], starts = 0;
        for (int y = lo; y <= hi && static_cast<int>(firstRows.size()) < bands; ++y) {
            sum += work[static_cast<std::size_t>(y)];
            if (sum * bands >= whole * static_cast<double>(firstRows.size()) && y < hi) {
                firstRows.push_back(y + 1);
                sum += entering[static_cast<std::size_t>(y) + 1];
                starts += entering[static_cast<std::size_t>(y) + 1];
            }
        }
        firstRows.push_back(hi + 1);
        return starts;
    };
    cut(all + cut(all));
}

double KeptLayer::PlannedWork(std::size_t begin, std::size_t end,
                              std::vector<std::uint32_t>& list) const {
    double work = 0;
    list.clear();
    for (std::size_t n = begin; n < end; ++n) {
        const Plan plan = bands_.plans[n];
        if (plan.from > plan.to) {
            continue;
        }
        list.push_back(static_cast<std::uint32_t>(n));
        const KeptRecord& k = kept_[n];
        const double rows = plan.to - plan.from + 1.0;
        if (k.kind == KeptRecord::ThinLine) {
            const double along = std::max(std::abs(k.x1 - k.x0), std::abs(k.y1 - k.y0)) + 1.0;
            work += kPlanSetup + along * rows / (std::abs(k.y1 - k.y0) + 1.0);
        } else {
            work += kPlanSetup + rows * (2.0 * k.reach + 1);
        }
    }
    return work;
}

bool KeptLayer::PaintKept(const TileDamage* damage, Pixel* layer,
                          const std::vector<std::uint32_t>& grid) {
    // Every row of the image is written, the base's among them.
    const bool painted = PaintKeptRows(damage, layer, grid);
    base_.pending = false;
    return painted;
}

bool KeptLayer::PaintKeptRows(const TileDamage* damage, Pixel* layer,
                              const std::vector<std::uint32_t>& grid) {
    // With a damage, the rows of its tiles are painted and the others are the layer's; but
    // when the records planned for it would cost about as much as painting everything, as
    // when most lines cross it, everything is painted.
    int lo = 0, hi = height_ - 1;
    if (damage != nullptr) {
        damage->Rows(lo, hi);
        bands_.plans.resize(kept_.size());
    }
    const auto copyLayerRows = [&] {
        const std::size_t w = static_cast<std::size_t>(width_);
        const auto row = [w](Pixel* pixels, int y) {
            return pixels + static_cast<std::size_t>(y) * w;
        };
        std::copy(row(layer, 0), row(layer, std::max(lo, 0)), row(image_.data(), 0));
        std::copy(row(layer, std::max(hi + 1, 0)), row(layer, height_),
                  row(image_.data(), std::max(hi + 1, 0)));
    };
    const double worthDamage = keptPixels_ * kDamageShare;
    if (damage != nullptr && damage->TooDirty()) {
        return PaintKept(nullptr, layer, grid);
    }
    const int threads = DrawThreads();
    const double parallelPixels = workers_.Warm() ? kParallelPixelsWarm : kParallelPixels;
    if (threads <= 1 || keptPixels_ * (hi - lo + 1.0) / height_ < parallelPixels) {
        bands_.bandImages.resize(std::max<std::size_t>(bands_.bandImages.size(), 1));
        if (damage != nullptr) {
            PlanRecords(0, kept_.size(), lo, hi, *damage);
            bands_.plannedLists.resize(1);
            if (PlannedWork(0, kept_.size(), bands_.plannedLists[0]) >= worthDamage) {
                PaintBand(0, height_ - 1, nullptr, nullptr, nullptr, grid);
                return false;
            }
            copyLayerRows();
            if (lo <= hi) {
                PaintBand(lo, hi, damage, layer, &bands_.bandImages[0], grid);
            }
            return true;
        }
        PaintBand(lo, hi, nullptr, nullptr, nullptr, grid);
        return false;
    }
    WorkerPool& team = Team(threads);
    lastOnThreads_ = true;
    // With a damage, a first phase plans the records in pieces of the list, and the member
    // that finishes it chooses, by the work planned, between painting the damage and painting
    // everything, and cuts the bands; bands share no pixel, so whichever thread paints one
    // leaves the same picture.
    const int planPieces = damage != nullptr ? threads * 4 : 0;
    const std::size_t records = kept_.size();
    std::vector<double>& planned = bands_.plannedWork;
    planned.assign(static_cast<std::size_t>(planPieces), 0.0);
    bands_.plannedLists.resize(static_cast<std::size_t>(planPieces));
    const TileDamage* bandDamage = nullptr;
    // Painting everything, the records are made ready for their bands first, in pieces, and
    // each piece counts the work of its records on each row for the cut of the bands, which
    // the member that finishes the pieces makes. Beyond a million records, what that keeps
    // would take more memory than it saves time: they are painted as they are.
    const bool prepared = records <= kMostPrepared;
    const int preparePieces = prepared ? threads * 2 : 0;
    if (prepared) {
        bands_.setups.resize(
            std::max(bands_.setups.size(), records)); // grown only, as a band's list
        bands_.recordRows.resize(std::max(bands_.recordRows.size(), records));
    }
    const std::size_t h = static_cast<std::size_t>(height_);
    if (damage == nullptr && prepared) {
        bands_.pieceRowWork.resize(static_cast<std::size_t>(preparePieces));
    } else if (damage == nullptr) {
        BalanceBands(lo, hi, threads * kBandsPerThread);
    }
    auto count = [&](int phase) {
        if (phase == 0) {
            return damage != nullptr ? planPieces : preparePieces;
        }
        if (phase == 1) {
            if (damage == nullptr) {
                if (!prepared) {
                    return 0;
                }
                bands_.rowWork.assign(h + 1, 0.0);
                bands_.rowEntering.assign(h + 1, 0.0);
                for (const std::vector<double>& piece : bands_.pieceRowWork) {
                    for (std::size_t y = 0; y <= h; ++y) {
                        bands_.rowWork[y] += piece[y];
                        bands_.rowEntering[y] += piece[h + 1 + y];
                    }
                }
                CutBands(lo, hi, threads * kBandsPerThread);
                return 0;
            }
            double work = 0;
            for (const double w : planned) {
                work += w;
            }
            if (work < worthDamage) {
                // The painting of a damage steps short stretches of the lines, which seldom
                // reach two bands: more bands cost little there and leave less to a thread
                // that starts late. They split the damaged rows evenly, so that the workers
                // waiting here are not kept long; the first and the last band copy the rows
                // above and below from the layer.
                bandDamage = damage;
                const int bands = std::min(threads * kDamageBandsPerThread, hi - lo + 1);
                bands_.bandRows.assign(1, 0);
                for (int b = 1; b < bands; ++b) {
                    bands_.bandRows.push_back(
                        lo + static_cast<int>(static_cast<std::int64_t>(hi - lo + 1) * b / bands));
                }
                bands_.bandRows.push_back(height_);
            } else {
                BalanceBands(0, height_ - 1, threads * kBandsPerThread);
            }
            return bandDamage != nullptr ? 0 : preparePieces;
        }
        // Each band is painted in a buffer of its own and copied back: bands of one image
        // painted side by side took a third longer on the machine this was measured on than
        // the same bands in images of their own, and the two copies cost a few hundredths of
        // that.
        bands_.bandImages.resize(bands_.bandRows.size() - 1);
        bands_.bandRecords.resize(bands_.bandRows.size() - 1);
        return static_cast<int>(bands_.bandRows.size()) - 1;
    };
    auto piece = [&](int phase, int k) {
        if ((phase == 0 && damage == nullptr) || phase == 1) {
            const std::size_t begin = records * static_cast<std::size_t>(k) / preparePieces;
            const std::size_t end = records * (static_cast<std::size_t>(k) + 1) / preparePieces;
            PrepareLines(begin, end);
            if (phase == 0) {
                std::vector<double>& rows = bands_.pieceRowWork[static_cast<std::size_t>(k)];
                rows.assign(2 * (h + 1), 0.0);
                CountRowWork(begin, end, rows.data(), rows.data() + h + 1);
            }
            return;
        }
        if (phase == 0) {
            const std::size_t begin = records * static_cast<std::size_t>(k) / planPieces;
            const std::size_t end = records * (static_cast<std::size_t>(k) + 1) / planPieces;
            PlanRecords(begin, end, lo, hi, *damage);
            planned[static_cast<std::size_t>(k)] =
                PlannedWork(begin, end, bands_.plannedLists[static_cast<std::size_t>(k)]);
            return;
        }
        PaintBand(bands_.bandRows[static_cast<std::size_t>(k)],
                  bands_.bandRows[static_cast<std::size_t>(k) + 1] - 1, bandDamage, layer,
                  &bands_.bandImages[static_cast<std::size_t>(k)], grid,
                  bandDamage == nullptr && prepared
                      ? &bands_.bandRecords[static_cast<std::size_t>(k)]
                      : nullptr);
    };
    team.Run(threads, 3, count, piece);
    // The bands copied what they painted to the layer, all of it or its damaged tiles.
    return layer != nullptr;
}

} // namespace raster
