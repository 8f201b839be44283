#include "FacetMath/numeric/OrderStatistics.h"

#include "FacetMath/CmbArray.h"
#include "FacetMath/numeric/Medians.h"

#include <cstdint>
#include <utility>

namespace vel {

namespace {

// Pivot positions of the randomised selections: a linear congruential sequence that
// restarts for every call, so results are reproducible.
class PivotSequence {
public:
    unsigned next(unsigned count)
    {
        state = state * 1103515245u + 12345u;
        return unsigned((std::uint64_t(count) * state) >> 32);
    }

private:
    std::uint32_t state = 0;
};

// The k-th smallest of the a values in vals; scratch has room for a values and is
// disjoint from vals. Both are overwritten.
double selectBy7(double* vals, double* scratch, unsigned a, unsigned k)
{
    for (;;) {
        if (a <= 7) {
            double s[7];
            for (unsigned i = 0; i < a; ++i) {
                const double v = vals[i];
                unsigned j = i;
                for (; j > 0 && v < s[j - 1]; --j)
                    s[j] = s[j - 1];
                s[j] = v;
            }
            return s[k];
        }
        // Pivot: the median of the medians of the full groups of seven. The medians go to
        // the front of scratch, and their own selection works in the space behind them.
        const unsigned g = a / 7;
        for (unsigned i = 0; i < g; ++i)
            scratch[i] = vals[7 * i + median7(vals + 7 * i)];
        const double d = selectBy7(scratch, scratch + g, g, g / 2);
        unsigned lo = 0, hi = a;
        for (unsigned i = 0; i < a; ++i) {
            const double v = vals[i];
            if (v < d)
                scratch[lo++] = v;
            else if (v > d)
                scratch[--hi] = v;
        }
        const unsigned j = lo, last = hi - 1;
        if (k < j) {
            a = j;
        } else if (k > last) {
            k -= last + 1;
            a -= hi;
            // The larger values sit at the back of scratch: bring them to its front.
            for (unsigned i = 0; i < a; ++i)
                scratch[i] = scratch[hi + i];
        } else {
            return d;
        }
        std::swap(vals, scratch);
    }
}

}  // namespace

Def<double> orderStatistic7(double* v, unsigned n, unsigned k)
{
    Def<double> res;
    if (k >= n)
        return res;
    CmbArray<double, 80> work(2 * n);
    double* vals = work.data();
    for (unsigned i = 0; i < n; ++i)
        vals[i] = v[i];
    res.value = selectBy7(vals, vals + n, n, k);
    res.status = DefOk;
    return res;
}

Def<double> orderStatistic(double* v, unsigned n, unsigned k)
{
    Def<double> res;
    if (k >= n)
        return res;
    CmbArray<unsigned, 80> work(2 * n);
    unsigned* list = work.data();
    unsigned* other = list + n;
    for (unsigned i = 0; i < n; ++i)
        list[i] = i;
    PivotSequence seq;
    unsigned count = n;
    for (;;) {
        const double d = v[list[seq.next(count)]];
        unsigned lo = 0, hi = count;
        for (unsigned i = 0; i < count; ++i) {
            const double x = v[list[i]];
            if (x < d)
                other[lo++] = list[i];
            else if (x > d)
                other[--hi] = list[i];
        }
        if (k < lo) {
            count = lo;
            std::swap(list, other);
        } else if (k > hi - 1) {
            k -= hi;
            count -= hi;
            for (unsigned i = 0; i < count; ++i)
                list[i] = other[hi + i];
        } else {
            res.value = d;
            res.status = DefOk;
            return res;
        }
    }
}

Def<unsigned> orderStatistic(const double* values, const double* weights, unsigned n, double q, unsigned* work)
{
    Def<unsigned> res;
    if (n == 0 || !(q >= 0 && q <= 1))
        return res;
    unsigned* list = work;
    unsigned* other = work + n;
    unsigned count = 0;
    double total = 0;
    for (unsigned i = 0; i < n; ++i) {
        if (weights[i] < 0)
            return res;
        if (weights[i] > 0) {
            list[count++] = i;
            total += weights[i];
        }
    }
    if (count == 0)
        return res;
    double t = q * total;
    PivotSequence seq;
    for (;;) {
        if (count == 1) {
            res.value = list[0];
            break;
        }
        const unsigned pivot = list[seq.next(count)];
        const double d = values[pivot];
        unsigned lo = 0, hi = count;
        double ws = 0, wl = 0;
        for (unsigned i = 0; i < count; ++i) {
            const unsigned idx = list[i];
            const double x = values[idx];
            if (x < d) {
                other[lo++] = idx;
                ws += weights[idx];
            } else if (x > d) {
                other[--hi] = idx;
                wl += weights[idx];
            }
        }
        if (ws <= t) {
            t -= total - wl;
            // Rounding of the partial sums must not send the search into an empty side.
            if (t <= 0 || hi == count) {
                res.value = pivot;
                break;
            }
            count -= hi;
            for (unsigned i = 0; i < count; ++i)
                list[i] = other[hi + i];
            total = wl;
        } else {
            count = lo;
            std::swap(list, other);
            total = ws;
        }
    }
    res.status = DefOk;
    return res;
}

Def<unsigned> orderStatistic(const double* values, const double* weights, unsigned n, double q)
{
    CmbArray<unsigned, 80> work(2 * n);
    return orderStatistic(values, weights, n, q, work.data());
}

}  // namespace vel
