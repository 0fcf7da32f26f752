// The per-record arithmetic of a sub-step, from tables of hand-computed cases.

#include "sim/Arena.h"
#include "sim/Geometry.h"
#include "sim/Kernels.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>

namespace {

constexpr double kPi = std::numbers::pi;

// GoalCount is not set here and keeps its default of 0. The counts expected after AddLinkGoals
// build on that.
ScenePoint MakePoint(float posX, float posY, float goalX, float goalY, float velX = 0,
                     float velY = 0) {
    ScenePoint p;
    p.PosX = posX;
    p.PosY = posY;
    p.GoalX = goalX;
    p.GoalY = goalY;
    p.VelX = velX;
    p.VelY = velY;
    return p;
}

TEST(Geometry, DistanceAndPolar) {
    EXPECT_EQ(Distance(0, 0, 3, 4), 5.0);
    EXPECT_EQ(Distance(3, 4, 0, 0), 5.0);
    EXPECT_EQ(PolarX(0, 80), 80.0);
    EXPECT_EQ(PolarY(0, 80), 0.0);
    // The angle is pi / 2 rounded to a single, off by about 4.4e-8. Near its peak the sine loses
    // only half the square of that, about 8e-14 after scaling by 80, well inside the tolerance.
    EXPECT_NEAR(PolarY(static_cast<float>(kPi / 2), 80), 80.0, 1e-12);
}

TEST(Divide, EqualsTheQuotientBitForBit) {
    // Powers of two have exact reciprocals, so multiplying could replace the division there, while
    // for 3 or -0.75 the reciprocal is itself rounded and the product may miss the last bit. The
    // extremes cover reciprocals near the ends of the exponent range, 2^-1023 being subnormal, and
    // zero and infinity divide without a usable reciprocal.
    const double divisors[] = {2,
                               0.5,
                               4,
                               -2,
                               1,
                               0x1p-1022,
                               0x1p1022,
                               0x1p1023,
                               3,
                               1e-300,
                               -0.75,
                               0.0,
                               std::numeric_limits<double>::infinity()};
    // Includes subnormals, the largest finite double and both zeros, where an intermediate result
    // could underflow, overflow or lose its sign.
    const double values[] = {1,
                             3,
                             1e-310,
                             -7.5,
                             0x1p-1074,
                             1e308,
                             -0.0,
                             0.0,
                             0x1.fffffffffffffp1023,
                             std::numeric_limits<double>::infinity()};
    for (double divisor : divisors) {
        for (double x : values) {
            const double expected = x / divisor;
            const double got = Divide(x, divisor);
            // 0 / 0 and infinity / infinity give NaN, whose bits are not fixed, so these cases are
            // compared by kind and not by bits.
            if (std::isnan(expected)) {
                EXPECT_TRUE(std::isnan(got)) << x << " / " << divisor;
            } else {
                // Comparing bits also tells -0 from +0, which == would treat as equal.
                EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected))
                    << x << " / " << divisor;
            }
        }
    }
}

TEST(MuscleTargetLength, FollowsTheClockOnlyForMuscles) {
    struct Case {
        Bool16 isMuscle;
        float bias;
        double angle; // MusclePhase + SimTime, split as phase = angle, time = 0
        float expected;
    };
    // The length is RestLength * (1.5 + 0.5 * sin(angle) - bias). With bias 0.5 and the sine at 1
    // the factor is 2 - 0.5 = 1.5, so 10 becomes 15; with the sine at -1 it is 1 - 0.5 = 0.5,
    // giving 5.
    const Case cases[] = {
        {kFalse, 0.5f, kPi / 2, 10}, // plain link: rest length whatever the clock says
        {1, 0.5f, kPi / 2, 10},      // only -1 makes a muscle
        {kTrue, 0.5f, 0, 10},        // factor 1.5 - 0.5
        {kTrue, 0.5f, kPi / 2, 15},  // factor 2 - 0.5
        {kTrue, 0.5f, 3 * kPi / 2, 5}, {kTrue, 0.0f, kPi / 2, 20}, // bias 0: once to twice
        {kTrue, 1.0f, 3 * kPi / 2, 0},                             // bias 1: zero to once
        {kTrue, 2.0f, 0, -5}, // a bias past the factor's swing gives a negative length
    };
    for (const Case& c : cases) {
        SceneLink link;
        link.IsMuscle = c.isMuscle;
        link.MuscleBias = c.bias;
        link.MusclePhase = static_cast<float>(c.angle);
        link.RestLength = 10;
        // A tolerance is needed because the phase is stored as a single, so the sine is not taken
        // at the exact angle.
        EXPECT_NEAR(MuscleTargetLength(link, 0), c.expected, 1e-6) << "angle " << c.angle;
    }
}

TEST(MuscleTargetLength, AddsPhaseAndClockInDouble) {
    SceneLink link;
    link.IsMuscle = kTrue;
    link.MusclePhase = 1.0f;
    link.MuscleBias = 0.25f;
    link.RestLength = 7.5f;
    const float simTime = 1e-7f; // lost if the sum were a single
    const double angle = 1.0 + static_cast<double>(simTime);
    EXPECT_EQ(MuscleTargetLength(link, simTime),
              static_cast<float>((0.5 * std::sin(angle) - 0.25 + 1.5) * 7.5));
}

