// The thinnest cylinder around 3D points (the maximum-norm line fit) against a fine
// scan of axis directions: a coarse grid over the half-sphere, then the best cells
// zoomed in until the step is far below what the radius can tell.
#include "FacetMath/fitting/EnclosingCircles.h"
#include "FacetMath/fitting/Fitting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace vel;

namespace {

// Radius of the thinnest cylinder of direction (theta, phi).
double radiusAlong(const std::vector<Vector3>& p, double theta, double phi)
{
    const Vector3 d(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
    const Vector3 e1 = d.perpendicular(), e2 = d % e1;
    std::vector<Vector2> q;
    for (const Vector3& x : p)
        q.emplace_back(x * e1, x * e2);
    return minCircleAroundPoints(q.data(), unsigned(q.size())).value.r;
}

double scannedRadius(const std::vector<Vector3>& p)
{
    struct Cell {
        double r, theta, phi;
    };
    std::vector<Cell> cells;
    const int nt = 45, np = 180;
    for (int i = 0; i <= nt; ++i)
        for (int j = 0; j < np; ++j) {
            const double theta = M_PI / 2 * i / nt, phi = 2 * M_PI * j / np;
            cells.push_back(Cell{radiusAlong(p, theta, phi), theta, phi});
        }
    std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.r < b.r; });
    double best = cells.front().r;
    for (int k = 0; k < 8; ++k) {
        Cell c = cells[std::size_t(k)];
        for (double step = M_PI / nt; step > 1e-13; step /= 2)
            for (bool moved = true; moved;) {
                moved = false;
                const Cell from = c;
                for (int a = -2; a <= 2; ++a)
                    for (int b = -2; b <= 2; ++b) {
                        const double theta = from.theta + a * step / 2, phi = from.phi + b * step / 2;
                        const double r = radiusAlong(p, theta, phi);
                        if (r < c.r) {
                            c = Cell{r, theta, phi};
                            moved = true;
                        }
                    }
            }
        best = std::min(best, c.r);
    }
    return best;
}

TEST(ThinnestCylinder, ReachesTheScannedOptimum)
{
    struct Cloud {
        std::string name;
        std::vector<Vector3> points;
        double exact;  // the known radius, or 0
    };
    std::vector<Cloud> clouds;
    std::mt19937 gen(106);
    std::normal_distribution<double> g(0, 1);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int trial = 0; trial < 6; ++trial) {
        std::vector<Vector3> p;
        for (int i = 0; i < 25 + 10 * trial; ++i)
            p.emplace_back(4 * g(gen), 0.6 * g(gen), 0.4 * g(gen) + 1);
        clouds.push_back({"elongated " + std::to_string(trial), p, 0});
    }
    for (int trial = 0; trial < 3; ++trial) {
        std::vector<Vector3> p;
        for (int i = 0; i < 40; ++i)
            p.emplace_back(u(gen), u(gen), u(gen));
        clouds.push_back({"cube " + std::to_string(trial), p, 0});
    }
    {
        // Points on a tilted cylinder of radius 0.5, eight times as long as it is wide,
        // with the rims fully present: that cylinder is the thinnest.
        const Vector3 axis = Vector3(1, 2, 0.5).normalize(), e1 = axis.perpendicular(), e2 = axis % e1;
        std::vector<Vector3> p;
        for (int ring = 0; ring <= 8; ++ring)
            for (int k = 0; k < 12; ++k) {
                const double a = 2 * M_PI * (k + 0.37 * ring) / 12;
                p.push_back(Vector3(0.3, -0.2, 1) + axis * (ring - 4.0) + (e1 * std::cos(a) + e2 * std::sin(a)) * 0.5);
            }
        clouds.push_back({"on a cylinder", p, 0.5});
    }
    {
        // Flat: no solid hull to reduce the points to.
        std::vector<Vector3> p;
        for (int i = 0; i < 30; ++i)
            p.emplace_back(3 * u(gen), u(gen), 0.5);
        clouds.push_back({"flat", p, 0});
    }
    for (const Cloud& c : clouds) {
        const auto line = approximateLine(c.points.data(), unsigned(c.points.size()), NormInf);
        ASSERT_EQ(line.status, 0) << c.name;
        EXPECT_NEAR(line.value.dir.length(), 1, 1e-12) << c.name;
        double got = 0;
        for (const Vector3& q : c.points)
            got = std::max(got, (line.value.project(q) - q).length());
        const double scanned = scannedRadius(c.points);
        EXPECT_LE(got, scanned * (1 + 1e-9)) << c.name;
        if (c.exact > 0) {
            EXPECT_NEAR(got, c.exact, 1e-9) << c.name;
        }
    }
}

}  // namespace
