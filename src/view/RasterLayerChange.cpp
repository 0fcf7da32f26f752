// A kept layer painted again only where its drawing changed: the records of the new picture are
// compared with the layer's, the tiles that the records found on one side only reach are
// marked, and only those tiles are painted; every other tile is the layer's.
//
// The pixels are those of painting everything: a pixel's colour is that of the last record
// that covers it, or the base's. In a tile that no differing record reaches, the records that
// cover a pixel are the same on both sides and in the same order, so its colour is the layer's.

#include "RasterKeptLayer.h"

#include <algorithm>

namespace raster {

namespace {

// Records compared before giving up on finding an inserted or removed run.
constexpr std::size_t kLookAhead = 64;

} // namespace

void KeptLayer::MarkRecord(const KeptRecord& k, TileDamage& damage) const {
    const auto span = [&damage](int y, int xs, int xe) { damage.Mark(xs, xe, y, y); };
    switch (k.kind) {
    case KeptRecord::ThinLine:
        // The boxes of the line's stretches of 8 steps cover its pixels; a stretch of 64 is
        // declined so that its box is not marked whole.
        ThinLineRowsSkipping(
            k.x0, k.y0, k.x1, k.y1, k.includeLast, width_, 0, height_ - 1,
            [&damage](std::int64_t xLo, std::int64_t xHi, std::int64_t yLo, std::int64_t yHi) {
                if (xHi - xLo > 16 || yHi - yLo > 16) {
                    return false;
                }
                damage.Mark(xLo, xHi, yLo, yHi);
                return true;
            },
            [](std::size_t) {});
        break;
    case KeptRecord::WideLine: {
        const double c = StrokeCentre(k.reach);
        CapsuleRows(k.x0 + c, k.y0 + c, k.x1 + c, k.y1 + c, k.reach / 2.0, width_, height_, 0,
                    height_ - 1, span);
        break;
    }
    case KeptRecord::Round:
        if (k.FillMask() >= 0) {
            StampRoundMask(masks_[static_cast<std::size_t>(k.FillMask())].mask, k.x0, k.y0, width_,
                           height_, 0, height_ - 1, span);
        }
        StampRoundMask(masks_[static_cast<std::size_t>(k.RingMask())].mask, k.x0, k.y0, width_,
                       height_, 0, height_ - 1, span);
        break;
    }
}

bool KeptLayer::PaintChange(const std::vector<std::uint32_t>& grid) {
    const std::vector<KeptRecord>& before = layer_.records;
    const std::vector<KeptRecord>& after = kept_;
    const std::size_t n = before.size(), m = after.size();
    // Beyond this many differing records, painting them all is about as quick as marking them.
    const std::size_t limit = std::max(n, m) / 8 + 16;
    // The differing records: before's with their index, after's with ~index.
    std::vector<std::size_t>& differing = differing_;
    differing.clear();
    const auto differ = [&](std::size_t index) {
        differing.push_back(index);
        return differing.size() <= limit;
    };
    // The looking ahead is bounded too, to about one more pass over the records: when most of
    // them differ, as when everything moved, each would look the whole way ahead.
    std::size_t looks = std::max(n, m) + kLookAhead * kLookAhead;
    std::size_t i = 0, j = 0;
    while (i < n && j < m) {
        if (before[i] == after[j]) {
            ++i;
            ++j;
            continue;
        }
        // The nearest record that matches again: a run inserted, or a run left out.
        std::size_t inserted = 0, removed = 0, d = 1;
        for (; d <= kLookAhead; ++d) {
            if (j + d < m && before[i] == after[j + d]) {
                inserted = d;
                break;
            }
            if (i + d < n && before[i + d] == after[j]) {
                removed = d;
                break;
            }
        }
        const std::size_t looked = std::min(d, kLookAhead);
        if (looked > looks) {
            return false;
        }
        looks -= looked;
        bool within = true;
        if (inserted > 0) {
            for (std::size_t k = 0; k < inserted && within; ++k) {
                within = differ(~(j + k));
            }
            j += inserted;
        } else if (removed > 0) {
            for (std::size_t k = 0; k < removed && within; ++k) {
                within = differ(i + k);
            }
            i += removed;
        } else {
            within = differ(i++) && differ(~j++);
        }
        if (!within) {
            return false;
        }
    }
    for (; i < n; ++i) {
        if (!differ(i)) {
            return false;
        }
    }
    for (; j < m; ++j) {
        if (!differ(~j)) {
            return false;
        }
    }
    TileDamage& damage = damage_;
    damage.Reset(width_, height_);
    for (const std::size_t index : differing) {
        MarkRecord(index < n ? before[index] : after[~index], damage);
        if (damage.TooDirty()) {
            return false; // everything is painted, and no more need be marked
        }
    }
    damage.Sum();
    // The painting chooses to paint everything when the damage would cost about as much.
    if (!PaintKept(&damage, layer_.pixels.data(), grid)) {
        CopyImage(image_.data(), layer_.pixels.data());
    }
    return true;
}

} // namespace raster