TEST(PullTowardPointer, MovesPredictionAndGoalTowardTarget) {
    struct Case {
        float pos, target, vel;
        float expectedPos, expectedGoal, expectedVel;
    };
    // A pull closes 1/201 of the gap, and the goal is one more such step from the new position.
    // From 0 toward 201 the prediction moves to 1, then the goal is (200 * 1 + 201) / 201 = 401 /
    // 201. The velocity is divided by 1.3 in double and rounded once.
    const Case cases[] = {
        {0, 201, 1.3f, 1, static_cast<float>(401.0 / 201.0), static_cast<float>(1.3f / 1.3)},
        {7.5f, 7.5f, 0, 7.5f, 7.5f, 0}, // on the target: stays, the goal joins it
        {201, 0, -2.6f, 200, static_cast<float>(40000.0 / 201.0), static_cast<float>(-2.6f / 1.3)},
    };
    for (const Case& c : cases) {
        // The old goal is ignored: both positions come from the prediction.
        ScenePoint p = MakePoint(c.pos, c.pos, 1234, -99, c.vel, c.vel);
        PullTowardPointer(p, c.target, c.target);
        EXPECT_EQ(p.PosX, c.expectedPos);
        EXPECT_EQ(p.PosY, c.expectedPos);
        EXPECT_EQ(p.GoalX, c.expectedGoal);
        EXPECT_EQ(p.GoalY, c.expectedGoal);
        EXPECT_EQ(p.VelX, c.expectedVel);
        EXPECT_EQ(p.VelY, c.expectedVel);
    }
}

TEST(IntegratePoint, VelocityIsTheLastMoveClampedToTwo) {
    struct Case {
        float vel, goal, pos;
        float expectedVel, expectedPos;
    };
    const Case cases[] = {
        {0.25f, 10, 9.5f, 0.75f, 10.75f}, // V + G - P, then P = G + V
        {0, 3.5f, 0, 2, 5.5f},            // 3.5 clamps to 2
        {0, -2.5f, 0, -2, -4.5f},         // -2.5 clamps to -2
        {0, 2, 0, 2, 4},                  // exactly 2 stays
        {1.0f, 0, 3.5f, -2, -2},          // -2.5 clamped from below
    };
    for (const Case& c : cases) {
        // Y gets the negated inputs of X, so each row also checks the opposite sign, and a clamp
        // at 2 is matched by one at -2.
        ScenePoint p = MakePoint(c.pos, -c.pos, c.goal, -c.goal, c.vel, -c.vel);
        IntegratePoint(p);
        EXPECT_EQ(p.VelX, c.expectedVel);
        EXPECT_EQ(p.PosX, c.expectedPos);
        EXPECT_EQ(p.VelY, -c.expectedVel);
        EXPECT_EQ(p.PosY, -c.expectedPos);
    }
}

TEST(IntegratePoint, RoundsVelocityPlusGoalBeforeSubtracting) {
    // Goal and prediction are both 1, so the velocity left after the step is whatever survived
    // adding 1e-8 to 1.
    ScenePoint p = MakePoint(1, 0, 1, 0, 1e-8f, 0);
    IntegratePoint(p);
    // 1e-8 is lost in the single 1 + 1e-8, so nothing is left after subtracting PosX...
    EXPECT_EQ(p.VelX, 0.0f);
    // ...while V + G - P evaluated in double alone would keep it.
    EXPECT_NE(static_cast<float>(1e-8f + 1.0 - 1.0), 0.0f);
}

// One link between two predicted positions with the goals it should propose. The goals are doubles
// so that fractions such as 12.0 / 11 are rounded to a single just once, at the comparison.
struct LinkCase {
    const char* name;
    float ax, ay, bx, by, length, stiffness;
    double goalAx, goalAy, goalBx, goalBy;
};

