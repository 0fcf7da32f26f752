/*
 * Checks PNG encoding by taking the bytes apart again with a strict decoder and comparing size and
 * pixels with the input. The decoder calls Crc32 and Adler32 itself, so its verdict rests on them,
 * and a separate test pins both to known values. The file tests compare what is on disk with
 * EncodePng's output for the same pixels, including after a write forced to fail by a process-wide
 * file-size limit.
 */
#include "view/PngWriter.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

// Does no bounds check, so callers must first make sure that four bytes exist at `at`. Widening
// before the shift by 24 keeps a byte of 0x80 or more out of the sign bit of an int.
std::uint32_t BigEndian(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
           std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// Pixels run row by row from the top, as 0xAARRGGBB.
struct Decoded {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

// Reads back what the writer produces, checking every length, checksum and field on the way:
// 8-bit RGB, stored deflate blocks, filter type 0 on every row.
std::optional<Decoded> DecodeStoredPng(const std::vector<std::uint8_t>& png) {
    const std::vector<std::uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 8 || !std::equal(signature.begin(), signature.end(), png.begin())) {
        return std::nullopt;
    }
    Decoded image;
    std::vector<std::uint8_t> zlib;
    std::vector<std::string> order;
    // A chunk is length, type, data and checksum, 12 bytes besides the data: a 13-byte IHDR at 8
    // puts the next chunk at 8 + 25 = 33.
    for (std::size_t at = 8; at < png.size();) {
        if (at + 12 > png.size()) {
            return std::nullopt;
        }
        const std::uint32_t length = BigEndian(png, at);
        // The length must fit the file before the checksum reads that far. The checksum covers
        // type and data but not the length field, hence the start at + 4 and length + 4 bytes.
        if (at + 12 + length > png.size() ||
            Crc32(png.data() + at + 4, length + 4) != BigEndian(png, at + 8 + length)) {
            return std::nullopt;
        }
        const std::string type(png.begin() + at + 4, png.begin() + at + 8);
        const auto data = png.begin() + static_cast<std::ptrdiff_t>(at + 8);
        order.push_back(type);
        if (type == "IHDR") {
            const std::vector<std::uint8_t> h(data, data + length);
            if (length != 13 || h[8] != 8 || h[9] != 2 || h[10] != 0 || h[11] != 0 || h[12] != 0) {
                return std::nullopt;
            }
            image.width = static_cast<int>(BigEndian(h, 0));
            image.height = static_cast<int>(BigEndian(h, 4));
        } else if (type == "IDAT") {
            // The compressed stream may be split between IDAT chunks at any byte, so it is joined
            // before parsing.
            zlib.insert(zlib.end(), data, data + length);
        }
        at += 12 + length;
    }
    // Six bytes are the two-byte zlib header and the four-byte Adler-32. The header read as a
    // 16-bit number must be a multiple of 31, as 0x7801 = 30721 = 31 × 991 is, and its low four
    // bits name deflate.
    if (order.front() != "IHDR" || order.back() != "IEND" || zlib.size() < 6 ||
        (zlib[0] * 256 + zlib[1]) % 31 != 0 || (zlib[0] & 0x0F) != 8) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> raw;
    std::size_t at = 2;
    for (bool final = false; !final;) {
        if (at + 5 > zlib.size() || (zlib[at] & 0x06) != 0) {
            return std::nullopt; // only stored blocks are expected
        }
        final = (zlib[at] & 1) != 0;
        // Block lengths are little-endian, unlike the PNG fields, and are followed by their
        // complement.
        const unsigned n = zlib[at + 1] | zlib[at + 2] << 8;
        const unsigned complement = zlib[at + 3] | zlib[at + 4] << 8;
        if ((n ^ 0xFFFF) != complement || at + 5 + n > zlib.size()) {
            return std::nullopt;
        }
        raw.insert(raw.end(), zlib.begin() + at + 5, zlib.begin() + at + 5 + n);
        at += 5 + n;
    }
    // Exactly the checksum must remain after the final block. It covers the unpacked rows, filter
    // bytes included.
    if (at + 4 != zlib.size() || BigEndian(zlib, at) != Adler32(raw.data(), raw.size())) {
        return std::nullopt;
    }
    // One filter byte, then three per pixel: 901 bytes for a width of 300.
    const std::size_t rowBytes = 1 + 3 * static_cast<std::size_t>(image.width);
    if (raw.size() != rowBytes * image.height) {
        return std::nullopt;
    }
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = raw.data() + y * rowBytes;
        if (row[0] != 0) {
            return std::nullopt;
        }
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = row + 1 + 3 * x;
            // The file holds no alpha, so only opaque pixels can compare equal after a round trip.
            image.pixels.push_back(0xFF000000u | p[0] << 16 | p[1] << 8 | p[2]);
        }
    }
    return image;
}

