// Triangulation of faceted round stones of about 10k, 30k and 65k faces, beside
// CGAL's Polygon_mesh_processing::triangulate_faces on the same mesh.
//
// A closed solid of more than about 43,000 triangles has more than 65,535 edges,
// which the 16-bit record cannot hold, so the whole road (weld, split, planes, edges,
// loops) runs for the 10k stone only; the welding and the face splitting, whose cost
// must grow near-linearly, run for all three sizes.
#include "CgalMesh.h"
#include "PolyhedrEx.h"
#include "TestSolids.h"
#include "Triangulator3D.h"

#include <CGAL/Polygon_mesh_processing/triangulate_faces.h>
#include <benchmark/benchmark.h>

namespace {

// rings x segments with (rings - 1) * segments + 2 faces.
POLYHEDRON Stone(int faces)
{
    switch (faces) {
    case 10000:
        return geometrytest::RoundStone(101, 100);  // 10,002 faces
    case 30000:
        return geometrytest::RoundStone(174, 174);  // 30,104 faces
    default:
        return geometrytest::RoundStone(257, 255);  // 65,282 faces, 65,535 vertices
    }
}

// The stone with every vertex stored twice, the copies named by alternate faces:
// the input a mesh loader hands over before welding.
POLYHEDRON Doubled(const POLYHEDRON& stone)
{
    POLYHEDRON doubled(stone);
    if (2 * stone.vertexCount > POLYHEDRON::kMaxCount)
        return doubled;
    std::vector<VECTOR> vertices(stone.vertices, stone.vertices + stone.vertexCount);
    vertices.insert(vertices.end(), stone.vertices, stone.vertices + stone.vertexCount);
    doubled.SetVertices(vertices);
    for (int f = 1; f < doubled.faceCount; f += 2) {
        const int length = doubled.LoopLength(f);
        for (int k = 0; k < length; ++k)
            doubled.faces[f].loop[k] = static_cast<std::uint16_t>(doubled.faces[f].loop[k] + stone.vertexCount);
    }
    return doubled;
}

void BM_Weld(benchmark::State& state)
{
    const POLYHEDRON input = Doubled(Stone(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        POLYHEDRON p(input);
        benchmark::DoNotOptimize(mergeCloseVertices(p));
    }
    state.counters["vertices"] = input.vertexCount;
}

void BM_SplitFaces(benchmark::State& state)
{
    const POLYHEDRON input = Stone(static_cast<int>(state.range(0)));
    std::vector<double> coordinates;
    std::vector<int> triangles;
    std::vector<VECTOR> normals;
    for (auto _ : state)
        benchmark::DoNotOptimize(splitPolyhedronFaces(input, coordinates, triangles, &normals));
    state.counters["triangles"] = static_cast<double>(triangles.size() / 3);
}

void BM_TriangulatePolyhedron(benchmark::State& state)
{
    const POLYHEDRON input = Doubled(Stone(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        POLYHEDRON p(input);
        if (!triangulatePolyhedron(p))
            state.SkipWithError("the stone does not fit the record");
    }
}

void BM_CgalTriangulateFaces(benchmark::State& state)
{
    const geometrytest::CgalMesh source = geometrytest::ToCgalMesh(Stone(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        geometrytest::CgalMesh mesh(source);
        benchmark::DoNotOptimize(CGAL::Polygon_mesh_processing::triangulate_faces(mesh));
    }
}

}  // namespace

BENCHMARK(BM_Weld)->Arg(10000)->Arg(30000)->Arg(65000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitFaces)->Arg(10000)->Arg(30000)->Arg(65000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalTriangulateFaces)->Arg(10000)->Arg(30000)->Arg(65000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangulatePolyhedron)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
