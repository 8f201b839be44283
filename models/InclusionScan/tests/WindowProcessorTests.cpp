// The window processor on boxes built here, with the collections and variant
// arrays of the real core types plug-in.
#include "InclusionPolyhedron.h"
#include "WindowProcessor.h"
#include "XRayStoneModeler.h"

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IString.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using inclusionscan::CBasicPolyhedron;
using inclusionscan::CWindowProcessor;

// A polyhedron of the vertexes and side loops, with its edges and planes.
qvl::Ref<CBasicPolyhedron> Solid(const std::vector<vel::Vector3>& vertexes,
                                 const std::vector<std::vector<unsigned>>& loops)
{
    vel::VelPolyhedron p;
    p.resizeVertexes(static_cast<unsigned>(vertexes.size()), false);
    std::copy(vertexes.begin(), vertexes.end(), p.vertexes);
    p.resizeFaces(static_cast<unsigned>(loops.size()), false);
    for (unsigned f = 0; f < loops.size(); ++f)
        p.faces[f].copyFrom(loops[f].data(), static_cast<unsigned>(loops[f].size()));
    p.initEdges();
    p.calcPlanes();
    return qvl::Ref<CBasicPolyhedron>(new CBasicPolyhedron(p));
}

// A box of [0, a] x [0, b] x [0, c] with outward square sides: bottom, top
// (side 1), then four walls. With a fan, the top is four triangles about a
// centre vertex (index 8), each nudged up by `bulge`.
qvl::Ref<CBasicPolyhedron> Box(double a, double b, double c, bool fan = false, double bulge = 0)
{
    std::vector<vel::Vector3> vertexes;
    for (unsigned i = 0; i < 8; ++i)
        vertexes.emplace_back((i & 1) ? a : 0, (i & 2) ? b : 0, (i & 4) ? c : 0);
    std::vector<std::vector<unsigned>> loops = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    if (fan) {
        vertexes.emplace_back(a / 2, b / 2, c + bulge);
        loops.erase(loops.begin() + 1);
        for (const auto& t : std::vector<std::vector<unsigned>>{{4, 5, 8}, {5, 7, 8}, {7, 6, 8}, {6, 4, 8}})
            loops.push_back(t);
    }
    return Solid(vertexes, loops);
}

TEST(WindowProcessor, FlattensTheTopOfACubeIntoTwoTriangles)
{
    qvl::Ref<CBasicPolyhedron> cube = Box(1, 1, 1);
    const unsigned top = 1;
    cube->AddWindow(&top, 1);
    qvl::Ref<CWindowProcessor> processor(new CWindowProcessor());
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(0, processor->ProcessWindow(cube.Get(), 0));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Vertex chains found: 1\n"), std::string::npos);
    EXPECT_NE(printed.find("Model processed \n"), std::string::npos);
    EXPECT_EQ(cube->GetVerticesCount(), 8u);
    EXPECT_EQ(cube->GetSidesCount(), 7u);
    EXPECT_NEAR(std::fabs(cube->Polyhedron().volume()), 1.0, 1e-12);
    // The cap's triangles face outwards, as the side they replace did.
    for (unsigned s = 5; s < 7; ++s) {
        EXPECT_EQ(cube->GetSideVerticesCount(s), 3u);
        EXPECT_NEAR(cube->GetSidePlane(s)->norm.z, 1.0, 1e-12);
    }
}

TEST(WindowProcessor, RemovesTheCentreOfAFannedTopAndProjectsItsCorners)
{
    qvl::Ref<CBasicPolyhedron> box = Box(4, 2, 1, true, 0.3);
    const unsigned fan[4] = {5, 6, 7, 8};
    box->AddWindow(fan, 4);
    qvl::Ref<CWindowProcessor> processor(new CWindowProcessor());
    ASSERT_EQ(0, processor->ProcessWindow(box.Get(), 0));
    EXPECT_EQ(box->GetVerticesCount(), 8u);
    EXPECT_EQ(box->GetSidesCount(), 7u);
    // The fitted plane through the corners and the raised centre is level,
    // a little above the corners; every corner now lies in it.
    const double level = box->GetVertex(4)->z;
    EXPECT_GT(level, 1.0);
    EXPECT_LT(level, 1.3);
    for (unsigned v = 4; v < 8; ++v)
        EXPECT_NEAR(box->GetVertex(v)->z, level, 1e-9);
    for (unsigned v = 0; v < 4; ++v)
        EXPECT_EQ(box->GetVertex(v)->z, 0.0);
}

