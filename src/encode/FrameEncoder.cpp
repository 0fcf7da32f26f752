/*
 * Encodes frames to PNG on several threads while the files and the GIF still receive them in the
 * order they were submitted. Submit copies the pixels into a numbered job and queues it; a worker
 * encodes it, waits until nextCommit_ reaches its number, writes through Commit and then passes
 * the turn on. One mutex guards the queue, the counters, the failure and the spare image buffers.
 * After the first failure later jobs still take their turns but write nothing, so that Finish can
 * return.
 */
#include "FrameEncoder.h"

#include "PngWriter.h"

#include <algorithm>
#include <cstddef>

FrameEncoder::FrameEncoder(int threads) {
    const int count = std::max(threads, 1);
    // Two more than the threads: one frame being copied in while every thread is busy, and one
    // done and waiting for its turn to be written.
    capacity_ = static_cast<std::size_t>(count) + 2;
    workers_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        workers_.emplace_back([this] { Work(); });
    }
}

FrameEncoder::~FrameEncoder() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    for (std::thread& worker : workers_) {
        worker.join(); // each drains the queue before it ends
    }
}

bool FrameEncoder::Submit(const std::uint32_t* pixels, int width, int height,
                          FrameOutputs outputs) {
    Job job;
    {
        std::unique_lock lock(mutex_);
        // Waits while capacity_ frames are held, which bounds the memory: with 4 threads a seventh
        // frame waits until one of the six is done. A failure also ends the wait.
        advanced_.wait(lock, [&] { return failed_ || held_ < capacity_; });
        if (failed_) {
            return false;
        }
        // The place is reserved before the lock is dropped, so the pixel copy below can run
        // unlocked without the limit being passed.
        ++held_;
        if (!spareImages_.empty()) {
            job.image = std::move(spareImages_.back());
            spareImages_.pop_back();
        }
    }
    const std::size_t size =
        pixels != nullptr && width > 0 && height > 0 ? static_cast<std::size_t>(width) * height : 0;
    job.image.assign(pixels, pixels + size);
    job.width = width;
    job.height = height;
    job.outputs = std::move(outputs);
    {
        std::lock_guard lock(mutex_);
        // Number and queue place are taken under one lock, so queue order equals commit order.
        job.order = nextOrder_++;
        pending_.push_back(std::move(job));
    }
    queued_.notify_one();
    return true;
}

FrameEncodeResult FrameEncoder::Finish() {
    std::unique_lock lock(mutex_);
    advanced_.wait(lock, [&] { return nextCommit_ == nextOrder_; });
    return failure_;
}

bool FrameEncoder::Commit(Job& job, const std::vector<std::uint8_t>& png,
                          FrameEncodeResult& failed) {
    if (!job.outputs.pngPath.empty()) {
        const PngWriteResult written = WritePngBytes(job.outputs.pngPath, png);
        if (!written) {
            failed.failure = written.failure;
            failed.path = job.outputs.pngPath;
            return false;
        }
    }
    GifWriter* gif = job.outputs.gif;
    if (gif != nullptr) {
        // Copied first, so the failure report does not depend on the writer's state after the
        // calls below.
        const std::string target = gif->Target();
        GifWriteResult added;
        if (job.width != gif->Width() || job.height != gif->Height()) {
            gif->Abandon();
            added = {Failure{"a frame of another size than the animation's"}};
        } else {
            added = gif->AddFrame(job.image.data(), job.outputs.gifDelay);
        }
        if (!added) {
            failed.failure = added.failure;
            failed.path = target;
            return false;
        }
    }
    return true;
}

void FrameEncoder::Work() {
    std::vector<std::uint8_t> png;
    for (;;) {
        Job job;
        bool skip = false;
        {
            std::unique_lock lock(mutex_);
            queued_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
            if (pending_.empty()) {
                return; // stopping, and nothing is left
            }
            job = std::move(pending_.front());
            pending_.pop_front();
            skip = failed_;
        }
        png.clear();
        if (!skip && !job.outputs.pngPath.empty()) {
            png = EncodePng(job.image.data(), job.width, job.height);
        }
        // Jobs leave the queue in order, so the one whose turn it is is always in work, and
        // whoever holds a turn writes without the lock: no other thread has one.
        {
            std::unique_lock lock(mutex_);
            advanced_.wait(lock, [&] { return nextCommit_ == job.order; });
            // Read again because an earlier frame may have failed while this one was being
            // encoded; by now every earlier frame is settled.
            skip = failed_;
        }
        FrameEncodeResult failure;
        const bool committed = skip || Commit(job, png, failure);
        {
            std::lock_guard lock(mutex_);
            if (!committed && !failed_) {
                failed_ = true;
                failure_ = std::move(failure);
            }
            ++nextCommit_;
            --held_;
            spareImages_.push_back(std::move(job.image));
        }
        // The next worker in turn, Submit and Finish all wait on advanced_; waking just one could
        // pick a thread whose condition is still false.
        advanced_.notify_all();
    }
}
