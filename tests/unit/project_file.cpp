/*
 * Checks how a design is written to bytes and read back, and what a file may hold. Small helpers
 * build scenes or raw slot lists. The tests then serialize, parse, install and serialize again,
 * comparing bit for bit because ordinary float equality would hide changes such as a lost sign of
 * zero. Two tables of files, one damaged and one with extreme values, share a single checker. A
 * later test runs the accepted files of both tables through the tick engine, so a value the reader
 * lets in must also keep the simulation finite.
 */
#include "failure_reason.h"
#include "project/ProjectFile.h"
#include "project_test_files.h"
#include "scene/PlaySwitch.h"
#include "scene/SceneBuilders.h"
#include "scene/Startup.h"
#include "sim/Tick.h"
#include "sim/TickEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Builds a scene straight from lists, with no check of link ends or values. rebuild takes the last
// index rather than a count, so three points pass 2 and an empty list passes -1, after which
// count() is 0 and the loop does nothing.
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

// Ends are narrowed to 16 bits, so they must fit that range. The muscle flag is stored as given,
// which lets a test use a true value other than kTrue.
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

// Comparing the raw pattern tells -0.0 from 0.0, which compare equal as floats, and would let a
// NaN match itself.
std::uint32_t Bits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

// The stored fields of both designs agree bit for bit; every loaded record is alive and
// holds nothing else.
void ExpectSameDesign(const Scene& saved, const ProjectDesign& loaded) {
    // The sizes are asserted before the loops index the loaded arrays, since a shorter loaded
    // design would otherwise be read past its end. A failed assertion leaves only this helper; the
    // calling test goes on.
    ASSERT_EQ(loaded.Points.upper(), saved.design.LastPoint());
    ASSERT_EQ(loaded.Links.upper(), saved.design.LastLink());
    EXPECT_EQ(Bits(loaded.MuscleRate), Bits(saved.design.MuscleRate));
    for (int i = 0; i <= saved.design.LastPoint(); ++i) {
        const ScenePoint& p = loaded.Points[i];
        EXPECT_EQ(Bits(p.X), Bits(saved.design.Points[i].X)) << "point " << i;
        EXPECT_EQ(Bits(p.Y), Bits(saved.design.Points[i].Y)) << "point " << i;
        EXPECT_EQ(p.Alive, kTrue);
        EXPECT_EQ(p.Selected, kFalse);
        // The OR is zero only if all six patterns are zero, so one comparison covers the
        // simulation fields. Even a stray -0.0 fails it, because its sign bit is set.
        EXPECT_EQ(Bits(p.PosX) | Bits(p.VelX) | Bits(p.GoalX) | Bits(p.PosY) | Bits(p.VelY) |
                      Bits(p.GoalY),
                  0u);
        EXPECT_EQ(p.GoalCount, 0);
    }
    for (int j = 0; j <= saved.design.LastLink(); ++j) {
        // P1, P2 and the flag are integers and compare directly; the float fields go through Bits
        // so that a rounding or a lost zero sign shows.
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

// Pins the order of the slots: last point index, last link index and rate, then X and Y per point,
// then six slots per link. At 8 bytes a slot, 3 points and 2 links give 3 + 6 + 12 = 21 slots,
// which is 168 bytes.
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
    // The slot of the last point index holds 2.0f, whose pattern 0x40000000 is stored low byte
    // first, followed by four zero bytes of padding.
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 8), (Bytes{0, 0, 0, 0x40, 0, 0, 0, 0}));
    // The 24-byte header and three points of 16 bytes come before it: 24 + 48 = 72.
    EXPECT_EQ(written[72], 2); // with 3 points the first link's P1 is at byte 72
    // The muscle flag is the third slot of the link, at 72 + 2 * 8 = 88. True is stored as a
    // 16-bit -1, so two bytes are 0xFF and the other six are zero padding.
    EXPECT_EQ(Bytes(written.begin() + 88, written.begin() + 96),
              (Bytes{0xFF, 0xFF, 0, 0, 0, 0, 0, 0}));
    // The arguments are last indexes, not counts: 2 and 1 stand for three points and two links.
    EXPECT_EQ(ProjectFileBytes(2, 1), 168u);
}

