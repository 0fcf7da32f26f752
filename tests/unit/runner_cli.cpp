// brusvit-sim from the outside: its output format, its design listing and its refusals.

#include "failure_reason.h"
#include "optimize/TimingRun.h"
#include "project/DesignFile.h"
#include "project/ProjectFile.h"
#include "scene/PlaySwitch.h"
#include "scene/SceneBuilders.h"
#include "scene/Startup.h"
#include "sim/LocomotionMetrics.h"
#include "sim/RunObserver.h"
#include "sim/SimulationRun.h"
#include "sim/StateHash.h"
#include "sim/Tick.h"
#include "sim/TickEngine.h"
#include "view/AnimationFrame.h"
#include "view/RasterSurface.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// A small design with muscles for --optimize, saved in `dir`; defined below.
std::string SaveMuscleBlock(const std::filesystem::path& dir);

namespace {

namespace fs = std::filesystem;

struct RunResult {
    int status = -1;
    std::vector<std::string> out;
    std::vector<std::string> err;
    // Standard error as one text, for the tests that look for a word in the message.
    std::string message() const {
        std::string text;
        for (const std::string& line : err) {
            text += line + "\n";
        }
        return text;
    }
};

std::vector<std::string> ReadLines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// How a run is started besides its arguments.
struct Launch {
    int fileSizeBlocks = 0; // a limit on every file the run writes, in 512-byte blocks
    std::string out;        // where standard output goes instead of a file that is read back
};

// The names in a folder, sorted; none when it does not exist.
std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The default block without its links, which cannot play; in `dir`.
std::string SaveLinklessBlock(const fs::path& dir) {
    Scene design;
    RunStartup(design, StartupParameters{});
    design.design.Links.rebuild(-1);
    const std::string file = (dir / "linkless.sv2").string();
    EXPECT_TRUE(SaveProjectFile(file, design).ok());
    return file;
}

class RunnerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("brusvit_runner_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        work_ = dir_ / "work";
        fs::create_directories(work_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs in work_, which holds nothing else, so every file the runner writes shows up there.
    RunResult Run(const std::vector<std::string>& arguments, const Launch& launch = {}) {
        std::string command = "cd " + Quote(work_.string()) + " && ";
        if (launch.fileSizeBlocks > 0) {
            // With SIGXFSZ ignored a write beyond the limit fails with EFBIG, as on a full disk.
            command +=
                "ulimit -f " + std::to_string(launch.fileSizeBlocks) + " && trap '' XFSZ && ";
        }
        command += "exec " + Quote(BRUSVIT_SIM_BINARY);
        for (const std::string& argument : arguments) {
            command.append(" ").append(Quote(argument));
        }
        command.append(" >").append(
            Quote(launch.out.empty() ? (dir_ / "out").string() : launch.out));
        command.append(" 2>").append(Quote((dir_ / "err").string()));
        std::remove((dir_ / "out").c_str()); // output sent elsewhere reads back as none
        const int raw = std::system(command.c_str());
        RunResult result;
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = ReadLines(dir_ / "out");
        result.err = ReadLines(dir_ / "err");
        return result;
    }

    fs::path dir_;
    fs::path work_;
};

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    for (std::string field; std::getline(stream, field, ',');) {
        fields.push_back(field);
    }
    return fields;
}

// A field read as a single and printed again with %.9g must give the same text and value.
float ReadSingle(const std::string& text) {
    const float value = std::strtof(text.c_str(), nullptr);
    char again[32];
    std::snprintf(again, sizeof again, "%.9g", value);
    EXPECT_EQ(text, again);
    return value;
}

// The members of a JSON object on one line whose values are numbers, null, true, false or a
// state hash's 16 hexadecimal digits in quotes, as key and value text in their order; nothing
// when the line is not such an object.
std::optional<std::vector<std::pair<std::string, std::string>>>
ParseFlatJson(const std::string& line) {
    static const std::regex member(
        R"re("([a-z][a-z0-9_]*)":(null|true|false|"[0-9a-f]{16}"|-?(?:0|[1-9][0-9]*)(?:\.[0-9]+)?(?:[eE][+-]?[0-9]+)?))re");
    if (line.size() < 2 || line.front() != '{' || line.back() != '}') {
        return std::nullopt;
    }
    std::vector<std::pair<std::string, std::string>> members;
    std::size_t at = 1;
    const std::size_t end = line.size() - 1;
    while (at < end) {
        std::smatch match;
        if (!std::regex_search(line.begin() + static_cast<std::ptrdiff_t>(at),
                               line.begin() + static_cast<std::ptrdiff_t>(end), match, member,
                               std::regex_constants::match_continuous)) {
            return std::nullopt;
        }
        members.emplace_back(match[1], match[2]);
        at += static_cast<std::size_t>(match.length(0));
        if (at < end && line[at++] != ',') {
            return std::nullopt;
        }
        if (at == end && line[at - 1] == ',') {
            return std::nullopt;
        }
    }
    return members;
}

// The report as README.md documents its JSON: every key in order, numbers with %.9g, absent and
// non-finite values null, and last the hash of the run's last state.
std::vector<std::pair<std::string, std::string>> ExpectedJson(const LocomotionReport& r,
                                                              std::uint64_t stateHash) {
    auto number = [](std::optional<double> value) -> std::string {
        if (!value || !std::isfinite(*value)) {
            return "null";
        }
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", *value);
        return text;
    };
    auto whole = [](std::optional<int> value) {
        return value ? std::to_string(*value) : std::string("null");
    };
    std::vector<std::pair<std::string, std::string>> members = {
        {"ticks", whole(r.ticks)},
        {"points", whole(r.points)},
        {"start_centre_x", number(r.startCentreX)},
        {"start_centre_y", number(r.startCentreY)},
        {"end_centre_x", number(r.endCentreX)},
        {"end_centre_y", number(r.endCentreY)},
        {"travel_x", number(r.travelX)},
        {"travel_y", number(r.travelY)},
        {"mean_speed_x", number(r.meanSpeedX)},
        {"muscle_cycles", number(r.muscleCycles)},
        {"travel_per_cycle", number(r.travelPerCycle)},
    };
    auto record = [&](const char* value, const char* index, const char* tick,
                      const std::optional<TickRecord>& rec) {
        members.emplace_back(value, number(rec ? std::optional<double>(rec->value) : std::nullopt));
        members.emplace_back(index, whole(rec ? std::optional<int>(rec->index) : std::nullopt));
        members.emplace_back(tick, whole(rec ? std::optional<int>(rec->tick) : std::nullopt));
    };
    record("peak_strain", "peak_strain_link", "peak_strain_tick", r.peakStrain);
    record("highest_y", "highest_point", "highest_tick", r.highest);
    record("lowest_y", "lowest_point", "lowest_tick", r.lowest);
    members.emplace_back("finite", r.firstNonFiniteTick ? "false" : "true");
    members.emplace_back("first_non_finite_tick", whole(r.firstNonFiniteTick));
    record("wall_touch_x", "wall_touch_point", "wall_touch_tick", r.firstWallTouch);
    members.emplace_back("state_hash", "\"" + StateHashText(stateHash) + "\"");
    return members;
}

// A PNG file's pixels as 0xFFRRGGBB words, read with libpng; none when it cannot be read.
std::vector<std::uint32_t> ReadPngPixels(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return {};
    }
    static_assert(std::endian::native == std::endian::little);
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.width) * image.height);
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return {};
    }
    return pixels;
}

// What a viewer shows of an animated GIF: each frame's image drawn onto what the ones before
// left, with each frame's delay and disposal, and the loop count of its NETSCAPE2.0 extension.
struct ShownGif {
    std::vector<std::vector<std::uint32_t>> frames;
    std::vector<int> delays;
    std::vector<int> disposals;
    std::optional<int> loops;
};

std::optional<ShownGif> ShowGif(const fs::path& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) {
        return std::nullopt;
    }
    std::optional<ShownGif> shown;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
        shown.emplace();
        std::vector<std::uint32_t> canvas(static_cast<std::size_t>(gif->SWidth) * gif->SHeight);
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            const GifImageDesc& d = image.ImageDesc;
            const ColorMapObject* colors = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
            for (int y = 0; y < d.Height; ++y) {
                for (int x = 0; x < d.Width; ++x) {
                    const GifColorType c =
                        colors->Colors[image.RasterBits[static_cast<std::size_t>(y) * d.Width + x]];
                    canvas.at(static_cast<std::size_t>(d.Top + y) * gif->SWidth + d.Left + x) =
                        0xFF000000u | std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 |
                        c.Blue;
                }
            }
            shown->frames.push_back(canvas);
            GraphicsControlBlock control{};
            DGifSavedExtensionToGCB(gif, i, &control);
            shown->delays.push_back(control.DelayTime);
            shown->disposals.push_back(control.DisposalMode);
        }
        const SavedImage& first = gif->SavedImages[0];
        for (int k = 0; k + 1 < first.ExtensionBlockCount; ++k) {
            const ExtensionBlock& app = first.ExtensionBlocks[k];
            const ExtensionBlock& data = first.ExtensionBlocks[k + 1];
            if (app.Function == APPLICATION_EXT_FUNC_CODE && app.ByteCount == 11 &&
                std::memcmp(app.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount == 3) {
                shown->loops = data.Bytes[1] | data.Bytes[2] << 8;
            }
        }
    }
    DGifCloseFile(gif, &error);
    return shown;
}

