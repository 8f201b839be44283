// The mesh simplifier with the real reducer library: reductions of a fine
// sphere, square sides split for the reducer, failures that leave the caller's
// polyhedron whole, loading from the given folder only, progress, and the
// self-removing temporary folder.
#include "InclusionPolyhedron.h"
#include "MeshSimplifier.h"
#include "ScanTestSupport.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using inclusionscan::CVelPolyhedronSimplifier;
using scantest::EndsWith;
using scantest::InFolder;
using scantest::RecordingBar;
using scantest::ThrownText;

std::string LibraryFolder() { return std::getenv("QVL_BIN_DIR"); }

TEST(MeshSimplifier, ReducesAFineSphereToClosedMeshesWithinTheAccuracy)
{
    const double radius = 5;
    const vel::VelPolyhedron sphere = scantest::Sphere(radius, 5);
    const double volume = sphere.volume();
    unsigned previous = sphere.nFaces;
    for (double accuracy : {0.01, 0.05, 0.2}) {
        vel::VelPolyhedron p = sphere;
        ::testing::internal::CaptureStdout();
        CVelPolyhedronSimplifier::SimplifyModel(p, accuracy, LibraryFolder());
        ::testing::internal::GetCapturedStdout();
        EXPECT_LT(p.nFaces, previous) << accuracy;
        previous = p.nFaces;
        EXPECT_TRUE(scantest::Closed(p)) << accuracy;
        EXPECT_EQ(p.nFaces * 3, p.nEdges * 2) << accuracy;
        EXPECT_NEAR(volume, p.volume(), volume * 3 * accuracy / radius) << accuracy;
        for (unsigned v = 0; v < p.nVertexes; ++v)
            EXPECT_NEAR(radius, p.vertexes[v].length(), accuracy + 0.02) << accuracy;
        // Planes are rebuilt: each passes through its own corners.
        for (unsigned f = 0; f < p.nFaces; ++f)
            for (unsigned k = 0; k < 3; ++k)
                EXPECT_NEAR(0, p.faces[f].plane.norm * p.vertexes[p.faces[f].index[k]] + p.faces[f].plane.dist, 1e-9);
    }
    EXPECT_LT(previous, sphere.nFaces / 10);
}

TEST(MeshSimplifier, HandsSquareSidesOverAsTrianglesOfTheirOwnCorners)
{
    vel::VelPolyhedron p = scantest::QuadCube(1);
    CVelPolyhedronSimplifier::SimplifyModel(p, 1e-3, LibraryFolder());
    EXPECT_EQ(8u, p.nVertexes);
    EXPECT_EQ(12u, p.nFaces);
    EXPECT_EQ(18u, p.nEdges);
    EXPECT_NEAR(8.0, p.volume(), 1e-9);
    std::set<std::tuple<double, double, double>> corners;
    for (unsigned v = 0; v < p.nVertexes; ++v)
        corners.emplace(p.vertexes[v].x, p.vertexes[v].y, p.vertexes[v].z);
    EXPECT_EQ(8u, corners.size());
    EXPECT_EQ(1u, corners.count({1.0, 1.0, 1.0}));
    EXPECT_EQ(1u, corners.count({-1.0, -1.0, -1.0}));
}