// An empty scene is still a full header of three slots, with -1 as both last indexes. The other
// size pins how many records the default block stores, so a change to its builder shows here as
// well.
TEST(ProjectFileLayout, DefaultBlockTakes7656BytesAndTheEmptyScene24) {
    Scene block;
    BuildDefaultBlock(block.design, 1);
    EXPECT_EQ(SerializeProject(block).size(), 7656u);
    EXPECT_EQ(SerializeProject(Scene{}), FileOf({F(-1), F(-1), F(0)}));
}

// Signed zeros, subnormals and the largest values a file may hold.
TEST(ProjectFileRoundTrip, OddFloatsComeBackBitForBit) {
    const float subnormal = std::numeric_limits<float>::denorm_min();
    const float far = kMaxProjectCoordinate;
    // The values sit at the limits the reader accepts. The last link has 1 as its muscle flag,
    // which must return as 1 and not be turned into kTrue, and -0.0 as its stiffness, which must
    // pass the test for values below zero and keep its sign.
    const Scene scene =
        SceneOf({{-0.0f, subnormal},
                 {far, -far},
                 {1e-40f, -1e-40f},
                 {0.1f, 129.99999f},
                 {-9999.999f, 0.5f}},
                {LinkOf(4, 0, kTrue, -kMaxMusclePhase, subnormal, kMaxLinkStiffness),
                 LinkOf(3, 3, kFalse, 6.2831855f, 1.0f, 0.2f),
                 LinkOf(0, 4, 1, 1e-38f, -kMaxMuscleBias, -0.0f)},
                -0.05f);
    const Bytes bytes = SerializeProject(scene);
    const LoadResult loaded = ParseProject(bytes, "odd.sv2");
    ASSERT_TRUE(loaded.ok()) << ReasonOf(loaded.failure);
    EXPECT_TRUE(ReasonOf(loaded.failure).empty());
    ExpectSameDesign(scene, loaded.design);

    // A second pass through a fresh scene shows that installing the design changes no stored field
    // either, since the saved bytes must be identical.
    Scene reloaded;
    InstallDesign(reloaded, loaded.design);
    EXPECT_EQ(SerializeProject(reloaded), bytes);
}

TEST(ProjectFileRoundTrip, DefaultBlockSurvivesInstallAndSaveAgain) {
    Scene block;
    BuildDefaultBlock(block.design, 1);
    // Marks are set before saving on purpose: ExpectSameDesign wants Selected to be false in the
    // loaded records, so the test fails if a mark finds its way into the file.
    block.design.Points[3].Selected = kTrue;
    block.design.Links[7].Selected = kTrue;
    const LoadResult loaded = ParseProject(SerializeProject(block), "block.sv2");
    ASSERT_TRUE(loaded.ok()) << ReasonOf(loaded.failure);
    ExpectSameDesign(block, loaded.design);
}

// A float fills four bytes of its slot and an integer two, and the reader must look at no more
// than those. The same slots are laid out twice, the second time with 0xFF as the filler, and both
// must load and save to the same bytes.
TEST(ProjectFileReader, IgnoresWhateverThePaddingHolds) {
    const std::vector<Slot> slots = {F(1), F(0), F(-0.01f), F(10.5f), F(20.5f), F(30.5f), F(40.5f),
                                     I(1), I(0), I(-1),     F(2.5f),  F(0.75f), F(3)};
    const LoadResult clean = ParseProject(FileOf(slots), "clean.sv2");
    const LoadResult dirty = ParseProject(FileOf(slots, 0xFF), "dirty.sv2");
    ASSERT_TRUE(clean.ok()) << ReasonOf(clean.failure);
    ASSERT_TRUE(dirty.ok()) << ReasonOf(dirty.failure);
    Scene a, b;
    InstallDesign(a, clean.design);
    InstallDesign(b, dirty.design);
    EXPECT_EQ(SerializeProject(a), SerializeProject(b));
    // The flag has six bytes of filler after it, so reading a wider integer here would bring in
    // the 0xFF bytes.
    EXPECT_EQ(b.design.Links[0].IsMuscle, kTrue);
}

