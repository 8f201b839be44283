// Odd roots and polynomial solvers against the C library's cbrt/pow and GSL's
// polynomial solvers.
#include "FacetMath/numeric/Polynomials.h"

#include <gsl/gsl_poly.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace {

// All roots of the monic polynomial with lower coefficients c (leading first) by GSL.
std::vector<std::complex<double>> gslRoots(const std::vector<double>& c)
{
    // GSL wants the coefficients in ascending order, so the list is reversed and the implied
    // leading 1 goes last: c = {0, -5, 0, 4} becomes asc = {4, 0, -5, 0, 1}. An n-th degree
    // polynomial has n + 1 of them, which is also the size the workspace must be allocated for.
    const size_t n = c.size();
    std::vector<double> asc(n + 1);
    for (size_t i = 0; i < n; ++i)
        asc[i] = c[n - 1 - i];
    asc[n] = 1;
    // GSL packs each complex root as two neighbouring doubles, real part then imaginary part, so n
    // roots need 2n.
    std::vector<double> z(2 * n);
    gsl_poly_complex_workspace* w = gsl_poly_complex_workspace_alloc(n + 1);
    gsl_poly_complex_solve(asc.data(), n + 1, w, z.data());
    gsl_poly_complex_workspace_free(w);
    std::vector<std::complex<double>> roots;
    for (size_t i = 0; i < n; ++i)
        roots.emplace_back(z[2 * i], z[2 * i + 1]);
    return roots;
}

// The real roots of GSL's answer, counted with multiplicity, sorted.
std::vector<double> gslRealRoots(const std::vector<double>& c, double imagTol)
{
    // A real root can come back with a tiny imaginary part from rounding, so the test is against a
    // tolerance and not against zero. Too large a tolerance would count genuine complex pairs as
    // real.
    std::vector<double> r;
    for (auto z : gslRoots(c))
        if (std::fabs(z.imag()) <= imagTol)
            r.push_back(z.real());
    std::sort(r.begin(), r.end());
    return r;
}

// The solvers write k roots in their own order and the rest of the array means nothing to the
// caller. Sorting a copy of the first k allows comparison index by index with the sorted
// reference.
std::vector<double> sortedPrefix(const double* x, unsigned k)
{
    std::vector<double> v(x, x + k);
    std::sort(v.begin(), v.end());
    return v;
}

// Polynomials with known, well separated real and complex roots.
std::vector<double> monicFromRoots(const std::vector<double>& realRoots, const std::vector<std::complex<double>>& pairs)
{
    std::vector<double> p{1};  // coefficients, leading first
    // Multiplies p by f: with the leading coefficient first, the product of entries i and j adds
    // to entry i + j. The result is built in r because p is still being read. Starting from p =
    // {1} leaves the first factor unchanged.
    auto mul = [&p](const std::vector<double>& f) {
        std::vector<double> r(p.size() + f.size() - 1, 0.0);
        for (size_t i = 0; i < p.size(); ++i)
            for (size_t j = 0; j < f.size(); ++j)
                r[i + j] += p[i] * f[j];
        p = r;
    };
    for (double x : realRoots)
        mul({1, -x});
    // A root z and its conjugate give the real factor x^2 - 2 Re(z) x + |z|^2, and std::norm is
    // already the squared modulus. For z = 1 + 2i the factor is {1, -2, 5}.
    for (auto z : pairs)
        mul({1, -2 * z.real(), std::norm(z)});
    // The leading 1 is dropped because the solvers take only the lower coefficients: roots 1 and 2
    // give {1, -3, 2}, returned as {-3, 2}.
    return std::vector<double>(p.begin() + 1, p.end());
}

}  // namespace