TEST_F(RunnerTest, PrintsTickZeroEveryKthAndTheLastTick) {
    const RunResult run = Run({"--ticks", "5", "--every", "2", "--rate", "0.01"});
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(run.err.empty());
    const int printedTicks[] = {0, 2, 4, 5};
    ASSERT_EQ(run.out.size(), 4u * 19);

    // The same run in process: start-up, Play with a fresh sequence, 11 sub-steps per tick.
    Scene scene;
    RunStartup(scene, StartupParameters{});
    scene.design.MuscleRate = 0.01f;
    RandomSequence random;
    ASSERT_TRUE(StartAnimation(scene, random, 1));
    int ticked = 0;
    std::size_t line = 0;
    TickEngine engine(HardwareThreads());
    for (int tick : printedTicks) {
        for (; ticked < tick; ++ticked) {
            engine.Run(scene.sim, TickInputOf(scene, 10));
        }
        const std::vector<std::string> time = Split(run.out[line++]);
        ASSERT_EQ(time.size(), 3u);
        EXPECT_EQ(time[0], "time");
        EXPECT_EQ(time[1], std::to_string(tick));
        EXPECT_EQ(ReadSingle(time[2]), scene.sim.SimTime);
        for (int i = 0; i <= 17; ++i) {
            const std::vector<std::string> state = Split(run.out[line++]);
            ASSERT_EQ(state.size(), 9u);
            EXPECT_EQ(state[0], "state");
            EXPECT_EQ(state[1], std::to_string(tick));
            EXPECT_EQ(state[2], std::to_string(i));
            const ScenePoint& p = scene.sim.Points[i];
            const float expected[] = {p.GoalX, p.GoalY, p.PosX, p.PosY, p.VelX, p.VelY};
            for (int k = 0; k < 6; ++k) {
                EXPECT_EQ(ReadSingle(state[3 + k]), expected[k])
                    << "tick " << tick << " point " << i;
            }
        }
    }
}

TEST_F(RunnerTest, ListsTheDefaultDesign) {
    const RunResult run = Run({"--design"});
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.out.size(), 1u + 18 + 153);
    EXPECT_EQ(run.out[0], "rate,0");
    EXPECT_EQ(run.out[1], "point,0,5.5,5.5");
    EXPECT_EQ(run.out[18], "point,17,15.5,30.5");
    EXPECT_EQ(run.out[19], "link,0,1,0,0,0,0,1");
    EXPECT_EQ(run.out[171], "link,152,17,16,0,0,0,1");
}

TEST_F(RunnerTest, SavedDesignLoadsBackAndConnectReplacesLinks) {
    const std::string file = (dir_ / "block.sv2").string();
    ASSERT_EQ(Run({"--save", file, "--rate", "0.02"}).status, 0);
    const RunResult fromFile = Run({file, "--design"});
    ASSERT_EQ(fromFile.status, 0);
    RunResult direct = Run({"--design", "--rate", "0.02"});
    EXPECT_EQ(fromFile.out, direct.out);

    // Neighbours 5 apart only: 3 x 6 points have 3 x 5 + 2 x 6 of them.
    const RunResult connected = Run({file, "--connect", "5", "--design"});
    ASSERT_EQ(connected.status, 0);
    EXPECT_EQ(connected.out.size(), 1u + 18 + 27);
}

TEST_F(RunnerTest, ConnectListsThePairsWithinTheRadiusInOrder) {
    Scene design;
    RunStartup(design, StartupParameters{});
    design.design.Points.rebuild(2);
    const float positions[3][2] = {{0.5f, 0.5f}, {3.5f, 0.5f}, {0.5f, 4.5f}};
    for (int i = 0; i < 3; ++i) {
        design.design.Points[i].X = positions[i][0];
        design.design.Points[i].Y = positions[i][1];
        design.design.Points[i].Alive = kTrue;
    }
    design.design.Links.rebuild(0);
    design.design.Links[0] = {.P1 = 0, .P2 = 2, .IsMuscle = kTrue, .Stiffness = 3, .Alive = kTrue};
    const std::string file = (dir_ / "three.sv2").string();
    ASSERT_TRUE(SaveProjectFile(file, design).ok());

    struct Case {
        const char* radius;
        std::vector<std::string> links;
    };
    const Case cases[] = {
        {"3", {"link,0,1,0,0,0,0,0"}},
        {"4", {"link,0,1,0,0,0,0,0", "link,1,2,0,0,0,0,0"}},
        {"5", {"link,0,1,0,0,0,0,0", "link,1,2,0,0,0,0,0", "link,2,2,1,0,0,0,0"}},
        {"120", {"link,0,1,0,0,0,0,0", "link,1,2,0,0,0,0,0", "link,2,2,1,0,0,0,0"}},
    };
    for (const Case& c : cases) {
        const RunResult run = Run({file, "--connect", c.radius, "--design"});
        ASSERT_EQ(run.status, 0) << c.radius;
        ASSERT_EQ(run.out.size(), 4 + c.links.size()) << c.radius;
        const std::vector<std::string> links(run.out.begin() + 4, run.out.end());
        EXPECT_EQ(links, c.links) << "radius " << c.radius;
    }
}

TEST_F(RunnerTest, PlaysAFileWithAMuscleAsTheCoreDoes) {
    Scene design;
    RunStartup(design, StartupParameters{});
    design.design.Links[5].IsMuscle = kTrue;
    design.design.Links[5].MusclePhase = 1.25f;
    design.design.Links[5].MuscleBias = 0.3f;
    design.design.Links[5].Stiffness = 0.5f;
    design.design.MuscleRate = 0.05f;
    const std::string file = (dir_ / "muscle.sv2").string();
    ASSERT_TRUE(SaveProjectFile(file, design).ok());

    const RunResult listed = Run({file, "--design"});
    ASSERT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out[0], "rate,0.0500000007");
    EXPECT_EQ(listed.out[1 + 18 + 5], "link,5,3,2,-1,1.25,0.300000012,0.5");

    const RunResult run = Run({file, "--ticks", "40", "--every", "40", "--speed", "3", "--friction",
                               "1.5", "--stiffness", "2", "--gravity", "0.001"});
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.out.size(), 2u * 19);
    Scene scene;
    RunStartup(scene, StartupParameters{1.5f, 2, 0.001f});
    InstallDesign(scene, LoadProjectFile(file).design);
    RandomSequence random;
    ASSERT_TRUE(StartAnimation(scene, random, 2));
    TickEngine engine(HardwareThreads());
    for (int tick = 0; tick < 40; ++tick) {
        engine.Run(scene.sim, TickInputOf(scene, 3));
    }
    EXPECT_EQ(run.out[19].rfind("time,40,", 0), 0u);
    EXPECT_EQ(ReadSingle(Split(run.out[19])[2]), scene.sim.SimTime);
    for (int i = 0; i <= 17; ++i) {
        const std::vector<std::string> state = Split(run.out[20 + i]);
        EXPECT_EQ(ReadSingle(state[3]), scene.sim.Points[i].GoalX) << i;
        EXPECT_EQ(ReadSingle(state[8]), scene.sim.Points[i].VelY) << i;
    }
}

// The thread count changes only the pace: a grid large enough to be split among threads, with
// a held point, prints the same bytes on one thread as on many.
TEST_F(RunnerTest, EveryThreadCountPrintsTheSameBytes) {
    Scene grid = GridScene(60, 40, 1.5f);
    const std::string file = (dir_ / "grid.sv2").string();
    ASSERT_TRUE(SaveProjectFile(file, grid).ok());
    const std::vector<std::string> common = {file, "--connect", "2.2",    "--ticks",
                                             "30", "--every",   "10",     "--speed",
                                             "20", "--grab",    "7,90,20"};
    std::vector<std::string> one = common;
    one.insert(one.end(), {"--threads", "1"});
    const RunResult single = Run(one);
    ASSERT_EQ(single.status, 0) << single.message();
    ASSERT_GT(single.out.size(), 4u * 2400);
    for (const char* threads : {"2", "15"}) {
        std::vector<std::string> many = common;
        many.insert(many.end(), {"--threads", threads});
        const RunResult run = Run(many);
        ASSERT_EQ(run.status, 0) << run.message();
        EXPECT_EQ(run.out, single.out) << threads << " threads";
    }
}

TEST_F(RunnerTest, GrabPullsThePointTowardTheTarget) {
    const RunResult held = Run({"--ticks", "50", "--every", "50", "--grab", "17,100,50"});
    ASSERT_EQ(held.status, 0);
    const std::vector<std::string> last = Split(held.out.back());
    ASSERT_EQ(last[2], "17");
    EXPECT_GT(std::strtof(last[3].c_str(), nullptr), 40.0f); // from x 15.5 toward 100
}