TEST(MeshSimplifier, SimplifiesSolidsThatTouchAtOneSharedVertex)
{
    // Two cubes of side 2 whose loops share the vertex (1, 1, 1): no proper
    // surface around it, so the reducer must split it before it can work.
    const vel::VelPolyhedron cube = scantest::QuadCube(1);
    vel::VelPolyhedron p;
    p.resizeVertexes(15, false);
    for (unsigned i = 0; i < 8; ++i)
        p.vertexes[i] = cube.vertexes[i];
    // The second cube's corner 0 is the first cube's corner 7; its others are new.
    std::vector<unsigned> second(8);
    second[0] = 7;
    for (unsigned i = 1; i < 8; ++i) {
        second[i] = 7 + i;
        p.vertexes[7 + i] = cube.vertexes[i] + vel::Vector3(2, 2, 2);
    }
    p.resizeFaces(12, false);
    for (unsigned f = 0; f < 6; ++f) {
        p.faces[f].copyFrom(cube.faces[f].index, 4);
        unsigned loop[4];
        for (unsigned k = 0; k < 4; ++k)
            loop[k] = second[cube.faces[f].index[k]];
        p.faces[6 + f].copyFrom(loop, 4);
    }
    p.initEdges();
    p.calcPlanes();
    ASSERT_NEAR(16.0, p.volume(), 1e-9);
    CVelPolyhedronSimplifier::SimplifyModel(p, 1e-3, LibraryFolder());
    EXPECT_EQ(24u, p.nFaces);
    EXPECT_NEAR(16.0, p.volume(), 1e-9);
    for (unsigned f = 0; f < p.nFaces; ++f)
        for (unsigned k = 0; k < 3; ++k)
            EXPECT_LT(p.faces[f].index[k], p.nVertexes);
}

// A failure before the reducer has the polyhedron leaves it as it was; once
// the reducer has it, a failure leaves it with no vertices and no faces.
TEST(MeshSimplifier, FailuresKeepThePolyhedronUntilTheReducerHasItAndEmptyItAfter)
{
    qvltest::ScratchFolder empty("no-reducer");
    qvltest::ScratchFolder broken("broken-reducer");
    std::ofstream(broken / inclusionscan::CSimplygonContainer::kFileName) << "not a library";
    std::ofstream(broken / inclusionscan::CSimplygonContainer::kCompanionFileName) << "not a library";
    qvltest::ScratchFolder alone("reducer-alone");
    std::filesystem::copy_file(std::filesystem::path(LibraryFolder()) / inclusionscan::CSimplygonContainer::kFileName,
                               alone / inclusionscan::CSimplygonContainer::kFileName);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        std::string folder;
        double accuracy;
        const char* message;
        bool kept;
        // The container's check line before the message, if any: a copy that fails prints none.
        const char* check;
    } cases[] = {
        {empty.String(), 0.01, "Cannot initialize CSimplygonContainer", true, nullptr},
        {broken.String(), 0.01, "Cannot initialize CSimplygonContainer", true,
         "QVL_RETURN_FALSE_IF_NULL: [CSimplygonContainer.cpp:"},
        {alone.String(), 0.01, "Cannot initialize CSimplygonContainer", true, nullptr},
        {LibraryFolder(), -1.0, "CVelPolyhedronSimplifier::SimplifyModel - simplification failed: Reduce", false,
         nullptr},
        {LibraryFolder(), 0.0, "CVelPolyhedronSimplifier::SimplifyModel - simplification failed: Reduce", false,
         nullptr},
        {LibraryFolder(), nan, "CVelPolyhedronSimplifier::SimplifyModel - simplification failed: Reduce", false,
         nullptr},
    };
    const vel::VelPolyhedron sphere = scantest::Sphere(2, 3);
    for (const auto& c : cases) {
        vel::VelPolyhedron p = sphere;
        ::testing::internal::CaptureStdout();
        const std::string thrown =
            ThrownText([&] { CVelPolyhedronSimplifier::SimplifyModel(p, c.accuracy, c.folder); });
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(EndsWith(thrown, std::string("MESSAGE: ") + c.message)) << thrown;
        EXPECT_EQ(0u, thrown.find("EXCEPTION: FILE - VelPolyhedronSimplifier.cpp, LINE - ")) << thrown;
        EXPECT_NE(std::string::npos, printed.find(c.message)) << printed;
        EXPECT_EQ(c.check != nullptr ? 0u : std::string::npos, printed.find(c.check != nullptr ? c.check : "QVL_"))
            << printed;
        EXPECT_EQ(c.kept ? sphere.nVertexes : 0u, p.nVertexes) << c.folder << " " << c.accuracy;
        EXPECT_EQ(c.kept ? sphere.nFaces : 0u, p.nFaces) << c.folder << " " << c.accuracy;
        if (c.kept)
            EXPECT_DOUBLE_EQ(sphere.volume(), p.volume());
    }
}

