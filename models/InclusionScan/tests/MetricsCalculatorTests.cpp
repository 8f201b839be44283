// The metric calculator through the real plug-in and the real surface library:
// cubes of 10 mm and 10.2 mm, a cube with square faces, and the summary figures.
#include "ComparisonModels.h"
#include "MetricsCalculator.h"
#include "PluginUnderTest.h"
#include "ScratchFolder.h"

#include <BasicPolyhedron.h>
#include <FacetMath/VelPolyhedron.h>
#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IString.h>
#include <qvl/platform/Platform.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using InclusionScan::IPolyhedronMetricCalculator;

// Checks the calculator's signed distances and summary figures through objects made by the
// plug-in's factory, through calculators built directly on a chosen folder, and through the
// summary function alone. A measuring test first puts polyhedra into slots 0 and 1, then names the
// slot to measure from and the slot to measure against. The shapes are centred on the origin, so
// the expected distances follow from half a side or a radius. Failures come back as false with a
// reason on standard output, which the tests capture and search. The fixture's tests share one
// export function, fetched before the first of them runs.
qvl::Ref<InclusionScan::IPolyhedron> Cube(double side)
{
    return qvl::Ref<InclusionScan::IPolyhedron>(
        new meshdiff::CBasicPolyhedron(meshdiff::testing::Cube(side, true).get()));
}

// A 10 mm cube whose six faces are squares, not split into triangles.
qvl::Ref<InclusionScan::IPolyhedron> SquareFacedCube()
{
    vel::VelPolyhedron p;
    p.resizeVertexes(8, false);
    // The bits of i choose the signs of x, y and z: vertex 5 is binary 101, so it lies at (5, -5,
    // 5). The face table below relies on this numbering.
    for (unsigned i = 0; i < 8; ++i)
        p.vertexes[i] = vel::Vector3((i & 1) ? 5 : -5, (i & 2) ? 5 : -5, (i & 4) ? 5 : -5);
    // Each face runs counter-clockwise seen from outside, so its normal points outwards. For {0,
    // 2, 3, 1} the first two sides run along +y and +x, and their cross product points to -z, away
    // from the cube.
    const unsigned quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    p.resizeFaces(6, false);
    for (unsigned f = 0; f < 6; ++f) {
        p.faces[f].resize(4, false);
        for (unsigned k = 0; k < 4; ++k)
            p.faces[f].index[k] = quads[f][k];
    }
    // Edges and planes are derived from the faces, so this has to wait until every index is filled
    // in.
    p.initEdges();
    p.calcPlanes();
    return qvl::Ref<InclusionScan::IPolyhedron>(new meshdiff::CBasicPolyhedron(p));
}

// The plug-in as the component manager loads it, with its factory.
class MetricCalculatorPlugin : public ::testing::Test {
protected:
    // Runs once before the first test of the suite; a null export is reported here rather than
    // called in a test.
    static void SetUpTestSuite()
    {
        s_getExport = scantest::PluginGetExport();
        ASSERT_NE(s_getExport, nullptr);
    }

    static qvl::Ref<IPolyhedronMetricCalculator> NewCalculator()
    {
        auto object = scantest::NewFromFactory("com.velquor.vk.CPolyhedronMetricCalculatorFactory/1.0");
        return qvl::QueryRef<IPolyhedronMetricCalculator>(object.Get());
    }

    static scantest::GetExportFunction s_getExport;
};

scantest::GetExportFunction MetricCalculatorPlugin::s_getExport = nullptr;

