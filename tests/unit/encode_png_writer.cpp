#include "encode/FrameEncoder.h"
#include "encode/PngWriter.h"
#include "scene/PlaySwitch.h"
#include "scene/SceneBuilders.h"
#include "sim/Tick.h"
#include "sim/TickEngine.h"
#include "view/AnimationFrame.h"
#include "view/RasterSurface.h"

#include "failure_reason.h"
#include "file_size_limit.h"

#include <gtest/gtest.h>
#include <png.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

std::uint32_t BigEndian(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
           std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

struct Decoded {
    int width = 0, height = 0;
    int colorType = -1, bitDepth = 0; // from IHDR
    std::vector<std::uint32_t> pixels;
};

// Reads the file back with libpng (as 0xFFRRGGBB words), after walking its chunks to check
// each one's checksum and to read the layout the writer chose.
std::optional<Decoded> DecodePng(const std::vector<std::uint8_t>& png) {
    const std::vector<std::uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 8 || !std::equal(signature.begin(), signature.end(), png.begin())) {
        return std::nullopt;
    }
    Decoded image;
    std::vector<std::string> order;
    for (std::size_t at = 8; at < png.size();) {
        if (at + 12 > png.size()) {
            return std::nullopt;
        }
        const std::uint32_t length = BigEndian(png, at);
        if (at + 12 + length > png.size() ||
            Crc32(png.data() + at + 4, length + 4) != BigEndian(png, at + 8 + length)) {
            return std::nullopt;
        }
        order.emplace_back(png.begin() + at + 4, png.begin() + at + 8);
        if (order.back() == "IHDR" && length == 13) {
            image.bitDepth = png[at + 16];
            image.colorType = png[at + 17];
        }
        at += 12 + length;
    }
    if (order.empty() || order.front() != "IHDR" || order.back() != "IEND") {
        return std::nullopt;
    }
    png_image reader{};
    reader.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&reader, png.data(), png.size()) == 0) {
        return std::nullopt;
    }
    // BGRA bytes are 0xAARRGGBB words on this machine.
    static_assert(std::endian::native == std::endian::little);
    reader.format = PNG_FORMAT_BGRA;
    image.width = static_cast<int>(reader.width);
    image.height = static_cast<int>(reader.height);
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    if (png_image_finish_read(&reader, nullptr, image.pixels.data(), 0, nullptr) == 0) {
        png_image_free(&reader);
        return std::nullopt;
    }
    return image;
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Pixels that compress to nothing: a 32-bit mixing step per pixel, opaque.
std::vector<std::uint32_t> Noise(int count, std::uint32_t seed = 1) {
    std::vector<std::uint32_t> pixels;
    for (int i = 0; i < count; ++i) {
        pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(i + seed) * 2654435761u >> 8);
    }
    return pixels;
}

std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PngWriter, ChecksumsMatchTheirReferenceValues) {
    const std::string digits = "123456789";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(digits.data());
    EXPECT_EQ(Crc32(bytes, digits.size()), 0xCBF43926u);
    EXPECT_EQ(Crc32(bytes + 4, 5, Crc32(bytes, 4)), 0xCBF43926u);
    const std::string word = "Wikipedia";
    EXPECT_EQ(Adler32(reinterpret_cast<const std::uint8_t*>(word.data()), word.size()),
              0x11E60398u);
    // Long runs of 0xFF exercise the modulo reduction.
    const std::vector<std::uint8_t> ones(100000, 0xFF);
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t v : ones) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(Adler32(ones.data(), ones.size()), b << 16 | a);
}

// Every image decodes to exactly its pixels. Up to 256 colours it is stored with a palette of
// as few bits as hold them, beyond that as RGB: the cases sit on each side of every step.
TEST(PngWriter, ImagesRoundTrip) {
    struct Case {
        int width, height;
        int colors; // 0: every pixel its own
        int colorType, bitDepth;
    };
    const Case cases[] = {
        {1, 1, 1, 3, 1},       {7, 1, 2, 3, 1},     {1, 9, 3, 3, 2},    {5, 5, 4, 3, 2},
        {9, 3, 5, 3, 4},       {33, 2, 16, 3, 4},   {40, 3, 17, 3, 8},  {300, 200, 256, 3, 8},
        {300, 200, 257, 2, 8}, {300, 200, 0, 2, 8}, {1000, 3, 0, 2, 8},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> pixels = Noise(c.width * c.height);
        if (c.colors > 0) {
            const std::vector<std::uint32_t> palette = Noise(c.colors, 7);
            for (std::size_t i = 0; i < pixels.size(); ++i) {
                pixels[i] = palette[(i * 7919) % palette.size()];
            }
        }
        const auto decoded = DecodePng(EncodePng(pixels.data(), c.width, c.height));
        const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height) +
                                  " of " + std::to_string(c.colors) + " colours";
        ASSERT_TRUE(decoded.has_value()) << label;
        EXPECT_EQ(decoded->width, c.width) << label;
        EXPECT_EQ(decoded->height, c.height) << label;
        EXPECT_EQ(decoded->colorType, c.colorType) << label;
        EXPECT_EQ(decoded->bitDepth, c.bitDepth) << label;
        EXPECT_EQ(decoded->pixels, pixels) << label;
    }
}

