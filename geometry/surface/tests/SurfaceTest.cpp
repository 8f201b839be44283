// The surface library's file reader, station, debugger, self-test and the values that
// mark points it cannot place. Distances against an independent reference are in
// SurfaceCgalTest.cpp.
#include "ISurfaceStation.h"
#include "Polyhedron2.h"
#include "ReadPolyhedron2.h"
#include "TestMesh.h"

#include <CommaLocale.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct StationReleaser {
    void operator()(ISSEStation* s) const { s->Release(); }
};
struct DistanceReleaser {
    void operator()(ISurfaceDistance64* d) const { d->Release(); }
};
using Station = std::unique_ptr<ISSEStation, StationReleaser>;
using Distance = std::unique_ptr<ISurfaceDistance64, DistanceReleaser>;

Distance makeDistance()
{
    Station station(MakeStation());
    void* object = nullptr;
    EXPECT_TRUE(station->Query(&kSurfaceDistanceId, &object));
    return Distance(static_cast<ISurfaceDistance64*>(object));
}

// Distance from a point to the surface of an axis-aligned box, negative inside.
double boxDistance(const double p[3], const std::array<double, 3>& lo, const std::array<double, 3>& hi)
{
    double outside = 0, inside = -std::numeric_limits<double>::infinity();
    for (int k = 0; k < 3; ++k) {
        const double below = lo[k] - p[k], above = p[k] - hi[k];
        const double gap = std::max(below, above);
        outside += gap > 0 ? gap * gap : 0;
        inside = std::max(inside, gap);
    }
    return outside > 0 ? std::sqrt(outside) : inside;
}

bool readBytes(const std::string& bytes, POLYHEDRON2& poly)
{
    std::FILE* file = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    if (!file)
        return ReadPolyhedron2(nullptr, poly);
    const bool read = ReadPolyhedron2(file, poly);
    std::fclose(file);
    return read;
}

template <typename T>
void put(std::string& bytes, size_t offset, T value)
{
    std::memcpy(&bytes[offset], &value, sizeof value);
}

bool isEmpty(const POLYHEDRON2& p)
{
    return !p.vertices && !p.edges && !p.faces && p.nVert == 0 && p.nEdge == 0 && p.nFace == 0;
}

TEST(PolyhedronFile, ReadsWhatWasWritten)
{
    const TestMesh cube = makeBox({0, 0, 0}, {1, 2, 3});
    POLYHEDRON2 poly;
    ASSERT_TRUE(readBytes(polyhedronFileBytes(cube), poly));
    ASSERT_EQ(8, poly.nVert);
    ASSERT_EQ(18, poly.nEdge);
    ASSERT_EQ(12, poly.nFace);
    EXPECT_EQ(3.0, poly.vertices[7].z);
    EXPECT_EQ(cube.edges[4][2], poly.edges[4].face1);
    EXPECT_EQ(cube.edges[4][1], poly.edges[4].vert2);
    EXPECT_EQ(cube.planes[11][3], poly.faces[11].plane[3]);

    // Four indices: all are kept, only the first three are used, and the next face starts
    // after the fourth.
    ASSERT_TRUE(readBytes(polyhedronFileBytes(cube, 4), poly));
    EXPECT_EQ(cube.triangles[11][2], poly.faces[11].inds[2]);
    EXPECT_EQ(cube.triangles[11][0], poly.faces[11].inds[3]);
    EXPECT_EQ(cube.planes[11][0], poly.faces[11].plane[0]);
    const Distance distance = makeDistance();
    ASSERT_EQ(kSurfaceBuildOk, distance->BuildFromPolyhedron(poly));
    const double centre[3] = {0.5, 1, 1.5};
    double d = 0;
    EXPECT_TRUE(distance->Distances(&d, centre, 1));
    EXPECT_NEAR(-0.5, d, 1e-12);

    // A plane with a normal that is not of unit length is read as stored.
    std::string bytes = polyhedronFileBytes(cube);
    const size_t lastPlane = bytes.size() - 32;
    put(bytes, lastPlane, 2.0 * cube.planes[11][0]);
    ASSERT_TRUE(readBytes(bytes, poly));
    EXPECT_EQ(2.0 * cube.planes[11][0], poly.faces[11].plane[0]);

    // No vertices: an empty vertex array, not a missing one.
    std::string empty(12, '\0');
    ASSERT_TRUE(readBytes(empty, poly));
    EXPECT_NE(nullptr, poly.vertices);
    EXPECT_EQ(0, poly.nVert);
}