TEST(OddRoots, AgreeWithTheCLibrary)
{
    EXPECT_EQ(vel::root3(-27), -3);
    EXPECT_EQ(vel::root3(0), 0);
    // Not a number is mapped to 0, unlike the infinities below, which keep their value and sign.
    EXPECT_EQ(vel::root3(NAN), 0);
    EXPECT_EQ(vel::root3(INFINITY), INFINITY);
    EXPECT_EQ(vel::root5(-INFINITY), -INFINITY);
    std::mt19937 gen(41);
    std::uniform_real_distribution<double> mant(1, 2);
    // With a mantissa in [1, 2), these exponents cover nearly the whole double range yet stay
    // clear of overflow and of subnormal numbers, where relative precision drops.
    std::uniform_int_distribution<int> ex(-1000, 1000);
    // The references are the long double roots, rounded once.
    auto within2Ulps = [](double got, long double ref) {
        // The gap from |r| to the next larger double is one ulp at the reference, so the bound
        // scales with the size of the root.
        const double r = double(ref);
        return std::fabs(got - r) <= 2 * (std::nextafter(std::fabs(r), INFINITY) - std::fabs(r));
    };
    for (int i = 0; i < 2000; ++i) {
        const double v = std::ldexp(mant(gen), ex(gen)) * (i % 2 ? -1 : 1);
        // std::pow gives NaN for a negative base with a fractional exponent, so the reference is
        // taken from the absolute value and the sign put back afterwards.
        const long double av = std::fabs((long double)v), sign = v < 0 ? -1 : 1;
        EXPECT_PRED2(within2Ulps, vel::root3(v), sign * std::cbrt(av));
        EXPECT_PRED2(within2Ulps, vel::root5(v), sign * std::pow(av, 1.0L / 5));
        EXPECT_PRED2(within2Ulps, vel::root7(v), sign * std::pow(av, 1.0L / 7));
    }
    EXPECT_PRED2(within2Ulps, vel::root5(1e-30), 1e-6L);
    EXPECT_PRED2(within2Ulps, vel::root7(1e30), std::pow(1e30L, 1.0L / 7));
}

TEST(Polynomials, WorkedExamples)
{
    double x[5];
    // x^2 + 3x has the roots -3 and 0. Below, x^2 + 1 has none, and (x + 1)^2 reports its double
    // root twice, so the count includes multiplicity.
    ASSERT_EQ(vel::solvePolynom2(3, 0, x), 2u);
    EXPECT_EQ(x[0], -3);
    EXPECT_EQ(x[1], 0);
    EXPECT_EQ(vel::solvePolynom2(0, 1, x), 0u);
    ASSERT_EQ(vel::solvePolynom2(2, 1, x), 2u);
    EXPECT_EQ(x[0], -1);
    EXPECT_EQ(x[1], -1);
    ASSERT_EQ(vel::solvePolynom3low(0, 0, x), 3u);
    EXPECT_EQ(x[0], 0);
    EXPECT_EQ(x[1], 0);
    EXPECT_EQ(x[2], 0);
    // (x - 1)(x - 2)(x - 3). The order 2, 3, 1 is checked as returned: callers can't take the
    // roots to be sorted.
    ASSERT_EQ(vel::solvePolynom3(-6, 11, -6, x), 3u);
    EXPECT_DOUBLE_EQ(x[0], 2);
    EXPECT_DOUBLE_EQ(x[1], 3);
    EXPECT_DOUBLE_EQ(x[2], 1);
    ASSERT_EQ(vel::solvePolynom4(0, -5, 0, 4, x), 4u);
    EXPECT_DOUBLE_EQ(x[0], 2);
    EXPECT_DOUBLE_EQ(x[1], -2);
    EXPECT_DOUBLE_EQ(x[2], 1);
    EXPECT_DOUBLE_EQ(x[3], -1);
    // e = 0: the zero root first, then the quartic x^4 - 5x^2 + 4.
    ASSERT_EQ(vel::solvePolynom5(0, -5, 0, 4, 0, x), 5u);
    EXPECT_EQ(x[0], 0);
    EXPECT_EQ(sortedPrefix(x + 1, 4), (std::vector<double>{-2, -1, 1, 2}));
    double re[2], im[2];
    const double c[2] = {0, 1};
    // x^2 + 1 = 0 has the roots i and -i; the one with the positive imaginary part comes first.
    ASSERT_TRUE(vel::solvePolynomN(2, c, re, im));
    EXPECT_EQ(re[0], 0);
    EXPECT_EQ(re[1], 0);
    EXPECT_EQ(im[0], 1);
    EXPECT_EQ(im[1], -1);
    EXPECT_FALSE(vel::solvePolynomN(0, c, re, im));
    // A coefficient that is not finite has no root to scale into [1, 2]: the cubic
    // answers (with no number) instead of scaling for ever.
    ASSERT_EQ(vel::solvePolynom3low(1, -INFINITY, x), 3u);
    EXPECT_TRUE(std::isnan(x[0]));
}

