// The vector forms of the fast tick's passes against the plain loops, bit for bit, on every
// instruction set this processor runs among those the kernels were compiled for.

#include "sim/VectorKernels.h"

#include <gtest/gtest.h>
#if !defined(BRUSVIT_PLAIN_LOOPS)
#include <hwy/targets.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Not-a-number singles of both signs and with a payload, so that a lane passing on the wrong
// one of two is seen.
const float kNaNs[] = {std::bit_cast<float>(0x7FC00000u), std::bit_cast<float>(0xFFC00000u),
                       std::bit_cast<float>(0x7FC12345u)};

struct Points {
    std::vector<float> pos; // x and y side by side
    std::vector<float> velX, velY, goalX, goalY;
    std::vector<std::int32_t> goalCount;
    // Where the point pass writes the positions; a not-a-number no kernel makes until then.
    std::vector<float> next;

    explicit Points(int n)
        : pos(2 * n), velX(n), velY(n), goalX(n), goalY(n), goalCount(n, -7),
          next(2 * n, std::bit_cast<float>(0x7FA5A5A5u)) {}
    int size() const { return static_cast<int>(velX.size()); }
    float& x(int i) { return pos[2 * i]; }
    float& y(int i) { return pos[2 * i + 1]; }
    PointArrays view() {
        return {pos.data(),   velX.data(),      velY.data(), goalX.data(),
                goalY.data(), goalCount.data(), next.data()};
    }
    // The next sub-step reads what the point pass wrote.
    void takeNext() { pos = next; }
};

struct Links {
    std::vector<PointIndex> end1, end2;
    std::vector<float> target, stiffness;

    int size() const { return static_cast<int>(end1.size()); }
    // As the tick hands them over: where every link has one stiffness with a power of two for
    // S + 1, the vector form multiplies by its reciprocal.
    LinkArrays view() const {
        return {end1.data(),      end2.data(), target.data(),
                stiffness.data(), size(),      BlendReciprocal(stiffness.data(), 0, size())};
    }
    void add(int a, int b, float length, float s) {
        end1.push_back(static_cast<PointIndex>(a));
        end2.push_back(static_cast<PointIndex>(b));
        target.push_back(length);
        stiffness.push_back(s);
    }
};

// Every quotient filled with a not-a-number no kernel makes, so that one left unwritten or
// written out of range shows.
struct Proposals {
    std::vector<double> quotients;

    explicit Proposals(int links)
        : quotients(2 * links, std::bit_cast<double>(0x7FF4A5A5A5A5A5A5ull)) {}
    ProposalArrays view() { return {quotients.data()}; }
};

// Each point's entries in the order the plain loop adds them: ascending link, first end before
// the second, each with the link's other end.
struct PointSlots {
    AdjacencyLists lists;

    PointSlots(const Links& links, int points) {
        std::vector<std::int32_t> places(static_cast<std::size_t>(links.size()));
        std::iota(places.begin(), places.end(), 0);
        BuildAdjacency(links.end1.data(), links.end2.data(), places.data(), links.size(), points,
                       lists);
    }
    Adjacency view() const { return lists.View(); }
};

template <class T> auto Bits(T value) {
    if constexpr (sizeof(T) == 8) {
        return std::bit_cast<std::uint64_t>(value);
    } else {
        return std::bit_cast<std::uint32_t>(value);
    }
}

template <class T>
void ExpectSameBits(const std::vector<T>& plain, const std::vector<T>& vector, const char* field) {
    ASSERT_EQ(plain.size(), vector.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (Bits(plain[i]) != Bits(vector[i])) {
            ADD_FAILURE() << field << "[" << i << "]: plain " << std::hexfloat << plain[i] << " (0x"
                          << std::hex << Bits(plain[i]) << "), vector " << std::hexfloat
                          << vector[i] << " (0x" << std::hex << Bits(vector[i]) << ")";
            return;
        }
    }
}

void ExpectSameBits(const Points& plain, const Points& vector) {
    ExpectSameBits(plain.pos, vector.pos, "pos");
    ExpectSameBits(plain.velX, vector.velX, "velX");
    ExpectSameBits(plain.velY, vector.velY, "velY");
    ExpectSameBits(plain.goalX, vector.goalX, "goalX");
    ExpectSameBits(plain.goalY, vector.goalY, "goalY");
    ExpectSameBits(plain.goalCount, vector.goalCount, "goalCount");
    ExpectSameBits(plain.next, vector.next, "next");
}

void ExpectSameBits(const Proposals& plain, const Proposals& vector) {
    ExpectSameBits(plain.quotients, vector.quotients, "quotients");
}

