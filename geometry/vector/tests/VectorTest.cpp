// The 3D half of the vector library against Eigen's rotations, quaternions and transforms.
#include "Basis.h"
#include "Similarity.h"

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

const double kPi = 3.141592653589793;

Eigen::Vector3d toEigen(const VECTOR& v) { return Eigen::Vector3d(v.x, v.y, v.z); }

// MATRIX keeps rows as vectors, while toEigen gives a column, hence the transpose.
Eigen::Matrix3d toEigen(const MATRIX& m)
{
    Eigen::Matrix3d r;
    for (int i = 0; i < 3; ++i)
        r.row(i) = toEigen(m.row[i]).transpose();
    return r;
}

// The MATRIX constructor takes its elements row by row. Eigen stores columns first by default, so
// they are passed by index and not copied from its storage.
MATRIX fromEigen(const Eigen::Matrix3d& m)
{
    return MATRIX(m(0, 0), m(0, 1), m(0, 2), m(1, 0), m(1, 1), m(1, 2), m(2, 0), m(2, 1), m(2, 2));
}

// This Eigen constructor takes the scalar first, as SPIN does, although coeffs() holds it last.
Eigen::Quaterniond toEigen(const SPIN& q) { return Eigen::Quaterniond(q.s, q.x, q.y, q.z); }

// Rightmost acts first: rotate, scale, then shift. This is the same map that SIMILARITY builds as
// scale times rotation matrix plus shift.
Eigen::Affine3d toEigen(const CONFORM& c)
{
    return Eigen::Translation3d(toEigen(c.shift)) * Eigen::Scaling(c.scale) * toEigen(c.rotation);
}

// The comparison is less-or-equal, so a tolerance of 0 is usable and demands exact equality.
void expectNear(const Eigen::Vector3d& expected, const VECTOR& actual, double tolerance = 1e-12)
{
    EXPECT_LE((expected - toEigen(actual)).norm(), tolerance)
        << "expected " << expected.transpose() << " got " << actual.x << " " << actual.y << " " << actual.z;
}

void expectNear(const Eigen::Matrix3d& expected, const MATRIX& actual, double tolerance = 1e-12)
{
    EXPECT_LE((expected - toEigen(actual)).norm(), tolerance) << "expected\n"
                                                              << expected << "\ngot\n"
                                                              << toEigen(actual);
}

// Two quaternions describe the same rotation when they are equal up to sign.
void expectSameRotation(const Eigen::Quaterniond& expected, const SPIN& actual, double tolerance = 1e-12)
{
    // Adding a full turn to an angle negates all four components yet leaves the rotation alone, so
    // the nearer of the two signs counts. A wrong length still fails, because the components are
    // compared without normalising.
    EXPECT_LE(std::min((expected.coeffs() - toEigen(actual).coeffs()).norm(),
                       (expected.coeffs() + toEigen(actual).coeffs()).norm()),
              tolerance);
}

// Source of test values with a fixed seed. Each test makes its own object, so its draws do not
// depend on which tests ran before.
class Random {
public:
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine_); }
    VECTOR vector(double range = 5.0)
    {
        // C++ leaves the order in which constructor arguments are evaluated open, so another
        // compiler may assign the same draws to different components. The same holds for spin()
        // and conform().
        return VECTOR(uniform(-range, range), uniform(-range, range), uniform(-range, range));
    }
    VECTOR unit() { return vector().fix(1.0); }
    // The axis need not be unit length, because the SPIN constructor normalises it.
    SPIN spin() { return SPIN(vector(), uniform(-kPi, kPi)); }
    // The scale stays well above zero, so the inverse transform exists and remains accurate.
    CONFORM conform() { return CONFORM(spin(), vector(), uniform(0.2, 4.0)); }

private:
    std::mt19937_64 engine_{20261216};
};