TEST(AddLinkGoals, ProposesEachEndFromTheOther) {
    // With distance d the blend length is h = (d + L * S) / (S + 1), and an end's goal is the
    // other end plus the offset back to itself scaled by L / h. For d = 12, L = 10, S = 1, h is
    // 11, so A goes to 12 - 12 * 10 / 11 = 12 / 11. With S = 0, h is d itself, and A goes all the
    // way to 12 - 10 = 2.
    const LinkCase cases[] = {
        {"stiffness 1", 0, 0, 12, 0, 10, 1, 12.0 / 11, 0, 120.0 / 11, 0},
        {"stiffness 0 overshoots", 0, 0, 12, 0, 10, 0, 2, 0, 10, 0},
        {"at target length", 1, 2, 7, 10, 10, 3.5f, 1, 2, 7, 10},
        {"at target, stiffness 0", 1, 2, 7, 10, 10, 0, 1, 2, 7, 10},
        {"compressed", 0, 0, 0, 4, 8, 0, 0, -4, 0, 8},
        {"blend length 0: own predictions", 3, 4, 3, 4, 0, 1, 3, 4, 3, 4},
        {"blend length 0 from stiffness 0", 3, 4, 3, 4, 5, 0, 3, 4, 3, 4},
    };
    for (const LinkCase& c : cases) {
        // The goals start at zero, so the accumulated sum equals the single proposal being
        // checked.
        ScenePoint a = MakePoint(c.ax, c.ay, 0, 0);
        ScenePoint b = MakePoint(c.bx, c.by, 0, 0);
        AddLinkGoals(a, b, c.length, c.stiffness);
        EXPECT_FLOAT_EQ(a.GoalX, static_cast<float>(c.goalAx)) << c.name;
        EXPECT_FLOAT_EQ(a.GoalY, static_cast<float>(c.goalAy)) << c.name;
        EXPECT_FLOAT_EQ(b.GoalX, static_cast<float>(c.goalBx)) << c.name;
        EXPECT_FLOAT_EQ(b.GoalY, static_cast<float>(c.goalBy)) << c.name;
        EXPECT_EQ(a.GoalCount, 1) << c.name;
        EXPECT_EQ(b.GoalCount, 1) << c.name;
    }
}

TEST(AddLinkGoals, LinkFromAPointToItselfAddsItsPositionTwice) {
    ScenePoint p = MakePoint(3, 4, 1, 1);
    // Both references name the same record, so the second addition has to start from the result of
    // the first. The distance is 0 and h is (0 + 2) / 2 = 1, so both proposals are the point's own
    // position: 1 + 3 + 3 = 7 and 1 + 4 + 4 = 9.
    AddLinkGoals(p, p, 2, 1);
    EXPECT_EQ(p.GoalX, 7.0f);
    EXPECT_EQ(p.GoalY, 9.0f);
    EXPECT_EQ(p.GoalCount, 2);
}

// The relaxation's rounding written out with single arithmetic where the values are singles,
// every coordinate divided on its own.
void MirrorLinkGoals(ScenePoint& a, ScenePoint& b, float l, float s) {
    // Widening before the subtraction keeps the difference of two singles from being rounded to a
    // single.
    const double dx = static_cast<double>(b.PosX) - a.PosX;
    const double dy = static_cast<double>(b.PosY) - a.PosY;
    const double d = std::sqrt(dx * dx + dy * dy);
    // Both L * S and S + 1 are rounded to singles before they enter the double quotient h.
    // Computing either in double can change the last bit of a goal.
    const float ls = l * s;
    const float s1 = s + 1;
    const double h = (d + ls) / s1;
    const float ax = a.PosX, ay = a.PosY, bx = b.PosX, by = b.PosY;
    // A blend length of zero cannot be divided by. Each end then proposes its own prediction,
    // where the general formula would start from the other end.
    if (h == 0) {
        a.GoalX += ax;
        a.GoalY += ay;
        b.GoalX += bx;
        b.GoalY += by;
        return;
    }
    // The sum with the other end and the product with the length are single operations; the
    // quotient and the last addition are in double, and the store rounds once more. GoalCount is
    // left alone, so callers that compare counts must add to it themselves.
    a.GoalX = static_cast<float>((a.GoalX + bx) + ((ax - bx) * l) / h);
    a.GoalY = static_cast<float>((a.GoalY + by) + ((ay - by) * l) / h);
    b.GoalX = static_cast<float>((b.GoalX + ax) + ((bx - ax) * l) / h);
    b.GoalY = static_cast<float>((b.GoalY + ay) + ((by - ay) * l) / h);
}

// Lets goals be compared by representation, which separates -0 from +0 and lets two NaNs with the
// same bits match.
std::uint32_t Bits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The points come in by value and are copied before the call, so both computations start from the
// same goals and the caller's records stay unchanged.
void ExpectSameGoals(ScenePoint a, ScenePoint b, float l, float s, const std::string& name) {
    ScenePoint ma = a, mb = b;
    AddLinkGoals(a, b, l, s);
    MirrorLinkGoals(ma, mb, l, s);
    EXPECT_EQ(Bits(a.GoalX), Bits(ma.GoalX)) << name;
    EXPECT_EQ(Bits(a.GoalY), Bits(ma.GoalY)) << name;
    EXPECT_EQ(Bits(b.GoalX), Bits(mb.GoalX)) << name;
    EXPECT_EQ(Bits(b.GoalY), Bits(mb.GoalY)) << name;
}

TEST(AddLinkGoals, MatchesTheRoundingRuleBitForBit) {
    // The differences of singles are exact in double, so the mirror's single subtractions and
    // products, rounded once each, are the rule's roundings.
    std::uint32_t state = 12345;
    // The upper 24 bits of the state fit a single exactly, so the fraction lies in [0, 1) without
    // rounding. The fixed starting state makes the inputs repeat from run to run.
    auto next = [&state](float lo, float hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(state >> 8) / 16777216.0f;
    };
    for (int i = 0; i < 5000; ++i) {
        const ScenePoint a = MakePoint(next(-60, 60), next(-60, 60), next(-60, 60), next(-60, 60));
        const ScenePoint b = MakePoint(next(-60, 60), next(-60, 60), next(-60, 60), next(-60, 60));
        // Lengths may be negative here, since a muscle with a large bias can ask for one.
        ExpectSameGoals(a, b, next(-5, 30), next(0, 3), "random " + std::to_string(i));
    }
}