// The runner's frame of the default scene, its links coloured by their strain: the same pixels,
// in a file that stays small (the uncompressed image is 1.7 MB).
TEST(PngWriter, SceneFrameDecodesToItsPixels) {
    Scene scene = DefaultScene();
    scene.design.MuscleRate = 0.05f;
    for (int j = 0; j <= scene.design.LastLink(); j += 5) {
        scene.design.Links[j].IsMuscle = kTrue;
    }
    RandomSequence random;
    ASSERT_TRUE(StartAnimation(scene, random, 1));
    TickEngine engine(HardwareThreads());
    for (int tick = 0; tick < 30; ++tick) {
        engine.Run(scene.sim, TickInputOf(scene, 10));
    }
    RasterSurface pic = MakeSceneViewSurface();
    RasterSurface grafik = MakeMusclePanelSurface();
    PolygonPixels polygonScreen;
    DrawAnimationFrame(scene, pic, grafik, polygonScreen);
    pic.Refresh();
    const std::vector<std::uint32_t> frame(
        pic.ScreenPixels(),
        pic.ScreenPixels() + static_cast<std::size_t>(pic.PixelWidth()) * pic.PixelHeight());
    ASSERT_GT(std::set<std::uint32_t>(frame.begin(), frame.end()).size(), 4u); // strained reds

    const std::vector<std::uint8_t> png =
        EncodePng(frame.data(), pic.PixelWidth(), pic.PixelHeight());
    const auto decoded = DecodePng(png);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->width, 893);
    EXPECT_EQ(decoded->height, 649);
    EXPECT_EQ(decoded->pixels, frame);
    EXPECT_LT(png.size(), 50'000u);
}

TEST(PngWriter, RefusesWhatCannotBeAnImage) {
    const std::uint32_t pixel = 0xFF123456;
    EXPECT_TRUE(EncodePng(&pixel, 0, 1).empty());
    EXPECT_TRUE(EncodePng(&pixel, 1, -3).empty());
    EXPECT_TRUE(EncodePng(nullptr, 1, 1).empty());
    EXPECT_TRUE(EncodePng(&pixel, 1 << 20, 1 << 20).empty()); // refused before reading
    EXPECT_FALSE(WritePngFile("/nonexistent-directory/frame.png", &pixel, 1, 1).ok());
}

TEST(PngWriter, WritesTheEncodedBytes) {
    const std::uint32_t pixels[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    const std::string path = testing::TempDir() + "png_writer_test.png";
    ASSERT_TRUE(WritePngFile(path, pixels, 2, 2).ok());
    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(bytes, EncodePng(pixels, 2, 2));
    std::remove(path.c_str());
}

// A write that fails half-way, as on a full disk, keeps the file it would have replaced and
// leaves no temporary file beside it. The file-size limit makes the write fail without root.
TEST(PngWriter, FailedWriteKeepsTheOldFile) {
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::path(testing::TempDir()) / ("png_writer_failed_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string path = (folder / "frame.png").string();
    const std::uint32_t small[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    ASSERT_TRUE(WritePngFile(path, small, 2, 2).ok());
    const std::vector<std::uint32_t> large = Noise(256 * 256); // 197 kB as a file

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = 4096;
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const PngWriteResult result = WritePngFile(path, large.data(), 256, 256);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, handler);

    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(ReasonOf(result.failure).empty());
    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(bytes, EncodePng(small, 2, 2));
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"frame.png"});
    fs::remove_all(folder);
}

