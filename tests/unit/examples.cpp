// The example mechanisms of examples/: every file is what tools/make-examples builds, and each
// does what its line in README.md says when brusvit-sim plays it at the default settings.

#include "ExampleDesigns.h"

#include "project/ProjectFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One README claim: `key` of the run's metrics after `ticks` ticks at the default settings.
// The runner's run is the same bits every time; the tolerance is what a run started with other
// initial jitter reaches (the window's random sequence has moved on after an earlier Play), so
// a claim holds whenever the example is played.
struct Claim {
    const char* file;
    int ticks;
    const char* key;
    double value;
    double tolerance;
};

constexpr Claim kClaims[] = {
    {"walker.sv2", 512, "travel_x", 60, 6},           // walks right
    {"crawler.sv2", 640, "travel_x", 47, 4},          // crawls right
    {"roller.sv2", 640, "travel_x", 77, 4},           // rolls right
    {"jumper.sv2", 320, "highest_y", 60.6, 1.5},      // bounces up from 86.5
    {"bridge.sv2", 640, "travel_y", 0.63, 0.1},       // settles, barely sagging
    {"bridge.sv2", 640, "peak_strain", 0.009, 0.003}, // every link within about 1 %
};

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The JSON line of `brusvit-sim FILE --ticks N --metrics --quiet`; empty when the run failed.
std::string Metrics(const fs::path& file, int ticks) {
    const std::string command = Quote(BRUSVIT_SIM_BINARY) + " " + Quote(file.string()) +
                                " --ticks " + std::to_string(ticks) + " --metrics --quiet";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {};
    }
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        out.append(buffer, n);
    }
    return ::pclose(pipe) == 0 ? out : std::string();
}

// The raw text of a key's value: a number, true, false or null.
std::optional<std::string> Value(const std::string& json, const std::string& key) {
    const std::regex pattern("\"" + key + "\":([^,}]+)");
    std::smatch match;
    if (!std::regex_search(json, match, pattern)) {
        return std::nullopt;
    }
    return match[1].str();
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> ProjectFilesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".sv2") {
            names.insert(entry.path().filename().string());
        }
    }
    return names;
}

} // namespace

TEST(Examples, CommittedFilesAreWhatTheGeneratorBuilds) {
    std::set<std::string> built;
    for (const ExampleDesign& example : BuildExampleDesigns()) {
        SCOPED_TRACE(example.fileName);
        built.insert(example.fileName);
        EXPECT_EQ(ReadBytes(fs::path(BRUSVIT_EXAMPLES_DIR) / example.fileName),
                  SerializeProject(example.scene))
            << "run build/tools/make-examples/make-examples examples";
    }
    EXPECT_EQ(ProjectFilesIn(BRUSVIT_EXAMPLES_DIR), built);
    // Every example has its README line checked below.
    std::set<std::string> claimed;
    for (const Claim& claim : kClaims) {
        claimed.insert(claim.file);
    }
    EXPECT_EQ(claimed, built);
}

TEST(Examples, EachReachesTheMetricItsReadmeLineStates) {
    for (const Claim& claim : kClaims) {
        SCOPED_TRACE(std::string(claim.file) + " " + claim.key);
        const fs::path file = fs::path(BRUSVIT_EXAMPLES_DIR) / claim.file;
        ASSERT_TRUE(LoadProjectFile(file.string()).ok());
        const std::string json = Metrics(file, claim.ticks);
        ASSERT_FALSE(json.empty()) << "the run failed";
        EXPECT_EQ(Value(json, "ticks"), std::to_string(claim.ticks));
        EXPECT_EQ(Value(json, "finite"), "true");
        // The quoted runs end before any point reaches a wall.
        EXPECT_EQ(Value(json, "wall_touch_tick"), "null");
        const std::optional<std::string> value = Value(json, claim.key);
        ASSERT_TRUE(value.has_value());
        EXPECT_NEAR(std::stod(*value), claim.value, claim.tolerance) << json;
    }
}
