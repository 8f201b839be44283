// Least circles, triangles, rectangles and parallelograms around points, checked
// against OpenCV's minEnclosingCircle, minAreaRect and minEnclosingTriangle.
#include "FacetMath/fitting/EnclosingCircles.h"
#include "FacetMath/fitting/EnclosingEllipses.h"
#include "FacetMath/fitting/EnclosingPolygons.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace vel;

namespace {

// Fills n points from the caller's generator, which is passed by reference, so each call moves the
// sequence on. Inserting, removing or reordering calls changes the points of every later case that
// shares the generator. Any kind other than 1 or 2 keeps the plain cloud in the square from -1 to
// 1.
std::vector<Vector2> randomPoints(std::mt19937& gen, unsigned n, int kind)
{
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<Vector2> p;
    for (unsigned i = 0; i < n; ++i) {
        // Both numbers are drawn before the kind is looked at, and kind 1 then overwrites y, so a
        // point takes two draws whatever its kind.
        double x = u(gen), y = u(gen);
        if (kind == 1) {  // on a circle: many points tie for the support
            // x in [-1, 1) becomes an angle in [-pi, pi), which covers the full turn once.
            double a = M_PI * x;
            x = std::cos(a);
            y = std::sin(a);
        } else if (kind == 2) {  // a long thin cloud far from the origin
            // Gives x from 950 to 1050 and y from -300.5 to -299.5, a cloud about 100 long and 1
            // high.
            x = 1000 + 50 * x;
            y = -300 + 0.5 * y;
        }
        p.emplace_back(x, y);
    }
    return p;
}

// The slack has a relative part for large circles and an absolute part of 1e-9, which still leaves
// room for rounding when the radius is zero.
void expectHolds(const std::vector<Vector2>& p, const Circle2& c)
{
    for (auto& q : p)
        EXPECT_LE((q - c.o).length(), c.r * (1 + 1e-9) + 1e-9);
}

// One seeded generator feeds all fifteen sets, so a failure repeats from run to run; the kind and
// count are printed with it.
TEST(MinCircle, AgainstOpenCv)
{
    std::mt19937 gen(1216);
    for (int kind = 0; kind < 3; ++kind)
        for (unsigned n : {3u, 4u, 7u, 50u, 1000u}) {
            auto p = randomPoints(gen, n, kind);
            std::vector<cv::Point2f> cvp;
            for (auto& q : p)
                cvp.emplace_back(float(q.x), float(q.y));
            // OpenCV works in float: compare on the float points.
            for (unsigned i = 0; i < n; ++i)
                p[i] = Vector2(cvp[i].x, cvp[i].y);
            cv::Point2f centre;
            float radius;
            cv::minEnclosingCircle(cvp, centre, radius);
            auto c = minCircleAroundPoints(p.data(), n);
            // ASSERT rather than EXPECT: the value is compared below, and that makes sense only
            // for a defined circle.
            ASSERT_EQ(c.status, 0);
            expectHolds(p, c.value);
            // OpenCV pads small sets by 1e-4 and works in float.
            double scale = 2e-4 + 1e-5 * (std::fabs(centre.x) + std::fabs(centre.y));
            // For the clouds near the origin the tolerance stays close to 2e-4. For kind 2 the
            // centre is near (1000, -300), so it grows to about 2e-4 + 1e-5 * 1300 = 0.013.
            EXPECT_NEAR(c.value.r, radius, scale) << kind << " " << n;
        }
}

TEST(MinCircle, SmallCases)
{
    // Points with the expected centre and radius. In order: an obtuse triangle, where the longest
    // side is the diameter and (1, 1) lies inside at distance 1.41 from (2, 0); a square whose
    // four corners tie; one point three times, giving radius 0; two points; and four collinear
    // points, where the outer two decide.
    struct Case {
        std::vector<Vector2> p;
        Vector2 o;
        double r;
    } cases[] = {
        {{{0, 0}, {4, 0}, {1, 1}}, {2, 0}, 2},
        {{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, {0, 0}, std::sqrt(2.0)},
        {{{3, 3}, {3, 3}, {3, 3}}, {3, 3}, 0},
        {{{0, 0}, {2, 0}}, {1, 0}, 1},
        {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {1.5, 0}, 1.5},
    };
    for (auto& c : cases) {
        auto r = minCircleAroundPoints(c.p.data(), unsigned(c.p.size()));
        ASSERT_EQ(r.status, 0);
        EXPECT_NEAR(r.value.o.x, c.o.x, 1e-12);
        EXPECT_NEAR(r.value.o.y, c.o.y, 1e-12);
        EXPECT_NEAR(r.value.r, c.r, 1e-12);
    }
    // An empty set has no circle: a null pointer with count 0 must give an undefined status, not a
    // circle of radius 0.
    EXPECT_EQ(minCircleAroundPoints(nullptr, 0).status, DefUndefined);
    Def<Circle2> r;
    // A small triangle (one corner twice) far from the origin: the circumcentre formula
    // of the exchange works on squares of the coordinates and loses the circle, which
    // would leave a corner outside by half a percent of the radius.
    Vector2 far[4] = {{944.01638404163748, 488.71153365056233},
                      {944.01638404163748, 488.71153365056233},
                      {944.01658136210744, 488.71156164860116},
                      {944.01645845485962, 488.71171853412142}};
    // The squared coordinates add up to about 1.1e6, where neighbouring doubles are some 2e-10
    // apart, while the squared sides are only about 4e-8. The rounding alone is thus around half a
    // percent of what the formula has to resolve.
    r = minCircleAroundPoints(far, 4);
    ASSERT_EQ(r.status, 0);
    for (auto& q : far)
        EXPECT_LE((q - r.value.o).length(), r.value.r * (1 + 1e-9));
    // In an acute triangle the three corners all lie on the least circle, unlike the obtuse case
    // above. Here the centre is (1, 5/12) and the radius 13/12, so the test asks for equal
    // distances rather than mere containment.
    Vector2 acute[3] = {{0, 0}, {2, 0}, {1, 1.5}};
    r = minCircleAroundPoints(acute, 3);
    for (auto& q : acute)
        EXPECT_NEAR((q - r.value.o).length(), r.value.r, 1e-12);
}

TEST(MinCircle, AroundCircles)
{
    // The second circle reaches only sqrt(2) + 1 = 2.41 from the origin, so the first one already
    // is the answer and must come back with its radius unchanged.
    Circle2 nested[2] = {Circle2(Vector2(0, 0), 5), Circle2(Vector2(1, 1), 1)};
    auto r = minCircleAroundCircles(nested, 2);
    ASSERT_EQ(r.status, 0);
    EXPECT_DOUBLE_EQ(r.value.r, 5);
    // The pair spans x from -1 to 5, hence centre 2 and radius 3.
    Circle2 apart[2] = {Circle2(Vector2(0, 0), 1), Circle2(Vector2(4, 0), 1)};
    r = minCircleAroundCircles(apart, 2);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.value.o.x, 2, 1e-12);
    EXPECT_NEAR(r.value.r, 3, 1e-12);
    // Three small circles far from the origin, where the exchange ends on a circle that
    // misses one of them: no circle is reported rather than one that does not hold them.
    Circle2 small[3] = {Circle2(Vector2(363.07622978750317, 928.49869444092997), 0),
                        Circle2(Vector2(363.07643632637115, 928.49887931422165), 1.6003795173559227e-05),
                        Circle2(Vector2(363.07617295197002, 928.49896574548234), 3.2007590347118453e-05)};
    EXPECT_EQ(minCircleAroundCircles(small, 3).status, DefUndefined);
    // Random sets: a defined result holds every circle; radius-0 circles are points and
    // must agree with the point search.
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> u(-10, 10), rad(0, 2);
    for (int trial = 0; trial < 50; ++trial) {
        std::vector<Circle2> c;
        std::vector<Vector2> centres;
        for (int i = 0; i < 12; ++i) {
            // Even trials get radius 0 and odd ones a radius up to 2. The centres are kept
            // separately for the comparison with the point search.
            c.emplace_back(Vector2(u(gen), u(gen)), trial % 2 ? rad(gen) : 0.0);
            centres.push_back(c.back().o);
        }
        auto got = minCircleAroundCircles(c.data(), 12);
        // An undefined status is an accepted answer here, as for the three small circles above;
        // the checks below apply to defined results.
        if (got.status != 0)
            continue;
        // A circle lies inside another when the distance of the centres plus its own radius does
        // not exceed the outer radius.
        for (auto& q : c)
            EXPECT_LE((q.o - got.value.o).length() + q.r, got.value.r * (1 + 1e-9));
        if (trial % 2 == 0) {
            EXPECT_NEAR(got.value.r, minCircleAroundPoints(centres.data(), 12).value.r, 1e-9);
        }
    }
}

// The least circle that reaches every line, by touching or crossing it. A Line2 is a unit normal n
// and an offset c, with n * p + c = 0 on the line.
TEST(MinCircle, AroundLines)
{
    // The lines y = 0, x = 0 and x + y = 2. The last is divided by sqrt(2) in both normal and
    // offset to keep the normal at unit length.
    Line2 tri[3] = {Line2(Vector2(0, 1), 0), Line2(Vector2(-1, 0), 0),
                    Line2(Vector2(1, 1) / std::sqrt(2.0), -2 / std::sqrt(2.0))};
    auto r = minCircleAroundLines(tri, 3);
    ASSERT_EQ(r.status, 0);
    double inr = 2 / (2 + std::sqrt(2.0));  // incircle of the right triangle with legs 2
    EXPECT_NEAR(r.value.r, inr, 1e-12);
    EXPECT_NEAR(r.value.o.x, inr, 1e-12);
    // The lines x = 1, x = -1, y = 1 and y = -1: opposite sides are 2 apart, which forces radius 1
    // around the origin.
    Line2 box[4] = {Line2(Vector2(1, 0), -1), Line2(Vector2(1, 0), 1), Line2(Vector2(0, 1), -1),
                    Line2(Vector2(0, 1), 1)};
    r = minCircleAroundLines(box, 4);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.value.r, 1, 1e-12);
    EXPECT_NEAR(r.value.o.x, 0, 1e-12);
    // The lines x = 0, x = 1 and y = 0. A circle of radius 0.5 centred at (0.5, y) meets all three
    // for any y between -0.5 and 0.5, so the centre is not unique.
    Line2 parallel[3] = {Line2(Vector2(1, 0), 0), Line2(Vector2(1, 0), -1), Line2(Vector2(0, 1), 0)};
    // The first two of three lines parallel: no starting triangle, and the centre could
    // slide along the third line.
    EXPECT_EQ(minCircleAroundLines(parallel, 3).status, DefUndefined);
    // The same three lines with a crossing pair first: the outcome must not depend on the order of
    // the input.
    Line2 firstTwoApart[3] = {parallel[0], parallel[2], parallel[1]};
    EXPECT_EQ(minCircleAroundLines(firstTwoApart, 3).status, DefUndefined);
    // The third line is x = 3 with its normal turned round, so parallel lines must be recognised
    // for opposite normals too.
    Line2 allParallel[3] = {Line2(Vector2(1, 0), 0), Line2(Vector2(1, 0), -1), Line2(Vector2(-1, 0), 3)};
    EXPECT_EQ(minCircleAroundLines(allParallel, 3).status, DefUndefined);
    EXPECT_EQ(minCircleAroundLines(parallel, 2).status, DefUndefined);
    // Skipping the first entry leaves x = 1 and y = 0, which cross at (1, 0): two crossing lines
    // give a circle of radius 0 at their intersection.
    r = minCircleAroundLines(parallel + 1, 2);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.value.o.x, 1, 1e-15);
    EXPECT_EQ(r.value.r, 0);
}

