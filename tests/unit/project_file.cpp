#include "project/ProjectFile.h"
#include "project_test_files.h"
#include "scene/PlaySwitch.h"
#include "scene/SceneBuilders.h"
#include "scene/Startup.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

Scene SceneOf(const std::vector<std::pair<float, float>>& points,
              const std::vector<SceneLink>& links, float rate = 0) {
    Scene scene;
    scene.design.Points.rebuild(static_cast<int>(points.size()) - 1);
    for (int i = 0; i < scene.design.Points.count(); ++i) {
        scene.design.Points[i].X = points[static_cast<std::size_t>(i)].first;
        scene.design.Points[i].Y = points[static_cast<std::size_t>(i)].second;
        scene.design.Points[i].Alive = kTrue;
    }
    scene.design.Links.rebuild(static_cast<int>(links.size()) - 1);
    for (int j = 0; j < scene.design.Links.count(); ++j) {
        scene.design.Links[j] = links[static_cast<std::size_t>(j)];
    }
    scene.design.MuscleRate = rate;
    return scene;
}

SceneLink LinkOf(int p1, int p2, Bool16 muscle, float phase, float bias, float stiffness) {
    SceneLink link;
    link.P1 = static_cast<std::int16_t>(p1);
    link.P2 = static_cast<std::int16_t>(p2);
    link.IsMuscle = muscle;
    link.MusclePhase = phase;
    link.MuscleBias = bias;
    link.Stiffness = stiffness;
    link.Alive = kTrue;
    return link;
}

std::uint32_t Bits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

// The stored fields of both designs agree bit for bit; every loaded record is alive and
// holds nothing else.
void ExpectSameDesign(const Scene& saved, const ProjectDesign& loaded) {
    ASSERT_EQ(loaded.Points.upper(), saved.design.LastPoint());
    ASSERT_EQ(loaded.Links.upper(), saved.design.LastLink());
    EXPECT_EQ(Bits(loaded.MuscleRate), Bits(saved.design.MuscleRate));
    for (int i = 0; i <= saved.design.LastPoint(); ++i) {
        const ScenePoint& p = loaded.Points[i];
        EXPECT_EQ(Bits(p.X), Bits(saved.design.Points[i].X)) << "point " << i;
        EXPECT_EQ(Bits(p.Y), Bits(saved.design.Points[i].Y)) << "point " << i;
        EXPECT_EQ(p.Alive, kTrue);
        EXPECT_EQ(p.Selected, kFalse);
        EXPECT_EQ(Bits(p.PosX) | Bits(p.VelX) | Bits(p.GoalX) | Bits(p.PosY) | Bits(p.VelY) |
                      Bits(p.GoalY),
                  0u);
        EXPECT_EQ(p.GoalCount, 0);
    }
    for (int j = 0; j <= saved.design.LastLink(); ++j) {
        const SceneLink& l = loaded.Links[j];
        const SceneLink& s = saved.design.Links[j];
        EXPECT_EQ(l.P1, s.P1) << "link " << j;
        EXPECT_EQ(l.P2, s.P2) << "link " << j;
        EXPECT_EQ(l.IsMuscle, s.IsMuscle) << "link " << j;
        EXPECT_EQ(Bits(l.MusclePhase), Bits(s.MusclePhase)) << "link " << j;
        EXPECT_EQ(Bits(l.MuscleBias), Bits(s.MuscleBias)) << "link " << j;
        EXPECT_EQ(Bits(l.Stiffness), Bits(s.Stiffness)) << "link " << j;
        EXPECT_EQ(l.Alive, kTrue);
        EXPECT_EQ(l.Selected, kFalse);
        EXPECT_EQ(Bits(l.RestLength) | Bits(l.TargetLength), 0u);
    }
}

