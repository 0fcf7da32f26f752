#include "GifWriter.h"

#include "FrameDifference.h"
#include "FramePalette.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>

namespace {

// Keeps the two frames held within reach of memory, as PNG output does.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 28;
constexpr std::size_t kFlushBytes = std::size_t{1} << 16;

// A palette as giflib wants it: a power of two of at least 2 entries, the rest black.
ColorMapObject* MakeColorMap(const std::vector<std::uint32_t>& palette) {
    int size = 2;
    while (size < static_cast<int>(palette.size())) {
        size *= 2;
    }
    std::array<GifColorType, kMaxPaletteColors> colors{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        colors[i] = {static_cast<GifByteType>(palette[i] >> 16),
                     static_cast<GifByteType>(palette[i] >> 8),
                     static_cast<GifByteType>(palette[i])};
    }
    return GifMakeMapObject(size, colors.data());
}

// The index of each of `colors` in `palette`; false when one is not there.
bool Translate(const std::vector<std::uint32_t>& colors, const std::vector<std::uint32_t>& palette,
               std::array<std::uint8_t, kMaxPaletteColors>& into) {
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const auto at = std::find(palette.begin(), palette.end(), colors[i]);
        if (at == palette.end()) {
            return false;
        }
        into[i] = static_cast<std::uint8_t>(at - palette.begin());
    }
    return true;
}

} // namespace

int GifWriter::WriteOut(GifFileType* gif, const std::uint8_t* data, int size) {
    auto* self = static_cast<GifWriter*>(gif->UserData);
    try {
        self->buffer_.insert(self->buffer_.end(), data, data + size);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (self->buffer_.size() >= kFlushBytes && !self->Flush()) {
        return 0;
    }
    return size;
}

bool GifWriter::Flush() {
    const bool written = file_.Write(buffer_.data(), buffer_.size());
    buffer_.clear();
    return written;
}

GifWriteResult GifWriter::Failed(std::string reason) {
    const int error = file_.LastFailure() ? file_.LastFailure()->error : 0;
    Abandon();
    return {Failure{std::move(reason), error}};
}

std::string GifWriter::GifReason() const {
    if (file_.LastFailure()) {
        return file_.LastFailure()->reason;
    }
    return gif_ != nullptr ? GifErrorString(gif_->Error) : "the animation is not open";
}

GifWriteResult GifWriter::Open(const std::string& path, int width, int height) {
    Abandon();
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxPixels) {
        return {Failure{"a GIF cannot hold a frame of " + std::to_string(width) + " x " +
                        std::to_string(height) + " pixels"}};
    }
    if (!file_.Open(path)) {
        return {file_.LastFailure()};
    }
    int error = 0;
    gif_ = EGifOpen(this, WriteOut, &error);
    if (gif_ == nullptr) {
        return Failed(GifErrorString(error));
    }
    EGifSetGifVersion(gif_, true); // the delay and the loop need GIF89a
    width_ = width;
    height_ = height;
    frames_ = 0;
    try {
        shown_.assign(static_cast<std::size_t>(width) * height, 0);
        rowBuffer_.resize(static_cast<std::size_t>(width));
    } catch (const std::bad_alloc&) {
        return Failed("out of memory");
    }
    return {};
}

