// Rotations and transforms, cross-checked against Eigen.
#include "FacetMath/Affin3.h"
#include "FacetMath/Conform2.h"
#include "FacetMath/Conform3.h"
#include "FacetMath/Ortho3.h"
#include "FacetMath/Similar3.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace vel;

namespace {

// Cross-checks plane and space transforms against Eigen by giving both sides the same input and
// comparing matrices, mapped points, planes and ellipsoids. The helpers of this namespace carry
// values from one library to the other, and the tests then work on Eigen types. Rotations are
// mostly compared as matrices, because a quaternion and its negative describe the same rotation.
// Images of planes and ellipsoids are checked indirectly: points are taken on the source, mapped,
// and must satisfy the equation of the image.
Eigen::Vector3d E(const Vector3& v) { return Eigen::Vector3d(v.x, v.y, v.z); }

// The vectors from getReper are the rows of the matrix that acts on column vectors. Placing them
// as columns would give the transpose, which is the inverse rotation, and the comparisons with
// Eigen would fail.
Eigen::Matrix3d matrixOf(const Spin3& s)
{
    Vector3 e1, e2, e3;
    s.getReper(e1, e2, e3);
    Eigen::Matrix3d m;
    m.row(0) = E(e1);
    m.row(1) = E(e2);
    m.row(2) = E(e3);
    return m;
}

Eigen::Matrix3d matrixOf(const LinTran3& t)
{
    Eigen::Matrix3d m;
    m << t.m11, t.m12, t.m13, t.m21, t.m22, t.m23, t.m31, t.m32, t.m33;
    return m;
}

// Arguments go row by row, matching the m11, m12, m13, m21 order that matrixOf reads back.
LinTran3 fromEigen(const Eigen::Matrix3d& m)
{
    return LinTran3(m(0, 0), m(0, 1), m(0, 2), m(1, 0), m(1, 1), m(1, 2), m(2, 0), m(2, 1), m(2, 2));
}

// Points p of the ellipsoid satisfy |diag(1/a,1/b,1/c) R^T (p - o)| = 1.
double ellipsoidLevel(const Ellipsoid3& e, const Eigen::Vector3d& p)
{
    // The transpose turns the offset from the centre into the ellipsoid's own axes. With a = 2,
    // the local point (2, 0, 0) gives 1, so it is on the surface. A zero semi-axis would divide by
    // zero, so flat ellipsoids are tested through their axes instead.
    Eigen::Vector3d local = matrixOf(e.spin).transpose() * (p - E(e.o));
    return Eigen::Vector3d(local.x() / e.a, local.y() / e.b, local.z() / e.c).norm();
}

// Each instance starts from the same seed, so a test draws the same sequence on each run,
// independent of the other tests. Eigen's Random() draws from std::rand and is not governed by
// this seed.
struct Rng {
    std::mt19937 gen{41};
    std::uniform_real_distribution<double> u{-1, 1};
    double operator()() { return u(gen); }
    Vector3 vec() { return Vector3(u(gen), u(gen), u(gen)); }
};

}  // namespace