// Runs `check` once for every instruction set the processor runs, with the dispatch limited to
// it (those the kernels were not compiled for fall back to the plain loops); the WebAssembly
// build has its one vector form.
void ForEachTarget(const std::function<void()>& check) {
#if defined(BRUSVIT_PLAIN_LOOPS)
    SCOPED_TRACE(std::string("vector form ") + VectorTargetName());
    check();
#else
    std::set<std::string> ran;
    hwy::SetSupportedTargetsForTest(0);
    const std::int64_t supported = hwy::SupportedTargets();
    for (std::int64_t rest = supported; rest != 0; rest &= rest - 1) {
        const std::int64_t target = rest & -rest;
        hwy::SetSupportedTargetsForTest(target);
        SCOPED_TRACE(std::string("target ") + hwy::TargetName(target) + ", vector form " +
                     VectorTargetName());
        ran.insert(VectorTargetName());
        check();
    }
    hwy::SetSupportedTargetsForTest(0);
    if (supported & HWY_AVX2) {
        EXPECT_EQ(ran.count("AVX2"), 1u) << "the AVX2 form never ran";
    }
#endif
}

enum class Placement {
    Inside,     // well inside the arena: no contact, no special case
    Contacts,   // bands across the circle, the floor, the ceiling and both walls, and exact edges
    Coincident, // a few places, zeros of both signs among them, shared by many points
    BlendZero,  // pairs 5 apart whose links' L * S is -5, and coincident pairs with S = 0
    BlendZeroApart, // the pairs 5 apart only: no quotient is 0 / 0
    NonFinite,      // a quarter of the coordinates not a number or infinite
};

struct Case {
    const char* name;
    Placement placement;
    int points, links;
    bool ring;       // every point the ends of four links (equal slot counts), else random ends
    float stiffness; // NaN: 0, 1, 3, 2.5 and 101 in turn
    int pointBegin, pointEnd, linkBegin, linkEnd; // end -1: the count
    int held;
    bool integrateNext;
    float gravity, friction;
};

// Every link's stiffness one of kStiffnesses, in turn.
constexpr float kMixed = std::numeric_limits<float>::quiet_NaN();

const Case kCases[] = {
    {"inside, mixed stiffness", Placement::Inside, 53, 97, false, kMixed, 0, -1, 0, -1, -1, true,
     0.0004f, 2},
    {"inside, equal slot counts", Placement::Inside, 40, 80, true, 1, 0, -1, 0, -1, -1, true,
     0.0004f, 2},
    {"inside, unaligned range, odd tails", Placement::Inside, 61, 103, false, 2.5f, 3, 58, 5, 100,
     -1, true, 0.001f, 3},
    {"contacts everywhere", Placement::Contacts, 77, 61, false, kMixed, 0, -1, 0, -1, -1, true,
     0.0004f, 2},
    {"contacts, friction 1.5, strong gravity", Placement::Contacts, 45, 50, false, 101, 1, 44, 2,
     49, -1, true, 0.05f, 1.5f},
    {"contacts, friction 0", Placement::Contacts, 30, 31, false, 3, 0, -1, 0, -1, -1, true, 0, 0},
    {"contacts, stiffness -3", Placement::Contacts, 40, 60, false, -3, 0, -1, 0, -1, -1, true,
     0.0004f, 2},
    {"coincident points and zero-length links", Placement::Coincident, 36, 90, false, kMixed, 0, -1,
     0, -1, -1, true, 0.0004f, 2},
    {"blend length 0, ends apart", Placement::BlendZeroApart, 48, 40, false, kMixed, 0, -1, 0, -1,
     -1, true, 0.0004f, 2},
    {"blend length 0", Placement::BlendZero, 48, 40, false, kMixed, 0, -1, 0, -1, -1, true, 0.0004f,
     2},
    {"not a number and infinite", Placement::NonFinite, 64, 120, false, kMixed, 0, -1, 0, -1, -1,
     true, 0.0004f, 2},
    {"not a number, equal slot counts", Placement::NonFinite, 32, 64, true, 2.5f, 0, -1, 0, -1, -1,
     true, 0.0004f, 2},
    {"held point in the range", Placement::Contacts, 50, 70, false, 1, 2, 47, 0, -1, 21, true,
     0.0004f, 2},
    {"held point in the tail", Placement::Inside, 43, 70, false, 1, 0, 43, 0, -1, 41, true, 0.0004f,
     2},
    {"held point outside the range", Placement::Inside, 43, 70, false, 1, 10, 30, 0, -1, 5, true,
     0.0004f, 2},
    {"last sub-step: no integration", Placement::Contacts, 50, 70, false, kMixed, 0, -1, 0, -1, 21,
     false, 0.0004f, 2},
    {"ranges shorter than a vector", Placement::Contacts, 50, 70, false, kMixed, 7, 10, 9, 12, 8,
     true, 0.0004f, 2},
    {"empty ranges", Placement::Inside, 20, 20, false, 1, 5, 5, 7, 7, -1, true, 0.0004f, 2},
    {"no links", Placement::Contacts, 27, 0, false, 1, 0, -1, 0, -1, -1, true, 0.0004f, 2},
};