TEST(AddLinkGoals, MatchesTheRuleAtSignedZerosAndLimits) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        ScenePoint a, b;
        float l, s;
    };
    // Some rows hit a special branch for a reason their values hide. In "minus d from L times S"
    // the distance is 5 and L * S is -5, so h is 0 although the ends are apart. With stiffness -1
    // the divisor S + 1 is 0, h becomes infinite and the length term vanishes. In "tiny product"
    // 1e-30 * 1e-20 underflows to zero as a single, while a double would keep it.
    const Case cases[] = {
        {"same x, negative length", MakePoint(3, 1, -0.0f, 2), MakePoint(3, 9, -0.0f, 0), -4, 1},
        {"same x, zero goal sums", MakePoint(-0.0f, 1, -0.0f, 0), MakePoint(-0.0f, 5, -0.0f, 0), 2,
         0.5f},
        {"same place, negative length", MakePoint(1, 1, 0, 0), MakePoint(1, 1, 0, 0), -3, 2},
        {"minus d from L times S", MakePoint(0, 0, 0, 0), MakePoint(3, 4, 0, 0), -5, 1},
        {"tiny product", MakePoint(1e-30f, 0, 0, 0), MakePoint(0, 0, 0, 0), 1e-20f, 1},
        {"infinite position", MakePoint(inf, 0, 0, 0), MakePoint(0, 1, 0, 0), 2, 1},
        {"not a number", MakePoint(nan, 0, 1, 1), MakePoint(0, 1, 0, 0), 2, 1},
        {"stiffness -1", MakePoint(0, 0, 0, 0), MakePoint(3, 4, 0, 0), 2, -1},
        {"+0 against -0", MakePoint(0.0f, 1, -0.0f, 0), MakePoint(-0.0f, 5, -0.0f, 0), 2, 1},
        {"-0 against +0, negative length", MakePoint(-0.0f, 1, 0, 0), MakePoint(0.0f, 5, 0, 0), -2,
         1},
        {"opposite infinities", MakePoint(inf, 0, 0, 0), MakePoint(-inf, 0, 0, 0), 1, 1},
        {"same infinity", MakePoint(inf, 0, 0, 0), MakePoint(inf, 3, 0, 0), 1, 1},
        {"infinite length", MakePoint(1, 2, 0, 0), MakePoint(1, 5, 0, 0), inf, 1},
        {"same not-a-number", MakePoint(nan, 0, 0, 0), MakePoint(nan, 3, 0, 0), 1, 1},
    };
    for (const Case& c : cases) {
        ExpectSameGoals(c.a, c.b, c.l, c.s, c.name);
    }
    // Coordinates drawn from a few values, so that they often coincide, zeros of both signs
    // included.
    const float few[] = {0.0f, -0.0f, 1.5f, -1.5f, 7};
    // Counts the combinations and also picks length and stiffness. The remainders by 3 and by 4
    // run through all twelve pairs of lengths -1, 0, 1 and stiffnesses 0, 0.5, 1, 1.5.
    int i = 0;
    for (float ax : few) {
        for (float bx : few) {
            for (float ay : few) {
                for (float by : few) {
                    // The goals start as zeros of opposite sign, so a sum that gains or loses a
                    // minus sign shows in the bits.
                    ExpectSameGoals(MakePoint(ax, ay, -0.0f, 0.0f), MakePoint(bx, by, 0.0f, -0.0f),
                                    (i % 3) - 1.0f, (i % 4) * 0.5f, "few " + std::to_string(i));
                    ++i;
                }
            }
        }
    }
}

TEST(AddLinkGoals, RoundingElsewhereGivesAnotherSingle) {
    ScenePoint a = MakePoint(-56.7134895f, 4.12966919f, -9.92342377f, 0);
    ScenePoint b = MakePoint(20.4561005f, 49.6754379f, 0, 0);
    const float l = 13.9875422f;
    const float s = 1.6760695f;
    // AddLinkGoals overwrites A's goal, which the all-double computation below still needs as its
    // starting value.
    const ScenePoint a0 = a;
    AddLinkGoals(a, b, l, s);
    EXPECT_EQ(a.GoalX, -15.0182714f);
    // The whole contribution in double, rounded only at the store:
    const double d = Distance(a0.PosX, a0.PosY, b.PosX, b.PosY);
    const double h = (d + static_cast<double>(l) * s) / (static_cast<double>(s) + 1);
    const float allDouble = static_cast<float>(a0.GoalX + static_cast<double>(b.PosX) +
                                               (static_cast<double>(a0.PosX) - b.PosX) * l / h);
    // The two results differ in the sixth decimal, -15.018271 against -15.018273, so where the
    // rounding happens is visible in the stored goal and the bitwise comparisons can detect a
    // change.
    EXPECT_EQ(allDouble, -15.0182734f);
}

