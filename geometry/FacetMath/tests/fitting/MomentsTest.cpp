// Moments of polygons and solids, checked against OpenCV's contour moments and
// against closed forms of uniform bodies.
#include "FacetMath/fitting/Fitting.h"
#include "FacetMath/fitting/Moments.h"
#include "FacetMath/solids/PolyhedronBuilders.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace vel;

namespace {

std::vector<Vector2> square(bool clockwise)
{
    std::vector<Vector2> p = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    if (clockwise)
        std::reverse(p.begin(), p.end());
    return p;
}

TEST(Moments, UnitSquareEitherOrientation)
{
    for (bool cw : {false, true}) {
        auto p = square(cw);
        PolygonRef poly(p.data(), 4);
        auto c = centerOfMass(poly);
        ASSERT_EQ(c.status, 0);
        EXPECT_NEAR(c.value.x, 0.5, 1e-15);
        EXPECT_NEAR(c.value.y, 0.5, 1e-15);
        auto m = momentAboutLine(poly, Line2(Vector2(0, 1), 0), Norm2);
        ASSERT_EQ(m.status, 0);
        EXPECT_NEAR(m.value, cw ? -1.0 / 3 : 1.0 / 3, 1e-15);
    }
}

TEST(Moments, RefusedNormsAndEmptyInputs)
{
    Vector2 p[2] = {{0, 0}, {1, 1}};
    auto m = momentAboutLine(p, 2, Line2(Vector2(1, 0), 0), NormInf);
    EXPECT_EQ(m.status, DefNotOffered);
    EXPECT_EQ(m.value, cUnset);
    double w[2] = {1, -1};
    EXPECT_EQ(centerOfMass(p, w, 2).status, DefUndefined);
    Segment2 s(Vector2(1, 1), Vector2(1, 1));
    EXPECT_EQ(centerOfMass(&s, 1).status, DefUndefined);
    EXPECT_EQ(momentAboutCenter2(p, 0u).status, DefUndefined);
}

TEST(Moments, CollinearPoints)
{
    Vector2 p[3] = {{0, 0}, {2, 0}, {4, 0}};
    auto m = momentAboutCenter2(p, 3);
    ASSERT_EQ(m.status, 0);
    EXPECT_DOUBLE_EQ(m.value.o.x, 2);
    EXPECT_DOUBLE_EQ(m.value.moment1, 0);
    EXPECT_DOUBLE_EQ(m.value.moment2, 8);
    EXPECT_DOUBLE_EQ(std::fabs(m.value.axis1.x), 1);
    EXPECT_DOUBLE_EQ(m.value.axis1.y, 0);
}

// Random star-shaped polygons against cv::moments of the same contour.
TEST(Moments, PolygonAgainstOpenCv)
{
    std::mt19937 gen(20261216);
    std::uniform_real_distribution<double> radius(1, 5), shift(-3, 3);
    for (int trial = 0; trial < 20; ++trial) {
        const unsigned n = 5 + trial;
        std::vector<Vector2> p;
        std::vector<cv::Point2f> cvp;
        Vector2 o(shift(gen), shift(gen));
        for (unsigned i = 0; i < n; ++i) {
            double a = 2 * M_PI * i / n, r = radius(gen);
            // Float coordinates so that both sides see the very same polygon.
            cv::Point2f q(float(o.x + r * std::cos(a)), float(o.y + r * std::sin(a)));
            cvp.push_back(q);
            p.emplace_back(q.x, q.y);
        }
        cv::Moments ref = cv::moments(cvp);
        auto c = centerOfMass(PolygonRef(p.data(), n));
        ASSERT_EQ(c.status, 0);
        EXPECT_NEAR(c.value.x, ref.m10 / ref.m00, 1e-7);
        EXPECT_NEAR(c.value.y, ref.m01 / ref.m00, 1e-7);
        auto m = momentAboutCenter2(PolygonRef(p.data(), n));
        ASSERT_EQ(m.status, 0);
        // The principal moments are the eigenvalues of [[mu02, mu11], [mu11, mu20]].
        double tr = ref.mu20 + ref.mu02, det = ref.mu20 * ref.mu02 - ref.mu11 * ref.mu11;
        double disc = std::sqrt(tr * tr / 4 - det);
        double scale = 1e-6 * tr;  // OpenCV sums raw moments about the origin
        EXPECT_NEAR(m.value.moment1, tr / 2 - disc, scale);
        EXPECT_NEAR(m.value.moment2, tr / 2 + disc, scale);
    }
}

TEST(Moments, RectangleAndEllipseOfMoments)
{
    Vector2 r[4] = {{-2, -1}, {2, -1}, {2, 1}, {-2, 1}};
    auto m = momentAboutCenter2(PolygonRef(r, 4));
    ASSERT_EQ(m.status, 0);
    Rectangle2 box = makeRectangleByMoment(m.value);
    EXPECT_NEAR(box.a, 2, 1e-12);
    EXPECT_NEAR(box.b, 1, 1e-12);
    EXPECT_NEAR(std::fabs(std::cos(box.spin.getAngle())), 1, 1e-12);
    Ellipse2 e = makeEllipseByMoment(m.value);
    EXPECT_NEAR(e.a / e.b, 2, 1e-12);
    // The uniform ellipse has the same moment about its long axis: pi a b^3 / 4.
    EXPECT_NEAR(M_PI * e.a * e.b * e.b * e.b / 4, m.value.moment1, 1e-9);
}

// A uniform box has the moment (8/3) a^3 b c about its mid plane normal to a; the box
// of the moments takes a^3 b c as 3/4 of the moment, so every half-side comes back
// 2^(1/5) times the uniform box's.
TEST(Moments, BoxOfMomentsUsesItsOwnConstant)
{
    VelPolyhedron box;
    makeParallelepiped(box, 3, 2, 1);
    auto m = momentAboutCenter2(box);
    ASSERT_EQ(m.status, 0);
    EXPECT_NEAR(m.value.moment1, 8.0 / 3 * 1 * 3 * 2, 1e-9);
    EXPECT_NEAR(m.value.moment3, 8.0 / 3 * 27 * 2 * 1, 1e-9);
    EXPECT_NEAR(std::fabs(m.value.axis3.x), 1, 1e-12);
    auto p = approximateParallelepiped(box);
    ASSERT_EQ(p.status, 0);
    const double grow = std::pow(2.0, 0.2);
    EXPECT_NEAR(p.value.a, 1 * grow, 1e-12);
    EXPECT_NEAR(p.value.b, 2 * grow, 1e-12);
    EXPECT_NEAR(p.value.c, 3 * grow, 1e-12);
    auto e = approximateEllipsoid(box);
    ASSERT_EQ(e.status, 0);
    // The ellipsoid with the box's moments: (4 pi / 15) a^3 b c = moment.
    EXPECT_NEAR(4 * M_PI / 15 * std::pow(e.value.c, 3) * e.value.a * e.value.b, m.value.moment3, 1e-9);
    auto s = approximateSphere(box);
    ASSERT_EQ(s.status, 0);
    EXPECT_NEAR(4 * M_PI / 3 * std::pow(s.value.r, 3), 48, 1e-9);
    // A cube of half-side h: three moments (8/3) h^5, three half-sides 2^(1/5) h.
    const double h = 1.5;
    VelPolyhedron cube;
    makeParallelepiped(cube, h, h, h);
    auto mc = momentAboutCenter2(cube);
    ASSERT_EQ(mc.status, 0);
    for (double moment : {mc.value.moment1, mc.value.moment2, mc.value.moment3})
        EXPECT_NEAR(moment, 8.0 / 3 * std::pow(h, 5), 1e-12);
    auto pc = approximateParallelepiped(cube);
    ASSERT_EQ(pc.status, 0);
    for (double side : {pc.value.a, pc.value.b, pc.value.c})
        EXPECT_NEAR(side, grow * h, 1e-12);
    VelPolyhedron empty;
    EXPECT_EQ(approximateParallelepiped(empty).status, DefUndefined);
    EXPECT_EQ(approximateSphere(empty).status, DefUndefined);
}

TEST(Moments, MomentAboutPlaneOfSolidAndRods)
{
    VelPolyhedron box;
    makeParallelepiped(box, 1, 1, 1);
    // Plane z = 1: the integral of (z - 1)^2 over the cube [-1, 1]^3 is 4 (1/3 + 1) * 2.
    auto m = momentAboutPlane(box, Plane3(Vector3(0, 0, 1), -1), Norm2);
    ASSERT_EQ(m.status, 0);
    EXPECT_NEAR(m.value, 4 * (2.0 / 3 + 2), 1e-12);
    Segment3 s(Vector3(0, 0, 0), Vector3(0, 0, 3));
    EXPECT_NEAR(momentAboutPlane(&s, 1, Plane3(Vector3(0, 0, 1), 0), Norm2).value, 9, 1e-12);
}

}  // namespace
