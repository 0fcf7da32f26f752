// The vector forms of the fast tick's passes, compiled by Highway for each instruction set it
// is allowed and chosen on the first call by what the processor offers.
//
// Every lane does the operations of the plain loop in the same order and at the same
// precision, so each lane's bits are the plain loop's. Two exact identities let some of that
// work run on singles: a single rounded from the double sum, difference or product of two
// singles is the single sum, difference or product (a double holds the product exactly, and a
// rounding to double before the rounding to single cannot move a sum, as 53 >= 2 * 24 + 2);
// and Divide(x, d) is x / d bit for bit.
//
// The vector form is written for AVX2: four doubles and four singles per operation, eight
// singles for the integration. SSE4, two doubles wide, is not worth a form of its own. The
// AVX-512 sets are left out so that every processor with AVX2 runs this one form, the one the
// tests check bit for bit; most of the passes' time goes into scattered loads, which wider
// vectors do not make fewer. Compiled for Highway's AVX3 target on a processor that has it,
// this form gave the same bits at every thread count but ran the link pass about 3 % and the
// point pass about 7 % slower (only the integration that opens a tick gained). Every other
// target Highway compiles (it always compiles a fallback) runs the plain loops.
#ifndef HWY_DISABLED_TARGETS
#define HWY_DISABLED_TARGETS (HWY_SSSE3 | HWY_SSE4 | HWY_AVX3 | HWY_AVX3_DL)
#endif

#include "VectorKernels.h"
#include "PlainLoops.h"
#include "WasmVectorKernels.h"

#include <algorithm>
#include <bit>
#include <cstdint>

// BRUSVIT_PLAIN_LOOPS builds without Highway, for compilers its dispatch does not support
// (WebAssembly): every call then takes the plain loops, or with WebAssembly's SIMD the vector
// form of WasmVectorKernels.cpp.
#if !defined(BRUSVIT_PLAIN_LOOPS)
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "VectorKernels.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace vector_kernels {
namespace HWY_NAMESPACE {

std::int64_t CompiledTarget() {
    return HWY_TARGET;
}

#if HWY_TARGET != HWY_AVX2

// The fallback: the plain loops.
bool IsVectorTarget() {
    return false;
}

void IntegratePoints(const PointArrays& p, int held, float dragX, float dragY, int begin, int end) {
    plain_loops::IntegratePoints(p, held, dragX, dragY, begin, end);
}

void ProposeLinks(const LinkArrays& links, const float* pos, const ProposalArrays& out, int begin,
                  int end) {
    plain_loops::ProposeLinks(links, pos, out, begin, end);
}

void FinishPoints(const PointArrays& p, const LinkArrays& links, const ProposalArrays& proposals,
                  const Adjacency& adjacency, const PointPassInput& input, int begin, int end) {
    plain_loops::FinishPoints(p, links, proposals, adjacency, input, begin, end);
}

#else

namespace hn = hwy::HWY_NAMESPACE;

// Four links or points at a time: a double lane for each, and singles and indices in lanes of
// their own that line up with the doubles.
constexpr int kLanes = 4;
using DoubleTag = hn::Full256<double>;
using SingleTag = hn::Rebind<float, DoubleTag>;
using IndexTag = hn::Rebind<std::int32_t, DoubleTag>;
using SlotTag = hn::Rebind<std::uint32_t, DoubleTag>;
using Doubles = hn::Vec<DoubleTag>;
using Singles = hn::Vec<SingleTag>;

bool IsVectorTarget() {
    return true;
}

// The elements of `base` at four scattered indices, loaded one by one and put together: on the
// AMD processor these kernels were measured on, that is faster than the gather instructions
// (the link pass does about 290 million links a second against 196 million).
Singles SinglesAt(const float* base, const std::uint32_t* index) {
    return Singles{_mm_setr_ps(base[index[0]], base[index[1]], base[index[2]], base[index[3]])};
}

// The x and the y of the four points at `index`, from positions side by side: a load of each
// pair and two shuffles.
void PairsAt(const float* pos, const PointIndex* index, Singles& x, Singles& y) {
    const auto low = [pos](std::uint32_t k) {
        return _mm_castsi128_ps(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pos + 2 * std::size_t{k})));
    };
    const auto high = [pos](__m128 v, std::uint32_t k) {
        return _mm_loadh_pi(v, reinterpret_cast<const __m64*>(pos + 2 * std::size_t{k}));
    };
    const __m128 front = high(low(index[0]), index[1]);
    const __m128 back = high(low(index[2]), index[3]);
    x = Singles{_mm_shuffle_ps(front, back, 0x88)};
    y = Singles{_mm_shuffle_ps(front, back, 0xDD)};
}

