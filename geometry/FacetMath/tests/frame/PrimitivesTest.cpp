// Vectors, lines, segments and planes.
#include "FacetMath/Def.h"
#include "FacetMath/Line2.h"
#include "FacetMath/Line3.h"
#include "FacetMath/Plane3.h"
#include "FacetMath/Segment2.h"
#include "FacetMath/Segment3.h"
#include "FacetMath/Vector4.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace vel;

namespace {

Eigen::Vector3d toEigen(const Vector3& v) { return Eigen::Vector3d(v.x, v.y, v.z); }

}  // namespace

TEST(Primitives, DefaultRecordsAreUnset)
{
    Vector3 v;
    EXPECT_EQ(v.x, 1e300);
    EXPECT_EQ(v.y, 1e300);
    EXPECT_EQ(v.z, 1e300);
    Plane3 p;
    EXPECT_EQ(p.norm, Vector3(1e300, 1e300, 1e300));
    EXPECT_EQ(p.dist, 1e300);
    Def<double> d;
    // A default result is undefined as well as unset, so a forgotten assignment is noticed through
    // status.
    EXPECT_NE(d.status, 0);
    EXPECT_EQ(d.value, 1e300);
    // A finite value does not make an undefined result defined.
    EXPECT_FALSE(Def<double>(2.0, DefNotOffered).isDefined());
}

TEST(Primitives, DefLayoutPlacesStatusBehindValue)
{
    EXPECT_EQ(offsetof(Def<double>, status), sizeof(double));
    // The offset shows that status is aligned to 4 bytes, leaving padding behind the bool.
    EXPECT_EQ(offsetof(Def<bool>, status), 4u);  // one-byte bool, then the aligned status
    EXPECT_EQ(offsetof(Def<Vector3>, status), sizeof(Vector3));
}

TEST(Primitives, PerpendicularRules)
{
    struct Case {
        Vector3 in, out;
    };
    const double h = 1 / std::sqrt(2.0);
    // The cases pin down the direction chosen, since any vector has many perpendiculars. Zero
    // input falls back to the x axis, so the result still has unit length. The -0.0 is compared by
    // distance, and its sign is not checked.
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}},
        {{0, 0, 5}, {1, 0, -0.0}},
        {{3, 3, 0}, {-h, h, 0}},
        {{0, 2, 2}, {0, -h, h}},
    };
    for (const Case& c : cases) {
        Vector3 p = c.in.perpendicular();
        EXPECT_NEAR(p.x, c.out.x, 1e-15);
        EXPECT_NEAR(p.y, c.out.y, 1e-15);
        EXPECT_NEAR(p.z, c.out.z, 1e-15);
    }
    // Unit length and orthogonal for any non-zero input, tiny and huge ones included.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1, 1);
    // At these scales the squares are near 1e-300 and 1e300, close to both ends of the double
    // range but still inside it.
    for (double scale : {1e-150, 1e-3, 1.0, 1e150}) {
        for (int i = 0; i < 200; ++i) {
            Vector3 v(u(rng) * scale, u(rng) * scale, u(rng) * scale);
            Vector3 p = v.perpendicular();
            EXPECT_NEAR(p.length(), 1.0, 1e-15);
            EXPECT_NEAR(toEigen(p).dot(toEigen(v).normalized()), 0.0, 1e-15);
        }
    }
}

