// brusvit-sim --race from the outside: the same table, JSON and animation at every thread count,
// each design's run the one the runner plays of its file alone, and the refusals before a race
// starts.

#include "project/ProjectFile.h"
#include "scene/SceneBuilders.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kExamples = {"walker.sv2", "crawler.sv2", "roller.sv2", "jumper.sv2",
                                            "bridge.sv2"};

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

class RaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("brusvit_race_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs in the examples' folder, so that the files are named as a user names them there.
    RunResult Run(const std::vector<std::string>& arguments) {
        std::string command =
            "cd " + Quote(BRUSVIT_EXAMPLES_DIR) + " && exec " + Quote(BRUSVIT_SIM_BINARY);
        for (const std::string& argument : arguments) {
            command += " " + Quote(argument);
        }
        command += " >" + Quote((dir_ / "out").string()) + " 2>" + Quote((dir_ / "err").string());
        const int raw = std::system(command.c_str());
        RunResult result;
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = ReadText(dir_ / "out");
        result.err = ReadText(dir_ / "err");
        return result;
    }

    std::vector<std::string> Race(std::vector<std::string> arguments) {
        std::vector<std::string> race = kExamples;
        race.insert(race.begin(), "--race");
        race.insert(race.end(), arguments.begin(), arguments.end());
        return race;
    }

    fs::path dir_;
};

// The text of a key's value in a JSON line, after `from`.
std::string Value(const std::string& json, const std::string& key, std::size_t from = 0) {
    const std::regex pattern("\"" + key + "\":(\"[^\"]*\"|[^,}]+)");
    std::smatch match;
    if (!std::regex_search(json.begin() + static_cast<std::ptrdiff_t>(from), json.end(), match,
                           pattern)) {
        return {};
    }
    return match[1].str();
}

} // namespace

// The table and the JSON, and the lanes' animation, come out byte for byte the same on one
// thread, three and every core, on both tracks; every design's hash and travel are those of its
// file played alone, and the ranking goes by travel, farthest first.
TEST_F(RaceTest, TheExamplesRaceAlikeAtEveryThreadCount) {
    struct Case {
        std::vector<std::string> settings;
        int ticks;
    };
    const Case cases[] = {
        {{"--ticks", "640"}, 640},
        {{"--ticks", "900", "--track", "long", "--speed", "6", "--friction", "1.5"}, 900},
    };
    for (const Case& c : cases) {
        std::vector<std::string> common = c.settings;
        common.push_back("--metrics");
        const RunResult all = Run(Race(common));
        ASSERT_EQ(all.status, 0) << all.err;
        for (const char* threads : {"1", "3"}) {
            std::vector<std::string> counted = common;
            counted.insert(counted.end(), {"--threads", threads});
            const RunResult run = Run(Race(counted));
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.out, all.out) << threads << " threads";
        }

        // The table's header and five rows, then the JSON.
        std::vector<std::string> lines;
        std::stringstream stream(all.out);
        for (std::string line; std::getline(stream, line);) {
            lines.push_back(line);
        }
        ASSERT_EQ(lines.size(), 1 + kExamples.size() + 1) << all.out;
        const std::string& json = lines.back();
        EXPECT_EQ(Value(json, "ticks"), std::to_string(c.ticks));
        double previous = 1e300;
        std::size_t at = 0;
        for (std::size_t rank = 1; rank <= kExamples.size(); ++rank) {
            at = json.find("{\"rank\":" + std::to_string(rank) + ",", at);
            ASSERT_NE(at, std::string::npos) << json;
            const std::string file = Value(json, "file", at);
            const std::string hash = Value(json, "state_hash", at);
            const double travel = std::stod(Value(json, "travel_x", at));
            EXPECT_LE(travel, previous) << file;
            previous = travel;
            // The table's row holds the same file and hash.
            EXPECT_NE(lines[rank].find(file.substr(1, file.size() - 2)), std::string::npos);
            EXPECT_NE(lines[rank].find(hash.substr(1, hash.size() - 2)), std::string::npos);

            std::vector<std::string> alone = {file.substr(1, file.size() - 2), "--metrics",
                                              "--quiet"};
            alone.insert(alone.end(), c.settings.begin(), c.settings.end());
            const RunResult single = Run(alone);
            ASSERT_EQ(single.status, 0) << single.err;
            EXPECT_EQ(Value(single.out, "state_hash"), hash) << file;
            EXPECT_EQ(std::stod(Value(single.out, "travel_x")), travel) << file;
        }
    }

    // The animation: one frame per shown tick, the lanes one above another.
    std::string first;
    for (const char* threads : {"1", "3"}) {
        const fs::path gif = dir_ / (std::string("race-") + threads + ".gif");
        const RunResult run = Run(Race({"--ticks", "130", "--every", "64", "--quiet", "--gif",
                                        gif.string(), "--threads", threads}));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "");
        const std::string bytes = ReadText(gif);
        if (first.empty()) {
            first = bytes;
            int error = 0;
            GifFileType* file = DGifOpenFileName(gif.c_str(), &error);
            ASSERT_NE(file, nullptr);
            ASSERT_EQ(DGifSlurp(file), GIF_OK);
            EXPECT_EQ(file->SWidth, 893);
            EXPECT_EQ(file->SHeight, 5 * (11 + 649));
            EXPECT_EQ(file->ImageCount, 4); // ticks 0, 64, 128 and 130
            DGifCloseFile(file, &error);
        } else {
            EXPECT_TRUE(bytes == first) << "the animation differs at " << threads << " threads";
        }
    }
}

