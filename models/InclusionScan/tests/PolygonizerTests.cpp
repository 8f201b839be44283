// The voxel cube and the marching cubes polygoniser on cubes made here: a
// single voxel, balls, two blobs; the ball also against VTK's marching cubes.
#include "CubeCases.h"
#include "MarchingCubes.h"
#include "Polygonizer.h"
#include "ScratchFolder.h"
#include "ScanFixtures.h"
#include "VoxelCube.h"

#include <FacetMath/Edge.h>

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <regex>
#include <set>
#include <tuple>
#include <string>
#include <vector>

namespace {

using inclusionscan::CPolygonizer;
using inclusionscan::CVoxelCube;
using scanfixtures::Cube;

// Sets to 255 every voxel whose centre lies within radius of the centre.
void AddBall(CVoxelCube& cube, double cx, double cy, double cz, double radius)
{
    const int n[3] = {static_cast<int>(cube.GetVoxelsCount(0)), static_cast<int>(cube.GetVoxelsCount(1)),
                      static_cast<int>(cube.GetVoxelsCount(2))};
    for (int z = 0; z < n[2]; ++z)
        for (int y = 0; y < n[1]; ++y)
            for (int x = 0; x < n[0]; ++x) {
                const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, dz = z + 0.5 - cz;
                if (dx * dx + dy * dy + dz * dz <= radius * radius)
                    *cube.GetVoxelPtr(x, y, z) = 255;
            }
}

// Every edge of the polyhedron lies in exactly two faces.
bool Closed(const vel::VelPolyhedron& p)
{
    if (p.nEdges * 2 != p.nFaces * 3)
        return false;
    for (unsigned e = 0; e < p.nEdges; ++e)
        if (p.edges[e].face0 == vel::cNoIndex || p.edges[e].face1 == vel::cNoIndex)
            return false;
    return true;
}

std::string Captured(const std::function<void()>& run)
{
    ::testing::internal::CaptureStdout();
    run();
    return ::testing::internal::GetCapturedStdout();
}

TEST(VoxelCube, ReportsItsFailuresAndPadsWithZeros)
{
    auto cube = Cube(3, 2, 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            *cube->GetVoxelPtr(x, y, 0) = static_cast<std::uint8_t>(1 + x + 3 * y);
    EXPECT_EQ(3u, cube->GetVoxelsCount(0));
    EXPECT_EQ(1u, cube->GetVoxelsCount(2));
    std::string printed = Captured([&] { EXPECT_THROW(cube->GetVoxelsCount(3), std::runtime_error); });
    EXPECT_NE(printed.find("CVoxelCube::GetVoxelsCount(size_t) - wrong dimension"), std::string::npos);
    printed = Captured([&] { EXPECT_THROW(cube->GetCubeLayer(1, nullptr, 3), std::runtime_error); });
    EXPECT_NE(printed.find("slice number is out of range"), std::string::npos);

    // A wider stride leaves the bytes between rows alone.
    std::vector<std::uint8_t> rows(8, 99);
    ASSERT_TRUE(cube->GetCubeLayer(0, rows.data(), 5));
    EXPECT_EQ((std::vector<std::uint8_t>{1, 2, 3, 99, 99, 4, 5, 6}), rows);

    qvl::Ref<CVoxelCube> copy(new CVoxelCube(static_cast<InclusionScan::IVoxelCube&>(*cube)));
    copy->AddPadding(1);
    ASSERT_EQ(5u, copy->GetVoxelsCount(0));
    ASSERT_EQ(4u, copy->GetVoxelsCount(1));
    ASSERT_EQ(3u, copy->GetVoxelsCount(2));
    int sum[3] = {0, 0, 0};
    for (int z = 0; z < 3; ++z)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                sum[z] += *copy->GetVoxelPtr(x, y, z);
    EXPECT_EQ(0, sum[0]);
    EXPECT_EQ(21, sum[1]);
    EXPECT_EQ(0, sum[2]);
    EXPECT_EQ(6, *copy->GetVoxelPtr(3, 2, 1));
    copy->Clear();
    EXPECT_EQ(0u, copy->GetVoxelsCount(2));
    double basis[16] = {};
    EXPECT_TRUE(copy->GetVoxelCubeBasis(basis));
    EXPECT_EQ(1.0, basis[15]);

    // No padding keeps the cube as it is; a copy of a cube without slices has
    // none, and the source's basis.
    cube->AddPadding(0);
    EXPECT_EQ(3u, cube->GetVoxelsCount(0));
    EXPECT_EQ(2u, cube->GetVoxelsCount(1));
    EXPECT_EQ(1u, cube->GetVoxelsCount(2));
    EXPECT_EQ(6, *cube->GetVoxelPtr(2, 1, 0));
    const double scaled[16] = {2, 0, 0, 1, 0, 2, 0, 2, 0, 0, 2, 3, 0, 0, 0, 1};
    qvl::Ref<CVoxelCube> none(new CVoxelCube(3, 2, 0, scaled));
    qvl::Ref<CVoxelCube> noneCopy(new CVoxelCube(static_cast<InclusionScan::IVoxelCube&>(*none)));
    EXPECT_EQ(0u, noneCopy->GetVoxelsCount(2));
    EXPECT_TRUE(noneCopy->GetVoxelCubeBasis(basis));
    EXPECT_TRUE(std::equal(basis, basis + 16, scaled));
}

TEST(Polygonizer, SliceRangeIsClampedOrRefused)
{
    struct Case {
        unsigned first, last;
        bool ok;
        unsigned from, to;
    };
    for (const Case& c :
         {Case{5, 2, false, 0, 9}, Case{2, 100, true, 2, 9}, Case{2, ~0u, true, 2, 9}, Case{10, 12, false, 0, 9}}) {
        auto cube = Cube(4, 4, 10);
        *cube->GetVoxelPtr(1, 1, 0) = 255;
        CPolygonizer polygonizer(cube.Get());
        const std::string printed =
            Captured([&] { EXPECT_EQ(c.ok, polygonizer.SetSliceRange(c.first, c.last)) << c.first << " " << c.last; });
        // A refused range says so with the polygoniser's own source.
        EXPECT_EQ(c.ok ? std::string::npos : 0u, printed.find("QVL_RETURN_FALSE_IF: [Polygonizer.cpp:")) << printed;
        // The voxel in slice 0 counts only while slice 0 is in the range.
        std::vector<MarchingCubes::Mesh> pieces;
        Captured([&] { ASSERT_TRUE(polygonizer.Pieces(pieces)); });
        EXPECT_EQ(c.from == 0 ? 1u : 0u, pieces.size()) << c.first << " " << c.last;
    }
}

TEST(Polygonizer, OneVoxelIsAnOctahedronAroundItsCentre)
{
    auto cube = Cube(5, 5, 5);
    *cube->GetVoxelPtr(2, 2, 2) = 255;
    CPolygonizer polygonizer(cube.Get());
    vel::VelPolyhedron result;
    // The split into pieces times its steps on standard output, like every
    // other line of the analysis.
    const std::string printed = Captured([&] { ASSERT_TRUE(polygonizer.Polygonize(result)); });
    EXPECT_TRUE(std::regex_match(
        printed, std::regex("Bones\nFacet loop\nIncident \\d+\nStart cycle\\d+\nSaving\\d+\nSaving\\d+\n")))
        << printed;
    ASSERT_EQ(6u, result.nVertexes);
    EXPECT_EQ(8u, result.nFaces);
    EXPECT_TRUE(Closed(result));
    EXPECT_GT(result.volume(), 0);
    for (unsigned v = 0; v < 6; ++v) {
        const vel::Vector3& p = result.vertexes[v];
        const double offsets[3] = {std::fabs(p.x - 2.5), std::fabs(p.y - 2.5), std::fabs(p.z - 2.5)};
        EXPECT_NEAR(127.0 / 255.0, *std::max_element(offsets, offsets + 3), 1e-6);
    }
    // The cube handed in is emptied; its basis stays.
    EXPECT_EQ(0u, cube->GetVoxelsCount(2));
}

// A voxel exactly at the iso value is inside, and every edge from it has its
// vertex at its centre: those vertices are one in the result.
TEST(Polygonizer, MergesTheVerticesThatMeetAtASampleOnTheIsoValue)
{
    auto cube = Cube(5, 5, 5);
    *cube->GetVoxelPtr(2, 2, 2) = 128;
    CPolygonizer polygonizer(cube.Get());
    std::vector<MarchingCubes::Mesh> pieces;
    Captured([&] { ASSERT_TRUE(polygonizer.Pieces(pieces)); });
    ASSERT_EQ(1u, pieces.size());
    EXPECT_EQ(6u * 3, pieces[0].vertices.size());

    cube = Cube(5, 5, 5);
    *cube->GetVoxelPtr(2, 2, 2) = 128;
    CPolygonizer merging(cube.Get());
    vel::VelPolyhedron result;
    Captured([&] { ASSERT_TRUE(merging.Polygonize(result)); });
    ASSERT_EQ(1u, result.nVertexes);
    EXPECT_EQ(8u, result.nFaces);
    EXPECT_EQ(2.5, result.vertexes[0].x);
    EXPECT_EQ(2.5, result.vertexes[0].y);
    EXPECT_EQ(2.5, result.vertexes[0].z);
}

// A cancel that the bar reports only once the triangles are made still ends
// the run before the split into pieces: no pieces, success, no split lines.
TEST(Polygonizer, CancelBeforeTheSplitGivesAnEmptyResult)
{
    auto cube = Cube(12, 12, 12);
    AddBall(*cube, 6, 6, 6, 4);
    std::vector<int> shown;
    CPolygonizer polygonizer(cube.Get(), [&](int percent) {
        if (percent == MarchingCubes::kOnlyAskCancelled)
            return true;
        shown.push_back(percent);
        return false;
    });
    vel::VelPolyhedron result;
    const std::string printed = Captured([&] { ASSERT_TRUE(polygonizer.Polygonize(result)); });
    EXPECT_EQ(0u, result.nVertexes);
    EXPECT_EQ(0u, result.nFaces);
    EXPECT_EQ(std::string::npos, printed.find("Bones")) << printed;
    EXPECT_TRUE(std::find(shown.begin(), shown.end(), 100) == shown.end());
}

TEST(Polygonizer, KeepsTheLargerOfTwoBlobsInModelUnits)
{
    const double basis[16] = {0.5, 0, 0, 10, 0, 0.5, 0, 20, 0, 0, 0.5, 30, 0, 0, 0, 1};
    qvl::Ref<CVoxelCube> cube(new CVoxelCube(40, 40, 40, basis));
    AddBall(*cube, 10, 10, 10, 4);
    AddBall(*cube, 27, 27, 27, 8);
    CPolygonizer polygonizer(cube.Get());
    vel::VelPolyhedron result;
    Captured([&] { ASSERT_TRUE(polygonizer.Polygonize(result)); });
    ASSERT_TRUE(Closed(result));
    const double expected = 4.0 / 3.0 * M_PI * std::pow(8 * 0.5, 3);
    EXPECT_NEAR(expected, result.volume(), expected * 0.05);
    vel::Vector3 centre(0, 0, 0);
    for (unsigned v = 0; v < result.nVertexes; ++v)
        centre = centre + result.vertexes[v];
    centre = centre * (1.0 / result.nVertexes);
    EXPECT_NEAR(10 + 27 * 0.5, centre.x, 0.1);
    EXPECT_NEAR(30 + 27 * 0.5, centre.z, 0.1);
}

// The triangles of all pieces, each as its three corners, sorted: what stays
// when the numbering of pieces and triangles is set aside.
std::vector<std::vector<float>> SortedTriangles(const std::vector<MarchingCubes::Mesh>& pieces)
{
    std::vector<std::vector<float>> all;
    for (const auto& piece : pieces)
        for (size_t t = 0; t < piece.triangles.size(); t += 3) {
            std::vector<float> corners;
            for (int k = 0; k < 3; ++k)
                for (int d = 0; d < 3; ++d)
                    corners.push_back(piece.vertices[piece.triangles[t + k] * 3 + d]);
            all.push_back(corners);
        }
    std::sort(all.begin(), all.end());
    return all;
}

std::vector<MarchingCubes::Mesh> BallPieces(int threads)
{
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
    auto cube = Cube(48, 48, 48);
    AddBall(*cube, 15, 16, 17, 9);
    AddBall(*cube, 33, 31, 30, 10);
    CPolygonizer polygonizer(cube.Get());
    std::vector<MarchingCubes::Mesh> pieces;
    Captured([&] { EXPECT_TRUE(polygonizer.Pieces(pieces)); });
    return pieces;
}

TEST(Polygonizer, GivesTheSameSurfaceOnOneThreadAsOnEight)
{
    const auto one = BallPieces(1);
    const auto eight = BallPieces(8);
    EXPECT_EQ(2u, one.size());
    EXPECT_EQ(SortedTriangles(one), SortedTriangles(eight));
}

TEST(Polygonizer, BallOfRadiusTwentyIsClosedAndMatchesVtk)
{
    const int n = 64;
    auto cube = Cube(n, n, n);
    AddBall(*cube, 32, 31.5, 32.25, 20);
    qvltest::ScratchFolder scratch;
    const std::string raw = (scratch / "ball.raw").string();
    {
        std::ofstream file(raw, std::ios::binary);
        for (int z = 0; z < n; ++z)
            for (int y = 0; y < n; ++y)
                file.write(reinterpret_cast<const char*>(cube->GetVoxelPtr(0, y, z)), n);
    }
    CPolygonizer polygonizer(cube.Get());
    vel::VelPolyhedron result;
    Captured([&] { ASSERT_TRUE(polygonizer.Polygonize(result)); });
    EXPECT_TRUE(Closed(result));
    const double expected = 4.0 / 3.0 * M_PI * 20 * 20 * 20;
    EXPECT_NEAR(expected, result.volume(), expected * 0.02);

    const std::string command = std::string(std::getenv("INCLUSIONSCAN_PYTHON")) + " '" +
                                std::string(std::getenv("QVL_TEST_DATA")) + "/vtk_marching_cubes.py' '" + raw +
                                "' 64 64 64 128";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    unsigned vtkTriangles = 0;
    double seconds = 0;
    ASSERT_EQ(2, std::fscanf(pipe.get(), "%u %lf", &vtkTriangles, &seconds));
    EXPECT_EQ(vtkTriangles, result.nFaces);
}

// Closed and a 2-manifold: every side of a triangle lies in exactly two
// triangles, which pass it in opposite directions.
void ExpectTwoManifold(const MarchingCubes::Mesh& piece, const std::string& name)
{
    std::map<std::pair<int, int>, int> sides;
    for (size_t t = 0; t < piece.triangles.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            const int a = piece.triangles[t + k], b = piece.triangles[t + (k + 1) % 3];
            ++sides[{a, b}];
        }
    size_t wrong = 0;
    for (const auto& side : sides)
        if (side.second != 1 || sides.count({side.first.second, side.first.first}) != 1)
            ++wrong;
    EXPECT_EQ(0u, wrong) << name << ": sides not shared by exactly two triangles in opposite directions";
}

// Voxels of 0 or 255 drawn at random: every marching cubes case, faces with two
// diagonal corners set, and many small pieces, some touching the slice range.
std::vector<MarchingCubes::Mesh> NoisePieces(int x, int y, int z, int percent, unsigned first, unsigned last,
                                             int threads)
{
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
    auto cube = Cube(x, y, z);
    std::mt19937 random(static_cast<unsigned>(x * 10007 + y * 101 + z + percent));
    for (int k = 0; k < z; ++k)
        for (int j = 0; j < y; ++j)
            for (int i = 0; i < x; ++i)
                *cube->GetVoxelPtr(i, j, k) = static_cast<int>(random() % 100) < percent ? 255 : 0;
    CPolygonizer polygonizer(cube.Get());
    std::vector<MarchingCubes::Mesh> pieces;
    Captured([&] {
        EXPECT_TRUE(polygonizer.SetSliceRange(first, last));
        EXPECT_TRUE(polygonizer.Pieces(pieces));
    });
    return pieces;
}

TEST(Polygonizer, NoiseGivesClosedSeparatePiecesInEdgeOrderOnAnyThreadCount)
{
    struct Case {
        int x, y, z, percent;
        unsigned first, last;
    };
    for (const Case& c : {Case{23, 17, 13, 50, 0, ~0u}, Case{9, 31, 40, 20, 3, 35}, Case{40, 5, 7, 70, 2, 2},
                          Case{2, 2, 2, 50, 0, 1}, Case{64, 48, 20, 35, 0, ~0u}}) {
        const std::string name = std::to_string(c.x) + "x" + std::to_string(c.y) + "x" + std::to_string(c.z) + " " +
                                 std::to_string(c.percent) + "%";
        const auto one = NoisePieces(c.x, c.y, c.z, c.percent, c.first, c.last, 1);
        const auto eight = NoisePieces(c.x, c.y, c.z, c.percent, c.first, c.last, 8);
        // The same pieces, vertices and triangles in the same order.
        ASSERT_EQ(one.size(), eight.size()) << name;
        for (size_t p = 0; p < one.size(); ++p) {
            EXPECT_EQ(one[p].vertices, eight[p].vertices) << name << " piece " << p;
            EXPECT_EQ(one[p].triangles, eight[p].triangles) << name << " piece " << p;
        }
        std::set<std::vector<float>> seen;
        for (size_t p = 0; p < one.size(); ++p) {
            const MarchingCubes::Mesh& piece = one[p];
            // Each vertex lies on one grid edge, half a voxel off the grid
            // along the other two axes; a piece lists them in the order of
            // their edges: lower sample by x, y, z, then the edge's axis.
            std::tuple<int, int, int, int> previous(-2, -2, -2, -1);
            for (size_t v = 0; v < piece.vertices.size(); v += 3) {
                int lower[3], axis = -1;
                for (int d = 0; d < 3; ++d) {
                    const double off = piece.vertices[v + d] - 0.5;
                    lower[d] = static_cast<int>(std::floor(off));
                    if (off != lower[d]) {
                        EXPECT_EQ(-1, axis) << name << " vertex " << v / 3 << " is off the grid twice";
                        axis = d;
                    }
                }
                ASSERT_NE(-1, axis) << name << " vertex " << v / 3 << " on a sample";
                const std::tuple<int, int, int, int> edge(lower[0], lower[1], lower[2], axis);
                EXPECT_LT(previous, edge) << name << " piece " << p << " vertex " << v / 3;
                previous = edge;
                // No vertex is shared between pieces.
                EXPECT_TRUE(seen.insert({piece.vertices.begin() + v, piece.vertices.begin() + v + 3}).second)
                    << name << " piece " << p;
            }
            ExpectTwoManifold(piece, name + " piece " + std::to_string(p));
        }
    }
}

}  // namespace

namespace {

// A sampled volume held in memory, as the engine reads any function; with
// rows, it also hands the engine its rows of bytes.
class SampledVolume : public MarchingCubes::IFunctionToPolygonize {
public:
    SampledVolume(int x, int y, int z, bool rows = false)
        : m_size{x, y, z}, m_rows(rows), m_values(static_cast<size_t>(x) * y * z)
    {
    }
    int GetSize(int dimension) override { return m_size[dimension]; }
    double GetValue(int x, int y, int z) override { return m_values[Index(x, y, z)]; }
    const std::uint8_t* GetByteRow(int y, int z) override { return m_rows ? &m_values[Index(0, y, z)] : nullptr; }
    void ReleaseData() override {}
    size_t Index(int x, int y, int z) const { return (static_cast<size_t>(z) * m_size[1] + y) * m_size[0] + x; }
    std::vector<std::uint8_t>& Values() { return m_values; }

private:
    int m_size[3];
    bool m_rows;
    std::vector<std::uint8_t> m_values;
};

double Area(const MarchingCubes::Mesh& piece)
{
    double area = 0;
    for (size_t t = 0; t < piece.triangles.size(); t += 3) {
        const float* p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = &piece.vertices[piece.triangles[t + k] * 3];
        const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const double v[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        area += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    }
    return area;
}

}  // namespace

// Grey volumes where many cells are ambiguous (a noisy ball as a CT scan shows
// one, and a mask of random 0/255 voxels): every piece is a closed
// 2-manifold, with the vertices and nearly the area of VTK's flying edges.
TEST(MarchingCubes, AmbiguousCellsGiveATwoManifoldWithVtksVertices)
{
    struct Case {
        const char* name;
        int noise;  // the percentage of random voxels; 0 for the noisy ball
    };
    for (const Case& c : {Case{"noisy ball", 0}, Case{"random mask", 40}}) {
        const int n = 40;
        SampledVolume volume(n, n, n);
        std::mt19937 random(1234);
        for (int z = 0; z < n; ++z)
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    const double r =
                        std::sqrt((x - 19.5) * (x - 19.5) + (y - 20.25) * (y - 20.25) + (z - 19.75) * (z - 19.75));
                    int value = c.noise > 0 ? (static_cast<int>(random() % 100) < c.noise ? 255 : 0)
                                            : (r < 14 ? 190 : 60) + static_cast<int>(random() % 141) - 70;
                    if (x == 0 || y == 0 || z == 0 || x == n - 1 || y == n - 1 || z == n - 1)
                        value = 0;
                    volume.Values()[volume.Index(x, y, z)] = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
                }
        qvltest::ScratchFolder scratch;
        const std::string raw = (scratch / "volume.raw").string(), points = (scratch / "points.raw").string();
        std::ofstream(raw, std::ios::binary)
            .write(reinterpret_cast<const char*>(volume.Values().data()), static_cast<long>(volume.Values().size()));

        MarchingCubes::CMarchingCubes engine(volume, 0, n - 1);
        std::vector<MarchingCubes::Mesh> pieces;
        ASSERT_TRUE(engine.Polygonize(128.0, pieces));
        std::vector<std::array<float, 3>> ours;
        double area = 0;
        size_t triangles = 0;
        for (size_t p = 0; p < pieces.size(); ++p) {
            ExpectTwoManifold(pieces[p], std::string(c.name) + " piece " + std::to_string(p));
            area += Area(pieces[p]);
            triangles += pieces[p].triangles.size() / 3;
            for (size_t v = 0; v < pieces[p].vertices.size(); v += 3)
                ours.push_back(
                    {pieces[p].vertices[v] - 0.5f, pieces[p].vertices[v + 1] - 0.5f, pieces[p].vertices[v + 2] - 0.5f});
        }

        const std::string command = std::string(std::getenv("INCLUSIONSCAN_PYTHON")) + " '" +
                                    std::string(std::getenv("QVL_TEST_DATA")) + "/vtk_marching_cubes.py' '" + raw +
                                    "' 40 40 40 128 flying '" + points + "'";
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        ASSERT_TRUE(pipe);
        unsigned vtkTriangles = 0, vtkPoints = 0;
        double seconds = 0, vtkArea = 0;
        ASSERT_EQ(4, std::fscanf(pipe.get(), "%u %lf %lf %u", &vtkTriangles, &seconds, &vtkArea, &vtkPoints)) << c.name;
        std::vector<std::array<float, 3>> theirs(vtkPoints);
        std::ifstream(points, std::ios::binary)
            .read(reinterpret_cast<char*>(theirs.data()), static_cast<long>(vtkPoints * sizeof(theirs[0])));
        // The same vertices: one on every crossed grid edge.
        ASSERT_EQ(theirs.size(), ours.size()) << c.name;
        auto rounded = [](std::vector<std::array<float, 3>> all) {
            for (auto& p : all)
                for (float& x : p)
                    x = std::round(x * 1024.0f) / 1024.0f;
            std::sort(all.begin(), all.end());
            return all;
        };
        EXPECT_EQ(rounded(theirs), rounded(ours)) << c.name;
        EXPECT_EQ(vtkTriangles, triangles) << c.name;
        EXPECT_NEAR(vtkArea, area, vtkArea * 0.01) << c.name;
    }
}

namespace {

// The pieces of a surface as its description finds them: every two triangles
// that share a side are joined by a bone; each triangle lists its neighbours
// through the bones; the first unlabelled triangle seeds the next piece, which
// a breadth-first walk over the neighbours labels with its triangles and
// their vertices (a vertex reached from two pieces keeps the later one). Each
// piece keeps its vertices in ascending order and its triangles in theirs,
// without triangles whose corners are not three vertices of its own.
std::vector<MarchingCubes::Mesh> SplitByBones(const std::vector<float>& vertices,
                                              const std::vector<std::int32_t>& triangles)
{
    struct Bone {
        std::int32_t low, high, a, b;
        bool operator==(const Bone& o) const { return low == o.low && high == o.high && a == o.a && b == o.b; }
    };
    const size_t vertexCount = vertices.size() / 3, count = triangles.size() / 3;
    std::vector<std::vector<Bone>> records(vertexCount);
    std::vector<Bone> bones;
    for (size_t t = 0; t < count; ++t)
        for (int k = 0; k < 3; ++k) {
            const std::int32_t p = triangles[t * 3 + k], q = triangles[t * 3 + (k + 1) % 3];
            const std::int32_t low = std::min(p, q), high = std::max(p, q), i = static_cast<std::int32_t>(t);
            std::vector<Bone>& list = records[low];
            std::vector<Bone> added;
            bool found = false;
            for (Bone& record : list) {
                if (record.high != high)
                    continue;
                found = true;
                if (record.a == record.b) {
                    record.b = i;
                    bones.push_back(record);
                } else {
                    for (std::int32_t other : {record.a, record.b})
                        added.push_back({low, high, other, i});
                }
            }
            if (!found)
                list.push_back({low, high, i, i});
            for (const Bone& bone : added)
                if (std::find(list.begin(), list.end(), bone) == list.end()) {
                    list.push_back(bone);
                    bones.push_back(bone);
                }
        }
    std::vector<std::vector<std::pair<std::int32_t, size_t>>> incident(count);
    for (size_t b = 0; b < bones.size(); ++b) {
        const auto add = [&](std::int32_t at, std::int32_t other) {
            auto& list = incident[at];
            if (std::find(list.begin(), list.end(), std::make_pair(other, b)) == list.end())
                list.emplace_back(other, b);
        };
        add(bones[b].a, bones[b].b);
        add(bones[b].b, bones[b].a);
    }
    std::vector<int> pieceOf(count, -1), vertexPiece(vertexCount, -1);
    int pieceCount = 0;
    for (size_t seed = 0; seed < count; ++seed) {
        if (pieceOf[seed] >= 0)
            continue;
        const int piece = pieceCount++;
        std::deque<size_t> queue{seed};
        pieceOf[seed] = piece;
        while (!queue.empty()) {
            const size_t t = queue.front();
            queue.pop_front();
            for (int k = 0; k < 3; ++k)
                vertexPiece[triangles[t * 3 + k]] = piece;
            for (const auto& [other, bone] : incident[t])
                if (pieceOf[other] < 0) {
                    pieceOf[other] = piece;
                    queue.push_back(static_cast<size_t>(other));
                }
        }
    }
    std::vector<MarchingCubes::Mesh> pieces(pieceCount);
    std::vector<std::int32_t> renumbered(vertexCount, -1);
    for (size_t v = 0; v < vertexCount; ++v)
        if (vertexPiece[v] >= 0) {
            MarchingCubes::Mesh& mesh = pieces[vertexPiece[v]];
            renumbered[v] = static_cast<std::int32_t>(mesh.vertices.size() / 3);
            mesh.vertices.insert(mesh.vertices.end(), &vertices[v * 3], &vertices[v * 3] + 3);
        }
    for (size_t t = 0; t < count; ++t) {
        std::int32_t corner[3];
        bool own = true;
        for (int k = 0; k < 3; ++k) {
            corner[k] = renumbered[triangles[t * 3 + k]];
            own = own && vertexPiece[triangles[t * 3 + k]] == pieceOf[t];
        }
        if (own && corner[0] != corner[1] && corner[1] != corner[2] && corner[0] != corner[2])
            pieces[pieceOf[t]].triangles.insert(pieces[pieceOf[t]].triangles.end(), corner, corner + 3);
    }
    return pieces;
}

// Marching cubes written out plainly from its description, for the engine to
// be compared with: every crossed edge in a map by its key, numbered in key
// order; the triangles cell by cell, layer by layer; the pieces split by bones
// as above.
std::vector<MarchingCubes::Mesh> Plainly(SampledVolume& volume, int first, int last, double iso)
{
    const long x = volume.GetSize(0), y = volume.GetSize(1), z = volume.GetSize(2);
    const auto& cases = MarchingCubes::CubeCases::Get();
    const int corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const int edge[12][4] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 0, 1}, {0, 0, 1, 0}, {1, 0, 1, 1},
                             {0, 1, 1, 0}, {0, 0, 1, 1}, {0, 0, 0, 2}, {1, 0, 0, 2}, {1, 1, 0, 2}, {0, 1, 0, 2}};
    auto inside = [&](long a, long b, long c) { return volume.GetValue(a, b, c) >= iso; };
    std::vector<std::array<long, 3>> cells;
    std::map<long, std::int32_t> numbers;
    for (long k = std::max(first, 1) - 1; k <= std::min<long>(last, z - 2); ++k)
        for (long j = 0; j + 1 < y; ++j)
            for (long i = 0; i + 1 < x; ++i)
                for (int e = 0; e < 12; ++e) {
                    const long a = i + edge[e][0], b = j + edge[e][1], c = k + edge[e][2];
                    long to[3] = {a, b, c};
                    ++to[edge[e][3]];
                    if (inside(a, b, c) != inside(to[0], to[1], to[2]))
                        numbers[((a * y + b) * z + c) * 3 + edge[e][3]] = 0;
                    if (e == 0)
                        cells.push_back({i, j, k});
                }
    std::vector<float> vertices;
    for (auto& [key, number] : numbers) {
        number = static_cast<std::int32_t>(vertices.size() / 3);
        const int d = static_cast<int>(key % 3);
        const long q[3] = {key / 3 / z / y, key / 3 / z % y, key / 3 % z};
        long to[3] = {q[0], q[1], q[2]};
        ++to[d];
        const double s = volume.GetValue(q[0], q[1], q[2]), e = volume.GetValue(to[0], to[1], to[2]);
        const float t = static_cast<float>((iso - s) / (e - s));
        for (int k = 0; k < 3; ++k)
            vertices.push_back(static_cast<float>(static_cast<float>(q[k]) + (k == d ? t : 0.0f) + 0.5));
    }
    std::vector<std::int32_t> triangles;
    for (const auto& cell : cells) {
        int index = 0;
        for (int c = 0; c < 8; ++c)
            index |= inside(cell[0] + corner[c][0], cell[1] + corner[c][1], cell[2] + corner[c][2]) << c;
        for (int e : cases.triangles[index]) {
            const long a = cell[0] + edge[e][0], b = cell[1] + edge[e][1], c = cell[2] + edge[e][2];
            triangles.push_back(numbers.at(((a * y + b) * z + c) * 3 + edge[e][3]));
        }
    }
    return SplitByBones(vertices, triangles);
}

