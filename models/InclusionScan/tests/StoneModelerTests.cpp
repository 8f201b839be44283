// The stone modeler on synthetic scans made here: an octagonal stone at ~180
// over ~15, with an open spherical cavity joined to a side face by a slot in
// the slice plane, and a closed inner void.
#include "Polygonizer.h"
#include "InclusionPolyhedron.h"
#include "ScanFixtures.h"
#include "VolumeMorphology.h"
#include "XRayStoneModeler.h"

#include <FacetMath/solids/ConvexHull3.h>
#include <FacetMath/solids/PolyhedronBuilders.h>

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using scanfixtures::BinFolder;

using inclusionscan::CBasicPolyhedron;
using inclusionscan::CXRayStoneModeler;
using InclusionScan::IXRayStoneModeler;
using scanfixtures::Ball;
using scanfixtures::Box;
using scanfixtures::Octagon;

struct StoneScan {
    explicit StoneScan(int size)
        : s(size / 96.0),
          stone{48 * s, 31.7 * s, 50 * s, 16.3 * s, 79.7 * s},
          cavity{{64 * s, 48 * s, 48 * s}, 12 * s},
          slot{{64 * s, 43 * s, 36 * s}, {1.0 * size, 53 * s, 60 * s}},
          hollow{{34 * s, 38 * s, 44 * s}, 6 * s}
    {
        cube = scanfixtures::Voxelise(size, [this](double x, double y, double z) {
            return stone.Contains(x, y, z) && !cavity.Contains(x, y, z) && !slot.Contains(x, y, z) &&
                   !hollow.Contains(x, y, z);
        });
        model = new CBasicPolyhedron(stone.Polyhedron());
        for (int z = 0; z < size; ++z)
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    if (stone.Contains(x + 0.5, y + 0.5, z + 0.5) &&
                        (cavity.Contains(x + 0.5, y + 0.5, z + 0.5) || slot.Contains(x + 0.5, y + 0.5, z + 0.5)))
                        ++openVoxels;
    }

    double s;
    Octagon stone;
    Ball cavity;
    Box slot;
    Ball hollow;
    qvl::Ref<inclusionscan::CVoxelCube> cube;
    qvl::Ref<InclusionScan::IPolyhedron> model;
    double openVoxels = 0;
};

// The reducer library is built beside the program, not beside the tests.

qvl::Ref<CXRayStoneModeler> Modeler(StoneScan& scan, vk::IProgressBar* bar = nullptr)
{
    qvl::Ref<CXRayStoneModeler> modeler(new CXRayStoneModeler(BinFolder()));
    EXPECT_TRUE(modeler->SetVoxelCube(scan.cube.Get()));
    EXPECT_TRUE(modeler->SetStoneModel(scan.model.Get()));
    EXPECT_TRUE(modeler->SetProgressBar(bar));
    return modeler;
}

bool Result(CXRayStoneModeler& modeler, int kind, vel::VelPolyhedron& out)
{
    InclusionScan::IPolyhedron* raw = nullptr;
    if (!modeler.GetModel(&raw, kind))
        return false;
    qvl::Ref<InclusionScan::IPolyhedron> held(raw);
    inclusionscan::CopyPolyhedron(*raw, out);
    return true;
}