TEST_F(RunnerTest, WritesFramesOfTheSceneView) {
    const std::string frames = (dir_ / "new" / "frames").string(); // made by the runner
    ASSERT_EQ(Run({"--ticks", "3", "--every", "2", "--frames", frames}).status, 0);
    for (const char* name : {"frame-000000.png", "frame-000002.png", "frame-000003.png"}) {
        std::ifstream in(fs::path(frames) / name, std::ios::binary);
        ASSERT_TRUE(in) << name;
        unsigned char header[24] = {};
        in.read(reinterpret_cast<char*>(header), sizeof header);
        EXPECT_EQ(header[1], 'P');
        EXPECT_EQ((header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19]), 893);
        EXPECT_EQ((header[20] << 24 | header[21] << 16 | header[22] << 8 | header[23]), 649);
    }
    EXPECT_FALSE(fs::exists(fs::path(frames) / "frame-000001.png"));
}

// --gif writes the printed ticks as one looping animation: each frame what the PNG of the same
// tick shows, each shown until the next printed tick (4 ticks are 6.25 hundredths, the last
// step's 2 ticks 3.125), the last for a whole step. The CSV is the same as without frames.
TEST_F(RunnerTest, WritesThePrintedTicksAsALoopingGif) {
    const std::vector<std::string> common = {"--ticks", "10", "--every", "4", "--rate", "0.03"};
    std::vector<std::string> arguments = common;
    arguments.insert(arguments.end(), {"--frames", "frames", "--gif", "run.gif"});
    const RunResult run = Run(arguments);
    ASSERT_EQ(run.status, 0) << run.message();
    EXPECT_TRUE(run.err.empty());
    EXPECT_EQ(run.out, Run(common).out);
    EXPECT_EQ(Entries(work_), (std::vector<std::string>{"frames", "run.gif"}));

    const std::optional<ShownGif> shown = ShowGif(work_ / "run.gif");
    ASSERT_TRUE(shown.has_value());
    const char* const ticks[] = {"000000", "000004", "000008", "000010"};
    ASSERT_EQ(shown->frames.size(), 4u);
    EXPECT_EQ(shown->delays, (std::vector<int>{6, 6, 3, 6}));
    EXPECT_EQ(shown->disposals, (std::vector<int>{1, 1, 1, 1})); // left in place
    EXPECT_EQ(shown->loops, 0);                                  // for ever
    for (std::size_t i = 0; i < 4; ++i) {
        const std::vector<std::uint32_t> png =
            ReadPngPixels(work_ / "frames" / ("frame-" + std::string(ticks[i]) + ".png"));
        ASSERT_EQ(png.size(), 893u * 649) << ticks[i];
        EXPECT_TRUE(shown->frames[i] == png) << "tick " << ticks[i];
    }
    EXPECT_NE(shown->frames[0], shown->frames[3]);

    // A run of no tick is one frame, shown for a step.
    ASSERT_EQ(Run({"--ticks", "0", "--every", "64", "--gif", "still.gif"}).status, 0);
    const std::optional<ShownGif> still = ShowGif(work_ / "still.gif");
    ASSERT_TRUE(still.has_value());
    EXPECT_EQ(still->delays, std::vector<int>{100});
}

// On the long track the frames follow the centre of mass: the default block, held by a point
// pulled far to the right, is drawn in every frame as the window's camera draws it from frame to
// frame, played in process, and ends well beyond the arena's view with its centre inside.
TEST_F(RunnerTest, LongTrackFramesFollowTheCentreOfMass) {
    ASSERT_EQ(Run({"--ticks", "400", "--every", "100", "--track", "long", "--grab", "17,900,60",
                   "--frames", "frames", "--quiet"})
                  .status,
              0);
    Scene scene;
    RunStartup(scene, StartupParameters{});
    scene.display = DisplaySettings{};
    RandomSequence random;
    RunSettings settings;
    settings.Track = TrackShape::Long;
    settings.Grab = RunGrab{17, 900, 60};
    SimulationRun run(std::move(scene), random, settings);
    ASSERT_TRUE(run.Started());
    RasterSurface pic = MakeSceneViewSurface(), grafik = MakeMusclePanelSurface();
    PolygonPixels polygonScreen;
    FrameView view{Camera{}, TrackShape::Long};
    int frames = 0;
    TickObserver compare([&](int tick, const Scene& played) {
        if (tick % 100 != 0) {
            return true;
        }
        view = NextFrameView(view, played);
        DrawAnimationFrame(played, pic, grafik, polygonScreen, view);
        pic.Refresh();
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06d.png", tick);
        const std::vector<std::uint32_t> png = ReadPngPixels(work_ / "frames" / name);
        const std::size_t size = static_cast<std::size_t>(pic.PixelWidth()) * pic.PixelHeight();
        EXPECT_TRUE(png ==
                    std::vector<std::uint32_t>(pic.ScreenPixels(), pic.ScreenPixels() + size))
            << name;
        ++frames;
        return true;
    });
    run.Observe(compare);
    run.PlayTo(400);
    EXPECT_EQ(frames, 5);
    EXPECT_GT(view.camera.left, 130);
    double x = 0, y = 0, count = 0;
    for (const ScenePoint& p : run.scene().sim.Points) {
        x += p.GoalX;
        y += p.GoalY;
        ++count;
    }
    const PixelPoint centre =
        CameraPixel(view.camera, static_cast<float>(x / count), static_cast<float>(y / count));
    EXPECT_GE(centre.x, 0);
    EXPECT_LT(centre.x, kSceneViewPixelWidth);
}

// The metrics watch every tick, not only the printed ones, and come after the CSV as one JSON
// line, or alone with --quiet. A walker with muscles, so that the clock, the strain and the
// extremes all move, compared with the same run in process.
TEST_F(RunnerTest, MetricsPrintTheRunInProcessAsOneJsonObject) {
    Scene design = WalkerScene();
    const std::string file = (dir_ / "walker.sv2").string();
    ASSERT_TRUE(SaveProjectFile(file, design).ok());
    const std::vector<std::string> common = {file, "--ticks",    "130", "--every",
                                             "50", "--friction", "1.5", "--metrics"};
    const RunResult run = Run(common);
    ASSERT_EQ(run.status, 0) << run.message();
    ASSERT_EQ(run.out.size(), 4u * 6 + 1); // ticks 0, 50, 100 and 130 of five points, the JSON
    EXPECT_EQ(run.out[4 * 6 - 6].rfind("time,130,", 0), 0u);
    std::vector<std::string> quiet = common;
    quiet.push_back("--quiet");
    const RunResult alone = Run(quiet);
    ASSERT_EQ(alone.status, 0) << alone.message();
    ASSERT_EQ(alone.out.size(), 1u);
    EXPECT_EQ(alone.out[0], run.out.back());

    Scene scene;
    RunStartup(scene, StartupParameters{1.5f, 1, 0.0004f});
    InstallDesign(scene, LoadProjectFile(file).design);
    RandomSequence random;
    ASSERT_TRUE(StartAnimation(scene, random, 1));
    LocomotionMetrics metrics(scene.sim);
    TickEngine engine(HardwareThreads());
    for (int tick = 1; tick <= 130; ++tick) {
        engine.Run(scene.sim, TickInputOf(scene, 10));
        metrics.AfterTick(scene.sim);
    }
    const LocomotionReport report = metrics.Report();
    ASSERT_TRUE(report.travelPerCycle && report.peakStrain);
    const std::optional<std::vector<std::pair<std::string, std::string>>> members =
        ParseFlatJson(alone.out[0]);
    ASSERT_TRUE(members) << alone.out[0];
    EXPECT_EQ(*members, ExpectedJson(report, StateHash(scene.sim))) << alone.out[0];
}

// --quiet leaves out every CSV line, the states and the design listing, and nothing else; a run
// of no tick has no speed, and a clock that stands still no travel per cycle.
TEST_F(RunnerTest, QuietPrintsNoCsvAndAbsentValuesAreNull) {
    struct Case {
        std::vector<std::string> arguments;
        std::size_t lines;
    };
    const Case cases[] = {
        {{"--quiet", "--ticks", "3"}, 0},
        {{"--quiet", "--design"}, 0},
        {{"--quiet", "--ticks", "3", "--every", "2", "--frames", "frames", "--save", "out.sv2"}, 0},
        {{"--ticks", "0", "--metrics"}, 19 + 1},
        {{"--ticks", "0", "--metrics", "--quiet"}, 1},
    };
    for (const Case& c : cases) {
        const RunResult run = Run(c.arguments);
        const std::string label = c.arguments[0] + " " + c.arguments.back();
        ASSERT_EQ(run.status, 0) << label << ": " << run.message();
        EXPECT_TRUE(run.err.empty()) << label;
        EXPECT_EQ(run.out.size(), c.lines) << label;
    }
    EXPECT_EQ(
        Entries(work_ / "frames"),
        (std::vector<std::string>{"frame-000000.png", "frame-000002.png", "frame-000003.png"}));
    EXPECT_TRUE(fs::exists(work_ / "out.sv2"));

    const RunResult still = Run({"--ticks", "0", "--metrics", "--quiet"});
    const std::optional<std::vector<std::pair<std::string, std::string>>> members =
        ParseFlatJson(still.out.at(0));
    ASSERT_TRUE(members) << still.out[0];
    const std::pair<std::string, std::string> expected[] = {
        {"ticks", "0"},
        {"points", "18"},
        {"start_centre_x", "10.5"},
        {"end_centre_x", "10.5"},
        {"travel_x", "0"},
        {"mean_speed_x", "null"},
        {"muscle_cycles", "0"},
        {"travel_per_cycle", "null"},
        {"highest_y", "5.5"},
        {"lowest_y", "30.5"},
        {"finite", "true"},
        {"wall_touch_tick", "null"},
    };
    for (const auto& member : expected) {
        EXPECT_NE(std::find(members->begin(), members->end(), member), members->end())
            << member.first << " " << member.second << " in " << still.out[0];
    }
}

