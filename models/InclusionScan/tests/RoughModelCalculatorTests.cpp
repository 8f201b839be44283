// The rough model calculator and its parameters through the real plug-in, as
// the component manager loads it: factories, defaults, the failures before a
// model, the model of a scanned ball, simplification to an edge limit with the
// reducer beside the program, and exceptions kept inside the plug-in.
#include "InclusionPolyhedron.h"
#include "PluginUnderTest.h"
#include "RoughModelerInterfaces.h"
#include "ScanTestSupport.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using InclusionScan::IPolyhedron;
using InclusionScan::IXRayRoughModelCalculator;
using InclusionScan::IXrayRoughModeler;
using InclusionScan::IXrayRoughModelerParams;
using InclusionScan::IXrayRoughModelerParams1;
using scantest::RecordingBar;

// Both ids name factories, not the objects themselves: the export hands out a factory, and its
// CreateObject makes the calculator or the parameters.
constexpr const char* kCalculatorFactory = "com.velquor.vk.CXrayRoughModelCalculatorFactory/1.0";
constexpr const char* kParamsFactory = "com.velquor.InclusionScan.CXrayRoughModelerParamsFactory/1.0";

// The volume of the model a calculator handed out, read through its interface.
double Volume(IPolyhedron* model)
{
    // The model is known here by its interface alone, so its geometry is copied into a concrete
    // polyhedron that can compute a volume. The copy belongs to the test and leaves the
    // calculator's model as it is.
    qvl::Ref<inclusionscan::CBasicPolyhedron> copy(new inclusionscan::CBasicPolyhedron(model));
    return copy->Polyhedron().volume();
}

// A cube that cannot even say its size.
class UnreadableCube : public InclusionScan::IVoxelCube, public qvl::ObjectImpl {
    QVL_IMPLEMENT_OBJECT(UnreadableCube)
public:
    virtual ~UnreadableCube() = default;
    int QueryInterface(const char* id, void** out) override
    {
        using I = InclusionScan::IVoxelCube;
        // The cube answers to its own interface and to the base object's id with the same part,
        // and to no other id.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<I>(I::IID(), this), qvl::QueryPart<I>(qvl::IObject::IID(), this)});
    }
    // Thrown from the test's code while the calculator is calling it; the calculation has to turn
    // it into a plain false.
    std::size_t GetVoxelsCount(std::size_t) override { throw std::runtime_error("the scan file went away"); }
    bool GetCubeLayer(std::size_t, std::uint8_t*, std::size_t) override { return false; }
    bool GetVoxelCubeBasis(double*) override { return false; }
    std::uint8_t* GetVoxelPtr(std::int32_t, std::int32_t, std::int32_t) override { return nullptr; }
    void Clear() override {}
};

// The calculators and parameters used here come out of the plug-in's factories, so calls cross the
// library boundary as they do in the program. Each helper call makes a new object, and the tests
// share nothing but the export pointer, which is looked up once for the whole suite.
class RoughModelPlugin : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_getExport = scantest::PluginGetExport();
        ASSERT_NE(s_getExport, nullptr);
    }

    static qvl::Ref<qvl::IObject> NewObject(const char* factoryId) { return scantest::NewFromFactory(factoryId); }
    static qvl::Ref<IXRayRoughModelCalculator> NewCalculator()
    {
        // The object's first reference is a temporary that lasts to the end of this statement,
        // long enough for the query to take the reference that is returned.
        return qvl::QueryRef<IXRayRoughModelCalculator>(NewObject(kCalculatorFactory).Get());
    }
    // Gives the calculator's live parameters, not a copy: a setter called on the result takes
    // effect at the next calculation. It is meant for a calculator that still has parameters;
    // after Reset, GetParams succeeds with a null object.
    static qvl::Ref<IXrayRoughModelerParams1> Params(IXRayRoughModelCalculator* calculator)
    {
        auto modeler = qvl::QueryRef<IXrayRoughModeler>(calculator);
        qvl::Ref<IXrayRoughModelerParams> params;
        EXPECT_TRUE(modeler->GetParams(params.OutParam()));
        return qvl::Ref<IXrayRoughModelerParams1>(static_cast<IXrayRoughModelerParams1*>(params.Get()));
    }

    static scantest::GetExportFunction s_getExport;
};