void ExpectSamePieces(const std::vector<MarchingCubes::Mesh>& expected, const std::vector<MarchingCubes::Mesh>& actual,
                      const std::string& name)
{
    ASSERT_EQ(expected.size(), actual.size()) << name;
    for (size_t p = 0; p < expected.size(); ++p) {
        EXPECT_EQ(expected[p].vertices, actual[p].vertices) << name << " piece " << p;
        EXPECT_EQ(expected[p].triangles, actual[p].triangles) << name << " piece " << p;
    }
}

}  // namespace

// The engine against the plain version on volumes whose rows end on either
// side of 64 samples: smooth, noisy and random grey values, samples exactly on
// the iso value, slice ranges, iso values between and on the samples and
// outside them, pieces winding through most layers and rows, read sample by
// sample or a row at a time, on one thread and on four: the same vertices,
// triangles and pieces, bit for bit.
TEST(MarchingCubes, GivesThePlainlyComputedSurfaceBitForBit)
{
    struct Case {
        const char* name;
        int x, y, z, first, last;
        double iso;
    };
    const Case cases[] = {{"ball 63", 63, 20, 17, 0, 16, 128.0},       {"waves 64", 64, 9, 21, 3, 15, 100.5},
                          {"noise 65", 65, 13, 11, 0, 10, 128.0},      {"noise 130", 130, 7, 9, 2, 7, 90.0},
                          {"on samples 70", 70, 11, 12, 0, 11, 128.0}, {"flat 3", 3, 2, 2, 0, 1, 128.0},
                          {"all inside 66", 66, 6, 6, 0, 5, -1.0},     {"none inside 66", 66, 6, 6, 0, 5, 300.0},
                          {"noise 129 at 1", 129, 10, 8, 0, 7, 1.0},   {"noise 66 at 255", 66, 12, 9, 0, 8, 255.0},
                          {"stairs 80", 80, 80, 80, 0, 79, 128.0}};
    for (const Case& c : cases)
        for (bool rows : {false, true}) {
            SampledVolume volume(c.x, c.y, c.z, rows);
            std::mt19937 random(static_cast<unsigned>(c.x * 31 + c.y));
            for (int k = 0; k < c.z; ++k)
                for (int j = 0; j < c.y; ++j)
                    for (int i = 0; i < c.x; ++i) {
                        const double r = std::hypot(i - c.x / 2.0, j - c.y / 2.0, k - c.z / 2.0);
                        const std::string name = c.name;
                        // Two staircases along diagonals: pieces that reach through
                        // many layers and rows with few triangles in each.
                        const bool onStairs = (k <= j && j <= i && i <= k + 1) ||
                                              (k <= c.y - 1 - j && c.y - 1 - j <= i - 10 && i - 10 <= k + 1);
                        int value = name.rfind("ball", 0) == 0     ? (r < c.y / 3.0 ? 200 : 40)
                                    : name.rfind("stairs", 0) == 0 ? (onStairs ? 200 : 40)
                                    : name.rfind("waves", 0) == 0
                                        ? static_cast<int>(127 + 120 * std::sin(i * 0.4 + j * 0.7) * std::cos(k * 0.5))
                                    : name.rfind("on", 0) == 0 ? static_cast<int>(random() % 3) * 64
                                                               : static_cast<int>(random() % 256);
                        volume.Values()[volume.Index(i, j, k)] = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
                    }
            const auto expected = Plainly(volume, c.first, c.last, c.iso);
            for (int threads : {1, 4}) {
                tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
                MarchingCubes::CMarchingCubes engine(volume, c.first, c.last);
                std::vector<MarchingCubes::Mesh> pieces;
                ASSERT_TRUE(engine.Polygonize(c.iso, pieces));
                ExpectSamePieces(
                    expected, pieces,
                    std::string(c.name) + (rows ? " by rows" : " by samples") + " on " + std::to_string(threads));
            }
        }
}