// Valid files load exactly as they are, however few their records.
TEST(ProjectFileReader, LoadsSmallDesignsInFull) {
    // The counts are written out by hand instead of being taken from the slots, so they check how
    // the reader turns a last index into a count: index 0 means one point, -1 means none.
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
    // Each design is also installed and saved again, and the result must equal the input bytes.
    // This covers a link whose two ends are the same point, which the reader accepts.
    for (const Case& c : cases) {
        const LoadResult loaded = ParseProject(FileOf(c.slots), c.name);
        ASSERT_TRUE(loaded.ok()) << c.name << ": " << ReasonOf(loaded.failure);
        EXPECT_EQ(loaded.design.Points.count(), c.points) << c.name;
        EXPECT_EQ(loaded.design.Links.count(), c.links) << c.name;
        Scene installed;
        InstallDesign(installed, loaded.design);
        EXPECT_EQ(SerializeProject(installed), FileOf(c.slots)) << c.name;
    }
    // With no points or links the rate is the one value the file carries, and it must not be
    // dropped.
    const LoadResult empty = ParseProject(FileOf({F(-1), F(-1), F(0.02f)}), "empty");
    EXPECT_EQ(empty.design.MuscleRate, 0.02f);
}

// Three extra bytes are less than a slot, so the reader may neither demand an exact size nor try
// to read the tail as a record. The header alone decides where the data ends.
TEST(ProjectFileReader, IgnoresBytesAfterTheLastSlot) {
    Bytes bytes = FileOf({F(0), F(-1), F(0), F(1.5f), F(2.5f)});
    bytes.insert(bytes.end(), {1, 2, 3});
    const LoadResult loaded = ParseProject(bytes, "tail.sv2");
    ASSERT_TRUE(loaded.ok()) << ReasonOf(loaded.failure);
    EXPECT_EQ(loaded.design.Points.count(), 1);
}

TEST(ProjectFileReader, AcceptsRatesAtBothEndsOfTheBar) {
    for (float rate : {0.05f, -0.05f, -0.0f, 0.0502f, -0.0502f}) {
        EXPECT_TRUE(ParseProject(FileOf({F(-1), F(-1), F(rate)}), "rate.sv2").ok()) << rate;
    }
}

// Two points, one link: the file every damaged case below is made from.
std::vector<Slot> GoodSlots() {
    // Counted from 1, slots 1 to 3 are the header, 4 to 7 the two points and 8 to 13 the link. The
    // cases below refer to slots by these numbers, so a change in the order here changes what they
    // damage. The whole file takes 13 * 8 = 104 bytes.
    return {F(1), F(0), F(0), F(1.5f), F(2.5f), F(3.5f), F(4.5f),
            I(1), I(0), I(0), F(0),    F(0),    F(1)};
}
// `slot` counts from 1 and must lie within 1 to 13. With(8, I(2)) replaces element 7, the link's
// P1, and leaves the rest valid, so only one fault can explain a refusal.
std::vector<Slot> With(std::size_t slot, Slot value) {
    std::vector<Slot> slots = GoodSlots();
    slots[slot - 1] = value;
    return slots;
}
// Works on its own copy, so the good file can be cut again for the next case. `size` must not
// exceed the current size, or resize would add zero bytes instead of cutting.
Bytes Cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// A file and what the reader makes of it: refused with a message holding `reason`, or, without
// one, loaded.
struct FileCase {
    const char* what;
    Bytes bytes;
    const char* reason; // a piece of the message; none when the file loads
};

