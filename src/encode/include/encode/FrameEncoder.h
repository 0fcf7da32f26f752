#pragma once

// Frames written while the caller goes on: the caller hands over each frame image (32-bit RGB,
// 0xFFRRGGBB per pixel, row-major, stride = width) with what to make of it, a PNG file, the next
// frame of a GIF animation or both, and draws the next one while a few threads encode. PNG
// frames are compressed side by side; what reaches a file happens one frame at a time in the
// order the frames were handed over, so the files appear in that order and a failure stops
// everything after it: the frames before a failed one are all written, none after it.
//
// Each waiting frame is a copy of its image, and no more than threads + 2 are held, so memory
// stays bounded however long the run is; a caller faster than the encoders waits in Submit.

#include "GifWriter.h"
#include "base/Failure.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct FrameOutputs {
    std::string pngPath;      // a PNG file of the frame, when not empty
    GifWriter* gif = nullptr; // the animation the frame is appended to, when set
    int gifDelay = 1;         // its delay there, in hundredths of a second
};

// The first failure of the frames, if any, and the file that could not be written.
struct FrameEncodeResult : Outcome {
    std::string path;
};

class FrameEncoder {
  public:
    // At least one thread; an animation given to Submit must outlive the encoder or its Finish.
    explicit FrameEncoder(int threads);
    // Waits for every frame handed over, as Finish does.
    ~FrameEncoder();
    FrameEncoder(const FrameEncoder&) = delete;
    FrameEncoder& operator=(const FrameEncoder&) = delete;

    // Queues a copy of the image for its outputs, waiting while the queue is full. False once an
    // output has failed: that frame and every later one are dropped, and Finish tells why.
    bool Submit(const std::uint32_t* pixels, int width, int height, FrameOutputs outputs);
    // Waits until every frame handed over is written or dropped; the first failure, if any.
    FrameEncodeResult Finish();

    int Threads() const { return static_cast<int>(workers_.size()); }

  private:
    struct Job {
        std::uint64_t order = 0;
        std::vector<std::uint32_t> image;
        int width = 0;
        int height = 0;
        FrameOutputs outputs;
    };

    void Work();
    // Writes what the job makes, in its turn; false with `failed` filled in.
    static bool Commit(Job& job, const std::vector<std::uint8_t>& png, FrameEncodeResult& failed);

    std::mutex mutex_;
    std::condition_variable queued_;   // a job is waiting, or the encoder stops
    std::condition_variable advanced_; // a job was committed: a slot and maybe a turn are free
    std::deque<Job> pending_;
    std::vector<std::vector<std::uint32_t>> spareImages_; // reused, so frames allocate nothing
    std::size_t capacity_ = 0;
    std::size_t held_ = 0; // jobs queued or in work
    std::uint64_t nextOrder_ = 0;
    std::uint64_t nextCommit_ = 0;
    bool failed_ = false;
    FrameEncodeResult failure_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};
