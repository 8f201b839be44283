#include "FacetMath/VelPolygon.h"
#include "FacetMath/planar/FractFinder.h"
#include "PlanarTestData.h"

#include <gtest/gtest.h>

using namespace vel;
using planar_test::Points;

namespace {

// Points every `step` along the loop (or open chain) of corners, with uniform noise.
Points sampled(const Points& corners, bool closed, double step, double noise, std::mt19937& rng)
{
    std::uniform_real_distribution<double> u(-noise, noise);
    Points p;
    const size_t edges = closed ? corners.size() : corners.size() - 1;
    for (size_t i = 0; i < edges; ++i) {
        const Vector2 a = corners[i], b = corners[(i + 1) % corners.size()];
        const int k = int(std::ceil((b - a).length() / step));
        for (int j = 0; j < k; ++j)
            p.push_back(a + (b - a) * (double(j) / k) + Vector2(u(rng), u(rng)));
    }
    if (!closed)
        p.push_back(corners.back());
    return p;
}

// Every expected corner has a vertex within tol, and there are no more vertices.
void expectCorners(const VelPolygon& got, const Points& want, double tol)
{
    ASSERT_EQ(got.count, want.size());
    for (const Vector2& w : want) {
        double best = 1e300;
        for (const Vector2& g : got)
            best = std::min(best, (g - w).length());
        EXPECT_LT(best, tol) << w.x << ", " << w.y;
    }
}

}  // namespace

TEST(FractFinder, TooFewPoints)
{
    VelPolygon out(Points{{1, 1}, {2, 2}}.data(), 2);
    const Points one = {{0, 0}};
    simplifyPolygonQDR(PolygonRef(one.data(), 1), true, 0.01, out);
    EXPECT_EQ(out.count, 0u);
    EXPECT_EQ(out.points, nullptr);
    simplifyPolygonQDR(PolygonRef(), false, 0.01, out);
    EXPECT_EQ(out.count, 0u);
    const Points two = {{0, 0}, {1, 0}};
    simplifyPolygonQDR(PolygonRef(two.data(), 2), false, 0.01, out);
    EXPECT_EQ(out.count, 0u);
}

TEST(FractFinder, NoisyClosedContours)
{
    std::mt19937 rng(91);
    const Points square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Points pentagon = {{0, 0}, {2, 0}, {2.5, 1.2}, {1, 2}, {-0.5, 1.2}};
    for (const Points& corners : {square, pentagon}) {
        const Points p = sampled(corners, true, 0.02, 2e-4, rng);
        VelPolygon out;
        simplifyPolygonQDR(PolygonRef(p.data(), unsigned(p.size())), true, 0.003, out);
        expectCorners(out, corners, 0.01);
    }
}

TEST(FractFinder, OpenPolyline)
{
    std::mt19937 rng(97);
    const Points corners = {{0, 0}, {2, 0}, {2, 1.5}, {3.5, 1.5}};
    const Points p = sampled(corners, false, 0.02, 1e-4, rng);
    VelPolygon out;
    simplifyPolygonQDR(PolygonRef(p.data(), unsigned(p.size())), false, 0.003, out);
    expectCorners(out, corners, 0.01);
    // A straight chain: the feet of its first and last points.
    const Points line = sampled({{0, 0}, {1, 1}}, false, 0.05, 0, rng);
    simplifyPolygonQDR(PolygonRef(line.data(), unsigned(line.size())), false, 0.003, out);
    expectCorners(out, {{0, 0}, {1, 1}}, 1e-9);
}

// The lines are those of the points' principal moments: the normal is the axis of least
// extent, and where no axis has less extent than another (four points at the corners of
// a diamond) it is the x axis, so the one line through the diamond is the line x = 0.
TEST(FractFinder, LinesFollowThePrincipalMoments)
{
    const Points diamond = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    VelPolygon out;
    simplifyPolygonQDR(PolygonRef(diamond.data(), 4), false, 10, out);
    EXPECT_EQ(planar_test::points(out), (Points{{0, 0}, {0, -1}}));
}
