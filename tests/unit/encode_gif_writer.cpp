// Animated GIF output: what a viewer shows, frame by frame, read back with giflib; the changed
// rectangles, the delays and the loop; the palette; and files that fail or are abandoned.

#include "encode/FrameDifference.h"
#include "encode/FramePalette.h"
#include "encode/GifWriter.h"
#include "scene/PlaySwitch.h"
#include "scene/SceneBuilders.h"
#include "sim/FrameSchedule.h"
#include "sim/Tick.h"
#include "sim/TickEngine.h"
#include "view/AnimationFrame.h"
#include "view/RasterSurface.h"

#include "failure_reason.h"
#include "file_size_limit.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// An animation read whole by DGifSlurp and played frame by frame: each image drawn from its
// own colour table, or the global one, onto what the frames before it left (every frame of this
// writer leaves its image in place).
class GifPlayer {
  public:
    explicit GifPlayer(const std::string& path) {
        int error = 0;
        gif_.reset(DGifOpenFileName(path.c_str(), &error));
        if (gif_ && DGifSlurp(gif_.get()) == GIF_OK) {
            canvas_.assign(static_cast<std::size_t>(gif_->SWidth) * gif_->SHeight, 0);
            ok_ = true;
        }
    }
    bool ok() const { return ok_; }
    int width() const { return gif_->SWidth; }
    int height() const { return gif_->SHeight; }
    int frames() const { return gif_->ImageCount; }
    PixelRect rect(int i) const {
        const GifImageDesc& d = gif_->SavedImages[i].ImageDesc;
        return {d.Left, d.Top, d.Width, d.Height};
    }
    bool hasLocalColors(int i) const { return gif_->SavedImages[i].ImageDesc.ColorMap != nullptr; }
    GraphicsControlBlock control(int i) const {
        GraphicsControlBlock block{};
        block.DisposalMode = -1;
        DGifSavedExtensionToGCB(gif_.get(), i, &block);
        return block;
    }
    // The loop count of the NETSCAPE2.0 application extension before the first image, if any.
    std::optional<int> loopCount() const {
        const SavedImage& first = gif_->SavedImages[0];
        for (int k = 0; k + 1 < first.ExtensionBlockCount; ++k) {
            const ExtensionBlock& app = first.ExtensionBlocks[k];
            const ExtensionBlock& data = first.ExtensionBlocks[k + 1];
            if (app.Function == APPLICATION_EXT_FUNC_CODE && app.ByteCount == 11 &&
                std::memcmp(app.Bytes, "NETSCAPE2.0", 11) == 0 &&
                data.Function == CONTINUE_EXT_FUNC_CODE && data.ByteCount == 3 &&
                data.Bytes[0] == 1) {
                return data.Bytes[1] | data.Bytes[2] << 8;
            }
        }
        return std::nullopt;
    }
    // Draws image i; false when it reaches outside the screen or names a colour it lacks.
    bool show(int i) {
        const SavedImage& image = gif_->SavedImages[i];
        const GifImageDesc& d = image.ImageDesc;
        const ColorMapObject* colors = d.ColorMap != nullptr ? d.ColorMap : gif_->SColorMap;
        if (colors == nullptr || d.Left < 0 || d.Top < 0 || d.Left + d.Width > width() ||
            d.Top + d.Height > height()) {
            return false;
        }
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                const int index = image.RasterBits[static_cast<std::size_t>(y) * d.Width + x];
                if (index >= colors->ColorCount) {
                    return false;
                }
                const GifColorType c = colors->Colors[index];
                canvas_[static_cast<std::size_t>(d.Top + y) * width() + d.Left + x] =
                    0xFF000000u | std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 | c.Blue;
            }
        }
        return true;
    }
    const std::vector<std::uint32_t>& canvas() const { return canvas_; }

  private:
    struct Close {
        void operator()(GifFileType* gif) const {
            int ignored = 0;
            DGifCloseFile(gif, &ignored);
        }
    };
    std::unique_ptr<GifFileType, Close> gif_;
    std::vector<std::uint32_t> canvas_;
    bool ok_ = false;
};

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class GifWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("gif_writer_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string Path(const char* name) const { return (folder_ / name).string(); }
    fs::path folder_;
};