TEST(ProjectFileLayout, SmallSceneMatchesTheSlotTableByteForByte) {
    const Scene scene =
        SceneOf({{1.5f, 2.5f}, {3.5f, 4.5f}, {5.5f, 6.5f}},
                {LinkOf(2, 0, kTrue, 0.25f, -0.5f, 1.2f), LinkOf(1, 2, kFalse, 0, 0, 30)}, 0.0125f);
    const Bytes expected =
        FileOf({F(2),    F(1),    F(0.0125f),                              // header
                F(1.5f), F(2.5f), F(3.5f),    F(4.5f),  F(5.5f),  F(6.5f), // points
                I(2),    I(0),    I(-1),      F(0.25f), F(-0.5f), F(1.2f), // link 0
                I(1),    I(2),    I(0),       F(0),     F(0),     F(30)}); // link 1
    const Bytes written = SerializeProject(scene);
    EXPECT_EQ(written, expected);

    // Spot checks of the encoding itself, so a shared mistake in both encoders shows.
    ASSERT_EQ(written.size(), 168u);
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 8), (Bytes{0, 0, 0, 0x40, 0, 0, 0, 0}));
    EXPECT_EQ(written[72], 2); // with 3 points the first link's P1 is at byte 72
    EXPECT_EQ(Bytes(written.begin() + 88, written.begin() + 96),
              (Bytes{0xFF, 0xFF, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ProjectFileBytes(2, 1), 168u);
}

TEST(ProjectFileLayout, DefaultBlockTakes7656BytesAndTheEmptyScene24) {
    Scene block;
    BuildDefaultBlock(block.design, 1);
    EXPECT_EQ(SerializeProject(block).size(), 7656u);
    EXPECT_EQ(SerializeProject(Scene{}), FileOf({F(-1), F(-1), F(0)}));
}

TEST(ProjectFileRoundTrip, OddFloatsComeBackBitForBit) {
    const float subnormal = std::numeric_limits<float>::denorm_min();
    const float big = std::numeric_limits<float>::max();
    const Scene scene = SceneOf(
        {{-0.0f, subnormal}, {big, -big}, {1e-40f, -1e-40f}, {0.1f, 129.99999f}, {-1e30f, 0.5f}},
        {LinkOf(4, 0, kTrue, -0.0f, subnormal, big), LinkOf(3, 3, kFalse, 6.2831855f, 1.0f, 0.2f),
         LinkOf(0, 4, 1, 1e-38f, -big, -0.0f)},
        -0.05f);
    const Bytes bytes = SerializeProject(scene);
    const LoadResult loaded = ParseProject(bytes, "odd.sv2");
    ASSERT_TRUE(loaded.ok) << loaded.message;
    EXPECT_TRUE(loaded.message.empty());
    ExpectSameDesign(scene, loaded.design);

    Scene reloaded;
    InstallDesign(reloaded, loaded.design);
    EXPECT_EQ(SerializeProject(reloaded), bytes);
}

TEST(ProjectFileRoundTrip, DefaultBlockSurvivesInstallAndSaveAgain) {
    Scene block;
    BuildDefaultBlock(block.design, 1);
    block.design.Points[3].Selected = kTrue;
    block.design.Links[7].Selected = kTrue;
    const LoadResult loaded = ParseProject(SerializeProject(block), "block.sv2");
    ASSERT_TRUE(loaded.ok) << loaded.message;
    ExpectSameDesign(block, loaded.design);
}

TEST(ProjectFileReader, IgnoresWhateverThePaddingHolds) {
    const std::vector<Slot> slots = {F(1), F(0), F(-0.01f), F(10.5f), F(20.5f), F(30.5f), F(40.5f),
                                     I(1), I(0), I(-1),     F(2.5f),  F(0.75f), F(3)};
    const LoadResult clean = ParseProject(FileOf(slots), "clean.sv2");
    const LoadResult dirty = ParseProject(FileOf(slots, 0xFF), "dirty.sv2");
    ASSERT_TRUE(clean.ok) << clean.message;
    ASSERT_TRUE(dirty.ok) << dirty.message;
    Scene a, b;
    InstallDesign(a, clean.design);
    InstallDesign(b, dirty.design);
    EXPECT_EQ(SerializeProject(a), SerializeProject(b));
    EXPECT_EQ(b.design.Links[0].IsMuscle, kTrue);
}

// Valid files load exactly as they are, however few their records.
TEST(ProjectFileReader, LoadsSmallDesignsInFull) {
    struct Case {
        const char* name;
        std::vector<Slot> slots;
        int points;
        int links;
    };
    const Case cases[] = {
        {"empty", {F(-1), F(-1), F(0.02f)}, 0, 0},
        {"one point", {F(0), F(-1), F(0), F(1.5f), F(2.5f)}, 1, 0},
        {"points without links",
         {F(2), F(-1), F(0), F(1.5f), F(2.5f), F(3.5f), F(4.5f), F(5.5f), F(6.5f)},
         3,
         0},
        {"two points, one link",
         {F(1), F(0), F(0), F(1.5f), F(2.5f), F(3.5f), F(4.5f), I(1), I(0), I(0), F(0), F(0), F(1)},
         2,
         1},
        {"a point linked to itself",
         {F(0), F(0), F(0), F(1.5f), F(2.5f), I(0), I(0), I(0), F(0), F(0), F(1)},
         1,
         1},
    };
    for (const Case& c : cases) {
        const LoadResult loaded = ParseProject(FileOf(c.slots), c.name);
        ASSERT_TRUE(loaded.ok) << c.name << ": " << loaded.message;
        EXPECT_EQ(loaded.design.Points.count(), c.points) << c.name;
        EXPECT_EQ(loaded.design.Links.count(), c.links) << c.name;
        Scene installed;
        InstallDesign(installed, loaded.design);
        EXPECT_EQ(SerializeProject(installed), FileOf(c.slots)) << c.name;
    }
    const LoadResult empty = ParseProject(FileOf({F(-1), F(-1), F(0.02f)}), "empty");
    EXPECT_EQ(empty.design.MuscleRate, 0.02f);
}

TEST(ProjectFileReader, IgnoresBytesAfterTheLastSlot) {
    Bytes bytes = FileOf({F(0), F(-1), F(0), F(1.5f), F(2.5f)});
    bytes.insert(bytes.end(), {1, 2, 3});
    const LoadResult loaded = ParseProject(bytes, "tail.sv2");
    ASSERT_TRUE(loaded.ok) << loaded.message;
    EXPECT_EQ(loaded.design.Points.count(), 1);
}

TEST(ProjectFileReader, AcceptsRatesAtBothEndsOfTheBar) {
    for (float rate : {0.05f, -0.05f, -0.0f, 0.0502f, -0.0502f}) {
        EXPECT_TRUE(ParseProject(FileOf({F(-1), F(-1), F(rate)}), "rate.sv2").ok) << rate;
    }
}

// Two points, one link: the file every damaged case below is made from.
std::vector<Slot> GoodSlots() {
    return {F(1), F(0), F(0), F(1.5f), F(2.5f), F(3.5f), F(4.5f),
            I(1), I(0), I(0), F(0),    F(0),    F(1)};
}
std::vector<Slot> With(std::size_t slot, Slot value) {
    std::vector<Slot> slots = GoodSlots();
    slots[slot - 1] = value;
    return slots;
}
Bytes Cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

TEST(ProjectFileReader, RefusesDamagedFilesNamingTheFileAndTheReason) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason; // a piece of the message
    };
    const Bytes good = FileOf(GoodSlots());
    const Case cases[] = {
        {"no bytes", {}, "слишком короткий: 0 байт"},
        {"header cut", Cut(good, 23), "слишком короткий: 23 байт"},
        {"points cut", Cut(good, 40), "обрывается: в нём 40 байт, а по заголовку нужно 104"},
        {"last slot cut", Cut(good, 103), "обрывается"},
        {"header promises links", FileOf({F(-1), F(4194303), F(0)}), "обрывается"},
        {"point index NaN", FileOf(With(1, F(kNaN))), "номер последней точки записан не числом"},
        {"point index infinite", FileOf(With(1, F(kInf))), "не числом (+∞)"},
        {"point index fractional", FileOf(With(1, F(1.5f))), "1,5 — не целое число"},
        {"point index below -1", FileOf(With(1, F(-2))), "точки -2 меньше -1"},
        {"too many points", FileOf(With(1, F(32768))), "точки 32768 больше 32767"},
        {"link index fractional", FileOf(With(2, F(0.5f))), "связи 0,5 — не целое"},
        {"link index below -1", FileOf(With(2, F(-3))), "связи -3 меньше -1"},
        {"link index huge", FileOf(With(2, F(1e30f))), "больше 16777215"},
        {"link index NaN", FileOf(With(2, F(-kNaN))), "связи записан не числом"},
        {"rate NaN", FileOf(With(3, F(kNaN))), "скорость мышц записана не числом"},
        {"rate infinite", FileOf(With(3, F(-kInf))), "скорость мышц записана не числом (-∞)"},
        {"rate above the bar", FileOf(With(3, F(0.0503f))), "не помещается на ползунок"},
        {"rate below the bar", FileOf(With(3, F(-0.0503f))), "не помещается на ползунок"},
        {"X NaN", FileOf(With(4, F(kNaN))), "координата X точки 0 — не число (NaN)"},
        {"Y infinite", FileOf(With(7, F(kInf))), "координата Y точки 1 — не число (+∞)"},
        {"P1 past the last point", FileOf(With(8, I(2))), "связь 0 ссылается на точку 2"},
        {"P2 negative", FileOf(With(9, I(-1))),
         "ссылается на точку -1, а точки есть только с 0 по 1"},
        {"P1 far off", FileOf(With(8, I(-32768))), "на точку -32768"},
        {"phase NaN", FileOf(With(11, F(kNaN))), "фаза мышцы связи 0"},
        {"bias infinite", FileOf(With(12, F(kInf))), "смещение мышцы связи 0 — не число"},
        {"stiffness NaN", FileOf(With(13, F(kNaN))), "жёсткость связи 0"},
        {"link without points", FileOf({F(-1), F(0), F(0), I(0), I(0), I(0), F(0), F(0), F(0)}),
         "а точек в файле нет"},
    };
    for (const Case& c : cases) {
        const LoadResult loaded = ParseProject(c.bytes, "плохой.sv2");
        EXPECT_FALSE(loaded.ok) << c.what;
        EXPECT_EQ(loaded.message.rfind("Не удалось открыть проект «плохой.sv2»: ", 0), 0u)
            << c.what << ": " << loaded.message;
        EXPECT_NE(loaded.message.find(c.reason), std::string::npos)
            << c.what << ": " << loaded.message;
        EXPECT_EQ(loaded.design.Points.count(), 0) << c.what;
        EXPECT_EQ(loaded.design.Links.count(), 0) << c.what;
    }
    EXPECT_TRUE(ParseProject(good, "good.sv2").ok);
}

