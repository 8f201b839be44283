// Marching cubes on a 256^3 scan (a ball of radius 100 with a ball-shaped
// cavity of 30) beside VTK's vtkFlyingEdges3D and vtkMarchingCubes on the same
// volume in the same run; the VTK cases report the seconds VTK itself spent.
// The mesh simplifier on a sphere of 524288 triangles beside CGAL's own edge
// collapse with the same quadrics and the same stop, on the same sphere.
#include "MeshSimplifier.h"
#include "Polygonizer.h"
#include "ScanTestSupport.h"
#include "VoxelCube.h"

#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/Surface_mesh_simplification/Policies/Edge_collapse/GarlandHeckbert_plane_policies.h>
#include <CGAL/Surface_mesh_simplification/edge_collapse.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSide = 256;

qvl::Ref<inclusionscan::CVoxelCube> Scan()
{
    qvl::Ref<inclusionscan::CVoxelCube> cube(new inclusionscan::CVoxelCube(kSide, kSide, kSide));
    for (int z = 0; z < kSide; ++z)
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const double dx = x - 128.0, dy = y - 127.5, dz = z - 128.25;
                const double r2 = dx * dx + dy * dy + dz * dz;
                const double c2 = (dx - 40) * (dx - 40) + dy * dy + dz * dz;
                *cube->GetVoxelPtr(x, y, z) = r2 <= 100.0 * 100.0 && c2 > 30.0 * 30.0 ? 180 : 15;
            }
    return cube;
}

const std::string& RawScan()
{
    static const std::string path = [] {
        char pattern[] = "/tmp/inclusionscan-bench-XXXXXX";
        const std::string folder = mkdtemp(pattern);
        const std::string file = folder + "/scan.raw";
        auto cube = Scan();
        std::ofstream out(file, std::ios::binary);
        for (int z = 0; z < kSide; ++z)
            for (int y = 0; y < kSide; ++y)
                out.write(reinterpret_cast<const char*>(cube->GetVoxelPtr(0, y, z)), kSide);
        return file;
    }();
    return path;
}

void OurMarchingCubes(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto cube = Scan();
        state.ResumeTiming();
        inclusionscan::CPolygonizer polygonizer(cube.Get());
        std::vector<MarchingCubes::Mesh> pieces;
        std::cout.setstate(std::ios::failbit);
        polygonizer.Pieces(pieces);
        std::cout.clear();
        size_t triangles = 0;
        for (const auto& piece : pieces)
            triangles += piece.triangles.size() / 3;
        state.counters["triangles"] = static_cast<double>(triangles);
    }
}

void Vtk(benchmark::State& state, const char* filter)
{
    const std::string command = std::string(INCLUSIONSCAN_PYTHON) + " '" + INCLUSIONSCAN_VTK_SCRIPT + "' '" +
                                RawScan() + "' 256 256 256 128 " + filter;
    for (auto _ : state) {
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        unsigned triangles = 0;
        double seconds = 0;
        if (!pipe || std::fscanf(pipe.get(), "%u %lf", &triangles, &seconds) != 2) {
            state.SkipWithError("VTK (python3-vtk9) did not run");
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["triangles"] = triangles;
    }
}

constexpr double kSphereRadius = 10;
constexpr double kAccuracy = 0.02;

const vel::VelPolyhedron& FineSphere()
{
    static const vel::VelPolyhedron sphere = scantest::Sphere(kSphereRadius, 8);
    return sphere;
}

void OurSimplification(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        vel::VelPolyhedron p = FineSphere();
        std::cout.setstate(std::ios::failbit);
        state.ResumeTiming();
        inclusionscan::CVelPolyhedronSimplifier::SimplifyModel(p, kAccuracy, INCLUSIONSCAN_BIN_DIR);
        state.PauseTiming();
        std::cout.clear();
        state.counters["input"] = FineSphere().nFaces;
        state.counters["triangles"] = p.nFaces;
        state.ResumeTiming();
    }
}

using Kernel = CGAL::Simple_cartesian<double>;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;

struct CostAbove {
    double limit;
    template <class Profile>
    bool operator()(const double& cost, const Profile&, std::size_t, std::size_t) const
    {
        return cost > limit;
    }
};

void CgalEdgeCollapse(benchmark::State& state)
{
    const vel::VelPolyhedron& sphere = FineSphere();
    std::vector<Kernel::Point_3> points;
    for (unsigned v = 0; v < sphere.nVertexes; ++v)
        points.emplace_back(sphere.vertexes[v].x, sphere.vertexes[v].y, sphere.vertexes[v].z);
    std::vector<std::array<std::size_t, 3>> triangles;
    for (unsigned f = 0; f < sphere.nFaces; ++f)
        triangles.push_back({sphere.faces[f].index[0], sphere.faces[f].index[1], sphere.faces[f].index[2]});
    for (auto _ : state) {
        state.PauseTiming();
        SurfaceMesh mesh;
        CGAL::Polygon_mesh_processing::polygon_soup_to_polygon_mesh(points, triangles, mesh);
        state.ResumeTiming();
        namespace SMS = CGAL::Surface_mesh_simplification;
        SMS::GarlandHeckbert_plane_policies<SurfaceMesh, Kernel> policies(mesh);
        SMS::edge_collapse(mesh, CostAbove{kAccuracy * kAccuracy},
                           CGAL::parameters::get_cost(policies.get_cost()).get_placement(policies.get_placement()));
        state.counters["input"] = sphere.nFaces;
        state.counters["triangles"] = static_cast<double>(mesh.number_of_faces());
    }
}

}  // namespace

BENCHMARK(OurSimplification)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CgalEdgeCollapse)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OurMarchingCubes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Vtk, FlyingEdges3D, "flying")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(Vtk, MarchingCubes, "cubes")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_MAIN();