TEST(MeshSimplifier, SidesOnOneLineAreSplitLikeAnyOther)
{
    // The triangulation refuses no side: one whose corners all lie on one line is
    // projected whole and still gives its n - 2 triangles, so nothing is reported.
    vel::VelPolyhedron p = scantest::QuadCube(1);
    p.resizeFaces(7, true);
    const unsigned line[4] = {0, 1, 1, 0};
    p.faces[6].copyFrom(line, 4);
    std::vector<unsigned> triangles;
    EXPECT_EQ(inclusionscan::SideSplit::Done, inclusionscan::SplitSides(p, triangles));
    ASSERT_EQ(3u * (6 * 2 + 2), triangles.size());
    for (std::size_t k = 3 * 12; k < triangles.size(); ++k)
        EXPECT_TRUE(triangles[k] == 0 || triangles[k] == 1) << k;
}

// Triangles the reduction leaves flat carry no surface and have no plane:
// they are dropped, so the result's volume stays a number.
TEST(MeshSimplifier, FlatTrianglesOfTheReductionAreDropped)
{
    vel::VelPolyhedron p = scantest::QuadCube(1);
    p.resizeFaces(7, true);
    const unsigned line[4] = {0, 1, 1, 0};
    p.faces[6].copyFrom(line, 4);
    CVelPolyhedronSimplifier::SimplifyModel(p, 1e-12, LibraryFolder());
    EXPECT_TRUE(std::isfinite(p.volume()));
    EXPECT_NEAR(8.0, p.volume(), 1e-9);
    for (unsigned f = 0; f < p.nFaces; ++f)
        EXPECT_NEAR(1.0, p.faces[f].plane.norm.length(), 1e-9) << f;
}

TEST(MeshSimplifier, LoadsTheReducerFromTheGivenFolderNeverFromTheWorkingDirectory)
{
    const std::filesystem::path real =
        std::filesystem::path(LibraryFolder()) / inclusionscan::CSimplygonContainer::kFileName;
    qvltest::ScratchFolder working("working");
    qvltest::ScratchFolder elsewhere("elsewhere");
    const vel::VelPolyhedron sphere = scantest::Sphere(2, 3);
    {
        // A real reducer in the working directory is not taken for a missing one.
        std::filesystem::copy_file(real, working / inclusionscan::CSimplygonContainer::kFileName);
        std::filesystem::copy_file(real, working / "PelluxRP.dll");
        InFolder in(working.Path());
        vel::VelPolyhedron p = sphere;
        ::testing::internal::CaptureStdout();
        const std::string thrown =
            ThrownText([&] { CVelPolyhedronSimplifier::SimplifyModel(p, 0.05, elsewhere.String()); });
        ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(EndsWith(thrown, "Cannot initialize CSimplygonContainer")) << thrown;
        EXPECT_EQ(sphere.nFaces, p.nFaces);
    }
    {
        // Nor does a broken file there stand in for the folder's reducer.
        std::filesystem::remove(working / inclusionscan::CSimplygonContainer::kFileName);
        std::ofstream(working / inclusionscan::CSimplygonContainer::kFileName) << "not a library";
        InFolder in(working.Path());
        vel::VelPolyhedron p = sphere;
        CVelPolyhedronSimplifier::SimplifyModel(p, 0.2, LibraryFolder());
        EXPECT_LT(p.nFaces, sphere.nFaces);
    }
}

