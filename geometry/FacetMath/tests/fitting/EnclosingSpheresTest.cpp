// Smallest spheres around points and spheres and meeting lines and planes. The
// largest distance is a convex function of the centre, so a centre that no small move
// improves is the optimum; containment is checked for every defined result.
#include "FacetMath/fitting/EnclosingSolids.h"
#include "FacetMath/fitting/EnclosingSpheres.h"
#include "FacetMath/solids/ConvexHull3.h"
#include "FacetMath/solids/PolyhedronBuilders.h"
#include "FacetMath/fitting/NearestPoint.h"
#include "FacetMath/solids/Intersect3.h"
#include "fitting/VertexPolytope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <functional>
#include <random>
#include <vector>

#include <unistd.h>

using namespace vel;

namespace {

// No move of length h in 26 directions lowers f below f(c) by more than tol.
void expectLocalMinimum(const std::function<double(const Vector3&)>& f, const Vector3& c, double h, double tol)
{
    double at = f(c);
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            for (int z = -1; z <= 1; ++z) {
                if (!x && !y && !z)
                    continue;
                Vector3 d(x, y, z);
                d.normalize(h);
                EXPECT_LE(at, f(c + d) + tol);
            }
}

TEST(MinSphere, PointsSmallCases)
{
    Vector3 cube[8];
    for (int i = 0; i < 8; ++i)
        cube[i] = Vector3(i & 1 ? 3 : 1, i & 2 ? 3 : 1, i & 4 ? 3 : 1);
    auto s = minSphereAroundPoints(cube, 8);
    ASSERT_EQ(s.status, 0);
    EXPECT_NEAR(s.value.o.x, 2, 1e-12);
    EXPECT_NEAR(s.value.r, std::sqrt(3.0), 1e-12);
    Vector3 same[3] = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
    EXPECT_EQ(minSphereAroundPoints(same, 3).value.r, 0);
    EXPECT_EQ(minSphereAroundPoints(same, 0).status, DefUndefined);
    Vector3 flat[4] = {{0, 0, 0}, {4, 0, 0}, {1, 1, 0}, {2, -1, 0}};
    s = minSphereAroundPoints(flat, 4);
    ASSERT_EQ(s.status, 0);
    EXPECT_NEAR(s.value.o.x, 2, 1e-12);
    EXPECT_NEAR(s.value.o.z, 0, 1e-12);
    EXPECT_NEAR(s.value.r, 2, 1e-12);
    // Points on the sphere of the first two count as inside: it stands.
    Vector3 onIt[5] = {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, -1, 0}, {1, 0, 1}};
    s = minSphereAroundPoints(onIt, 5);
    ASSERT_EQ(s.status, 0);
    EXPECT_EQ(s.value.r, 1);
    EXPECT_EQ(s.value.o.x, 1);
    EXPECT_EQ(s.value.o.y, 0);
}

TEST(MinSphere, RandomPointsAreHeldAndOptimal)
{
    std::mt19937 gen(201);
    std::normal_distribution<double> g(0, 1);
    for (int trial = 0; trial < 30; ++trial) {
        unsigned n = 5 + 40 * trial;
        std::vector<Vector3> p;
        for (unsigned i = 0; i < n; ++i) {
            Vector3 d(g(gen), g(gen), g(gen));
            if (trial % 3 == 0)
                d.normalize();  // all on a sphere: many ties
            p.push_back(Vector3(5, -2, 1) + d);
        }
        auto s = minSphereAroundPoints(p.data(), n);
        ASSERT_EQ(s.status, 0);
        auto far = [&](const Vector3& c) {
            double m = 0;
            for (auto& q : p)
                m = std::max(m, (q - c).length());
            return m;
        };
        EXPECT_LE(far(s.value.o), s.value.r * (1 + 1e-9));
        expectLocalMinimum(far, s.value.o, 1e-5, 1e-12);
    }
}