// Checks the constructor, the matrix form and both call operators against one Eigen matrix. Angles
// cover two full turns in either direction, and axes are left at random length.
TEST(VectorAlgebra, RotationsMatchEigenAngleAxis)
{
    Random random;
    for (int i = 0; i < 200; ++i) {
        const VECTOR axis = random.vector();
        const double angle = random.uniform(-2 * kPi, 2 * kPi);
        const SPIN q(axis, angle);
        // Eigen expects a unit axis here, whereas SPIN divides by the length itself.
        const Eigen::Matrix3d expected = Eigen::AngleAxisd(angle, toEigen(axis).normalized()).toRotationMatrix();
        expectNear(expected, MATRIX(q));
        const VECTOR v = random.vector();
        expectNear(expected * toEigen(v), q(v));
        // For a rotation the transpose is the inverse, which is what the conjugate must produce.
        expectNear(expected.transpose() * toEigen(v), (~q)(v));
        // Eigen's Random draws from std::rand and not from the seeded engine of this test.
        const MATRIX m = fromEigen(Eigen::Matrix3d(Eigen::Matrix3d::Random()));
        expectNear(expected.transpose() * toEigen(m) * expected, q(m));
    }
    // A quarter turn about an axis of any length.
    expectNear(Eigen::Vector3d(0, 1, 0), SPIN(VECTOR(0, 0, 2), kPi / 2)(VECTOR(1, 0, 0)));
}

// The products are compared component by component, with no allowance for sign: the Hamilton
// product fixes the sign as well as the rotation.
TEST(VectorAlgebra, HamiltonProductComposesLikeEigenQuaternions)
{
    Random random;
    for (int i = 0; i < 200; ++i) {
        const SPIN p = random.spin();
        const SPIN q = random.spin();
        const SPIN pq = p * q;
        const Eigen::Quaterniond expected = toEigen(p) * toEigen(q);
        EXPECT_NEAR(expected.w(), pq.s, 1e-14);
        EXPECT_NEAR(expected.x(), pq.x, 1e-14);
        EXPECT_NEAR(expected.y(), pq.y, 1e-14);
        EXPECT_NEAR(expected.z(), pq.z, 1e-14);
        // q first, then p.
        const VECTOR v = random.vector();
        expectNear(toEigen(p(q(v))), pq(v));
    }
}

// Between matrices, and between a matrix and a vector, | is the ordinary product. The random
// entries lie between -3 and 3.
TEST(VectorAlgebra, MatrixProductsDeterminantAndCofactorsMatchEigen)
{
    Random random;
    for (int i = 0; i < 100; ++i) {
        const Eigen::Matrix3d a = Eigen::Matrix3d::Random() * 3;
        const Eigen::Matrix3d b = Eigen::Matrix3d::Random() * 3;
        const VECTOR v = random.vector();
        expectNear(a * b, fromEigen(a) | fromEigen(b));
        expectNear(a * toEigen(v), fromEigen(a) | v);
        expectNear(2.5 * a, 2.5 * fromEigen(a));
        EXPECT_NEAR(a.determinant(), det(fromEigen(a)), 1e-12);
        // The cofactor matrix is det(A) times the inverse transposed.
        expectNear(a.determinant() * a.inverse().transpose(), fromEigen(a).comp(), 1e-9);
    }
    const MATRIX identity(1, 0, 0, 0, 1, 0, 0, 0, 1);
    expectNear(Eigen::Matrix3d::Identity(), identity.comp());
    EXPECT_EQ(1.0, det(identity));
    expectNear(Eigen::Matrix3d::Zero(), getZeroMatrix());
}