// No other empty voxel lies within reach of the slot's mouth: the margin in
// front of it stays open, or the cavity would be sealed, filled and kept.
TEST(StoneModeler, CarvesTheOpenCavityAndKeepsTheClosedVoid)
{
    StoneScan scan(96);
    qvl::Ref<scanfixtures::CCancellingBar> bar(new scanfixtures::CCancellingBar(0));
    qvl::Ref<CXRayStoneModeler> modeler = Modeler(scan, bar.Get());
    ASSERT_TRUE(modeler->Calculate());

    vel::VelPolyhedron refined, xray;
    ASSERT_TRUE(Result(*modeler, IXRayStoneModeler::kRefinedModel, refined));
    ASSERT_TRUE(Result(*modeler, IXRayStoneModeler::kXrayModel, xray));
    const double expected = scan.stone.Volume() - scan.openVoxels;
    // Well inside the tenth that the goal allows, and tight enough that a
    // cavity left uncarved (4 % of the stone) fails it.
    EXPECT_NEAR(std::fabs(refined.volume()), expected, 0.02 * expected);
    for (unsigned f = 0; f < refined.nFaces; ++f)
        EXPECT_LT(refined.faces[f].plane.dist, 1e299) << "face " << f << " has no plane";
    // Points, not volumes, tell a carved cavity from a kept void: both are a
    // few per cent of the stone.
    const double* c = scan.cavity.centre;
    const double* v = scan.hollow.centre;
    EXPECT_FALSE(scanfixtures::IsInside(refined, c[0], c[1], c[2]));
    EXPECT_TRUE(scanfixtures::IsInside(refined, v[0], v[1], v[2]));
    EXPECT_TRUE(scanfixtures::IsInside(refined, 30, 60, 30));
    EXPECT_FALSE(scanfixtures::IsInside(xray, c[0], c[1], c[2]));
    EXPECT_TRUE(scanfixtures::IsInside(xray, v[0], v[1], v[2]));
    for (unsigned f = 0; f < refined.nFaces; ++f)
        EXPECT_EQ(refined.faces[f].count, 3u);
    ASSERT_FALSE(bar->texts.empty());
    const std::vector<std::string> stages = {"Detecting cavities...", "Polygonizing cavity model...",
                                             "Simplifying cavity model...",
                                             "Simplifying model with accuracy = 0.01 mm"};
    EXPECT_EQ(bar->texts, stages);
}

std::vector<std::tuple<double, double, double>> SortedVertices(const vel::VelPolyhedron& p)
{
    std::vector<std::tuple<double, double, double>> vertices;
    for (unsigned i = 0; i < p.nVertexes; ++i)
        vertices.emplace_back(p.vertexes[i].x, p.vertexes[i].y, p.vertexes[i].z);
    std::sort(vertices.begin(), vertices.end());
    return vertices;
}

TEST(StoneModeler, GivesTheSameModelsOnOneAndOnEightThreads)
{
    vel::VelPolyhedron results[2][2];
    const int threads[2] = {1, 8};
    for (int run = 0; run < 2; ++run) {
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads[run]);
        StoneScan scan(48);
        qvl::Ref<CXRayStoneModeler> modeler = Modeler(scan);
        ASSERT_TRUE(modeler->Calculate());
        ASSERT_TRUE(Result(*modeler, IXRayStoneModeler::kRefinedModel, results[run][0]));
        ASSERT_TRUE(Result(*modeler, IXRayStoneModeler::kXrayModel, results[run][1]));
    }
    for (int kind = 0; kind < 2; ++kind) {
        EXPECT_GT(results[0][kind].nVertexes, 0u);
        EXPECT_EQ(results[0][kind].nFaces, results[1][kind].nFaces);
        EXPECT_EQ(SortedVertices(results[0][kind]), SortedVertices(results[1][kind]));
        EXPECT_DOUBLE_EQ(results[0][kind].volume(), results[1][kind].volume());
    }
}

qvl::Ref<InclusionScan::IPolyhedron> BoxModel(const Box& stone)
{
    std::vector<vel::Vector3> corners;
    for (int i = 0; i < 8; ++i)
        corners.emplace_back((i & 1) ? stone.hi[0] : stone.lo[0], (i & 2) ? stone.hi[1] : stone.lo[1],
                             (i & 4) ? stone.hi[2] : stone.lo[2]);
    vel::VelPolyhedron box;
    vel::convexHull(corners.data(), 8, box);
    box.initEdges();
    box.calcPlanes();
    return qvl::Ref<InclusionScan::IPolyhedron>(new CBasicPolyhedron(box));
}