TEST(MinSphere, Spheres)
{
    Sphere3 nested[3] = {Sphere3(Vector3(0, 0, 0), 5), Sphere3(Vector3(1, 1, 1), 1), Sphere3(Vector3(-1, 0, 2), 2)};
    auto s = minSphereAroundSpheres(nested, 3);
    ASSERT_EQ(s.status, 0);
    EXPECT_EQ(s.value.r, 5);
    Sphere3 two[2] = {Sphere3(Vector3(0, 0, 0), 1), Sphere3(Vector3(0, 6, 0), 2)};
    s = minSphereAroundSpheres(two, 2);
    ASSERT_EQ(s.status, 0);
    EXPECT_NEAR(s.value.r, 4.5, 1e-12);
    EXPECT_NEAR(s.value.o.y, 3.5, 1e-12);
    std::mt19937 gen(202);
    std::uniform_real_distribution<double> u(-5, 5), rad(0, 1.5);
    for (int trial = 0; trial < 30; ++trial) {
        std::vector<Sphere3> sp;
        for (int i = 0; i < 15; ++i)
            sp.emplace_back(Vector3(u(gen), u(gen), u(gen)), rad(gen));
        auto r = minSphereAroundSpheres(sp.data(), 15);
        if (r.status != 0)
            continue;  // refusing is allowed, a wrong sphere is not
        auto far = [&](const Vector3& c) {
            double m = 0;
            for (auto& q : sp)
                m = std::max(m, (q.o - c).length() + q.r);
            return m;
        };
        EXPECT_LE(far(r.value.o), r.value.r * (1 + 1e-9));
    }
}

TEST(MinSphere, Lines)
{
    Line3 skew[2] = {Line3(Vector3(1, 0, 0), Vector3(0, 0, 0)), Line3(Vector3(0, 1, 0), Vector3(0, 0, 2))};
    auto s = minSphereAroundLines(skew, 2);
    ASSERT_EQ(s.status, 0);
    EXPECT_NEAR(s.value.o.z, 1, 1e-12);
    EXPECT_NEAR(s.value.r, 1, 1e-12);
    EXPECT_EQ(minSphereAroundLines(skew, 1).status, DefUndefined);
    // Two lines that cross meet in a sphere of radius 0 at the crossing; two parallel
    // lines give the diameter between their points nearest the coordinate origin.
    Line3 crossing[2] = {Line3(Vector3(1, 0, 0), Vector3(0, 0, 0)), Line3(Vector3(0, 1, 0), Vector3(3, 3, 0))};
    s = minSphereAroundLines(crossing, 2);
    ASSERT_EQ(s.status, 0);
    EXPECT_EQ(s.value.r, 0);
    EXPECT_EQ(s.value.o.x, 3);
    EXPECT_EQ(s.value.o.y, 0);
    Line3 parallel[2] = {Line3(Vector3(0, 0, 1), Vector3(1, 0, 5)), Line3(Vector3(0, 0, 1), Vector3(-1, 2, -7))};
    s = minSphereAroundLines(parallel, 2);
    ASSERT_EQ(s.status, 0);
    EXPECT_NEAR(s.value.r, std::sqrt(2.0), 1e-15);
    EXPECT_EQ(s.value.o.x, 0);
    EXPECT_EQ(s.value.o.y, 1);
    EXPECT_EQ(s.value.o.z, 0);
    std::mt19937 gen(203);
    std::normal_distribution<double> g(0, 1);
    int defined = 0;
    for (int trial = 0; trial < 40; ++trial) {
        std::vector<Line3> l;
        for (int i = 0; i < 3 + trial % 8; ++i) {
            Vector3 d(g(gen), g(gen), g(gen));
            d.normalize();
            l.emplace_back(d, Vector3(3 * g(gen), 3 * g(gen), 3 * g(gen)));
        }
        auto r = minSphereAroundLines(l.data(), unsigned(l.size()));
        if (r.status != 0)
            continue;
        ++defined;
        auto far = [&](const Vector3& c) {
            double m = 0;
            for (auto& q : l)
                m = std::max(m, (q.project(c) - c).length());
            return m;
        };
        EXPECT_LE(far(r.value.o), r.value.r * (1 + 1e-9) + 1e-12);
    }
    EXPECT_GT(defined, 20);
}

// Runs a python3 script over the data file at `path` through Debian's own
// python3 (which carries python3-scipy) and reads one number a line; empty
// unless it gives `expected` numbers. The file is removed afterwards.
std::vector<double> scriptNumbers(const std::string& script, const std::string& path, size_t expected)
{
    const std::string cmd = "/usr/bin/python3 -c \"" + script + "\" " + path + " 2>/dev/null";
    std::vector<double> numbers;
    if (FILE* pipe = popen(cmd.c_str(), "r")) {
        char buf[128];
        while (std::fgets(buf, sizeof buf, pipe))
            numbers.push_back(std::atof(buf));
        pclose(pipe);
    }
    std::remove(path.c_str());
    if (numbers.size() != expected)
        numbers.clear();
    return numbers;
}

double farthestLine(const std::vector<Line3>& lines, const Vector3& c)
{
    double m = 0;
    for (auto& q : lines)
        m = std::max(m, (q.project(c) - c).length());
    return m;
}