// The default scene played for 64 ticks, a frame each tick: every frame the viewer composes is
// the frame image pixel for pixel, the first stored whole and each later one as exactly the
// rectangle where it differs from the one before, left in place, 2 hundredths each, looping.
TEST_F(GifWriterTest, DefaultSceneOver64TicksDecodesToItsFrames) {
    constexpr int kTicks = 64;
    auto play = [](auto&& eachFrame) {
        Scene scene = DefaultScene();
        RandomSequence random;
        ASSERT_TRUE(StartAnimation(scene, random, 1));
        RasterSurface pic = MakeSceneViewSurface();
        RasterSurface grafik = MakeMusclePanelSurface();
        PolygonPixels polygonScreen;
        TickEngine engine(HardwareThreads());
        for (int tick = 0; tick <= kTicks; ++tick) {
            if (tick > 0) {
                engine.Run(scene.sim, TickInputOf(scene, 10));
            }
            DrawAnimationFrame(scene, pic, grafik, polygonScreen);
            pic.Refresh();
            eachFrame(tick, pic);
        }
    };
    const std::string path = Path("default.gif");
    GifWriter gif;
    ASSERT_TRUE(gif.Open(path, 893, 649).ok());
    play([&](int tick, const RasterSurface& pic) {
        ASSERT_TRUE(gif.AddFrame(pic.ScreenPixels(), GifDelayForTicks(1)).ok()) << tick;
    });
    ASSERT_TRUE(gif.Finish().ok());
    EXPECT_EQ(Names(folder_), std::vector<std::string>{"default.gif"});

    GifPlayer player(path);
    ASSERT_TRUE(player.ok());
    ASSERT_EQ(player.frames(), kTicks + 1);
    ASSERT_EQ(player.width(), 893);
    ASSERT_EQ(player.height(), 649);
    EXPECT_EQ(player.loopCount(), 0); // for ever
    std::vector<std::uint32_t> before;
    int partial = 0;
    play([&](int tick, const RasterSurface& pic) {
        const std::vector<std::uint32_t> frame(pic.ScreenPixels(), pic.ScreenPixels() + 893 * 649);
        PixelRect changed{0, 0, 893, 649};
        if (tick > 0) {
            changed = ChangedRectangle(before.data(), frame.data(), 893, 649);
            if (changed.Empty()) {
                changed = {0, 0, 1, 1};
            }
        }
        partial += changed.width * changed.height < 893 * 649 / 4;
        EXPECT_EQ(player.rect(tick), changed) << "tick " << tick;
        const GraphicsControlBlock control = player.control(tick);
        EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT) << "tick " << tick;
        EXPECT_EQ(control.DelayTime, 2) << "tick " << tick;
        EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR) << "tick " << tick;
        ASSERT_TRUE(player.show(tick)) << "tick " << tick;
        ASSERT_TRUE(player.canvas() == frame) << "tick " << tick;
        before = frame;
    });
    EXPECT_GT(partial, kTicks / 2); // the block moves over a still arena
}