TEST(PolyhedronFile, ReadsTheLargestVertexCount)
{
    TestMesh mesh = makeBox({0, 0, 0}, {1, 1, 1});
    for (int i = 8; i < 65535; ++i)
        mesh.vertices.push_back({0.5, 0.5, 0.5 + i * 1e-6});
    POLYHEDRON2 poly;
    ASSERT_TRUE(readBytes(polyhedronFileBytes(mesh), poly));
    EXPECT_EQ(65535, poly.nVert);
    EXPECT_EQ(0.5 + 65534 * 1e-6, poly.vertices[65534].z);
}

TEST(PolyhedronFile, RefusesMalformedFilesCleanly)
{
    const TestMesh cube = makeBox({0, 0, 0}, {1, 1, 1});
    const std::string good = polyhedronFileBytes(cube);
    const size_t vertexStart = 12, edgeStart = vertexStart + 24 * 8, faceStart = edgeStart + 8 * 18;
    struct Case {
        const char* what;
        size_t offset;
        std::int64_t value;  // written with the width of the field
        int width;
    };
    const Case cases[] = {
        {"negative edge count", 0, -1, 4},
        {"absurd face count", 4, 0x7fffffff, 4},
        {"vertex count above the record's 16 bits", 8, 65536, 4},
        {"edge with a vertex that does not exist", edgeStart + 4, 8, 2},
        {"edge with a face that does not exist", edgeStart, 12, 2},
        {"face with two indices", faceStart, 2, 4},
        {"face with a negative index count", faceStart, -5, 4},
        {"face with an absurd index count", faceStart, 0x40000000, 4},
        {"face with a vertex that does not exist", faceStart + 4, 9, 2},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        if (c.width == 4)
            put(bytes, c.offset, static_cast<std::int32_t>(c.value));
        else
            put(bytes, c.offset, static_cast<std::uint16_t>(c.value));
        POLYHEDRON2 poly;
        EXPECT_FALSE(readBytes(bytes, poly)) << c.what;
        EXPECT_TRUE(isEmpty(poly)) << c.what;
    }
    std::string notANumber = good;
    put(notANumber, vertexStart + 8, std::numeric_limits<double>::quiet_NaN());
    POLYHEDRON2 poly;
    EXPECT_FALSE(readBytes(notANumber, poly));

    // Every truncation is refused, and nothing of it is kept.
    for (size_t size = 0; size < good.size(); ++size) {
        POLYHEDRON2 cut;
        ASSERT_FALSE(readBytes(good.substr(0, size), cut)) << size;
        ASSERT_TRUE(isEmpty(cut)) << size;
    }
    // A record that held something is emptied before reading.
    ASSERT_TRUE(readBytes(good, poly));
    EXPECT_FALSE(readBytes(good.substr(0, 20), poly));
    EXPECT_TRUE(isEmpty(poly));
}

