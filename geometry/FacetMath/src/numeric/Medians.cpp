#include "FacetMath/numeric/Medians.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vel {

namespace {

// Puts the index of the smaller value into i (only the indices move).
inline void order(const double* p, unsigned& i, unsigned& j)
{
    if (p[j] < p[i])
        std::swap(i, j);
}

// Batcher's odd-even merge network cut down to N inputs: it starts by ordering the
// neighbouring pairs (0, 1), (2, 3), ... and ends with the indices sorted by value.
// Built once per size.
template <unsigned N>
const std::vector<std::pair<unsigned, unsigned>>& oddEvenNetwork()
{
    static const std::vector<std::pair<unsigned, unsigned>> net = [] {
        std::vector<std::pair<unsigned, unsigned>> comparators;
        for (unsigned p = 1; p < N; p <<= 1)
            for (unsigned k = p; k >= 1; k >>= 1)
                for (unsigned j = k % p; j + k < N; j += 2 * k)
                    for (unsigned i = 0; i < std::min(k, N - j - k); ++i)
                        if ((i + j) / (2 * p) == (i + j + k) / (2 * p))
                            comparators.emplace_back(i + j, i + j + k);
        return comparators;
    }();
    return net;
}

template <unsigned N>
unsigned medianByNetwork(const double* p)
{
    unsigned idx[N];
    for (unsigned i = 0; i < N; ++i)
        idx[i] = i;
    for (const auto& c : oddEvenNetwork<N>())
        order(p, idx[c.first], idx[c.second]);
    return idx[(N - 1) / 2];
}

// Median of three indices.
inline unsigned median3(const double* p, unsigned a, unsigned b, unsigned c)
{
    order(p, a, b);
    order(p, b, c);
    order(p, a, b);
    return b;
}

}  // namespace

unsigned median5a(const double* p)
{
    unsigned i0 = 0, i1 = 1, i2 = 2, i3 = 3, i4 = 4;
    order(p, i0, i1);
    order(p, i2, i3);
    // The larger of the two pair maxima is above three values and cannot be the median.
    if (p[i3] < p[i1]) {
        std::swap(i0, i2);
        std::swap(i1, i3);
    }
    order(p, i2, i4);
    // Again: the larger of the maxima of (i0, i1) and (i2, i4) drops out.
    if (p[i4] < p[i1]) {
        std::swap(i0, i2);
        std::swap(i1, i4);
    }
    // Three remain with i0 <= i1: the median of five is the larger of i1 and i2.
    return p[i2] < p[i1] ? i1 : i2;
}

unsigned median5b(const double* p)
{
    unsigned a = 1, b = 2, c = 3;
    order(p, a, b);
    order(p, b, c);
    order(p, a, b);
    // With p4 in, the second and third of four values bound the median of five.
    unsigned lo, hi;
    if (p[4] < p[b]) {
        lo = p[4] < p[a] ? a : 4;
        hi = b;
    } else {
        lo = b;
        hi = p[4] < p[c] ? 4 : c;
    }
    if (p[0] < p[lo])
        return lo;
    if (p[hi] < p[0])
        return hi;
    return 0;
}

unsigned median7(const double* p) { return medianByNetwork<7>(p); }

unsigned median9a(const double* p) { return medianByNetwork<9>(p); }

unsigned median9b(const double* p)
{
    unsigned i[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    for (unsigned t = 0; t < 9; t += 3) {
        order(p, i[t], i[t + 1]);
        order(p, i[t + 1], i[t + 2]);
        order(p, i[t], i[t + 1]);
    }
    // The median lies between the largest minimum and the smallest maximum, and is the
    // median of those two and the median of the middles.
    unsigned maxMin = i[0];
    if (p[maxMin] < p[i[3]])
        maxMin = i[3];
    if (p[maxMin] < p[i[6]])
        maxMin = i[6];
    unsigned minMax = i[2];
    if (p[i[5]] < p[minMax])
        minMax = i[5];
    if (p[i[8]] < p[minMax])
        minMax = i[8];
    const unsigned midMid = median3(p, i[1], i[4], i[7]);
    return median3(p, maxMin, midMid, minMax);
}

unsigned median11(const double* p) { return medianByNetwork<11>(p); }

unsigned median13(const double* p) { return medianByNetwork<13>(p); }

}  // namespace vel
