#pragma once

// Byte-level access to the 8-byte slots of a project file. Values are assembled byte by byte,
// so the file is little-endian whatever the host's byte order.

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The first `width` bytes at `p` as a little-endian number.
inline std::uint32_t LittleEndianWord(const std::uint8_t* p, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    }
    return value;
}

// The value of a single slot and of a 16-bit slot starting at `p`.
inline float SlotSingle(const std::uint8_t* p) {
    return std::bit_cast<float>(LittleEndianWord(p, 4));
}
inline std::int16_t SlotInt16(const std::uint8_t* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(LittleEndianWord(p, 2)));
}

// Reads slots from an untrusted image. A read outside the image gives 0 and sets a flag that
// stays set, so a run of reads can be checked once at the end.
class SlotReader {
  public:
    explicit SlotReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // Slots are numbered from 1, as the format counts them.
    float single(std::size_t slot) { return std::bit_cast<float>(word(slot, 4)); }
    std::int16_t int16(std::size_t slot) {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(word(slot, 2)));
    }

    bool failed() const { return failed_; }
    std::size_t size() const { return bytes_.size(); }

  private:
    std::uint32_t word(std::size_t slot, std::size_t width) {
        const std::size_t slots = bytes_.size() / 8;
        if (failed_ || slot < 1 || slot > slots) {
            failed_ = true;
            return 0;
        }
        return LittleEndianWord(bytes_.data() + (slot - 1) * 8, width);
    }

    std::span<const std::uint8_t> bytes_;
    bool failed_ = false;
};

// Fills a zeroed image slot by slot: the value's bytes first, the rest of the slot left zero.
class SlotWriter {
  public:
    explicit SlotWriter(std::vector<std::uint8_t>& image) : image_(image) {}

    void single(float value) { put(std::bit_cast<std::uint32_t>(value), 4); }
    void int16(std::int16_t value) { put(static_cast<std::uint16_t>(value), 2); }

    // Slots written so far.
    std::size_t slots() const { return next_ / 8; }

  private:
    void put(std::uint32_t value, std::size_t width) {
        assert(next_ + 8 <= image_.size());
        for (std::size_t i = 0; i < width; ++i) {
            image_[next_ + i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
        next_ += 8;
    }

    std::vector<std::uint8_t>& image_;
    std::size_t next_ = 0;
};