TEST(SurfaceStation, HandsOutObjectsByIdentifier)
{
    Station station(MakeStation());
    ASSERT_NE(nullptr, station);
    EXPECT_EQ(1, station->AddRef());

    void* sentinel = &station;
    void* out = sentinel;
    const SurfaceGuid unknown = {0xD55962A8, 0x68BD, 0x4BB6, {0x9D, 0x2F, 0x52, 0x36, 0x9B, 0x51, 0xBC, 0x96}};
    EXPECT_FALSE(station->Query(&unknown, &out));
    EXPECT_EQ(sentinel, out);

    std::vector<ISurfaceDistance64*> made;
    for (const SurfaceGuid* id :
         {&kSurfaceDistanceId, &kSurfaceDistanceIdB, &kSurfaceDistanceIdC, &kSurfaceDistanceId}) {
        void* object = nullptr;
        ASSERT_TRUE(station->Query(id, &object));
        ASSERT_NE(nullptr, object);
        made.push_back(static_cast<ISurfaceDistance64*>(object));
    }
    EXPECT_NE(made[0], made[3]);
    // Objects outlive the station and are independent of each other.
    station.reset();
    TestMesh small = makeBox({0, 0, 0}, {1, 1, 1}), large = makeBox({0, 0, 0}, {4, 4, 4});
    ASSERT_EQ(kSurfaceBuildOk, made[0]->BuildFromWrap(&small));
    ASSERT_EQ(kSurfaceBuildOk, made[3]->BuildFromWrap(&large));
    const double p[3] = {0.5, 0.5, 0.25};
    double d0 = 0, d3 = 0;
    made[0]->Distances(&d0, p, 1);
    made[3]->Distances(&d3, p, 1);
    EXPECT_NEAR(-0.25, d0, 1e-12);
    EXPECT_NEAR(-0.25, d3, 1e-12);
    EXPECT_EQ(1, made[0]->AddRef());
    for (ISurfaceDistance64* d : made)
        d->Release();
}

TEST(SurfaceStation, DebuggerFormatsTheLastDistance)
{
    Station station(MakeStation());
    void* object = nullptr;
    ASSERT_TRUE(station->Query(&kSurfaceDebuggerId, &object));
    auto* debugger = static_cast<ISurfaceDebuggerSSE*>(object);
    ASSERT_NE(nullptr, debugger);
    const Distance distance = makeDistance();
    TestMesh cube = makeBox({0, 0, 0}, {2, 2, 2});
    ASSERT_EQ(kSurfaceBuildOk, distance->BuildFromWrap(&cube));
    const double points[6] = {1, 1, 1.5, 1, 1, 1.75};
    double d[2];
    distance->Distances(d, points, 2);
    char line[77];
    const double reference = -0.5;
    ASSERT_TRUE(debugger->FormatError(line, 0, &reference, 0, distance.get()));
    EXPECT_STREQ("ErrDist Min type 1 Dist -0.25  Base -0.5 Delta 0.25", line);
    {
        // The same line where the user's locale writes a decimal comma.
        qvltest::CommaLocale comma;
        ASSERT_TRUE(comma.Active());
        ASSERT_TRUE(debugger->FormatError(line, 0, &reference, 0, distance.get()));
        EXPECT_STREQ("ErrDist Min type 1 Dist -0.25  Base -0.5 Delta 0.25", line);
    }

    // The longest line fits the 77 bytes the caller provides.
    const double huge = -1.2345678901e-300;
    char longest[80];
    std::memset(longest, 'x', sizeof longest);
    ASSERT_TRUE(debugger->FormatError(longest, 0, &huge, 0, distance.get()));
    EXPECT_LE(std::strlen(longest), 76u);
    EXPECT_EQ('x', longest[77]);

    EXPECT_EQ(1, debugger->AddRef());
    EXPECT_TRUE(debugger->Reserved2());
    EXPECT_TRUE(debugger->Reserved3());
    EXPECT_FALSE(debugger->FormatError(line, 0, &reference, 0, nullptr));
    debugger->Release();
}