// scipy's SLSQP minimises r subject to r^2 >= dist(c, line)^2 from three starts, each
// problem on its own; the best radius of each is printed. One file and one python
// start for all problems; empty when python3 with scipy cannot run.
std::vector<double> slsqpLineRadii(const std::vector<std::vector<Line3>>& problems)
{
    std::string path = ::testing::TempDir() + "fitting_lines_" + std::to_string(getpid()) + ".txt";
    {
        std::ofstream f(path);
        f.precision(17);
        for (size_t k = 0; k < problems.size(); ++k)
            for (auto& l : problems[k])
                f << k << ' ' << l.dir.x << ' ' << l.dir.y << ' ' << l.dir.z << ' ' << l.origin.x << ' ' << l.origin.y
                  << ' ' << l.origin.z << '\n';
    }
    return scriptNumbers(
        "import sys,numpy as np\nfrom scipy.optimize import minimize\n"
        "Q=np.loadtxt(sys.argv[1],ndmin=2)\n"
        "for k in range(int(Q[:,0].max())+1):\n"
        " P=Q[Q[:,0]==k][:,1:];D=P[:,:3];O=P[:,3:]\n"
        " def dist(x):\n"
        "  v=x-O;t=(v*D).sum(1)/(D*D).sum(1);return np.linalg.norm(v-t[:,None]*D,axis=1)\n"
        " con={'type':'ineq','fun':lambda z:z[3]**2-dist(z[:3])**2}\n"
        " best=-1\n"
        " for s in (O.mean(0),O[0],np.zeros(3)):\n"
        "  z=minimize(lambda z:z[3],np.r_[s,1.01*dist(s).max()+1e-9],constraints=[con],bounds=[(None,None)]*3+[(0,None)],"
        "method='SLSQP',options={'ftol':1e-15,'maxiter':2000}).x\n"
        "  f=dist(z[:3]).max()\n"
        "  best=f if best<0 else min(best,f)\n"
        " print(repr(best))",
        path, problems.size());
}

// Four lines on which an exchange over support lines ends with r = 7.0901, where the
// centre (0.9513, 0.1316, 2.1984) already meets every line with 5.2416.
std::vector<Line3> fourSkewLines()
{
    return {Line3(Vector3(-0.27743, -0.86304, -0.42214), Vector3(1, -1, -4)),
            Line3(Vector3(0.23265, -0.44314, -0.86574), Vector3(-3, -3, 4)),
            Line3(Vector3(-0.21426, 0.41517, 0.88416), Vector3(4, 5, 4)),
            Line3(Vector3(0.47922, 0.64125, -0.59929), Vector3(-1, -1, 3))};
}

// Six lines that send that exchange round a cycle of support sets for ever.
std::vector<Line3> cyclingLines()
{
    auto unit = [](double x, double y, double z) { return Vector3(x, y, z).normalize(); };
    return {Line3(unit(1, 3, -1), Vector3(-6, 3, -9)),  Line3(unit(5, 9, 6), Vector3(-4, -9, -4)),
            Line3(unit(4, -6, -9), Vector3(1, -3, -1)), Line3(unit(-1, -2, -1), Vector3(-6, -8, -6)),
            Line3(unit(-6, -9, 4), Vector3(-4, 0, 7)),  Line3(unit(1, -2, 4), Vector3(-2, 9, 5))};
}