TEST(Polynomials, RealRootsMatchGsl)
{
    std::mt19937 gen(42);
    std::uniform_real_distribution<double> root(-5, 5);
    for (int trial = 0; trial < 300; ++trial) {
        // Degree 2 to 5 with a random mix of real roots and complex pairs.
        const int degree = 2 + trial % 4;
        // Each pair uses up two degrees, so at most degree / 2 fit and the real roots fill the
        // rest: degree 5 with 2 pairs leaves 1 real root.
        const int pairs = std::uniform_int_distribution<int>(0, degree / 2)(gen);
        std::vector<double> reals;
        std::vector<std::complex<double>> cplx;
        // The imaginary part is at least 0.5, far above the 1e-7 used for the reference, so a pair
        // can't be mistaken for real roots.
        for (int i = 0; i < pairs; ++i)
            cplx.emplace_back(root(gen), 0.5 + std::fabs(root(gen)));
        for (int i = 0; i < degree - 2 * pairs; ++i)
            reals.push_back(root(gen));
        const std::vector<double> c = monicFromRoots(reals, cplx);
        SCOPED_TRACE(testing::Message() << "degree " << degree << " trial " << trial);
        const std::vector<double> ref = gslRealRoots(c, 1e-7);
        double x[5];
        unsigned k = 0;
        switch (degree) {
        case 2:
            k = vel::solvePolynom2(c[0], c[1], x);
            break;
        case 3:
            k = vel::solvePolynom3(c[0], c[1], c[2], x);
            break;
        case 4:
            k = vel::solvePolynom4(c[0], c[1], c[2], c[3], x);
            break;
        default:
            k = vel::solvePolynom5(c[0], c[1], c[2], c[3], c[4], x);
            break;
        }
        const std::vector<double> got = sortedPrefix(x, k);
        // Must stop the test on a mismatch, since the loop below indexes both lists by the same i.
        ASSERT_EQ(got.size(), ref.size());
        // Close real roots are ill-conditioned: compare with a tolerance fitting their gap.
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], ref[i], 1e-6 * (1 + std::fabs(ref[i])));
    }
}

TEST(Polynomials, DepressedFormsMatchGsl)
{
    std::mt19937 gen(43);
    std::uniform_real_distribution<double> coef(-10, 10);
    for (int trial = 0; trial < 200; ++trial) {
        const double a = coef(gen), b = coef(gen), c = coef(gen);
        double x[4];
        const unsigned k3 = vel::solvePolynom3low(a, b, x);
        // The depressed cubic x^3 + ax + b has no square term, hence the 0 in front. The quartic
        // below is handed to GSL in the same way.
        std::vector<double> ref3 = gslRealRoots({0, a, b}, 1e-9);
        // Three real roots may degenerate into one real root and a near-real pair.
        if (ref3.size() == k3) {
            const auto got = sortedPrefix(x, k3);
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_NEAR(got[i], ref3[i], 1e-8);
        }
        const unsigned k4 = vel::solvePolynom4low(a, b, c, x);
        const std::vector<double> ref4 = gslRealRoots({0, a, b, c}, 1e-9);
        // Unlike the cubic, the quartic gets no allowance for a differing count.
        ASSERT_EQ(k4, ref4.size()) << a << " " << b << " " << c;
        const auto got4 = sortedPrefix(x, k4);
        for (size_t i = 0; i < got4.size(); ++i)
            EXPECT_NEAR(got4[i], ref4[i], 1e-7);
    }
}

TEST(Polynomials, AnyDegreeMatchesGslComplexSolver)
{
    std::mt19937 gen(44);
    std::uniform_real_distribution<double> coef(-3, 3);
    for (int n : {1, 2, 3, 6, 10, 16}) {
        std::vector<double> c(n);
        for (auto& v : c)
            v = coef(gen);
        std::vector<double> re(n), im(n);
        ASSERT_TRUE(vel::solvePolynomN(n, c.data(), re.data(), im.data()));
        auto ref = gslRoots(c);
        // The two solvers list roots in different orders, so each root is paired with the nearest
        // GSL root still unclaimed. Erasing the match means a root returned twice in place of
        // another one fails.
        for (int i = 0; i < n; ++i) {
            const std::complex<double> z(re[i], im[i]);
            auto best = std::min_element(ref.begin(), ref.end(),
                                         [&](auto a, auto b) { return std::abs(a - z) < std::abs(b - z); });
            EXPECT_LE(std::abs(*best - z), 1e-9) << "n = " << n << " root " << z;
            ref.erase(best);
        }
    }
}