const float kStiffnesses[] = {0, 1, 3, 2.5f, 101};

struct Generated {
    Points points;
    Links links;
};

// A scene for a case from a fixed seed: positions by the case's placement, velocities up to 3
// (the integration clamps them to 2), goals near the positions, links by the case's topology.
Generated Generate(const Case& c, unsigned seed) {
    std::mt19937 random(seed);
    auto uniform = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(random);
    };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    Generated g{Points(c.points), Links()};
    Points& p = g.points;
    for (int i = 0; i < c.points; ++i) {
        float x = uniform(10, 90);
        float y = uniform(10, 90);
        switch (c.placement) {
        case Placement::Inside:
            break;
        case Placement::Contacts:
            switch (pick(8)) {
            case 0: { // across the circle
                const float angle = uniform(-1.2f, 1.2f);
                const float radius = uniform(79.5f, 80.5f);
                x = static_cast<float>(50 + radius * std::cos(angle));
                y = static_cast<float>(49.5 + radius * std::sin(angle));
                break;
            }
            case 1:
                y = uniform(98.5f, 99.5f);
                break;
            case 2:
                y = uniform(-0.5f, 0.5f);
                break;
            case 3:
                x = uniform(-0.5f, 0.5f);
                break;
            case 4:
                x = uniform(129.5f, 131);
                y = uniform(45, 54);
                break;
            case 5: { // exactly on an edge: no contact unless something moves it
                const float edges[][2] = {{130, 49.5f}, {-30, 49.5f}, {0, 50}, {50, 99}, {50, 0}};
                x = edges[pick(5)][0];
                y = edges[pick(5)][1];
                break;
            }
            default:
                break;
            }
            break;
        case Placement::Coincident: {
            const float places[][2] = {{0.0f, 0.0f},   {-0.0f, 0.0f}, {0.0f, -0.0f},
                                       {-0.0f, -0.0f}, {5, 5},        {5, 7}};
            const int k = pick(6);
            x = places[k][0];
            y = places[k][1];
            break;
        }
        case Placement::BlendZero:
        case Placement::BlendZeroApart: {
            // Pairs (2k, 2k + 1) 5 * 2^s apart, or coincident.
            if (i % 2 == 1) {
                const int kind = (i / 2) % (c.placement == Placement::BlendZero ? 4 : 3);
                const float scale = std::ldexp(1.0f, (i / 8) % 3 - 1);
                x = kind == 3 ? p.x(i - 1) : p.x(i - 1) + 3 * scale;
                y = kind == 3 ? p.y(i - 1) : p.y(i - 1) + 4 * scale;
            }
            break;
        }
        case Placement::NonFinite: {
            const float specials[] = {kNaNs[0], kNaNs[1], kNaNs[2], kInf, -kInf};
            if (pick(4) == 0) {
                x = specials[pick(5)];
            }
            if (pick(4) == 0) {
                y = specials[pick(5)];
            }
            break;
        }
        }
        p.x(i) = x;
        p.y(i) = y;
        p.velX[i] = uniform(-3, 3);
        p.velY[i] = uniform(-3, 3);
        p.goalX[i] = x + uniform(-1, 1);
        p.goalY[i] = y + uniform(-1, 1);
        if (c.placement == Placement::NonFinite) {
            const float specials[] = {kNaNs[0], kNaNs[1], kNaNs[2], kInf, -kInf};
            if (pick(6) == 0) {
                p.velX[i] = specials[pick(5)];
            }
            if (pick(6) == 0) {
                p.velY[i] = specials[pick(5)];
            }
        }
    }

    auto stiffnessOf = [&](int l) {
        return c.stiffness == c.stiffness ? c.stiffness : kStiffnesses[l % 5];
    };
    for (int l = 0; l < c.links; ++l) {
        int a, b;
        if (c.ring) {
            a = (l / 2) % c.points;
            b = (a + 1 + l % 2) % c.points;
        } else {
            a = pick(c.points);
            b = pick(8) == 0 ? a : pick(c.points);
        }
        float length = pick(6) == 0 ? 0.0f : uniform(0.5f, 12);
        float s = stiffnessOf(l);
        const bool blendZero =
            c.placement == Placement::BlendZero || c.placement == Placement::BlendZeroApart;
        if (a == b && c.placement != Placement::Coincident && c.placement != Placement::BlendZero &&
            (length == 0 || s == 0)) {
            // A blend length of 0 sends the link pass's whole range to the plain loop; the
            // placements for it have such links, the others compare the vector form's own bits.
            b = (a + 1) % c.points;
        }
        if (blendZero && l < c.points / 2) {
            // A pair 5 * scale apart: L * S = -d, so H = 0; a coincident pair: S = 0.
            a = 2 * l;
            b = 2 * l + 1;
            const float scale = std::ldexp(1.0f, (b / 8) % 3 - 1);
            const float options[][2] = {{1, -5}, {0.5f, -10}, {4, -1.25f}};
            const int kind = l % (c.placement == Placement::BlendZero ? 4 : 3);
            if (kind == 3) {
                s = 0;
            } else {
                s = options[kind][0];
                length = options[kind][1] * scale;
            }
        }
        g.links.add(a, b, length, s);
    }
    return g;
}