// Inputs for the brute-force comparisons below: mostly ordinary values, often values that meet
// the arena's edges, the rim of its circle or each other exactly, and now and then zeros of
// either sign, huge values, infinities and NaN.
class MixedInputs {
  public:
    float Uniform(float lo, float hi) { return lo + (hi - lo) * Unit(); }

    float Coordinate() {
        static const float kSpecial[] = {0.0f,
                                         -0.0f,
                                         0.5f,
                                         1,
                                         2,
                                         49.5f,
                                         50,
                                         80,
                                         99,
                                         130,
                                         -1,
                                         129.5f,
                                         1e30f,
                                         -1e30f,
                                         1e-40f,
                                         std::numeric_limits<float>::infinity(),
                                         -std::numeric_limits<float>::infinity(),
                                         std::numeric_limits<float>::quiet_NaN()};
        // Of sixteen kinds, eight give ordinary values, three small ones near zero, three values
        // at or beside an edge, and two a special value from the table.
        const unsigned kind = Next() % 16;
        if (kind < 8) {
            return Uniform(-60, 200);
        }
        if (kind < 11) {
            return Uniform(-3, 3);
        }
        if (kind < 14) {
            // A few singles either side of an edge.
            static const float kEdges[] = {0, 99, 130, 49.5f + 80, 49.5f - 80, 50 + 80};
            float v = kEdges[Next() % 6];
            // Takes zero to three steps to a neighbouring single, each in a random direction, so
            // the result may also end up on the edge itself.
            for (unsigned k = Next() % 4; k > 0; --k) {
                v = std::nextafter(v, Next() % 2 == 0 ? 1e9f : -1e9f);
            }
            return v;
        }
        return kSpecial[Next() % (sizeof kSpecial / sizeof kSpecial[0])];
    }

    // One velocity in eight is drawn like a coordinate, which lets huge values, infinities and NaN
    // reach the velocity arithmetic as well.
    float Velocity() { return Next() % 8 == 0 ? Coordinate() : Uniform(-2, 2); }

    float Friction() {
        // Holds 0, which the arena takes as 1, powers of two such as 0.25, 2 and 4 with exact
        // reciprocals, and values such as 1.09 without one, so a shortcut for division is tried on
        // both kinds.
        static const float kFrictions[] = {0,      1,      2,    0.8025f, 0.85f, 1.09f,   4.6f,
                                           24.61f, 999999, 0.5f, 4,       0.25f, 1.0225f, 16.6f};
        return Next() % 4 == 0 ? Uniform(0.9f, 30)
                               : kFrictions[Next() % (sizeof kFrictions / sizeof kFrictions[0])];
    }

    float Stiffness() {
        // 0, 1, 3, 7 and 15 make S + 1 a power of two, while 0.2, 0.5 and 30 do not.
        static const float kStiffnesses[] = {0, 1, 3, 0.2f, 30, 7, 0.5f, 15};
        return Next() % 3 == 0
                   ? Uniform(0, 30)
                   : kStiffnesses[Next() % (sizeof kStiffnesses / sizeof kStiffnesses[0])];
    }

    std::uint32_t Next() {
        // The unsigned state wraps modulo 2^64 by definition. The result is taken from the top
        // bits, because the low bits of such a generator repeat after short periods.
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(state_ >> 33);
    }

  private:
    float Unit() { return static_cast<float>(Next() >> 8) / 16777216.0f; }
    std::uint64_t state_ = 0x2545F4914F6CDD1Dull;
};

// Which NaN an operation returns is not fixed (the compiler may swap the operands of a sum), so
// any NaN matches any other.
bool SameSingle(float a, float b) {
    // The bits are compared first so that -0 and +0 count as different.
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) ||
           (std::isnan(a) && std::isnan(b));
}

::testing::AssertionResult SamePoint(const ScenePoint& got, const ScenePoint& want) {
    // This array, wants and names are read with the same index and must keep the same field order,
    // or a failure would name the wrong field.
    const float gots[] = {got.PosX, got.PosY, got.VelX, got.VelY, got.GoalX, got.GoalY};
    const float wants[] = {want.PosX, want.PosY, want.VelX, want.VelY, want.GoalX, want.GoalY};
    const char* const names[] = {"PosX", "PosY", "VelX", "VelY", "GoalX", "GoalY"};
    for (int k = 0; k < 6; ++k) {
        if (!SameSingle(gots[k], wants[k])) {
            // Reports just the first differing field, in hexadecimal floating point, which shows a
            // difference in the last bit that decimal output could round away.
            return ::testing::AssertionFailure()
                   << names[k] << " " << std::hexfloat << gots[k] << " != " << wants[k];
        }
    }
    if (got.GoalCount != want.GoalCount) {
        return ::testing::AssertionFailure() << "GoalCount " << got.GoalCount;
    }
    return ::testing::AssertionSuccess();
}

std::string Describe(const ScenePoint& p) {
    std::ostringstream text;
    // Hexadecimal floating point loses no bits, so a failing input can be copied into a test as
    // literals.
    text << std::hexfloat << "pos " << p.PosX << "," << p.PosY << " vel " << p.VelX << "," << p.VelY
         << " goal " << p.GoalX << "," << p.GoalY << " count " << p.GoalCount;
    return text.str();
}