scantest::GetExportFunction RoughModelPlugin::s_getExport = nullptr;

TEST_F(RoughModelPlugin, ExportsFactoriesOfNewCalculatorsAndParameters)
{
    for (const char* id : {kCalculatorFactory, kParamsFactory}) {
        qvl::Ref<qvl::IObject> factory;
        ASSERT_EQ(0, s_getExport(id, factory.OutParam())) << id;
        auto objects = qvl::QueryRef<qvl::IFactory>(factory.Get());
        ASSERT_TRUE(objects);
        qvl::Ref<qvl::IObject> a, b;
        EXPECT_EQ(0, objects->CreateObject(a.OutParam()));
        EXPECT_EQ(0, objects->CreateObject(b.OutParam()));
        // Two calls must give two objects; a shared instance would let one user's settings leak
        // into another's calculation.
        EXPECT_NE(a.Get(), b.Get());
        EXPECT_EQ(-4, objects->CreateObject(nullptr));
    }
    for (const char* contract : {"com.velquor.vk.CXrayRoughModelCalculatorFactoryContract/1.0",
                                 "com.velquor.vk.XrayRoughModelerParamsFactoryContract/1.0"}) {
        // The pointer starts as a non-null dummy, so the check below proves that a failed export
        // clears it and does not merely leave it alone.
        qvl::IObject* none = reinterpret_cast<qvl::IObject*>(1);
        EXPECT_EQ(-1, s_getExport(contract, &none));
        EXPECT_EQ(nullptr, none);
    }
    auto calculator = NewObject(kCalculatorFactory);
    EXPECT_TRUE(qvl::QueryRef<IXRayRoughModelCalculator>(calculator.Get()));
    EXPECT_TRUE(qvl::QueryRef<IXrayRoughModeler>(calculator.Get()));
    // The calculator gives access to its parameters but does not answer for their interface
    // itself, and the parameters do not pass for a calculator.
    EXPECT_FALSE(qvl::QueryRef<IXrayRoughModelerParams>(calculator.Get()));
    auto params = NewObject(kParamsFactory);
    EXPECT_TRUE(qvl::QueryRef<IXrayRoughModelerParams>(params.Get()));
    EXPECT_FALSE(qvl::QueryRef<IXRayRoughModelCalculator>(params.Get()));
}

TEST_F(RoughModelPlugin, NewParametersHoldTheDefaultsAndKeepWhatIsSet)
{
    auto made = qvl::QueryRef<IXrayRoughModelerParams>(NewObject(kParamsFactory).Get());
    // A plain pointer without a reference of its own; made keeps the object alive to the end of
    // the test.
    auto* p = static_cast<IXrayRoughModelerParams1*>(made.Get());
    // The calculator is a temporary and is gone after this statement, so its parameters must live
    // on through this reference alone.
    auto held = Params(NewCalculator().Get());
    // Parameters from the factory and those a new calculator brings along must start with the same
    // values.
    for (IXrayRoughModelerParams1* params : {p, held.Get()}) {
        EXPECT_EQ(30, params->GetLowThreshold());
        EXPECT_EQ(255, params->GetHighThreshold());
        EXPECT_EQ(0.01, params->GetSimplificationAccuracy());
        EXPECT_EQ(0.0, params->GetReachedAccuracy());
        EXPECT_EQ(0, params->GetFirstSlice());
        EXPECT_EQ(-1, params->GetLastSlice());
        EXPECT_TRUE(params->GetFillHoles());
        EXPECT_EQ(65535, params->GetMaxEdgesCount());
        EXPECT_EQ(1.0, params->GetScale());
    }
    // The setters neither clamp nor cross-check: a negative threshold, one above 255 and a first
    // slice behind the last are kept as given. What such values mean is decided when a model is
    // calculated.
    p->SetLowThreshold(-5);
    p->SetHighThreshold(400);
    p->SetSimplificationAccuracy(0.3);
    p->SetReachedAccuracy(0.6);
    p->SetFirstSlice(7);
    p->SetLastSlice(3);
    p->SetFillHoles(false);
    p->SetMaxEdgesCount(-1);
    p->SetScale(0.25);
    EXPECT_EQ(-5, p->GetLowThreshold());
    EXPECT_EQ(400, p->GetHighThreshold());
    EXPECT_EQ(0.3, p->GetSimplificationAccuracy());
    EXPECT_EQ(0.6, p->GetReachedAccuracy());
    EXPECT_EQ(7, p->GetFirstSlice());
    EXPECT_EQ(3, p->GetLastSlice());
    EXPECT_FALSE(p->GetFillHoles());
    EXPECT_EQ(-1, p->GetMaxEdgesCount());
    EXPECT_EQ(0.25, p->GetScale());
}