// Two designs that travel alike keep the order they were given.
// The bridge stands still but drifts back by a hair: its speed in the table reads as no move,
// never as "-0.000", while the JSON keeps the value's sign.
TEST_F(RaceTest, AStillDesignReadsAsNoMove) {
    const RunResult run =
        Run({"--race", "bridge.sv2", "walker.sv2", "--ticks", "512", "--metrics"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string table = run.out.substr(0, run.out.find('{'));
    EXPECT_EQ(table.find("-0.000"), std::string::npos) << run.out;
    EXPECT_NE(table.find(" 0.000 "), std::string::npos) << run.out;
    EXPECT_EQ(Value(run.out, "mean_speed_x", run.out.find("bridge.sv2\"")).front(), '-') << run.out;
}

TEST_F(RaceTest, TiesRankInTheOrderGiven) {
    const fs::path copy = dir_ / "copy.sv2";
    fs::copy_file(fs::path(BRUSVIT_EXAMPLES_DIR) / "walker.sv2", copy);
    for (const std::vector<std::string>& order : std::vector<std::vector<std::string>>{
             {"walker.sv2", copy.string()}, {copy.string(), "walker.sv2"}}) {
        const RunResult run =
            Run({"--race", order[0], order[1], "--ticks", "64", "--metrics", "--quiet"});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::size_t second = run.out.find("{\"rank\":2,");
        ASSERT_NE(second, std::string::npos) << run.out;
        EXPECT_EQ(Value(run.out, "file"), "\"" + order[0] + "\"");
        EXPECT_EQ(Value(run.out, "file", second), "\"" + order[1] + "\"");
        EXPECT_EQ(Value(run.out, "state_hash"), Value(run.out, "state_hash", second));
    }
}

// A file that cannot be read, or a design that cannot play, stops the race before it starts:
// nothing printed, no animation left, the status as for a single run and a reason in Russian
// for the file. A race also needs its files, and takes no option that edits or saves.
TEST_F(RaceTest, RefusesBeforeItStarts) {
    const fs::path bad = dir_ / "bad.sv2";
    std::ofstream(bad, std::ios::binary) << "not a project";
    const fs::path still = dir_ / "still.sv2";
    ASSERT_TRUE(SaveProjectFile(still.string(), GridScene(1, 1, 1)).ok()); // no link
    const fs::path gif = dir_ / "race.gif";
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string reason;
    };
    const Case cases[] = {
        {{"--race", "walker.sv2", bad.string(), "--gif", gif.string()}, 2, "Не удалось"},
        {{"--race", "walker.sv2", "missing.sv2", "--metrics"}, 2, "missing.sv2"},
        {{"--race", "walker.sv2", still.string(), "--gif", gif.string()}, 2, "cannot play"},
        {{"--race", "walker.sv2", "roller.sv2", "--gif", dir_.string()}, 1, "cannot write"},
        {{"--race", "--ticks", "5"}, 2, "--race needs"},
        {{"--race", "walker.sv2", "--save", (dir_ / "out.sv2").string()}, 2, "--save"},
        {{"--race", "walker.sv2", "--optimize", "--save", (dir_ / "out.sv2").string()},
         2,
         "--optimize"},
        {{"walker.sv2", "roller.sv2"}, 2, "more than one scene file"},
    };
    for (const Case& c : cases) {
        const RunResult run = Run(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments[1] << ": " << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << c.arguments[1];
    }
    EXPECT_FALSE(fs::exists(gif));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 4)
        << "bad.sv2, still.sv2, out and err only";
}
