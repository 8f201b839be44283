// The one-dimensional searches against GSL's Brent root finder and its golden-section
// and Brent minimisers.
#include "FacetMath/numeric/Func1Search.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_min.h>
#include <gsl/gsl_roots.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Adapts a std::function to the functor interface the library searches take and counts
// evaluations. The tests read calls on their own object after a search, so the count must build up
// in that object; it is mutable because operator() is const.
struct Fn : vel::Func1::MathFunc1<double, double> {
    explicit Fn(std::function<double(double)> f_) : f(std::move(f_)) {}
    double operator()(double x) const override
    {
        ++calls;
        return f(x);
    }
    std::function<double(double)> f;
    mutable int calls = 0;
};

// GSL calls a plain C function pointer with an untyped parameter, so p carries the address of the
// caller's std::function. That function must outlive the solver; both helpers below ensure it by
// holding f as a by-value parameter until they return.
double callThrough(double x, void* p) { return (*static_cast<std::function<double(double)>*>(p))(x); }

// Needs lo < hi and values of opposite sign at the two ends, which GSL requires for a bracketing
// solver. If 200 iterations do not reach the tolerance, the last estimate is returned without any
// notice.
double gslRoot(std::function<double(double)> f, double lo, double hi)
{
    gsl_function F{&callThrough, &f};
    gsl_root_fsolver* s = gsl_root_fsolver_alloc(gsl_root_fsolver_brent);
    gsl_root_fsolver_set(s, &F, lo, hi);
    double r = 0;
    for (int i = 0; i < 200; ++i) {
        gsl_root_fsolver_iterate(s);
        r = gsl_root_fsolver_root(s);
        // The absolute part is 0, so the bracket must shrink to 1e-14 relative to its end nearer
        // zero, well below the 1e-12 the tests compare with.
        if (gsl_root_test_interval(gsl_root_fsolver_x_lower(s), gsl_root_fsolver_x_upper(s), 0, 1e-14) == GSL_SUCCESS)
            break;
    }
    gsl_root_fsolver_free(s);
    return r;
}

// GSL needs guess strictly inside (lo, hi) with a value below those at both ends. The parabola
// case meets this with f(0) = 5, f(1) = 2 and f(5) = 10; a new case must be picked the same way.
double gslMinimum(const gsl_min_fminimizer_type* type, std::function<double(double)> f, double guess, double lo,
                  double hi)
{
    gsl_function F{&callThrough, &f};
    gsl_min_fminimizer* s = gsl_min_fminimizer_alloc(type);
    gsl_min_fminimizer_set(s, &F, guess, lo, hi);
    for (int i = 0; i < 500; ++i) {
        gsl_min_fminimizer_iterate(s);
        if (gsl_min_test_interval(gsl_min_fminimizer_x_lower(s), gsl_min_fminimizer_x_upper(s), 1e-10, 0) ==
            GSL_SUCCESS)
            break;
    }
    const double x = gsl_min_fminimizer_x_minimum(s);
    gsl_min_fminimizer_free(s);
    return x;
}

// The interval [a, b] must hold exactly one root with a sign change across it, since both solvers
// have to end at the same point.
struct RootCase {
    std::string name;
    std::function<double(double)> f;
    double a, b;
};

const std::vector<RootCase>& rootCases()
{
    static const std::vector<RootCase> cases = {
        {"cosMinusX", [](double x) { return std::cos(x) - x; }, 0, 1},
        {"cubic", [](double x) { return (x * x - 2) * x - 5; }, 2, 3},
        {"expMinus2", [](double x) { return std::exp(x) - 2; }, -3, 4},
        {"steepAtan", [](double x) { return std::atan(1e4 * (x - 0.3)); }, -1, 1},
        {"flatNearRoot", [](double x) { return std::pow(x - 1.5, 5); }, 0, 2},
    };
    return cases;
}

}  // namespace

TEST(Func1Search, ZeroOnIntervalAgreesWithGslBrentInBothDirections)
{
    for (const auto& c : rootCases()) {
        SCOPED_TRACE(c.name);
        const double ref = gslRoot(c.f, c.a, c.b);
        Fn fn(c.f);
        double x = 0, y = 0;
        ASSERT_TRUE(vel::Func1::zeroOnInterval(c.a, c.b, fn, 1e-13, x));
        ASSERT_TRUE(vel::Func1::zeroOnInterval(c.b, c.a, fn, 1e-13, y));
        // The fifth power is flat around its root: compare where it is flat, by value.
        const double tol = c.name == "flatNearRoot" ? 1e-3 : 1e-12;
        // At 1e-3 from the root 1.5 the fifth power is only (1e-3)^5 = 1e-15, so the position is
        // poorly determined and the limit is wider there.
        EXPECT_NEAR(x, ref, tol);
        EXPECT_NEAR(y, ref, tol);
    }
}