TEST(Spin2, StandardAnglesAndProducts)
{
    // The flag selects degrees. A counter-clockwise angle is stored with its sine negated, so 90
    // degrees gives s = -1; code reading s directly must allow for that sign.
    Spin2 s(90, true);
    EXPECT_NEAR(s.c, 0, 1e-16);
    EXPECT_EQ(s.s, -1);
    EXPECT_DOUBLE_EQ(Spin2::cSpin180.getAngle(), -M_PI);
    Spin2 p = Spin2::cSpin030 * Spin2::cSpin060;
    // Exact comparison pins the rounding of the product: the two terms of c cancel completely,
    // while s ends at the largest double below 1 in magnitude. Rearranging the product formula can
    // break this.
    EXPECT_EQ(p.c, 0);
    EXPECT_EQ(p.s, -0.9999999999999999);
    const Spin2* table[] = {&Spin2::cSpin030, &Spin2::cSpin045, &Spin2::cSpin060, &Spin2::cSpin090, &Spin2::cSpin120,
                            &Spin2::cSpin135, &Spin2::cSpin150, &Spin2::cSpin180, &Spin2::cSpin210, &Spin2::cSpin225,
                            &Spin2::cSpin240, &Spin2::cSpin270, &Spin2::cSpin300, &Spin2::cSpin315, &Spin2::cSpin330};
    // Entries pair up with table by position, so a constant added to one needs its angle in the
    // other and a larger loop bound.
    const double degrees[] = {30, 45, 60, 90, 120, 135, 150, 180, 210, 225, 240, 270, 300, 315, 330};
    for (int i = 0; i < 15; ++i) {
        Eigen::Rotation2Dd ref(degrees[i] * M_PI / 180);
        Eigen::Vector2d q = ref * Eigen::Vector2d(2, 1);
        Vector2 r = (*table[i])(Vector2(2, 1));
        EXPECT_NEAR(r.x, q.x(), 4e-15);
        EXPECT_NEAR(r.y, q.y(), 4e-15);
    }
    // A long product chain stays a rotation.
    Spin2 acc = Spin2::cSpin000;
    Spin2 step(0.1, false);
    for (int i = 0; i < 1000; ++i)
        acc = acc * step;
    EXPECT_NEAR(acc.c * acc.c + acc.s * acc.s, 1, 1e-13);
    // The steps add up to 100 radians, while getAngle reports a reduced angle. Taking off 16 full
    // turns (about 100.531) leaves about -0.531, which is what std::remainder returns.
    EXPECT_NEAR(acc.getAngle(), std::remainder(100.0, 2 * M_PI), 1e-10);
}

TEST(Spin3, AxisAngleAgreesWithEigen)
{
    // A zero axis has no direction, so the result is the identity whatever the angle.
    EXPECT_EQ(Spin3(Vector3(0, 0, 0), 1.0).w, 1);
    // The components hold the cosine and sine of half the angle, so a half turn has w near 0 and z
    // = 1.
    Spin3 half(Vector3(0, 0, 1), M_PI);
    EXPECT_NEAR(half.w, 0, 1e-16);
    EXPECT_EQ(half.z, 1);
    Rng rng;
    for (int i = 0; i < 200; ++i) {
        Vector3 axis = rng.vec();
        // Staying within 3 radians keeps the angle below a half turn, so getAngle can return its
        // absolute value without wrapping. A negative angle comes back positive with the axis
        // reversed, which is why the axis check takes the absolute dot product.
        double angle = 3 * rng();
        Spin3 s(axis, angle);
        Eigen::AngleAxisd ref(angle, E(axis).normalized());
        EXPECT_LT((matrixOf(s) - ref.toRotationMatrix()).norm(), 1e-14);
        Ortho3 o(axis, angle);
        Eigen::Matrix3d om;
        om << o.m11, o.m12, o.m13, o.m21, o.m22, o.m23, o.m31, o.m32, o.m33;
        EXPECT_LT((om - ref.toRotationMatrix()).norm(), 1e-14);
        Vector3 p = rng.vec();
        EXPECT_LT((E(s(p)) - ref * E(p)).norm(), 1e-14);
        EXPECT_LT((E((~s)(s(p))) - E(p)).norm(), 1e-14);
        EXPECT_NEAR(s.getAngle(), std::fabs(angle), 1e-7);
        Vector3 ax = s.getAxis();
        EXPECT_NEAR(std::fabs(E(ax).dot(E(axis).normalized())), 1, 1e-12);
    }
    Spin3 id = Spin3::identity();
    // The identity has no axis of its own; the x axis is the agreed answer.
    EXPECT_EQ(id.getAxis(), Vector3(1, 0, 0));
    EXPECT_EQ(id.getAngle(), 0);
}

TEST(Spin3, ProductIsCompositionAsInEigen)
{
    Rng rng;
    for (int i = 0; i < 100; ++i) {
        Spin3 a(rng.vec(), 3 * rng()), b(rng.vec(), 3 * rng());
        Eigen::Quaterniond qa(a.w, a.x, a.y, a.z), qb(b.w, b.x, b.y, b.z);
        Spin3 ab = a * b;
        Eigen::Quaterniond ref = qa * qb;
        // Components are compared directly, with no allowance for an overall sign, so the product
        // may not negate its result even though the rotation would be unchanged.
        EXPECT_LT(std::fabs(ab.w - ref.w()) + std::fabs(ab.x - ref.x()) + std::fabs(ab.y - ref.y()) +
                      std::fabs(ab.z - ref.z()),
                  1e-14);
        Vector3 p = rng.vec();
        EXPECT_LT((E(ab(p)) - E(a(b(p)))).norm(), 1e-14);  // b first, then a
    }
}