// A point that cannot be placed gets kSurfaceDistanceNotPlaced, which callers tell
// apart by its size; the points around it keep their distances and the call succeeds.
TEST(SurfaceDistanceMarkers, UnplacedPointsGetTheMarker)
{
    const Distance distance = makeDistance();
    TestMesh cube = makeBox({0, 0, 0}, {1, 1, 1});
    const double lower[3] = {-1, -1, -1}, upper[3] = {2, 2, 2};
    double box[6];
    const double inside[3] = {0.5, 0.5, 0.25};
    double d[3];
    unsigned char in[3];

    // Not built yet.
    EXPECT_TRUE(distance->Distances(d, inside, 1));
    EXPECT_EQ(kSurfaceDistanceNotPlaced, d[0]);
    EXPECT_FALSE(distance->Inside(in, inside, 1));
    EXPECT_EQ(0, in[0]);

    distance->SetBox(lower, upper);
    distance->GetBox(box, box + 3);
    ASSERT_EQ(kSurfaceBuildOk, distance->BuildFromWrapInBox(&cube));
    struct Case {
        const char* what;
        double p[3];
    };
    const double below = box[0] - 1e-9;
    const Case outsideCube[] = {{"below the lower corner", {below, 0.5, 0.5}},
                                {"just above the upper corner", {0.5, box[4] + 1e-6, 0.5}},
                                {"far away", {1e6, 0.5, 0.5}},
                                {"not a number", {0.5, std::numeric_limits<double>::quiet_NaN(), 0.5}}};
    for (const Case& c : outsideCube) {
        const double points[9] = {0.5, 0.5, 0.25, c.p[0], c.p[1], c.p[2], 1.5, 0.5, 0.5};
        EXPECT_TRUE(distance->Distances(d, points, 3)) << c.what;
        EXPECT_NEAR(-0.25, d[0], 1e-12) << c.what;
        EXPECT_EQ(kSurfaceDistanceNotPlaced, d[1]) << c.what;
        EXPECT_NEAR(0.5, d[2], 1e-12) << c.what;
        EXPECT_TRUE(distance->Inside(in, points, 3));
        EXPECT_EQ(0, in[1]) << c.what;
    }

    // The cube moved after the build: no answers until it is built again.
    const double wideLower[3] = {-3, -3, -3}, wideUpper[3] = {4, 4, 4};
    distance->SetBox(wideLower, wideUpper);
    EXPECT_TRUE(distance->Distances(d, inside, 1));
    EXPECT_EQ(kSurfaceDistanceNotPlaced, d[0]);
    ASSERT_EQ(kSurfaceBuildOk, distance->BuildFromWrapInBox(&cube));
    EXPECT_TRUE(distance->Distances(d, inside, 1));
    EXPECT_NEAR(-0.25, d[0], 1e-12);
    distance->SetBox(lower, upper);

    // A failed build leaves no grid.
    TestMesh outside = makeBox({0, 0, 0}, {3, 1, 1});
    EXPECT_EQ(kSurfaceBuildVertexOutside, distance->BuildFromWrapInBox(&outside));
    EXPECT_TRUE(distance->Distances(d, inside, 1));
    EXPECT_EQ(kSurfaceDistanceNotPlaced, d[0]);
}

// Far from every face the blocks near the point hold nothing; the answer is still the
// true distance, not a stand-in value.
TEST(SurfaceDistanceMarkers, PointsFarFromTheSurfaceGetTheirTrueDistance)
{
    const Distance distance = makeDistance();
    const std::array<double, 3> lo{0, 0, 0}, hi{1, 1, 1};
    TestMesh corner = makeBox(lo, hi);
    const double lower[3] = {0, 0, 0}, upper[3] = {27, 27, 27};
    distance->SetBox(lower, upper);
    ASSERT_EQ(kSurfaceBuildOk, distance->BuildFromWrapInBox(&corner));
    const double points[] = {26.5, 26.5, 26.5, 26.9, 0.5, 0.5, 0.5, 0.5, 14, 13, 1.5, 0.2};
    double d[4];
    ASSERT_TRUE(distance->Distances(d, points, 4));
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(boxDistance(points + 3 * i, lo, hi), d[i], 1e-9) << i;
}

