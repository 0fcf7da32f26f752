/*
 * Turns a rectangle of an image into palette indices, one byte per pixel, row by row. IndexPixels
 * first tries IndexPixelsExactly, which builds the palette in order of first appearance and gives
 * up at the first colour that no longer fits. Quantised then starts over from the image: the most
 * frequent colours become the palette, and each other colour takes the index of its nearest
 * palette entry.
 */
#include "FramePalette.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <unordered_map>

namespace {

// Colour to palette index for up to 256 colours: open addressing in twice as many slots, so a
// lookup seldom probes more than once.
class SmallColorTable {
  public:
    SmallColorTable() { slots_.fill(kEmpty); }

    // The colour's index, adding it when it is new; -1 when 256 colours are already there.
    int IndexOf(std::uint32_t color, std::vector<std::uint32_t>& palette) {
        std::size_t slot = Hash(color);
        // The palette must be the same vector on each call, since the slots hold positions in it.
        // The search ends because at most half the slots are ever filled, and colours already
        // present are still found when the palette is full.
        while (slots_[slot] != kEmpty) {
            if (palette[slots_[slot]] == color) {
                return slots_[slot];
            }
            slot = (slot + 1) & (kSlots - 1);
        }
        if (palette.size() == kMaxPaletteColors) {
            return -1;
        }
        slots_[slot] = static_cast<std::int16_t>(palette.size());
        palette.push_back(color);
        return slots_[slot];
    }

  private:
    static constexpr std::size_t kSlots = 2 * kMaxPaletteColors;
    static constexpr std::int16_t kEmpty = -1;
    static std::size_t Hash(std::uint32_t color) {
        // The product wraps at 32 bits, and its top 9 bits give a slot from 0 to 511.
        return (color * 2654435761u) >> (32 - 9); // 9 bits: kSlots
    }
    std::array<std::int16_t, kSlots> slots_;
};

// Compares the three low bytes and ignores the top one: 0xFF102030 and 0xFF132034 give 3 * 3 + 4 *
// 4 = 25.
int SquaredDistance(std::uint32_t a, std::uint32_t b) {
    int sum = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        sum += d * d;
    }
    return sum;
}

IndexedPixels Quantised(const std::uint32_t* image, int stride, PixelRect rect) {
    std::unordered_map<std::uint32_t, std::uint32_t> counts; // colour to pixels, then to index
    for (int y = 0; y < rect.height; ++y) {
        const std::uint32_t* row = image + static_cast<std::size_t>(rect.top + y) * stride;
        for (int x = rect.left; x < rect.left + rect.width; ++x) {
            ++counts[row[x]];
        }
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> byCount(counts.begin(), counts.end());
    std::sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) {
        // Equal counts are ordered by colour value, so the palette does not depend on the map's
        // iteration order.
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    IndexedPixels result;
    result.exact = false;
    for (std::size_t i = 0; i < byCount.size(); ++i) {
        const std::uint32_t color = byCount[i].first;
        if (i < kMaxPaletteColors) {
            result.palette.push_back(color);
            // The count is no longer needed, as byCount holds a copy, so the entry now stores the
            // index.
            counts[color] = static_cast<std::uint32_t>(i);
            continue;
        }
        int best = 0;
        int bestDistance = SquaredDistance(color, result.palette[0]);
        // The palette is full by the time a colour gets here. On a tie the strict comparison keeps
        // the lower index, whose colour is at least as frequent.
        for (int k = 1; k < kMaxPaletteColors && bestDistance > 0; ++k) {
            const int distance = SquaredDistance(color, result.palette[k]);
            if (distance < bestDistance) {
                best = k;
                bestDistance = distance;
            }
        }
        counts[color] = static_cast<std::uint32_t>(best);
    }
    result.indices.resize(static_cast<std::size_t>(rect.width) * rect.height);
    std::uint8_t* out = result.indices.data();
    for (int y = 0; y < rect.height; ++y) {
        const std::uint32_t* row = image + static_cast<std::size_t>(rect.top + y) * stride;
        for (int x = rect.left; x < rect.left + rect.width; ++x) {
            *out++ = static_cast<std::uint8_t>(counts.find(row[x])->second);
        }
    }
    return result;
}

} // namespace

std::optional<IndexedPixels> IndexPixelsExactly(const std::uint32_t* image, int stride,
                                                PixelRect rect) {
    IndexedPixels result;
    // An empty rectangle counts as a success with no indices, so IndexPixels does not go on to
    // Quantised.
    if (rect.Empty()) {
        return result;
    }
    result.indices.resize(static_cast<std::size_t>(rect.width) * rect.height);
    SmallColorTable table;
    std::uint8_t* out = result.indices.data();
    // Frames are long runs of one colour, so most pixels repeat the one before.
    std::uint32_t last = image[static_cast<std::size_t>(rect.top) * stride + rect.left];
    int lastIndex = table.IndexOf(last, result.palette);
    constexpr int kBlock = 16;
    for (int y = 0; y < rect.height; ++y) {
        const std::uint32_t* row = image + static_cast<std::size_t>(rect.top + y) * stride;
        const int end = rect.left + rect.width;
        for (int x = rect.left; x < end;) {
            // A block of pixels all like the last one is checked in one go, which the compiler
            // turns into vector compares.
            if (end - x >= kBlock) {
                std::uint32_t differs = 0;
                for (int k = 0; k < kBlock; ++k) {
                    differs |= row[x + k] ^ last;
                }
                if (differs == 0) {
                    std::memset(out, lastIndex, kBlock);
                    out += kBlock;
                    x += kBlock;
                    continue;
                }
            }
            // A mixed block is walked pixel by pixel, then the block test is tried again. In a row
            // of 40 pixels all equal to last, two blocks are filled at once and the final 8 go
            // through here.
            const int stop = std::min(end, x + kBlock);
            for (; x < stop; ++x) {
                if (row[x] != last) {
                    last = row[x];
                    lastIndex = table.IndexOf(last, result.palette);
                    if (lastIndex < 0) {
                        return std::nullopt;
                    }
                }
                *out++ = static_cast<std::uint8_t>(lastIndex);
            }
        }
    }
    return result;
}

IndexedPixels IndexPixels(const std::uint32_t* image, int stride, PixelRect rect) {
    std::optional<IndexedPixels> exact = IndexPixelsExactly(image, stride, rect);
    return exact ? std::move(*exact) : Quantised(image, stride, rect);
}
