// Steps shared by the smallest circle and sphere searches around points.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace vel {

// Index of the point farthest from o, with its squared distance in d2; 0 and 0 when no
// point lies farther than 0. Ties keep the first point.
template <class V>
unsigned farthestPoint(const V* p, unsigned n, const V& o, double& d2)
{
    unsigned best = 0;
    d2 = 0;
    for (unsigned i = 0; i < n; ++i) {
        double d = (p[i] - o).qmod();
        if (d > d2) {
            d2 = d;
            best = i;
        }
    }
    return best;
}

template <class V>
unsigned farthestPoint(const V* p, unsigned n, const V& o)
{
    double d2;
    return farthestPoint(p, n, o, d2);
}

// A permutation of 0 .. n-1 by a fixed xorshift sequence: the incremental constructions
// want a scrambled order, yet the same input must give the same figure on every call.
inline std::vector<unsigned> scrambledOrder(unsigned n)
{
    std::vector<unsigned> order(n);
    for (unsigned i = 0; i < n; ++i)
        order[i] = i;
    std::uint64_t s = 0x9E3779B97F4A7C15ull;
    for (unsigned i = n; i > 1; --i) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        std::swap(order[i - 1], order[s % i]);
    }
    return order;
}

}  // namespace vel