// Files damaged in every way a file can be: cut short, a count or the rate that is no count or
// rate, a value that is no number, a link to no point.
std::vector<FileCase> DamagedFiles() {
    // The cuts fall on either side of the header's end: 23 bytes are one short of the 24-byte
    // header, 40 bytes hold the header and one point, and 103 lack the last byte of the last slot.
    // The messages differ because only a complete header tells how many bytes are needed.
    const Bytes good = FileOf(GoodSlots());
    // The pieces of the messages use a decimal comma and name the record, so 1.5f appears as 1,5.
    // The header that promises links asks for 4194304 records of 48 bytes, about 201 million
    // bytes, while the file holds only 24; it must be refused for its length. Most other cases
    // change one slot through With.
    return {
        {"the file every case is made from", good, nullptr},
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
}

// Each file of the table is refused, naming the file and the reason, and gives nothing, or it
// loads and saves back to the same bytes.
void ExpectEachRefusedOrLoaded(const std::vector<FileCase>& files) {
    // A null reason means the file must load. That path asserts, so one file wrongly refused ends
    // the loop and leaves the later ones unchecked, whereas a failed expectation in the refusal
    // path lets the loop continue.
    for (const FileCase& c : files) {
        const LoadResult loaded = ParseProject(c.bytes, "плохой.sv2");
        if (c.reason == nullptr) {
            ASSERT_TRUE(loaded.ok()) << c.what << ": " << ReasonOf(loaded.failure);
            Scene installed;
            InstallDesign(installed, loaded.design);
            // Saving must give the input back exactly, so files in the accepted group need zero
            // padding and no extra bytes at the end.
            EXPECT_EQ(SerializeProject(installed), c.bytes) << c.what;
            continue;
        }
        EXPECT_FALSE(loaded.ok()) << c.what;
        // rfind with position 0 can match only at the start, so a result of 0 means the message
        // begins with this text and the file's name.
        EXPECT_EQ(ReasonOf(loaded.failure).rfind("Не удалось открыть проект «плохой.sv2»: ", 0), 0u)
            << c.what << ": " << ReasonOf(loaded.failure);
        EXPECT_NE(ReasonOf(loaded.failure).find(c.reason), std::string::npos)
            << c.what << ": " << ReasonOf(loaded.failure);
        // A refusal must not hand over the records read before the bad one, even when the fault is
        // in the last slot.
        EXPECT_EQ(loaded.design.Points.count(), 0) << c.what;
        EXPECT_EQ(loaded.design.Links.count(), 0) << c.what;
    }
}

TEST(ProjectFileReader, RefusesDamagedFilesNamingTheFileAndTheReason) {
    ExpectEachRefusedOrLoaded(DamagedFiles());
}

// The bounds of what a file may hold, for the hostile files below.
constexpr float kFar = kMaxProjectCoordinate;
constexpr float kBias = kMaxMuscleBias;
constexpr float kPhase = kMaxMusclePhase;
constexpr float kStiff = kMaxLinkStiffness;
// The largest muscle rate the header takes, and its negative: the bar position 100 - 2000 rate
// is then just above -0.5 (just below 200.5), which rounds to the bar's end.
constexpr float kRate = 0.0502499975f;

// The next single beyond a bound.
float Past(float bound) {
    // Aiming at twice the bound steps away from zero for either sign, but a bound of 0 would stay
    // 0. Singles near 10000 are 1/1024 apart, so Past(kFar) is about 10000.001; near 1000 they are
    // 1/16384 apart, which gives about 1000.00006. The expected messages rely on these digits.
    return std::nextafter(bound, 2 * bound);
}

// The six values of a link in the order of its slots. It exists beside SceneLink so that a file
// can be built without going through SerializeProject, the code under test.
struct Link {
    int p1, p2;
    Bool16 muscle;
    float phase, bias, stiffness;
};

// The file of a design with these points and links.
Bytes Project(const std::vector<std::pair<float, float>>& points, const std::vector<Link>& links,
              float rate = 0) {
    // The size becomes a float before 1 is taken off, so an empty list gives -1. Subtracting from
    // the unsigned size would wrap around to a huge number.
    std::vector<Slot> slots = {F(static_cast<float>(points.size()) - 1),
                               F(static_cast<float>(links.size()) - 1), F(rate)};
    for (const auto& [x, y] : points) {
        slots.insert(slots.end(), {F(x), F(y)});
    }
    for (const Link& l : links) {
        slots.insert(slots.end(),
                     {I(l.p1), I(l.p2), I(l.muscle), F(l.phase), F(l.bias), F(l.stiffness)});
    }
    return FileOf(slots);
}

// Point 0 at (1.5, 2.5), point 1 at (x1, y1) and `link` between them.
Bytes TwoPoints(float x1, float y1, Link link) {
    return Project({{1.5f, 2.5f}, {x1, y1}}, {link});
}
// Runs from point 1 to point 0, so it fits only files with at least two points. The stiffness
// defaults to 1, within the bounds, so that a case about phase or bias is refused for that value
// alone.
Link Muscle(float phase, float bias, float stiffness = 1) {
    return {1, 0, kTrue, phase, bias, stiffness};
}

// The order of the fields matters: AllPairs unpacks them by position.
struct Values {
    float phase, bias, stiffness;
};

// Every pair of the points linked, and every point to itself, each link a muscle whose phase, bias
// and stiffness `make` gives from its index.
template <typename Make>
Bytes AllPairs(const std::vector<std::pair<float, float>>& points, float rate, Make make) {
    // For n points this makes n(n + 1) / 2 links, counting those from a point to itself. The 3 x 3
    // block gives 45 and the five corner points give 15.
    std::vector<Link> links;
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        for (int j = 0; j <= i; ++j) {
            // The index is read before the link is added, so it counts from 0 and equals the link
            // number in the reader's messages.
            const auto [phase, bias, stiffness] = make(static_cast<int>(links.size()));
            links.push_back({i, j, kTrue, phase, bias, stiffness});
        }
    }
    return Project(points, links, rate);
}