TEST(WindowProcessor, LeavesThePolyhedronAloneWhenTheWindowDoesNotExist)
{
    qvl::Ref<CBasicPolyhedron> cube = Box(1, 1, 1);
    qvl::Ref<CWindowProcessor> processor(new CWindowProcessor());
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(-1, processor->ProcessWindow(cube.Get(), 3));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // The fit has no points and fails without a line; the forwarding names the processor's source.
    EXPECT_EQ(0u, printed.find("QVL_FORWARD_FAILURE: [WindowProcessor.cpp:")) << printed;
    EXPECT_EQ(1, std::count(printed.begin(), printed.end(), '\n')) << printed;
    EXPECT_EQ(-1, processor->ProcessWindow(nullptr, 0));
    EXPECT_EQ(cube->GetVerticesCount(), 8u);
    EXPECT_EQ(cube->GetSidesCount(), 6u);
    EXPECT_EQ(0, processor->Reserved());
}

// A polyhedron that can be read and has windows, but cannot be edited.
class CReadOnlyPolyhedron : public InclusionScan::IPolyhedron, public InclusionScan::IWindows, public qvl::ObjectImpl {
    QVL_IMPLEMENT_OBJECT(CReadOnlyPolyhedron)
public:
    explicit CReadOnlyPolyhedron(qvl::Ref<CBasicPolyhedron> solid) : m_solid(std::move(solid)) {}
    int QueryInterface(const char* id, void** out) override
    {
        using P = InclusionScan::IPolyhedron;
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<P>(P::IID(), this), qvl::QueryPart<P>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<P>(qvl::IObjectBase::IID(), this),
                                    qvl::QueryPart<InclusionScan::IWindows>(InclusionScan::IWindows::IID(), this)});
    }
    unsigned GetVerticesCount() override { return m_solid->GetVerticesCount(); }
    const vel::Vector3* GetVertex(unsigned i) override { return m_solid->GetVertex(i); }
    unsigned GetSidesCount() override { return m_solid->GetSidesCount(); }
    unsigned GetSideVerticesCount(unsigned i) override { return m_solid->GetSideVerticesCount(i); }
    const unsigned* GetSideInds(unsigned i) override { return m_solid->GetSideInds(i); }
    const vel::Plane3* GetSidePlane(unsigned i) override { return m_solid->GetSidePlane(i); }
    unsigned GetBonesCount() override { return m_solid->GetBonesCount(); }
    const vel::Edge* GetBone(unsigned i) override { return m_solid->GetBone(i); }
    unsigned GetWindowsCount() override { return m_solid->GetWindowsCount(); }
    const unsigned* GetWindow(unsigned i) override { return m_solid->GetWindow(i); }
    unsigned GetWindowSize(unsigned i) override { return m_solid->GetWindowSize(i); }
    bool AddWindow(const unsigned* sides, unsigned count) override { return m_solid->AddWindow(sides, count); }
    bool ClearWindows() override { return m_solid->ClearWindows(); }

private:
    ~CReadOnlyPolyhedron() = default;
    qvl::Ref<CBasicPolyhedron> m_solid;
};

// The plane and the chain are found and written; the edit is refused.
TEST(WindowProcessor, FindsTheWindowOfAReadOnlyPolyhedronButCannotFlattenIt)
{
    qvl::Ref<CBasicPolyhedron> cube = Box(1, 1, 1);
    const unsigned top = 1;
    cube->AddWindow(&top, 1);
    qvl::Ref<CReadOnlyPolyhedron> readOnly(new CReadOnlyPolyhedron(cube));
    qvl::Ref<CWindowProcessor> processor(new CWindowProcessor());
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(-1, processor->ProcessWindow(readOnly.Get(), 0));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    const std::string expected[] = {
        "Plane estimated: ", "Vertex chains found: 1\n",
        "QVL_RETURN_FAIL_IF_NULL: [WindowProcessor.cpp:", "QVL_FORWARD_FAILURE: [WindowProcessor.cpp:"};
    std::size_t at = 0;
    for (const std::string& line : expected) {
        at = printed.find(line, at);
        ASSERT_NE(std::string::npos, at) << line << " in " << printed;
    }
    EXPECT_EQ(std::string::npos, printed.find("Model processed")) << printed;
    EXPECT_EQ(cube->GetVerticesCount(), 8u);
    EXPECT_EQ(cube->GetSidesCount(), 6u);
}

