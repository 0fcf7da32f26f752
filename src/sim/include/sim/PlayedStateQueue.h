#pragma once

// The states a run has played, handed to a thread of their own: the run's thread copies what a
// tick left into a free slot and plays on, while the queue's thread gives the copies, in the
// order they came, to a consumer (the runner draws and encodes its frames there), so that what
// the consumer costs runs beside the ticks instead of between them.
//
// There are a few slots only, each a copy of the simulation's records, so memory stays bounded
// however long the run is: a run faster than its consumer waits for a slot. A state larger than
// the queue copies is not copied: once the states before it are consumed, the consumer gets it
// on the run's thread, so a design of millions of links costs no more memory than before. A
// consumer that answers false stops the queue: the states after it are dropped unseen, and Push
// says so.

#include "scene/Scene.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class PlayedStateQueue {
  public:
    // Called with each state and its tick, one state at a time, on the queue's thread or for a
    // state too large to copy on the pushing one; false stops the queue.
    using Consumer = std::function<bool(const Scene& state, int tick)>;

    // `slots` states at most (at least 1) held at once, the one being consumed included, each
    // of at most `mostBytesPerState` (ShownStateBytes).
    PlayedStateQueue(int slots, std::size_t mostBytesPerState, Consumer consumer);
    // Waits for every state pushed, as Finish does.
    ~PlayedStateQueue();
    PlayedStateQueue(const PlayedStateQueue&) = delete;
    PlayedStateQueue& operator=(const PlayedStateQueue&) = delete;

    // Queues a copy of `scene` (CopyShownState) as the state of `tick`, waiting while every slot
    // is taken, or consumes a state too large to copy itself once the queue is empty. False,
    // queuing nothing, once the consumer has answered false or after Finish.
    bool Push(const Scene& scene, int tick);
    // Waits until every state pushed has been consumed or dropped and ends the queue's thread;
    // false when the consumer answered false.
    bool Finish();

  private:
    struct Slot {
        Scene state;
        int tick = 0;
    };

    void Work();

    Consumer consumer_;
    std::size_t mostBytesPerState_;
    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable queued_; // a state is waiting, or the queue ends
    std::condition_variable freed_;  // a slot is free, or the consumer failed
    std::vector<Slot*> free_;
    std::deque<Slot*> waiting_;
    bool failed_ = false;
    bool ending_ = false;
    std::thread worker_;
};

// Copies into `to` everything of `from` but the design's point and link records, which nothing
// drawn from a played state reads: the simulation, the polygon and the settings. Reuses `to`'s
// arrays, so copying into the same slot again allocates nothing once they have grown.
void CopyShownState(const Scene& from, Scene& to);
// The bytes of the records such a copy holds.
std::size_t ShownStateBytes(const Scene& scene);