// A 3 x 3 block on the arena's floor, one cell apart.
std::vector<std::pair<float, float>> Block() {
    // Points are listed column by column, so point 3 * i + j lies at (60.5 + i, 96.5 + j), from
    // (60.5, 96.5) to (62.5, 98.5).
    std::vector<std::pair<float, float>> points;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            points.push_back({60.5f + i, 96.5f + j});
        }
    }
    return points;
}

// Files with values no design of the program holds, refused naming the record and the field,
// and files at the very edge of what a file may hold.
std::vector<FileCase> HostileFiles() {
    // The smallest positive single. Its negative is the closest value below zero, which shows that
    // the stiffness limit is exactly zero with no tolerance.
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float huge = std::numeric_limits<float>::max();
    // Four points at the extremes of both coordinates and one inside, so the links include the
    // longest distance that two accepted points can have, the diagonal of the square.
    const std::vector<std::pair<float, float>> corners = {
        {-kFar, -kFar}, {kFar, -kFar}, {kFar, kFar}, {-kFar, kFar}, {65.5f, 50.5f}};
    return {
        // Refused: each value far beyond what the program sets, or just past the bound.
        {"X far right", TwoPoints(1e20f, 2.5f, Muscle(0, 0)),
         "точка 1: X = 1E+20 далеко за пределами поля (допустимо от -10000 до 10000)"},
        {"X just past the bound", TwoPoints(-Past(kFar), 2.5f, Muscle(0, 0)),
         "точка 1: X = -10000,001 далеко за пределами поля"},
        {"Y far below", TwoPoints(1.5f, huge, Muscle(0, 0)), "точка 1: Y = 3,4028235E+38"},
        {"Y of the first point", Project({{1.5f, -1e5f}, {3.5f, 4.5f}}, {Muscle(0, 0)}),
         "точка 0: Y = -100000 далеко"},
        {"phase far on", TwoPoints(3.5f, 4.5f, Muscle(1e6f, 0.5f)),
         "связь 0: фаза мышцы = 1000000 далеко за пределами панели мышц (допустимо от -10000 до "
         "10000)"},
        {"phase just past the bound", TwoPoints(3.5f, 4.5f, Muscle(-Past(kPhase), 0.5f)),
         "фаза мышцы = -10000,001 далеко"},
        {"bias far off", TwoPoints(3.5f, 4.5f, Muscle(0, -5000)),
         "связь 0: смещение мышцы = -5000 далеко за пределами панели мышц (допустимо от -1000 до "
         "1000)"},
        {"bias just past the bound", TwoPoints(3.5f, 4.5f, Muscle(0, Past(kBias))),
         "смещение мышцы = 1000,00006 далеко"},
        {"bias of a plain link too", TwoPoints(3.5f, 4.5f, {1, 0, kFalse, 0, 1e7f, 1}),
         "связь 0: смещение мышцы = 10000000"},
        {"stiffness negative", TwoPoints(3.5f, 4.5f, Muscle(0, 0, -1)),
         "связь 0: жёсткость = -1 меньше нуля"},
        {"stiffness a hair below zero", TwoPoints(3.5f, 4.5f, Muscle(0, 0, -tiny)),
         "жёсткость = -1E-45 меньше нуля"},
        {"stiffness huge", TwoPoints(3.5f, 4.5f, Muscle(0, 0, 1e9f)),
         "связь 0: жёсткость = 1000000000 далеко за пределами ползунка (допустимо от 0 до 1000)"},
        {"stiffness just past the bound", TwoPoints(3.5f, 4.5f, Muscle(0, 0, Past(kStiff))),
         "жёсткость = 1000,00006 далеко"},
        {"the third link",
         AllPairs(Block(), 0,
                  [](int j) {
                      // Only index 2, the link from point 1 to itself, gets a bias past the bound.
                      // The others are valid, so the message must name link 2 and not the first or
                      // last one.
                      return Values{0, j == 2 ? 2e3f : 0.5f, 1};
                  }),
         "связь 2: смещение мышцы = 2000"},

        // Accepted: the bounds themselves, alone and together.
        {"two points and a plain link", TwoPoints(3.5f, 4.5f, {1, 0, kFalse, 0, 0, 1}), nullptr},
        {"the corners of the bounds, every muscle at a bound",
         AllPairs(corners, kRate,
                  [](int j) {
                      // Parity picks the sign of the phase and divisibility by 3 that of the bias.
                      // Indexes 0 to 3 already give all four combinations: both negative, both
                      // positive, negative with positive, positive with negative.
                      return Values{j % 2 ? kPhase : -kPhase, j % 3 ? kBias : -kBias, kStiff};
                  }),
         nullptr},
        {"the highest bias inside the arena: target lengths below zero",
         AllPairs(Block(), -kRate,
                  [](int j) {
                      // Phases spread from 0 to 22 over the 45 links, so the muscles are not all
                      // in step.
                      return Values{j * 0.5f, kBias, 0};
                  }),
         nullptr},
        {"the lowest bias inside the arena: a thousand times the rest lengths",
         AllPairs(Block(), kRate,
                  [](int j) {
                      return Values{-j * 0.25f, -kBias, kStiff};
                  }),
         nullptr},
        {"points at the bounds linked to points inside",
         Project({{kFar, 50.5f},
                  {-kFar, 50.5f},
                  {60.5f, kFar},
                  {60.5f, -kFar},
                  {60.5f, 50.5f},
                  {61.5f, 50.5f}},
                 {{0, 4, kTrue, kPhase, kBias, kStiff},
                  {1, 4, kTrue, -kPhase, -kBias, 0},
                  {2, 5, kTrue, 0, kBias, kStiff},
                  {3, 5, kTrue, 0, -kBias, kStiff},
                  {4, 5, kTrue, 1, kBias, 0},
                  {5, 5, kTrue, 0, kBias, kStiff}},
                 -kRate),
         nullptr},
        {"all points at one place",
         AllPairs({{10.5f, 10.5f}, {10.5f, 10.5f}, {10.5f, 10.5f}}, kRate,
                  [](int) {
                      // All three points coincide, so every link begins with its ends at zero
                      // distance, at the highest bias and stiffness.
                      return Values{0, kBias, kStiff};
                  }),
         nullptr},
        {"one cell apart at the far corner",
         AllPairs({{kFar, kFar}, {kFar - 1, kFar}, {kFar, kFar - 1}}, kRate,
                  [](int j) {
                      // Near 10000 neighbouring singles are about 0.001 apart, so positions here
                      // are far coarser than inside the arena although the cells are a whole unit
                      // apart. The bias alternates between its bounds.
                      return Values{-kPhase, j % 2 ? kBias : -kBias, 0};
                  }),
         nullptr},
    };
}