TEST_F(RoughModelPlugin, RefusesToCalculateWithoutAModelOrALivingCube)
{
    auto scan = scantest::BallScan(16, 5, 180, 15);
    auto neverSet = NewCalculator();
    auto setNull = NewCalculator();
    setNull->SetVoxelCube(nullptr);
    auto cubeGone = NewCalculator();
    {
        // The block's end drops the last reference. The calculator merely watches its cube, so it
        // must notice that the cube is gone and not keep it alive.
        auto shortLived = scantest::BallScan(16, 5, 180, 15);
        cubeGone->SetVoxelCube(shortLived.Get());
    }
    auto unreadable = NewCalculator();
    // The temporary holds the one reference, so this cube too is gone after the statement and its
    // exception is never reached.
    unreadable->SetVoxelCube(qvl::Ref<UnreadableCube>(new UnreadableCube).Get());
    auto throwing = NewCalculator();
    // Held until the end of the test, so the calculator finds a living cube and runs into the
    // exception from GetVoxelsCount.
    qvl::Ref<UnreadableCube> held(new UnreadableCube);
    throwing->SetVoxelCube(held.Get());
    for (IXRayRoughModelCalculator* calculator :
         {neverSet.Get(), setNull.Get(), cubeGone.Get(), unreadable.Get(), throwing.Get()}) {
        // The same reference goes through both calls and must still be empty after them.
        qvl::Ref<IPolyhedron> model;
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(calculator->CalculateModel(model.OutParam()));
        EXPECT_FALSE(calculator->CalculateSimplifiedModel(model.OutParam()));
        const std::string printed = ::testing::internal::GetCapturedStdout();
        // One check line of the calculator's own for each refusal.
        std::istringstream lines(printed);
        int checks = 0;
        for (std::string line; std::getline(lines, line);) {
            // Other output is allowed between the check lines; rfind with position 0 tests whether
            // the line starts with the prefix.
            if (line.rfind("QVL_", 0) != 0)
                continue;
            ++checks;
            EXPECT_EQ(0u, line.rfind("QVL_RETURN_FALSE_IF: [XrayRoughModelCalculator.cpp:", 0)) << line;
        }
        // Two calls, two lines: a refusal may not set off a second check further up on its way
        // out.
        EXPECT_EQ(2, checks) << printed;
        EXPECT_FALSE(model);
    }
}