// Checks point mapping, composition, inversion and the image of a plane against Eigen's affine
// transforms.
TEST(VectorAlgebra, ConformTransformsMatchEigenAffine)
{
    Random random;
    for (int i = 0; i < 100; ++i) {
        const CONFORM a = random.conform();
        const CONFORM b = random.conform();
        const VECTOR p = random.vector();
        const Eigen::Affine3d ea = toEigen(a), eb = toEigen(b);
        expectNear(ea * toEigen(p), SIMILARITY(a)(p));
        // Composition applies the right operand first.
        const CONFORM ab = a >> b;
        expectNear((ea * eb) * toEigen(p), SIMILARITY(ab)(p), 1e-11);
        EXPECT_NEAR(a.scale * b.scale, ab.scale, 1e-14);
        // The conjugate inverts a rotation only at unit length, so a composed transform has to
        // keep it before it can be inverted.
        EXPECT_NEAR(1.0, toEigen(ab.rotation).norm(), 1e-15);
        expectNear(ea.inverse() * toEigen(p), SIMILARITY(~a)(p), 1e-11);

        // Composing with the inverse must cancel all three parts. The shift cancels only if the
        // inverse also rotates and rescales it.
        const CONFORM identity = a >> ~a;
        expectSameRotation(Eigen::Quaterniond::Identity(), identity.rotation);
        expectNear(Eigen::Vector3d::Zero(), identity.shift, 1e-12);
        EXPECT_NEAR(1.0, identity.scale, 1e-14);

        // The image of a plane holds the images of the plane's points, and its normal is
        // the rotated normal.
        const PLANE plane(random.unit(), random.uniform(-3, 3));
        // A plane is normal . p + d = 0 with a unit normal. Scaling z = 3 (d = -3) by 2 and
        // shifting it by 1 along z gives z = 7, so d becomes -7: it has to follow both the scale
        // and the shift.
        const PLANE image = a(plane);
        VECTOR u, w;
        // u and w span the plane, so stepping along them from the foot point -d * normal stays on
        // it.
        supplement_reper(plane.normal, u, w);
        for (const VECTOR& q : {plane.normal * -plane.d, plane.normal * -plane.d + u * 2 - w * 0.5}) {
            const Eigen::Vector3d mapped = ea * toEigen(q);
            EXPECT_NEAR(0.0, toEigen(image.normal).dot(mapped) + image.d, 1e-11);
        }
        // ea.linear() contains the scale; dividing it out leaves the pure rotation and a unit
        // normal.
        expectNear(ea.linear() * toEigen(plane.normal) / a.scale, image.normal, 1e-12);
    }
}