TEST_F(RunnerTest, RefusesBadInputWithStatusTwo) {
    const std::string malformed = (dir_ / "bad.sv2").string();
    std::ofstream(malformed, std::ios::binary) << "not a project";
    const std::string unplayable = SaveLinklessBlock(dir_);
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--ticks"},
        {"--ticks", "-1"},
        {"--speed", "ten"},
        {"--speed", "32768"},
        {"--every", "0"},
        {"--friction", "nan"},
        {"--grab", "1,2"},
        {"--grab", "18,50,50"}, // the default block has points 0 to 17
        {"--connect", "0.5"},
        {"--connect", "121"},
        {"a.sv2", "b.sv2"},
        {"--quiet=1"},
        {(dir_ / "missing.sv2").string()},
        {malformed},
        {unplayable, "--ticks", "3", "--save", "out.sv2"}, // nothing saved of a run refused
    };
    for (const std::vector<std::string>& arguments : cases) {
        const RunResult run = Run(arguments);
        EXPECT_EQ(run.status, 2) << arguments[0];
        EXPECT_EQ(Entries(work_), std::vector<std::string>{}) << arguments[0];
        EXPECT_EQ(run.err.size(), 1u) << arguments[0];
        EXPECT_TRUE(run.out.empty()) << arguments[0];
    }
    // The reader's own message names the file.
    EXPECT_NE(Run({malformed}).err.at(0).find("bad.sv2"), std::string::npos);
}