TEST_F(RoughModelPlugin, ModelsAScannedBallAsAClosedSolidOfItsVolume)
{
    const double radius = 20;
    auto scan = scantest::BallScan(64, radius, 180, 15);
    // About 33510 cubic voxels for radius 20. The scale applies to lengths, so volumes go with its
    // cube: 0.5 gives an eighth, about 4189, and 2 gives eight times as much.
    const double ball = 4.0 / 3.0 * M_PI * radius * radius * radius;
    // The ball's voxels are 180 and the surroundings 15, so both 30 to 255 and 100 to 200 pick out
    // the same ball. Of the slice ranges, 40 to 10 runs backwards and 200 to 300 lies outside the
    // 64 slices.
    const struct {
        int low, high;
        double scale;
        int first, last;
        double volume;
    } cases[] = {
        {30, 255, 1.0, 0, -1, ball},
        {30, 255, 0.5, 0, -1, ball / 8},
        // A range the polygoniser refuses leaves the whole cube in force.
        {30, 255, 1.0, 40, 10, ball},
        {30, 255, 1.0, 200, 300, ball},
        {100, 200, 2.0, 0, -1, ball * 8},
        // The bounds are taken as unsigned: a negative high passes every voxel.
        {30, -1, 1.0, 0, -1, ball},
    };
    for (const auto& c : cases) {
        auto calculator = NewCalculator();
        auto params = Params(calculator.Get());
        params->SetLowThreshold(c.low);
        params->SetHighThreshold(c.high);
        params->SetScale(c.scale);
        params->SetFirstSlice(c.first);
        params->SetLastSlice(c.last);
        ASSERT_TRUE(calculator->SetVoxelCube(scan.Get()));
        qvl::Ref<IPolyhedron> model;
        ::testing::internal::CaptureStdout();
        ASSERT_TRUE(calculator->CalculateModel(model.OutParam()));
        ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(model);
        // The surface is built from whole voxels, so the volume is compared within 3 per cent,
        // about 1005 for the unscaled ball.
        EXPECT_NEAR(c.volume, Volume(model.Get()), c.volume * 0.03) << c.scale << " " << c.first;
        qvl::Ref<inclusionscan::CBasicPolyhedron> copy(new inclusionscan::CBasicPolyhedron(model.Get()));
        // A volume means something only for a surface without gaps, so closedness is checked along
        // with it.
        EXPECT_TRUE(scantest::Closed(copy->Polyhedron()));
    }
    // ... and a negative low passes none, leaving nothing to model.
    {
        auto calculator = NewCalculator();
        auto params = Params(calculator.Get());
        // Taken as unsigned, -1 becomes the largest value, which no voxel reaches.
        params->SetLowThreshold(-1);
        ASSERT_TRUE(calculator->SetVoxelCube(scan.Get()));
        qvl::Ref<IPolyhedron> model;
        ::testing::internal::CaptureStdout();
        const bool calculated = calculator->CalculateModel(model.OutParam());
        ::testing::internal::GetCapturedStdout();
        // An empty result still counts as success, so a caller has to look at the vertex count and
        // not just at the return value.
        ASSERT_TRUE(calculated);
        EXPECT_EQ(0u, model->GetVerticesCount());
    }
    // The caller's cube is left as it was.
    EXPECT_EQ(180, *scan->GetVoxelPtr(32, 32, 32));
    EXPECT_EQ(15, *scan->GetVoxelPtr(0, 0, 0));
}