TEST(MinRectangle, AgainstOpenCv)
{
    std::mt19937 gen(77);
    for (int kind = 0; kind < 3; ++kind)
        for (unsigned n : {3u, 10u, 200u}) {
            auto p = randomPoints(gen, n, kind);
            std::vector<cv::Point2f> cvp;
            for (auto& q : p)
                cvp.emplace_back(float(q.x), float(q.y));
            for (unsigned i = 0; i < n; ++i)
                p[i] = Vector2(cvp[i].x, cvp[i].y);
            cv::RotatedRect ref = cv::minAreaRect(cvp);
            auto r = minRectangleAroundPoints(p.data(), n, Area);
            ASSERT_EQ(r.status, 0);
            // a and b are half side lengths, hence the factor 4.
            double area = 4 * r.value.a * r.value.b;
            EXPECT_NEAR(area, double(ref.size.area()), 1e-4 * (1 + area)) << kind << " " << n;
            // Every point lies in the rectangle.
            double ang = r.value.spin.getAngle();
            // d is the unit direction of side a and m is d turned by a quarter turn. The products
            // below are dot products, so they measure how far a point lies from the centre along
            // each side.
            Vector2 d(std::cos(ang), std::sin(ang)), m(-d.y, d.x);
            for (auto& q : p) {
                EXPECT_LE(std::fabs(d * (q - r.value.o)), r.value.a * (1 + 1e-9) + 1e-9);
                EXPECT_LE(std::fabs(m * (q - r.value.o)), r.value.b * (1 + 1e-9) + 1e-9);
            }
        }
}