// The sphere meets every line and its radius is the least largest distance, to a
// millionth: the exchange over support lines gives it, or, where that goes round for
// ever (the six cycling lines) or ends plainly larger (the four skew lines, 7.09
// where 5.24 meets them all), the least itself. No small move of the centre lowers
// the largest distance by more, and an independent minimisation agrees. Under
// L-infinity the nearest point to the lines is that centre.
TEST(MinSphere, LinesAgainstScipyMinimize)
{
    std::vector<std::vector<Line3>> problems{fourSkewLines(), cyclingLines()};
    std::mt19937 gen(207);
    std::normal_distribution<double> g(0, 1);
    for (int trial = 0; trial < 80; ++trial) {
        std::vector<Line3> l;
        for (int i = 0; i < 3 + trial % 20; ++i) {
            Vector3 d(g(gen), g(gen), g(gen));
            d.normalize();
            l.emplace_back(d, Vector3(3 * g(gen), 3 * g(gen), 3 * g(gen)) + Vector3(10, -20, 5));
        }
        if (trial % 3 == 1)  // a parallel pair
            l.emplace_back(l[0].dir, l[0].origin + Vector3(g(gen), g(gen), g(gen)));
        if (trial % 9 == 2)  // a nearly concurrent bundle
            for (auto& q : l)
                q.origin = Vector3(1, 2, 3) + q.dir * g(gen) + 0.01 * Vector3(g(gen), g(gen), g(gen));
        problems.push_back(l);
    }
    // Many lines, taken a few at a time; and many parallel lines with one across them,
    // the parallel ones farthest from the least-squares point.
    std::vector<Line3> many, across;
    for (int i = 0; i < 300; ++i) {
        Vector3 d(g(gen), g(gen), g(gen));
        d.normalize();
        many.emplace_back(d, Vector3(3 * g(gen), 3 * g(gen), 3 * g(gen)));
    }
    for (int i = 0; i < 40; ++i)
        across.emplace_back(Vector3(0, 0, 1), Vector3(5 * g(gen), 5 * g(gen), g(gen)));
    across.emplace_back(Vector3(1, 0, 0), Vector3(0, 1, 2));
    problems.push_back(many);
    problems.push_back(across);
    for (size_t k = 0; k < problems.size(); ++k) {
        const auto& l = problems[k];
        auto s = minSphereAroundLines(l.data(), unsigned(l.size()));
        ASSERT_EQ(s.status, 0) << k;
        auto far = [&](const Vector3& c) { return farthestLine(l, c); };
        EXPECT_LE(far(s.value.o), s.value.r * (1 + 1e-9) + 1e-12) << k;
        expectLocalMinimum(far, s.value.o, 1e-6, 1e-6 * (1 + s.value.r));
        auto p = nearestPoint(l.data(), unsigned(l.size()), NormInf);
        ASSERT_EQ(p.status, 0) << k;
        EXPECT_EQ(p.value.x, s.value.o.x) << k;
        EXPECT_EQ(p.value.z, s.value.o.z) << k;
    }
    EXPECT_LT(minSphereAroundLines(problems[0].data(), 4).value.r, 5.2416);
    auto ref = slsqpLineRadii(problems);
    if (ref.empty())
        GTEST_SKIP() << "python3 with scipy is not available";
    for (size_t k = 0; k < problems.size(); ++k) {
        auto s = minSphereAroundLines(problems[k].data(), unsigned(problems[k].size()));
        EXPECT_NEAR(s.value.r, ref[k], 1e-6 * (1 + ref[k])) << k;
    }
}

// Lines whose smallest sphere is degenerate: all through one point, all parallel, or
// one line given twice.
TEST(MinSphere, LinesOfDegenerateSets)
{
    const Vector3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    Vector3 diagonal(1, 1, 1);
    diagonal.normalize();
    struct Case {
        const char* label;
        std::vector<Line3> lines;
        Vector3 centre;
        double radius;
    } cases[] = {
        {"three axes through (1, 2, 3)",
         {Line3(x, Vector3(1, 2, 3)), Line3(y, Vector3(1, 2, 3)), Line3(z, Vector3(1, 2, 3)),
          Line3(diagonal, Vector3(1, 2, 3) + 4 * diagonal)},
         Vector3(1, 2, 3),
         0},
        // The centres form a line along z; the one in the plane z = 0 is taken.
        {"three parallel lines",
         {Line3(z, Vector3(0, 0, 7)), Line3(-1 * z, Vector3(4, 0, -2)), Line3(z, Vector3(2, 2, 1))},
         Vector3(2, 0, 0),
         2},
        {"a line twice and one across",
         {Line3(x, Vector3(0, 0, 0)), Line3(x, Vector3(5, 0, 0)), Line3(y, Vector3(0, 0, 6))},
         Vector3(0, 0, 3),
         3},
    };
    for (const Case& c : cases) {
        auto s = minSphereAroundLines(c.lines.data(), unsigned(c.lines.size()));
        ASSERT_EQ(s.status, 0) << c.label;
        EXPECT_NEAR(s.value.r, c.radius, 1e-9) << c.label;
        EXPECT_NEAR(farthestLine(c.lines, s.value.o), s.value.r, 1e-12) << c.label;
        EXPECT_NEAR(s.value.o.x, c.centre.x, 1e-9) << c.label;
        EXPECT_NEAR(s.value.o.y, c.centre.y, 1e-9) << c.label;
        EXPECT_NEAR(s.value.o.z, c.centre.z, 1e-9) << c.label;
    }
}

std::vector<Plane3> boxFaces(const Vector3& lo, const Vector3& hi)
{
    return {Plane3(Vector3(1, 0, 0), -hi.x), Plane3(Vector3(-1, 0, 0), lo.x), Plane3(Vector3(0, 1, 0), -hi.y),
            Plane3(Vector3(0, -1, 0), lo.y), Plane3(Vector3(0, 0, 1), -hi.z), Plane3(Vector3(0, 0, -1), lo.z)};
}