TEST_F(RoughModelPlugin, SimplifiesWithADoublingAccuracyUntilTheEdgeLimitIsMet)
{
    auto scan = scantest::BallScan(48, 15, 180, 15);
    auto calculator = NewCalculator();
    auto params = Params(calculator.Get());
    calculator->SetVoxelCube(scan.Get());
    qvl::Ref<RecordingBar> bar(new RecordingBar);
    calculator->SetProgressBar(bar.Get());

    qvl::Ref<IPolyhedron> simplified;
    ::testing::internal::CaptureStdout();
    // Simplification works on the model kept by an earlier CalculateModel and does not start that
    // calculation itself, so it fails here although a cube is set.
    EXPECT_FALSE(calculator->CalculateSimplifiedModel(simplified.OutParam()));
    // A null out still makes and keeps the model.
    EXPECT_FALSE(calculator->CalculateModel(nullptr));
    ::testing::internal::GetCapturedStdout();

    // The reducer is found beside the program even from a working directory
    // that holds a broken file of its name.
    qvltest::ScratchFolder working("working");
    std::ofstream(working / "libPelluxReducer.so") << "not a library";
    std::ofstream(working / "PelluxRP.dll") << "not a library";
    // Declared after the folder and so destroyed before it, while the folder still exists.
    scantest::InFolder in(working.Path());

    params->SetSimplificationAccuracy(0.05);
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(calculator->CalculateSimplifiedModel(simplified.OutParam()));
    ::testing::internal::GetCapturedStdout();
    // The default limit of 65535 edges is met at once, so this is the count after a single pass
    // and the base for the tighter limit below.
    const unsigned onePass = simplified->GetBonesCount();
    EXPECT_EQ(0.05, params->GetReachedAccuracy());
    // The bar was attached before the refused call above, so a single text also shows that the
    // refusal came before any pass was announced.
    ASSERT_EQ(1u, bar->texts.size());
    EXPECT_EQ("Simplifying model with accuracy = 0.05 mm", bar->texts[0]);

    // A limit below one pass's result takes further passes at 0.1, 0.2, ...
    params->SetMaxEdgesCount(static_cast<int>(onePass / 4));
    // Emptied so that the indices and the count below belong to this run alone.
    bar->texts.clear();
    qvl::Ref<IPolyhedron> smaller;
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(calculator->CalculateSimplifiedModel(smaller.OutParam()));
    ::testing::internal::GetCapturedStdout();
    EXPECT_LE(smaller->GetBonesCount(), onePass / 4);
    ASSERT_GE(bar->texts.size(), 2u);
    EXPECT_EQ("Simplifying model with accuracy = 0.05 mm", bar->texts[0]);
    EXPECT_EQ("Simplifying model with accuracy = 0.1 mm", bar->texts[1]);
    // The reached accuracy is that of the last pass. With one text per pass, n passes give 0.05 *
    // 2^(n-1): 0.1 after two, 0.2 after three.
    EXPECT_DOUBLE_EQ(0.05 * std::pow(2.0, bar->texts.size() - 1), params->GetReachedAccuracy());
    const double volume = Volume(smaller.Get());
    // Coarser passes move the surface further, hence 10 per cent here; the ball of radius 15 has a
    // volume of about 14137.
    EXPECT_NEAR(4.0 / 3.0 * M_PI * 15 * 15 * 15, volume, volume * 0.1);

    // A limit no model can meet, and an accuracy the reducer refuses, fail
    // without touching the kept models.
    const unsigned modelVertices = [&] {
        qvl::Ref<IPolyhedron> model;
        ::testing::internal::CaptureStdout();
        calculator->CalculateModel(model.OutParam());
        ::testing::internal::GetCapturedStdout();
        return model->GetVerticesCount();
    }();
    // Each case fails for one reason. Even a tetrahedron has six edges, so a limit of 3 is out of
    // reach with a good accuracy; 65535 is easily met, so there the negative accuracy is to blame.
    const struct {
        int limit;
        double accuracy;
    } failing[] = {{3, 0.05}, {65535, -1.0}};
    for (const auto& c : failing) {
        params->SetMaxEdgesCount(c.limit);
        params->SetSimplificationAccuracy(c.accuracy);
        qvl::Ref<IPolyhedron> none;
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(calculator->CalculateSimplifiedModel(none.OutParam()));
        ::testing::internal::GetCapturedStdout();
        EXPECT_FALSE(none);
    }
    // The model handed out earlier must not have been changed by the failed runs.
    EXPECT_LE(smaller->GetBonesCount(), onePass / 4);
    qvl::Ref<IPolyhedron> model;
    ::testing::internal::CaptureStdout();
    calculator->CalculateModel(model.OutParam());
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(modelVertices, model->GetVerticesCount());
}