TestMesh joined(const std::vector<TestMesh>& parts)
{
    TestMesh all;
    for (const TestMesh& part : parts) {
        const int base = static_cast<int>(all.vertices.size());
        all.vertices.insert(all.vertices.end(), part.vertices.begin(), part.vertices.end());
        for (auto t : part.triangles)
            all.triangles.push_back({t[0] + base, t[1] + base, t[2] + base});
    }
    all.finish();
    return all;
}

// A point in the corner of its block, with a small box just across that corner, a
// farther one in its own block, and a third in the block across the opposite corner,
// which the search meets first among the corner blocks. The far corner block must not
// end the search before the near one is looked at.
TEST(SurfaceDistanceMarkers, TheSearchDoesNotStopBeforeANearerCornerBlock)
{
    const std::array<double, 3> nearLo{15.3, 15.3, 15.3}, nearHi{15.5, 15.5, 15.5};
    const std::array<double, 3> ownLo{12.5, 14.6, 14.6}, ownHi{13.3, 14.9, 14.9};
    const std::array<double, 3> farLo{10, 10, 10}, farHi{11, 11, 11};
    TestMesh boxes = joined({makeBox(nearLo, nearHi), makeBox(ownLo, ownHi), makeBox(farLo, farHi)});
    const Distance distance = makeDistance();
    const double lower[3] = {0, 0, 0}, upper[3] = {27, 27, 27};  // blocks of side 3
    distance->SetBox(lower, upper);
    ASSERT_EQ(kSurfaceBuildOk, distance->BuildFromWrapInBox(&boxes));
    const double p[3] = {14.9, 14.9, 14.9};
    double d = 0;
    ASSERT_TRUE(distance->Distances(&d, p, 1));
    EXPECT_NEAR(boxDistance(p, nearLo, nearHi), d, 1e-12);
}

TEST(SurfaceDistanceEdges, SignsOnThePlaneAndNearEdges)
{
    const Distance distance = makeDistance();
    const std::array<double, 3> lo{0, 0, 0}, hi{1, 1, 1};
    TestMesh cube = makeBox(lo, hi);
    const double lower[3] = {-1, -1, -1}, upper[3] = {2, 2, 2};
    distance->SetBox(lower, upper);
    ASSERT_EQ(kSurfaceBuildOk, distance->BuildFromWrapInBox(&cube));
    // Exactly on a face's plane: zero with a negative sign.
    const double onFace[3] = {0.25, 0.5, 1.0};
    double d = 1;
    distance->Distances(&d, onFace, 1);
    EXPECT_EQ(0.0, d);
    EXPECT_TRUE(std::signbit(d));
    // Beside a convex edge, where neither face's perpendicular foot lands on its face.
    const double nearEdge[3] = {1.003, 0.5, 1.004};
    distance->Distances(&d, nearEdge, 1);
    EXPECT_NEAR(0.005, d, 1e-12);
    unsigned char in = 1;
    distance->Inside(&in, nearEdge, 1);
    EXPECT_EQ(0, in);

    // Rays through the diagonals of the box's sides are ambiguous and leave the answer to
    // the next axis; from the centre every axis ray runs through a diagonal.
    const double rayOnDiagonals[] = {0.5, 0.3, 0.3, -0.5, 0.3, 0.3, 0.5, 0.5, 0.5};
    unsigned char ins[3] = {9, 9, 9};
    distance->Inside(ins, rayOnDiagonals, 3);
    EXPECT_EQ(1, ins[0]);
    EXPECT_EQ(0, ins[1]);
    EXPECT_EQ(1, ins[2]);

    // Containment of whole polyhedra.
    POLYHEDRON2 poly;
    EXPECT_FALSE(distance->ContainsPolyhedron(poly));  // no vertex array
    ASSERT_TRUE(readBytes(std::string(12, '\0'), poly));
    EXPECT_TRUE(distance->ContainsPolyhedron(poly));  // an empty one
    ASSERT_TRUE(readBytes(polyhedronFileBytes(makeBox({0.1, 0.2, 0.3}, {0.9, 0.8, 0.7})), poly));
    EXPECT_TRUE(distance->ContainsPolyhedron(poly));
    ASSERT_TRUE(readBytes(polyhedronFileBytes(makeBox({0.1, 0.2, 0.3}, {1.1, 0.8, 0.7})), poly));
    EXPECT_FALSE(distance->ContainsPolyhedron(poly));
}

