#pragma once

// What the tick engine's adjacency and muscle list depend on in the links, their ends and muscle
// flags, folded into 122 bits, so that the engine can tell whether the links changed since it
// built them without keeping a copy of every link.
//
// Each link's key k (its two 16-bit ends and the flag, 33 bits) is a coefficient of the
// polynomial k_0 x^(n-1) + ... + k_(n-1) over the integers modulo the prime p = 2^61 - 1,
// evaluated at two fixed points. The keys are below p, so two lists of n links whose keys
// differ give a nonzero difference polynomial: where only one link differs, that is d x^j with
// d not 0 mod p, which no nonzero point makes 0, so such a change is always seen. A change of
// several links goes unseen only when both points are roots of its difference, a polynomial of
// degree below n with at most n - 1 roots of the p - 1 nonzero points each: for edits that know
// nothing of the points, a chance of about (n / 2^61)^2, under 2^-80 for the largest designs.
// The number of links is compared apart.

#include "scene/Scene.h"

#include <cstdint>

struct LinkDigest {
    std::uint64_t first = 0, second = 0;
    friend bool operator==(const LinkDigest&, const LinkDigest&) = default;
};

LinkDigest DigestOfLinks(const SceneLink* links, int count);
