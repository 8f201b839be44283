// Fixed-size medians and selection routines against sorting by the standard library.
#include "FacetMath/numeric/Medians.h"
#include "FacetMath/numeric/OrderStatistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using MedianFn = unsigned (*)(const double*);

struct MedianCase {
    std::string name;
    MedianFn fn;
    unsigned n;
};

const std::vector<MedianCase> kMedians = {
    {"median5a", vel::median5a, 5},  {"median5b", vel::median5b, 5}, {"median7", vel::median7, 7},
    {"median9a", vel::median9a, 9},  {"median9b", vel::median9b, 9}, {"median11", vel::median11, 11},
    {"median13", vel::median13, 13},
};

double sortedMedian(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[(v.size() - 1) / 2];
}

}  // namespace

// A comparison tree that is right on every 0/1 input and on every ordering of distinct
// values of the small sizes is right on all inputs; random inputs with ties add to it.
TEST(Medians, EveryTreeFindsTheMedianValue)
{
    std::mt19937 gen(51);
    for (const auto& c : kMedians) {
        SCOPED_TRACE(c.name);
        std::vector<double> v(c.n);
        for (unsigned bits = 0; bits < (1u << c.n); ++bits) {
            for (unsigned i = 0; i < c.n; ++i)
                v[i] = (bits >> i) & 1;
            const unsigned idx = c.fn(v.data());
            ASSERT_LT(idx, c.n);
            ASSERT_EQ(v[idx], sortedMedian(v)) << "bits " << bits;
        }
        if (c.n <= 9) {
            std::iota(v.begin(), v.end(), 0.0);
            do {
                ASSERT_EQ(v[c.fn(v.data())], (c.n - 1) / 2.0);
            } while (std::next_permutation(v.begin(), v.end()));
        }
        std::uniform_int_distribution<int> small(0, 4);
        for (int trial = 0; trial < 20000; ++trial) {
            for (auto& x : v)
                x = small(gen);
            ASSERT_EQ(v[c.fn(v.data())], sortedMedian(v));
        }
    }
}

TEST(OrderStatistics, BothSelectionsMatchNthElement)
{
    std::mt19937 gen(52);
    for (unsigned n : {1u, 2u, 7u, 8u, 40u, 41u, 100u, 1000u, 5003u}) {
        for (int spread : {3, 1000000}) {  // many equal values, then mostly distinct ones
            std::uniform_int_distribution<int> dist(0, spread);
            std::vector<double> v(n);
            for (auto& x : v)
                x = dist(gen) * 0.5;
            const std::vector<double> original = v;
            std::vector<double> sorted = v;
            std::sort(sorted.begin(), sorted.end());
            for (unsigned k = 0; k < n; k += std::max(1u, n / 37)) {
                const auto a = vel::orderStatistic7(v.data(), n, k);
                const auto b = vel::orderStatistic(v.data(), n, k);
                ASSERT_EQ(a.status, 0);
                ASSERT_EQ(b.status, 0);
                ASSERT_EQ(a.value, sorted[k]) << "n " << n << " k " << k;
                ASSERT_EQ(b.value, sorted[k]) << "n " << n << " k " << k;
            }
            EXPECT_EQ(v, original);
            EXPECT_NE(vel::orderStatistic7(v.data(), n, n).status, 0);
            EXPECT_NE(vel::orderStatistic(v.data(), n, n).status, 0);
        }
    }
    double one = 3.5;
    EXPECT_EQ(vel::orderStatistic7(&one, 1, 0).value, 3.5);
}

TEST(OrderStatistics, WeightedQuantileBracketsTheWeight)
{
    std::mt19937 gen(53);
    std::uniform_int_distribution<int> val(0, 20);
    std::uniform_int_distribution<int> wt(0, 3);  // zero weights included
    for (int trial = 0; trial < 500; ++trial) {
        const unsigned n = 1 + trial % 60;
        std::vector<double> v(n), w(n);
        for (unsigned i = 0; i < n; ++i) {
            v[i] = val(gen);
            w[i] = wt(gen);
        }
        w[trial % n] = 1;  // at least one positive weight
        const double total = std::accumulate(w.begin(), w.end(), 0.0);
        for (double q : {0.0, 0.1, 0.25, 0.5, 0.77, 1.0}) {
            const auto r = vel::orderStatistic(v.data(), w.data(), n, q);
            ASSERT_EQ(r.status, 0);
            ASSERT_LT(r.value, n);
            ASSERT_GT(w[r.value], 0) << "a zero-weight element was chosen";
            double below = 0, upTo = 0;
            for (unsigned i = 0; i < n; ++i) {
                if (v[i] < v[r.value])
                    below += w[i];
                if (v[i] <= v[r.value])
                    upTo += w[i];
            }
            EXPECT_LE(below, q * total);
            EXPECT_GE(upTo, q * total);
            // The fixed pivot sequence makes the answer reproducible.
            EXPECT_EQ(vel::orderStatistic(v.data(), w.data(), n, q).value, r.value);
        }
    }
}

TEST(OrderStatistics, WeightedQuantileEdgeCases)
{
    const double v[5] = {5, 1, 4, 2, 3};
    const double equal[5] = {1, 1, 1, 1, 1};
    EXPECT_EQ(vel::orderStatistic(v, equal, 5, 0.5).value, 4u);  // the middle value 3
    const double zeroOnMiddle[5] = {1, 1, 1, 1, 0};
    const auto r = vel::orderStatistic(v, zeroOnMiddle, 5, 0.5);
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.value == 3 || r.value == 2) << r.value;  // 2 or 4, never the excluded 3
    // A weight that is not a number is not positive: its element is left out like one of
    // weight 0.
    const double nanOnMiddle[5] = {1, 1, 1, 1, std::nan("")};
    const auto nanResult = vel::orderStatistic(v, nanOnMiddle, 5, 0.5);
    ASSERT_EQ(nanResult.status, 0);
    EXPECT_TRUE(nanResult.value == 3 || nanResult.value == 2) << nanResult.value;
    const double negative[5] = {1, 1, -1, 1, 1};
    EXPECT_NE(vel::orderStatistic(v, negative, 5, 0.5).status, 0);
    const double zeros[5] = {0, 0, 0, 0, 0};
    EXPECT_NE(vel::orderStatistic(v, zeros, 5, 0.5).status, 0);
    EXPECT_NE(vel::orderStatistic(v, equal, 5, 1.5).status, 0);
    EXPECT_NE(vel::orderStatistic(v, equal, 5, -0.1).status, 0);
    EXPECT_NE(vel::orderStatistic(v, equal, 0, 0.5).status, 0);
    EXPECT_EQ(vel::orderStatistic(v, equal, 5, 0.0).value, 1u);
    EXPECT_EQ(vel::orderStatistic(v, equal, 5, 1.0).value, 0u);
    // A fraction that is not a number names no quantile.
    EXPECT_EQ(vel::orderStatistic(v, equal, 5, std::nan("")).status, vel::DefUndefined);
    // q = 1 with weights whose partial sums round above the total: the larger side the
    // search would go on with is empty, and the answer is the pivot of the largest value.
    const double ties[5] = {3, 0, 5, 5, 3};
    const double tenths[5] = {0.1 * 6, 0.1 * 1, 0.1 * 4, 0.1 * 3, 0.1 * 7};
    const auto top = vel::orderStatistic(ties, tenths, 5, 1.0);
    ASSERT_EQ(top.status, 0);
    EXPECT_EQ(ties[top.value], 5);
}