// A box with a roof of two faces that meet at a ridge bent by a tiny angle. Above the
// ridge neither face's perpendicular foot lands on its face, so only the ridge edge can
// answer: it is kept however small the bend.
TEST(SurfaceDistanceEdges, NearlyFlatRidgesAreMeasured)
{
    struct Case {
        double normalDot;
    };
    for (const Case c : {Case{0.99999998}, Case{0.999999995}, Case{1 - 1e-12}}) {
        const double drop = std::tan(std::acos(c.normalDot) / 2);  // over the half width 1
        TestMesh roof;
        roof.vertices = {{-1, 0, 0},        {1, 0, 0}, {1, 1, 0}, {-1, 1, 0},       {-1, 0, 1 - drop},
                         {-1, 1, 1 - drop}, {0, 0, 1}, {0, 1, 1}, {1, 0, 1 - drop}, {1, 1, 1 - drop}};
        roof.triangles = {{0, 2, 1}, {0, 3, 2},                        // bottom
                          {4, 6, 7}, {4, 7, 5}, {6, 8, 9}, {6, 9, 7},  // roof
                          {0, 4, 5}, {0, 5, 3}, {1, 2, 9}, {1, 9, 8},  // ends
                          {0, 1, 8}, {0, 8, 6}, {0, 6, 4}, {3, 5, 7}, {3, 7, 9}, {3, 9, 2}};
        roof.finish();
        const Distance distance = makeDistance();
        ASSERT_EQ(kSurfaceBuildOk, distance->BuildFromWrap(&roof));
        const double aboveRidge[3] = {0, 0.5, 1.3};
        double d = 0;
        ASSERT_TRUE(distance->Distances(&d, aboveRidge, 1));
        EXPECT_NEAR(0.3, d, 1e-12) << c.normalDot;
    }
}

TEST(SurfaceDistanceEdges, DegenerateInputIsRefused)
{
    const Distance distance = makeDistance();
    TestMesh cube = makeBox({0, 0, 0}, {1, 1, 1});
    cube.vertices[3][1] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(kSurfaceBuildVertexOutside, distance->BuildFromWrap(&cube));
    TestMesh point;
    point.vertices = {{1, 1, 1}};
    EXPECT_EQ(kSurfaceBuildVertexOutside, distance->BuildFromWrap(&point));
    TestMesh nothing;
    EXPECT_EQ(kSurfaceBuildVertexOutside, distance->BuildFromWrap(&nothing));
    EXPECT_EQ(kSurfaceBuildVertexOutside, distance->BuildFromWrap(nullptr));

    // A face with two vertices 1e-8 apart is never found: here a thin triangle inside the
    // cube, nearer to the query than the top, would turn the answer positive.
    TestMesh sliver = makeBox({0, 0, 0}, {1, 1, 1});
    sliver.vertices.insert(sliver.vertices.end(), {{0.5, 0.2, 0.9}, {0.5 + 1e-8, 0.2, 0.9}, {0.5, 0.8, 0.9}});
    sliver.triangles.push_back({8, 9, 10});
    sliver.planes.push_back({0, 0, 1, -0.9});
    ASSERT_EQ(kSurfaceBuildOk, distance->BuildFromWrap(&sliver));
    const double above[3] = {0.5 + 1e-9, 0.5, 0.93};
    double d = 0;
    EXPECT_TRUE(distance->Distances(&d, above, 1));
    EXPECT_NEAR(-0.07, d, 1e-12);

    // Without faces or edges nothing is found: a point in the grid is 1e18 away,
    // outside.
    TestMesh corners;
    corners.vertices = {{0, 0, 0}, {1, 1, 1}};
    corners.finish();
    ASSERT_EQ(kSurfaceBuildOk, distance->BuildFromWrap(&corners));
    const double middle[3] = {0.5, 0.5, 0.5};
    EXPECT_TRUE(distance->Distances(&d, middle, 1));
    EXPECT_EQ(1e18, d);
}

