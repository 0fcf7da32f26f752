#pragma once

// One round of a spin wait: tells the processor the thread is waiting, so that the other
// thread of its core runs on and the wait's loads do not flood the memory system; elsewhere it
// gives the time slice up.

#if !(defined(__x86_64__) || defined(__i386__))
#include <thread>
#endif

inline void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}