TEST(PngWriter, ChecksumsMatchTheirReferenceValues) {
    const std::string digits = "123456789";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(digits.data());
    EXPECT_EQ(Crc32(bytes, digits.size()), 0xCBF43926u);
    // Passing the first part's result as the third argument continues the checksum: "1234", then
    // "56789".
    EXPECT_EQ(Crc32(bytes + 4, 5, Crc32(bytes, 4)), 0xCBF43926u);
    const std::string word = "Wikipedia";
    EXPECT_EQ(Adler32(reinterpret_cast<const std::uint8_t*>(word.data()), word.size()),
              0x11E60398u);
    // Long runs of 0xFF exercise the modulo reduction.
    const std::vector<std::uint8_t> ones(100000, 0xFF);
    // Reducing after every byte keeps the sums small, so this plain loop can serve as the
    // reference.
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t v : ones) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(Adler32(ones.data(), ones.size()), b << 16 | a);
}

TEST(PngWriter, ImagesRoundTrip) {
    // 1 × 1, one row, and an image needing several stored blocks.
    for (const auto& [width, height] : {std::pair{1, 1}, {7, 1}, {1, 9}, {300, 200}}) {
        std::vector<std::uint32_t> pixels;
        for (int i = 0; i < width * height; ++i) {
            // The product wraps modulo 2^32 and the shift clears the top byte for the alpha: i = 1
            // gives 0x9E3779B1, hence pixel 0xFF9E3779.
            pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u) >> 8);
        }
        const auto decoded = DecodeStoredPng(EncodePng(pixels.data(), width, height));
        ASSERT_TRUE(decoded.has_value()) << width << "x" << height;
        EXPECT_EQ(decoded->width, width);
        EXPECT_EQ(decoded->height, height);
        EXPECT_EQ(decoded->pixels, pixels);
    }
}

TEST(PngWriter, RefusesWhatCannotBeAnImage) {
    const std::uint32_t pixel = 0xFF123456;
    EXPECT_TRUE(EncodePng(&pixel, 0, 1).empty());
    EXPECT_TRUE(EncodePng(&pixel, 1, -3).empty());
    EXPECT_TRUE(EncodePng(nullptr, 1, 1).empty());
    // The pointer and both sides are valid on their own; only the product, 2^40 pixels, is too
    // large.
    EXPECT_TRUE(EncodePng(&pixel, 1 << 20, 1 << 20).empty()); // refused before reading
    EXPECT_FALSE(WritePngFile("/nonexistent-directory/frame.png", &pixel, 1, 1).ok);
}

TEST(PngWriter, WritesTheEncodedBytes) {
    const std::uint32_t pixels[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    const std::string path = testing::TempDir() + "png_writer_test.png";
    ASSERT_TRUE(WritePngFile(path, pixels, 2, 2).ok);
    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(bytes, EncodePng(pixels, 2, 2));
    std::remove(path.c_str());
}

// A write that fails half-way, as on a full disk, keeps the file it would have replaced and
// leaves no temporary file beside it. The file-size limit makes the write fail without root.
TEST(PngWriter, FailedWriteKeepsTheOldFile) {
    namespace fs = std::filesystem;
    // The process id keeps parallel runs apart, and a folder of its own lets the listing below
    // show everything the writer left.
    const fs::path folder =
        fs::path(testing::TempDir()) / ("png_writer_failed_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string path = (folder / "frame.png").string();
    const std::uint32_t small[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    ASSERT_TRUE(WritePngFile(path, small, 2, 2).ok);
    const std::vector<std::uint32_t> large(256 * 256, 0xFF808080); // 197 kB as a file

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    // Only the soft limit drops, so it can be raised again without privileges. 4096 bytes hold the
    // small image but not the large one's 256 × 769 = 196864 bytes of rows.
    limited.rlim_cur = 4096;
    // Passing the limit raises SIGXFSZ, which ends the process by default; ignored, it lets the
    // write return an error instead.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const PngWriteResult result = WritePngFile(path, large.data(), 256, 256);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Restored after the limit, so the default action never meets the low limit.
    std::signal(SIGXFSZ, handler);

    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.reason.empty());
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

} // namespace