// The arena's five edges as the rules say them: the distance by its square root, every quotient
// by a division, friction 0 taken as 1.
void PlainArena(ScenePoint& p, float friction) {
    const double f = friction == 0 ? 1.0 : friction;
    const double d = Distance(50, 49.5f, p.GoalX, p.GoalY);
    // The comparison is strict, so a goal exactly on the rim is left alone. It is also false for a
    // NaN distance, which skips the mirror.
    if (d > 80) {
        // For X the product with 80 is rounded to a single before the division; the Y line below
        // keeps its product in double. The difference is part of the rule and reaches the stored
        // bits.
        const float product = static_cast<float>((static_cast<double>(p.GoalX) - 50) * 80);
        // Mirrors the goal across the rim along its ray from the centre: twice the rim point minus
        // the goal. For a goal at (140, 49.5), product / d is 7200 / 90 = 80, the rim point is 130
        // and the goal becomes 260 - 140 = 120.
        p.GoalX = static_cast<float>(2 * (50 + product / d) - p.GoalX);
        p.GoalY = static_cast<float>(2 * (49.5 + (static_cast<double>(p.GoalY) - 49.5) * 80 / d) -
                                     p.GoalY);
        p.VelX = static_cast<float>(p.VelX / f);
        p.VelY = static_cast<float>(p.VelY / f);
    }
    auto acrossY = [&] {
        // Friction draws the goal along the edge back toward the prediction: from 10 toward 12
        // with friction 2 it ends at (1 * 10 + 12) / 2 = 11. With friction 1 the goal keeps its
        // place along the edge.
        p.GoalX = static_cast<float>(((f - 1) * p.PosX + p.GoalX) / f);
        // Across the edge the goal returns to the prediction and the velocity turns round
        // undiminished; friction slows just the motion along the edge.
        p.GoalY = p.PosY;
        p.VelY = -p.VelY;
        p.VelX = static_cast<float>(p.VelX / f);
    };
    auto acrossX = [&] {
        p.GoalY = static_cast<float>(((f - 1) * p.PosY + p.GoalY) / f);
        p.GoalX = p.PosX;
        p.VelX = -p.VelX;
        p.VelY = static_cast<float>(p.VelY / f);
    };
    // The order of the four tests matters, because each sees the goal and velocity left by the
    // contacts before it. They are separate tests and not alternatives, so one point can meet
    // several edges in a step and be slowed at each.
    if (p.GoalY > 99) {
        acrossY();
    }
    // A goal beyond 130 is also outside the circle, so this wall acts on what the mirror leaves. A
    // goal at (-200, 49.5) has its rim point at -30 and is mirrored to -60 + 200 = 140, which then
    // meets this wall.
    if (p.GoalX > 130) {
        acrossX();
    }
    if (p.GoalY < 0) {
        acrossY();
    }
    if (p.GoalX < 0) {
        acrossX();
    }
}

TEST(ApplyArena, MatchesThePlainRulesBitForBit) {
    MixedInputs in;
    int contacts = 0;
    for (int i = 0; i < 200000; ++i) {
        ScenePoint p = MakePoint(in.Coordinate(), in.Coordinate(), in.Coordinate(), in.Coordinate(),
                                 in.Velocity(), in.Velocity());
        const float friction = in.Friction();
        const ScenePoint before = p;
        ScenePoint plain = p;
        ApplyArena(p, friction);
        PlainArena(plain, friction);
        // An assertion, not an expectation: the loop stops at the first mismatch and prints the
        // input that caused it.
        ASSERT_TRUE(SamePoint(p, plain)) << Describe(before) << " friction " << friction;
        const bool moved = !SameSingle(p.GoalX, before.GoalX) ||
                           !SameSingle(p.GoalY, before.GoalY) || !SameSingle(p.VelX, before.VelX);
        // Counts inputs whose goal or VelX changed, so the limits after the loop can show that the
        // run exercised both contacts and untouched points.
        contacts += moved ? 1 : 0;
    }
    // Most inputs meet an edge somewhere; the rest pass untouched.
    EXPECT_GT(contacts, 50000);
    EXPECT_LT(contacts, 190000);
}