// Four consecutive points' x and y from their positions side by side, and back.
void SplitPairs(const float* pos, Singles& x, Singles& y) {
    const __m128 front = _mm_loadu_ps(pos);
    const __m128 back = _mm_loadu_ps(pos + 4);
    x = Singles{_mm_shuffle_ps(front, back, 0x88)};
    y = Singles{_mm_shuffle_ps(front, back, 0xDD)};
}
void StorePairs(Singles x, Singles y, float* pos) {
    _mm_storeu_ps(pos, _mm_unpacklo_ps(x.raw, y.raw));
    _mm_storeu_ps(pos + 4, _mm_unpackhi_ps(x.raw, y.raw));
}

// ClampVelocity per lane; a lane that is not a number stays as it is.
template <class D, class V> V Clamped(D d, V v) {
    const V limit = hn::Set(d, 2.0f);
    const V negativeLimit = hn::Set(d, -2.0f);
    return hn::IfThenElse(hn::Gt(v, limit), limit,
                          hn::IfThenElse(hn::Lt(v, negativeLimit), negativeLimit, v));
}

// IntegratePoint on singles: each of its sums and differences of two singles is rounded to
// single, so the single operations give its bits.
template <class D, class V>
void Integrated(D d, V goalX, V goalY, V& posX, V& posY, V& velX, V& velY) {
    velX = Clamped(d, hn::Sub(hn::Add(velX, goalX), posX));
    velY = Clamped(d, hn::Sub(hn::Add(velY, goalY), posY));
    posX = hn::Add(goalX, velX);
    posY = hn::Add(goalY, velY);
}

// The lanes in which a or b is not a number.
hn::Mask<DoubleTag> Unordered(Doubles a, Doubles b) {
    return hn::MaskFromVec(Doubles{_mm256_cmp_pd(a.raw, b.raw, _CMP_UNORD_Q)});
}

// The lanes of a mask as bits, lane 0 lowest.
unsigned LaneBits(SingleTag, hn::Mask<SingleTag> mask) {
    return static_cast<unsigned>(_mm_movemask_ps(hn::VecFromMask(SingleTag(), mask).raw));
}
unsigned LaneBits(DoubleTag, hn::Mask<DoubleTag> mask) {
    return static_cast<unsigned>(_mm256_movemask_pd(hn::VecFromMask(DoubleTag(), mask).raw));
}

void IntegratePoints(const PointArrays& p, int held, float dragX, float dragY, int begin, int end) {
    const SingleTag d;
    int i = begin;
    for (; i + kLanes <= end; i += kLanes) {
        if (held >= i && held < i + kLanes) {
            plain_loops::IntegratePoints(p, held, dragX, dragY, i, i + kLanes);
            continue;
        }
        Singles posX, posY;
        SplitPairs(p.pos + 2 * i, posX, posY);
        auto velX = hn::LoadU(d, p.velX + i);
        auto velY = hn::LoadU(d, p.velY + i);
        Integrated(d, hn::LoadU(d, p.goalX + i), hn::LoadU(d, p.goalY + i), posX, posY, velX, velY);
        // Every input and every step flows into the new position: where neither coordinate
        // is not a number, no such value took part.
        if (!hn::AllFalse(d, hn::Or(hn::IsNaN(posX), hn::IsNaN(posY)))) {
            plain_loops::IntegratePoints(p, held, dragX, dragY, i, i + kLanes);
            continue;
        }
        StorePairs(posX, posY, p.pos + 2 * i);
        hn::StoreU(velX, d, p.velX + i);
        hn::StoreU(velY, d, p.velY + i);
    }
    plain_loops::IntegratePoints(p, held, dragX, dragY, i, end);
}

