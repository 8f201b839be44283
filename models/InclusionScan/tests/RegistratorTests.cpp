// The registrators with our recognition library: a lopsided stone (an
// ellipsoid with one end cut off, so that only one placement fits) scanned at a known
// scale, rotation and translation, and the answers that must never pass for a
// placement.
#include "InclusionPolyhedron.h"
#include "MeshSimplifier.h"
#include "InclusionPolyhedron.h"
#include "RecognitionLoader.h"
#include "RecognitionRegistrator.h"
#include "RecognitionVoxelRegistrator.h"
#include "ScanFixtures.h"
#include "ScratchFolder.h"
#include "XRayStoneModeler.h"
#include "XrayRoughModelCalculator.h"

#include <FacetMath/solids/ConvexHull3.h>

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using scanfixtures::BinFolder;

using inclusionscan::CRecognitionRegistrator;
using inclusionscan::CRecognitionVoxelRegistrator;

// scan -> target: target = scale * R * scan + translation, R about (1, 2, 3)
// by 25 degrees, the scan's centre (32, 32, 32) going to the stone's (3, -2, 5).
struct Placement {
    double scale = 0.4013;
    double m[12];
    Placement()
    {
        const double n = std::sqrt(14.0), a = 25.0 * M_PI / 180.0;
        const double x = 1 / n, y = 2 / n, z = 3 / n, c = std::cos(a), s = std::sin(a), t = 1 - c;
        const double r[9] = {t * x * x + c,     t * x * y - s * z, t * x * z + s * y, t * x * y + s * z, t * y * y + c,
                             t * y * z - s * x, t * x * z - s * y, t * y * z + s * x, t * z * z + c};
        const double centre[3] = {3.0, -2.0, 5.0};
        for (int i = 0; i < 3; ++i) {
            m[4 * i + 3] = centre[i];
            for (int j = 0; j < 3; ++j) {
                m[4 * i + j] = scale * r[3 * i + j];
                m[4 * i + 3] -= 32.0 * m[4 * i + j];
            }
        }
    }
    vel::Vector3 Apply(const double p[3]) const
    {
        return vel::Vector3(m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + m[3],
                            m[4] * p[0] + m[5] * p[1] + m[6] * p[2] + m[7],
                            m[8] * p[0] + m[9] * p[1] + m[10] * p[2] + m[11]);
    }
};

// An ellipsoid of semi-axes 9, 7.5 and 6.5 about (3, -2, 5), one slanted end
// cut off: smooth, as the scan's smoothing leaves it, yet with one placement only.
vel::VelPolyhedron LopsidedStone()
{
    std::vector<vel::Vector3> points;
    for (int i = 0; i <= 16; ++i)
        for (int j = 0; j < (i == 0 || i == 16 ? 1 : 32); ++j) {
            const double theta = M_PI * i / 16, phi = 2 * M_PI * j / 32;
            const double x = 9 * std::sin(theta) * std::cos(phi), y = 7.5 * std::sin(theta) * std::sin(phi),
                         z = 6.5 * std::cos(theta);
            if (x / 9 + y / 7.5 + z / 6.5 > 1.1)
                continue;
            points.emplace_back(3 + x, -2 + y, 5 + z);
        }
    vel::VelPolyhedron hull;
    vel::convexHull(points.data(), static_cast<unsigned>(points.size()), hull);
    hull.initEdges();
    hull.calcPlanes();
    return hull;
}

bool InsideConvex(const vel::VelPolyhedron& p, const vel::Vector3& q)
{
    for (unsigned f = 0; f < p.nFaces; ++f) {
        const vel::Plane3& plane = p.faces[f].plane;
        if (plane.norm.x * q.x + plane.norm.y * q.y + plane.norm.z * q.z + plane.dist > 0)
            return false;
    }
    return true;
}