TEST_F(RunnerTest, HelpPrintsTheUsageWithEveryOption) {
    const RunResult run = Run({"--help"});
    EXPECT_EQ(run.status, 0);
    ASSERT_FALSE(run.out.empty());
    EXPECT_EQ(run.out[0].rfind("usage: brusvit-sim", 0), 0u);
    std::string help;
    for (const std::string& line : run.out) {
        help += line + "\n";
    }
    for (const char* option : {"--ticks", "--speed", "--friction", "--stiffness", "--gravity",
                               "--rate", "--grab", "--every", "--frames", "--gif", "--design",
                               "--save", "--connect", "--metrics", "--quiet"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    // The defaults, each where its option is.
    for (const char* text :
         {"32767 (10)", "more (2)", "1000 (1)", "1 (0.0004)", "(K/64 s)", "--ticks ticks (512)",
          "100000000 (2000)", "Each option is given at most once", "Exit status: 0 done; 2 bad",
          "cannot play", "has no muscles; 1 a file"}) {
        EXPECT_NE(help.find(text), std::string::npos) << text;
    }
}

// Every file the run is to write is checked before it starts: anything but a regular file or a
// missing one in a file's place, a read-only file, a folder that cannot take a file, and the
// same inside the folders of --frames and --keep. The run prints nothing, and what was there is
// left as it was, with no temporary file beside it.
TEST_F(RunnerTest, RefusesEveryOutputThatCannotBeWrittenBeforeTheRun) {
    const fs::path place = dir_ / "targets";
    fs::create_directories(place / "frames");
    fs::create_directories(place / "kept");
    fs::create_directories(place / "folder");
    const auto put = [&](const fs::path& path, mode_t mode) {
        std::ofstream(path) << "old";
        ::chmod(path.c_str(), mode);
    };
    put(place / "read-only", 0444);
    put(place / "plain", 0644);
    put(place / "frames" / "frame-000002.png", 0444); // printed by --ticks 4 --every 2
    put(place / "kept" / "generation-000003.sv2", 0444);
    ASSERT_EQ(::mkfifo((place / "fifo").c_str(), 0644), 0);
    fs::create_symlink("fifo", place / "link-to-fifo");
    // A private device node with the null device's numbers; making one needs root.
    const bool device = ::mknod((place / "device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (!device) {
        std::cout << "no device node rows: mknod needs root\n";
    }
    struct Case {
        std::string target; // in `place`
        const char* reason;
        bool needsDevice = false;
    };
    const Case files[] = {
        {"fifo", "это не обычный файл"},
        {"link-to-fifo", "это не обычный файл"},
        {"device", "это не обычный файл", true},
        {"folder", "это папка, а не файл"},
        {"read-only", "нет прав доступа"},
        {"missing/out", "папка не найдена"},
        {"plain/out", "в пути есть имя, которое не является папкой"},
    };
    const std::string walker = SaveMuscleBlock(dir_);
    struct Output {
        std::vector<std::string> arguments; // the target follows
    };
    const Output outputs[] = {
        {{"--ticks", "4", "--save"}},
        {{"--ticks", "4", "--gif"}},
        {{"--ticks", "4", "--html"}},
        {{walker, "--optimize", "--budget", "32", "--save"}},
    };
    std::vector<std::pair<std::vector<std::string>, std::string>> runs;
    for (const Output& output : outputs) {
        for (const Case& c : files) {
            if (c.needsDevice && !device) {
                continue;
            }
            std::vector<std::string> arguments = output.arguments;
            arguments.push_back((place / c.target).string());
            runs.emplace_back(arguments, c.target + ": " + c.reason);
        }
    }
    // The folders: a file in their place, and a file in them that the run would replace.
    runs.push_back({{"--ticks", "4", "--frames", (place / "plain").string()},
                    "plain: в пути есть имя, которое не является папкой"});
    runs.push_back({{"--ticks", "4", "--every", "2", "--frames", (place / "frames").string()},
                    "frame-000002.png: нет прав доступа"});
    runs.push_back({{walker, "--optimize", "--budget", "32", "--keep", (place / "kept").string(),
                     "--save", "best.sv2"},
                    "generation-000003.sv2: нет прав доступа"});
    runs.push_back({{walker, "--optimize", "--budget", "32", "--keep",
                     (place / "plain" / "kept").string(), "--save", "best.sv2"},
                    "plain/kept: в пути есть имя, которое не является папкой"});

    const auto listing = [&] {
        std::vector<std::string> found;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(place)) {
            struct stat info {};
            ::lstat(entry.path().c_str(), &info);
            found.push_back(entry.path().string() + " " + std::to_string(info.st_mode));
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    const std::vector<std::string> before = listing();
    for (const auto& [arguments, expected] : runs) {
        const RunResult run = Run(arguments);
        const std::string label = arguments[arguments.size() - 2] + " " + arguments.back();
        EXPECT_EQ(run.status, 1) << label;
        ASSERT_EQ(run.err.size(), 1u) << label << ": " << run.message();
        EXPECT_NE(run.err[0].find("cannot write "), std::string::npos) << run.err[0];
        EXPECT_NE(run.err[0].find(expected), std::string::npos) << run.err[0];
        EXPECT_TRUE(run.out.empty()) << label;
        EXPECT_EQ(Entries(work_), std::vector<std::string>{}) << label;
    }
    EXPECT_EQ(listing(), before);
}

// --save and --gif replace a regular file alike, keeping the file's mode and, through a
// symbolic link, the link.
TEST_F(RunnerTest, OutputsReplaceFilesThroughLinksKeepingTheirMode) {
    for (const char* option : {"--save", "--gif"}) {
        fs::remove_all(work_);
        fs::create_directories(work_);
        std::ofstream(work_ / "real") << "old";
        ::chmod((work_ / "real").c_str(), 0640);
        fs::create_symlink("real", work_ / "link");
        const RunResult run = Run({"--ticks", "2", "--quiet", option, "link"});
        ASSERT_EQ(run.status, 0) << option << ": " << run.message();
        EXPECT_TRUE(fs::is_symlink(work_ / "link")) << option;
        EXPECT_GT(fs::file_size(work_ / "real"), 3u) << option;
        EXPECT_EQ(static_cast<unsigned>(fs::status(work_ / "real").permissions()), 0640u) << option;
        EXPECT_EQ(Entries(work_), (std::vector<std::string>{"link", "real"})) << option;
    }
}

// Ctrl+C, SIGTERM or a hang-up while an animation or a design is being written removes its
// temporary file, and the run ends by the signal. A temporary file a killed run left is removed by
// the next run that writes into its folder.
TEST_F(RunnerTest, SignalsDuringWritesLeaveNoTemporaryFile) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::chdir(work_.c_str()) != 0)
                ::_exit(126);
            ::signal(signal, SIG_DFL); // a test started in the background ignores SIGINT
            if (std::freopen("/dev/null", "w", stdout) == nullptr)
                ::_exit(126);
            ::execl(BRUSVIT_SIM_BINARY, BRUSVIT_SIM_BINARY, "--ticks", "1000000", "--quiet",
                    "--gif", "run.gif", nullptr);
            ::_exit(127);
        }
        // Until the animation has begun: its temporary file is there.
        for (int wait = 0; wait < 500 && Entries(work_).empty(); ++wait) {
            ::usleep(10'000);
        }
        EXPECT_EQ(Entries(work_).size(), 1u) << signal;
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << signal;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(Entries(work_), std::vector<std::string>{}) << signal;
    }

    // The same while --save writes a design large enough to catch its temporary file: a few
    // tries each, since a fast disk may finish before the signal comes.
    Scene large;
    RunStartup(large, StartupParameters{});
    while (large.design.LastLink() < 299999) {
        SceneLink& link = large.design.Links[large.design.Links.append()];
        link.P1 = static_cast<std::int16_t>(large.design.LastLink() % 18);
        link.P2 = static_cast<std::int16_t>((large.design.LastLink() + 1) % 18);
    }
    const std::string design = (dir_ / "large.sv2").string();
    ASSERT_TRUE(SaveProjectFile(design, large).ok());
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        bool caught = false;
        for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
            fs::remove_all(work_);
            fs::create_directories(work_);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                if (::chdir(work_.c_str()) != 0)
                    ::_exit(126);
                ::signal(signal, SIG_DFL);
                ::execl(BRUSVIT_SIM_BINARY, BRUSVIT_SIM_BINARY, design.c_str(), "--design",
                        "--quiet", "--save", "out.sv2", nullptr);
                ::_exit(127);
            }
            int status = 0;
            while (Entries(work_).empty() && ::waitpid(child, &status, WNOHANG) == 0) {
                ::usleep(100);
            }
            ::kill(child, signal);
            ::waitpid(child, &status, 0);
            // Whenever the signal came, no temporary file is left; it came during the save when
            // the run ended by it with no design written.
            const std::vector<std::string> left = Entries(work_);
            EXPECT_TRUE(left.empty() || left == std::vector<std::string>{"out.sv2"})
                << signal << ": " << (left.empty() ? "" : left[0]);
            caught = WIFSIGNALED(status) && WTERMSIG(status) == signal && left.empty();
        }
        EXPECT_TRUE(caught) << "the save of signal " << signal << " was never caught under way";
    }
    fs::remove_all(work_);
    fs::create_directories(work_);

    // A run killed outright leaves its temporary file; the next writer there removes it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::chdir(work_.c_str()) != 0)
            ::_exit(126);
        if (std::freopen("/dev/null", "w", stdout) == nullptr)
            ::_exit(126);
        ::execl(BRUSVIT_SIM_BINARY, BRUSVIT_SIM_BINARY, "--ticks", "1000000", "--quiet", "--gif",
                "run.gif", nullptr);
        ::_exit(127);
    }
    for (int wait = 0; wait < 500 && Entries(work_).empty(); ++wait) {
        ::usleep(10'000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_EQ(Entries(work_).size(), 1u);
    ASSERT_EQ(Run({"--design", "--quiet", "--save", "out.sv2"}).status, 0);
    EXPECT_EQ(Entries(work_), std::vector<std::string>{"out.sv2"});
}

// Every bound of every range, in combinations that reach each grab corner once, on a design with
// muscles so that the rate matters: 98 304 sub-steps each, every value printed stays finite.
TEST_F(RunnerTest, EveryRangeBoundPlaysFinite) {
    Scene design;
    RunStartup(design, StartupParameters{});
    for (int j = 0; j <= design.design.LastLink(); j += 7) {
        design.design.Links[j].IsMuscle = kTrue;
        design.design.Links[j].MuscleBias = 0.3f;
    }
    const std::string file = (dir_ / "muscles.sv2").string();
    ASSERT_TRUE(SaveProjectFile(file, design).ok());

    const std::vector<std::vector<std::string>> bounds = {
        {"--friction", "0.8", "--stiffness", "0", "--gravity", "1", "--rate", "1", "--grab",
         "17,1000,-1000"},
        {"--friction", "3.40282347e38", "--stiffness", "1000", "--gravity", "-1", "--rate", "-1",
         "--grab", "0,-1000,1000"},
        {"--friction", "0.8", "--stiffness", "1000", "--gravity", "-1", "--rate", "1", "--grab",
         "5,-1000,-1000"},
        {"--friction", "3.40282347e38", "--stiffness", "0", "--gravity", "1", "--rate", "-1",
         "--grab", "12,1000,1000"},
    };
    for (const std::vector<std::string>& options : bounds) {
        std::vector<std::string> arguments = {file, "--ticks", "3", "--speed", "32767"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const RunResult run = Run(arguments);
        ASSERT_EQ(run.status, 0) << options[1] << " " << options[9];
        ASSERT_EQ(run.out.size(), 4u * 19);
        for (const std::string& line : run.out) {
            const std::vector<std::string> fields = Split(line);
            for (std::size_t k = fields[0] == "time" ? 2 : 3; k < fields.size(); ++k) {
                EXPECT_TRUE(std::isfinite(std::strtof(fields[k].c_str(), nullptr)))
                    << line << " with " << options[1] << " " << options[9];
            }
        }
    }
}

// The whole command line is checked before anything is written: each of these would otherwise
// leave out.sv2 or a frames folder behind.
TEST_F(RunnerTest, RefusesOutOfRangeAndMissingValuesBeforeWritingAnything) {
    struct Case {
        std::vector<std::string> arguments;
        const char* option; // named in the message
    };
    const Case cases[] = {
        {{"--friction", "-0.05"}, "--friction"},
        {{"--friction", "1e-45"}, "--friction"},
        {{"--friction", "0.79"}, "--friction"},
        {{"--friction", "3.5e38"}, "--friction"},
        {{"--stiffness", "-1"}, "--stiffness"},
        {{"--stiffness", "1000.5"}, "--stiffness"},
        {{"--gravity", "-1.5"}, "--gravity"},
        {{"--gravity", "2"}, "--gravity"},
        {{"--rate", "3e38"}, "--rate"},
        {{"--rate", "-1.25"}, "--rate"},
        {{"--grab", "0,-3e38,3e38"}, "--grab"},
        {{"--grab", "0,1000.5,0"}, "--grab"},
        {{"--grab", "0,0,-1001"}, "--grab"},
        {{"--grab", "99,0,0"}, "--grab"},             // the default block ends at point 17
        {{"--design", "--grab", "18,0,0"}, "--grab"}, // listing the design checks it too
        {{"--save", "--design"}, "--save"},
        {{"--frames", "--design"}, "--frames"},
        {{"--friction", "--stiffness", "2"}, "--friction"},
        {{"--grab", "--design"}, "--grab"},
        {{"--connect", "--design"}, "--connect"},
        {{"--every"}, "--every"},
        {{"--threads", "0"}, "--threads"},
        {{"--threads", "1025"}, "--threads"},
        {{"--threads", "2.5"}, "--threads"},
        {{"--design", "--metrics"}, "--metrics"}, // nothing to measure without a run
        {{"--metrics", "--design", "--quiet"}, "--metrics"},
        {{"--save", "--metrics"}, "--save"},
        {{"--frames", "--quiet"}, "--frames"},
        {{"--gif"}, "--gif"},
        {{"--gif", "--quiet"}, "--gif"},
        {{"--gif", ""}, "--gif"},
        {{"--design", "--gif", "out.gif"}, "--gif"}, // an animation of no run
        {{"--track", "wide"}, "--track"},
        {{"--track", "Long"}, "--track"},
        {{"--track"}, "--track"},
        // Each option once, so that a second value never silently wins.
        {{"--save", "other.sv2"}, "--save"},
        {{"--ticks", "2", "--ticks", "3"}, "--ticks"},
        {{"--grab", "0,1,1", "--grab", "1,2,2"}, "--grab"},
        {{"--quiet", "--quiet"}, "--quiet"},
        {{"--metrics", "--metrics"}, "--metrics"},
    };
    for (const Case& c : cases) {
        fs::remove_all(work_);
        fs::create_directories(work_);
        std::vector<std::string> arguments = {"--save", "out.sv2", "--frames", "frames"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const RunResult run = Run(arguments);
        const std::string label = c.arguments[0] + " " + c.arguments.back();
        EXPECT_EQ(run.status, 2) << label;
        EXPECT_EQ(run.err.size(), 1u) << label;
        EXPECT_NE(run.message().find(c.option), std::string::npos)
            << label << ": " << run.message();
        EXPECT_TRUE(run.out.empty()) << label;
        EXPECT_EQ(Entries(work_), std::vector<std::string>{}) << label;
    }
}

// A write that fails half-way, as on a full disk, leaves neither a partial file nor a temporary
// one, and a file being replaced stays as it was.
TEST_F(RunnerTest, FailedWritesLeaveNoPartialFile) {
    const Launch fourKilobytes{.fileSizeBlocks = 8, .out = {}}; // a project takes 7.5 kB
    const Launch oneKilobyte{.fileSizeBlocks = 2, .out = {}};   // the first frame 4.5 kB

    const RunResult frames = Run({"--frames", "frames"}, oneKilobyte);
    EXPECT_EQ(frames.status, 1);
    ASSERT_EQ(frames.err.size(), 1u);
    EXPECT_NE(frames.err[0].find("frame-000000.png"), std::string::npos) << frames.err[0];
    EXPECT_EQ(Entries(work_ / "frames"), std::vector<std::string>{});
    fs::remove_all(work_ / "frames");

    // An animation of 41 frames takes 80 kB; one that cannot be begun fails before the run.
    const RunResult gif = Run({"--ticks", "40", "--gif", "run.gif"}, fourKilobytes);
    EXPECT_EQ(gif.status, 1);
    ASSERT_EQ(gif.err.size(), 1u);
    EXPECT_NE(gif.err[0].find("cannot write run.gif"), std::string::npos) << gif.err[0];
    const RunResult folder = Run({"--ticks", "40", "--gif", "missing/run.gif"});
    EXPECT_EQ(folder.status, 1);
    ASSERT_EQ(folder.err.size(), 1u);
    EXPECT_NE(folder.err[0].find("missing/run.gif"), std::string::npos) << folder.err[0];
    EXPECT_TRUE(folder.out.empty());
    EXPECT_EQ(Entries(work_), std::vector<std::string>{});

    ASSERT_EQ(Run({"--save", "kept.sv2", "--rate", "0.02"}).status, 0);
    auto bytesOf = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = bytesOf(work_ / "kept.sv2");
    const RunResult save = Run({"--save", "kept.sv2", "--design"}, fourKilobytes);
    EXPECT_EQ(save.status, 1);
    ASSERT_EQ(save.err.size(), 1u);
    // The system's size limit, not a claim about the links.
    EXPECT_NE(save.err[0].find("файл больше, чем позволяет система"), std::string::npos)
        << save.err[0];
    EXPECT_TRUE(save.out.empty());
    EXPECT_EQ(bytesOf(work_ / "kept.sv2"), before);
    EXPECT_EQ(Entries(work_), std::vector<std::string>{"kept.sv2"});
}

TEST_F(RunnerTest, LostStandardOutputFailsTheRun) {
    // 2000 points print some 130 kB for tick 0 alone, more than the output buffer holds, so the
    // write fails while the first tick is printed and the run stops before any frame.
    Scene design;
    RunStartup(design, StartupParameters{});
    while (design.design.LastPoint() < 1999) {
        ScenePoint& p = design.design.Points[design.design.Points.append()];
        const int i = design.design.LastPoint();
        p.X = 5.5f + static_cast<float>(i % 50) * 2;
        p.Y = 40.5f + static_cast<float>(i / 50);
        p.Alive = kTrue;
    }
    const std::string large = (dir_ / "large.sv2").string();
    ASSERT_TRUE(SaveProjectFile(large, design).ok());

    const std::vector<std::vector<std::string>> cases = {
        {"--help"},
        {"--design"},
        {"--ticks", "5"},
        {"--ticks", "5", "--metrics", "--quiet"}, // lost when the buffer is sent at the end
        {large, "--ticks", "3", "--frames", "frames"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        const RunResult run = Run(arguments, {.out = "/dev/full"});
        EXPECT_EQ(run.status, 1) << arguments[0];
        EXPECT_EQ(run.err.size(), 1u) << arguments[0];
        EXPECT_NE(run.message().find("cannot write the output"), std::string::npos)
            << arguments[0] << ": " << run.message();
    }
    EXPECT_EQ(Entries(work_ / "frames"), std::vector<std::string>{});
}

} // namespace

// A small design with muscles for --optimize: the builders' walker, four muscles on eight links.
std::string SaveMuscleBlock(const fs::path& dir) {
    const std::string file = (dir / "muscles.sv2").string();
    EXPECT_TRUE(SaveProjectFile(file, WalkerScene()).ok());
    return file;
}

std::vector<char> FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One JSON line per generation with the runs so far and the best score so far, progress on
// standard error, the best design saved; every thread count prints and saves the same bytes.
// A JSON file plays at the settings it holds, an option given overrides one of them, and
// --save picks the form by the name.
TEST_F(RunnerTest, PlaysAJsonFileAtItsSettingsUnlessAnOptionOverridesThem) {
    Scene design;
    RunStartup(design, StartupParameters{});
    design.design.Links[5].IsMuscle = kTrue;
    design.design.Links[5].MusclePhase = 1.25f;
    design.design.MuscleRate = 0.05f;
    const std::string sv2 = (dir_ / "muscle.sv2").string();
    const std::string json = (dir_ / "muscle.json").string();
    ASSERT_TRUE(SaveProjectFile(sv2, design).ok());
    ASSERT_TRUE(SaveDesignFile(json, design, {1.5f, 2.0f, 0.001f, 3}).ok());
    const std::vector<std::string> ticks = {"--ticks", "40", "--every", "40"};
    const auto run = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), ticks.begin(), ticks.end());
        return Run(arguments);
    };
    const RunResult fromJson = run({json});
    ASSERT_EQ(fromJson.status, 0) << fromJson.message();
    EXPECT_EQ(fromJson.out, run({sv2, "--speed", "3", "--friction", "1.5", "--stiffness", "2",
                                 "--gravity", "0.001"})
                                .out);
    const RunResult faster = run({json, "--speed", "5"});
    EXPECT_EQ(faster.out, run({sv2, "--speed", "5", "--friction", "1.5", "--stiffness", "2",
                               "--gravity", "0.001"})
                              .out);
    EXPECT_NE(faster.out, fromJson.out);

    // OUT.json holds the design and the settings played; any other name gets the .sv2 bytes.
    const std::string savedJson = (dir_ / "saved.json").string();
    const std::string savedSv2 = (dir_ / "saved.sv2").string();
    ASSERT_EQ(Run({sv2, "--save", savedJson, "--speed", "4", "--design"}).status, 0);
    ASSERT_EQ(Run({json, "--save", savedSv2, "--design"}).status, 0);
    const JsonLoadResult saved = LoadDesignFile(savedJson);
    ASSERT_TRUE(saved.json);
    EXPECT_EQ(saved.settings, (PanelSettings{2.0f, 1.0f, 0.0004f, 4}));
    EXPECT_EQ(Run({savedJson, "--design"}).out, Run({sv2, "--design"}).out);
    EXPECT_EQ(FileBytes(savedSv2), FileBytes(sv2));

    // A foreign spring model plays, with a word on standard error that its physics differ.
    const std::string model = (dir_ / "model.json").string();
    std::ofstream(model) << R"({"masses": [{"s": {"x": 0, "y": 0}}, {"s": {"x": 1, "y": 0}}],
        "springs": [{"m1": 0, "m2": 1, "restlength": 1, "amplitude": 0.5, "phase": 0}]})";
    const RunResult imported = Run({model, "--design"});
    ASSERT_EQ(imported.status, 0);
    EXPECT_EQ(imported.out.size(), 1u + 2 + 1);
    EXPECT_NE(imported.message().find("физика которого отличается"), std::string::npos);
}