// A stone that covers the corner of every slice where the detection's flood
// fill would start: the cavity is still found through the rest of the border.
TEST(StoneModeler, FindsTheCavityOfAStoneCoveringTheSliceCorner)
{
    const Box stone{{-3.3, 10.3, 8.3}, {36.3, 50.7, 39.7}};
    const Ball cavity{{20, 30, 24}, 6};
    const Box slot{{20, 25, 17}, {48, 35, 31}};
    qvl::Ref<inclusionscan::CVoxelCube> cube = scanfixtures::Voxelise(48, [&](double x, double y, double z) {
        return stone.Contains(x, y, z) && !cavity.Contains(x, y, z) && !slot.Contains(x, y, z);
    });
    ASSERT_GT(*cube->GetVoxelPtr(0, 47, 24), 100);  // the corner is material
    qvl::Ref<InclusionScan::IPolyhedron> model = BoxModel(stone);

    qvl::Ref<CXRayStoneModeler> modeler(new CXRayStoneModeler(BinFolder()));
    ASSERT_TRUE(modeler->SetVoxelCube(cube.Get()));
    ASSERT_TRUE(modeler->SetStoneModel(model.Get()));
    ASSERT_TRUE(modeler->Calculate());
    vel::VelPolyhedron refined;
    ASSERT_TRUE(Result(*modeler, IXRayStoneModeler::kRefinedModel, refined));
    EXPECT_FALSE(scanfixtures::IsInside(refined, 20, 30, 24));
    EXPECT_TRUE(scanfixtures::IsInside(refined, 5, 20, 24));
}

// The three counts printed on the line that starts with `title`.
std::vector<unsigned> PrintedCounts(const std::string& output, const std::string& title)
{
    std::smatch match;
    const std::regex line(title + " - vertices: (\\d+) facets: (\\d+) bones: (\\d+)");
    if (!std::regex_search(output, match, line))
        return {};
    return {static_cast<unsigned>(std::stoul(match[1])), static_cast<unsigned>(std::stoul(match[2])),
            static_cast<unsigned>(std::stoul(match[3]))};
}

// A ball of radius 100 in a 256^3 scan: its surface has far more than 65535
// elements, so the solid model is simplified again and again, the accuracy
// doubling, until every count is below the legacy record's limit; the refined
// model is simplified once more and printed as it is handed out.
TEST(StoneModeler, SimplifiesALargeScanBelowTheRecordLimits)
{
    const Ball ball{{128, 128, 128}, 100};
    qvl::Ref<inclusionscan::CVoxelCube> cube =
        scanfixtures::Voxelise(256, [&](double x, double y, double z) { return ball.Contains(x, y, z); });
    {
        InclusionScan::IVoxelCube* binary = nullptr;
        ASSERT_TRUE(inclusionscan::BinarizeVoxelCube(*cube, false, &binary, 128, 255, true));
        qvl::Ref<InclusionScan::IVoxelCube> mask = qvl::Ref<InclusionScan::IVoxelCube>::Adopt(binary);
        inclusionscan::CPolygonizer polygonizer(mask.Get());
        vel::VelPolyhedron raw;
        ASSERT_TRUE(polygonizer.Polygonize(raw));
        ASSERT_GT(raw.nFaces, 65535u) << "the fixture must exceed the limit";
    }
    qvl::Ref<scanfixtures::CCancellingBar> bar(new scanfixtures::CCancellingBar(0));
    qvl::Ref<CXRayStoneModeler> modeler(new CXRayStoneModeler(BinFolder()));
    ASSERT_TRUE(modeler->SetVoxelCube(cube.Get()));
    ASSERT_TRUE(modeler->SetStoneModel(BoxModel(Box{{20, 20, 20}, {236, 236, 236}}).Get()));
    ASSERT_TRUE(modeler->SetProgressBar(bar.Get()));
    ::testing::internal::CaptureStdout();
    const bool calculated = modeler->Calculate();
    const std::string output = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(calculated);

    vel::VelPolyhedron xray, refined;
    ASSERT_TRUE(Result(*modeler, IXRayStoneModeler::kXrayModel, xray));
    ASSERT_TRUE(Result(*modeler, IXRayStoneModeler::kRefinedModel, refined));
    for (const vel::VelPolyhedron* model : {&xray, &refined}) {
        EXPECT_LT(model->nVertexes, 65535u);
        EXPECT_LT(model->nFaces, 65535u);
        EXPECT_LT(model->nEdges, 65535u);
    }
    const double volume = 4.0 / 3.0 * M_PI * 100 * 100 * 100;
    EXPECT_NEAR(std::fabs(refined.volume()), volume, 0.03 * volume);
    EXPECT_TRUE(scanfixtures::IsInside(refined, 128, 128, 128));

    // Each pass is shown with its accuracy, from the modeler's 0.01 on.
    std::vector<std::string> passes;
    for (const std::string& text : bar->texts)
        if (text.rfind("Simplifying model with accuracy = ", 0) == 0)
            passes.push_back(text);
    ASSERT_FALSE(passes.empty());
    EXPECT_EQ(passes.front(), "Simplifying model with accuracy = 0.01 mm");
    for (std::size_t i = 1; i < passes.size(); ++i) {
        std::ostringstream expected;
        expected << "Simplifying model with accuracy = " << 0.01 * std::pow(2.0, static_cast<double>(i)) << " mm";
        EXPECT_EQ(passes[i], expected.str());
    }
    EXPECT_EQ(PrintedCounts(output, "Model after simplification"),
              (std::vector<unsigned>{refined.nVertexes, refined.nFaces, refined.nEdges}));
}

