#pragma once

// Replaces the program's allocation functions so that every allocation is counted and a load's
// peak of live heap bytes can be read off: gLiveBytes now, gPeakBytes the most since it was last
// set. Defines the replacements, so a benchmark program includes it in one file only.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {
std::atomic<std::int64_t> gLiveBytes{0};
std::atomic<std::int64_t> gPeakBytes{0};

void* CountedAllocation(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    const std::int64_t live = gLiveBytes += static_cast<std::int64_t>(::malloc_usable_size(p));
    std::int64_t peak = gPeakBytes.load();
    while (live > peak && !gPeakBytes.compare_exchange_weak(peak, live)) {
    }
    return p;
}

void CountedRelease(void* p) {
    if (p != nullptr) {
        gLiveBytes -= static_cast<std::int64_t>(::malloc_usable_size(p));
        std::free(p);
    }
}
} // namespace

void* operator new(std::size_t size) {
    return CountedAllocation(size);
}
void* operator new[](std::size_t size) {
    return CountedAllocation(size);
}
void operator delete(void* p) noexcept {
    CountedRelease(p);
}
void operator delete[](void* p) noexcept {
    CountedRelease(p);
}
void operator delete(void* p, std::size_t) noexcept {
    CountedRelease(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    CountedRelease(p);
}