TEST_F(RunnerTest, OptimizePrintsAJsonLinePerGenerationAndSavesTheBest) {
    const std::string file = SaveMuscleBlock(dir_);
    std::vector<std::vector<std::string>> outputs;
    std::vector<std::vector<char>> saved;
    for (const char* threads : {"1", "3"}) {
        const RunResult run = Run({file, "--optimize", "--ticks", "16", "--budget", "128", "--seed",
                                   "7", "--rate-too", "--save", "best.sv2", "--threads", threads});
        ASSERT_EQ(run.status, 0) << run.message();
        // Four islands of 16: the first populations and one more generation fit the budget of
        // 128.
        ASSERT_EQ(run.out.size(), 2u);
        double lastBest = -1e300;
        for (std::size_t g = 0; g < run.out.size(); ++g) {
            const auto members = ParseFlatJson(run.out[g]);
            ASSERT_TRUE(members) << run.out[g];
            ASSERT_EQ(members->size(), 3u);
            EXPECT_EQ((*members)[0], std::make_pair(std::string("generation"), std::to_string(g)));
            EXPECT_EQ((*members)[1],
                      std::make_pair(std::string("evaluations"), std::to_string(64 * (g + 1))));
            EXPECT_EQ((*members)[2].first, "best");
            const double best = std::strtod((*members)[2].second.c_str(), nullptr);
            EXPECT_GE(best, lastBest);
            lastBest = best;
        }
        EXPECT_NE(run.message().find("generation 1: 128 runs, best"), std::string::npos)
            << run.message();
        EXPECT_NE(run.message().find("runs/s"), std::string::npos);
        const LoadResult loaded = LoadProjectFile((work_ / "best.sv2").string());
        ASSERT_TRUE(loaded.ok()) << ReasonOf(loaded.failure);
        EXPECT_EQ(loaded.design.Links.upper(), 7);
        EXPECT_EQ(Entries(work_), std::vector<std::string>{"best.sv2"});
        outputs.push_back(run.out);
        saved.push_back(FileBytes(work_ / "best.sv2"));
    }
    EXPECT_EQ(outputs[1], outputs[0]);
    EXPECT_EQ(saved[1], saved[0]);

    // A .json name gets the same best design in the JSON form, with the settings searched at.
    const RunResult json = Run({file, "--optimize", "--ticks", "16", "--budget", "40", "--seed",
                                "7", "--rate-too", "--save", "best.json", "--speed", "6"});
    ASSERT_EQ(json.status, 0) << json.message();
    const JsonLoadResult best = LoadDesignFile((work_ / "best.json").string());
    ASSERT_TRUE(best.ok() && best.json) << ReasonOf(best.failure);
    EXPECT_EQ(best.settings.SubStepSetting, 6);
    const RunResult sameSearch =
        Run({file, "--optimize", "--ticks", "16", "--budget", "40", "--seed", "7", "--rate-too",
             "--save", "same.sv2", "--speed", "6"});
    ASSERT_EQ(sameSearch.status, 0) << sameSearch.message();
    EXPECT_EQ(Run({(work_ / "best.json").string(), "--design"}).out,
              Run({(work_ / "same.sv2").string(), "--design"}).out);
}

