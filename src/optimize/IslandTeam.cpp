/*
 * Runs every island on its own thread through the generations permitted so far and hands the
 * results back one generation at a time. An island's loop appends a copy of its population to its
 * lane, and Next takes the front entry of every lane. lock_ guards the permit, the lanes and the
 * closing flag, but a step and the copy after it run without it, so the caller must leave the
 * populations alone meanwhile.
 */
#include "IslandTeam.h"

#include <utility>

IslandTeam::IslandTeam(std::vector<pagmo::population>& islands,
                       std::function<std::int64_t(int)> step)
    : islands_(islands), step_(std::move(step)), lanes_(islands.size()) {
    threads_.reserve(islands.size());
    for (int i = 0; i < static_cast<int>(islands.size()); ++i) {
        threads_.emplace_back([this, i] { IslandLoop(i); });
    }
}

IslandTeam::~IslandTeam() {
    {
        const std::lock_guard<std::mutex> hold(lock_);
        closing_ = true;
    }
    toIslands_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void IslandTeam::Permit(int generation) {
    {
        const std::lock_guard<std::mutex> hold(lock_);
        if (generation <= permitted_) {
            return;
        }
        permitted_ = generation;
    }
    toIslands_.notify_all();
}

IslandTeam::After IslandTeam::Next() {
    std::unique_lock<std::mutex> lock(lock_);
    toCaller_.wait(lock, [&] {
        for (const Lane& lane : lanes_) {
            // Queued generations come before a failure: an island that fails in its third
            // generation still lets Next return the first two, and the third call throws.
            if (lane.finished.empty() && !lane.failure) {
                return false;
            }
        }
        return true;
    });
    for (Lane& lane : lanes_) {
        if (lane.finished.empty()) {
            // Thrown before any lane is popped, so the lanes stay intact and another call would
            // throw again.
            std::rethrow_exception(lane.failure);
        }
    }
    After after;
    after.islands.reserve(lanes_.size());
    for (Lane& lane : lanes_) {
        after.islands.push_back(std::move(lane.finished.front().population));
        after.taken += lane.finished.front().taken;
        lane.finished.pop_front();
    }
    return after;
}

void IslandTeam::IslandLoop(int island) {
    const std::size_t k = static_cast<std::size_t>(island);
    int done = 0;
    std::unique_lock<std::mutex> lock(lock_);
    for (;;) {
        // With 3 permitted and 1 done, the loop passes here twice without sleeping.
        toIslands_.wait(lock, [&] { return closing_ || permitted_ > done; });
        if (closing_) {
            return;
        }
        lock.unlock();
        std::exception_ptr failure;
        Finished finished;
        try {
            finished.taken = step_(island);
            // Copied before `done` grows, as the island's next step will change the population in
            // place.
            finished.population = islands_[k];
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        ++done;
        if (failure) {
            lanes_[k].failure = failure;
            toCaller_.notify_one();
            return; // a failed island evolves no further
        }
        lanes_[k].finished.push_back(std::move(finished));
        toCaller_.notify_one();
    }
}