TEST(AverageGoal, MatchesThePlainRulesBitForBit) {
    MixedInputs in;
    for (int i = 0; i < 200000; ++i) {
        ScenePoint p =
            MakePoint(in.Coordinate(), in.Coordinate(), in.Coordinate() * 8, in.Coordinate() * 8);
        // Powers of two and other counts, none at all included.
        static const int kCounts[] = {0, 1, 2, 3, 4, 5, 7, 8, 16, 17, 32, 153, 1024, 32768};
        p.GoalCount = kCounts[in.Next() % (sizeof kCounts / sizeof kCounts[0])];
        const float gravity = in.Next() % 2 == 0 ? 0.0004f : in.Uniform(-0.002f, 0.002f);
        const ScenePoint before = p;
        ScenePoint plain = p;
        AverageGoal(p, gravity);
        if (plain.GoalCount > 0) {
            // The quotient is formed in double and, for Y, gravity is added before the one
            // rounding to a single. Rounding the mean first could give another last bit.
            plain.GoalX = static_cast<float>(static_cast<double>(plain.GoalX) / plain.GoalCount);
            plain.GoalY =
                static_cast<float>(static_cast<double>(plain.GoalY) / plain.GoalCount + gravity);
        } else {
            // A point without proposals must not be divided by its count of zero. Its goal is its
            // own prediction, with gravity added to Y.
            plain.GoalX = plain.PosX;
            plain.GoalY = static_cast<float>(static_cast<double>(plain.PosY) + gravity);
        }
        // The plain copy keeps its GoalCount, so this also checks that averaging does not reset
        // the count.
        ASSERT_TRUE(SamePoint(p, plain)) << Describe(before) << " gravity " << gravity;
    }
}

TEST(AddLinkGoals, MatchesTheRoundingRuleOverMixedInputs) {
    // The stiffness of the bar (steps of 0.2, the designed 1 among them) and positions that
    // often coincide: the cases in which S + 1 is a power of two or a difference is zero.
    MixedInputs in;
    for (int i = 0; i < 200000; ++i) {
        const ScenePoint a =
            MakePoint(in.Coordinate(), in.Coordinate(), in.Coordinate(), in.Coordinate());
        ScenePoint b =
            MakePoint(in.Coordinate(), in.Coordinate(), in.Coordinate(), in.Coordinate());
        // X and Y are made equal independently, so some pairs share one coordinate and some
        // coincide completely.
        if (in.Next() % 4 == 0) {
            b.PosX = a.PosX;
        }
        if (in.Next() % 4 == 0) {
            b.PosY = a.PosY;
        }
        const float length = in.Next() % 8 == 0 ? in.Coordinate() : in.Uniform(0, 30);
        const float stiffness = in.Stiffness();
        ScenePoint ga = a, gb = b, ma = a, mb = b;
        AddLinkGoals(ga, gb, length, stiffness);
        MirrorLinkGoals(ma, mb, length, stiffness);
        // MirrorLinkGoals does not count proposals, so the one that AddLinkGoals adds at each end
        // is supplied here.
        ma.GoalCount += 1;
        mb.GoalCount += 1;
        ASSERT_TRUE(SamePoint(ga, ma) && SamePoint(gb, mb))
            << std::hexfloat << "A " << Describe(a) << " B " << Describe(b) << " L " << length
            << " S " << stiffness << ": " << Describe(ga) << " / " << Describe(gb);
    }
}

TEST(AverageGoal, MeanOfProposalsPlusGravity) {
    // The goals hold sums of three proposals: 18 / 3 = 6 for X and 9 / 3 + 0.5 = 3.5 for Y. The
    // position of 100 is far off so that any use of it would show.
    ScenePoint linked = MakePoint(100, 100, 3 + 6 + 9, 1 + 2 + 6);
    linked.GoalCount = 3;
    AverageGoal(linked, 0.5f);
    EXPECT_EQ(linked.GoalX, 6.0f);
    EXPECT_EQ(linked.GoalY, 3.5f);

    ScenePoint loose = MakePoint(7, 8, 0, 0);
    AverageGoal(loose, 0.5f);
    EXPECT_EQ(loose.GoalX, 7.0f);
    EXPECT_EQ(loose.GoalY, 8.5f);
}

// A point before the contacts and the goal and velocity expected after them. The prediction has no
// expected values of its own because it must come through unchanged.
struct ArenaCase {
    const char* name;
    ScenePoint before;
    float friction;
    float goalX, goalY, velX, velY;
};

TEST(ApplyArena, ContactsInOrder) {
    // The last row chains two contacts. The goal at 300 is mirrored to 2 * 130 - 300 = -40 and
    // both velocities are halved to 0.5. The left wall then puts x back to 3, blends y to (40 +
    // 49.5) / 2 = 44.75, turns VelX to -0.5 and halves VelY again to 0.25. Rows that start exactly
    // on an edge expect no contact.
    const ArenaCase cases[] = {
        {"circle mirrors along the ray", MakePoint(0, 0, 140, 49.5f, 1, 3), 2, 120, 49.5f, 0.5f,
         1.5f},
        {"floor with friction 2", MakePoint(10, 98, 12, 100, 1, 2), 2, 11, 98, 0.5f, -2},
        {"floor with friction 1", MakePoint(10, 98, 12, 100, 1, 2), 1, 12, 98, 1, -2},
        {"friction 0 acts as 1", MakePoint(10, 98, 12, 100, 1, 2), 0, 12, 98, 1, -2},
        {"ceiling", MakePoint(20, 1, 22, -1, 1, -2), 2, 21, 1, 0.5f, 2},
        {"left wall only", MakePoint(0.5f, 49, -0.5f, 50, -1, 1), 2, 0.5f, 49.5f, 1, 0.5f},
        {"on the floor", MakePoint(1, 1, 50, 99, 1, 1), 2, 50, 99, 1, 1},
        {"on the right wall and the circle", MakePoint(1, 1, 130, 49.5f, 1, 1), 2, 130, 49.5f, 1,
         1},
        {"on the ceiling", MakePoint(1, 1, 50, 0, 1, 1), 2, 50, 0, 1, 1},
        {"on the left wall", MakePoint(1, 1, 0, 49.5f, 1, 1), 2, 0, 49.5f, 1, 1},
        // 170 beyond the rim lands 90 past the centre, then the left wall restores x.
        {"circle through the centre, then left wall", MakePoint(3, 40, 300, 49.5f, 1, 1), 2, 3,
         static_cast<float>((40 + 49.5) / 2), -0.5f, 0.25f},
    };
    for (const ArenaCase& c : cases) {
        ScenePoint p = c.before;
        ApplyArena(p, c.friction);
        EXPECT_EQ(p.GoalX, c.goalX) << c.name;
        EXPECT_EQ(p.GoalY, c.goalY) << c.name;
        EXPECT_EQ(p.VelX, c.velX) << c.name;
        EXPECT_EQ(p.VelY, c.velY) << c.name;
        EXPECT_EQ(p.PosX, c.before.PosX) << c.name;
        EXPECT_EQ(p.PosY, c.before.PosY) << c.name;
    }
}