TEST(MinSphere, PlanesOfBoxesAndTetrahedra)
{
    // Faces of an axis-aligned box: no fourth face has a normal off the plane of two of
    // the first three, so there is no starting tetrahedron and the sphere is undefined.
    auto box = boxFaces(Vector3(-1, 2, 0), Vector3(5, 3, 1));
    auto s = minSphereAroundPlanes(box.data(), 6);
    EXPECT_EQ(s.status, DefUndefined);
    EXPECT_EQ(s.value.r, cUnset);
    EXPECT_EQ(nearestPoint(box.data(), 6, NormInf).status, DefUndefined);
    // One more plane in general position after the faces makes the basis: the radius is
    // then half the longest side, which that plane (through the centre) does not change.
    box.push_back(Plane3(Vector3(1, 1, 1) / std::sqrt(3.0), -(2 + 2.5 + 0.5) / std::sqrt(3.0)));
    s = minSphereAroundPlanes(box.data(), 7);
    ASSERT_EQ(s.status, 0);
    EXPECT_NEAR(s.value.r, 3, 1e-12);
    EXPECT_NEAR(s.value.o.x, 2, 1e-12);
    // Regular tetrahedron: its insphere.
    double k = 1 / std::sqrt(3.0);
    Plane3 tet[4] = {Plane3(Vector3(k, k, k), -k), Plane3(Vector3(k, -k, -k), -k), Plane3(Vector3(-k, k, -k), -k),
                     Plane3(Vector3(-k, -k, k), -k)};
    s = minSphereAroundPlanes(tet, 4);
    ASSERT_EQ(s.status, 0);
    EXPECT_NEAR(s.value.r, k, 1e-12);
    EXPECT_NEAR(s.value.o.qmod(), 0, 1e-24);
    Plane3 three[3] = {Plane3(Vector3(1, 0, 0), -1), Plane3(Vector3(0, 1, 0), -2), Plane3(Vector3(0, 0, 1), -3)};
    s = minSphereAroundPlanes(three, 3);
    ASSERT_EQ(s.status, 0);
    EXPECT_NEAR(s.value.o.z, 3, 1e-15);
    EXPECT_EQ(s.value.r, 0);
    // Two of three planes parallel: the state of their common point, which there is not.
    Plane3 twoParallel[3] = {Plane3(Vector3(1, 0, 0), -1), Plane3(Vector3(1, 0, 0), 2), Plane3(Vector3(0, 0, 1), 0)};
    s = minSphereAroundPlanes(twoParallel, 3);
    EXPECT_EQ(s.status, intersectPlanes(twoParallel[0], twoParallel[1], twoParallel[2]).status);
    EXPECT_NE(s.status, 0);
    EXPECT_EQ(s.value.r, 0);
    // The tetrahedron with every normal turned in gives the same insphere, and planes
    // that meet the start sphere already leave it as it is.
    Plane3 inward[6];
    for (int i = 0; i < 4; ++i)
        inward[i] = Plane3(-1 * tet[i].norm, -tet[i].dist);
    s = minSphereAroundPlanes(inward, 4);
    ASSERT_EQ(s.status, 0);
    EXPECT_NEAR(s.value.r, k, 1e-12);
    EXPECT_NEAR(s.value.o.qmod(), 0, 1e-24);
    const Def<Sphere3> start = s;
    inward[4] = Plane3(Vector3(0, 0, 1), -0.25);
    inward[5] = Plane3(Vector3(0.6, 0.8, 0), 0.5);
    s = minSphereAroundPlanes(inward, 6);
    ASSERT_EQ(s.status, 0);
    EXPECT_EQ(s.value.r, start.value.r);
    EXPECT_EQ(s.value.o.x, start.value.o.x);
    EXPECT_EQ(s.value.o.z, start.value.o.z);
}