TEST(Primitives, NormsAndNormalisation)
{
    Vector3 v(3, -4, 12);
    // The largest magnitude is 12, the sum is 3 + 4 + 12 = 19, and the length is the root of 9 +
    // 16 + 144 = 169.
    EXPECT_EQ(norm(v, NormInf), 12);
    EXPECT_EQ(norm(v, Norm1), 19);
    EXPECT_EQ(norm(v, Norm2), 13);
    // An unknown norm type measures 0, and normalising with it returns the vector unchanged
    // instead of dividing by that 0.
    EXPECT_EQ(norm(v, NormType(7)), 0);
    EXPECT_EQ(normalize(v, 1, NormType(7)), v);
    Vector3 n1 = normalize(v, 2, Norm1);
    EXPECT_DOUBLE_EQ(norm(n1, Norm1), 2);
    Vector4 w(1, 2, 2, 4);
    EXPECT_DOUBLE_EQ(norm(normalize(w, 1, Norm2), Norm2), 1);

    Vector2 a(3, 4);
    a.normalize(2);
    // The argument is the wanted length: 3 / 5 * 2 = 1.2 and 4 / 5 * 2 = 1.6.
    EXPECT_DOUBLE_EQ(a.x, 1.2);
    EXPECT_DOUBLE_EQ(a.y, 1.6);
    Vector2 z(0, 0);
    // A zero vector has no direction and stays as it is, so a caller cannot count on the requested
    // length.
    z.normalize(2);
    EXPECT_EQ(z, Vector2(0, 0));
    Vector3 nan(std::nan(""), 0, 0);
    // NaN must stay visible in the result and not be taken for a zero length.
    nan.normalize(1);
    EXPECT_TRUE(std::isnan(nan.x));
}

TEST(Primitives, LineThroughTwoPoints)
{
    Line2 l(Vector2(0, 0), Vector2(1, 0));
    // The normal is the direction turned clockwise, (1, 0) to (0, -1).
    EXPECT_EQ(l.norm, Vector2(0, -1));
    EXPECT_EQ(l.dist, 0);
    EXPECT_EQ(l.value(Vector2(0, 1)), -1);  // left of the direction is inside
    // Equal points give no direction, so the normal falls back to (1, 0). The distance -3 still
    // puts the line through the point: 3 * 1 - 3 = 0.
    Line2 same(Vector2(3, 5), Vector2(3, 5));
    EXPECT_EQ(same.norm, Vector2(1, 0));
    EXPECT_EQ(same.dist, -3);
    Line2 slanted(Vector2(1, 1), Vector2(4, 5));
    EXPECT_DOUBLE_EQ(slanted.norm.length(), 1);
    EXPECT_NEAR(slanted.value(Vector2(4, 5)), 0, 1e-15);
}

TEST(Primitives, NearestPointOnSegments)
{
    Segment2 s(Vector2(0, 0), Vector2(2, 0));
    // The foot of the perpendicular would be at x = 5, so it is clamped to the end at 2. Points
    // before the start are clamped to 0 in the same way.
    EXPECT_EQ(s.nearestPoint(Vector2(5, 1)), Vector2(2, 0));
    EXPECT_EQ(s.nearestPoint(Vector2(0, 7)), Vector2(0, 0));
    EXPECT_EQ(s.nearestPoint(Vector2(-3, 7)), Vector2(0, 0));
    EXPECT_EQ(s.nearestPoint(Vector2(0.5, 3)), Vector2(0.5, 0));
    // A segment of zero length returns its point and must not divide by the squared length.
    Segment2 dot(Vector2(1, 1), Vector2(1, 1));
    EXPECT_EQ(dot.nearestPoint(Vector2(4, 4)), Vector2(1, 1));
    Segment3 s3(Vector3(0, 0, 0), Vector3(0, 0, 4));
    EXPECT_EQ(s3.nearestPoint(Vector3(1, 1, 1)), Vector3(0, 0, 1));
    EXPECT_EQ(s3.nearestPoint(Vector3(1, 1, 9)), Vector3(0, 0, 4));
}