// A SPIN, VECTOR or number left of >> changes just the matching part. Turning a CONFORM this way
// leaves its shift where it was, unlike composing with a complete transform, which would rotate
// the shift too.
TEST(VectorAlgebra, OperatorsOnTheLeftChangeOneComponent)
{
    Random random;
    const CONFORM c = random.conform();
    const SPIN q = random.spin();
    const VECTOR v = random.vector();
    const double k = 1.75;
    const CONFORM turned = q >> c, shifted = v >> c, scaled = k >> c;
    expectSameRotation(toEigen(q) * toEigen(c.rotation), turned.rotation);
    // Untouched parts must be bit-for-bit copies, hence the tolerance of 0.
    expectNear(toEigen(c.shift), turned.shift, 0);
    EXPECT_EQ(c.scale, turned.scale);
    expectNear(toEigen(v + c.shift), shifted.shift, 0);
    EXPECT_EQ(c.scale, shifted.scale);
    EXPECT_EQ(k * c.scale, scaled.scale);
    expectNear(toEigen(c.shift), scaled.shift, 0);

    struct Case {
        BASIS result;
        int flags;
    };
    // The flags 8 and 16 share no bits with 1, 2 and 4, so an operand's flags can be told from
    // those an operator adds.
    const BASIS a(random.conform(), 8), b(random.conform(), 16);
    // Composition merges both operands' flags and adds 1, giving 25 here. The left-hand operators
    // keep the flags of a and add 1 for a rotation, 2 for a shift or 4 for a scale. Sums and
    // multiples start again at 0.
    const Case cases[] = {{a >> b, 8 | 16 | 1}, {q >> a, 8 | 1}, {v >> a, 8 | 2},
                          {k >> a, 8 | 4},      {a + b, 0},      {0.5 * a, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.flags, c.result.flags);
    const VECTOR p = random.vector();
    expectNear(toEigen(a.transform) * toEigen(b.transform) * toEigen(p), SIMILARITY((a >> b).transform)(p), 1e-11);
    // Addition multiplies the rotations but simply adds the shifts, and the scale is 1 whatever
    // the operands had. With >> the shift of b would first be turned and scaled by a.
    const BASIS sum = a + b;
    expectSameRotation(toEigen(a.transform.rotation) * toEigen(b.transform.rotation), sum.transform.rotation);
    expectNear(toEigen(a.transform.shift + b.transform.shift), sum.transform.shift, 0);
    EXPECT_EQ(1.0, sum.transform.scale);
}

// A number times a BASIS multiplies the rotation angle and the shift by it, while the scale of 3
// given here is replaced by 1.
TEST(VectorAlgebra, PowerOfARotationScalesItsAngle)
{
    Random random;
    for (int i = 0; i < 50; ++i) {
        const VECTOR axis = random.unit();
        // The range stays away from zero, where the near-identity case below applies, and below a
        // half turn, where the axis would change sign.
        const double angle = random.uniform(0.1, 3.0);
        const double k = random.uniform(-2, 2);
        const BASIS b(SPIN(axis, angle), random.vector(), 3.0, 7);
        const BASIS power = k * b;
        expectSameRotation(Eigen::Quaterniond(Eigen::AngleAxisd(angle * k, toEigen(axis))), power.transform.rotation);
        expectNear(toEigen(b.transform.shift) * k, power.transform.shift, 1e-14);
        EXPECT_EQ(1.0, power.transform.scale);
    }
    // Almost the identity: kept as it is, whatever the power.
    const SPIN tiny(VECTOR(1, 0, 0), 1e-5);
    const BASIS power = 3.0 * BASIS(tiny, getZeroVector(), 1, 0);
    EXPECT_EQ(tiny.s, power.transform.rotation.s);
    EXPECT_EQ(tiny.x, power.transform.rotation.x);
}

// Covers the general case and both branches for parallel vectors.
TEST(VectorAlgebra, GetspinTurnsOneDirectionIntoAnother)
{
    Random random;
    for (int i = 0; i < 100; ++i) {
        const VECTOR a = random.unit(), b = random.unit();
        SPIN q;
        getspin(q, a, b, nullptr);
        // Eigen also takes the shortest arc, so the whole rotation can be compared and not just
        // where a ends up. The tolerance is wider because acos loses accuracy when its argument is
        // near 1 or -1.
        expectSameRotation(Eigen::Quaterniond::FromTwoVectors(toEigen(a), toEigen(b)), q, 1e-9);
        expectNear(toEigen(b), q(a), 1e-12);
    }
    const VECTOR a = VECTOR(1, 2, -2).fix(1.0);
    SPIN q;
    // The cross product is zero here; the branch for parallel vectors supplies an axis and an
    // angle of 0.
    getspin(q, a, a, nullptr);
    expectSameRotation(Eigen::Quaterniond::Identity(), q);

    // Opposite directions: a half turn about the second frame vector of a, or about the
    // axis given.
    VECTOR u, w;
    // getspin makes the same call for a when no axis is passed, so u is the axis to expect. Any
    // axis perpendicular to a takes it to -a in a half turn.
    supplement_reper(a, u, w);
    getspin(q, a, -a, nullptr);
    expectSameRotation(Eigen::Quaterniond(Eigen::AngleAxisd(kPi, toEigen(u))), q);
    const VECTOR axis = w.fix(1.0);
    getspin(q, a, -a, &axis);
    expectSameRotation(Eigen::Quaterniond(Eigen::AngleAxisd(kPi, toEigen(axis))), q);
}

// Each frame is a unit vector, a perpendicular one and their cross product, so exactly one
// rotation takes the first frame to the second.
TEST(VectorAlgebra, MakeSpinAlignsTwoFrames)
{
    Random random;
    for (int i = 0; i < 100; ++i) {
        const VECTOR a1 = random.unit(), b1 = random.unit();
        VECTOR a2, b2, unused;
        supplement_reper(a1, a2, unused);
        supplement_reper(b1, b2, unused);
        // Turning b2 about b1 keeps it perpendicular but makes the second step of MakeSpin need an
        // arbitrary angle.
        b2 = SPIN(b1, random.uniform(-kPi, kPi))(b2);
        Eigen::Matrix3d from, to;
        from << toEigen(a1), toEigen(a2), toEigen(a1 & a2);
        to << toEigen(b1), toEigen(b2), toEigen(b1 & b2);
        // from is orthogonal, so its transpose is its inverse, and the product sends each column
        // of from to the same column of to.
        const Eigen::Matrix3d expected = to * from.transpose();
        expectNear(expected, MATRIX(MakeSpin(a1, a2, b1, b2)), 1e-9);
    }
    // b1 equals a1, so the first step does nothing and a quarter turn about x takes y to z.
    const VECTOR x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    const SPIN q = MakeSpin(x, y, x, z);
    expectNear(toEigen(z), q(y));
    expectNear(toEigen(x), q(x));
}

TEST(VectorAlgebra, FrameSignAndConstants)
{
    Random random;
    for (int i = 0; i < 100; ++i) {
        const VECTOR a = random.unit();
        VECTOR b, c;
        supplement_reper(a, b, c);
        Eigen::Matrix3d frame;
        frame << toEigen(a), toEigen(b), toEigen(c);
        // A matrix times its transpose is the identity only for perpendicular unit columns; the
        // determinant of 1 then rules out a left-handed frame.
        EXPECT_LT((frame.transpose() * frame - Eigen::Matrix3d::Identity()).norm(), 1e-12);
        EXPECT_NEAR(1.0, frame.determinant(), 1e-12);
    }
    VECTOR b, c;
    // The largest component is z, so the helper vector is (1, 0, 0). The cross product (0, 5, 0)
    // is shortened to (0, 1, 0), while c keeps the length 5 of a.
    supplement_reper(VECTOR(0, 0, 5), b, c);
    expectNear(Eigen::Vector3d(0, 1, 0), b, 0);
    expectNear(Eigen::Vector3d(-5, 0, 0), c, 0);
    // Equal magnitudes: the lower axis wins.
    supplement_reper(VECTOR(0, -1, 1).fix(1), b, c);
    // y and z tie and the strict comparison keeps y, so the helper is (0, 0, -1) and b is x. Had z
    // won, b would lie between y and z.
    expectNear(Eigen::Vector3d(1, 0, 0), b, 1e-15);

    struct SignCase {
        double value;
        int sign;
    };
    // Not-a-number fails both comparisons in fsgn, and -0.0 is not less than 0, so both give 0.
    const SignCase signs[] = {
        {2.5, 1}, {-1e-300, -1}, {0.0, 0}, {-0.0, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}, {-INFINITY, -1}};
    for (const SignCase& s : signs)
        EXPECT_EQ(s.sign, fsgn(s.value)) << s.value;

    expectSameRotation(Eigen::Quaterniond::Identity(), getIdentitySpin(), 0);
    // Repeated calls return the same static object, so a caller may hold on to the reference.
    EXPECT_EQ(&getIdentitySpin(), &getIdentitySpin());
    const BASIS& identity = getIdentityBasis();
    expectSameRotation(Eigen::Quaterniond::Identity(), identity.transform.rotation, 0);
    EXPECT_EQ(1.0, identity.transform.scale);
    EXPECT_EQ(0, identity.flags);
    // Unlike VECTOR and SPIN, a default BASIS is set up, as the identity.
    const BASIS fresh;
    expectSameRotation(Eigen::Quaterniond::Identity(), fresh.transform.rotation, 0);
    expectNear(Eigen::Vector3d::Zero(), fresh.transform.shift, 0);
    expectNear(Eigen::Vector3d::Zero(), getZeroVector(), 0);

    const VECTOR v(3, 0, 4);
    expectNear(Eigen::Vector3d(6, 0, 8), v.fix(10));
    // The dot product is 3 + 8 = 11 and the squared length of v is 25.
    expectNear(Eigen::Vector3d(3, 0, 4) * (11.0 / 25.0), v.project(VECTOR(1, 1, 2)));
    // Negation flips the normal and d together, which keeps the same points and swaps the sides.
    const PLANE flipped = -PLANE(v, 2);
    expectNear(Eigen::Vector3d(-3, 0, -4), flipped.normal, 0);
    EXPECT_EQ(-2.0, flipped.d);
    // A zero length is not checked: the result is not finite.
    EXPECT_FALSE(std::isfinite(getZeroVector().fix(1).x));
}

}  // namespace