TEST(Spin3, ShortestRotationAgreesWithEigen)
{
    // Opposite directions have a zero cross product and no unique axis. The half turn about y is
    // the fixed choice. Since -0.0 == 0 holds, the sign of x needs its own check.
    Spin3 opposite(Vector3(1, 0, 0), Vector3(-1, 0, 0));
    EXPECT_EQ(opposite.w, 0);
    EXPECT_EQ(opposite.x, 0);
    EXPECT_TRUE(std::signbit(opposite.x));
    EXPECT_EQ(opposite.y, 1);
    EXPECT_EQ(opposite.z, 0);
    // Only directions count: parallel vectors of different length give the identity, and so does a
    // zero vector.
    Spin3 same(Vector3(1, 2, 3), Vector3(2, 4, 6));
    EXPECT_EQ(same.w, 1);
    Spin3 zero(Vector3(0, 0, 0), Vector3(1, 0, 0));
    EXPECT_EQ(zero.w, 1);
    Rng rng;
    for (int i = 0; i < 200; ++i) {
        Vector3 a = rng.vec(), b = rng.vec();
        Spin3 s(a, b);
        Eigen::Quaterniond ref = Eigen::Quaterniond::FromTwoVectors(E(a), E(b));
        EXPECT_LT((matrixOf(s) - ref.toRotationMatrix()).norm(), 1e-13);
        EXPECT_LT((E(s(a)).normalized() - E(b).normalized()).norm(), 1e-14);
    }
    // Nearly opposite directions still give a rotation taking a to b.
    Vector3 a(1, 1e-12, 0), b(-1, 0, 0);
    // The cross product of these two is only (0, 0, 1e-12), so the axis comes from a tiny
    // quantity, and the bound is wider than the 1e-14 used for random pairs.
    Spin3 s(a, b);
    EXPECT_LT((E(s(a)).normalized() - E(b)).norm(), 1e-9);
}

TEST(Spin3, FromAxesRoundTripsThroughTheMatrix)
{
    Spin3 id(Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1));
    EXPECT_EQ(id.w, 1);
    EXPECT_EQ(id.x, 0);
    Rng rng;
    for (int i = 0; i < 300; ++i) {
        // Rotations of every size, half turns included, where the pivot changes.
        double angle = i % 3 == 0 ? M_PI : 3.14 * rng();
        Eigen::Matrix3d r = Eigen::AngleAxisd(angle, E(rng.vec()).normalized()).toRotationMatrix();
        // These are the columns of r, the images of the unit axes, whereas getReper returns rows.
        // Feeding its output straight into this constructor would therefore yield the inverse
        // rotation.
        Vector3 e1(r(0, 0), r(1, 0), r(2, 0)), e2(r(0, 1), r(1, 1), r(2, 1)), e3(r(0, 2), r(1, 2), r(2, 2));
        Spin3 s(e1, e2, e3);
        // Every component comes from a square root of its own, so one that is nearly 0
        // (half turns) carries an error of the order of the root of the rounding error.
        EXPECT_LT((matrixOf(s) - r).norm(), 1e-7) << "angle " << angle;
        Eigen::Quaterniond ref(r);
        // The absolute value accepts either sign of the quaternion. For unit quaternions a
        // component error of 1e-7 lowers the dot product only by about 5e-15, so this tight bound
        // holds where the matrix bound cannot.
        EXPECT_NEAR(std::fabs(s.w * ref.w() + s.x * ref.x() + s.y * ref.y() + s.z * ref.z()), 1, 1e-13);
    }
    // Four raw components are brought to unit length; all zeros, which cannot be scaled, become
    // the identity.
    Spin3 n(0.0, 0.0, 0.0, 0.0);
    EXPECT_EQ(n.w, 1);
    Spin3 unit(2.0, 0.0, 0.0, 0.0);
    EXPECT_EQ(unit.w, 1);
}

