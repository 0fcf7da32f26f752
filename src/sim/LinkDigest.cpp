#include "LinkDigest.h"

namespace {

constexpr std::uint64_t kPrime = (std::uint64_t{1} << 61) - 1;
// The points, any nonzero residues.
constexpr std::uint64_t kFirstPoint = 0x1d8e4e27c47d124full & kPrime;
constexpr std::uint64_t kSecondPoint = 0x0a3c5f7b9e2d4861ull & kPrime;

// What the adjacency depends on in a link: its two ends and whether it is a muscle.
std::uint64_t LinkKey(const SceneLink& link) {
    return static_cast<std::uint64_t>(static_cast<std::uint16_t>(link.P1)) |
           static_cast<std::uint64_t>(static_cast<std::uint16_t>(link.P2)) << 16 |
           static_cast<std::uint64_t>(link.IsMuscle == kTrue) << 32;
}

// a b modulo p, folded twice: below 2^61 + 4 for a < 2^62 and b < p, so a key (below 2^33)
// may be added and the sum multiplied again without a full reduction.
std::uint64_t MulMod(std::uint64_t a, std::uint64_t b) {
    const unsigned __int128 m = static_cast<unsigned __int128>(a) * b;
    const std::uint64_t folded =
        (static_cast<std::uint64_t>(m) & kPrime) + static_cast<std::uint64_t>(m >> 61);
    return (folded & kPrime) + (folded >> 61);
}

std::uint64_t Reduced(std::uint64_t a) {
    a = (a & kPrime) + (a >> 61);
    return a >= kPrime ? a - kPrime : a;
}

// The powers 0 to 4 of a point.
struct Powers {
    std::uint64_t of[5];
    explicit Powers(std::uint64_t point) : of{1, point} {
        for (int k = 2; k < 5; ++k) {
            of[k] = Reduced(MulMod(of[k - 1], point));
        }
    }
};

} // namespace

// Horner's rule at both points in one pass over the links, in four interleaved chains a point
// so that eight multiplications are in flight: chain j takes the links 4 i + j at the fourth
// power of the point, and the chains join at the powers 3, 2, 1 and 0 before the last links
// follow one by one.
LinkDigest DigestOfLinks(const SceneLink* links, int count) {
    static const Powers first(kFirstPoint), second(kSecondPoint);
    std::uint64_t a[4] = {0, 0, 0, 0}, b[4] = {0, 0, 0, 0};
    int l = 0;
    for (; l + 4 <= count; l += 4) {
        for (int j = 0; j < 4; ++j) {
            const std::uint64_t key = LinkKey(links[l + j]);
            a[j] = MulMod(a[j], first.of[4]) + key;
            b[j] = MulMod(b[j], second.of[4]) + key;
        }
    }
    std::uint64_t sumA = 0, sumB = 0;
    for (int j = 0; j < 4; ++j) {
        sumA = Reduced(sumA + MulMod(a[j], first.of[3 - j]));
        sumB = Reduced(sumB + MulMod(b[j], second.of[3 - j]));
    }
    for (; l < count; ++l) {
        const std::uint64_t key = LinkKey(links[l]);
        sumA = MulMod(sumA, kFirstPoint) + key;
        sumB = MulMod(sumB, kSecondPoint) + key;
    }
    return {Reduced(sumA), Reduced(sumB)};
}
