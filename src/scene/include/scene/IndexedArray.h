#pragma once

#include <cassert>
#include <cstddef>
#include <vector>

// A growable array indexed from -1 (a spare record no loop visits) up to its upper index.
// With the spare an array can exist with upper index -1, which is how an empty scene is held.
template <typename T> class IndexedArray {
  public:
    IndexedArray() : records_(1) {}

    T& operator[](int index) {
        assert(index >= -1 && index <= upper());
        return records_[static_cast<std::size_t>(index + 1)];
    }
    const T& operator[](int index) const {
        assert(index >= -1 && index <= upper());
        return records_[static_cast<std::size_t>(index + 1)];
    }

    int upper() const { return static_cast<int>(records_.size()) - 2; }
    int count() const { return upper() + 1; }
    bool contains(int index) const { return index >= 0 && index <= upper(); }

    // Keeps the records that stay in range; new records are zeroed.
    void resizeKeep(int newUpper) {
        assert(newUpper >= -1);
        records_.resize(static_cast<std::size_t>(newUpper + 2), T{});
    }

    // Discards every record and gives zeroed records for the whole new range, spare included.
    void rebuild(int newUpper) {
        assert(newUpper >= -1);
        records_.assign(static_cast<std::size_t>(newUpper + 2), T{});
    }

    // Grows by one zeroed record and returns its index.
    int append() {
        records_.emplace_back();
        return upper();
    }

    void reserve(int upperCapacity) {
        records_.reserve(static_cast<std::size_t>(upperCapacity + 2));
    }

    T* begin() { return records_.data() + 1; }
    T* end() { return records_.data() + records_.size(); }
    const T* begin() const { return records_.data() + 1; }
    const T* end() const { return records_.data() + records_.size(); }

  private:
    std::vector<T> records_; // records_[0] is the spare at index -1
};