// The polygoniser on masks of 0 and 255: the plain version on the padded
// mask with the slices outside the range set to zero, moved back by the
// padding.
TEST(Polygonizer, GivesThePlainlyComputedSurfaceOfAMask)
{
    struct Case {
        int x, y, z, percent;
        unsigned first, last;
    };
    for (const Case& c : {Case{62, 17, 13, 45, 0, ~0u}, Case{65, 9, 30, 15, 4, 21}, Case{127, 6, 5, 60, 1, 1}}) {
        const std::string name = std::to_string(c.x) + "x" + std::to_string(c.y) + "x" + std::to_string(c.z);
        auto cube = Cube(c.x, c.y, c.z);
        SampledVolume padded(c.x + 2, c.y + 2, c.z + 2);
        const unsigned last = std::min(c.last, static_cast<unsigned>(c.z - 1));
        std::mt19937 random(static_cast<unsigned>(c.x + c.percent));
        for (int k = 0; k < c.z; ++k)
            for (int j = 0; j < c.y; ++j)
                for (int i = 0; i < c.x; ++i) {
                    const std::uint8_t value = static_cast<int>(random() % 100) < c.percent ? 255 : 0;
                    *cube->GetVoxelPtr(i, j, k) = value;
                    if (static_cast<unsigned>(k) >= c.first && static_cast<unsigned>(k) <= last)
                        padded.Values()[padded.Index(i + 1, j + 1, k + 1)] = value;
                }
        auto expected = Plainly(padded, static_cast<int>(c.first) + 1, static_cast<int>(last) + 1, 128.0);
        for (auto& piece : expected)
            for (float& coordinate : piece.vertices)
                coordinate -= 1.0f;
        CPolygonizer polygonizer(cube.Get());
        std::vector<MarchingCubes::Mesh> pieces;
        Captured([&] {
            EXPECT_TRUE(polygonizer.SetSliceRange(c.first, c.last));
            EXPECT_TRUE(polygonizer.Pieces(pieces));
        });
        ExpectSamePieces(expected, pieces, name);
    }
}