// An open polyhedron: the given triangles over the corners of the unit square
// in the plane z = 0, lifted by `lift` at vertex 1.
qvl::Ref<CBasicPolyhedron> Open(const std::vector<std::vector<unsigned>>& loops, double lift)
{
    return Solid({{0, 0, 0}, {1, 0, lift}, {1, 1, 0}, {0, 1, 0}}, loops);
}

// At the open edge of an open polyhedron no side outside the window holds the
// boundary's vertices; they stay all the same, and the cap is made of them.
TEST(WindowProcessor, ClosesAWindowAtTheOpenEdgeOfAnOpenPolyhedron)
{
    struct Case {
        const char* name;
        std::vector<std::vector<unsigned>> loops;  // the window is side 0
        unsigned vertices;                         // left afterwards
    };
    for (const Case& c : {Case{"one triangle", {{0, 1, 2}}, 3}, Case{"a strip of two", {{0, 1, 2}, {0, 2, 3}}, 4}}) {
        qvl::Ref<CBasicPolyhedron> open = Open(c.loops, 0.25);
        const unsigned window = 0;
        open->AddWindow(&window, 1);
        qvl::Ref<CWindowProcessor> processor(new CWindowProcessor());
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(0, processor->ProcessWindow(open.Get(), 0)) << c.name;
        ::testing::internal::GetCapturedStdout();
        ASSERT_EQ(open->GetVerticesCount(), c.vertices) << c.name;
        ASSERT_EQ(open->GetSidesCount(), c.loops.size()) << c.name;
        for (unsigned s = 0; s < open->GetSidesCount(); ++s) {
            ASSERT_EQ(open->GetSideVerticesCount(s), 3u) << c.name;
            for (unsigned k = 0; k < 3; ++k)
                EXPECT_LT(open->GetSideInds(s)[k], c.vertices) << c.name << ", side " << s;
            EXPECT_TRUE(std::isfinite(open->GetSidePlane(s)->norm.z)) << c.name << ", side " << s;
        }
    }
}

// A side that names a vertex beyond the polyhedron changes nothing: a window
// holding it meets the polyhedron's own exception, which reaches the caller;
// another window is refused before the cap is cut, since the side would
// survive the cut.
TEST(WindowProcessor, RefusesASideThatNamesAMissingVertex)
{
    qvl::Ref<CBasicPolyhedron> good = Box(1, 1, 1);
    vel::VelPolyhedron broken(good->Polyhedron());
    const unsigned wild[4] = {4, 5, 99, 6};
    broken.faces[3].copyFrom(wild, 4);
    for (unsigned top : {1u, 3u}) {
        qvl::Ref<CBasicPolyhedron> box(new CBasicPolyhedron(broken));
        box->AddWindow(&top, 1);
        qvl::Ref<CWindowProcessor> processor(new CWindowProcessor());
        ::testing::internal::CaptureStdout();
        if (top == 3) {
            try {
                processor->ProcessWindow(box.Get(), 0);
                ADD_FAILURE() << "the polyhedron's exception did not reach the caller";
            } catch (const std::runtime_error& error) {
                EXPECT_NE(std::string(error.what()).find("CBasicPolyhedron::GetVertex - index out of range"),
                          std::string::npos)
                    << error.what();
            }
        } else {
            EXPECT_EQ(-1, processor->ProcessWindow(box.Get(), 0)) << "window of side " << top;
        }
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(box->GetSidesCount(), 6u);
        EXPECT_EQ(box->GetSideInds(3)[2], 99u);
        EXPECT_EQ(box->GetVertex(7)->z, 1.0);
    }
    // Nor does such a polyhedron get into the stone modeler.
    qvl::Ref<CBasicPolyhedron> box(new CBasicPolyhedron(broken));
    vel::VelPolyhedron copy;
    EXPECT_THROW(inclusionscan::CopyPolyhedron(*box, copy), std::runtime_error);
    qvl::Ref<inclusionscan::CXRayStoneModeler> modeler(new inclusionscan::CXRayStoneModeler());
    EXPECT_FALSE(modeler->SetStoneModel(box.Get()));
    EXPECT_TRUE(modeler->SetStoneModel(good.Get()));
}