TEST_F(MetricCalculatorPlugin, ExportsOnlyItsClassIdentifiersAndMakesNewCalculators)
{
    // Starts as a non-null dummy, so the null check below proves that the refused call cleared the
    // pointer itself.
    qvl::IObject* none = reinterpret_cast<qvl::IObject*>(1);
    EXPECT_EQ(-1, s_getExport("com.velquor.vk.PolyhedronMetricCalculatorFactoryContract/1.0", &none));
    EXPECT_EQ(nullptr, none);

    qvl::Ref<qvl::IObject> factory;
    ASSERT_EQ(0, s_getExport("com.velquor.vk.CPolyhedronMetricCalculatorFactory/1.0", factory.OutParam()));
    auto objects = qvl::QueryRef<qvl::IFactory>(factory.Get());
    ASSERT_TRUE(objects);
    EXPECT_EQ(-4, objects->CreateObject(nullptr));
    auto a = NewCalculator();
    auto b = NewCalculator();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.Get(), b.Get());
}

TEST_F(MetricCalculatorPlugin, VertexDistancesAreSignedDistancesToTheOtherSurface)
{
    auto calculator = NewCalculator();
    auto ball = qvl::Ref<InclusionScan::IPolyhedron>(
        new meshdiff::CBasicPolyhedron(meshdiff::testing::Sphere(4, 12, 16).get()));
    auto box = Cube(10.2);
    ASSERT_TRUE(calculator->SetPolyhedron(0, ball.Get()));
    ASSERT_TRUE(calculator->SetPolyhedron(1, box.Get()));
    // Only slots 0 and 1 exist.
    EXPECT_FALSE(calculator->SetPolyhedron(2, ball.Get()));

    // Inside the box, every vertex of the ball is as far from it as from its nearest face.
    std::vector<double> distances(ball->GetVerticesCount());
    // Measures from the vertices of slot 0 to the surface in slot 1, and writes one double for
    // each vertex of slot 0; the buffer must be that long.
    ASSERT_TRUE(calculator->CalculateVertexDistances(0, 1, distances.data()));
    for (unsigned i = 0; i < distances.size(); ++i) {
        const vel::Vector3& v = *ball->GetVertex(i);
        // The box reaches 5.1 from the centre along each axis. A vertex at (0, 0, 4) is 1.1 from
        // its nearest face and is expected as -1.1, since inside counts as negative.
        const double nearest = 5.1 - std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
        EXPECT_NEAR(-nearest, distances[i], 1e-9) << i;
    }
    // The corners of the box lie outside the ball.
    distances.assign(box->GetVerticesCount(), 0);
    // With the slots swapped the output has one value per box corner, hence the new buffer size. A
    // corner is 5.1 x sqrt(3) = 8.83 from the centre, so about 4.83 outside the ball; the
    // tolerance allows for the ball being made of flat faces.
    ASSERT_TRUE(calculator->CalculateVertexDistances(1, 0, distances.data()));
    for (double d : distances)
        EXPECT_NEAR(5.1 * std::sqrt(3.0) - 4, d, 0.1);

    const double point[3] = {0, 0, 5.5};
    double a = 0, b = 0;
    // The second index names the surface measured against: z = 5.5 is 0.4 above the box's face at
    // 5.1.
    ASSERT_TRUE(calculator->CalculatePointDistance(0, 1, point, &a));
    EXPECT_NEAR(0.4, a, 1e-9);
    // Against the ball of radius 4 the same point is about 1.5 away. Changing the first index from
    // 0 to 1 must not alter the result by a single bit.
    ASSERT_TRUE(calculator->CalculatePointDistance(0, 0, point, &a));
    ASSERT_TRUE(calculator->CalculatePointDistance(1, 0, point, &b));
    EXPECT_NEAR(1.5, a, 0.05);
    EXPECT_EQ(a, b);
    EXPECT_FALSE(calculator->CalculatePointDistance(5, 0, point, &a));
    // Outside the working box around both polyhedra the distance is the
    // library's marker for a point it cannot place.
    const double far[3] = {0, 0, 7};
    // The true distance would be 7 - 5.1 = 1.9, yet the call still succeeds, so a caller has to
    // look for the marker in the value.
    ASSERT_TRUE(calculator->CalculatePointDistance(0, 1, far, &a));
    EXPECT_EQ(1000.0, a);

    double figure = 0;
    ASSERT_TRUE(calculator->CalculateMetric(1, 0, IPolyhedronMetricCalculator::kMaxAbsolute, &figure));
    EXPECT_NEAR(5.1 * std::sqrt(3.0) - 4, figure, 0.1);
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(calculator->CalculateMetric(1, 0, IPolyhedronMetricCalculator::kMeanAbsolute, &figure));
    EXPECT_EQ("8 of 8\n", ::testing::internal::GetCapturedStdout());
    // An unknown kind is refused with one check line.
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(calculator->CalculateMetric(0, 1, 4, &figure));
    const std::string refused = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(0u, refused.find("QVL_RETURN_FALSE_IF: [MetricsCalculator.cpp:")) << refused;
    // The first line break is also the last character, so nothing follows the one line.
    EXPECT_EQ(refused.find('\n') + 1, refused.size()) << refused;
}

