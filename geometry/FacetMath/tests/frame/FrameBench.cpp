// Edge table build of large closed meshes, and point rotation beside Eigen.
#include "FacetMath/Spin3.h"
#include "FacetMath/VelPolyhedron.h"

#include <Eigen/Geometry>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace vel;

namespace {

// A closed torus-like grid of n x n quads split into triangles.
VelPolyhedron gridTorus(unsigned n)
{
    // Vertex (i, j) sits at index i * n + j, with i going round the ring and j round the tube. The
    // old contents need not be kept, hence false in both resizes.
    VelPolyhedron p;
    p.resizeVertexes(n * n, false);
    for (unsigned i = 0; i < n; ++i)
        for (unsigned j = 0; j < n; ++j) {
            double a = 2 * M_PI * i / n, b = 2 * M_PI * j / n;
            p.vertexes[i * n + j] =
                Vector3((3 + std::cos(b)) * std::cos(a), (3 + std::cos(b)) * std::sin(a), std::sin(b));
        }
    p.resizeFaces(2 * n * n, false);
    unsigned f = 0;
    for (unsigned i = 0; i < n; ++i)
        for (unsigned j = 0; j < n; ++j) {
            // The remainders join the last row and column to the first, which closes the surface.
            // For n = 32, row 31 continues at row 0.
            unsigned v00 = i * n + j, v10 = ((i + 1) % n) * n + j, v01 = i * n + (j + 1) % n,
                     v11 = ((i + 1) % n) * n + (j + 1) % n;
            // The triangles share the diagonal v00-v11 and run along it in opposite directions, so
            // it pairs up as one edge with two faces.
            const unsigned t1[] = {v00, v10, v11}, t2[] = {v00, v11, v01};
            p.faces[f++].copyFrom(t1, 3);
            p.faces[f++].copyFrom(t2, 3);
        }
    return p;
}

void BM_InitEdges(benchmark::State& state)
{
    VelPolyhedron p = gridTorus(unsigned(state.range(0)));
    for (auto _ : state) {
        // The mesh is built once outside the loop; each pass builds the edge table again from the
        // same face loops.
        p.initEdges();
        benchmark::DoNotOptimize(p.edges);
    }
    // Throughput is counted in faces, 2 * n * n per pass, so the sizes can be compared.
    state.SetItemsProcessed(state.iterations() * p.nFaces);
}
BENCHMARK(BM_InitEdges)->Arg(32)->Arg(256)->Arg(1024);

void BM_Spin3Rotate(benchmark::State& state)
{
    Spin3 s(Vector3(1, 2, 3), 0.7);
    Vector3 p(0.3, -0.2, 0.9);
    for (auto _ : state) {
        // Each result is the next input, so rotations cannot overlap and the time measured is that
        // of a dependent chain.
        p = s(p);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_Spin3Rotate);

void BM_EigenQuaternionRotate(benchmark::State& state)
{
    // Eigen expects a unit axis, so the axis is normalised here; Spin3 gets it raw.
    Eigen::Quaterniond q(Eigen::AngleAxisd(0.7, Eigen::Vector3d(1, 2, 3).normalized()));
    Eigen::Vector3d p(0.3, -0.2, 0.9);
    for (auto _ : state) {
        p = q * p;
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_EigenQuaternionRotate);

}  // namespace