TEST(ProjectFileReader, RefusesValuesNoDesignHoldsAndTakesTheBounds) {
    ExpectEachRefusedOrLoaded(HostileFiles());
}

// Every file of both tables that the reader takes plays 1000 ticks at the slowest and the fastest
// speed with every position, goal and velocity finite. Play gives every link the stiffness of
// the panel, so a file plays with the start-up stiffness and with the largest one it stores, as
// if the panel were set to that.
TEST(ProjectFilePlay, EveryFileTheReaderTakesPlaysFinite) {
    // Each accepted file runs with one or two stiffnesses at two speeds, up to four runs, and each
    // run gets its own scene and engine so that nothing carries over.
    constexpr int kTicks = 1000;
    std::vector<FileCase> files = DamagedFiles();
    // The temporary table lives until the loop ends, so its entries can be moved out instead of
    // copied.
    for (FileCase& file : HostileFiles()) {
        files.push_back(std::move(file));
    }
    const auto shouldLoad = [](const FileCase& file) { return file.reason == nullptr; };
    // Counted from the tables and not from the reader's answers, so a file wrongly refused shows
    // up as a shortfall at the end.
    const long expected = std::count_if(files.begin(), files.end(), shouldLoad);
    long played = 0;
    for (const FileCase& file : files) {
        const LoadResult loaded = ParseProject(file.bytes, "край.sv2");
        if (!loaded.ok()) {
            continue;
        }
        // Stays 0 for a design without links or with only zero stiffness, and 0 is then played as
        // a setting too.
        float stored = 0;
        for (const SceneLink& link : loaded.design.Links) {
            stored = std::max(stored, link.Stiffness);
        }
        const StartupParameters startup;
        // The start-up value comes first, and the stored one is added only if it differs. The
        // count of played files relies on this: it compares with front(), which can then match
        // just once per file.
        std::vector<float> stiffnesses = {startup.LinkStiffness};
        if (stored != startup.LinkStiffness) {
            stiffnesses.push_back(stored);
        }
        for (const float stiffness : stiffnesses) {
            for (const int speed : {0, 100}) {
                Scene scene;
                // Start-up comes first and the loaded design after it, so the scene has its
                // settings in place and plays the file's design.
                RunStartup(scene, StartupParameters{startup.Friction, stiffness, startup.Gravity});
                InstallDesign(scene, loaded.design);
                RandomSequence random;
                if (!StartAnimation(scene, random, stiffness)) {
                    continue; // fewer than two points or no link
                }
                // The comparison adds 1 only for the slowest speed with the start-up stiffness, so
                // a file counts once however many runs it gets.
                played += speed == 0 && stiffness == stiffnesses.front();
                bool finite = true;
                TickEngine engine(HardwareThreads());
                // Both loops stop at the first value that is not finite. Such a value tends to
                // spread to linked points, and one message with the point and tick where it was
                // first seen says more than thousands.
                for (int tick = 1; tick <= kTicks && finite; ++tick) {
                    engine.Run(scene.sim, TickInputOf(scene, speed));
                    for (int i = 0; i < scene.sim.Points.count() && finite; ++i) {
                        const ScenePoint& p = scene.sim.Points[i];
                        for (const float v : {p.GoalX, p.GoalY, p.PosX, p.PosY, p.VelX, p.VelY}) {
                            finite = finite && std::isfinite(v);
                        }
                        EXPECT_TRUE(finite)
                            << file.what << ", stiffness " << stiffness << ", speed " << speed
                            << ": point " << i << " at tick " << tick;
                    }
                }
            }
        }
    }
    // Without this check the test could pass having played nothing, since refused files and
    // designs that cannot start are skipped quietly. It is a lower bound: a file that loads
    // against its table adds to the count and is reported by the table tests instead.
    EXPECT_GE(played, expected);
}