bool GifWriter::PutFrame(const std::uint32_t* pixels, int delay) {
    PixelRect rect{0, 0, width_, height_};
    if (frames_ > 0) {
        rect = ChangedRectangle(shown_.data(), pixels, width_, height_);
        // A frame like the one before still needs an image to carry its delay: one pixel.
        if (rect.Empty()) {
            rect = {0, 0, 1, 1};
        }
    }
    IndexedPixels indexed = IndexPixels(pixels, width_, rect);

    ColorMapObject* local = nullptr;
    if (frames_ == 0) {
        global_ = indexed.palette;
        ColorMapObject* map = MakeColorMap(global_);
        const bool put =
            map != nullptr && EGifPutScreenDesc(gif_, width_, height_, 8, 0, map) == GIF_OK;
        GifFreeMapObject(map);
        if (!put) {
            return false;
        }
        // The application extension that makes viewers loop: NETSCAPE2.0, sub-block 1, count 0
        // (for ever).
        static const std::uint8_t kLoop[] = {1, 0, 0};
        if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
            EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") != GIF_OK ||
            EGifPutExtensionBlock(gif_, sizeof kLoop, kLoop) != GIF_OK ||
            EGifPutExtensionTrailer(gif_) != GIF_OK) {
            return false;
        }
    } else {
        // The global palette serves whenever it holds all the rectangle's colours, which it
        // mostly does when only the mechanism moves; otherwise the frame carries its own.
        std::array<std::uint8_t, kMaxPaletteColors> toGlobal{};
        if (Translate(indexed.palette, global_, toGlobal)) {
            for (std::uint8_t& index : indexed.indices) {
                index = toGlobal[index];
            }
            indexed.palette = global_;
        } else {
            local = MakeColorMap(indexed.palette);
            if (local == nullptr) {
                return false;
            }
        }
    }

    if (local == nullptr && gif_->Image.ColorMap != nullptr) {
        // giflib drops, without freeing, the colours an image had of its own when the next
        // image has none.
        GifFreeMapObject(gif_->Image.ColorMap);
        gif_->Image.ColorMap = nullptr;
    }

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = std::clamp(delay, 1, kMaxDelay);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const int extensionSize = static_cast<int>(EGifGCBToExtension(&control, extension));
    bool put = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, extensionSize, extension) == GIF_OK &&
               EGifPutImageDesc(gif_, rect.left, rect.top, rect.width, rect.height, false, local) ==
                   GIF_OK;
    GifFreeMapObject(local); // giflib keeps a copy
    for (int y = 0; put && y < rect.height; ++y) {
        const std::uint8_t* row = indexed.indices.data() + static_cast<std::size_t>(y) * rect.width;
        std::copy(row, row + rect.width, rowBuffer_.begin());
        put = EGifPutLine(gif_, rowBuffer_.data(), rect.width) == GIF_OK;
        // What a viewer now shows there: the frame itself, or its quantised colours.
        std::uint32_t* shown = shown_.data() + static_cast<std::size_t>(rect.top + y) * width_;
        for (int x = 0; x < rect.width; ++x) {
            shown[rect.left + x] = indexed.palette[row[x]];
        }
    }
    return put;
}

GifWriteResult GifWriter::AddFrame(const std::uint32_t* pixels, int delay) {
    if (gif_ == nullptr) {
        return {Failure{"the animation is not open"}};
    }
    if (pixels == nullptr) {
        return Failed("no frame to add");
    }
    bool put = false;
    try {
        put = PutFrame(pixels, delay);
    } catch (const std::bad_alloc&) {
        return Failed("out of memory");
    }
    if (!put) {
        return Failed(GifReason());
    }
    ++frames_;
    return {};
}

GifWriteResult GifWriter::Finish() {
    if (gif_ == nullptr) {
        return {Failure{"the animation is not open"}};
    }
    if (frames_ == 0) {
        return Failed("the animation has no frame");
    }
    // Closing writes the trailer into the buffer and frees giflib's state, whatever happens.
    int error = 0;
    const bool closed = EGifCloseFile(gif_, &error) == GIF_OK;
    gif_ = nullptr;
    if (!closed) {
        return Failed(file_.LastFailure() ? file_.LastFailure()->reason : GifErrorString(error));
    }
    if (!Flush() || !file_.Commit()) {
        return Failed(file_.LastFailure().value_or(Failure{}).reason);
    }
    shown_ = {};
    return {};
}

void GifWriter::Abandon() {
    if (gif_ != nullptr) {
        int ignored = 0;
        EGifCloseFile(gif_, &ignored);
        gif_ = nullptr;
    }
    buffer_.clear();
    file_.Discard();
}