// kUniform: every link has the stiffness of the first, and links.blendReciprocal is that of
// S + 1, by which the blend length is multiplied instead of divided.
template <bool kUniform>
void ProposeLinksOf(const LinkArrays& links, const float* pos, const ProposalArrays& out, int begin,
                    int end) {
    const DoubleTag d;
    const SingleTag ds;
    const auto one = hn::Set(ds, 1.0f);
    const Singles uniformStiffness = hn::Set(ds, kUniform ? links.stiffness[begin] : 0.0f);
    const Doubles reciprocal = hn::Set(d, links.blendReciprocal);
    auto notANumber = hn::FirstN(d, 0);
    // The arrays in locals: the vector stores may alias anything, and through `links` and `out`
    // every pointer would be read again after each of them.
    const PointIndex* const end1 = links.end1;
    const PointIndex* const end2 = links.end2;
    const float* const target = links.target;
    const float* const stiffnesses = links.stiffness;
    double* const quotients = out.quotients;
    int l = begin;
    for (; l + kLanes <= end; l += kLanes) {
        const auto* first = end1 + l;
        const auto* second = end2 + l;
        Singles ax, ay, bx, by;
        PairsAt(pos, first, ax, ay);
        PairsAt(pos, second, bx, by);
        const Singles length = hn::LoadU(ds, target + l);
        const Singles stiffness = kUniform ? uniformStiffness : hn::LoadU(ds, stiffnesses + l);

        const Doubles axWide = hn::PromoteTo(d, ax);
        const Doubles ayWide = hn::PromoteTo(d, ay);
        const Doubles bxWide = hn::PromoteTo(d, bx);
        const Doubles byWide = hn::PromoteTo(d, by);
        const Doubles dx = hn::Sub(bxWide, axWide);
        const Doubles dy = hn::Sub(byWide, ayWide);
        const Doubles distance = hn::Sqrt(hn::Add(hn::Mul(dx, dx), hn::Mul(dy, dy)));
        const Doubles lengthTimesStiffness = hn::PromoteTo(d, hn::Mul(length, stiffness));
        const Doubles blend = kUniform
                                  ? hn::Mul(hn::Add(distance, lengthTimesStiffness), reciprocal)
                                  : hn::Div(hn::Add(distance, lengthTimesStiffness),
                                            hn::PromoteTo(d, hn::Add(stiffness, one)));

        // A's quotients. Every input and every step flows into them, so a lane with a value
        // that is not a number has them not numbers. Such lanes, and those whose blend length is
        // 0, which keep the mark, are only noted here: a branch on every group's quotients
        // would hold each group until its divisions are done.
        const Doubles quotientAx =
            hn::Div(hn::PromoteTo(d, hn::Mul(hn::Sub(ax, bx), length)), blend);
        const Doubles quotientAy =
            hn::Div(hn::PromoteTo(d, hn::Mul(hn::Sub(ay, by), length)), blend);
        notANumber = hn::Or(notANumber,
                            hn::Or(hn::Eq(blend, hn::Zero(d)), Unordered(quotientAx, quotientAy)));
        // x and y side by side for each link: the point pass loads a link's pair at once.
        const __m256d low = _mm256_unpacklo_pd(quotientAx.raw, quotientAy.raw);  // 0, 2
        const __m256d high = _mm256_unpackhi_pd(quotientAx.raw, quotientAy.raw); // 1, 3
        _mm256_storeu_pd(quotients + 2 * l, _mm256_permute2f128_pd(low, high, 0x20));
        _mm256_storeu_pd(quotients + 2 * l + 4, _mm256_permute2f128_pd(low, high, 0x31));
    }
    // Where a value that was not a number or a blend length of 0 appeared, the plain loop
    // writes the whole range again, as it would have: its other quotients are the same bits.
    plain_loops::ProposeLinks(links, pos, out, hn::AllFalse(d, notANumber) ? l : begin, end);
}

void ProposeLinks(const LinkArrays& links, const float* pos, const ProposalArrays& out, int begin,
                  int end) {
    if (links.blendReciprocal != 0 && begin < end) {
        ProposeLinksOf<true>(links, pos, out, begin, end);
    } else {
        ProposeLinksOf<false>(links, pos, out, begin, end);
    }
}