// The report lies in the log folder, here one of the test's own while the
// test lasts; the process's own comes back after it.
class SelfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* before = std::getenv("QVL_LOG_DIR");
        hadLogDir_ = before != nullptr;
        logDirBefore_ = hadLogDir_ ? before : "";
        const char* name = std::getenv("SURFACE_SELFTEST_REPORT");
        ASSERT_NE(nullptr, name);
        const std::string logs = testing::TempDir() + "surface-logs";
        ::setenv("QVL_LOG_DIR", logs.c_str(), 1);
        report_ = name[0] == '/' ? name : logs + "/" + name;
        std::remove(report_.c_str());
    }
    void TearDown() override
    {
        std::remove(report_.c_str());
        if (hadLogDir_)
            ::setenv("QVL_LOG_DIR", logDirBefore_.c_str(), 1);
        else
            ::unsetenv("QVL_LOG_DIR");
    }
    bool reportExists() const { return std::ifstream(report_).good(); }
    std::string report_;

private:
    bool hadLogDir_ = false;
    std::string logDirBefore_;
};

// The tests that follow, and whatever the process writes after them, find
// the log folder the process had: set, unset or empty.
TEST(SelfTestFolder, TheLogFolderComesBackAfterTheTest)
{
    struct Probe : SelfTest {
        using SelfTest::SetUp;
        using SelfTest::TearDown;
        void TestBody() override {}
    };
    const char* start = std::getenv("QVL_LOG_DIR");
    const std::string kept = start != nullptr ? start : "";
    const bool had = start != nullptr;
    for (const char* before : {static_cast<const char*>(nullptr), "", "/the/users/logs"}) {
        if (before != nullptr)
            ::setenv("QVL_LOG_DIR", before, 1);
        else
            ::unsetenv("QVL_LOG_DIR");
        {
            Probe probe;
            probe.SetUp();
            ASSERT_NE(nullptr, std::getenv("QVL_LOG_DIR"));
            EXPECT_EQ(testing::TempDir() + "surface-logs", std::getenv("QVL_LOG_DIR"));
            probe.TearDown();
        }
        const char* after = std::getenv("QVL_LOG_DIR");
        if (before == nullptr)
            EXPECT_EQ(nullptr, after);
        else
            EXPECT_STREQ(before, after);
    }
    if (had)
        ::setenv("QVL_LOG_DIR", kept.c_str(), 1);
    else
        ::unsetenv("QVL_LOG_DIR");
}

TEST_F(SelfTest, WritesTimingAndSamplesOfACube)
{
    const std::string file = testing::TempDir() + "surface_unit_cube.poly";
    const std::array<double, 3> lo{0, 0, 0}, hi{1, 1, 1};
    writeFile(file, polyhedronFileBytes(makeBox(lo, hi)));
    EXPECT_EQ(0.0, LoadFromFile(file.c_str()));
    std::ifstream in(report_);
    ASSERT_TRUE(in.good());
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(0u, line.rfind("Time ", 0)) << line;
    // The fitted cube: side 1.0001 centred on the unit cube; samples a 21st of it apart.
    const double side = 1.0001, step = side * 0.047619047619047616;
    int samples = 0;
    double first[3] = {0, 0, 0}, last[3] = {0, 0, 0};
    while (std::getline(in, line)) {
        double p[3], d;
        ASSERT_EQ(4, std::sscanf(line.c_str(), "%lf; %lf; %lf;%lf;", &p[0], &p[1], &p[2], &d)) << line;
        if (samples == 0)
            std::memcpy(first, p, sizeof p);
        std::memcpy(last, p, sizeof p);
        ASSERT_NEAR(boxDistance(p, lo, hi), d, 1e-9) << line;
        ++samples;
    }
    EXPECT_EQ(8000, samples);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(0.5 - 10 * step, first[k], 1e-9);
        EXPECT_NEAR(0.5 + 9 * step, last[k], 1e-9);
    }
}