namespace {

// One voxel of 255 at (1, 3, 2) in 3 x 7 x 5 samples, read sample by sample
// and held back until the progress shown lets the stage go on: stage 1's
// reads of slice c wait until 25 x c / 5 has been shown (one slice more
// classified at every poll); stage 2's vertices of row 3 wait until the
// vertex of row 2, one of the six crossed edges, has been shown. So every
// share of the stages is seen, as many times as the polls come.
class HeldBackVoxel : public MarchingCubes::IFunctionToPolygonize {
public:
    static constexpr int kX = 3, kY = 7, kZ = 5;

    int GetSize(int dimension) override { return dimension == 0 ? kX : dimension == 1 ? kY : kZ; }
    double GetValue(int x, int y, int z) override
    {
        const int call = m_calls++;
        std::unique_lock<std::mutex> guard(m_lock);
        if (call < kX * kY * kZ && z > 0)
            m_shownMore.wait(guard, [&] { return Shown(25 * z / kZ) || m_released; });
        else if (call >= kX * kY * kZ && y == 3 && z != 2)
            m_shownMore.wait(guard, [&] { return Shown(25 + 25 * 1 / 6) || m_released; });
        return x == 1 && y == 3 && z == 2 ? 255.0 : 0.0;
    }
    void ReleaseData() override {}