TEST(ChangedRectangle, BoundsEveryDifference) {
    constexpr int kWidth = 5, kHeight = 4;
    const std::vector<std::uint32_t> base(kWidth * kHeight, 0xFF102030);
    struct Case {
        std::vector<std::pair<int, int>> changed; // x, y
        PixelRect rect;
    };
    const Case cases[] = {
        {{}, {}},
        {{{0, 0}}, {0, 0, 1, 1}},
        {{{4, 3}}, {4, 3, 1, 1}},
        {{{2, 1}, {2, 2}}, {2, 1, 1, 2}},
        {{{1, 0}, {3, 3}}, {1, 0, 3, 4}}, // the rows between differ nowhere
        {{{4, 0}, {0, 2}}, {0, 0, 5, 3}},
        {{{3, 1}, {1, 1}, {2, 2}}, {1, 1, 3, 2}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> after = base;
        for (const auto& [x, y] : c.changed) {
            after[y * kWidth + x] ^= 0x000001; // the smallest difference
        }
        EXPECT_EQ(ChangedRectangle(base.data(), after.data(), kWidth, kHeight), c.rect)
            << c.changed.size() << " changed, the first at "
            << (c.changed.empty() ? -1 : c.changed[0].first);
    }
}

// A small animation: a colour the global table lacks gets a table of its own, a frame like the
// one before stores one pixel, delays are clamped to what GIF holds.
TEST_F(GifWriterTest, SmallAnimationStoresChangedRectanglesWithTheirDelays) {
    constexpr std::uint32_t A = 0xFF204060, B = 0xFFFFFFFF, C = 0xFFC00000;
    // 4 x 3 frames.
    const std::vector<std::vector<std::uint32_t>> frames = {
        {A, A, A, A, A, B, B, A, A, A, A, A},
        {A, A, A, A, A, B, C, A, A, A, A, A}, // one new colour
        {A, A, A, A, A, B, C, A, A, A, A, A}, // unchanged
        {B, A, A, A, A, B, C, A, A, B, A, A}, // two corners of a rectangle without C
    };
    const int delays[] = {0, 13, 7, 70000};
    const PixelRect rects[] = {{0, 0, 4, 3}, {2, 1, 1, 1}, {0, 0, 1, 1}, {0, 0, 2, 3}};
    const bool local[] = {false, true, false, false};
    const int stored[] = {1, 13, 7, 65535};

    const std::string path = Path("small.gif");
    GifWriter gif;
    ASSERT_TRUE(gif.Open(path, 4, 3).ok());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        ASSERT_TRUE(gif.AddFrame(frames[i].data(), delays[i]).ok()) << i;
    }
    EXPECT_EQ(gif.FrameCount(), 4);
    ASSERT_TRUE(gif.Finish().ok());
    GifPlayer player(path);
    ASSERT_TRUE(player.ok());
    ASSERT_EQ(player.frames(), 4);
    EXPECT_EQ(player.loopCount(), 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(player.rect(i), rects[i]) << i;
        EXPECT_EQ(player.hasLocalColors(i), local[i]) << i;
        EXPECT_EQ(player.control(i).DelayTime, stored[i]) << i;
        EXPECT_EQ(player.control(i).DisposalMode, DISPOSE_DO_NOT) << i;
        ASSERT_TRUE(player.show(i)) << i;
        EXPECT_EQ(player.canvas(), frames[i]) << i;
    }
}

// Up to 256 colours the palette is exact, in the order the rows meet them; beyond, the 256
// commonest stay exact and each rare colour takes its nearest.
TEST(IndexPixels, ExactUpTo256ColoursThenNearestOfTheCommonest) {
    std::vector<std::uint32_t> image;
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t common = 0xFF000000u | static_cast<std::uint32_t>(i) << 16 | 0x4000;
        image.insert(image.end(), {common, common});
    }
    constexpr int kWidth = 32; // 16 rows of 256 colours, each twice
    const PixelRect whole{0, 0, kWidth, 16};
    const std::optional<IndexedPixels> exact = IndexPixelsExactly(image.data(), kWidth, whole);
    ASSERT_TRUE(exact.has_value());
    ASSERT_EQ(exact->palette.size(), 256u);
    for (int i = 0; i < 512; ++i) {
        EXPECT_EQ(exact->palette[exact->indices[i]], image[i]) << i;
        EXPECT_EQ(exact->indices[i], i / 2) << i;
    }
    // The rectangle of rows 2 to 3 and columns 4 to 9 alone: its own colours only.
    const std::optional<IndexedPixels> part =
        IndexPixelsExactly(image.data(), kWidth, {4, 2, 6, 2});
    ASSERT_TRUE(part.has_value());
    EXPECT_EQ(part->palette.size(), 6u);
    EXPECT_EQ(part->palette[0], image[2 * kWidth + 4]);

    // Rare colours, each once, one step of blue from a common one (the last row, 40 to 71).
    for (int i = 0; i < kWidth; ++i) {
        image.push_back(image[(40 + i) * 2] + 1);
    }
    const PixelRect grown{0, 0, kWidth, 17};
    EXPECT_FALSE(IndexPixelsExactly(image.data(), kWidth, grown).has_value());
    const IndexedPixels quantised = IndexPixels(image.data(), kWidth, grown);
    EXPECT_FALSE(quantised.exact);
    ASSERT_EQ(quantised.palette.size(), 256u);
    for (int i = 0; i < 512; ++i) {
        EXPECT_EQ(quantised.palette[quantised.indices[i]], image[i]) << i;
    }
    for (int i = 0; i < kWidth; ++i) {
        EXPECT_EQ(quantised.palette[quantised.indices[512 + i]], image[512 + i] - 1) << i;
    }
}