TEST(Primitives, ProjectionsAndReflectionsAgreeWithEigen)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-10, 10);
    for (int i = 0; i < 100; ++i) {
        Vector3 n(u(rng), u(rng), u(rng)), q(u(rng), u(rng), u(rng));
        double d = u(rng);
        Plane3 plane(n, d);  // the normal need not be of unit length
        // Eigen needs a unit normal, so the offset is divided by the same length to describe the
        // same plane.
        Eigen::Hyperplane<double, 3> ref(toEigen(n).normalized(), d / n.length());
        Eigen::Vector3d proj = ref.projection(toEigen(q));
        Vector3 p = plane.project(q);
        EXPECT_LT((toEigen(p) - proj).norm(), 1e-12);
        Vector3 r = plane.reflect(q);
        // A mirrored point lies as far behind the plane as the original is in front: twice the
        // projection minus the point.
        EXPECT_LT((toEigen(r) - (2 * proj - toEigen(q))).norm(), 1e-11);

        Line3 line(Vector3(u(rng), u(rng), u(rng)), Vector3(u(rng), u(rng), u(rng)));
        Eigen::ParametrizedLine<double, 3> eline(toEigen(line.origin), toEigen(line.dir).normalized());
        EXPECT_LT((toEigen(line.project(q)) - eline.projection(toEigen(q))).norm(), 1e-11);
    }
    // Without a normal there is no plane to project on, so points come back unchanged.
    Plane3 zero(Vector3(0, 0, 0), 1);
    EXPECT_EQ(zero.project(Vector3(1, 2, 3)), Vector3(1, 2, 3));
    EXPECT_EQ(zero.reflect(Vector3(1, 2, 3)), Vector3(1, 2, 3));
    // The direction is the first argument and the origin the second. With a zero direction the
    // point is returned, not the origin.
    Line3 still(Vector3(0, 0, 0), Vector3(1, 1, 1));
    EXPECT_EQ(still.project(Vector3(5, 6, 7)), Vector3(5, 6, 7));
}

TEST(Primitives, ReflectionOfAPlane)
{
    Plane3 x0(Vector3(1, 0, 0), 0);
    // The plane x = 1 mirrored at x = 0 is x = -1. Its normal turns round too, so it is stored as
    // -x - 1 = 0.
    Plane3 r = x0.reflect(Plane3(Vector3(1, 0, 0), -1));
    EXPECT_EQ(r.norm, Vector3(-1, 0, 0));
    EXPECT_EQ(r.dist, -1);
    Plane3 zero(Vector3(0, 0, 0), 3);
    // A mirror with a zero normal leaves the other plane as it is.
    EXPECT_EQ(zero.reflect(x0), x0);
}

TEST(Primitives, PlaneThroughThreePoints)
{
    // Seen from the side the normal points to, the points run counter-clockwise; swapping two of
    // them turns the normal round.
    Plane3 p(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
    EXPECT_EQ(p.norm, Vector3(0, 0, 1));
    EXPECT_EQ(p.dist, 0);
    Plane3 q(Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 0, 0));
    EXPECT_EQ(q.norm, Vector3(0, 0, -1));
    // Points on one line still give a unit normal, perpendicular to that line, unlike a face loop,
    // whose plane becomes unset.
    Plane3 line(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0));
    EXPECT_EQ(line.norm, Vector3(0, 1, 0));
    EXPECT_EQ(line.dist, 0);
    // -0.0 equals 0 in the comparison above, so the sign has to be checked separately.
    EXPECT_TRUE(std::signbit(line.dist));
    // Three equal points leave no direction at all, and the normal falls back to the x axis.
    Plane3 dot(Vector3(2, 2, 2), Vector3(2, 2, 2), Vector3(2, 2, 2));
    EXPECT_EQ(dot.norm, Vector3(1, 0, 0));

    // Against Eigen's plane through three points, far from the origin as well.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-1, 1);
    for (double offset : {0.0, 1e6}) {
        for (int i = 0; i < 100; ++i) {
            Vector3 a(offset + u(rng), u(rng), u(rng)), b(offset + u(rng), u(rng), u(rng)),
                c(offset + u(rng), u(rng), u(rng));
            Plane3 pl(a, b, c);
            // Crossing the sides a-b and b-c gives the same direction as crossing a-b and a-c, so
            // the order of the points fixes the sign for both libraries.
            Eigen::Vector3d n = (toEigen(b) - toEigen(a)).cross(toEigen(c) - toEigen(b)).normalized();
            EXPECT_LT((toEigen(pl.norm) - n).norm(), 1e-9);
            for (const Vector3& v : {a, b, c})
                EXPECT_NEAR(pl.value(v), 0, 1e-9 * (1 + offset));
        }
    }
}