int EndOf(int end, int count) {
    return end < 0 ? count : end;
}

#if defined(BRUSVIT_PLAIN_LOOPS) && defined(__wasm_simd128__)
TEST(VectorKernels, TakeTheWasmFormWithWebAssemblySimd) {
    EXPECT_EQ(BestKernelForm(), KernelForm::Vector);
    EXPECT_STREQ(VectorTargetName(), "WASM_SIMD128");
}
#elif !defined(BRUSVIT_PLAIN_LOOPS)
TEST(VectorKernels, TakeTheAvx2FormWhereTheProcessorHasIt) {
    hwy::SetSupportedTargetsForTest(0);
    if (hwy::SupportedTargets() & HWY_AVX2) {
        EXPECT_EQ(BestKernelForm(), KernelForm::Vector);
        EXPECT_STREQ(VectorTargetName(), "AVX2");
    }
    // Without AVX2 the plain loops are the best there is.
    hwy::SetSupportedTargetsForTest(hwy::SupportedTargets() & ~(HWY_AVX2 | HWY_AVX3 | HWY_AVX3_DL));
    EXPECT_EQ(BestKernelForm(), KernelForm::Scalar);
    EXPECT_STREQ(VectorTargetName(), "none");
    hwy::SetSupportedTargetsForTest(0);
}
#endif