// The distance, in target units, between where the found transform and the
// true placement put a point of the scan.
double MappedDistance(const double found[16], const Placement& truth, const double p[3])
{
    const vel::Vector3 expected = truth.Apply(p);
    double q[4];
    for (int r = 0; r < 4; ++r)
        q[r] = found[4 * r] * p[0] + found[4 * r + 1] * p[1] + found[4 * r + 2] * p[2] + found[4 * r + 3];
    const double dx = q[0] / q[3] - expected.x, dy = q[1] / q[3] - expected.y, dz = q[2] / q[3] - expected.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The worst such distance over the corners of the scan's middle box.
double PlacementError(const double found[16], const Placement& truth)
{
    double worst = 0;
    for (int i = 0; i < 8; ++i) {
        const double p[3] = {(i & 1) ? 52.0 : 12.0, (i & 2) ? 52.0 : 12.0, (i & 4) ? 52.0 : 12.0};
        worst = std::max(worst, MappedDistance(found, truth, p));
    }
    return worst;
}

double Determinant3(const double m[16])
{
    return m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
           m[2] * (m[4] * m[9] - m[5] * m[8]);
}

struct LopsidedScan {
    LopsidedScan()
    {
        cube = scanfixtures::Voxelise(64, [this](double x, double y, double z) {
            const double p[3] = {x, y, z};
            return InsideConvex(stone, placement.Apply(p));
        });
        target = new inclusionscan::CBasicPolyhedron(stone);
    }
    vel::VelPolyhedron stone = LopsidedStone();
    Placement placement;
    qvl::Ref<inclusionscan::CVoxelCube> cube;
    qvl::Ref<InclusionScan::IPolyhedron> target;
};

qvl::Ref<CRecognitionVoxelRegistrator> VoxelRegistrator(LopsidedScan& scan, vk::IProgressBar* bar)
{
    qvl::Ref<CRecognitionVoxelRegistrator> registrator(new CRecognitionVoxelRegistrator(BinFolder()));
    EXPECT_TRUE(registrator->SetVoxelCube(scan.cube.Get()));
    EXPECT_TRUE(registrator->SetTargetModel(scan.target.Get()));
    EXPECT_TRUE(registrator->SetProgressBar(bar));
    qvl::Ref<InclusionScan::IRecognitionVoxelRegistratorParams> params;
    EXPECT_EQ(registrator->GetRegistratorParams(params.OutParam()), 0);
    params->SetScaleDiff(0.4);
    params->SetScaleError(0.006);
    return registrator;
}

TEST(VoxelRegistrator, RecoversTheScaleRotationAndTranslationOfTheScan)
{
    LopsidedScan scan;
    qvl::Ref<scanfixtures::CCancellingBar> bar(new scanfixtures::CCancellingBar(0));
    qvl::Ref<CRecognitionVoxelRegistrator> registrator = VoxelRegistrator(scan, bar.Get());
    double found[16] = {};
    ASSERT_TRUE(registrator->Register(found));
    // The scan's smoothing rounds the stone a little, which the found scale
    // makes up for by about one per cent; the turn is found within a degree
    // or two and the place within half a voxel (a voxel is 0.4 in the
    // target's units). A wrong pairing of the stone's axes is tens of degrees off.
    const double scale = std::cbrt(Determinant3(found)) / found[15];
    EXPECT_NEAR(scale, scan.placement.scale, 0.015 * scan.placement.scale);
    double turn = 0;  // trace of found rotation times the true one transposed
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            turn += found[4 * i + j] / (scale * found[15]) * scan.placement.m[4 * i + j] / scan.placement.scale;
    EXPECT_LT(std::acos(std::min(1.0, (turn - 1) / 2)) * 180 / M_PI, 2.0);
    const double centre[3] = {32, 32, 32};
    EXPECT_LT(MappedDistance(found, scan.placement, centre), 0.2);
    InclusionScan::IPolyhedron* model = nullptr;
    ASSERT_TRUE(registrator->GetXrayModel(&model));
    qvl::Ref<InclusionScan::IPolyhedron> held = qvl::Ref<InclusionScan::IPolyhedron>::Adopt(model);
    EXPECT_GT(model->GetSidesCount(), 100u);
    // The kept model itself is handed out, each time with a reference of its own.
    InclusionScan::IPolyhedron* again = nullptr;
    ASSERT_TRUE(registrator->GetXrayModel(&again));
    qvl::Ref<InclusionScan::IPolyhedron> heldAgain = qvl::Ref<InclusionScan::IPolyhedron>::Adopt(again);
    EXPECT_EQ(model, again);
    EXPECT_EQ(bar->texts.front(), "Polygonizing Xray model...");
}

TEST(VoxelRegistrator, GivesTheSameTransformOnOneAndOnEightThreads)
{
    LopsidedScan scan;
    double found[2][16] = {};
    const int threads[2] = {1, 8};
    for (int run = 0; run < 2; ++run) {
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads[run]);
        qvl::Ref<CRecognitionVoxelRegistrator> registrator = VoxelRegistrator(scan, nullptr);
        ASSERT_TRUE(registrator->Register(found[run]));
    }
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(found[0][i], found[1][i]) << "element " << i;
}