TEST(MeshSimplifier, ReportsProgressToTheCurrentBarWhileItLives)
{
    qvl::Ref<RecordingBar> bar(new RecordingBar);
    inclusionscan::SetCurrentProgressBar(bar.Get());
    EXPECT_EQ(bar.Get(), inclusionscan::CurrentProgressBar().Get());
    const vel::VelPolyhedron sphere = scantest::Sphere(5, 6);
    vel::VelPolyhedron p = sphere;
    ::testing::internal::CaptureStdout();
    CVelPolyhedronSimplifier::SimplifyModel(p, 0.5, LibraryFolder());
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(0u, printed.find("PelluxRP progress: 0\n")) << printed.substr(0, 80);
    ASSERT_FALSE(bar->values.empty());
    for (size_t i = 0; i < bar->values.size(); ++i)
        EXPECT_EQ(static_cast<int>(i + 1), bar->values[i]);
    EXPECT_NE(std::string::npos, printed.find("PelluxRP progress: " + std::to_string(bar->values.size() - 1) + "\n"));

    // A second simplification counts from 0 again; a destroyed bar is forgotten.
    const size_t first = bar->values.size();
    bar = nullptr;
    EXPECT_FALSE(inclusionscan::CurrentProgressBar());
    p = sphere;
    ::testing::internal::CaptureStdout();
    CVelPolyhedronSimplifier::SimplifyModel(p, 0.5, LibraryFolder());
    const std::string again = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(0u, again.find("PelluxRP progress: 0\n"));
    EXPECT_NE(std::string::npos, again.find("PelluxRP progress: " + std::to_string(first - 1) + "\n"));
}