// Ctrl+C or SIGTERM ends the search after the generation that is running and the best so far is
// saved.
TEST_F(RunnerTest, OptimizeInterruptedStillSavesTheBestSoFar) {
    const std::string file = SaveMuscleBlock(dir_);
    for (const char* signal : {"INT", "TERM"}) {
        fs::remove(work_ / "best.sv2");
        const std::string command =
            "cd " + Quote(work_.string()) + " && timeout --preserve-status -s " + signal + " 0.5 " +
            Quote(BRUSVIT_SIM_BINARY) + " " + Quote(file) +
            " --optimize --ticks 8 --budget 100000000 --save best.sv2 --threads "
            "2 >" +
            Quote((dir_ / "out").string()) + " 2>" + Quote((dir_ / "err").string());
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw)) << signal;
        EXPECT_EQ(WEXITSTATUS(raw), 0) << signal;
        EXPECT_FALSE(ReadLines(dir_ / "out").empty()) << signal;
        EXPECT_TRUE(LoadProjectFile((work_ / "best.sv2").string()).ok()) << signal;
        std::string err;
        for (const std::string& line : ReadLines(dir_ / "err")) {
            err += line + "\n";
        }
        EXPECT_NE(err.find("stopped by an interrupt"), std::string::npos) << signal << ": " << err;
    }
}

// The best so far is saved as soon as the interrupt comes, not only after the running
// generation: whoever sent SIGTERM may kill the search soon after (mpirun does a second later),
// and a generation of long runs takes longer than that.
TEST_F(RunnerTest, AnInterruptSavesTheBestSoFarAtOnce) {
    const std::string file = SaveMuscleBlock(dir_);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::chdir(work_.c_str()) != 0)
            ::_exit(126);
        if (std::freopen((dir_ / "out").c_str(), "w", stdout) == nullptr)
            ::_exit(126);
        if (std::freopen((dir_ / "err").c_str(), "w", stderr) == nullptr)
            ::_exit(126);
        // One island of 16 long runs: a generation takes a fraction of a second on one thread
        // (several under a sanitizer), so the search is surely running when SIGTERM comes.
        ::execl(BRUSVIT_SIM_BINARY, BRUSVIT_SIM_BINARY, file.c_str(), "--optimize", "--ticks",
                "1000000", "--track", "long", "--islands", "1", "--budget", "100000000",
                "--threads", "1", "--save", "best.sv2", nullptr);
        ::_exit(127);
    }
    // After the first generation, SIGTERM, and half a second later SIGKILL.
    for (int wait = 0; wait < 12000 && ReadLines(dir_ / "out").empty(); ++wait) {
        ::usleep(10'000);
    }
    ASSERT_FALSE(ReadLines(dir_ / "out").empty());
    ::kill(child, SIGTERM);
    ::usleep(500'000);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Killed in the middle of a later generation, or ended after it: either way the file and
    // the line below were written at once, before the kill.
    const LoadResult saved = LoadProjectFile((work_ / "best.sv2").string());
    ASSERT_TRUE(saved.ok()) << ReasonOf(saved.failure);
    std::string err;
    for (const std::string& line : ReadLines(dir_ / "err")) {
        err += line + "\n";
    }
    EXPECT_NE(err.find("best.sv2: best "), std::string::npos) << err;
    EXPECT_TRUE(
        std::regex_search(err, std::regex(R"(so far \(generation \d+\) saved on the interrupt)")))
        << err;
    EXPECT_EQ(Entries(work_), std::vector<std::string>{"best.sv2"});
}

// The optimiser's options are checked the runner's way: status 2, one line naming the option,
// nothing written; the help states them with their ranges.
TEST_F(RunnerTest, OptimizeRefusesBadOptionsBeforeWritingAnything) {
    const std::string file = SaveMuscleBlock(dir_);
    struct Case {
        std::vector<std::string> arguments;
        const char* named; // in the message
    };
    const Case cases[] = {
        {{file, "--optimize"}, "--save"},
        {{file, "--optimize", "--save", "out.sv2", "--objective", "up"}, "--objective"},
        {{file, "--optimize", "--save", "out.sv2", "--budget", "1"}, "--budget"},
        {{file, "--optimize", "--save", "out.sv2", "--budget", "100000001"}, "--budget"},
        {{file, "--optimize", "--save", "out.sv2", "--seed", "-1"}, "--seed"},
        {{file, "--optimize", "--save", "out.sv2", "--seed", "4294967296"}, "--seed"},
        {{file, "--optimize", "--save", "out.sv2", "--ticks", "0"}, "--ticks"},
        {{file, "--optimize", "--save", "out.sv2", "--metrics"}, "--metrics"},
        {{file, "--optimize", "--save", "out.sv2", "--frames", "frames"}, "--frames"},
        {{file, "--save", "out.sv2", "--rate-too"}, "--optimize"},
        {{file, "--save", "out.sv2", "--seed", "3"}, "--optimize"},
        {{file, "--optimize", "--save", "out.sv2", "--islands", "0"}, "--islands"},
        {{file, "--optimize", "--save", "out.sv2", "--islands", "257"}, "--islands"},
        {{file, "--optimize", "--save", "out.sv2", "--islands", "2.5"}, "--islands"},
        {{file, "--optimize", "--save", "out.sv2", "--algorithm", "nsga2"}, "--algorithm"},
        {{file, "--optimize", "--save", "out.sv2", "--algorithm", "GACO"}, "--algorithm"},
        {{file, "--save", "out.sv2", "--islands", "2"}, "--optimize"},
        {{file, "--save", "out.sv2", "--algorithm", "cmaes"}, "--optimize"},
        {{file, "--save", "out.sv2", "--upright"}, "--optimize"},
        {{file, "--optimize", "--save", "out.sv2", "--objective", "effort"}, "--objective"},
        {{file, "--optimize", "--save", "out.sv2", "--objective", "right,effort,effort"},
         "--objective"},
        {{file, "--optimize", "--save", "out.sv2", "--objective", "right,effort", "--algorithm",
          "gaco"},
         "--algorithm"},
        {{file, "--save", "out.sv2", "--keep", "kept"}, "--optimize"},
        {{file, "--optimize", "--save", "out.sv2", "--keep", ""}, "--keep"},
        {{file, "--optimize", "--save", "out.sv2", "--keep", "--seed"}, "--keep"},
        {{"--optimize", "--save", "out.sv2"}, "muscles"}, // the default block has none
        {{SaveLinklessBlock(dir_), "--optimize", "--save", "out.sv2"}, "cannot play"},
        {{file, "--optimize", "--optimize", "--save", "out.sv2"}, "twice"},
    };
    for (const Case& c : cases) {
        fs::remove_all(work_);
        fs::create_directories(work_);
        const RunResult run = Run(c.arguments);
        const std::string label = c.arguments.back();
        EXPECT_EQ(run.status, 2) << label;
        EXPECT_EQ(run.err.size(), 1u) << label << ": " << run.message();
        EXPECT_NE(run.message().find(c.named), std::string::npos) << label << ": " << run.message();
        EXPECT_TRUE(run.out.empty()) << label;
        EXPECT_EQ(Entries(work_), std::vector<std::string>{}) << label;
    }
    // A search whose result could not be saved does not start.
    const RunResult nowhere =
        Run({file, "--optimize", "--budget", "1000", "--save", "no such folder/best.sv2"});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_NE(nowhere.message().find("cannot write no such folder/best.sv2"), std::string::npos)
        << nowhere.message();
    EXPECT_TRUE(nowhere.out.empty());

    std::string help;
    for (const std::string& line : Run({"--help"}).out) {
        help += line + "\n";
    }
    for (const char* text :
         {"--optimize", "--objective", "right, left, either", "--budget", "2 to 100000000",
          "--seed", "0 to 4294967295", "--rate-too", "-0.05 to 0.05", "wall", "--islands",
          "1 to 256", "--algorithm", "gaco, pso_gen, cmaes, xnes, sade, de1220, random",
          "--upright", "90 degrees", "--keep", "generation-NNNNNN.sv2"}) {
        EXPECT_NE(help.find(text), std::string::npos) << text;
    }
}

namespace {

// A number of a one-line JSON object, by its key; not a number when it is absent or null.
double JsonNumber(const std::string& json, const std::string& key) {
    const std::string tag = "\"" + key + "\":";
    const std::size_t at = json.find(tag);
    if (at == std::string::npos || json.compare(at + tag.size(), 4, "null") == 0) {
        return std::nan("");
    }
    return std::strtod(json.c_str() + at + tag.size(), nullptr);
}

} // namespace

// Score against effort: the generations' lines, then the front as JSON lines, highest score
// first, no point beaten by another on both; the first is the design saved.
TEST_F(RunnerTest, OptimizeAgainstEffortPrintsTheFront) {
    const std::string file = SaveMuscleBlock(dir_);
    const RunResult run = Run({file, "--optimize", "--ticks", "32", "--budget", "256",
                               "--objective", "right,effort", "--save", "best.sv2"});
    ASSERT_EQ(run.status, 0) << run.message();
    std::vector<std::pair<double, double>> front;
    for (const std::string& line : run.out) {
        if (line.rfind("{\"front\":", 0) == 0) {
            EXPECT_EQ(JsonNumber(line, "front"), static_cast<double>(front.size())) << line;
            front.emplace_back(JsonNumber(line, "score"), JsonNumber(line, "effort"));
        } else {
            EXPECT_TRUE(front.empty()) << "a generation after the front: " << line;
        }
    }
    ASSERT_GE(front.size(), 2u) << run.message();
    for (std::size_t i = 1; i < front.size(); ++i) {
        EXPECT_LT(front[i].first, front[i - 1].first);
        EXPECT_LT(front[i].second, front[i - 1].second);
    }
    EXPECT_EQ(JsonNumber(run.out[3], "best"),
              front[0].first); // generation 3, the last of four islands of 16
}

// --keep writes every generation's best design and names its score; each file, played as the
// search plays a candidate, scores that number to the bit. A folder that cannot be made stops
// the search before it starts.
TEST_F(RunnerTest, KeptGenerationsReplayTheirScoresExactly) {
    const std::string file = SaveMuscleBlock(dir_);
    const RunResult run =
        Run({file, "--optimize", "--ticks", "64", "--budget", "64", "--islands", "2", "--seed", "3",
             "--upright", "--rate-too", "--keep", "kept", "--save", "best.sv2"});
    ASSERT_EQ(run.status, 0) << run.message();
    ASSERT_EQ(run.out.size(), 2u); // two islands of 16: the first populations and a generation
    const std::regex kept(R"(kept (.*generation-00000([01])\.sv2): (\S+))");
    int files = 0;
    for (const std::string& line : run.err) {
        std::smatch match;
        if (!std::regex_match(line, match, kept)) {
            continue;
        }
        ++files;
        Scene scene;
        RunStartup(scene, StartupParameters{});
        LoadResult loaded = LoadProjectFile((work_ / match[1].str()).string());
        ASSERT_TRUE(loaded.ok()) << line;
        InstallDesign(scene, std::move(loaded.design));
        // The design's singles as they are, the rate last.
        const std::vector<int> muscles = MuscleLinks(scene.design);
        std::vector<double> stored;
        for (const int m : muscles) {
            stored.push_back(scene.design.Links[m].MusclePhase);
            stored.push_back(scene.design.Links[m].MuscleBias);
        }
        stored.push_back(scene.design.MuscleRate);
        TimingRunSettings settings;
        settings.ticks = 64;
        settings.rateToo = true;
        settings.upright = true;
        const double score = PlayCandidate(scene, settings, muscles, stored).score;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(score),
                  std::bit_cast<std::uint64_t>(std::strtod(match[3].str().c_str(), nullptr)))
            << line << " replays " << score;
    }
    EXPECT_EQ(files, 2) << run.message();
    EXPECT_EQ(Entries(work_ / "kept"),
              (std::vector<std::string>{"generation-000000.sv2", "generation-000001.sv2"}));

    fs::remove_all(work_);
    fs::create_directories(work_);
    std::ofstream(work_ / "plain") << "a file, not a folder";
    const RunResult blocked =
        Run({file, "--optimize", "--budget", "32", "--keep", "plain/kept", "--save", "best.sv2"});
    EXPECT_EQ(blocked.status, 1);
    EXPECT_NE(blocked.message().find("plain/kept"), std::string::npos) << blocked.message();
    EXPECT_TRUE(blocked.out.empty());
    EXPECT_EQ(Entries(work_), std::vector<std::string>{"plain"});
}