TEST(MinRectangle, RotatedRectangleAndEdgeCases)
{
    // A 6 by 2 rectangle, turned by 30 degrees and moved by 5 along x, must be its own least
    // rectangle for both properties.
    Vector2 c[4] = {{-3, -1}, {3, -1}, {3, 1}, {-3, 1}};
    Vector2 rot[5];
    double ca = std::cos(M_PI / 6), sa = std::sin(M_PI / 6);
    for (int i = 0; i < 4; ++i)
        rot[i] = Vector2(ca * c[i].x - sa * c[i].y + 5, sa * c[i].x + ca * c[i].y);
    rot[4] = rot[0];  // closing repeat
    for (FigureProperty f : {Perimeter, Area})
        for (unsigned n : {4u, 5u}) {
            auto r = minRectangleAroundConvexPolygon(PolygonRef(rot, n), f);
            ASSERT_EQ(r.status, 0);
            // The half sides are 3 and 1. Testing their product 3 and sum 4 fixes both without
            // saying which one is a.
            EXPECT_NEAR(r.value.a * r.value.b, 3, 1e-12);
            EXPECT_NEAR(r.value.a + r.value.b, 4, 1e-12);
            EXPECT_NEAR(r.value.o.x, 5, 1e-12);
        }
    // A single point is a valid input and gives a rectangle of zero size centred on it. A property
    // that does not apply gets its own status, distinct from an undefined result.
    Vector2 one(2, 7);
    auto r = minRectangleAroundPoints(&one, 1, Area);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.value.a, 0);
    EXPECT_EQ(r.value.o.y, 7);
    EXPECT_EQ(minRectangleAroundPoints(&one, 1, Volume).status, DefNotOffered);
}

