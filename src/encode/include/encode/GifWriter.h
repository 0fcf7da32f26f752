#pragma once

// An animated GIF written frame by frame through giflib, for the runner's --gif and the window's
// animation export. Frames are 32-bit RGB images (0xFFRRGGBB per pixel, row-major, stride =
// width), the same the PNG frames are made from. The animation loops for ever. The first frame
// is stored whole, each later one as only the rectangle where it differs from the one before,
// left in place for the next (disposal "do not dispose"), so that a mechanism moving over a
// still arena costs a few kilobytes a frame. A frame of at most 256 colours is stored exactly;
// one of more is quantised as IndexPixels says (FramePalette.h).
//
// Everything goes to a temporary file beside the target, renamed to it by Finish: an animation
// that fails or is abandoned half-way leaves no file behind, and memory stays at two frames
// whatever the length.

#include "base/AtomicFile.h"
#include "base/Failure.h"

#include <cstdint>
#include <string>
#include <vector>

struct GifFileType;

// Why the animation was not written, with the errno value behind it when the system refused a
// write.
using GifWriteResult = Outcome;

class GifWriter {
  public:
    // The largest width and height GIF stores.
    static constexpr int kMaxSide = 65535;
    // The longest delay of one frame, in hundredths of a second.
    static constexpr int kMaxDelay = 65535;

    GifWriter() = default;
    ~GifWriter() { Abandon(); }
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // Starts an animation of width × height frames to be written to `path`; an animation
    // still open is abandoned first. Fails for a size GIF cannot hold or a file that cannot be
    // made.
    GifWriteResult Open(const std::string& path, int width, int height);
    // Appends a frame shown for `delay` hundredths of a second (clamped to 1 … kMaxDelay). A
    // failure (a write error, no memory) abandons the animation.
    GifWriteResult AddFrame(const std::uint32_t* pixels, int delay);
    // Ends the animation and renames the file to its target; an animation without a frame is
    // abandoned instead.
    GifWriteResult Finish();
    // Stops where it is and removes the temporary file: nothing is left of the animation.
    void Abandon();

    bool IsOpen() const { return file_.IsOpen(); }
    int FrameCount() const { return frames_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The file the animation goes to once finished.
    const std::string& Target() const { return file_.Target(); }

  private:
    static int WriteOut(GifFileType* gif, const std::uint8_t* data, int size);
    bool Flush();
    // Abandons the animation; the failure carries the file's errno, if a write failed.
    GifWriteResult Failed(std::string reason);
    // The reason of a giflib call that failed: the file's, when a write failed, else giflib's.
    std::string GifReason() const;
    bool PutFrame(const std::uint32_t* pixels, int delay);

    GifFileType* gif_ = nullptr;
    AtomicFile file_;
    std::vector<std::uint8_t> buffer_;    // giflib's many small writes, sent in large ones
    std::vector<std::uint32_t> shown_;    // what a viewer shows after the last frame
    std::vector<std::uint32_t> global_;   // the first frame's palette, the file's global one
    std::vector<std::uint8_t> rowBuffer_; // one row of indices, which giflib may rewrite
    int width_ = 0;
    int height_ = 0;
    int frames_ = 0;
};
