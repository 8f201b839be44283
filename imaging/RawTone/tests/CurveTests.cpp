// The spline and the converters' tables against the worked numbers of their
// curves, and the tables' limits: defined values, refused sizes and codes.
#include "RawToneWiring.h"

#include "CubicSpline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using rawtone::CubicSpline;
using Table = std::vector<std::pair<int, int>>;

namespace {

struct SplineCase {
    const char* name;
    std::vector<CubicSpline::Point> points;           // in the order they are added
    std::vector<std::pair<double, double>> expected;  // x, y
};

TEST(CubicSpline, PassesThroughTheWorkedValues)
{
    const std::vector<CubicSpline::Point> s = {{0, 0}, {0.1, 0.015}, {0.9, 0.985}, {1, 1}};
    const std::vector<SplineCase> cases = {
        {"line", {{0, 0}, {1, 1}}, {{0, 0}, {1, 1}, {0.3, 0.3}, {0.75, 0.75}}},
        {"s-curve", s, {{0.05, 0.003515625}, {0.5, 0.5}, {0.25, 0.13212890625}, {0.95, 0.996484375}}},
        {"s-curve added out of order",
         {{0, 0}, {1, 1}, {0.1, 0.015}, {0.9, 0.985}},
         {{0.05, 0.003515625}, {0.25, 0.13212890625}, {0.95, 0.996484375}}},
        {"interior control point", s, {{0.1, 0.015}, {0.9, 0.985}}},
    };
    for (const SplineCase& c : cases) {
        CubicSpline spline;
        for (const auto& p : c.points)
            spline.AddPoint(p.x, p.y);
        for (const auto& [x, y] : c.expected)
            EXPECT_NEAR(y, spline.Evaluate(x), 1e-12) << c.name << " at " << x;
    }
    CubicSpline natural;
    for (const auto& p : s)
        natural.AddPoint(p.x, p.y);
    natural.Build();
    const std::vector<double> m = {0, 6.375, -6.375, 0};
    ASSERT_EQ(m.size(), natural.SecondDerivatives().size());
    for (size_t i = 0; i < m.size(); ++i)
        EXPECT_NEAR(m[i], natural.SecondDerivatives()[i], 1e-12);
}

TEST(CubicSpline, SeparatesEqualAbscissasAndRefusesASinglePoint)
{
    CubicSpline same;
    same.AddPoint(0.5, 1);
    same.AddPoint(0.5, 2);
    same.Build();
    EXPECT_EQ(0.5 + 0.5 * 10 * 2.220446049250313e-16, same.Points()[1].x);
    EXPECT_EQ(1.0, same.Evaluate(0.5));
    EXPECT_EQ(2.0, same.Evaluate(same.Points()[1].x));

    CubicSpline zero;
    zero.AddPoint(0, 0);
    zero.AddPoint(0, 1);
    zero.Build();
    EXPECT_EQ(2.220446049250313e-15, zero.Points()[1].x);

    // A single point, and two points whose ends both only ask for equal
    // second derivatives, which leaves the system singular.
    CubicSpline single;
    single.AddPoint(0.5, 0.5);
    CubicSpline open(CubicSpline::EqualSecondDerivatives, 0.0, CubicSpline::EqualSecondDerivatives, 0.0,
                     CubicSpline::Cubic);
    open.AddPoint(0, 0);
    open.AddPoint(1, 1);
    for (auto [spline, message] : {std::make_pair(&single, "Spline requires at least 2 points"),
                                   std::make_pair(&open, "Singular spline system")}) {
        try {
            spline->Evaluate(0.5);
            ADD_FAILURE() << message << ": a curve was made";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(message, e.what());
        }
    }
    // Natural ends continue as straight lines from the end points.
    CubicSpline line;
    line.AddPoint(0, 0);
    line.AddPoint(1, 1);
    EXPECT_NEAR(1.5, line.Evaluate(1.5), 1e-12);
    EXPECT_NEAR(-0.5, line.Evaluate(-0.5), 1e-12);
}

// Picks entries of a table by index.
Table Entries(vk::ILutConverterAlgorithm* converter, const std::vector<int>& indices)
{
    const Table all = rawtonetest::TableOf(converter);
    Table picked;
    for (int i : indices)
        picked.push_back(i < static_cast<int>(all.size()) ? all[i] : std::make_pair(-1, -1));
    return picked;
}

TEST(ToneTables, GammaNodesFollowTheWorkedExample)
{
    auto gamma = rawtonetest::Make<rawtone::CGammaRawConverterAlgorithm>();
    EXPECT_EQ((Table{{0, 0}, {7530, 19389}, {16943, 31810}, {30122, 43615}, {65535, 65535}}),
              Entries(gamma.Get(), {0, 20, 30, 40, 59}));
    for (const auto& [level, value] : Entries(gamma.Get(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}))
        EXPECT_EQ(0, value) << level;

    EXPECT_EQ(-7, gamma->SetLutSize(1));
    EXPECT_EQ(60u, rawtonetest::TableOf(gamma.Get()).size());
    EXPECT_EQ(0, gamma->SetLutSize(2));
    EXPECT_EQ((Table{{0, 0}, {65535, 65535}}), rawtonetest::TableOf(gamma.Get()));

    // On the L* scale of L*u*v* the largest input of 16 bits is 65534.
    EXPECT_EQ(0, gamma->SetTargetColorSpace(vk::RAW_COLORSPACE_LUV));
    EXPECT_EQ(65534, rawtonetest::TableOf(gamma.Get()).back().first);
}

TEST(ToneTables, SrgbEntriesFollowTheWorkedExample)
{
    auto srgb = rawtonetest::Make<rawtone::CSrgbRawConverterAlgorithm>();
    const Table all = rawtonetest::TableOf(srgb.Get());
    ASSERT_EQ(200u, all.size());
    EXPECT_EQ((Table{{0, 0}, {1, 21}, {165, 2138}, {16548, 35361}, {65535, 65534}}),
              Entries(srgb.Get(), {0, 1, 10, 100, 199}));
    EXPECT_EQ(0, srgb->SetBits(12));
    EXPECT_EQ(4095, rawtonetest::TableOf(srgb.Get()).back().first);
}

TEST(ToneTables, ContrastEntriesFollowTheWorkedExampleWithinTheSampleRange)
{
    struct Case {
        const char* name;
        std::function<void(rawtone::CGammaConstrastRawConverterAlgorithm*)> set;
        std::vector<int> indices;
        Table expected;
    };
    using C = rawtone::CGammaConstrastRawConverterAlgorithm;
    const std::vector<Case> cases = {
        // The S-curve over the black point rises above the output top.
        {"defaults",
         [](C*) {},
         {0, 1, 2, 3, 35, 69},
         {{0, 0}, {949, 0}, {1899, 4546}, {2849, 6181}, {33242, 50737}, {65535, 65879}}},
        {"no contrast", [](C* c) { c->SetContrast(0); }, {2, 69}, {{1899, 13949}, {65535, 65535}}},
        {"12 bits", [](C* c) { c->SetBits(12); }, {0, 1, 2, 69}, {{0, 0}, {59, 0}, {118, 284}, {4095, 4116}}},
        {"two entries", [](C* c) { c->SetLutSize(2); }, {0, 1}, {{0, 0}, {65535, 65879}}},
        {"Luv", [](C* c) { c->SetTargetColorSpace(vk::RAW_COLORSPACE_LUV); }, {69}, {{65534, 65878}}},
    };
    for (const Case& c : cases) {
        auto converter = rawtonetest::Make<C>();
        c.set(converter.Get());
        EXPECT_EQ(c.expected, Entries(converter.Get(), c.indices)) << c.name;
    }
    // Above a contrast of 4/45 the spline dips below 0; those entries are
    // black rather than the power of a negative number.
    auto steep = rawtonetest::Make<C>();
    steep->SetContrast(0.1);
    for (const auto& [level, value] : Entries(steep.Get(), {2, 3, 4, 5, 6, 7}))
        EXPECT_EQ(0, value) << level;
    int percent = -1;
    steep->GetBlackPoint(&percent);
    EXPECT_EQ(1, percent);
}

TEST(ToneTables, CurvesNodesFollowTheWorkedExample)
{
    auto curves = rawtonetest::Make<rawtone::CGammaCurvesRawConverterAlgorithm>();
    EXPECT_EQ((Table{{0, 0}, {661, 0}, {1323, 9735}, {16549, 39070}, {33098, 50841}, {65535, 65535}}),
              Entries(curves.Get(), {0, 1, 2, 25, 50, 99}));
    // Shadows lift the curve through (0.25, 0.35); the natural spline then
    // overshoots near the top, and the table keeps the overshoot.
    curves->SetShadows(0.1);
    EXPECT_GT(rawtonetest::TableOf(curves.Get()).back().second, 65535);
    // Without shifts or black point the nodes are the plain gamma curve.
    curves->SetShadows(0);
    curves->SetBlackPoint(0);
    const Table plain = rawtonetest::TableOf(curves.Get());
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_EQ(static_cast<int>(std::trunc(std::pow(i / 99.0, 1 / 2.75) * 65535)), plain[i].second) << i;
    // Shadows far below the line would take roots of negative numbers.
    curves->SetShadows(-0.4);
    for (const auto& [level, value] : rawtonetest::TableOf(curves.Get()))
        EXPECT_TRUE(value >= 0 && value <= 65535) << level;
}

// The even node positions of the contrast and curves tables reach the top of the
// input at any depth: with 24 bits and 300 nodes the products of node and range pass
// 2^32, where 32-bit arithmetic would wrap them back towards 0.
TEST(ToneTables, EvenNodePositionsRiseToTheTopAtAnyDepth)
{
    auto contrast = rawtonetest::Make<rawtone::CGammaConstrastRawConverterAlgorithm>();
    auto curves = rawtonetest::Make<rawtone::CGammaCurvesRawConverterAlgorithm>();
    for (vk::ILutConverterAlgorithm* lut : {static_cast<vk::ILutConverterAlgorithm*>(contrast.Get()),
                                            static_cast<vk::ILutConverterAlgorithm*>(curves.Get())}) {
        contrast->SetBits(24);
        curves->SetBits(24);
        ASSERT_EQ(0, lut->SetLutSize(300));
        const Table table = rawtonetest::TableOf(lut);
        ASSERT_EQ(300u, table.size());
        for (size_t i = 0; i < table.size(); ++i)
            ASSERT_EQ(static_cast<int64_t>(i) * 16777215 / 299, table[i].first) << i;
    }
}

TEST(ToneTables, TheGammaTableStaysInTheSampleRangeForAnyGamma)
{
    // Gammas of 0 and below would give infinities and NaN.
    for (double g : {0.0, -1.0, 1e-300}) {
        auto gamma = rawtonetest::Make<rawtone::CGammaRawConverterAlgorithm>();
        gamma->SetGamma(g);
        for (const auto& [level, value] : rawtonetest::TableOf(gamma.Get()))
            EXPECT_TRUE(value >= 0 && value <= 65535) << g << " at " << level << ": " << value;
    }
    // Equal points divide by zero in the Gamma curve.
    auto gamma = rawtonetest::Make<rawtone::CGammaRawConverterAlgorithm>();
    gamma->SetBlackPointFraction(1.0);
    for (const auto& [level, value] : rawtonetest::TableOf(gamma.Get()))
        EXPECT_TRUE(value >= 0 && value <= 65535) << level;
}

TEST(ToneTables, ColourSpaceCodesOutsideTheTableAreRefused)
{
    auto gamma = rawtonetest::Make<rawtone::CGammaRawConverterAlgorithm>();
    EXPECT_EQ(0, gamma->SetTargetColorSpace(vk::RAW_COLORSPACE_YCBCR));
    for (int code : {-1, 6, 7, 1000}) {
        EXPECT_EQ(-7, gamma->SetTargetColorSpace(code)) << code;
        int now = -1;
        gamma->GetTargetColorSpace(&now);
        EXPECT_EQ(vk::RAW_COLORSPACE_YCBCR, now) << code;
    }
    EXPECT_EQ(rawtone::CS_YCBCR, gamma->Params().colorSpace);
    for (int bits : {0, 32, -3}) {
        EXPECT_EQ(-7, gamma->SetBits(bits)) << bits;
        int now = -1;
        gamma->GetBits(&now);
        EXPECT_EQ(16, now);
    }
    // A table size no conversion could use would take gigabytes.
    EXPECT_EQ(-7, gamma->SetLutSize(std::numeric_limits<int>::max()));
    int size = 0;
    gamma->GetLutSize(&size);
    EXPECT_EQ(60, size);
}

}  // namespace
