#include "PlayedStateQueue.h"

#include <algorithm>
#include <utility>

PlayedStateQueue::PlayedStateQueue(int slots, std::size_t mostBytesPerState, Consumer consumer)
    : consumer_(std::move(consumer)), mostBytesPerState_(mostBytesPerState),
      slots_(static_cast<std::size_t>(std::max(slots, 1))) {
    for (Slot& slot : slots_) {
        free_.push_back(&slot);
    }
    worker_ = std::thread([this] { Work(); });
}

PlayedStateQueue::~PlayedStateQueue() {
    Finish();
}

bool PlayedStateQueue::Push(const Scene& scene, int tick) {
    if (ShownStateBytes(scene) > mostBytesPerState_) {
        // Once every slot is free the queue's thread has consumed all before and waits for
        // this thread, the only one that queues.
        {
            std::unique_lock lock(mutex_);
            freed_.wait(lock, [&] { return failed_ || ending_ || free_.size() == slots_.size(); });
            if (failed_ || ending_) {
                return false;
            }
        }
        const bool consumed = consumer_(scene, tick);
        std::lock_guard lock(mutex_);
        failed_ = failed_ || !consumed;
        return consumed;
    }
    Slot* slot = nullptr;
    {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [&] { return failed_ || ending_ || !free_.empty(); });
        if (failed_ || ending_) {
            return false;
        }
        slot = free_.back();
        free_.pop_back();
    }
    // The slot is this thread's until it is queued: the copy needs no lock.
    CopyShownState(scene, slot->state);
    slot->tick = tick;
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back(slot);
    }
    queued_.notify_one();
    return true;
}

bool PlayedStateQueue::Finish() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    queued_.notify_one();
    freed_.notify_all();
    if (worker_.joinable()) {
        worker_.join(); // it consumes what is waiting before it ends
    }
    std::lock_guard lock(mutex_);
    return !failed_;
}

void PlayedStateQueue::Work() {
    for (;;) {
        Slot* slot = nullptr;
        bool skip = false;
        {
            std::unique_lock lock(mutex_);
            queued_.wait(lock, [&] { return ending_ || !waiting_.empty(); });
            if (waiting_.empty()) {
                return; // ending, and nothing is left
            }
            slot = waiting_.front();
            waiting_.pop_front();
            skip = failed_;
        }
        const bool consumed = skip || consumer_(slot->state, slot->tick);
        {
            std::lock_guard lock(mutex_);
            failed_ = failed_ || !consumed;
            free_.push_back(slot);
        }
        freed_.notify_all();
    }
}

void CopyShownState(const Scene& from, Scene& to) {
    // Member by member, through bindings that stop compiling when Scene or Design gains a
    // member, which then has to be copied here too: a frame may read it.
    const auto& [design, editor, sim, settings, display, sceneReady, editing] = from;
    const auto& [points, links, polygonVertices, polygonCount, polygonShown, muscleRate,
                 linkStiffness] = design;
    static_cast<void>(points); // the design's records stay behind
    static_cast<void>(links);
    to.design.PolygonVertices = polygonVertices;
    to.design.PolygonCount = polygonCount;
    to.design.PolygonShown = polygonShown;
    to.design.MuscleRate = muscleRate;
    to.design.LinkStiffness = linkStiffness;
    to.editor = editor;
    to.sim = sim;
    to.settings = settings;
    to.display = display;
    to.SceneReady = sceneReady;
    to.Editing = editing;
}

std::size_t ShownStateBytes(const Scene& scene) {
    return sizeof(ScenePoint) * static_cast<std::size_t>(scene.sim.Points.count() + 1) +
           sizeof(SceneLink) * static_cast<std::size_t>(scene.sim.Links.count() + 1) +
           sizeof(std::int32_t) * scene.design.PolygonVertices.size();
}