// A path loses its folder, a bare name stays as it is, and the name keeps its extension in the
// window caption too. The names are not ASCII, so the cut must leave their bytes alone.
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
    // Computes the 64-bit FNV-1a hash: each byte is XORed in before the multiplication, and the
    // product wraps modulo 2^64, which is well defined for unsigned numbers. The order of the
    // bytes affects the result.
    const auto fnv1a = [](const Bytes& bytes) {
        std::uint64_t h = 0xCBF29CE484222325ull;
        for (std::uint8_t b : bytes) {
            h = (h ^ b) * 0x100000001B3ull;
        }
        return h;
    };
    Scene walker = WalkerScene();
    // The polygon has no slot in the file, whose size depends on points and links alone. It is set
    // here to show that its presence does not disturb the saved bytes.
    walker.design.PolygonVertices = {0, 1, 3, 2};
    walker.design.PolygonCount = 4;
    walker.design.PolygonShown = kTrue;
    walker.design.LinkStiffness = 2.4f;
    RandomSequence random;
    // Starting must succeed, because Play is what brings the stiffness 2.4 to the links; without
    // it the saved values and so the hash would differ.
    ASSERT_TRUE(StartAnimation(walker, random, 2.4f));
    StopAnimation(walker);
    // A mismatch says only that some byte changed, not which. It can come from the writer, but
    // also from a change to the scenes built here, so check both before touching the recorded
    // numbers.
    EXPECT_EQ(fnv1a(SerializeProject(DefaultScene())), 0xd1535f3801c0261cull);
    EXPECT_EQ(fnv1a(SerializeProject(walker)), 0x3e0c71d3e331f87eull);
}
