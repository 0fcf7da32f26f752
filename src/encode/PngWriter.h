#pragma once

// PNG output of a 32-bit RGB image (0xFFRRGGBB per pixel, row-major, stride = width) through
// libpng. An image of at most 256 colours, as this program's frames nearly always are, is stored
// with a palette of exactly its colours at 1, 2, 4 or 8 bits a pixel; any other as 8-bit RGB.
// Either way it decodes to exactly the pixels given (without alpha).

#include "base/Failure.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The PNG file of the image; empty when the size is not positive or too large for one file.
std::vector<std::uint8_t> EncodePng(const std::uint32_t* pixels, int width, int height);

// Why the file was not written, when it was not.
using PngWriteResult = Outcome;

// Writes EncodePng's bytes to a temporary file beside `path` and renames it to `path` once it is
// complete, so `path` is either the whole new file or what it was before; a failed write removes
// the temporary file.
PngWriteResult WritePngFile(const std::string& path, const std::uint32_t* pixels, int width,
                            int height);
// The same for bytes already encoded.
PngWriteResult WritePngBytes(const std::string& path, const std::vector<std::uint8_t>& png);

// The checksums PNG and zlib use (zlib's own), exposed for tests that walk a file's chunks.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);
std::uint32_t Adler32(const std::uint8_t* data, std::size_t size, std::uint32_t adler = 1);