// The n-th question to the bar cancels: every stage of the cavity detection
// asks at least once, so each of these stops it somewhere inside.
class StoneModelerCancel : public ::testing::TestWithParam<int> {};

TEST_P(StoneModelerCancel, StopsCleanlyAndKeepsNoModels)
{
    StoneScan scan(48);
    qvl::Ref<scanfixtures::CCancellingBar> bar(new scanfixtures::CCancellingBar(GetParam()));
    qvl::Ref<CXRayStoneModeler> modeler = Modeler(scan, bar.Get());
    EXPECT_FALSE(modeler->Calculate());
    // Only a cancel before the first stage leaves the bar at 0; one seen during a
    // stage still shows that stage as passed before the detection ends.
    const int shown = bar->GetProgress();
    if (GetParam() == 1)
        EXPECT_EQ(0, shown);
    else
        EXPECT_TRUE(shown == 25 || shown == 50 || shown == 75 || shown == 100) << shown;
    vel::VelPolyhedron model;
    EXPECT_FALSE(Result(*modeler, IXRayStoneModeler::kRefinedModel, model));
    EXPECT_FALSE(Result(*modeler, IXRayStoneModeler::kXrayModel, model));
    // The scan stays whole: the caller's cube is only read.
    EXPECT_EQ(scan.cube->GetVoxelsCount(2), 48u);
    EXPECT_GT(*scan.cube->GetVoxelPtr(24, 24, 10), 100);
}

INSTANTIATE_TEST_SUITE_P(AtEveryStage, StoneModelerCancel, ::testing::Values(1, 2, 3, 4, 6, 8));

// Failures inside the calculation come back as false, never as an exception.
struct Unworkable {
    const char* name;
    double transform[16];
};

class StoneModelerFailure : public ::testing::TestWithParam<Unworkable> {};

TEST_P(StoneModelerFailure, IsReportedAsFalse)
{
    StoneScan scan(48);
    qvl::Ref<CXRayStoneModeler> modeler = Modeler(scan);
    ASSERT_TRUE(modeler->SetTransform(GetParam().transform));
    EXPECT_FALSE(modeler->Calculate());
    vel::VelPolyhedron model;
    EXPECT_FALSE(Result(*modeler, IXRayStoneModeler::kRefinedModel, model));
}

