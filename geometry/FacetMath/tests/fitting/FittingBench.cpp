// Least enclosing circle and sphere of 10^5 points beside CGAL's Min_circle_2 and
// Min_sphere_d, the least rectangle of the same cloud, and the smallest sphere meeting
// random lines.
#include "FacetMath/fitting/EnclosingCircles.h"
#include "FacetMath/fitting/EnclosingPolygons.h"
#include "FacetMath/fitting/EnclosingSpheres.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Min_circle_2.h>
#include <CGAL/Min_circle_2_traits_2.h>
#include <CGAL/Min_sphere_annulus_d_traits_3.h>
#include <CGAL/Min_sphere_d.h>

#include <benchmark/benchmark.h>

#include "fitting/VertexPolytope.h"

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;

// The fixed seed gives the same points on every call with the same n, so the circle, CGAL and
// rectangle timings run over one common cloud. The spread along y is half that along x, which
// makes the cloud an elongated one.
std::vector<vel::Vector2> cloud(unsigned n)
{
    std::mt19937 gen(100000);
    std::normal_distribution<double> g(0, 1);
    std::vector<vel::Vector2> p;
    for (unsigned i = 0; i < n; ++i)
        p.emplace_back(g(gen), 0.5 * g(gen));
    return p;
}

void BM_MinCircleAroundPoints(benchmark::State& state)
{
    auto p = cloud(unsigned(state.range(0)));
    // The cloud is built before this loop, so drawing the random numbers is not timed.
    for (auto _ : state)
        benchmark::DoNotOptimize(vel::minCircleAroundPoints(p.data(), unsigned(p.size())));
}
BENCHMARK(BM_MinCircleAroundPoints)->Arg(100000);

void BM_CgalMinCircle2(benchmark::State& state)
{
    auto p = cloud(unsigned(state.range(0)));
    std::vector<K::Point_2> cp;
    // CGAL gets the same coordinates in its own point type. The conversion stays outside the timed
    // loop, so only the solving is compared.
    for (auto& q : p)
        cp.emplace_back(q.x, q.y);
    for (auto _ : state) {
        // The constructor does the solving, so the object has to be built anew in each pass. The
        // last argument asks CGAL to shuffle the points first, which keeps the expected time
        // linear whatever order they arrive in.
        CGAL::Min_circle_2<CGAL::Min_circle_2_traits_2<K>> mc(cp.begin(), cp.end(), true);
        benchmark::DoNotOptimize(mc.circle());
    }
}
BENCHMARK(BM_CgalMinCircle2)->Arg(100000);

void BM_MinRectangleAroundPoints(benchmark::State& state)
{
    auto p = cloud(unsigned(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(vel::minRectangleAroundPoints(p.data(), unsigned(p.size()), vel::Area));
}
BENCHMARK(BM_MinRectangleAroundPoints)->Arg(100000);

std::vector<vel::Vector3> cloud3(unsigned n)
{
    std::mt19937 gen(100001);
    std::normal_distribution<double> g(0, 1);
    std::vector<vel::Vector3> p;
    for (unsigned i = 0; i < n; ++i)
        p.emplace_back(g(gen), 0.5 * g(gen), 2 * g(gen));
    return p;
}

void BM_MinSphereAroundPoints(benchmark::State& state)
{
    auto p = cloud3(unsigned(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(vel::minSphereAroundPoints(p.data(), unsigned(p.size())));
}
BENCHMARK(BM_MinSphereAroundPoints)->Arg(100000);

void BM_CgalMinSphereD(benchmark::State& state)
{
    auto p = cloud3(unsigned(state.range(0)));
    std::vector<K::Point_3> cp;
    for (auto& q : p)
        cp.emplace_back(q.x, q.y, q.z);
    for (auto _ : state) {
        CGAL::Min_sphere_d<CGAL::Min_sphere_annulus_d_traits_3<K>> ms(cp.begin(), cp.end());
        // Reading the result keeps the compiler from dropping the construction above as unused
        // work.
        benchmark::DoNotOptimize(ms.squared_radius());
    }
}
BENCHMARK(BM_CgalMinSphereD)->Arg(100000);

// The smallest sphere meeting random lines (the maximum-norm nearest point to them).
void BM_MinSphereAroundLines(benchmark::State& state)
{
    std::mt19937 gen(100002);
    std::normal_distribution<double> g(0, 1);
    std::vector<vel::Line3> l;
    for (long i = 0; i < state.range(0); ++i) {
        // Three normal draws scaled to length 1 give directions spread evenly over the sphere,
        // with no preference for the axes.
        vel::Vector3 d(g(gen), g(gen), g(gen));
        d.normalize();
        l.emplace_back(d, vel::Vector3(3 * g(gen), 3 * g(gen), 3 * g(gen)));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(vel::minSphereAroundLines(l.data(), unsigned(l.size())));
}
// The three sizes show how the time grows with the number of lines.
BENCHMARK(BM_MinSphereAroundLines)->Arg(10)->Arg(1000)->Arg(100000);

// 1,000 cuts of the six-dimensional polytope by planes tangent to a ball, as the
// cutting-plane searches make them; the vertex count after the cuts is reported.
void BM_PolytopeCuts6(benchmark::State& state)
{
    std::mt19937 gen(134);
    std::normal_distribution<double> g(0, 1);
    std::vector<std::array<double, 7>> rows(1000);
    for (auto& r : rows) {
        double len = 0;
        for (int k = 0; k < 6; ++k)
            len += (r[k] = g(gen)) * r[k];
        len = std::sqrt(len);
        // With a normal n of length 1, the plane x.n = 1 touches the unit ball at the point n
        // itself.
        for (int k = 0; k < 6; ++k)
            r[k] /= len;
        r[6] = -1;  // keeps x.n < 1
    }
    size_t vertexes = 0;
    for (auto _ : state) {
        // Cutting changes the polytope, so each pass starts from a fresh one, and the time
        // includes building and shifting it.
        vel::VertexPolytope<6> P;
        P.initSimplex(14);
        // The shift by 2 takes the simplex x_k >= 0, sum <= 14 to x_k >= -2, sum <= 14 - 6 * 2 =
        // 2. The origin is then strictly inside, and since each row gives 0 - 1 < 0 there, no cut
        // can empty the polytope. It has to come before the cuts, whose planes are meant for the
        // shifted position.
        for (int id : P.order())
            for (int k = 0; k < 6; ++k)
                P.at(id).coor[k] -= 2;
        for (auto& r : rows)
            P.cut(r.data(), r[6]);
        vertexes = P.order().size();
    }
    // Each pass makes 1,000 cuts, and kIsRate divides the total by the elapsed time: 20 passes in
    // 4 seconds give 20,000 / 4 = 5,000 cuts per second.
    state.counters["cuts_per_s"] = benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["vertexes"] = double(vertexes);
}
BENCHMARK(BM_PolytopeCuts6)->Unit(benchmark::kMillisecond);

}  // namespace