TEST_F(RoughModelPlugin, ResetForgetsEverythingButTheProgressBar)
{
    auto scan = scantest::BallScan(24, 8, 180, 15);
    auto calculator = NewCalculator();
    auto modeler = qvl::QueryRef<IXrayRoughModeler>(calculator.Get());
    calculator->SetVoxelCube(scan.Get());
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(calculator->Reset());
    qvl::Ref<IXrayRoughModelerParams> params;
    // Having no parameters is not an error for GetParams: it returns true with a null object, so
    // callers must test the pointer as well.
    EXPECT_TRUE(modeler->GetParams(params.OutParam()));
    EXPECT_FALSE(params);
    qvl::Ref<IPolyhedron> model;
    EXPECT_FALSE(calculator->CalculateSimplifiedModel(model.OutParam()));
    // Without parameters there is nothing to calculate with.
    calculator->SetVoxelCube(scan.Get());
    // The cube was set again just before, which leaves the missing parameters as the reason for
    // this failure.
    EXPECT_FALSE(calculator->CalculateModel(model.OutParam()));
    // Only parameter objects are taken.
    EXPECT_FALSE(modeler->SetParams(nullptr));
    // A valid object, but one that does not answer for the parameters' interface.
    EXPECT_FALSE(modeler->SetParams(calculator.Get()));
    EXPECT_FALSE(modeler->GetParams(nullptr));
    ::testing::internal::GetCapturedStdout();
    auto fresh = NewObject(kParamsFactory);
    EXPECT_TRUE(modeler->SetParams(fresh.Get()));
    EXPECT_TRUE(modeler->GetParams(params.OutParam()));
    // The very object passed in comes back, not a copy. It is queried for the same interface
    // first, because pointers to different interfaces of one object need not be equal.
    EXPECT_EQ(qvl::QueryRef<IXrayRoughModelerParams>(fresh.Get()).Get(), params.Get());
    ::testing::internal::CaptureStdout();
    // The cube set after the reset is still in force; neither the failed calculation nor the
    // refused SetParams calls dropped it, so new parameters are all that was needed.
    EXPECT_TRUE(calculator->CalculateModel(model.OutParam()));
    ::testing::internal::GetCapturedStdout();
    EXPECT_GT(model->GetVerticesCount(), 0u);
}

TEST_F(RoughModelPlugin, GivesTheSameModelsWithOneThreadAndWithEight)
{
    auto scan = scantest::BallScan(40, 13, 180, 15);
    // The vertices of the model and of its simplification, in the calculator's order.
    auto run = [&](int threads) {
        // The limit lasts as long as this object, so it ends with each run. TBB obeys the smallest
        // limit in force, and a leftover 1 would keep the second run on one thread too.
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
        auto calculator = NewCalculator();
        calculator->SetVoxelCube(scan.Get());
        Params(calculator.Get())->SetSimplificationAccuracy(0.1);
        qvl::Ref<IPolyhedron> model, simplified;
        ::testing::internal::CaptureStdout();
        EXPECT_TRUE(calculator->CalculateModel(model.OutParam()));
        EXPECT_TRUE(calculator->CalculateSimplifiedModel(simplified.OutParam()));
        ::testing::internal::GetCapturedStdout();
        std::vector<double> coordinates;
        // Both models go into one list, so a difference in the polygonising or in the
        // simplification shows up in the same comparison.
        for (IPolyhedron* p : {model.Get(), simplified.Get()})
            for (unsigned v = 0; v < p->GetVerticesCount(); ++v)
                coordinates.insert(coordinates.end(), {p->GetVertex(v)->x, p->GetVertex(v)->y, p->GetVertex(v)->z});
        return coordinates;
    };
    const std::vector<double> one = run(1);
    // Two empty lists would also be equal, so the first run must have produced something.
    EXPECT_FALSE(one.empty());
    // Compared exactly, values and order alike: vertices numbered in the order threads finish, or
    // sums that depend on how the work was split, would fail here.
    EXPECT_EQ(one, run(8));
}

}  // namespace