TEST(Func1Search, ZeroOnIntervalAtAnEndOrWithoutBracket)
{
    Fn line([](double x) { return x - 2; });
    double x = 99;
    // The root sits on the lower end, and f(5) = 3 gives no opposite sign, so a plain sign-change
    // test would miss it. The next call has the root on the upper end.
    EXPECT_TRUE(vel::Func1::zeroOnInterval(2, 5, line, 0, x));
    EXPECT_EQ(x, 2);
    EXPECT_TRUE(vel::Func1::zeroOnInterval(-1, 2, line, 0, x));
    EXPECT_EQ(x, 2);
    x = 99;
    Fn positive([](double x) { return x * x + 1; });
    EXPECT_FALSE(vel::Func1::zeroOnInterval(-1, 1, positive, 0, x));
    // A failed search must leave the output alone, hence the marker 99.
    EXPECT_EQ(x, 99);
    // A negative tolerance behaves like 0 and still ends.
    EXPECT_TRUE(vel::Func1::zeroOnInterval(0, 1, Fn([](double x) { return std::cos(x) - x; }), -1, x));
    EXPECT_NEAR(x, 0.7390851332151607, 1e-15);
}

TEST(Func1Search, MinimaAgreeWithGslGoldenSectionAndBrent)
{
    struct Case {
        std::string name;
        std::function<double(double)> f;
        double a, b, guess;
    };
    const std::vector<Case> cases = {
        {"parabola", [](double x) { return (x - 2) * (x - 2) + 1; }, 0, 5, 1},
        {"cosine", [](double x) { return std::cos(x); }, 2, 5, 3},
        {"quartic", [](double x) { return ((x - 3) * x * x + 1) * x; }, 1, 4, 2},
        {"abs", [](double x) { return std::fabs(x - 0.123456); }, -1, 1, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double golden = gslMinimum(gsl_min_fminimizer_goldensection, c.f, c.guess, c.a, c.b);
        const double brent = gslMinimum(gsl_min_fminimizer_brent, c.f, c.guess, c.a, c.b);
        Fn fn(c.f);
        // The negated function has its maximum where c.f has its minimum, so the same GSL
        // references serve for the maximum searches.
        Fn neg([&c](double x) { return -c.f(x); });
        double x, fx;
        vel::Func1::minimumGoldenRatio(c.a, c.b, fn, 1e-9, x, fx);
        // Around a smooth minimum, comparing values cannot settle x much closer than 1e-8: for the
        // parabola, an offset of 1e-8 adds 1e-16 to 1, which rounds away. Hence 1e-7 here despite
        // the search tolerance of 1e-9.
        EXPECT_NEAR(x, golden, 1e-7);
        EXPECT_EQ(fx, c.f(x));
        vel::Func1::minimumGoldenRatio(c.b, c.a, fn, 1e-9, x, fx);
        EXPECT_NEAR(x, golden, 1e-7);
        vel::Func1::maximumGoldenRatio(c.a, c.b, neg, 1e-9, x, fx);
        EXPECT_NEAR(x, golden, 1e-7);
        EXPECT_EQ(fx, -c.f(x));

        vel::Func1::minimum(c.a, c.b, fn, 1e-9, x, fx);
        EXPECT_NEAR(x, brent, 1e-7);
        // fx belongs to the last trial point, within the tolerance of x.
        EXPECT_NEAR(fx, c.f(x), 1e-7);
        vel::Func1::minimum(c.b, c.a, fn, 1e-9, x, fx);
        EXPECT_NEAR(x, brent, 1e-7);
        vel::Func1::maximum(c.a, c.b, neg, 1e-9, x, fx);
        EXPECT_NEAR(x, brent, 1e-7);
    }
}

TEST(Func1Search, GoldenSectionOnDegenerateAndConstantInput)
{
    Fn f([](double x) { return x * x; });
    double x, fx;
    vel::Func1::minimumGoldenRatio(1.5, 1.5, f, 0.1, x, fx);
    // An interval of length 0 is already within tolerance, so just the two starting points are
    // evaluated.
    EXPECT_EQ(f.calls, 2);
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(fx, 2.25);
    // Ties move the lower end up, so a constant function ends near b.
    Fn flat([](double) { return 7.0; });
    // Shrinking 10 to 1e-3 takes ln(1e-4) / ln(0.618) = 19.14, rounded up to 20 steps, so the last
    // check expects 2 + 20 = 22 calls.
    vel::Func1::minimumGoldenRatio(0, 10, flat, 1e-3, x, fx);
    EXPECT_GT(x, 10 - 1e-2);
    EXPECT_EQ(fx, 7);
    // Each iteration costs one evaluation and shrinks the interval by the golden ratio.
    EXPECT_EQ(flat.calls, 2 + int(std::ceil(std::log(1e-3 / 10) / std::log(0.6180339887498949))));
}

// A zero or negative tolerance used to leave the parabolic search stepping by nothing
// around x = 0 for ever.
TEST(Func1Search, ParabolicSearchEndsWithoutPositiveTolerance)
{
    for (double tol : {0.0, -1.0}) {
        Fn f([](double x) { return x * x; });
        double x = 1, fx = 1;
        vel::Func1::minimum(-1, 1, f, tol, x, fx);
        // No exact 0 is asked for: x * x underflows to 0 once |x| is below about 1e-162, and from
        // there all trial points tie.
        EXPECT_LT(std::fabs(x), 1e-100);
        EXPECT_LT(f.calls, 5000);
        Fn g([](double x) { return -x * x; });
        vel::Func1::maximum(-1, 1, g, tol, x, fx);
        EXPECT_LT(std::fabs(x), 1e-100);
    }
}
