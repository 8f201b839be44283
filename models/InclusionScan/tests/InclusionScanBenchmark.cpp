// Marching cubes on 256^3 volumes beside VTK's vtkFlyingEdges3D and
// vtkMarchingCubes on the same volume in the same run; the VTK cases report the
// seconds VTK itself spent. The volumes: a scan (a ball of radius 100 with a
// ball-shaped cavity of 30), a gyroid (smooth, a surface through the whole
// volume), a noisy ball as a CT scan shows one (many ambiguous cells and small
// pieces), a flat slab (cells whose samples lie exactly on the iso value) and
// the noisy ball binarised to 0 and 255, the mask the analysis itself hands
// the polygoniser. Both sides are timed up to their surface: the time to free
// it afterwards is left out, as VTK's own timing leaves it out.
// The mesh simplifier beside CGAL's own edge collapse with the same quadrics
// and the same stop, on the same surfaces: a sphere of 524288 triangles, a
// blob of 20k, a torus of 64k and a bumpy sphere of 500k.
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

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSide = 256;

enum Volume { kScan, kGyroid, kNoisyBall, kSlab, kNoisyMask, kVolumes };
const char* const kVolumeNames[kVolumes] = {"scan", "gyroid", "noisy ball", "slab", "noisy mask"};

std::uint8_t Sample(Volume volume, int x, int y, int z, std::uint32_t& random)
{
    // Zeros on the volume's sides, so that VTK's surface is closed there as the
    // polygoniser's is.
    if (x == 0 || y == 0 || z == 0 || x == kSide - 1 || y == kSide - 1 || z == kSide - 1)
        return 0;
    switch (volume) {
    case kScan: {
        const double dx = x - 128.0, dy = y - 127.5, dz = z - 128.25;
        const double r2 = dx * dx + dy * dy + dz * dz;
        const double c2 = (dx - 40) * (dx - 40) + dy * dy + dz * dz;
        return r2 <= 100.0 * 100.0 && c2 > 30.0 * 30.0 ? 180 : 15;
    }
    case kGyroid: {
        const double k = 2 * M_PI / 64;
        const double g =
            std::sin(k * x) * std::cos(k * y) + std::sin(k * y) * std::cos(k * z) + std::sin(k * z) * std::cos(k * x);
        return static_cast<std::uint8_t>(std::lround(127.5 + 80 * g));
    }
    case kNoisyBall:
    case kNoisyMask: {
        random = random * 1664525u + 1013904223u;
        const double dx = x - 128.0, dy = y - 127.5, dz = z - 128.25;
        const int base = dx * dx + dy * dy + dz * dz <= 100.0 * 100.0 ? 170 : 60;
        const int value = std::clamp(base + static_cast<int>(random >> 24) % 91 - 45, 0, 255);
        return static_cast<std::uint8_t>(volume == kNoisyMask ? (value >= 128 ? 255 : 0) : value);
    }
    default:
        // Samples at 128 exactly between 64 and 192: every vertex on a sample.
        return z < 100 ? 0 : z < 156 ? (x < 64 || x >= 192 ? 128 : 255) : 0;
    }
}

qvl::Ref<inclusionscan::CVoxelCube> MakeVolume(Volume volume)
{
    qvl::Ref<inclusionscan::CVoxelCube> cube(new inclusionscan::CVoxelCube(kSide, kSide, kSide));
    std::uint32_t random = 12345;
    for (int z = 0; z < kSide; ++z)
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                *cube->GetVoxelPtr(x, y, z) = Sample(volume, x, y, z, random);
    return cube;
}

// The volumes VTK reads, written once per run into a folder that goes with
// the run: each volume takes 16 MB.
struct VolumeFolder {
    std::string path;
    VolumeFolder()
    {
        char pattern[] = "/tmp/inclusionscan-bench-XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            path = pattern;
    }
    ~VolumeFolder()
    {
        if (!path.empty())
            std::filesystem::remove_all(path);
    }
};

const std::string& RawVolume(Volume volume)
{
    static const VolumeFolder folder;
    static std::string paths[kVolumes];
    std::string& path = paths[volume];
    if (path.empty()) {
        path = folder.path + "/volume" + std::to_string(volume) + ".raw";
        auto cube = MakeVolume(volume);
        std::ofstream out(path, std::ios::binary);
        for (int z = 0; z < kSide; ++z)
            for (int y = 0; y < kSide; ++y)
                out.write(reinterpret_cast<const char*>(cube->GetVoxelPtr(0, y, z)), kSide);
    }
    return path;
}

