// The vector form of the fast tick's passes for WebAssembly's 128-bit SIMD, where Highway's
// dispatch does not compile. It is the AVX2 form of VectorKernels.cpp lane for lane: four links
// or points at a time, their singles in one vector and their doubles in two halves of two lanes
// each, every lane doing the plain loop's operations in the same order and at the same precision.
// Lanes in which a value that is not a number appears are handed to the plain loops, as there.
// Built only where the compiler targets that SIMD (the browser build passes -msimd128).
#if defined(__wasm_simd128__)

#include "WasmVectorKernels.h"

#include "Arena.h"
#include "PlainLoops.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <wasm_simd128.h>

namespace wasm_kernels {
namespace {

// Integrates points, turns links into quotients and folds those quotients back into points, four
// lanes at a time. ProposeLinks writes one x, y pair of quotients per link; FinishPoints then has
// SumSlots gather them with the other ends' positions into goal sums, which FinishGroup averages,
// holds against the arena's edges and optionally integrates. The link pass must therefore have
// covered a point's links before that point is finished. Finished positions go to next while pos
// stays readable for later groups; IntegratePoints instead updates pos in place. Lanes the vector
// code can't settle are recomputed by plain_loops from inputs not yet overwritten.
constexpr int kLanes = 4;
// SumSlots finds a group by dividing a point's index by kLaneGroup and loads one row of its
// entries as a single vector, so the two sizes must agree.
static_assert(kLanes == kLaneGroup, "a vector of points is a group of the adjacency");

// Four singles (or four 32-bit indices or lane masks).
using Singles = v128_t;

// Four doubles (or four 64-bit lane masks): lanes 0 and 1 in low, 2 and 3 in high.
struct Doubles {
    v128_t low, high;
};

Doubles SetDoubles(double v) {
    return {wasm_f64x2_splat(v), wasm_f64x2_splat(v)};
}
// The promotion reads just the two low lanes, so lanes 2 and 3 are shuffled down before the second
// one. Widening a single to a double is exact.
Doubles Promote(Singles v) {
    return {wasm_f64x2_promote_low_f32x4(v),
            wasm_f64x2_promote_low_f32x4(wasm_i32x4_shuffle(v, v, 2, 3, 2, 3))};
}
// Signed 32-bit integers convert to doubles exactly; FinishGroup uses this to divide by the link
// counts.
Doubles PromoteIndices(v128_t v) {
    return {wasm_f64x2_convert_low_i32x4(v),
            wasm_f64x2_convert_low_i32x4(wasm_i32x4_shuffle(v, v, 2, 3, 2, 3))};
}
// This is where a double result rounds to single. Each demotion leaves its two results in lanes 0
// and 1 and zeros above them, so the shuffle joins lanes 0 and 1 of both halves.
Singles Demote(Doubles v) {
    return wasm_i32x4_shuffle(wasm_f32x4_demote_f64x2_zero(v.low),
                              wasm_f32x4_demote_f64x2_zero(v.high), 0, 1, 4, 5);
}
Doubles Add(Doubles a, Doubles b) {
    return {wasm_f64x2_add(a.low, b.low), wasm_f64x2_add(a.high, b.high)};
}
Doubles Sub(Doubles a, Doubles b) {
    return {wasm_f64x2_sub(a.low, b.low), wasm_f64x2_sub(a.high, b.high)};
}
Doubles Mul(Doubles a, Doubles b) {
    return {wasm_f64x2_mul(a.low, b.low), wasm_f64x2_mul(a.high, b.high)};
}
Doubles Div(Doubles a, Doubles b) {
    return {wasm_f64x2_div(a.low, b.low), wasm_f64x2_div(a.high, b.high)};
}
Doubles Sqrt(Doubles a) {
    return {wasm_f64x2_sqrt(a.low), wasm_f64x2_sqrt(a.high)};
}
Doubles Gt(Doubles a, Doubles b) {
    return {wasm_f64x2_gt(a.low, b.low), wasm_f64x2_gt(a.high, b.high)};
}
Doubles Or(Doubles a, Doubles b) {
    return {wasm_v128_or(a.low, b.low), wasm_v128_or(a.high, b.high)};
}
// The lanes that are 0, and those in which a or b is not a number.
Doubles IsZero(Doubles a) {
    const v128_t zero = wasm_f64x2_const_splat(0.0);
    return {wasm_f64x2_eq(a.low, zero), wasm_f64x2_eq(a.high, zero)};
}
// A value differs from itself exactly when it is not a number, so the two self-comparisons find
// such lanes in a and in b.
Doubles Unordered(Doubles a, Doubles b) {
    return {wasm_v128_or(wasm_f64x2_ne(a.low, a.low), wasm_f64x2_ne(b.low, b.low)),
            wasm_v128_or(wasm_f64x2_ne(a.high, a.high), wasm_f64x2_ne(b.high, b.high))};
}

// The lanes of a mask as bits, lane 0 lowest.
unsigned LaneBits(Singles mask) {
    return static_cast<unsigned>(wasm_i32x4_bitmask(mask));
}
// The high half's two bits move up by two places: a mask set in lanes 1 and 3 gives 2 | 2 << 2,
// which is 10.
unsigned LaneBits(Doubles mask) {
    return static_cast<unsigned>(wasm_i64x2_bitmask(mask.low) | wasm_i64x2_bitmask(mask.high) << 2);
}

Singles IsNaN(Singles v) {
    return wasm_f32x4_ne(v, v);
}
// yes where the mask is set, else no.
Singles Select(Singles mask, Singles yes, Singles no) {
    return wasm_v128_bitselect(yes, no, mask);
}

// The x and the y of the four points at `index`, from positions side by side.
void PairsAt(const float* pos, const PointIndex* index, Singles& x, Singles& y) {
    const auto pair = [pos](std::uint32_t k) { return pos + 2 * std::size_t{k}; };
    // front holds x0 y0 x1 y1 and back holds x2 y2 x3 y3; the even lanes of the two are then the x
    // values and the odd lanes the y values.
    const v128_t front =
        wasm_v128_load64_lane(pair(index[1]), wasm_v128_load64_zero(pair(index[0])), 1);
    const v128_t back =
        wasm_v128_load64_lane(pair(index[3]), wasm_v128_load64_zero(pair(index[2])), 1);
    x = wasm_i32x4_shuffle(front, back, 0, 2, 4, 6);
    y = wasm_i32x4_shuffle(front, back, 1, 3, 5, 7);
}

// Four consecutive points' x and y from their positions side by side, and back.
void SplitPairs(const float* pos, Singles& x, Singles& y) {
    const v128_t front = wasm_v128_load(pos);
    const v128_t back = wasm_v128_load(pos + 4);
    x = wasm_i32x4_shuffle(front, back, 0, 2, 4, 6);
    y = wasm_i32x4_shuffle(front, back, 1, 3, 5, 7);
}
// The inverse of SplitPairs: the first store writes x0 y0 x1 y1, the second x2 y2 x3 y3.
void StorePairs(Singles x, Singles y, float* pos) {
    wasm_v128_store(pos, wasm_i32x4_shuffle(x, y, 0, 4, 1, 5));
    wasm_v128_store(pos + 4, wasm_i32x4_shuffle(x, y, 2, 6, 3, 7));
}

// ClampVelocity per lane; a lane that is not a number stays as it is.
Singles Clamped(Singles v) {
    const Singles limit = wasm_f32x4_const_splat(2.0f);
    const Singles negativeLimit = wasm_f32x4_const_splat(-2.0f);
    return Select(wasm_f32x4_gt(v, limit), limit,
                  Select(wasm_f32x4_lt(v, negativeLimit), negativeLimit, v));
}

// IntegratePoint on singles, as the AVX2 form has it.
void Integrated(Singles goalX, Singles goalY, Singles& posX, Singles& posY, Singles& velX,
                Singles& velY) {
    // The velocities come first because they need the old positions, which the last two lines
    // overwrite. With position 10, goal 11 and velocity 0.5, the new velocity is 0.5 + 11 - 10 =
    // 1.5 and the new position 12.5; a velocity of 3 would give 4, be clamped to 2 and end at 13.
    // The addition stays before the subtraction, since another order can round differently.
    velX = Clamped(wasm_f32x4_sub(wasm_f32x4_add(velX, goalX), posX));
    velY = Clamped(wasm_f32x4_sub(wasm_f32x4_add(velY, goalY), posY));
    posX = wasm_f32x4_add(goalX, velX);
    posY = wasm_f32x4_add(goalY, velY);
}

// With kUniform, one stiffness, taken from the first link, serves the whole range, and a
// multiplication by blendReciprocal replaces the division by stiffness + 1. The results match the
// other form only if the range shares that stiffness and the product rounds as the division would,
// as with stiffness 1 and reciprocal 0.5.
template <bool kUniform>
void ProposeLinksOf(const LinkArrays& links, const float* pos, const ProposalArrays& out, int begin,
                    int end) {
    const Singles one = wasm_f32x4_const_splat(1.0f);
    const Singles uniformStiffness = wasm_f32x4_splat(kUniform ? links.stiffness[begin] : 0.0f);
    const Doubles reciprocal = SetDoubles(links.blendReciprocal);
    // Collects flagged lanes over the whole loop and is tested once after it, so the loop itself
    // has no branch. Zero bits mean that no lane is flagged yet.
    Doubles notANumber = SetDoubles(0.0);
    const PointIndex* const end1 = links.end1;
    const PointIndex* const end2 = links.end2;
    const float* const target = links.target;
    const float* const stiffnesses = links.stiffness;
    double* const quotients = out.quotients;
    int l = begin;
    for (; l + kLanes <= end; l += kLanes) {
        Singles ax, ay, bx, by;
        PairsAt(pos, end1 + l, ax, ay);
        PairsAt(pos, end2 + l, bx, by);
        const Singles length = wasm_v128_load(target + l);
        const Singles stiffness = kUniform ? uniformStiffness : wasm_v128_load(stiffnesses + l);

        // The differences for the distance are taken in double, while those for the quotients
        // below are taken in single. The two can round differently, so neither can stand in for
        // the other.
        const Doubles dx = Sub(Promote(bx), Promote(ax));
        const Doubles dy = Sub(Promote(by), Promote(ay));
        const Doubles distance = Sqrt(Add(Mul(dx, dx), Mul(dy, dy)));
        const Doubles lengthTimesStiffness = Promote(wasm_f32x4_mul(length, stiffness));
        // For ends at (0, 0) and (3, 4), target 10 and stiffness 1, the distance is 5 and the
        // blend (5 + 10) / 2 = 7.5.
        const Doubles blend = kUniform ? Mul(Add(distance, lengthTimesStiffness), reciprocal)
                                       : Div(Add(distance, lengthTimesStiffness),
                                             Promote(wasm_f32x4_add(stiffness, one)));

        // Continuing that example, the quotients are (0 - 3) * 10 / 7.5 = -4 and (0 - 4) * 10 /
        // 7.5 = -5.33. One pair serves both ends, because SumSlots flips its sign for the second.
        const Doubles quotientX =
            Div(Promote(wasm_f32x4_mul(wasm_f32x4_sub(ax, bx), length)), blend);
        const Doubles quotientY =
            Div(Promote(wasm_f32x4_mul(wasm_f32x4_sub(ay, by), length)), blend);
        // A zero blend is flagged separately: dividing a nonzero number by it gives an infinity,
        // which the unordered test would let through.
        notANumber = Or(notANumber, Or(IsZero(blend), Unordered(quotientX, quotientY)));
        // Each link owns two consecutive doubles, x then y, starting at 2 * l. The shuffles turn
        // the separate x and y vectors into that layout.
        double* const q = quotients + 2 * l;
        wasm_v128_store(q, wasm_i64x2_shuffle(quotientX.low, quotientY.low, 0, 2));
        wasm_v128_store(q + 2, wasm_i64x2_shuffle(quotientX.low, quotientY.low, 1, 3));
        wasm_v128_store(q + 4, wasm_i64x2_shuffle(quotientX.high, quotientY.high, 0, 2));
        wasm_v128_store(q + 6, wasm_i64x2_shuffle(quotientX.high, quotientY.high, 1, 3));
    }
    // With nothing flagged, the plain loop does just the zero to three links left over. A single
    // flagged lane makes it redo the range from begin, overwriting the quotients stored above.
    plain_loops::ProposeLinks(links, pos, out, LaneBits(notANumber) == 0 ? l : begin, end);
}

// The goal sums of the points [i, i + kLanes * kGroups), as SumSlots of the AVX2 form.
template <int kGroups>
void SumSlots(const PointArrays& p, const ProposalArrays& proposals, const Adjacency& adjacency,
              int i, Singles (&outX)[kGroups], Singles (&outY)[kGroups]) {
    // i must be a multiple of kLaneGroup. A group's entries lie in rows of four, so lane k's entry
    // for a given step is at start + 4 * step + k, and the row count is that of the group's
    // longest list. Shorter lists still have their lanes loaded in the later rows, so the filler
    // there must hold valid link and point indices.
    const float* const pos = p.pos;
    const double* const quotients = proposals.quotients;
    const v128_t signBit = wasm_i64x2_const_splat(static_cast<std::int64_t>(0x8000000000000000ull));

    Singles sumX[kGroups], sumY[kGroups];
    v128_t count[kGroups];
    const std::uint32_t* entries[kGroups];
    const PointIndex* others[kGroups];
    std::uint32_t longest[kGroups];
    bool even[kGroups];
    std::uint32_t steps = 0;
    for (int g = 0; g < kGroups; ++g) {
        const int group = i / kLaneGroup + g;
        const std::uint32_t start = adjacency.starts[group];
        entries[g] = adjacency.entries + start;
        others[g] = adjacency.others + start;
        longest[g] = (adjacency.starts[group + 1] - start) / kLaneGroup;
        count[g] = wasm_v128_load(adjacency.counts + i + g * kLanes);
        // When all four points have as many links as there are rows, no lane ever runs out and the
        // masking below can be skipped.
        even[g] = wasm_i32x4_all_true(
            wasm_i32x4_eq(count[g], wasm_i32x4_splat(static_cast<std::int32_t>(longest[g]))));
        steps = std::max(steps, longest[g]);
        sumX[g] = wasm_f32x4_const_splat(0.0f);
        sumY[g] = wasm_f32x4_const_splat(0.0f);
    }
    // The groups share no sums, so their steps can alternate, but within a group the rows must be
    // added in ascending order: every addition rounds, and another order could change the bits.
    for (std::uint32_t step = 0; step < steps; ++step) {
        for (int g = 0; g < kGroups; ++g) {
            if (step >= longest[g]) {
                continue;
            }
            const std::uint32_t* const listed = entries[g] + kLaneGroup * step;
            const PointIndex* const other = others[g] + kLaneGroup * step;
            Singles startX, startY;
            PairsAt(pos, other, startX, startY);
            const auto pair = [&](int k) {
                // Clearing the end flag leaves the link's number, which locates its quotient pair.
                return wasm_v128_load(quotients + 2 * std::size_t{listed[k] & ~kSecondEnd});
            };
            const v128_t pair0 = pair(0), pair1 = pair(1), pair2 = pair(2), pair3 = pair(3);
            // Each entry's top bit as the sign of its lane's doubles.
            const v128_t entry = wasm_v128_load(listed);
            // Doubling each 32-bit entry puts its top bit at bit 63 of a 64-bit lane, and the mask
            // drops the rest. The exclusive or below then negates the quotients of second ends and
            // leaves the others alone.
            const Doubles sign = {
                wasm_v128_and(wasm_i32x4_shuffle(entry, entry, 0, 0, 1, 1), signBit),
                wasm_v128_and(wasm_i32x4_shuffle(entry, entry, 2, 2, 3, 3), signBit)};
            const Doubles quotientX = {
                wasm_v128_xor(wasm_i64x2_shuffle(pair0, pair1, 0, 2), sign.low),
                wasm_v128_xor(wasm_i64x2_shuffle(pair2, pair3, 0, 2), sign.high)};
            const Doubles quotientY = {
                wasm_v128_xor(wasm_i64x2_shuffle(pair0, pair1, 1, 3), sign.low),
                wasm_v128_xor(wasm_i64x2_shuffle(pair2, pair3, 1, 3), sign.high)};
            // The start is added in single and the quotient in double, with a rounding to single
            // after each. A sum of 10 with start 3 and quotient -4 goes to 13, then 9. Adding
            // start and quotient together first could round differently.
            const Singles startedX = wasm_f32x4_add(sumX[g], startX);
            const Singles startedY = wasm_f32x4_add(sumY[g], startY);
            const Singles nextX = Demote(Add(Promote(startedX), quotientX));
            const Singles nextY = Demote(Add(Promote(startedY), quotientY));
            if (even[g]) {
                sumX[g] = nextX;
                sumY[g] = nextY;
            } else {
                // A lane whose list has ended keeps its sum, so whatever the filler contributed is
                // discarded.
                const v128_t inList =
                    wasm_i32x4_lt(wasm_i32x4_splat(static_cast<std::int32_t>(step)), count[g]);
                sumX[g] = Select(inList, nextX, sumX[g]);
                sumY[g] = Select(inList, nextY, sumY[g]);
            }
        }
    }
    for (int g = 0; g < kGroups; ++g) {
        outX[g] = sumX[g];
        outY[g] = sumY[g];
    }
}

// The rest of the point pass for the points [i, i + kLanes), as FinishGroup of the AVX2 form.
void FinishGroup(const PointArrays& p, const LinkArrays& links, const ProposalArrays& proposals,
                 const Adjacency& adjacency, const PointPassInput& input, int i, Singles sumX,
                 Singles sumY) {
    const v128_t count = wasm_v128_load(adjacency.counts + i);
    const Doubles gravity = SetDoubles(static_cast<double>(input.gravity));

    Singles posX, posY;
    SplitPairs(p.pos + 2 * i, posX, posY);
    const Doubles wideCount = PromoteIndices(count);
    const v128_t linked = wasm_i32x4_gt(count, wasm_i32x4_const_splat(0));
    // An unlinked lane divides 0 by 0 here; its result is replaced below. Gravity joins the y mean
    // before the rounding to single: a sum of 30 over 3 links with gravity 0.5 gives 10.5.
    const Singles meanX = Demote(Div(Promote(sumX), wideCount));
    const Singles meanY = Demote(Add(Div(Promote(sumY), wideCount), gravity));
    Singles goalX = meanX;
    Singles goalY = meanY;
    // A point without links takes its own position as the goal, lowered or raised by gravity
    // alone: at y 7 with gravity 0.5 its goal is 7.5.
    if (!wasm_i32x4_all_true(linked)) {
        const Singles fallenY = Demote(Add(Promote(posY), gravity));
        goalX = Select(linked, meanX, posX);
        goalY = Select(linked, meanY, fallenY);
    }

    // The long track has no circle and its right wall further on.
    const bool arena = input.track == TrackShape::Arena;
    Doubles beyondCircle = Gt(SetDoubles(0), SetDoubles(0)); // no lane
    if (arena) {
        const Doubles dx = Sub(Promote(goalX), SetDoubles(kArenaCircleX));
        const Doubles dy = Sub(Promote(goalY), SetDoubles(kArenaCircleY));
        // The bound is the next double above 6400. A sum equal to it still has a square root that
        // rounds to 80, while the next larger sum's root rounds above 80, so this selects the
        // lanes whose rounded distance exceeds 80 without taking a root. Those lanes go to the
        // plain loop.
        beyondCircle = Gt(Add(Mul(dx, dx), Mul(dy, dy)), SetDoubles(6400 + 0x1p-40));
    }
    const Singles floor = wasm_f32x4_splat(kArenaFloor);
    const Singles right = wasm_f32x4_splat(RightWallOf(input.track));
    const Singles zero = wasm_f32x4_const_splat(0.0f);
    const v128_t acrossEdge =
        wasm_v128_or(wasm_v128_or(wasm_f32x4_gt(goalY, floor), wasm_f32x4_gt(goalX, right)),
                     wasm_v128_or(wasm_f32x4_lt(goalY, zero), wasm_f32x4_lt(goalX, zero)));

    Singles velX = wasm_v128_load(p.velX + i);
    Singles velY = wasm_v128_load(p.velY + i);
    // Goals change only in lanes that cross an edge, so if none crosses at the start, none of the
    // four tests below could succeed and the block can be skipped.
    if (wasm_v128_any_true(acrossEdge)) {
        const float f = ContactFriction(input.friction);
        const Doubles friction = SetDoubles(static_cast<double>(f));
        const Doubles frictionLess = SetDoubles(static_cast<double>(f) - 1);
        // Moves the goal along the edge back toward the predicted position: with f = 4, predicted
        // 10 and goal 14, the result is (3 * 10 + 14) / 4 = 11, a quarter of the way.
        const auto along = [&](Singles goal, Singles predicted) {
            return Demote(Div(Add(Mul(frictionLess, Promote(predicted)), Promote(goal)), friction));
        };
        const auto slowed = [&](Singles v) { return Demote(Div(Promote(v), friction)); };
        // Crossing a horizontal edge puts goalY back at the predicted y, reverses velY and slows
        // the motion in x; acrossX does the same with the axes exchanged.
        const auto acrossY = [&](v128_t m) {
            goalX = Select(m, along(goalX, posX), goalX);
            goalY = Select(m, posY, goalY);
            velY = Select(m, wasm_f32x4_neg(velY), velY);
            velX = Select(m, slowed(velX), velX);
        };
        const auto acrossX = [&](v128_t m) {
            goalY = Select(m, along(goalY, posY), goalY);
            goalX = Select(m, posX, goalX);
            velX = Select(m, wasm_f32x4_neg(velX), velX);
            velY = Select(m, slowed(velY), velY);
        };
        // The order matters: each mask is computed from goals the earlier calls may have changed,
        // and a point in a corner can be handled on both axes, with its velocity altered twice.
        acrossY(wasm_f32x4_gt(goalY, floor));
        acrossX(wasm_f32x4_gt(goalX, right));
        acrossY(wasm_f32x4_lt(goalY, zero));
        acrossX(wasm_f32x4_lt(goalX, zero));
    }
    if (input.integrateNext) {
        Integrated(goalX, goalY, posX, posY, velX, velY);
    }
    // After integration the position is goal plus velocity, so a goal that is not a number shows
    // up in it. Without integration the goals need their own test.
    const v128_t positionNaN = wasm_v128_or(IsNaN(posX), IsNaN(posY));
    const v128_t notANumber =
        input.integrateNext ? positionNaN
                            : wasm_v128_or(wasm_v128_or(IsNaN(goalX), IsNaN(goalY)), positionNaN);
    // The zero sums the plain loop keeps, as the AVX2 form explains.
    const v128_t zeroSum =
        wasm_v128_and(linked, wasm_v128_or(wasm_f32x4_eq(sumX, zero), wasm_f32x4_eq(sumY, zero)));
    unsigned plain = LaneBits(beyondCircle) | LaneBits(wasm_v128_or(notANumber, zeroSum));
    // The vector integration has no pull toward the pointer, so the held point's lane goes to the
    // plain loop. A held of -1 matches no group.
    if (input.integrateNext && input.held >= i && input.held < i + kLanes) {
        plain |= 1u << (input.held - i);
    }
    if (plain == 0) {
        StorePairs(posX, posY, p.next + 2 * i);
        wasm_v128_store(p.velX + i, velX);
        wasm_v128_store(p.velY + i, velY);
        wasm_v128_store(p.goalX + i, goalX);
        wasm_v128_store(p.goalY + i, goalY);
        wasm_v128_store(p.goalCount + i, count);
        return;
    }
    // With some lanes left to the plain loop, whole-vector stores would overwrite the velocities
    // it still has to read. The results are spilled to local arrays instead and copied lane by
    // lane.
    float lanePosX[kLanes], lanePosY[kLanes], laneVelX[kLanes], laneVelY[kLanes];
    float laneGoalX[kLanes], laneGoalY[kLanes];
    std::int32_t laneCount[kLanes];
    wasm_v128_store(lanePosX, posX);
    wasm_v128_store(lanePosY, posY);
    wasm_v128_store(laneVelX, velX);
    wasm_v128_store(laneVelY, velY);
    wasm_v128_store(laneGoalX, goalX);
    wasm_v128_store(laneGoalY, goalY);
    wasm_v128_store(laneCount, count);
    for (int k = 0; k < kLanes; ++k) {
        const int point = i + k;
        if (plain & (1u << k)) {
            plain_loops::FinishPoints(p, links, proposals, adjacency, input, point, point + 1);
            continue;
        }
        p.next[2 * point] = lanePosX[k];
        p.next[2 * point + 1] = lanePosY[k];
        p.velX[point] = laneVelX[k];
        p.velY[point] = laneVelY[k];
        p.goalX[point] = laneGoalX[k];
        p.goalY[point] = laneGoalY[k];
        p.goalCount[point] = laneCount[k];
    }
}

} // namespace

void IntegratePoints(const PointArrays& p, int held, float dragX, float dragY, int begin, int end) {
    int i = begin;
    for (; i + kLanes <= end; i += kLanes) {
        // The group with the held point is done wholly by the plain loop, which receives the drag.
        if (held >= i && held < i + kLanes) {
            plain_loops::IntegratePoints(p, held, dragX, dragY, i, i + kLanes);
            continue;
        }
        Singles posX, posY;
        SplitPairs(p.pos + 2 * i, posX, posY);
        Singles velX = wasm_v128_load(p.velX + i);
        Singles velY = wasm_v128_load(p.velY + i);
        Integrated(wasm_v128_load(p.goalX + i), wasm_v128_load(p.goalY + i), posX, posY, velX,
                   velY);
        // Tested before anything is stored, because this pass works in place and the plain loop
        // must start from the old positions and velocities.
        if (wasm_v128_any_true(wasm_v128_or(IsNaN(posX), IsNaN(posY)))) {
            plain_loops::IntegratePoints(p, held, dragX, dragY, i, i + kLanes);
            continue;
        }
        StorePairs(posX, posY, p.pos + 2 * i);
        wasm_v128_store(p.velX + i, velX);
        wasm_v128_store(p.velY + i, velY);
    }
    plain_loops::IntegratePoints(p, held, dragX, dragY, i, end);
}

void ProposeLinks(const LinkArrays& links, const float* pos, const ProposalArrays& out, int begin,
                  int end) {
    // A zero blendReciprocal selects the dividing form. An empty range must go there too, since
    // the uniform form reads the stiffness at begin before its loop.
    if (links.blendReciprocal != 0 && begin < end) {
        ProposeLinksOf<true>(links, pos, out, begin, end);
    } else {
        ProposeLinksOf<false>(links, pos, out, begin, end);
    }
}

void FinishPoints(const PointArrays& p, const LinkArrays& links, const ProposalArrays& proposals,
                  const Adjacency& adjacency, const PointPassInput& input, int begin, int end) {
    constexpr int kGroups = 2;
    // Rounds begin up to a group boundary, but not past end. For points 5 to 29 with end 30, the
    // plain loop takes 5 to 7, the paired groups 8 to 23, the single group 24 to 27 and the plain
    // loop 28 and 29.
    int i = std::min(end, (begin + kLaneGroup - 1) / kLaneGroup * kLaneGroup);
    plain_loops::FinishPoints(p, links, proposals, adjacency, input, begin, i);
    for (; i + kGroups * kLanes <= end; i += kGroups * kLanes) {
        Singles sumX[kGroups], sumY[kGroups];
        // Both groups are summed before either is finished, which is sound because finishing
        // writes no position or quotient that the sums read.
        SumSlots(p, proposals, adjacency, i, sumX, sumY);
        for (int g = 0; g < kGroups; ++g) {
            FinishGroup(p, links, proposals, adjacency, input, i + g * kLanes, sumX[g], sumY[g]);
        }
    }
    for (; i + kLanes <= end; i += kLanes) {
        Singles sumX[1], sumY[1];
        SumSlots(p, proposals, adjacency, i, sumX, sumY);
        FinishGroup(p, links, proposals, adjacency, input, i, sumX[0], sumY[0]);
    }
    plain_loops::FinishPoints(p, links, proposals, adjacency, input, i, end);
}

} // namespace wasm_kernels

#endif // __wasm_simd128__