TEST(PolyhedronRegistrator, PlacesTheScanPolyhedronOnTheTarget)
{
    LopsidedScan scan;
    // The scan's own surface in the scan's frame: the target moved back.
    double inverse[16], forward[16] = {};
    std::copy(scan.placement.m, scan.placement.m + 12, forward);
    forward[15] = 1;
    ASSERT_TRUE(inclusionscan::InvertMatrix4(forward, inverse));
    vel::VelPolyhedron scanSurface(scan.stone);
    inclusionscan::TransformPolyhedron(scanSurface, inverse);
    qvl::Ref<InclusionScan::IPolyhedron> scanModel(new inclusionscan::CBasicPolyhedron(scanSurface));

    qvl::Ref<CRecognitionRegistrator> registrator(new CRecognitionRegistrator(BinFolder()));
    EXPECT_FALSE(registrator->SetVoxelCube(scan.cube.Get()));
    EXPECT_TRUE(registrator->SetAuxiliaryInput());
    double found[16];
    std::fill(found, found + 16, 7.0);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(registrator->Register(found));  // nothing set yet
    const std::string refused = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(0u, refused.find("QVL_RETURN_FALSE_IF: [RecognitionRegistrator.cpp:")) << refused;
    EXPECT_EQ(found[0], 7.0);
    ASSERT_TRUE(registrator->SetXrayModel(scanModel.Get()));
    ASSERT_TRUE(registrator->SetTargetModel(scan.target.Get()));
    ASSERT_TRUE(registrator->Register(found));
    EXPECT_LT(PlacementError(found, scan.placement), 0.1);
}

TEST(VoxelRegistrator, SearchesTwoHundredScalesAroundTheExpectedOne)
{
    const struct {
        int index;
        double scale;
    } cases[] = {{0, 0.97}, {1, 0.9701}, {100, 0.98}, {199, 0.9899}};
    for (const auto& c : cases)
        EXPECT_NEAR(inclusionscan::CandidateScale(0.98, 0.01, c.index), c.scale, 1e-12) << c.index;
}

TEST(VoxelRegistrator, ChoosesTheFirstOfTheBestMeasuredCandidates)
{
    const double nan = std::nan("");
    const struct {
        std::vector<double> mismatches;
        int chosen;
    } cases[] = {
        {{0.5, 0.2, 0.2, 0.7}, 1}, {{0.3, nan, 0.1}, 2}, {{nan, nan}, -1}, {{1000.0, 2000.0}, -1}, {{}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inclusionscan::ChooseCandidate(c.mismatches), c.chosen);
}

// The record's transform: rotation block, translation / magn, 1 / magn.
struct ConformCase {
    const char* name;
    ConformRecord record;
    double expected[16];
};

class Conform : public ::testing::TestWithParam<ConformCase> {};

TEST_P(Conform, Matrix)
{
    double m[16];
    inclusionscan::ConformMatrix(GetParam().record, m);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], GetParam().expected[i], 1e-12) << "element " << i;
}

const double kHalf = std::sqrt(0.5);