TEST(Ortho3, PlanesAndInverse)
{
    Ortho3 o(Vector3(0, 0, 1), M_PI / 2);
    // The quarter turn about z carries the normal from x to y, and a rotation about the origin
    // leaves the distance at 2.
    Plane3 p = o(Plane3(Vector3(1, 0, 0), 2));
    EXPECT_NEAR(p.norm.x, 0, 1e-16);
    EXPECT_EQ(p.norm.y, 1);
    EXPECT_EQ(p.dist, 2);
    Plane3 back = (~o)(p);
    EXPECT_NEAR(back.norm.x, 1, 1e-16);
    EXPECT_NEAR(back.norm.y, 0, 1e-16);
    Ortho3 id(Vector3(0, 0, 0), 1.0);
    EXPECT_EQ(id.m11, 1);
    EXPECT_EQ(id.m12, 0);
}

TEST(LinTran3, InverseAgreesWithEigen)
{
    Rng rng;
    for (int i = 0; i < 100; ++i) {
        Eigen::Matrix3d m = Eigen::Matrix3d::Random();
        Def<LinTran3> inv = ~fromEigen(m);
        ASSERT_EQ(inv.status, 0);
        // The bound grows with the norm of the inverse, because a nearly singular matrix has a
        // large inverse and a proportionally larger error.
        EXPECT_LT((matrixOf(inv.value) - m.inverse()).norm(), 1e-9 * m.inverse().norm());
    }
    LinTran3 singular(1, 2, 3, 0, 0, 0, 4, 5, 6);
    EXPECT_NE((~singular).status, 0);
    Affin3 a(singular, Vector3(1, 2, 3));
    // The affine inverse is used here without a status, so failure shows only as 1e300 in its
    // fields.
    EXPECT_EQ((~a).shift.x, 1e300);
    EXPECT_EQ((~a).lin.m11, 1e300);
}

TEST(LinTran3, ImageOfPlanesContainsTheImagePoints)
{
    Rng rng;
    for (int i = 0; i < 100; ++i) {
        Eigen::Matrix3d m = Eigen::Matrix3d::Random();
        LinTran3 t = fromEigen(m);
        Vector3 n = rng.vec();
        n.normalize(1);
        Plane3 plane(n, rng());
        // A general linear map does not keep normals perpendicular to their planes, so mapping the
        // normal like a point would fail the checks below. The result must also have a unit normal
        // again, which makes value() a true distance.
        Plane3 img = t(plane);
        EXPECT_NEAR(img.norm.length(), 1, 1e-14);
        for (int k = 0; k < 3; ++k) {
            Vector3 p = plane.project(rng.vec());
            EXPECT_NEAR(img.value(t(p)), 0, 1e-12);
        }
        Affin3 a(t, rng.vec());
        Plane3 aimg = a(plane);
        Vector3 p = plane.project(rng.vec());
        EXPECT_NEAR(aimg.value(a(p)), 0, 1e-12);
        Affin3 inv = ~a;
        EXPECT_LT((E(inv(a(p))) - E(p)).norm(), 1e-9);
    }
}