// An animation that cannot be written, or is abandoned, leaves nothing of itself, and the file
// it would have replaced stays as it was.
TEST_F(GifWriterTest, FailedOrAbandonedAnimationLeavesNoFile) {
    constexpr int kSide = 256;
    std::vector<std::uint32_t> noise;
    for (int i = 0; i < kSide * kSide; ++i) {
        noise.push_back(0xFF000000u | static_cast<std::uint32_t>(i) * 2654435761u >> 8);
    }
    const std::vector<std::uint32_t> flat(kSide * kSide, 0xFF808080);
    const std::string path = Path("out.gif");
    std::ofstream(path, std::ios::binary) << "the old file";
    const std::vector<std::string> onlyTheOld = {"out.gif"};

    {
        // 4 kB: noise is far larger, so a write fails before the animation is done.
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        GifWriter gif;
        ASSERT_TRUE(gif.Open(path, kSide, kSide).ok());
        GifWriteResult result = gif.AddFrame(flat.data(), 5);
        for (int i = 0; i < 3 && result.ok(); ++i) {
            result = gif.AddFrame((i % 2 == 0 ? noise : flat).data(), 5);
        }
        if (result.ok()) {
            result = gif.Finish();
        }
        EXPECT_FALSE(result.ok());
        EXPECT_FALSE(ReasonOf(result.failure).empty());
        EXPECT_FALSE(gif.IsOpen());
        EXPECT_FALSE(gif.AddFrame(flat.data(), 5).ok());
    }
    EXPECT_EQ(Names(folder_), onlyTheOld);
    EXPECT_EQ(ReadFile(path), "the old file");

    {
        GifWriter gif;
        ASSERT_TRUE(gif.Open(path, kSide, kSide).ok());
        ASSERT_TRUE(gif.AddFrame(noise.data(), 5).ok());
        ASSERT_TRUE(gif.AddFrame(flat.data(), 5).ok());
        EXPECT_EQ(Names(folder_).size(), 2u); // the temporary file beside the old one
        gif.Abandon();
        EXPECT_FALSE(gif.IsOpen());
        EXPECT_EQ(Names(folder_), onlyTheOld);
        EXPECT_FALSE(gif.Finish().ok());
        // Opened again after the abandon, it works as new; dropped unfinished, it abandons.
        ASSERT_TRUE(gif.Open(path, kSide, kSide).ok());
        ASSERT_TRUE(gif.AddFrame(flat.data(), 5).ok());
    }
    EXPECT_EQ(Names(folder_), onlyTheOld);
    {
        GifWriter gif;
        ASSERT_TRUE(gif.Open(path, kSide, kSide).ok());
        EXPECT_FALSE(gif.Finish().ok()); // no frame
    }
    EXPECT_EQ(Names(folder_), onlyTheOld);
    EXPECT_EQ(ReadFile(path), "the old file");

    GifWriter gif;
    EXPECT_FALSE(gif.Open(Path("missing/out.gif"), kSide, kSide).ok());
    EXPECT_FALSE(gif.Open(path, 0, 10).ok());
    EXPECT_FALSE(gif.Open(path, 65536, 1).ok());
    EXPECT_EQ(Names(folder_), onlyTheOld);
}

} // namespace