// The goal sums of the points [i, i + kLanes * kGroups), i a multiple of kLaneGroup: each lane
// walks its own point's entries in their listed order, as the plain loop does, through
// AddToGoalSum's two roundings (the first a single sum). Each step of a sum waits for the one
// before, so kGroups groups of points are summed side by side to keep more steps in flight. A
// lane whose list is done keeps its sums.
template <int kGroups>
void SumSlots(const PointArrays& p, const ProposalArrays& proposals, const Adjacency& adjacency,
              int i, Singles (&outX)[kGroups], Singles (&outY)[kGroups]) {
    static_assert(kLanes == kLaneGroup, "a vector of points is a group of the adjacency");
    const DoubleTag d;
    const SingleTag ds;
    const IndexTag di;
    const SlotTag du;
    // The sums stay in locals, and so in registers, until the end: through the caller's arrays
    // every step of the chain would go through memory.
    const float* const pos = p.pos;
    const double* const quotients = proposals.quotients;
    const __m256i signBit = _mm256_set1_epi64x(static_cast<long long>(0x8000000000000000ull));

    Singles sumX[kGroups], sumY[kGroups];
    hn::Vec<IndexTag> count[kGroups];
    const std::uint32_t* entries[kGroups];
    const PointIndex* others[kGroups];
    std::uint32_t longest[kGroups];
    bool even[kGroups];
    std::uint32_t steps = 0;
    HWY_UNROLL(4)
    for (int g = 0; g < kGroups; ++g) {
        const int group = i / kLaneGroup + g;
        const std::uint32_t start = adjacency.starts[group];
        entries[g] = adjacency.entries + start;
        others[g] = adjacency.others + start;
        longest[g] = (adjacency.starts[group + 1] - start) / kLaneGroup;
        count[g] = hn::BitCast(di, hn::LoadU(du, adjacency.counts + i + g * kLanes));
        even[g] =
            hn::AllTrue(di, hn::Eq(count[g], hn::Set(di, static_cast<std::int32_t>(longest[g]))));
        steps = longest[g] > steps ? longest[g] : steps;
        sumX[g] = hn::Zero(ds);
        sumY[g] = hn::Zero(ds);
    }
    for (std::uint32_t step = 0; step < steps; ++step) {
        HWY_UNROLL(4)
        for (int g = 0; g < kGroups; ++g) {
            if (step >= longest[g]) {
                continue;
            }
            const std::uint32_t* const listed = entries[g] + kLaneGroup * step;
            const PointIndex* const other = others[g] + kLaneGroup * step;
            // The starts are the other ends' positions; each link's pair of quotients comes in
            // one load, and a second end's are negated by its entry's top bit. Where the two
            // coordinates are the same bits OtherQuotient keeps the zeros as they are instead;
            // FinishGroup sends every lane that could show the difference to the plain loop.
            Singles startX, startY;
            PairsAt(pos, other, startX, startY);
            const auto pair = [&](int k) {
                return _mm_loadu_pd(quotients + 2 * std::size_t{listed[k] & ~kSecondEnd});
            };
            const __m256d evenLinks = _mm256_set_m128d(pair(2), pair(0)); // x0 y0 x2 y2
            const __m256d oddLinks = _mm256_set_m128d(pair(3), pair(1));  // x1 y1 x3 y3
            const __m256d sign = _mm256_castsi256_pd(
                _mm256_and_si256(_mm256_slli_epi64(_mm256_cvtepu32_epi64(_mm_loadu_si128(
                                                       reinterpret_cast<const __m128i*>(listed))),
                                                   32),
                                 signBit));
            const Doubles quotientX{_mm256_xor_pd(_mm256_unpacklo_pd(evenLinks, oddLinks), sign)};
            const Doubles quotientY{_mm256_xor_pd(_mm256_unpackhi_pd(evenLinks, oddLinks), sign)};
            const Singles startedX = hn::Add(sumX[g], startX);
            const Singles startedY = hn::Add(sumY[g], startY);
            const Singles nextX = hn::DemoteTo(ds, hn::Add(hn::PromoteTo(d, startedX), quotientX));
            const Singles nextY = hn::DemoteTo(ds, hn::Add(hn::PromoteTo(d, startedY), quotientY));
            if (even[g]) {
                sumX[g] = nextX;
                sumY[g] = nextY;
            } else {
                const auto inList = hn::RebindMask(
                    ds, hn::Lt(hn::Set(di, static_cast<std::int32_t>(step)), count[g]));
                sumX[g] = hn::IfThenElse(inList, nextX, sumX[g]);
                sumY[g] = hn::IfThenElse(inList, nextY, sumY[g]);
            }
        }
    }
    for (int g = 0; g < kGroups; ++g) {
        outX[g] = sumX[g];
        outY[g] = sumY[g];
    }
}