    bool Show(int percent)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (percent != MarchingCubes::kOnlyAskCancelled)
            m_shown.push_back(percent);
        // Progress that never shows what is waited for lets the run end.
        m_released = m_released || m_shown.size() > 40;
        m_shownMore.notify_all();
        return false;
    }
    // The values shown within [from, to), each once, in order.
    std::vector<int> ShownIn(int from, int to)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<int> values;
        for (int value : m_shown)
            if (value >= from && value < to && (values.empty() || values.back() != value))
                values.push_back(value);
        return values;
    }

private:
    bool Shown(int percent) const { return std::find(m_shown.begin(), m_shown.end(), percent) != m_shown.end(); }

    std::atomic<int> m_calls{0};
    std::mutex m_lock;
    std::condition_variable m_shownMore;
    std::vector<int> m_shown;
    bool m_released = false;
};

// Stage 1 shows 25 x finished / S over the S slices of the range, stage 2
// 25 + 25 x finished / E over the crossed edges.
TEST(MarchingCubes, EachStageShowsItsShareOfItsSlicesOrEdges)
{
    HeldBackVoxel volume;
    MarchingCubes::CMarchingCubes engine(volume, 0, HeldBackVoxel::kZ - 1,
                                         [&](int percent) { return volume.Show(percent); });
    std::vector<MarchingCubes::Mesh> pieces;
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(engine.Polygonize(128.0, pieces));
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(1u, pieces.size());
    EXPECT_EQ(8u, pieces[0].triangles.size() / 3);

    std::vector<int> first = volume.ShownIn(0, 25);
    if (!first.empty() && first.front() == 0)
        first.erase(first.begin());  // a poll before the first slice was done
    EXPECT_EQ((std::vector<int>{5, 10, 15, 20}), first);
    std::vector<int> second = volume.ShownIn(25, 50);
    if (!second.empty() && second.front() == 25)
        second.erase(second.begin());
    EXPECT_EQ((std::vector<int>{29}), second);
    EXPECT_EQ((std::vector<int>{100}), volume.ShownIn(75, 101));
}

}  // namespace