// Facet planes of a round brilliant (table, crown, girdle, pavilion): the smallest
// sphere that meets every facet plane is a local minimum of the largest distance.
TEST(MinSphere, PlanesOfABrilliant)
{
    std::vector<Plane3> facets;
    facets.emplace_back(Vector3(0, 0, 1), -0.16);  // table
    for (int i = 0; i < 16; ++i) {
        double a = 2 * M_PI * i / 16;
        Vector3 side(std::cos(a), std::sin(a), 0);
        Vector3 crown = side * std::cos(0.6) + Vector3(0, 0, std::sin(0.6));
        Vector3 pavilion = side * std::cos(0.71) - Vector3(0, 0, std::sin(0.71));
        facets.emplace_back(crown, -0.52);
        facets.emplace_back(side, -0.5);
        facets.emplace_back(pavilion, -0.33);
    }
    auto s = minSphereAroundPlanes(facets.data(), unsigned(facets.size()));
    ASSERT_EQ(s.status, 0);
    auto far = [&](const Vector3& c) {
        double m = 0;
        for (auto& p : facets)
            m = std::max(m, std::fabs(p.value(c)));
        return m;
    };
    EXPECT_NEAR(far(s.value.o), s.value.r, 1e-12);
    expectLocalMinimum(far, s.value.o, 1e-6, 1e-13);
    std::mt19937 gen(205);
    std::normal_distribution<double> g(0, 1);
    for (int trial = 0; trial < 30; ++trial) {
        std::vector<Plane3> pl;
        for (int i = 0; i < 6 + trial; ++i) {
            Vector3 n(g(gen), g(gen), g(gen));
            n.normalize();
            pl.emplace_back(n, g(gen));
        }
        auto r = minSphereAroundPlanes(pl.data(), unsigned(pl.size()));
        ASSERT_EQ(r.status, 0);
        auto f = [&](const Vector3& c) {
            double m = 0;
            for (auto& p : pl)
                m = std::max(m, std::fabs(p.value(c)));
            return m;
        };
        EXPECT_NEAR(f(r.value.o), r.value.r, 1e-12);
        expectLocalMinimum(f, r.value.o, 1e-6, 1e-13);
    }
}

// scipy's linprog solves min r subject to -r <= n.c + d <= r; the radii must agree.
// All problems go through one file (one python start), the command line is fixed;
// Debian's own python3 carries python3-scipy. Empty when it cannot run.
std::vector<double> linprogRadii(const std::vector<std::vector<Plane3>>& problems)
{
    std::string path = ::testing::TempDir() + "fitting_planes_" + std::to_string(getpid()) + ".txt";
    {
        std::ofstream f(path);
        f.precision(17);
        for (size_t k = 0; k < problems.size(); ++k)
            for (auto& p : problems[k])
                f << k << ' ' << p.norm.x << ' ' << p.norm.y << ' ' << p.norm.z << ' ' << p.dist << '\n';
    }
    return scriptNumbers(
        "import sys,numpy as np\nfrom scipy.optimize import linprog\n"
        "Q=np.loadtxt(sys.argv[1],ndmin=2)\n"
        "for k in range(int(Q[:,0].max())+1):\n"
        " P=Q[Q[:,0]==k][:,1:];N=P[:,:3];d=P[:,3];o=-np.ones((len(P),1))\n"
        " A=np.vstack([np.hstack([N,o]),np.hstack([-N,o])]);b=np.concatenate([-d,d])\n"
        " r=linprog([0,0,0,1],A_ub=A,b_ub=b,bounds=[(None,None)]*4,method='highs')\n"
        " print(repr(r.x[3]) if r.status==0 else -1)",
        path, problems.size());
}

TEST(MinSphere, PlanesAgainstScipyLinprog)
{
    std::mt19937 gen(206);
    std::normal_distribution<double> g(0, 1);
    std::vector<std::vector<Plane3>> problems;
    for (int trial = 0; trial < 12; ++trial) {
        std::vector<Plane3> pl;
        if (trial % 4 == 0)
            pl = boxFaces(Vector3(-1, 0, 0), Vector3(1, 2, 5));
        for (int i = 0; i < 5 + 7 * trial; ++i) {
            Vector3 n(g(gen), g(gen), g(gen));
            n.normalize();
            pl.emplace_back(n, g(gen));
        }
        problems.push_back(pl);
    }
    auto ref = linprogRadii(problems);
    if (ref.empty())
        GTEST_SKIP() << "python3 with scipy is not available";
    for (size_t k = 0; k < problems.size(); ++k) {
        auto s = minSphereAroundPlanes(problems[k].data(), unsigned(problems[k].size()));
        ASSERT_EQ(s.status, 0) << k;
        EXPECT_NEAR(s.value.r, ref[k], 1e-6 * (1 + ref[k])) << k;
    }
}