TEST(ProjectFileTitles, TitleIsTheNameWithoutItsFolder) {
    EXPECT_EQ(ProjectFileTitle("/home/user/проекты/ходок.sv2"), "ходок.sv2");
    EXPECT_EQ(ProjectFileTitle("ходок.sv2"), "ходок.sv2");
    EXPECT_EQ(CaptionForFile("ходок.sv2"), "ходок.sv2 - Брусвит");
}

} // namespace

// Fingerprints of saved files recorded before the scene's state was reorganised: the default
// block, and the walker with its muscles and a polygon, saved after a Play that gave every link
// the current stiffness.
TEST(ProjectFileLayout, SavedFilesKeepTheirRecordedBytes) {
    const auto fnv1a = [](const Bytes& bytes) {
        std::uint64_t h = 0xCBF29CE484222325ull;
        for (std::uint8_t b : bytes) {
            h = (h ^ b) * 0x100000001B3ull;
        }
        return h;
    };
    Scene walker = WalkerScene();
    walker.design.PolygonVertices = {0, 1, 3, 2};
    walker.design.PolygonCount = 4;
    walker.design.PolygonShown = kTrue;
    walker.design.LinkStiffness = 2.4f;
    RandomSequence random;
    ASSERT_TRUE(StartAnimation(walker, random, 2.4f));
    StopAnimation(walker);
    EXPECT_EQ(fnv1a(SerializeProject(DefaultScene())), 0xd1535f3801c0261cull);
    EXPECT_EQ(fnv1a(SerializeProject(walker)), 0x3e0c71d3e331f87eull);
}