// On the long track the walker example walks on past where the arena's rounded end stops it,
// every thread count printing the same bytes, and the search scores that further travel.
TEST_F(RunnerTest, TrackLongLetsTheWalkerGoOnPastTheArenasEnd) {
    const std::string walker = BRUSVIT_EXAMPLES_DIR "/walker.sv2";
    const RunResult arena = Run({walker, "--ticks", "2000", "--metrics", "--quiet"});
    ASSERT_EQ(arena.status, 0) << arena.message();
    ASSERT_EQ(arena.out.size(), 1u);
    EXPECT_LT(JsonNumber(arena.out[0], "end_centre_x"), 114);
    std::vector<std::vector<std::string>> outputs;
    for (const char* threads : {"1", "3"}) {
        const RunResult run = Run({walker, "--ticks", "2000", "--every", "100", "--metrics",
                                   "--track", "long", "--threads", threads});
        ASSERT_EQ(run.status, 0) << run.message();
        outputs.push_back(run.out);
    }
    EXPECT_EQ(outputs[1], outputs[0]);
    EXPECT_GT(JsonNumber(outputs[0].back(), "end_centre_x"), 150) << outputs[0].back();
    EXPECT_TRUE(std::isnan(JsonNumber(outputs[0].back(), "wall_touch_tick")));

    const RunResult search = Run({walker, "--optimize", "--track", "long", "--ticks", "1500",
                                  "--budget", "32", "--save", "best.sv2"});
    ASSERT_EQ(search.status, 0) << search.message();
    EXPECT_GT(JsonNumber(search.out.back(), "best"), 130) << search.out.back();
}

// Started from the timing that walks furthest the wrong way among 200 random ones, a search of
// a few hundred runs makes the walker example go right at least as far as the best of those 200
// timings, as the runner replays the saved design.
TEST_F(RunnerTest, OptimizedWalkerBeatsTheBestOf200RandomTimings) {
    Scene scene;
    RunStartup(scene, StartupParameters{});
    LoadResult loaded = LoadProjectFile(BRUSVIT_EXAMPLES_DIR "/walker.sv2");
    ASSERT_TRUE(loaded.ok()) << ReasonOf(loaded.failure);
    InstallDesign(scene, std::move(loaded.design));
    const std::vector<int> muscles = MuscleLinks(scene.design);
    ASSERT_GE(muscles.size(), 4u);
    TimingRunSettings settings;
    settings.ticks = 256;
    std::vector<double> low, high;
    VariableBounds(static_cast<int>(muscles.size()), false, low, high);
    std::mt19937_64 random(11);
    double bestRandom = kWorstScore;
    double worstRandom = -kWorstScore;
    std::vector<double> poor;
    for (int k = 0; k < 200; ++k) {
        std::vector<double> x(low.size());
        for (std::size_t v = 0; v < x.size(); ++v) {
            x[v] = std::uniform_real_distribution<double>(low[v], high[v])(random);
        }
        const double score = PlayCandidate(scene, settings, muscles, x).score;
        bestRandom = std::max(bestRandom, score);
        if (score < worstRandom) {
            worstRandom = score;
            poor = x;
        }
    }
    ASSERT_LT(worstRandom, 0) << "no random timing walks left";
    ApplyVariables(scene.design, muscles, false, poor);
    const std::string start = (dir_ / "poor.sv2").string();
    ASSERT_TRUE(SaveProjectFile(start, scene).ok());

    const RunResult search = Run({start, "--optimize", "--ticks", "256", "--budget", "800",
                                  "--seed", "3", "--save", "best.sv2"});
    ASSERT_EQ(search.status, 0) << search.message();
    const RunResult replay =
        Run({(work_ / "best.sv2").string(), "--ticks", "256", "--metrics", "--quiet"});
    ASSERT_EQ(replay.status, 0) << replay.message();
    ASSERT_EQ(replay.out.size(), 1u);
    const std::string& metrics = replay.out[0];
    // The score is the travel up to the first wall touch, if any.
    const double touched = JsonNumber(metrics, "wall_touch_tick");
    const double travel = JsonNumber(metrics, "travel_x");
    EXPECT_TRUE(std::isnan(touched)) << metrics;
    EXPECT_GE(travel, bestRandom) << metrics << " against the best random " << bestRandom;
    EXPECT_GT(travel, 0.0);
}