// The processor time of every thread of this process.
double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

void OurMarchingCubes(benchmark::State& state)
{
    const Volume volume = static_cast<Volume>(state.range(0));
    state.SetLabel(kVolumeNames[volume]);
    for (auto _ : state) {
        state.PauseTiming();
        auto cube = MakeVolume(volume);
        state.ResumeTiming();
        const double cpuBefore = ProcessSeconds();
        inclusionscan::CPolygonizer polygonizer(cube.Get());
        std::vector<MarchingCubes::Mesh> pieces;
        std::cout.setstate(std::ios::failbit);
        polygonizer.Pieces(pieces);
        std::cout.clear();
        state.counters["cpu_s"] = ProcessSeconds() - cpuBefore;
        state.PauseTiming();
        size_t triangles = 0;
        for (const auto& piece : pieces)
            triangles += piece.triangles.size() / 3;
        state.counters["triangles"] = static_cast<double>(triangles);
        state.counters["pieces"] = pieces.size();
        std::vector<MarchingCubes::Mesh>().swap(pieces);
        state.ResumeTiming();
    }
}

// VTK's filter on its own threads (one per processor), or with threads set on
// as many as the scan's arena has.
void Vtk(benchmark::State& state, const char* filter, const char* threads)
{
    const Volume volume = static_cast<Volume>(state.range(0));
    state.SetLabel(kVolumeNames[volume]);
    const std::string command = std::string(threads ? std::string("VTK_SMP_MAX_THREADS=") + threads + " " : "") +
                                INCLUSIONSCAN_PYTHON + " '" + INCLUSIONSCAN_VTK_SCRIPT + "' '" + RawVolume(volume) +
                                "' 256 256 256 128 " + filter;
    for (auto _ : state) {
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        unsigned triangles = 0;
        double seconds = 0, cpu = 0;
        if (!pipe || std::fscanf(pipe.get(), "%u %lf %lf", &triangles, &seconds, &cpu) != 3) {
            state.SkipWithError("VTK (python3-vtk9) did not run");
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["cpu_s"] = cpu;
        state.counters["triangles"] = triangles;
    }
}

constexpr double kSphereRadius = 10;
constexpr double kAccuracy = 0.02;

// A closed surface over a cube's sides, each split into n by n squares of two
// triangles (12 n^2 triangles), its lattice points pushed out from the centre
// to the radius that radius() gives for their direction.
template <class Radius>
vel::VelPolyhedron CubeSphere(int n, Radius radius)
{
    std::map<std::array<int, 3>, unsigned> index;
    std::vector<vel::Vector3> points;
    auto point = [&](std::array<int, 3> at) {
        const auto found = index.find(at);
        if (found != index.end())
            return found->second;
        vel::Vector3 d(at[0] - 0.5 * n, at[1] - 0.5 * n, at[2] - 0.5 * n);
        d.normalize(1.0);
        points.push_back(d * radius(d));
        return index[at] = static_cast<unsigned>(points.size() - 1);
    };
    std::vector<std::array<unsigned, 3>> triangles;
    for (int axis = 0; axis < 3; ++axis)
        for (int side : {0, n}) {
            const int b = (axis + 1) % 3, c = (axis + 2) % 3;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    unsigned corner[4];
                    const int steps[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                    for (int k = 0; k < 4; ++k) {
                        std::array<int, 3> at;
                        at[axis] = side;
                        at[b] = i + steps[k][0];
                        at[c] = j + steps[k][1];
                        corner[k] = point(at);
                    }
                    // Outward: counter-clockwise seen from outside the cube.
                    if (side == n) {
                        triangles.push_back({corner[0], corner[1], corner[2]});
                        triangles.push_back({corner[0], corner[2], corner[3]});
                    } else {
                        triangles.push_back({corner[0], corner[2], corner[1]});
                        triangles.push_back({corner[0], corner[3], corner[2]});
                    }
                }
        }
    return scantest::TrianglePolyhedron(points, triangles);
}

// A torus about the z axis, u by v squares of two triangles.
vel::VelPolyhedron Torus(int u, int v, double major, double minor)
{
    std::vector<vel::Vector3> points;
    for (int i = 0; i < u; ++i)
        for (int j = 0; j < v; ++j) {
            const double a = 2 * M_PI * i / u, b = 2 * M_PI * j / v;
            points.emplace_back((major + minor * std::cos(b)) * std::cos(a),
                                (major + minor * std::cos(b)) * std::sin(a), minor * std::sin(b));
        }
    std::vector<std::array<unsigned, 3>> triangles;
    for (int i = 0; i < u; ++i)
        for (int j = 0; j < v; ++j) {
            const unsigned a = i * v + j, b = ((i + 1) % u) * v + j, c = ((i + 1) % u) * v + (j + 1) % v,
                           d = i * v + (j + 1) % v;
            triangles.push_back({a, b, c});
            triangles.push_back({a, c, d});
        }
    return scantest::TrianglePolyhedron(points, triangles);
}

enum Model { kFineSphere, kBlob, kTorus, kBumpySphere, kModels };
const char* const kModelNames[kModels] = {"sphere 524k", "blob 20k", "torus 64k", "bumpy sphere 500k"};

const vel::VelPolyhedron& Model(int model)
{
    static vel::VelPolyhedron made[kModels];
    vel::VelPolyhedron& p = made[model];
    if (p.nFaces != 0)
        return p;
    switch (model) {
    case kFineSphere:
        p = scantest::Sphere(kSphereRadius, 8);
        break;
    case kBlob:
        // A few broad lumps: the collapse runs over curvatures of all kinds.
        p = CubeSphere(41, [](const vel::Vector3& d) {
            return kSphereRadius * (1 + 0.25 * std::sin(2 * d.x + 1) * std::sin(3 * d.y) + 0.15 * std::cos(4 * d.z));
        });
        break;
    case kTorus:
        p = Torus(256, 128, kSphereRadius, 3);
        break;
    default:
        // Bumps a few times the accuracy high, many collapses stopped early.
        p = CubeSphere(204, [](const vel::Vector3& d) {
            return kSphereRadius * (1 + 0.01 * std::sin(25 * d.x) * std::sin(25 * d.y) * std::sin(25 * d.z));
        });
    }
    return p;
}

void OurSimplification(benchmark::State& state)
{
    const vel::VelPolyhedron& model = Model(static_cast<int>(state.range(0)));
    state.SetLabel(kModelNames[state.range(0)]);
    for (auto _ : state) {
        state.PauseTiming();
        vel::VelPolyhedron p = model;
        std::cout.setstate(std::ios::failbit);
        state.ResumeTiming();
        inclusionscan::CVelPolyhedronSimplifier::SimplifyModel(p, kAccuracy, INCLUSIONSCAN_BIN_DIR);
        state.PauseTiming();
        std::cout.clear();
        state.counters["input"] = model.nFaces;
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
    const vel::VelPolyhedron& sphere = Model(static_cast<int>(state.range(0)));
    state.SetLabel(kModelNames[state.range(0)]);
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

BENCHMARK(OurSimplification)->DenseRange(0, kModels - 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CgalEdgeCollapse)->DenseRange(0, kModels - 1)->Unit(benchmark::kMillisecond)->UseRealTime();
// Each volume's cases side by side, ours first.
void VolumeArgs(benchmark::internal::Benchmark* b)
{
    for (int volume = 0; volume < kVolumes; ++volume)
        b->Arg(volume);
}
BENCHMARK(OurMarchingCubes)->Apply(VolumeArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Vtk, FlyingEdges3D, "flying", nullptr)
    ->Apply(VolumeArgs)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
// The scan arena's four threads.
BENCHMARK_CAPTURE(Vtk, FlyingEdges3DOnFourThreads, "flying", "4")
    ->Apply(VolumeArgs)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
// Flying edges and the numbering of its connected pieces, the output that
// matches ours, which comes split into pieces.
BENCHMARK_CAPTURE(Vtk, FlyingEdges3DWithPieces, "regions", nullptr)
    ->Apply(VolumeArgs)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(Vtk, MarchingCubes, "cubes", nullptr)
    ->Apply(VolumeArgs)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_MAIN();