// The core types plug-in, for real collections and variant arrays.
class WindowPlane : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::string path = std::string(std::getenv("QVL_BIN_DIR")) + "/plugins/CoreTypes.qvllib";
        s_library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(s_library, nullptr) << dlerror();
    }

    void SetUp() override
    {
        auto getExport = reinterpret_cast<int (*)(const char*, qvl::IObject**)>(dlsym(s_library, "GetExport"));
        ASSERT_NE(getExport, nullptr);
        qvl::Ref<qvl::IObject> object;
        ASSERT_EQ(0, getExport("com.velquor.general.qvl.GenericCollectionImplementation/1.1", object.OutParam()));
        collections = qvl::QueryRef<qvl::ICollectionFactory>(object.Get());
        ASSERT_EQ(0, getExport("com.velquor.general.qvl.GenericVariantArrayImplementation/1.0", object.OutParam()));
        auto arrays = qvl::QueryRef<qvl::IFactory>(object.Get());
        ASSERT_TRUE(collections && arrays);
        ASSERT_EQ(0, arrays->CreateObject(object.OutParam()));
        values = qvl::QueryRef<qvl::IVariantArray>(object.Get());
        ASSERT_TRUE(values);
        for (int v = 0; v < 8; ++v)
            values->AddInt(100 + v);
    }

    static void* s_library;
    qvl::Ref<qvl::ICollectionFactory> collections;
    qvl::Ref<qvl::IVariantArray> values;
};

void* WindowPlane::s_library = nullptr;

TEST_F(WindowPlane, OfTheTopCornersIsTheTopSideWithItsVertices)
{
    qvl::Ref<CBasicPolyhedron> box = Box(4, 3, 2);
    const double corners[12] = {0, 0, 2, 4, 0, 2, 0, 3, 2, 4, 3, 2};
    qvl::Ref<CWindowProcessor> processor(new CWindowProcessor());
    qvl::Ref<qvl::ICollection> found;
    vel::Plane3 plane;
    ASSERT_EQ(0, processor->EstimatePlane(collections.Get(), values.Get(), box.Get(), corners, 4, found.OutParam(),
                                          &plane, 0.1));
    EXPECT_NEAR(plane.norm.z, 1.0, 1e-9);
    EXPECT_NEAR(plane.dist, -2.0, 1e-9);
    ASSERT_EQ(found->GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        qvl::Ref<qvl::IObject> item;
        ASSERT_EQ(0, found->GetItem(i, item.OutParam()));
        int value = 0;
        ASSERT_EQ(0, qvl::QueryRef<qvl::IVariant>(item.Get())->GetInt(&value));
        EXPECT_EQ(value, 104 + i);
    }

    // Without a place for the values the plane is still written; only the
    // spread lines are printed, no check line.
    vel::Plane3 again;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(-4,
              processor->EstimatePlane(collections.Get(), values.Get(), box.Get(), corners, 4, nullptr, &again, 0.1));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(0u, printed.find("averageDist = ")) << printed;
    EXPECT_NE(std::string::npos, printed.find("\naverageDistAfter = ")) << printed;
    EXPECT_EQ(std::string::npos, printed.find("QVL_")) << printed;
    EXPECT_NEAR(again.norm.z, 1.0, 1e-9);
}

TEST_F(WindowPlane, FailsWithoutPointsOrWithoutAWholeSideNearThem)
{
    qvl::Ref<CBasicPolyhedron> box = Box(4, 3, 2);
    qvl::Ref<CWindowProcessor> processor(new CWindowProcessor());
    qvl::Ref<qvl::ICollection> found;
    vel::Plane3 plane;
    const double corners[12] = {0, 0, 2, 4, 0, 2, 0, 3, 2, 4, 3, 2};
    EXPECT_EQ(-1, processor->EstimatePlane(collections.Get(), values.Get(), box.Get(), corners, 0, found.OutParam(),
                                           &plane, 0.1));
    // A slanted plane through two top corners holds no whole side.
    const double slant[9] = {0, 0, 2, 4, 0, 2, 2, 3, 1};
    EXPECT_EQ(-1, processor->EstimatePlane(collections.Get(), values.Get(), box.Get(), slant, 3, found.OutParam(),
                                           &plane, 0.01));
    EXPECT_EQ(-1,
              processor->EstimatePlane(nullptr, values.Get(), box.Get(), corners, 4, found.OutParam(), &plane, 0.1));
    EXPECT_EQ(
        -1, processor->EstimatePlane(collections.Get(), nullptr, box.Get(), corners, 4, found.OutParam(), &plane, 0.1));
    EXPECT_FALSE(found);
}

}  // namespace