// Points on a turned ellipsoid: the least-volume ellipsoid is that ellipsoid.
TEST(MinEllipsoid, PointsOnAnEllipsoid)
{
    std::mt19937 gen(202);
    std::normal_distribution<double> g(0, 1);
    Spin3 turn(Vector3(1, 2, 3), 0.7);
    std::vector<Vector3> p;
    for (int i = 0; i < 400; ++i) {
        Vector3 d(g(gen), g(gen), g(gen));
        d.normalize();
        p.push_back(turn(Vector3(3 * d.x, 2 * d.y, d.z)) + Vector3(5, -1, 2));
    }
    auto e = minEllipsoidAroundPoints(p.data(), 400, Volume);
    ASSERT_EQ(e.status, 0);
    double ax[3] = {e.value.a, e.value.b, e.value.c};
    std::sort(ax, ax + 3);
    EXPECT_NEAR(ax[0], 1, 2e-2);
    EXPECT_NEAR(ax[1], 2, 4e-2);
    EXPECT_NEAR(ax[2], 3, 6e-2);
    EXPECT_NEAR(e.value.o.x, 5, 2e-2);
    // Every point inside within the search's tolerance.
    Spin3 inv = ~e.value.spin;
    for (auto& q : p) {
        Vector3 l = inv(q - e.value.o);
        double f = std::pow(l.x / e.value.a, 2) + std::pow(l.y / e.value.b, 2) + std::pow(l.z / e.value.c, 2);
        EXPECT_LE(f, 1.0002);
    }
    EXPECT_EQ(minEllipsoidAroundPoints(p.data(), 400, Area).status, DefNotOffered);
    EXPECT_EQ(minEllipsoidAroundPoints(p.data(), 0, Volume).status, DefUndefined);
    std::vector<Vector3> same(3, Vector3(1, 2, 3));
    EXPECT_EQ(minEllipsoidAroundPoints(same.data(), 1, Volume).status, DefUndefined);
    EXPECT_EQ(minEllipsoidAroundPoints(same.data(), 3, Volume).status, DefUndefined);
}