TEST(MinTriangle, AgainstOpenCv)
{
    std::mt19937 gen(31);
    for (int kind = 0; kind < 3; ++kind)
        for (unsigned n : {5u, 30u, 300u}) {
            auto p = randomPoints(gen, n, kind);
            std::vector<cv::Point2f> cvp;
            for (auto& q : p)
                cvp.emplace_back(float(q.x), float(q.y));
            for (unsigned i = 0; i < n; ++i)
                p[i] = Vector2(cvp[i].x, cvp[i].y);
            std::vector<cv::Point2f> tri;
            // Stays negative when OpenCV throws, which switches off the area comparison below.
            double ref = -1;
            try {
                ref = cv::minEnclosingTriangle(cvp, tri);
            } catch (const cv::Exception&) {
                // OpenCV gives up on some sets (gamma of side B); only containment is checked.
            }
            Vector2 out[3];
            ASSERT_TRUE(minTriangleAroundPoints(p.data(), n, out, Area));
            double area = std::fabs(cross(out[1] - out[0], out[2] - out[0])) / 2;
            // OpenCV builds the triangle in float: a thin cloud 1000 units out costs it
            // about 1e-3 of the area.
            if (ref > 0) {
                EXPECT_NEAR(area, ref, (kind == 2 ? 1e-3 : 1e-5) * ref) << kind << " " << n;
            }
            // Every point inside (the triangle may come in either orientation).
            double sign = cross(out[1] - out[0], out[2] - out[0]) > 0 ? 1 : -1;
            // With the orientation folded into sign, a point is inside when it lies on the inner
            // side of each edge k, from corner k to the next. The cross product is twice a
            // triangle area, so the slack scales with the area.
            for (auto& q : p)
                for (int k = 0; k < 3; ++k)
                    EXPECT_GE(sign * cross(out[(k + 1) % 3] - out[k], q - out[k]), -1e-7 * (1 + area));
        }
}

