// Random generators: sequences, GSL's Halton sequence and the shared normal caches.
#include "FacetMath/Random.h"

#include <gsl/gsl_qrng.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace vel;

TEST(Random, PseudoSteps)
{
    PseudoRand r;
    EXPECT_EQ(r(), 12345 * 2.3283064365386963e-10);
    EXPECT_EQ(r.state, 12345u);
    EXPECT_EQ(r(), 0xD3DC167Eu * 2.3283064365386963e-10);
    PseudoRandVector3 v;
    v();
    EXPECT_EQ(v.rand.state, 0xD3DC167Eu);
    // One step with the squared multiplier equals two single steps.
    PseudoRand a(987654321), b(987654321);
    for (int i = 0; i < 100; ++i) {
        a();
        a();
        b.state = b.state * 0xC2A29A69u + 0xD3DC167Eu;
        EXPECT_EQ(a.state, b.state);
    }
}

TEST(Random, RadicalInverses)
{
    QuasiRand two(2), three(3);
    for (double e : {0.5, 0.25, 0.75, 0.125, 0.625})
        EXPECT_EQ(two(), e);
    for (double e : {1.0 / 3, 2.0 / 3, 1.0 / 9, 4.0 / 9})
        EXPECT_NEAR(three(), e, 1e-16);
}

TEST(Random, QuasiPointsFollowGslHalton)
{
    // GSL's Halton sequence uses the bases 2, 3, 5 for the first three coordinates.
    gsl_qrng* q = gsl_qrng_alloc(gsl_qrng_halton, 3);
    QuasiRandPoint3 p(2, 3, 5);
    for (int i = 0; i < 2000; ++i) {
        double ref[3];
        gsl_qrng_get(q, ref);
        Vector3 v = p();
        EXPECT_NEAR(v.x, 2 * ref[0] - 1, 1e-14);
        EXPECT_NEAR(v.y, 2 * ref[1] - 1, 1e-14);
        EXPECT_NEAR(v.z, 2 * ref[2] - 1, 1e-14);
    }
    gsl_qrng_free(q);
}

TEST(Random, UnitVectorsHaveUnitLength)
{
    PseudoRandVector3 pv(5);
    QuasiRandVector3 qv;
    PseudoRandVector2 p2(9);
    QuasiRandVector2 q2;
    double zSum = 0;
    for (int i = 0; i < 5000; ++i) {
        Vector3 a = pv(), b = qv();
        EXPECT_NEAR(a.length(), 1, 1e-15);
        EXPECT_NEAR(b.length(), 1, 1e-15);
        EXPECT_NEAR(p2().length(), 1, 1e-15);
        EXPECT_NEAR(q2().length(), 1, 1e-15);
        zSum += b.z;
    }
    EXPECT_NEAR(zSum / 5000, 0, 1e-3);  // low discrepancy: the mean height is almost exact
}

TEST(Random, PointsStayInTheSquare)
{
    PseudoRandPoint2 p2;
    QuasiRandPoint2 q2;
    PseudoRandPoint3 p3;
    for (int i = 0; i < 2000; ++i) {
        for (Vector2 v : {p2(), q2()}) {
            EXPECT_GE(v.x, -1);
            EXPECT_LT(v.x, 1);
            EXPECT_GE(v.y, -1);
            EXPECT_LT(v.y, 1);
        }
        Vector3 v = p3();
        EXPECT_GE(v.z, -1);
        EXPECT_LT(v.z, 1);
    }
}

TEST(Random, NormalSamplesHaveTheirMoments)
{
    PseudoNormalRand pn(1);
    QuasiNormalRand qn;
    PseudoNormalRandPoint2 pp(3);
    QuasiNormalRandPoint2 qp;
    const int n = 20000;
    double s[4] = {}, s2[4] = {};
    for (int i = 0; i < n; ++i) {
        double v[4] = {pn(), qn(), pp().x, qp().y};
        for (int k = 0; k < 4; ++k) {
            s[k] += v[k];
            s2[k] += v[k] * v[k];
        }
    }
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(s[k] / n, 0, 0.05) << k;
        EXPECT_NEAR(s2[k] / n, 1, 0.05) << k;
    }
}

TEST(Random, NormalPairsShareOneCachePerClass)
{
    PseudoNormalRand::hasCached = false;
    QuasiNormalRand::hasCached = false;
    // The second value of a pair is the sine partner of the first.
    PseudoNormalRand a(77);
    double first = a(), second = a();
    PseudoRand raw(77);
    double u = raw(), v = raw();
    double r = std::sqrt(-2 * std::log(1 - u));
    EXPECT_DOUBLE_EQ(first, r * std::cos(6.283185307179586 * v));
    EXPECT_DOUBLE_EQ(second, r * std::sin(6.283185307179586 * v));

    // Another object called in between receives the pending value, and its own state
    // does not move.
    PseudoNormalRand b(77), other(5);
    EXPECT_EQ(b(), first);
    EXPECT_EQ(other(), second);
    EXPECT_EQ(other.rand.state, 5u);
    // b draws its next pair and leaves the sine partner pending.
    double u2 = raw(), v2 = raw();
    double r2 = std::sqrt(-2 * std::log(1 - u2));
    EXPECT_DOUBLE_EQ(b(), r2 * std::cos(6.283185307179586 * v2));

    // The quasi-random class keeps its own cache: a pair drawn there leaves the
    // pseudo-random one's pending value alone.
    QuasiNormalRand q1, q2;
    double qFirst = q1();
    QuasiRand radius(3), angle(2);
    double qr = std::sqrt(-2 * std::log(radius()));
    double qa = 6.283185307179586 * angle();
    EXPECT_DOUBLE_EQ(qFirst, qr * std::cos(qa));
    EXPECT_DOUBLE_EQ(q2(), qr * std::sin(qa));
    EXPECT_DOUBLE_EQ(other(), r2 * std::sin(6.283185307179586 * v2));
    EXPECT_EQ(other.rand.state, 5u);
}