INSTANTIATE_TEST_SUITE_P(Transforms, StoneModelerFailure,
                         ::testing::Values(Unworkable{"Singular", {}},
                                           Unworkable{"StoneBesideTheScan",
                                                      {1, 0, 0, -1000, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}),
                         [](const ::testing::TestParamInfo<Unworkable>& info) { return std::string(info.param.name); });

// A stone model wholly above the scan's slices: every slice's plane misses
// it, which the section reports as a cut that succeeded with no contour.
TEST(StoneModeler, AStoneAboveTheSlicesCutsEverySliceIntoNoContour)
{
    StoneScan scan(48);
    qvl::Ref<CXRayStoneModeler> modeler = Modeler(scan);
    const double above[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -1000, 0, 0, 0, 1};
    ASSERT_TRUE(modeler->SetTransform(above));
    ::testing::internal::CaptureStdout();
    modeler->Calculate();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    size_t lines = 0;
    for (size_t at = printed.find("Contours count: "); at != std::string::npos;
         at = printed.find("Contours count: ", at + 1)) {
        EXPECT_EQ("Contours count: 0 resp = 1\n", printed.substr(at, printed.find('\n', at) - at + 1));
        ++lines;
    }
    EXPECT_EQ(48u, lines);
}

// A stone model of more facets than the intersection's 16-bit indices number cannot clip
// the scan's model: the calculation fails and says why, where an empty clip would pass
// for a stone that the scan does not meet.
TEST(StoneModeler, TellsWhyAStoneModelTooFineCannotClip)
{
    StoneScan scan(48);
    vel::VelPolyhedron fine;
    vel::makeEllipsoid(fine, 40000, 14, 14, 15);
    vel::translate(fine, vel::Vector3(24, 24, 24));
    ASSERT_GT(fine.nFaces, 65536u);
    qvl::Ref<InclusionScan::IPolyhedron> model(new CBasicPolyhedron(fine));
    qvl::Ref<CXRayStoneModeler> modeler = Modeler(scan);
    ASSERT_TRUE(modeler->SetStoneModel(model.Get()));
    ::testing::internal::CaptureStdout();
    const bool calculated = modeler->Calculate();
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(calculated);
    EXPECT_NE(output.find("cannot be clipped by the stone model (" + std::to_string(fine.nVertexes) + " vertices, " +
                          std::to_string(fine.nFaces) +
                          " facets): the intersection takes models of at most 65536 vertices and 65536 facets"),
              std::string::npos)
        << output;
    vel::VelPolyhedron result;
    EXPECT_FALSE(Result(*modeler, IXRayStoneModeler::kRefinedModel, result));
    EXPECT_FALSE(Result(*modeler, IXRayStoneModeler::kXrayModel, result));
}

TEST(StoneModeler, RefusesMissingInputs)
{
    qvl::Ref<CXRayStoneModeler> modeler(new CXRayStoneModeler(BinFolder()));
    EXPECT_FALSE(modeler->Calculate());
    qvl::Ref<inclusionscan::CVoxelCube> flat(new inclusionscan::CVoxelCube(8, 8, 0));
    EXPECT_FALSE(modeler->SetVoxelCube(flat.Get()));
    EXPECT_FALSE(modeler->SetVoxelCube(nullptr));
    EXPECT_FALSE(modeler->SetTransform(nullptr));
    EXPECT_FALSE(modeler->SetStoneModel(nullptr));
    InclusionScan::IPolyhedron* out = nullptr;
    EXPECT_FALSE(modeler->GetModel(&out, 0));
    EXPECT_FALSE(modeler->GetModel(&out, 2));
    EXPECT_FALSE(modeler->GetModel(nullptr, 0));

    StoneScan scan(24);
    EXPECT_TRUE(modeler->SetStoneModel(scan.model.Get()));
    EXPECT_FALSE(modeler->Calculate());  // no cube yet
    {
        qvl::Ref<inclusionscan::CVoxelCube> gone =
            scanfixtures::Voxelise(24, [](double, double, double) { return true; });
        EXPECT_TRUE(modeler->SetVoxelCube(gone.Get()));
    }
    EXPECT_FALSE(modeler->Calculate());  // the cube was destroyed by its owner
}

}  // namespace