// The rest of the point pass for the points [i, i + kLanes) from their goal sums: AverageGoal,
// the arena and the next integration. Lanes with an arena contact, the held point and lanes in
// which a value that is not a number appears run the plain loop, their sums again.
// Inlined into the pass, so that the compiler overlaps a group's finishing with the next
// groups' sums.
HWY_INLINE void FinishGroup(const PointArrays& p, const LinkArrays& links,
                            const ProposalArrays& proposals, const Adjacency& adjacency,
                            const PointPassInput& input, int i, Singles sumX, Singles sumY) {
    const DoubleTag d;
    const SingleTag ds;
    const IndexTag di;
    const SlotTag du;
    const auto count = hn::BitCast(di, hn::LoadU(du, adjacency.counts + i));
    const Doubles gravity = hn::Set(d, static_cast<double>(input.gravity));

    Singles posX, posY;
    SplitPairs(p.pos + 2 * i, posX, posY);
    const Doubles wideCount = hn::PromoteTo(d, count);
    const auto linked = hn::RebindMask(ds, hn::Gt(count, hn::Zero(di)));
    const Singles meanX = hn::DemoteTo(ds, hn::Div(hn::PromoteTo(d, sumX), wideCount));
    const Singles meanY =
        hn::DemoteTo(ds, hn::Add(hn::Div(hn::PromoteTo(d, sumY), wideCount), gravity));
    Singles goalX = meanX;
    Singles goalY = meanY;
    if (!hn::AllTrue(ds, linked)) {
        const Singles fallenY = hn::DemoteTo(ds, hn::Add(hn::PromoteTo(d, posY), gravity));
        goalX = hn::IfThenElse(linked, meanX, posX);
        goalY = hn::IfThenElse(linked, meanY, fallenY);
    }

    // All five arena tests are strict and see the averaged goal unchanged until one of them
    // holds, so a lane none of them holds for leaves the arena as it came. Lanes beyond the
    // circle take the plain loop; the four edges are resolved here, in their order, each lane
    // that crosses one as ResolveAcrossY or ResolveAcrossX has it. The long track has no
    // circle and its right wall further on.
    const bool arena = input.track == TrackShape::Arena;
    auto beyondCircle = hn::FirstN(d, 0);
    if (arena) {
        const Doubles dx = hn::Sub(hn::PromoteTo(d, goalX), hn::Set(d, kArenaCircleX));
        const Doubles dy = hn::Sub(hn::PromoteTo(d, goalY), hn::Set(d, kArenaCircleY));
        beyondCircle =
            hn::Gt(hn::Add(hn::Mul(dx, dx), hn::Mul(dy, dy)), hn::Set(d, 6400 + 0x1p-40));
    }
    const Singles floor = hn::Set(ds, kArenaFloor);
    const Singles right = hn::Set(ds, RightWallOf(input.track));
    const Singles zero = hn::Zero(ds);
    const auto acrossEdge = hn::Or(hn::Or(hn::Gt(goalY, floor), hn::Gt(goalX, right)),
                                   hn::Or(hn::Lt(goalY, zero), hn::Lt(goalX, zero)));

    Singles velX = hn::LoadU(ds, p.velX + i);
    Singles velY = hn::LoadU(ds, p.velY + i);
    if (!hn::AllFalse(ds, acrossEdge)) {
        const float f = ContactFriction(input.friction);
        const Doubles friction = hn::Set(d, static_cast<double>(f));
        const Doubles frictionLess = hn::Set(d, static_cast<double>(f) - 1);
        // The motion along the edge, goal - pos, and the velocity along it divided by the
        // friction; the goal across returns to the prediction and its velocity reverses.
        const auto along = [&](Singles goal, Singles predicted) {
            return hn::DemoteTo(ds,
                                hn::Div(hn::Add(hn::Mul(frictionLess, hn::PromoteTo(d, predicted)),
                                                hn::PromoteTo(d, goal)),
                                        friction));
        };
        const auto slowed = [&](Singles v) {
            return hn::DemoteTo(ds, hn::Div(hn::PromoteTo(d, v), friction));
        };
        const auto acrossY = [&](hn::Mask<SingleTag> m) {
            goalX = hn::IfThenElse(m, along(goalX, posX), goalX);
            goalY = hn::IfThenElse(m, posY, goalY);
            velY = hn::IfThenElse(m, hn::Neg(velY), velY);
            velX = hn::IfThenElse(m, slowed(velX), velX);
        };
        const auto acrossX = [&](hn::Mask<SingleTag> m) {
            goalY = hn::IfThenElse(m, along(goalY, posY), goalY);
            goalX = hn::IfThenElse(m, posX, goalX);
            velX = hn::IfThenElse(m, hn::Neg(velX), velX);
            velY = hn::IfThenElse(m, slowed(velY), velY);
        };
        acrossY(hn::Gt(goalY, floor));
        acrossX(hn::Gt(goalX, right));
        acrossY(hn::Lt(goalY, zero));
        acrossX(hn::Lt(goalX, zero));
    }
    if (input.integrateNext) {
        Integrated(ds, goalX, goalY, posX, posY, velX, velY);
    }
    // Every sum and the mean flow into the goal, and every input into the integrated position,
    // the goal included: when it is integrated, the position alone tells.
    const auto notANumber = input.integrateNext ? hn::Or(hn::IsNaN(posX), hn::IsNaN(posY))
                                                : hn::Or(hn::Or(hn::IsNaN(goalX), hn::IsNaN(goalY)),
                                                         hn::Or(hn::IsNaN(posX), hn::IsNaN(posY)));
    // SumSlots negates the zero quotients of a second end whose coordinate equals the other
    // end's. Adding a zero changes only a sum that is a zero, and any other value added after it
    // gives both sums the same bits again, so the two sums can differ only where both are
    // zeros: those lanes are summed again by the plain loop, which keeps such zeros.
    const auto zeroSum =
        hn::And(linked, hn::Or(hn::Eq(sumX, hn::Zero(ds)), hn::Eq(sumY, hn::Zero(ds))));
    unsigned plain = LaneBits(d, beyondCircle) | LaneBits(ds, hn::Or(notANumber, zeroSum));
    if (input.integrateNext && input.held >= i && input.held < i + kLanes) {
        plain |= 1u << (input.held - i);
    }
    if (plain == 0) {
        StorePairs(posX, posY, p.next + 2 * i);
        hn::StoreU(velX, ds, p.velX + i);
        hn::StoreU(velY, ds, p.velY + i);
        hn::StoreU(goalX, ds, p.goalX + i);
        hn::StoreU(goalY, ds, p.goalY + i);
        hn::StoreU(count, di, p.goalCount + i);
        return;
    }
    float lanePosX[kLanes], lanePosY[kLanes], laneVelX[kLanes], laneVelY[kLanes];
    float laneGoalX[kLanes], laneGoalY[kLanes];
    std::int32_t laneCount[kLanes];
    hn::StoreU(posX, ds, lanePosX);
    hn::StoreU(posY, ds, lanePosY);
    hn::StoreU(velX, ds, laneVelX);
    hn::StoreU(velY, ds, laneVelY);
    hn::StoreU(goalX, ds, laneGoalX);
    hn::StoreU(goalY, ds, laneGoalY);
    hn::StoreU(count, di, laneCount);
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

void FinishPoints(const PointArrays& p, const LinkArrays& links, const ProposalArrays& proposals,
                  const Adjacency& adjacency, const PointPassInput& input, int begin, int end) {
    // Four groups' sums side by side: each sum is a chain of dependent additions, and two
    // groups leave the processor waiting on them.
    constexpr int kGroups = 4;
    // The points before the first whole group of the adjacency take the plain loop.
    int i = std::min(end, (begin + kLaneGroup - 1) / kLaneGroup * kLaneGroup);
    plain_loops::FinishPoints(p, links, proposals, adjacency, input, begin, i);
    for (; i + kGroups * kLanes <= end; i += kGroups * kLanes) {
        Singles sumX[kGroups], sumY[kGroups];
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

#endif

} // namespace HWY_NAMESPACE
} // namespace vector_kernels
HWY_AFTER_NAMESPACE();
#endif // !BRUSVIT_PLAIN_LOOPS

#if defined(BRUSVIT_PLAIN_LOOPS) || HWY_ONCE

#if defined(__clang__)
#define BRUSVIT_ONE_COPY __attribute__((noinline))
#else
#define BRUSVIT_ONE_COPY __attribute__((noinline, noipa))
#endif

namespace plain_loops {

BRUSVIT_ONE_COPY void IntegratePoints(const PointArrays& p, int held, float dragX, float dragY,
                                      int begin, int end) {
    scalar_kernels::IntegratePoints(p, held, dragX, dragY, begin, end);
}

BRUSVIT_ONE_COPY void ProposeLinks(const LinkArrays& links, const float* pos,
                                   const ProposalArrays& out, int begin, int end) {
    scalar_kernels::ProposeLinks(links, pos, out, begin, end);
}

BRUSVIT_ONE_COPY void FinishPoints(const PointArrays& p, const LinkArrays& links,
                                   const ProposalArrays& proposals, const Adjacency& adjacency,
                                   const PointPassInput& input, int begin, int end) {
    scalar_kernels::FinishPoints(p, links, proposals, adjacency, input, begin, end);
}

} // namespace plain_loops

#if !defined(BRUSVIT_PLAIN_LOOPS)
namespace vector_kernels {

HWY_EXPORT(CompiledTarget);
HWY_EXPORT(IsVectorTarget);
HWY_EXPORT(IntegratePoints);
HWY_EXPORT(ProposeLinks);
HWY_EXPORT(FinishPoints);

} // namespace vector_kernels
#endif

void BuildAdjacency(const PointIndex* end1, const PointIndex* end2, const std::int32_t* place,
                    int linkCount, int points, AdjacencyLists& out) {
    const auto joins = [&](int l) { return end1[l] < points && end2[l] < points; };
    out.counts.assign(static_cast<std::size_t>(points), 0);
    for (int l = 0; l < linkCount; ++l) {
        if (joins(l)) {
            ++out.counts[static_cast<std::size_t>(end1[l])];
            ++out.counts[static_cast<std::size_t>(end2[l])];
        }
    }
    const int groups = (points + kLaneGroup - 1) / kLaneGroup;
    out.starts.assign(static_cast<std::size_t>(groups) + 1, 0);
    for (int g = 0; g < groups; ++g) {
        std::uint32_t steps = 0;
        for (int i = g * kLaneGroup; i < points && i < (g + 1) * kLaneGroup; ++i) {
            steps = std::max(steps, out.counts[static_cast<std::size_t>(i)]);
        }
        out.starts[static_cast<std::size_t>(g) + 1] =
            out.starts[static_cast<std::size_t>(g)] + kLaneGroup * steps;
    }
    out.entries.assign(out.starts.back(), 0);
    out.others.assign(out.starts.back(), 0);
    // Filling in ascending link order, the first end before the second, lists every point's
    // proposals in the order the plain tick adds them, a link from a point to itself included.
    std::vector<std::uint32_t> filled(static_cast<std::size_t>(points), 0);
    const Adjacency view = out.View();
    const auto add = [&](int point, std::uint32_t entry, int other) {
        const std::uint32_t e = EntryIndex(view, point, filled[static_cast<std::size_t>(point)]++);
        out.entries[e] = entry;
        out.others[e] = static_cast<PointIndex>(other);
    };
    for (int l = 0; l < linkCount; ++l) {
        if (joins(l)) {
            const auto link = static_cast<std::uint32_t>(place[l]);
            add(end1[l], link, end2[l]);
            add(end2[l], link | kSecondEnd, end1[l]);
        }
    }
    // The places beyond a shorter list's end repeat the longest list's entry of that step.
    for (int g = 0; g < groups; ++g) {
        const int first = g * kLaneGroup;
        const int last = std::min(points, first + kLaneGroup);
        int longest = first;
        for (int i = first; i < last; ++i) {
            if (out.counts[static_cast<std::size_t>(i)] >
                out.counts[static_cast<std::size_t>(longest)]) {
                longest = i;
            }
        }
        for (int i = first; i < first + kLaneGroup; ++i) {
            const std::uint32_t from = i < last ? out.counts[static_cast<std::size_t>(i)] : 0;
            for (std::uint32_t step = from; step < out.counts[longest]; ++step) {
                const std::uint32_t e =
                    view.starts[g] + kLaneGroup * step + static_cast<std::uint32_t>(i - first);
                const std::uint32_t copy = EntryIndex(view, longest, step);
                out.entries[e] = out.entries[copy];
                out.others[e] = out.others[copy];
            }
        }
    }
}

double BlendReciprocal(const float* stiffness, int begin, int end) {
    if (begin >= end) {
        return 0;
    }
    const std::uint32_t first = std::bit_cast<std::uint32_t>(stiffness[begin]);
    for (int l = begin + 1; l < end; ++l) {
        if (std::bit_cast<std::uint32_t>(stiffness[l]) != first) {
            return 0;
        }
    }
    // S + 1 as FirstEndQuotients rounds it; a power of two has a single bit in its significand,
    // the implicit one of a normal single or one bit of a subnormal one.
    const float plusOne = static_cast<float>(static_cast<double>(stiffness[begin]) + 1.0);
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(plusOne) & 0x7FFFFFFFu;
    const std::uint32_t exponent = bits >> 23, significand = bits & 0x7FFFFFu;
    const bool power =
        exponent == 0 ? std::has_single_bit(significand) : exponent < 0xFF && significand == 0;
    return power ? 1.0 / static_cast<double>(plusOne) : 0.0;
}

#if defined(BRUSVIT_PLAIN_LOOPS) && defined(__wasm_simd128__)

// WebAssembly with its 128-bit SIMD: the vector form is WasmVectorKernels.cpp's.
KernelForm BestKernelForm() {
    return KernelForm::Vector;
}

const char* VectorTargetName() {
    return "WASM_SIMD128";
}

void IntegratePoints(KernelForm form, const PointArrays& p, int held, float dragX, float dragY,
                     int begin, int end) {
    if (form == KernelForm::Scalar) {
        plain_loops::IntegratePoints(p, held, dragX, dragY, begin, end);
        return;
    }
    wasm_kernels::IntegratePoints(p, held, dragX, dragY, begin, end);
}

void ProposeLinks(KernelForm form, const LinkArrays& links, const float* pos,
                  const ProposalArrays& out, int begin, int end) {
    if (form == KernelForm::Scalar) {
        plain_loops::ProposeLinks(links, pos, out, begin, end);
        return;
    }
    wasm_kernels::ProposeLinks(links, pos, out, begin, end);
}

void FinishPoints(KernelForm form, const PointArrays& p, const LinkArrays& links,
                  const ProposalArrays& proposals, const Adjacency& adjacency,
                  const PointPassInput& input, int begin, int end) {
    if (form == KernelForm::Scalar) {
        plain_loops::FinishPoints(p, links, proposals, adjacency, input, begin, end);
        return;
    }
    wasm_kernels::FinishPoints(p, links, proposals, adjacency, input, begin, end);
}

#elif defined(BRUSVIT_PLAIN_LOOPS)

KernelForm BestKernelForm() {
    return KernelForm::Scalar;
}

const char* VectorTargetName() {
    return "none";
}

void IntegratePoints(KernelForm, const PointArrays& p, int held, float dragX, float dragY,
                     int begin, int end) {
    plain_loops::IntegratePoints(p, held, dragX, dragY, begin, end);
}

void ProposeLinks(KernelForm, const LinkArrays& links, const float* pos, const ProposalArrays& out,
                  int begin, int end) {
    plain_loops::ProposeLinks(links, pos, out, begin, end);
}

void FinishPoints(KernelForm, const PointArrays& p, const LinkArrays& links,
                  const ProposalArrays& proposals, const Adjacency& adjacency,
                  const PointPassInput& input, int begin, int end) {
    plain_loops::FinishPoints(p, links, proposals, adjacency, input, begin, end);
}

#else

KernelForm BestKernelForm() {
    return HWY_DYNAMIC_DISPATCH(vector_kernels::IsVectorTarget)() ? KernelForm::Vector
                                                                  : KernelForm::Scalar;
}

const char* VectorTargetName() {
    if (BestKernelForm() == KernelForm::Scalar) {
        return "none";
    }
    return hwy::TargetName(HWY_DYNAMIC_DISPATCH(vector_kernels::CompiledTarget)());
}

void IntegratePoints(KernelForm form, const PointArrays& p, int held, float dragX, float dragY,
                     int begin, int end) {
    if (form == KernelForm::Scalar) {
        plain_loops::IntegratePoints(p, held, dragX, dragY, begin, end);
        return;
    }
    HWY_DYNAMIC_DISPATCH(vector_kernels::IntegratePoints)(p, held, dragX, dragY, begin, end);
}

void ProposeLinks(KernelForm form, const LinkArrays& links, const float* pos,
                  const ProposalArrays& out, int begin, int end) {
    if (form == KernelForm::Scalar) {
        plain_loops::ProposeLinks(links, pos, out, begin, end);
        return;
    }
    HWY_DYNAMIC_DISPATCH(vector_kernels::ProposeLinks)(links, pos, out, begin, end);
}

void FinishPoints(KernelForm form, const PointArrays& p, const LinkArrays& links,
                  const ProposalArrays& proposals, const Adjacency& adjacency,
                  const PointPassInput& input, int begin, int end) {
    if (form == KernelForm::Scalar) {
        plain_loops::FinishPoints(p, links, proposals, adjacency, input, begin, end);
        return;
    }
    HWY_DYNAMIC_DISPATCH(vector_kernels::FinishPoints)
    (p, links, proposals, adjacency, input, begin, end);
}

#endif // BRUSVIT_PLAIN_LOOPS

#endif // BRUSVIT_PLAIN_LOOPS || HWY_ONCE