// A frame replaces its target by the rules every file of the program follows: the permissions
// of the file it replaces stay, a symbolic link stays and its file is replaced, a read-only file
// or a folder is refused and left as it was, and a name near the length limit still gets its
// temporary file.
TEST(PngWriter, ReplacesATargetAsEveryFileIsReplaced) {
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::path(testing::TempDir()) / ("png_writer_target_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::uint32_t pixels[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    const std::vector<std::uint8_t> png = EncodePng(pixels, 2, 2);
    const std::vector<std::uint8_t> old(10, 7);
    auto put = [&](const std::string& name, mode_t mode) {
        std::ofstream((folder / name).string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(old.data()),
                   static_cast<std::streamsize>(old.size()));
        fs::permissions(folder / name, static_cast<fs::perms>(mode));
    };
    auto mode = [&](const std::string& name) {
        return static_cast<unsigned>(fs::status(folder / name).permissions()) & 0777u;
    };

    put("private.png", 0600);
    ASSERT_TRUE(WritePngBytes((folder / "private.png").string(), png).ok());
    EXPECT_EQ(ReadFile((folder / "private.png").string()), png);
    EXPECT_EQ(mode("private.png"), 0600u);

    put("real.png", 0644);
    fs::create_symlink(folder / "real.png", folder / "link.png");
    ASSERT_TRUE(WritePngBytes((folder / "link.png").string(), png).ok());
    EXPECT_TRUE(fs::is_symlink(folder / "link.png"));
    EXPECT_EQ(ReadFile((folder / "real.png").string()), png);

    const std::string longName = std::string(251, 'x') + ".png"; // 255 bytes, the most a name has
    ASSERT_TRUE(WritePngBytes((folder / longName).string(), png).ok());
    EXPECT_EQ(ReadFile((folder / longName).string()), png);

    fs::create_directory(folder / "folder.png");
    EXPECT_FALSE(WritePngBytes((folder / "folder.png").string(), png).ok());
    EXPECT_TRUE(fs::is_empty(folder / "folder.png"));
    std::set<std::string> expected{"private.png", "real.png", "link.png", longName, "folder.png"};
    if (::geteuid() != 0) { // root may write any file
        put("locked.png", 0444);
        EXPECT_FALSE(WritePngBytes((folder / "locked.png").string(), png).ok());
        EXPECT_EQ(ReadFile((folder / "locked.png").string()), old);
        expected.insert("locked.png");
    }
    const std::vector<std::string> names = Names(folder);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected); // no temporary file
    fs::remove_all(folder);
}

// Frames handed to the encoder come out as the files EncodePng makes, in the order given, with
// more frames than the encoder holds at once so that Submit waits. When one write fails, every
// frame before it is written and none after it, though later ones were already being encoded,
// and no temporary file is left: frame 5 of 64 x 64 noise is larger than the size limit, the
// flat frames around it are not.
TEST(FrameEncoder, WritesFramesInOrderAndStopsAtTheFirstFailure) {
    namespace fs = std::filesystem;
    constexpr int kSide = 64, kFrames = 14, kNoisy = 5;
    std::vector<std::vector<std::uint32_t>> images;
    for (int i = 0; i < kFrames; ++i) {
        images.push_back(i == kNoisy ? Noise(kSide * kSide)
                                     : std::vector<std::uint32_t>(kSide * kSide, 0xFF000000u + i));
    }
    auto name = [](int i) { return "frame-" + std::to_string(100 + i) + ".png"; };
    struct Case {
        int threads;
        bool limited;
    };
    for (const Case c : {Case{1, false}, Case{3, false}, Case{1, true}, Case{3, true}}) {
        const std::string label = std::to_string(c.threads) + (c.limited ? " limited" : "");
        const fs::path folder = fs::path(testing::TempDir()) /
                                ("frame_encoder_" + std::to_string(::getpid()) + "_" +
                                 std::to_string(c.threads) + (c.limited ? "_limited" : ""));
        fs::create_directories(folder);
        FrameEncodeResult result;
        {
            std::optional<FileSizeLimit> limit;
            if (c.limited) {
                limit.emplace(4096);
                ASSERT_TRUE(limit->ok());
            }
            FrameEncoder encoder(c.threads);
            bool refused = false;
            for (int i = 0; i < kFrames; ++i) {
                const bool taken = encoder.Submit(images[i].data(), kSide, kSide,
                                                  {.pngPath = (folder / name(i)).string()});
                EXPECT_FALSE(refused && taken) << label << ": frame " << i << " after a refusal";
                refused = !taken;
            }
            result = encoder.Finish();
        }
        std::vector<std::string> expected;
        for (int i = 0; i < (c.limited ? kNoisy : kFrames); ++i) {
            expected.push_back(name(i));
            EXPECT_EQ(ReadFile((folder / name(i)).string()),
                      EncodePng(images[i].data(), kSide, kSide))
                << label << ": " << name(i);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Names(folder), expected) << label;
        EXPECT_EQ(result.ok(), !c.limited) << label;
        if (c.limited) {
            EXPECT_EQ(result.path, (folder / name(kNoisy)).string()) << label;
            EXPECT_FALSE(ReasonOf(result.failure).empty()) << label;
        }
        fs::remove_all(folder);
    }
}

} // namespace