TEST(LinTran3, ImageOfSpheresAndEllipsoids)
{
    LinTran3 d(1, 0, 0, 0, 2, 0, 0, 0, 3);
    Ellipsoid3 e = d(Sphere3(Vector3(1, 1, 1), 1));
    double axes[] = {e.a, e.b, e.c};
    // The order of the semi-axes is not part of what is tested, so they are sorted before
    // comparison.
    std::sort(axes, axes + 3);
    EXPECT_NEAR(axes[0], 1, 1e-14);
    EXPECT_NEAR(axes[1], 2, 1e-14);
    EXPECT_NEAR(axes[2], 3, 1e-14);
    EXPECT_EQ(e.o, Vector3(1, 2, 3));

    // A map that flattens space gives a flat ellipsoid, never NaN semi-axes.
    for (int i = 0; i < 50; ++i) {
        Eigen::Matrix3d m = Eigen::Matrix3d::Random();
        // The third row depends on the other two, so the map has rank 2 and one semi-axis should
        // vanish; rounding leaves it only close to 0.
        m.row(2) = 0.3 * m.row(0) - 1.7 * m.row(1);
        Ellipsoid3 flat = fromEigen(m)(Sphere3(Vector3(0, 0, 0), 2));
        double axes[] = {flat.a, flat.b, flat.c};
        std::sort(axes, axes + 3);
        EXPECT_FALSE(std::isnan(axes[0]) || std::isnan(axes[1]) || std::isnan(axes[2]));
        EXPECT_NEAR(axes[0], 0, 1e-6);
    }

    // Images of sphere points lie on the image ellipsoid, whose axes are the singular
    // values of the map.
    Rng rng;
    for (int i = 0; i < 50; ++i) {
        Eigen::Matrix3d m = Eigen::Matrix3d::Random();
        LinTran3 t = fromEigen(m);
        Sphere3 s(rng.vec(), 0.5 + rng() * 0.25);
        Ellipsoid3 img = t(s);
        // Eigen lists singular values in decreasing order while got is sorted upwards, hence the
        // index 2 - k.
        Eigen::JacobiSVD<Eigen::Matrix3d> svd(m);
        double got[] = {img.a, img.b, img.c};
        std::sort(got, got + 3);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got[k], svd.singularValues()[2 - k] * s.r, 1e-9);
        for (int k = 0; k < 5; ++k) {
            Vector3 dir = rng.vec();
            dir.normalize(s.r);
            EXPECT_NEAR(ellipsoidLevel(img, E(t(s.o + dir))), 1, 1e-8);
        }
        // The ellipsoid image equals mapping the ellipsoid's own points.
        Affin3 a(fromEigen(Eigen::Matrix3d::Random()), rng.vec());
        Ellipsoid3 twice = a(img);
        Ellipsoid3 lin = a.lin(img);
        for (int k = 0; k < 5; ++k) {
            Vector3 dir = rng.vec();
            dir.normalize(s.r);
            Vector3 onImg = t(s.o + dir);
            EXPECT_NEAR(ellipsoidLevel(twice, E(a(onImg))), 1, 1e-7);
            EXPECT_NEAR(ellipsoidLevel(lin, E(a.lin(onImg))), 1, 1e-7);
        }
        Ellipsoid3 fromSphere = a(s);
        Vector3 dir = rng.vec();
        dir.normalize(s.r);
        EXPECT_NEAR(ellipsoidLevel(fromSphere, E(a(s.o + dir))), 1, 1e-8);
    }
}

TEST(Similarities, PointsStayOnTheirLinesAndPlanes)
{
    Rng rng;
    for (int i = 0; i < 100; ++i) {
        Conform2 c(0.5 + rng() * 0.4, Spin2(3 * rng(), false), Vector2(rng(), rng()));
        Line2 l(Vector2(rng(), rng()), Vector2(rng(), rng()));
        // The line's value is norm * p + dist, so with a unit normal this point gives -dist + dist
        // = 0.
        Vector2 on = Vector2(0, 0) - l.norm * l.dist;  // the foot of the origin
        Line2 img = c(l);
        EXPECT_NEAR(img.value(c(on)), 0, 1e-12);
        Eigen::Rotation2Dd ref(c.spin.getAngle());
        // Rotation and scale come first and the shift last; shifting earlier would scale and turn
        // the shift too.
        Eigen::Vector2d q = ref * Eigen::Vector2d(on.x, on.y) * c.scale + Eigen::Vector2d(c.shift.x, c.shift.y);
        EXPECT_NEAR(c(on).x, q.x(), 1e-14);

        Conform3 c3(Spin3(rng.vec(), 3 * rng()), rng.vec(), 0.5 + rng() * 0.4);
        Vector3 n = rng.vec();
        n.normalize(1);
        Plane3 pl(n, rng());
        Vector3 p = pl.project(rng.vec());
        EXPECT_NEAR(c3(pl).value(c3(p)), 0, 1e-12);

        // The same similarity with its rotation held as a matrix must move points exactly as the
        // spin form does, up to rounding.
        Similar3 s;
        s.scale = c3.scale;
        s.rot = Ortho3(c3.spin);
        s.shift = c3.shift;
        EXPECT_LT((E(s(p)) - E(c3(p))).norm(), 1e-14);
        EXPECT_NEAR(s(pl).value(s(p)), 0, 1e-12);
    }
}