INSTANTIATE_TEST_SUITE_P(
    Records, Conform,
    ::testing::Values(
        ConformCase{
            "MagnifiedAndMoved", {1, 0, 0, 0, 1, 2, 3, 2}, {1, 0, 0, 0.5, 0, 1, 0, 1, 0, 0, 1, 1.5, 0, 0, 0, 0.5}},
        ConformCase{"ZeroSpinIsNoRotation", {0, 0, 0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        ConformCase{
            "QuarterTurnAboutZ", {kHalf, 0, 0, kHalf, 0, 0, 0, 1}, {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}),
    [](const ::testing::TestParamInfo<ConformCase>& info) { return std::string(info.param.name); });

// A bar that cancels once the scan model is being simplified: the
// registration then stops before the alignment, keeping its scan model.
class CStopBeforeAlignment : public scanfixtures::CCancellingBar {
public:
    CStopBeforeAlignment() : CCancellingBar(0) {}
    bool IsCanceled() override
    {
        for (const std::string& text : texts)
            if (text.rfind("Simplifying model with accuracy = ", 0) == 0)
                return true;
        return false;
    }
};

struct RecordLimitCase {
    const char* name;
    int size;           // of the scan cube, holding a ball
    double radius;      // of the ball, in voxels
    unsigned maxEdges;  // the modelling parameter
    unsigned limit;     // every count of the scan model stays below it
};

class VoxelRegistratorLimit : public ::testing::TestWithParam<RecordLimitCase> {};

// The scan model is simplified, the accuracy doubling from pass to pass, until
// its vertex, face and edge counts are all below the smaller of the max edges
// count and the legacy record's 65535.
TEST_P(VoxelRegistratorLimit, SimplifiesTheScanModelBelowIt)
{
    const RecordLimitCase& c = GetParam();
    const double centre = c.size / 2.0;
    const scanfixtures::Ball ball{{centre, centre, centre}, c.radius};
    qvl::Ref<inclusionscan::CVoxelCube> cube =
        scanfixtures::Voxelise(c.size, [&](double x, double y, double z) { return ball.Contains(x, y, z); });
    LopsidedScan target;
    qvl::Ref<CStopBeforeAlignment> bar(new CStopBeforeAlignment());
    qvl::Ref<CRecognitionVoxelRegistrator> registrator(new CRecognitionVoxelRegistrator(BinFolder()));
    ASSERT_TRUE(registrator->SetVoxelCube(cube.Get()));
    ASSERT_TRUE(registrator->SetTargetModel(target.target.Get()));
    ASSERT_TRUE(registrator->SetProgressBar(bar.Get()));
    // The modelling parameters are reached as the rough model calculator's are.
    qvl::Ref<InclusionScan::IXrayRoughModeler> modeler = qvl::QueryRef<InclusionScan::IXrayRoughModeler>(
        static_cast<InclusionScan::IXRayScanRegistrator*>(registrator.Get()));
    ASSERT_TRUE(modeler);
    qvl::Ref<InclusionScan::IXrayRoughModelerParams> params;
    ASSERT_TRUE(modeler->GetParams(params.OutParam()));
    ASSERT_TRUE(params);
    EXPECT_EQ(0.01, params->GetSimplificationAccuracy());
    params->SetMaxEdgesCount(static_cast<int>(c.maxEdges));
    double found[16] = {};
    EXPECT_FALSE(registrator->Register(found));

    InclusionScan::IPolyhedron* raw = nullptr;
    ASSERT_TRUE(registrator->GetXrayModel(&raw));
    qvl::Ref<InclusionScan::IPolyhedron> model = qvl::Ref<InclusionScan::IPolyhedron>::Adopt(raw);
    vel::VelPolyhedron scanModel;
    inclusionscan::CopyPolyhedron(*model, scanModel);
    EXPECT_GT(scanModel.nFaces, 0u);
    EXPECT_LT(scanModel.nVertexes, c.limit);
    EXPECT_LT(scanModel.nFaces, c.limit);
    EXPECT_LT(scanModel.nEdges, c.limit);
    std::vector<std::string> passes;
    for (const std::string& text : bar->texts)
        if (text.rfind("Simplifying model with accuracy = ", 0) == 0)
            passes.push_back(text);
    ASSERT_GE(passes.size(), 2u) << "the fixture must need more than one pass";
    EXPECT_EQ(passes[0], "Simplifying model with accuracy = 0.01 mm");
    EXPECT_EQ(passes[1], "Simplifying model with accuracy = 0.02 mm");
}

INSTANTIATE_TEST_SUITE_P(Scans, VoxelRegistratorLimit,
                         ::testing::Values(RecordLimitCase{"BallOf100In256Cube", 256, 100, 100000, 65535},
                                           RecordLimitCase{"MaxEdges1000", 64, 24, 1000, 1000}),
                         [](const ::testing::TestParamInfo<RecordLimitCase>& info) {
                             return std::string(info.param.name);
                         });

// No closed scan model comes below three edges: the simplification gives up
// after its last pass, and the registration fails without a scan model,
// instead of doubling the accuracy for ever.
TEST(VoxelRegistrator, GivesUpALimitThatNoModelReaches)
{
    const scanfixtures::Ball ball{{16, 16, 16}, 6};
    qvl::Ref<inclusionscan::CVoxelCube> cube =
        scanfixtures::Voxelise(32, [&](double x, double y, double z) { return ball.Contains(x, y, z); });
    LopsidedScan target;
    qvl::Ref<scanfixtures::CCancellingBar> bar(new scanfixtures::CCancellingBar(0));
    qvl::Ref<CRecognitionVoxelRegistrator> registrator(new CRecognitionVoxelRegistrator(BinFolder()));
    ASSERT_TRUE(registrator->SetVoxelCube(cube.Get()));
    ASSERT_TRUE(registrator->SetTargetModel(target.target.Get()));
    ASSERT_TRUE(registrator->SetProgressBar(bar.Get()));
    qvl::Ref<InclusionScan::IXrayRoughModelerParams> params;
    ASSERT_TRUE(qvl::QueryRef<InclusionScan::IXrayRoughModeler>(
                    static_cast<InclusionScan::IXRayScanRegistrator*>(registrator.Get()))
                    ->GetParams(params.OutParam()));
    params->SetMaxEdgesCount(3);
    double found[16];
    std::fill(found, found + 16, 7.0);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(registrator->Register(found));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("QVL_RETURN_FALSE_IF"), std::string::npos) << printed;
    for (double v : found)
        EXPECT_EQ(v, 7.0);
    InclusionScan::IPolyhedron* raw = nullptr;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(registrator->GetXrayModel(&raw));
    ::testing::internal::GetCapturedStdout();
    std::vector<std::string> passes;
    for (const std::string& text : bar->texts)
        if (text.rfind("Simplifying model with accuracy = ", 0) == 0)
            passes.push_back(text);
    ASSERT_EQ(passes.size(), static_cast<size_t>(inclusionscan::CVelPolyhedronSimplifier::kMaxPasses));
    EXPECT_EQ(passes.back(), "Simplifying model with accuracy = 2.14748e+07 mm");
}

// A cancel at any point of the registration is reported, and nothing is written.
class VoxelRegistratorCancel : public ::testing::TestWithParam<int> {};

TEST_P(VoxelRegistratorCancel, IsReportedAndWritesNoTransform)
{
    LopsidedScan scan;
    qvl::Ref<scanfixtures::CCancellingBar> bar(new scanfixtures::CCancellingBar(GetParam()));
    qvl::Ref<CRecognitionVoxelRegistrator> registrator = VoxelRegistrator(scan, bar.Get());
    double found[16];
    std::fill(found, found + 16, 7.0);
    EXPECT_FALSE(registrator->Register(found));
    for (double v : found)
        EXPECT_EQ(v, 7.0);
}

INSTANTIATE_TEST_SUITE_P(AtEveryStage, VoxelRegistratorCancel, ::testing::Values(1, 2, 3, 5));

TEST(Registrators, WithoutTheRecognitionLibraryFailAndSaySo)
{
    qvltest::ScratchFolder empty;
    LopsidedScan scan;
    qvl::Ref<CRecognitionRegistrator> polyhedral(new CRecognitionRegistrator(empty.Path().string()));
    ASSERT_TRUE(polyhedral->SetXrayModel(scan.target.Get()));
    ASSERT_TRUE(polyhedral->SetTargetModel(scan.target.Get()));
    double found[16];
    std::fill(found, found + 16, 7.0);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(polyhedral->Register(found));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Recognition.dll not found!"), std::string::npos);

    // The reducer is there, so the modelling steps run before the binding fails.
    for (const char* name :
         {inclusionscan::CSimplygonContainer::kFileName, inclusionscan::CSimplygonContainer::kCompanionFileName})
        std::filesystem::copy_file(std::filesystem::path(BinFolder()) / name, empty.Path() / name);
    qvl::Ref<CRecognitionVoxelRegistrator> voxel(new CRecognitionVoxelRegistrator(empty.Path().string()));
    ASSERT_TRUE(voxel->SetVoxelCube(scan.cube.Get()));
    ASSERT_TRUE(voxel->SetTargetModel(scan.target.Get()));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(voxel->Register(found));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Recognition.dll not found!"), std::string::npos);
    for (double v : found)
        EXPECT_EQ(v, 7.0);
}

TEST(VoxelRegistrator, RefusesMissingInputsAndParameters)
{
    qvl::Ref<CRecognitionVoxelRegistrator> registrator(new CRecognitionVoxelRegistrator(BinFolder()));
    double found[16] = {};
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(registrator->Register(found));
    const std::string refused = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(0u, refused.find("QVL_RETURN_FALSE_IF: [RecognitionVoxelRegistrator.cpp:")) << refused;
    EXPECT_FALSE(registrator->SetXrayModel(nullptr));
    EXPECT_FALSE(registrator->SetAuxiliaryInput());
    EXPECT_FALSE(registrator->SetTargetModel(nullptr));
    InclusionScan::IPolyhedron* model = nullptr;
    EXPECT_FALSE(registrator->GetXrayModel(&model));
    EXPECT_EQ(registrator->SetRegistratorParams(nullptr), qvl::STATUS_PRECONDITION);
    EXPECT_EQ(registrator->GetRegistratorParams(nullptr), qvl::STATUS_NULL_POINTER);
    qvl::Ref<InclusionScan::IRecognitionVoxelRegistratorParams> params;
    ASSERT_EQ(registrator->GetRegistratorParams(params.OutParam()), 0);
    EXPECT_EQ(params->GetThreshold(), 30);
    EXPECT_DOUBLE_EQ(params->GetSimplificationAccuracy(), 0.005);
    EXPECT_DOUBLE_EQ(params->GetScaleDiff(), 0.98);
    EXPECT_DOUBLE_EQ(params->GetScaleError(), 0.01);
    // The modelling parameters: a stranger object keeps them, a parameter object replaces them.
    EXPECT_FALSE(registrator->SetParams(nullptr));
    EXPECT_FALSE(registrator->SetParams(params.Get()));
    InclusionScan::IXrayRoughModelerParams* modelling = nullptr;
    EXPECT_FALSE(registrator->GetParams(nullptr));
    ASSERT_TRUE(registrator->GetParams(&modelling));
    ASSERT_NE(modelling, nullptr);
    modelling->Release();
    qvl::Ref<inclusionscan::CXrayRoughModelerParams> replacement(new inclusionscan::CXrayRoughModelerParams());
    EXPECT_TRUE(registrator->SetParams(static_cast<InclusionScan::IXrayRoughModelerParams1*>(replacement.Get())));
    ASSERT_TRUE(registrator->GetParams(&modelling));
    EXPECT_EQ(modelling, static_cast<InclusionScan::IXrayRoughModelerParams*>(replacement.Get()));
    modelling->Release();
    {
        // The cube goes before the registration: the registrator only watched it.
        qvl::Ref<inclusionscan::CVoxelCube> gone =
            scanfixtures::Voxelise(8, [](double, double, double) { return true; });
        EXPECT_TRUE(registrator->SetVoxelCube(gone.Get()));
    }
    qvl::Ref<InclusionScan::IPolyhedron> target(new inclusionscan::CBasicPolyhedron(LopsidedStone()));
    EXPECT_TRUE(registrator->SetTargetModel(target.Get()));
    EXPECT_FALSE(registrator->Register(found));
}

}  // namespace
