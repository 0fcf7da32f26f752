#pragma once

// Hand-made project file images and a scratch folder for the project tests.

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// One slot of a hand-made file, written byte for byte as the format table gives it.
struct Slot {
    enum Kind { Single, Int16 } kind;
    std::uint32_t bits;
};
inline Slot F(float value) {
    return {Slot::Single, std::bit_cast<std::uint32_t>(value)};
}
inline Slot I(int value) {
    return {Slot::Int16, static_cast<std::uint16_t>(static_cast<std::int16_t>(value))};
}

inline Bytes FileOf(const std::vector<Slot>& slots, std::uint8_t padding = 0) {
    Bytes bytes;
    for (const Slot& slot : slots) {
        const int width = slot.kind == Slot::Single ? 4 : 2;
        for (int i = 0; i < 8; ++i) {
            bytes.push_back(i < width ? static_cast<std::uint8_t>(slot.bits >> (8 * i)) : padding);
        }
    }
    return bytes;
}

// A folder removed with everything in it when the test ends.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "brusvit-project-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

inline Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}