// A polyhedron without vertices cannot give the vertex that the distances
// start from, and the working box needs a first vertex of polyhedron 0; the
// library is bound before either is asked for.
TEST_F(MetricCalculatorPlugin, RefusesAPolyhedronWithoutVerticesWhereItsVerticesAreRead)
{
    auto cube = Cube(10);
    qvl::Ref<InclusionScan::IPolyhedron> none(new meshdiff::CBasicPolyhedron(vel::VelPolyhedron()));
    auto calculator = NewCalculator();
    ASSERT_TRUE(calculator->SetPolyhedron(0, cube.Get()));
    ASSERT_TRUE(calculator->SetPolyhedron(1, none.Get()));
    // No call below may touch this value; it still has to be -1 after the refusals.
    double out = -1;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(calculator->CalculateVertexDistances(1, 0, &out));
    // The summary alone accepts an empty list, so this refusal has to come from the distance step
    // before it.
    EXPECT_FALSE(calculator->CalculateMetric(1, 0, IPolyhedronMetricCalculator::kPercentile90, &out));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, printed.find("CBasicPolyhedron::GetVertex - index out of range")) << printed;
    EXPECT_NE(std::string::npos, printed.find("QVL_RETURN_FALSE_IF: [")) << printed;
    EXPECT_EQ(-1, out);

    // Here both the library and the first vertex of slot 0 are lacking; the printed message shows
    // which one is noticed first.
    qvltest::ScratchFolder empty;
    qvl::Ref<inclusionscan::CPolyhedronMetricCalculator> unbound(
        new inclusionscan::CPolyhedronMetricCalculator(empty.String()));
    unbound->SetPolyhedron(0, none.Get());
    unbound->SetPolyhedron(1, cube.Get());
    const double point[3] = {0, 0, 0};
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(unbound->CalculatePointDistance(0, 1, point, &out));
    const std::string unboundPrinted = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, unboundPrinted.find("Surface.dll not found!")) << unboundPrinted;
}

TEST_F(MetricCalculatorPlugin, RefusesUnsetSlotsAndFacesOfMoreThanThreeVertices)
{
    auto calculator = NewCalculator();
    auto cube = Cube(10);
    std::vector<double> distances(cube->GetVerticesCount());
    ASSERT_TRUE(calculator->SetPolyhedron(0, cube.Get()));
    // Slot 1 is still empty.
    EXPECT_FALSE(calculator->CalculateVertexDistances(0, 1, distances.data()));

    auto squares = SquareFacedCube();
    ASSERT_TRUE(calculator->SetPolyhedron(1, squares.Get()));
    ::testing::internal::CaptureStdout();
    // The three-vertex limit applies to the surface measured against, which is read face by face;
    // the polyhedron measured from only supplies vertices.
    const bool measured = calculator->CalculateVertexDistances(0, 1, distances.data());
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(measured);
    EXPECT_NE(printed.find("CSurfacePolyhedr::GetSideVerticesCount - more than 3 vertices"), std::string::npos)
        << printed;
    // Measuring from the square-faced cube against the triangulated one is fine.
    EXPECT_TRUE(calculator->CalculateVertexDistances(1, 0, distances.data()));
}

