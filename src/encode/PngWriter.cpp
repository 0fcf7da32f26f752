#include "PngWriter.h"

#include "FramePalette.h"
#include "base/AtomicFile.h"

#include <png.h>
#include <zlib.h>

#include <bit>
#include <new>

namespace {

// Keeps the raw image well inside what one file and libpng's own limits hold.
constexpr std::uint64_t kMaxRawBytes = std::uint64_t{1} << 30;

// Chosen by measurement of indexed frames of the default scene (2 colours) and of a 100 x 100
// grid of 39,402 links (255 colours): level 3 writes 2.7 kB and 52 kB in 0.9 and 4.4 ms
// (bench_encode); level 1 writes 3.1 kB and 59 kB hardly faster, level 6 2.3 kB and 43 kB in
// twice the time, level 9 39 kB for the grid in twenty times. Indexed rows go unfiltered, as
// palette indices have no arithmetic neighbourhood; flat RGB frames also come out smallest
// unfiltered.
constexpr int kCompressionLevel = 3;
// Large enough that a frame's data lies in a few IDAT chunks.
constexpr std::size_t kCompressionBuffer = std::size_t{1} << 16;

// What the rows are and where they come from, made ready before libpng runs, since libpng leaves
// an error by longjmp past anything that would need destroying.
struct PngLayout {
    int width = 0;
    int height = 0;
    int bitDepth = 8;
    bool indexed = false;
    const png_color* palette = nullptr;
    int paletteSize = 0;
    png_bytep* rows = nullptr;
};

struct PngOutput {
    std::vector<std::uint8_t>* bytes = nullptr;
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {}

void AppendToVector(png_structp png, png_bytep data, std::size_t size) {
    auto* output = static_cast<PngOutput*>(png_get_io_ptr(png));
    bool grown = true;
    try {
        output->bytes->insert(output->bytes->end(), data, data + size);
    } catch (const std::bad_alloc&) {
        grown = false;
    }
    if (!grown) {
        png_error(png, "out of memory");
    }
}
void FlushNothing(png_structp) {}

// Runs libpng over the prepared rows; false when it reported an error. Nothing declared here
// owns a resource, and nothing changes after setjmp that is read after the jump.
bool RunLibpng(png_structp png, png_infop info, const PngLayout& layout, PngOutput& output) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_write_fn(png, &output, AppendToVector, FlushNothing);
    png_set_compression_level(png, kCompressionLevel);
    png_set_compression_buffer_size(png, kCompressionBuffer);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(layout.width),
                 static_cast<png_uint_32>(layout.height), layout.bitDepth,
                 layout.indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (layout.indexed) {
        png_set_PLTE(png, info, layout.palette, layout.paletteSize);
    }
    png_write_info(png, info);
    if (layout.indexed) {
        if (layout.bitDepth < 8) {
            png_set_packing(png); // one index a byte in, several a byte out
        }
    } else {
        // The pixels are 32-bit words 0xFFRRGGBB: libpng takes their bytes as RGB plus a filler
        // it leaves out, in the order the machine stores the word.
        if constexpr (std::endian::native == std::endian::little) {
            png_set_bgr(png);
            png_set_filler(png, 0, PNG_FILLER_AFTER);
        } else {
            png_set_filler(png, 0, PNG_FILLER_BEFORE);
        }
    }
    png_write_image(png, layout.rows);
    png_write_end(png, nullptr);
    return true;
}

int BitDepthFor(std::size_t colors) {
    return colors <= 2 ? 1 : colors <= 4 ? 2 : colors <= 16 ? 4 : 8;
}

} // namespace

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
    return static_cast<std::uint32_t>(::crc32_z(crc, data, size));
}

std::uint32_t Adler32(const std::uint8_t* data, std::size_t size, std::uint32_t adler) {
    return static_cast<std::uint32_t>(::adler32_z(adler, data, size));
}

std::vector<std::uint8_t> EncodePng(const std::uint32_t* pixels, int width, int height) {
    if (pixels == nullptr || width <= 0 || height <= 0) {
        return {};
    }
    const std::uint64_t rowBytes = 4 * static_cast<std::uint64_t>(width);
    if (rowBytes * static_cast<std::uint64_t>(height) > kMaxRawBytes) {
        return {};
    }
    const std::optional<IndexedPixels> indexed =
        IndexPixelsExactly(pixels, width, {0, 0, width, height});
    PngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.indexed = indexed.has_value();
    std::vector<png_color> palette;
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // libpng copies each row before it works on it, so the image itself stays untouched.
        const void* row =
            layout.indexed ? static_cast<const void*>(indexed->indices.data() +
                                                      static_cast<std::size_t>(y) * width)
                           : static_cast<const void*>(pixels + static_cast<std::size_t>(y) * width);
        rows[y] = static_cast<png_bytep>(const_cast<void*>(row));
    }
    if (layout.indexed) {
        for (const std::uint32_t color : indexed->palette) {
            palette.push_back({static_cast<png_byte>(color >> 16),
                               static_cast<png_byte>(color >> 8), static_cast<png_byte>(color)});
        }
        layout.bitDepth = BitDepthFor(palette.size());
        layout.palette = palette.data();
        layout.paletteSize = static_cast<int>(palette.size());
    }
    layout.rows = rows.data();

    std::vector<std::uint8_t> png;
    png.reserve(std::size_t{1} << 14);
    PngOutput output{&png};
    png_structp writer =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    png_infop info = writer != nullptr ? png_create_info_struct(writer) : nullptr;
    const bool written = info != nullptr && RunLibpng(writer, info, layout, output);
    png_destroy_write_struct(&writer, &info);
    if (!written) {
        return {};
    }
    return png;
}

PngWriteResult WritePngBytes(const std::string& path, const std::vector<std::uint8_t>& png) {
    if (png.empty()) {
        return {Failure{"the image cannot be encoded"}};
    }
    AtomicFile file;
    if (!file.Open(path) || !file.Write(png.data(), png.size()) || !file.Commit()) {
        return {file.LastFailure()};
    }
    return {};
}

PngWriteResult WritePngFile(const std::string& path, const std::uint32_t* pixels, int width,
                            int height) {
    return WritePngBytes(path, EncodePng(pixels, width, height));
}