// The report's numbers are C's where the user's locale writes a decimal
// comma too.
TEST_F(SelfTest, TheReportKeepsTheDecimalPointUnderAUsersLocale)
{
    const std::string file = testing::TempDir() + "surface_comma_cube.poly";
    writeFile(file, polyhedronFileBytes(makeBox({0, 0, 0}, {1, 1, 1})));
    {
        qvltest::CommaLocale comma;
        ASSERT_TRUE(comma.Active());
        EXPECT_EQ(0.0, LoadFromFile(file.c_str()));
    }
    std::ifstream in(report_);
    std::string time, first;
    ASSERT_TRUE(std::getline(in, time) && std::getline(in, first));
    EXPECT_EQ(std::string::npos, (time + first).find(',')) << time << "\n" << first;
    double p[3], d;
    EXPECT_EQ(4, std::sscanf(first.c_str(), "%lf; %lf; %lf;%lf;", &p[0], &p[1], &p[2], &d)) << first;
    EXPECT_NEAR(0.5 - 10 * 1.0001 * 0.047619047619047616, p[0], 1e-9);
}

TEST_F(SelfTest, WritesNothingForMissingOrBrokenFiles)
{
    EXPECT_EQ(0.0, LoadFromFile("/nonexistent/surface.poly"));
    EXPECT_EQ(0.0, LoadFromFile(nullptr));
    EXPECT_FALSE(reportExists());
    const std::string broken = testing::TempDir() + "surface_broken.poly";
    writeFile(broken, polyhedronFileBytes(makeBox({0, 0, 0}, {1, 1, 1})).substr(0, 100));
    EXPECT_EQ(0.0, LoadFromFile(broken.c_str()));
    const std::string empty = testing::TempDir() + "surface_empty.poly";
    writeFile(empty, std::string(12, '\0'));
    EXPECT_EQ(0.0, LoadFromFile(empty.c_str()));
    // One vertex fits in no cube: the grid cannot be built, so there is nothing to sample.
    TestMesh point;
    point.vertices = {{1, 2, 3}};
    const std::string single = testing::TempDir() + "surface_point.poly";
    writeFile(single, polyhedronFileBytes(point));
    EXPECT_EQ(0.0, LoadFromFile(single.c_str()));
    EXPECT_FALSE(reportExists());
    Version025Vardo();
}

// Callers load the library by its file name and look its entry points up by name.
TEST(SurfaceLibrary, LoadsByNameWithItsThreeEntryPoints)
{
    const char* bin = std::getenv("QVL_BIN_DIR");
    ASSERT_NE(nullptr, bin);
    void* library = dlopen((std::string(bin) + "/libsurface.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, library) << dlerror();
    for (const char* name : {"MakeStation", "LoadFromFile", "Version025Vardo"})
        EXPECT_NE(nullptr, dlsym(library, name)) << name;
    EXPECT_EQ(nullptr, dlsym(library, "ReadPolyhedron2"));
    auto make = reinterpret_cast<MakeStationFunction>(dlsym(library, "MakeStation"));
    ISSEStation* station = make();
    void* object = nullptr;
    EXPECT_TRUE(station->Query(&kSurfaceDistanceId, &object));
    static_cast<ISurfaceDistance64*>(object)->Release();
    station->Release();
    dlclose(library);
}

}  // namespace