// Points the temporary-files path at a folder for the length of a test.
class TemporaryPath {
public:
    explicit TemporaryPath(const std::string& path)
    {
        const char* old = std::getenv("TMPDIR");
        m_had = old != nullptr;
        if (m_had)
            m_old = old;
        setenv("TMPDIR", path.c_str(), 1);
    }
    ~TemporaryPath()
    {
        if (m_had)
            setenv("TMPDIR", m_old.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

private:
    bool m_had = false;
    std::string m_old;
};

// Each simplification loads the reducer from copies of it and its companion
// in a folder of its own under the temporary path, which goes with the
// simplification whether it succeeds or not.
TEST(MeshSimplifier, WorksFromCopiesInAFolderOfItsOwnThatGoesWithIt)
{
    qvltest::ScratchFolder empty("no-reducer");
    qvltest::ScratchFolder temporary("temporary");
    TemporaryPath path(temporary.String());
    struct LookingBar : RecordingBar {
        explicit LookingBar(std::filesystem::path under) : under(std::move(under)) {}
        void SetProgress(int value) override
        {
            RecordingBar::SetProgress(value);
            for (const auto& entry : std::filesystem::directory_iterator(under))
                for (const auto& file : std::filesystem::directory_iterator(entry.path()))
                    seen.insert(entry.path().filename().string().substr(0, 12) + "/" + file.path().filename().string());
        }
        std::filesystem::path under;
        std::set<std::string> seen;
    };
    qvl::Ref<LookingBar> bar(new LookingBar(temporary.Path()));
    inclusionscan::SetCurrentProgressBar(bar.Get());
    vel::VelPolyhedron p = scantest::Sphere(5, 6);
    ::testing::internal::CaptureStdout();
    CVelPolyhedronSimplifier::SimplifyModel(p, 0.5, LibraryFolder());
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ((std::set<std::string>{"velquor-aux-/libPelluxReducer.so", "velquor-aux-/libsad.so"}), bar->seen);
    EXPECT_LT(p.nFaces, scantest::Sphere(5, 6).nFaces);
    bar = nullptr;
    EXPECT_TRUE(std::filesystem::is_empty(temporary.Path()));

    // Without the reducer in the program's folder: refused, and the folder
    // made for the attempt is gone again.
    vel::VelPolyhedron q = scantest::Sphere(2, 3);
    ::testing::internal::CaptureStdout();
    const std::string thrown = ThrownText([&] { CVelPolyhedronSimplifier::SimplifyModel(q, 0.05, empty.String()); });
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(EndsWith(thrown, "Cannot initialize CSimplygonContainer")) << thrown;
    EXPECT_TRUE(std::filesystem::is_empty(temporary.Path()));
}

TEST(SelfDestructingTempDir, MakesAUniqueFolderAndRemovesItWithItsContents)
{
    qvltest::ScratchFolder temporary("temporary");
    TemporaryPath path(temporary.String());
    qvl::Ref<inclusionscan::CSelfDestructingTempDir> a(new inclusionscan::CSelfDestructingTempDir);
    qvl::Ref<inclusionscan::CSelfDestructingTempDir> b(new inclusionscan::CSelfDestructingTempDir);
    const std::string first = a->GetPath(), second = b->GetPath();
    EXPECT_NE(first, second);
    const std::regex name("velquor-aux-\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
    for (const std::string& folder : {first, second}) {
        EXPECT_EQ(temporary.Path(), std::filesystem::path(folder).parent_path());
        EXPECT_TRUE(std::regex_match(std::filesystem::path(folder).filename().string(), name)) << folder;
        EXPECT_TRUE(std::filesystem::is_directory(folder));
    }
    std::filesystem::create_directory(std::filesystem::path(first) / "inner");
    std::ofstream(std::filesystem::path(first) / "inner" / "image.png") << "x";
    a = nullptr;
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(second));
    b = nullptr;
    EXPECT_TRUE(std::filesystem::is_empty(temporary.Path()));
}

// Folders nested in `folder`, so deep that no path can name the innermost;
// reached and removed level by level through their parents.
class DeepNest {
public:
    DeepNest(const std::string& folder, int levels) : m_levels(levels)
    {
        int at = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        for (int i = 0; i < levels && at >= 0; ++i) {
            mkdirat(at, kName.c_str(), 0700);
            m_parents.push_back(at);
            at = openat(at, kName.c_str(), O_RDONLY | O_DIRECTORY);
        }
        if (at >= 0)
            close(at);
    }
    ~DeepNest()
    {
        for (auto parent = m_parents.rbegin(); parent != m_parents.rend(); ++parent) {
            unlinkat(*parent, kName.c_str(), AT_REMOVEDIR);
            close(*parent);
        }
    }
    bool Made() const { return static_cast<int>(m_parents.size()) == m_levels; }

private:
    const std::string kName = std::string(250, 'd');
    int m_levels;
    std::vector<int> m_parents;
};

// A folder that cannot be removed is named, with the file-system library's
// error, and still there afterwards; the destructor throws nothing.
TEST(SelfDestructingTempDir, SaysWhyItsFolderCouldNotBeRemoved)
{
    qvltest::ScratchFolder temporary("temporary");
    TemporaryPath path(temporary.String());
    qvl::Ref<inclusionscan::CSelfDestructingTempDir> dir(new inclusionscan::CSelfDestructingTempDir);
    const std::string folder = dir->GetPath();
    ASSERT_FALSE(folder.empty());
    const DeepNest nest(folder, 20);
    ASSERT_TRUE(nest.Made());
    ::testing::internal::CaptureStdout();
    dir = nullptr;
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(0u, printed.find("Can't remove folder : " + folder + ", boost::filesystem::filesystem_error: e.code = "))
        << printed;
    EXPECT_NE(std::string::npos, printed.find(", e.code.message = File name too long\n")) << printed;
    EXPECT_TRUE(EndsWith(printed,
                         "Failed to remove temp directory in "
                         "CSelfDestructingTempDir::~CSelfDestructingTempDir(), path: " +
                             folder + "\n"))
        << printed;
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST(SelfDestructingTempDir, HasNoPathWhereNoFolderCanBeMade)
{
    qvltest::ScratchFolder temporary("temporary");
    TemporaryPath path((temporary / "missing").string());
    qvl::Ref<inclusionscan::CSelfDestructingTempDir> dir(new inclusionscan::CSelfDestructingTempDir);
    EXPECT_EQ("", dir->GetPath());
    dir = nullptr;
    EXPECT_TRUE(std::filesystem::is_empty(temporary.Path()));
}

}  // namespace