TEST(ApplyArena, CircleMirrorComesFirstAndTheWallsThenSeeNothing) {
    ScenePoint p = MakePoint(1, 2, 135, 100, 1, 1);
    ApplyArena(p, 2);
    // The goal lies 85 and 50.5 from the centre, a distance of about 98.87. The rim point is near
    // (118.78, 90.36), so the mirrored goal is near (102.55, 80.72), back inside the floor and
    // right wall it had crossed.
    EXPECT_NEAR(p.GoalX, 102.55, 0.005);
    EXPECT_NEAR(p.GoalY, 80.72, 0.005);
    EXPECT_EQ(p.VelX, 0.5f); // divided once, by the circle only
    EXPECT_EQ(p.VelY, 0.5f);
}

TEST(CircleContact, TouchesExactlyWhenTheDistanceExceeds80) {
    // Goals a few singles either side of the rim, all around it, against the distance itself.
    int contacts = 0;
    // Goes round the rim in steps of a tenth of a degree, with four probes at each angle.
    for (int step = 0; step < 3600; ++step) {
        const double angle = step * (2 * kPi / 3600);
        float x = static_cast<float>(50 + 80 * std::cos(angle));
        float y = static_cast<float>(49.5 + 80 * std::sin(angle));
        // The steps accumulate: x moves one single up and back, twice, while y moves two up and
        // then two down. The fourth probe is therefore the rounded starting point itself.
        for (int k = 0; k < 4; ++k) {
            x = std::nextafter(x, k % 2 == 0 ? 1e9f : -1e9f);
            y = std::nextafter(y, k < 2 ? 1e9f : -1e9f);
            ScenePoint p = MakePoint(0, 0, x, y);
            // The reference takes the actual square root, so a contact test that compares in
            // another way must still agree at the last bit.
            const bool beyond = Distance(50, 49.5f, x, y) > 80;
            ASSERT_EQ(CircleContact(p, 1), beyond) << x << " " << y;
            contacts += beyond ? 1 : 0;
        }
    }
    // Of 14400 probes a good share has to fall on either side of the rim; otherwise a constant
    // answer could pass the loop.
    EXPECT_GT(contacts, 1000);
    EXPECT_LT(contacts, 13400);
    // This goal is exactly 80 from the centre, and the contact needs more than 80.
    ScenePoint onRim = MakePoint(0, 0, 130, 49.5f);
    EXPECT_FALSE(CircleContact(onRim, 1));
}

TEST(CircleContact, RoundsOnlyTheXProduct) {
    ScenePoint p = MakePoint(0, 0, 222.607513f, -110.854332f);
    // CircleContact overwrites the goal, so the expected values must be worked out from this copy.
    const ScenePoint before = p;
    ASSERT_TRUE(CircleContact(p, 1));
    const double d = Distance(50, 49.5f, before.GoalX, before.GoalY);
    // Both operands are singles, so the product is rounded to a single. The subtraction before it
    // is exact, because 222.6 and 172.6 lie between the same powers of two and share one spacing,
    // which leaves the product as the one rounding under test.
    const float product = (before.GoalX - 50) * 80;
    EXPECT_EQ(p.GoalX, static_cast<float>(2 * (50 + product / d) - before.GoalX));
    EXPECT_EQ(p.GoalX, -5.3862648f);
    // Without that rounding the single comes out differently.
    EXPECT_EQ(static_cast<float>(2 * (50 + (static_cast<double>(before.GoalX) - 50) * 80 / d) -
                                 before.GoalX),
              -5.38626909f);
    // Y is expected with its product kept in double, so rounding both axes alike would not follow
    // the rule.
    EXPECT_EQ(p.GoalY,
              static_cast<float>(2 * (49.5 + (static_cast<double>(before.GoalY) - 49.5) * 80 / d) -
                                 before.GoalY));
}

} // namespace