TEST(VectorKernels, BlendReciprocalOnlyWhereItIsExact) {
    struct Row {
        std::vector<float> stiffness;
        double reciprocal;
    };
    const Row rows[] = {
        {{0, 0}, 1},
        {{1, 1, 1}, 0.5},
        {{3}, 0.25},
        {{7, 7}, 0.125},
        {{-3}, -0.5},
        {{1e-9f}, 1}, // S + 1 rounds to 1 as a single
        {{2}, 0},
        {{2.5f}, 0},
        {{-1}, 0}, // S + 1 = 0
        {{1, 3}, 0},
        {{0.0f, -0.0f}, 0}, // equal values, other bits
        {{std::numeric_limits<float>::infinity()}, 0},
        {{std::numeric_limits<float>::quiet_NaN()}, 0},
        {{}, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(BlendReciprocal(row.stiffness.data(), 0, static_cast<int>(row.stiffness.size())),
                  row.reciprocal)
            << (row.stiffness.empty() ? 0.0f : row.stiffness[0]);
    }
}

TEST(VectorKernels, EveryPassGivesThePlainLoopsBitsOnEveryCase) {
    ForEachTarget([] {
        for (const Case& c : kCases) {
            for (unsigned seed = 1; seed <= 4; ++seed) {
                SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
                const Generated g = Generate(c, seed);
                const int pointBegin = c.pointBegin;
                const int pointEnd = EndOf(c.pointEnd, c.points);
                const int linkBegin = c.linkBegin;
                const int linkEnd = EndOf(c.linkEnd, c.links);

                Points plain = g.points;
                Points vector = g.points;
                IntegratePoints(KernelForm::Scalar, plain.view(), c.held, 140, -20, pointBegin,
                                pointEnd);
                IntegratePoints(KernelForm::Vector, vector.view(), c.held, 140, -20, pointBegin,
                                pointEnd);
                ExpectSameBits(plain, vector);

                // The link pass on the case's own positions (not integrated: they carry its
                // placement exactly).
                Proposals plainProposals(c.links);
                Proposals vectorProposals(c.links);
                ProposeLinks(KernelForm::Scalar, g.links.view(), g.points.pos.data(),
                             plainProposals.view(), linkBegin, linkEnd);
                ProposeLinks(KernelForm::Vector, g.links.view(), g.points.pos.data(),
                             vectorProposals.view(), linkBegin, linkEnd);
                ExpectSameBits(plainProposals, vectorProposals);

                // The point pass over every link's proposals.
                Proposals proposals(c.links);
                ProposeLinks(KernelForm::Scalar, g.links.view(), g.points.pos.data(),
                             proposals.view(), 0, c.links);
                const PointSlots slots(g.links, c.points);
                const PointPassInput input{c.gravity, c.friction, c.integrateNext,
                                           c.held,    140,        -20};
                plain = g.points;
                vector = g.points;
                FinishPoints(KernelForm::Scalar, plain.view(), g.links.view(), proposals.view(),
                             slots.view(), input, pointBegin, pointEnd);
                FinishPoints(KernelForm::Vector, vector.view(), g.links.view(), proposals.view(),
                             slots.view(), input, pointBegin, pointEnd);
                ExpectSameBits(plain, vector);
                if (::testing::Test::HasFailure()) {
                    return;
                }
            }
        }
    });
}

// A grid of linked points thrown against the right-hand end of the arena, one point held and
// pulled out of it, for three ticks of 20 sub-steps, its ranges cut as the tick cuts them among
// threads: the passes in the tick's order keep every array identical to the plain loops'.
TEST(VectorKernels, SubStepsOfAFallingGridStayIdentical) {
    ForEachTarget([] {
        for (const float stiffness : {1.0f, 2.5f}) {
            SCOPED_TRACE("stiffness " + std::to_string(stiffness));
            const int columns = 11;
            const int rows = 7;
            Points start(columns * rows);
            Links links;
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < columns; ++c) {
                    const int i = r * columns + c;
                    start.x(i) = start.goalX[i] = 110 + 1.5f * c;
                    start.y(i) = start.goalY[i] = 80 + 1.5f * r;
                    start.velX[i] = 0.7f;
                    start.velY[i] = 0.9f;
                    const int neighbours[][2] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};
                    for (const auto& n : neighbours) {
                        const int c2 = c + n[0];
                        const int r2 = r + n[1];
                        if (c2 >= 0 && c2 < columns && r2 < rows) {
                            links.add(i, r2 * columns + c2, n[0] && n[1] ? 2.12132f : 1.5f,
                                      stiffness);
                        }
                    }
                }
            }
            const PointSlots slots(links, start.size());
            const int held = 17;
            Points plain = start;
            Points vector = start;
            Proposals plainProposals(links.size());
            Proposals vectorProposals(links.size());
            // Run one pass over the whole array in ranges of `piece` elements.
            auto inPieces = [](int count, int piece, const std::function<void(int, int)>& run) {
                for (int begin = 0; begin < count; begin += piece) {
                    run(begin, std::min(begin + piece, count));
                }
            };
            for (int tick = 0; tick < 3; ++tick) {
                const struct {
                    KernelForm form;
                    Points* points;
                    Proposals* proposals;
                } runs[] = {{KernelForm::Scalar, &plain, &plainProposals},
                            {KernelForm::Vector, &vector, &vectorProposals}};
                for (const auto& run : runs) {
                    const KernelForm form = run.form;
                    Points* const points = run.points;
                    const ProposalArrays out = run.proposals->view();
                    inPieces(points->size(), 13, [&](int b, int e) {
                        IntegratePoints(form, points->view(), held, 150, -30, b, e);
                    });
                    for (int step = 0; step < 20; ++step) {
                        const PointArrays p = points->view();
                        inPieces(links.size(), 37, [&](int b, int e) {
                            ProposeLinks(form, links.view(), p.pos, out, b, e);
                        });
                        const PointPassInput input{0.05f, 2, step < 19, held, 150, -30};
                        inPieces(points->size(), 13, [&](int b, int e) {
                            FinishPoints(form, p, links.view(), out, slots.view(), input, b, e);
                        });
                        points->takeNext();
                    }
                }
                SCOPED_TRACE("tick " + std::to_string(tick));
                ExpectSameBits(plainProposals, vectorProposals);
                ExpectSameBits(plain, vector);
                if (::testing::Test::HasFailure()) {
                    return;
                }
            }
        }
    });
}

} // namespace