TEST(MinTriangleAndParallelogram, SmallCases)
{
    Vector2 sq[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Sized for the four corners of a parallelogram; the triangle calls fill the first three.
    Vector2 out[4];
    ASSERT_TRUE(minTriangleAroundConvexPolygon(PolygonRef(sq, 4), out, Area));
    // The least triangle around the unit square has area 2, twice that of the square.
    EXPECT_NEAR(std::fabs(cross(out[1] - out[0], out[2] - out[0])) / 2, 2, 1e-12);
    EXPECT_FALSE(minTriangleAroundConvexPolygon(PolygonRef(sq, 4), out, Perimeter));
    ASSERT_TRUE(minParallelogramAroundConvexPolygon(PolygonRef(sq, 4), out, Area));
    // The corners come in order around the figure, so out[1] and out[3] are the neighbours of
    // out[0] and their cross product is the area.
    EXPECT_NEAR(std::fabs(cross(out[1] - out[0], out[3] - out[0])), 1, 1e-12);
    // This triangle has area 4 * 3 / 2 = 6, and the least parallelogram around it has twice that,
    // 12.
    Vector2 tri[3] = {{0, 0}, {4, 0}, {1, 3}};
    ASSERT_TRUE(minParallelogramAroundConvexPolygon(PolygonRef(tri, 3), out, Area));
    EXPECT_NEAR(std::fabs(cross(out[1] - out[0], out[3] - out[0])), 12, 1e-12);
    // With a count of 2 only one edge is passed, and the function must refuse it.
    EXPECT_FALSE(minParallelogramAroundConvexPolygon(PolygonRef(tri, 2), out, Area));
    // Random clouds: the parallelogram holds every point and is not larger than the
    // least rectangle (a rectangle is a parallelogram).
    std::mt19937 gen(9);
    for (int trial = 0; trial < 20; ++trial) {
        auto p = randomPoints(gen, 40, trial % 3);
        ASSERT_TRUE(minParallelogramAroundPoints(p.data(), 40, out, Area));
        double area = std::fabs(cross(out[1] - out[0], out[3] - out[0]));
        auto rect = minRectangleAroundPoints(p.data(), 40, Area);
        EXPECT_LE(area, 4 * rect.value.a * rect.value.b * (1 + 1e-12));
        double sign = cross(out[1] - out[0], out[2] - out[1]) > 0 ? 1 : -1;
        for (auto& q : p)
            for (int k = 0; k < 4; ++k)
                EXPECT_GE(sign * cross(out[(k + 1) % 4] - out[k], q - out[k]), -1e-9 * (1 + area));
    }
}

TEST(MinEllipse, SmallCasesAndContainment)
{
    // An equilateral triangle on the unit circle: its least ellipse is that circle.
    Vector2 eq[3] = {{1, 0}, {-0.5, std::sqrt(3.0) / 2}, {-0.5, -std::sqrt(3.0) / 2}};
    auto e = minEllipseAroundPoints(eq, 3, Area);
    ASSERT_EQ(e.status, 0);
    EXPECT_NEAR(e.value.a, 1, 1e-12);
    EXPECT_NEAR(e.value.b, 1, 1e-12);
    Vector2 rect[4] = {{-2, -1}, {2, -1}, {2, 1}, {-2, 1}};
    e = minEllipseAroundPoints(rect, 4, Area);
    ASSERT_EQ(e.status, 0);
    // The least ellipse around a rectangle with half sides 2 and 1 has these times sqrt(2) as half
    // axes; the corner (2, 1) gives 4/8 + 1/2 = 1. Taking max and min leaves open which axis is a.
    EXPECT_NEAR(std::max(e.value.a, e.value.b), 2 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(std::min(e.value.a, e.value.b), std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(e.value.o.x, 0, 1e-12);
    // Two points count as defined: a flat ellipse with half the distance as a and zero as b.
    Vector2 two[2] = {{0, 0}, {4, 0}};
    e = minEllipseAroundPoints(two, 2, Area);
    ASSERT_EQ(e.status, 0);
    EXPECT_EQ(e.value.a, 2);
    EXPECT_EQ(e.value.b, 0);
    Vector2 line[3] = {{0, 0}, {1, 1}, {3, 3}};
    e = minEllipseAroundPoints(line, 3, Area);
    // Three collinear points are reported as undefined, yet the value is still filled in: a is
    // half of the length from (0, 0) to (3, 3). Callers therefore have to go by the status, not by
    // the value.
    EXPECT_EQ(e.status, DefUndefined);
    EXPECT_NEAR(e.value.a, 1.5 * std::sqrt(2.0), 1e-12);
    EXPECT_EQ(minEllipseAroundPoints(line, 3, Perimeter).status, DefNotOffered);
    // Random clouds: a defined ellipse holds every point.
    std::mt19937 gen(122);
    int defined = 0;
    for (int trial = 0; trial < 60; ++trial) {
        auto p = randomPoints(gen, 5 + trial * 7, trial % 3);
        auto r = minEllipseAroundPoints(p.data(), unsigned(p.size()), Area);
        if (r.status != 0)
            continue;
        ++defined;
        double ang = r.value.spin.getAngle();
        Vector2 d(std::cos(ang), std::sin(ang)), m(-d.y, d.x);
        for (auto& q : p) {
            // Coordinates along the axes, scaled by the half axes, so that the boundary is where
            // the squares add up to 1.
            double u = d * (q - r.value.o) / r.value.a, v = m * (q - r.value.o) / r.value.b;
            EXPECT_LE(u * u + v * v, 1 + 1e-8);
        }
    }
    // Undefined results are skipped above; this count makes sure that more than 50 of the 60
    // clouds were really checked.
    EXPECT_GT(defined, 50);
}

TEST(MinEllipse, FixedRatio)
{
    Vector2 sq[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // A ratio has to be positive and clear of both ends: 0.995 is already too close to a circle
    // and 1e-7 too close to a segment. Passing a number instead of a property selects the search
    // with a fixed ratio.
    for (double bad : {1.0, 0.995, 1e-7, -0.5, 0.0})
        EXPECT_EQ(minEllipseAroundPoints(sq, 4, bad).status, DefUndefined);
    std::mt19937 gen(123);
    for (int trial = 0; trial < 8; ++trial) {
        // Trial 0 uses the unit square; the later ones use clouds of 20 to 80 points of each kind
        // in turn.
        std::vector<Vector2> p(sq, sq + 4);
        if (trial > 0)
            p = randomPoints(gen, 10 + 10 * trial, trial % 3);
        for (double ratio : {0.5, 0.2}) {
            auto e = minEllipseAroundPoints(p.data(), unsigned(p.size()), ratio);
            ASSERT_EQ(e.status, 0) << trial;
            // The ratio is a / b, so for 0.5 and 0.2 the half axis a is the shorter one.
            EXPECT_NEAR(e.value.a / e.value.b, ratio, 1e-12);
            double ang = e.value.spin.getAngle();
            Vector2 d(std::cos(ang), std::sin(ang)), m(-d.y, d.x);
            // Largest scaled squared distance over the points: at most 1 means that all are held,
            // and close to 1 that the ellipse touches one.
            double far = 0;
            for (auto& q : p) {
                double u = d * (q - e.value.o) / e.value.a, v = m * (q - e.value.o) / e.value.b;
                far = std::max(far, u * u + v * v);
            }
            EXPECT_LE(far, 1 + 1e-6);
            // Tight: some point lies on the boundary, else a smaller ellipse would do.
            EXPECT_GE(far, 1 - 1e-5);
            // Never smaller in area than the least-area ellipse.
            auto free = minEllipseAroundPoints(p.data(), unsigned(p.size()), Area);
            // The least-area search may be undefined for a cloud, and then there is no bound to
            // compare with.
            if (free.status == 0) {
                EXPECT_GE(e.value.a * e.value.b, free.value.a * free.value.b * (1 - 1e-6));
            }
        }
    }
}

}  // namespace