// The corners of the cube [-1, 1]^3: every corner within the search's 1.0001 of the
// unit ball under the map, here the sphere of radius sqrt(3) about the origin.
TEST(MinEllipsoid, CornersOfACube)
{
    std::vector<Vector3> corners;
    for (int i = 0; i < 8; ++i)
        corners.emplace_back(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
    auto e = minEllipsoidAroundPoints(corners.data(), 8, Volume);
    ASSERT_EQ(e.status, 0);
    const Spin3 inv = ~e.value.spin;
    for (const Vector3& x : corners) {
        const Vector3 l = inv(x - e.value.o);
        EXPECT_LT(std::pow(l.x / e.value.a, 2) + std::pow(l.y / e.value.b, 2) + std::pow(l.z / e.value.c, 2), 1.0001);
    }
    for (double axis : {e.value.a, e.value.b, e.value.c})
        EXPECT_NEAR(axis, std::sqrt(3.0), 1e-2);
}

TEST(MinBox, AroundConvexSolids)
{
    // A turned box is its own smallest box, by volume and by surface.
    VelPolyhedron box;
    makeParallelepiped(box, 3, 2, 1);
    Spin3 turn(Vector3(1, -2, 0.5), 0.9);
    for (unsigned i = 0; i < box.nVertexes; ++i)
        box.vertexes[i] = turn(box.vertexes[i]);
    box.calcPlanes();
    for (FigureProperty f : {Volume, Area}) {
        auto b = minParallelepipedAroundConvexPolyhedron(box, f);
        ASSERT_EQ(b.status, 0);
        EXPECT_NEAR(b.value.a * b.value.b * b.value.c, 6, 1e-9);
        EXPECT_NEAR(b.value.o.qmod(), 0, 1e-18);
    }
    EXPECT_EQ(minParallelepipedAroundConvexPolyhedron(box, Perimeter).status, DefNotOffered);
    // The cube of side 2 about the origin, by either measure; three faces are too few.
    VelPolyhedron cube;
    makeParallelepiped(cube, 1, 1, 1);
    for (FigureProperty f : {Volume, Area}) {
        auto b = minParallelepipedAroundConvexPolyhedron(cube, f);
        ASSERT_EQ(b.status, 0);
        EXPECT_NEAR(b.value.a, 1, 1e-12);
        EXPECT_NEAR(b.value.b, 1, 1e-12);
        EXPECT_NEAR(b.value.c, 1, 1e-12);
    }
    VelPolyhedron threeFaces = cube;
    threeFaces.nFaces = 3;
    EXPECT_EQ(minParallelepipedAroundConvexPolyhedron(threeFaces, Volume).status, DefUndefined);
    threeFaces.nFaces = cube.nFaces;
    // Random hull: every vertex inside, and no larger than the axis-parallel box.
    std::mt19937 gen(2022);
    std::normal_distribution<double> g(0, 1);
    std::vector<Vector3> p;
    for (int i = 0; i < 80; ++i)
        p.emplace_back(3 * g(gen), g(gen), 0.5 * g(gen));
    VelPolyhedron hull;
    convexHull(p.data(), 80, hull);
    auto b = minParallelepipedAroundConvexPolyhedron(hull, Volume);
    ASSERT_EQ(b.status, 0);
    Spin3 inv = ~b.value.spin;
    Vector3 lo(cUnset, cUnset, cUnset), hi(-cUnset, -cUnset, -cUnset);
    for (unsigned i = 0; i < hull.nVertexes; ++i) {
        Vector3 l = inv(hull.vertexes[i] - b.value.o);
        EXPECT_LE(std::fabs(l.x), b.value.a + 1e-9);
        EXPECT_LE(std::fabs(l.y), b.value.b + 1e-9);
        EXPECT_LE(std::fabs(l.z), b.value.c + 1e-9);
        const Vector3& x = hull.vertexes[i];
        lo = Vector3(std::min(lo.x, x.x), std::min(lo.y, x.y), std::min(lo.z, x.z));
        hi = Vector3(std::max(hi.x, x.x), std::max(hi.y, x.y), std::max(hi.z, x.z));
    }
    EXPECT_LE(8 * b.value.a * b.value.b * b.value.c, (hi.x - lo.x) * (hi.y - lo.y) * (hi.z - lo.z) + 1e-9);
}

TEST(MinCylinder, AroundPoints)
{
    std::vector<Vector3> p;
    for (int i = 0; i <= 10; ++i)
        for (int k = 0; k < 12; ++k)
            p.emplace_back(2 * std::cos(k * M_PI / 6) + 1, 2 * std::sin(k * M_PI / 6), i * 0.5 - 1);
    auto c = minCylinderAroundPoints(p.data(), unsigned(p.size()));
    ASSERT_EQ(c.status, 0);
    EXPECT_NEAR(c.value.r, 2, 1e-6);
    EXPECT_NEAR(c.value.h, 2.5, 1e-6);
    EXPECT_NEAR(c.value.o.x, 1, 1e-6);
    EXPECT_NEAR(c.value.o.z, 1.5, 1e-6);
    // Two circles of radius 3 about the z axis at heights 0 and 10.
    p.clear();
    for (int k = 0; k < 12; ++k)
        for (double z : {0.0, 10.0})
            p.emplace_back(3 * std::cos(k * M_PI / 6), 3 * std::sin(k * M_PI / 6), z);
    c = minCylinderAroundPoints(p.data(), unsigned(p.size()));
    ASSERT_EQ(c.status, 0);
    EXPECT_NEAR(c.value.r, 3, 1e-9);
    EXPECT_NEAR(c.value.h, 5, 1e-9);
    EXPECT_NEAR(c.value.o.length(), 5, 1e-9);
    EXPECT_NEAR(c.value.o.z, 5, 1e-9);
    // One point: radius and half-length 0, centred on it, not turned.
    const Vector3 one(1, -2, 5);
    c = minCylinderAroundPoints(&one, 1);
    ASSERT_EQ(c.status, 0);
    EXPECT_EQ(c.value.r, 0);
    EXPECT_EQ(c.value.h, 0);
    EXPECT_EQ(c.value.o.x, 1);
    EXPECT_EQ(c.value.o.y, -2);
    EXPECT_EQ(c.value.o.z, 5);
    EXPECT_EQ(c.value.spin.w, 1);
    EXPECT_EQ(c.value.spin.x, 0);
    EXPECT_EQ(c.value.spin.y, 0);
    EXPECT_EQ(c.value.spin.z, 0);
}

// The polytope of nine parameters of the ellipsoid search: its simplex and one cut.
TEST(VertexPolytope, NineParametersOfTheEllipsoidSearch)
{
    VertexPolytope<9, true> P;
    P.initSimplex(10000);
    ASSERT_EQ(P.order().size(), 10u);
    EXPECT_EQ(P.nextFace(), 10u);
    const auto& origin = P.at(P.order().back());
    for (unsigned k = 0; k < 9; ++k) {
        EXPECT_EQ(origin.face[k], k);
        EXPECT_EQ(origin.coor[k], 0);
        EXPECT_EQ(origin.nb[k], P.order()[k]);
    }
    // The simplex of size 1 cut by p0 - 0.5: the nine vertexes other than e0 stay in
    // their order, followed by one new vertex on each edge from e0, in the order of
    // those edges, each at p0 = 0.5 and on the new face 10.
    P.initSimplex(1);
    const std::vector<int> before = P.order();
    const double row[9] = {1, 0, 0, 0, 0, 0, 0, 0, 0};
    P.cut(row, -0.5);
    ASSERT_EQ(P.order().size(), 18u);
    EXPECT_EQ(P.nextFace(), 11u);
    for (unsigned i = 0; i < 9; ++i)
        EXPECT_EQ(P.order()[i], before[i + 1]);
    for (unsigned i = 9; i < 18; ++i) {
        const auto& v = P.at(P.order()[i]);
        EXPECT_EQ(v.coor[0], 0.5);
        EXPECT_EQ(v.face[8], 10u);
        EXPECT_EQ(v.nb[8], before[i - 8]);
    }
}

}  // namespace