TEST(MetricCalculator, WithoutTheSurfaceLibraryBesideTheProgramEveryCalculationFails)
{
    qvltest::ScratchFolder empty;
    qvl::Ref<inclusionscan::CPolyhedronMetricCalculator> calculator(
        new inclusionscan::CPolyhedronMetricCalculator(empty.String()));
    auto cube = Cube(10);
    calculator->SetPolyhedron(0, cube.Get());
    calculator->SetPolyhedron(1, cube.Get());
    std::vector<double> distances(cube->GetVerticesCount());
    ::testing::internal::CaptureStdout();
    const bool measured = calculator->CalculateVertexDistances(0, 1, distances.data());
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(measured);
    EXPECT_NE(printed.find("Surface.dll not found!"), std::string::npos) << printed;

    // The same cube in the same slots now succeeds, so the folder alone caused the failure above.
    qvl::Ref<inclusionscan::CPolyhedronMetricCalculator> beside(
        new inclusionscan::CPolyhedronMetricCalculator(std::getenv("QVL_BIN_DIR")));
    beside->SetPolyhedron(0, cube.Get());
    beside->SetPolyhedron(1, cube.Get());
    EXPECT_TRUE(beside->CalculateVertexDistances(0, 1, distances.data()));
}

struct SummaryCase {
    const char* name;
    std::vector<double> distances;
    int kind;
    bool ok;
    // Compared only when ok is true; a refused case carries 0 as a filler.
    double expected;
};

class Summary : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(Summary, OfTheDistances)
{
    const SummaryCase& c = GetParam();
    // No expected figure is negative, so a summary that succeeds without writing its result fails
    // the comparison.
    double out = -1;
    EXPECT_EQ(c.ok, inclusionscan::SummariseDistances(c.distances, c.kind, &out));
    if (c.ok) {
        EXPECT_NEAR(c.expected, out, 1e-12);
    }
}

// Gives last down to first with the odd values negated: Range(1, 4) is {4, -3, 2, -1}. A
// percentile must therefore sort, and by absolute value: of eleven values the tenth smallest is 10
// by size, but 8 if signs counted.
std::vector<double> Range(int first, int last)
{
    std::vector<double> values;
    for (int v = last; v >= first; --v)
        values.push_back(v % 2 ? -v : v);
    return values;
}

// For {3, 4} the first kind gives sqrt(25) / 2 = 2.5, where the root of the mean square would be
// 3.54. The mean of {-2, 4} is 3 because signs are dropped first. Both percentile cases fit the
// sorted value at index floor(0.9 x count), which is 9 for ten and for eleven values. A distance
// of 1000 refuses the whole list, while -2000 passes, so the marker test looks at the signed
// value. An empty list succeeds, with 1000 for the percentile and 0 for the root and the maximum.
INSTANTIATE_TEST_SUITE_P(
    Metric, Summary,
    ::testing::Values(
        // The root of the sum of squares divided by the count, not the root of the mean square.
        SummaryCase{"RootOfSquaresOverCountOfThreeAndFour", {3, 4}, 0, true, 2.5},
        SummaryCase{"RmsOfNothing", {}, 0, true, 0}, SummaryCase{"MeanAbsolute", {-2, 4}, 1, true, 3},
        SummaryCase{"MaxAbsolute", {-2, 4}, 2, true, 4}, SummaryCase{"MaxAbsoluteOfNothing", {}, 2, true, 0},
        SummaryCase{"NinetiethOfTen", Range(1, 10), 3, true, 10},
        SummaryCase{"NinetiethOfEleven", Range(1, 11), 3, true, 10},
        SummaryCase{"NinetiethOfNothing", {}, 3, true, 1000},
        SummaryCase{"UnplacedPointRefused", {1, 1000}, 1, false, 0},
        SummaryCase{"LargeNegativePasses", {-2000}, 2, true, 2000}, SummaryCase{"UnknownKind", {1}, 4, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
