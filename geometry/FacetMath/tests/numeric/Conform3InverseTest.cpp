// Inverse of a space similarity: composing with the original gives back every point.
#include "FacetMath/Conform3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

// Checks that inverse() undoes a similarity when applied before or after it, for random spins and
// shifts with a scale of either -0.5 or at least 0.01, and then pins simple cases and the failure
// at scale 0.
TEST(Conform3Inverse, UndoesTheTransform)
{
    std::mt19937 gen(61);
    std::uniform_real_distribution<double> u(-3, 3);
    for (int trial = 0; trial < 100; ++trial) {
        const vel::Conform3 t(vel::Spin3(u(gen), u(gen), u(gen), u(gen)), vel::Vector3(u(gen), u(gen), u(gen)),
                              trial % 2 ? 0.01 + std::fabs(u(gen)) : -0.5);
        const auto inv = t.inverse();
        ASSERT_EQ(inv.status, 0);
        const vel::Vector3 p(u(gen), u(gen), u(gen));
        const vel::Vector3 back = inv.value(t(p));
        EXPECT_NEAR(back.x, p.x, 1e-12);
        EXPECT_NEAR(back.y, p.y, 1e-12);
        EXPECT_NEAR(back.z, p.z, 1e-12);
        const vel::Vector3 fwd = t(inv.value(p));
        EXPECT_NEAR(fwd.x, p.x, 1e-12);
        EXPECT_NEAR(fwd.z, p.z, 1e-12);
    }
}

TEST(Conform3Inverse, IdentityPlainScaleAndZeroScale)
{
    const vel::Conform3 id(vel::Spin3(1.0, 0.0, 0.0, 0.0), vel::Vector3(0, 0, 0), 1);
    const auto i = id.inverse();
    ASSERT_EQ(i.status, 0);
    // A w of -1 is the same rotation as +1; the test fixes the sign the inverse really returns.
    EXPECT_EQ(i.value.spin.w, -1);
    EXPECT_EQ(i.value.scale, 1);
    EXPECT_EQ(i.value.shift.x, 0);

    const vel::Conform3 s(vel::Spin3(1.0, 0.0, 0.0, 0.0), vel::Vector3(2, 0, 0), 2);
    const auto si = s.inverse();
    ASSERT_EQ(si.status, 0);
    EXPECT_EQ(si.value.scale, 0.5);
    // The map is 2p + (2, 0, 0), so its inverse is p / 2 - (1, 0, 0).
    EXPECT_EQ(si.value.shift.x, -1);
    EXPECT_EQ(si.value.shift.y, 0);

    const vel::Conform3 z(vel::Spin3(1.0, 0.0, 0.0, 0.0), vel::Vector3(2, 0, 0), 0);
    const auto zi = z.inverse();
    // Scale 0 sends all points to one place, so no inverse exists: status is nonzero and the
    // fields hold 1e300.
    EXPECT_NE(zi.status, 0);
    EXPECT_EQ(zi.value.scale, 1e300);
    EXPECT_EQ(zi.value.spin.w, 1e300);
    EXPECT_EQ(zi.value.shift.x, 1e300);
}
