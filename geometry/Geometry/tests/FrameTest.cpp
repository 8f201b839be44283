// The library boundary: libGeometry.so loaded by its path as the ray tracer panel
// loads it, its version, factories and object counting, and the binding of the
// station library beside it.
#include "GeometryExports.h"

#include <ScratchFolder.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string BinFolder()
{
    const char* bin = std::getenv("QVL_BIN_DIR");
    return bin != nullptr ? bin : "";
}

template <class F>
F Lookup(void* module, const char* name)
{
    return reinterpret_cast<F>(::dlsym(module, name));
}

using LiveStationsFunction = int (*)();

// The library loaded by its path for one test, unloaded after it.
class LoadedGeometry : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_module = ::dlopen((BinFolder() + "/libGeometry.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_module, nullptr) << ::dlerror();
    }
    void TearDown() override
    {
        if (m_module != nullptr)
            ::dlclose(m_module);
    }

    void* m_module = nullptr;
};

TEST_F(LoadedGeometry, VersionIsWrittenOnlyThroughGivenPointers)
{
    auto version = Lookup<GetGeometryDllVersionFunction>(m_module, "GetGeometryDllVersion");
    ASSERT_NE(version, nullptr);
    std::int32_t major = -1, minor = -1;
    version(&major, &minor);
    EXPECT_EQ(major, 2);
    EXPECT_EQ(minor, 3);
    minor = -1;
    version(nullptr, &minor);
    EXPECT_EQ(minor, 3);
    version(nullptr, nullptr);  // writes nothing, and must not crash
}

TEST_F(LoadedGeometry, FactoriesHandOutWhatThisLibraryMakes)
{
    for (const char* name : {"CreateRefracter", "CreateContour2d", "CreateImmersionRefracter", "CreateCubeSimplifier",
                             "CreateTriangulator", "CreateDuplicateCracksDetector"})
        EXPECT_NE(::dlsym(m_module, name), nullptr) << name;
    EXPECT_EQ(Lookup<IPvxExport* (*)()>(m_module, "CreateRefracter")(), nullptr);
    auto immersion = Lookup<void* (*)(const unsigned char*)>(m_module, "CreateImmersionRefracter");
    unsigned char other[16] = {1};
    EXPECT_EQ(immersion(other), nullptr);
    // The refracter, the cube simplifier and the cracks detector are made; each is
    // deleted by its one Release.
    const unsigned char id[16] = {0xBA, 0x38, 0x70, 0x58, 0x92, 0x36, 0xCE, 0x46,
                                  0x8F, 0x9F, 0x00, 0x90, 0xBA, 0x3E, 0xDD, 0x49};
    for (IPvxExport* made : {static_cast<IPvxExport*>(immersion(id)), static_cast<IPvxExport*>(immersion(nullptr)),
                             Lookup<IPvxExport* (*)()>(m_module, "CreateCubeSimplifier")(),
                             Lookup<IPvxExport* (*)()>(m_module, "CreateDuplicateCracksDetector")()}) {
        ASSERT_NE(made, nullptr);
        made->AddRef();
        made->Release();
    }

    auto contour = Lookup<CreateContour2dFunction>(m_module, "CreateContour2d")();
    ASSERT_NE(contour, nullptr);
    EXPECT_EQ(contour->AddRef(), 0);
    EXPECT_TRUE(contour->IsEmpty());
    EXPECT_EQ(contour->Release(), 0);
}

// The counting every exported object shares: it starts at 0, AddRef and Release
// answer 0, and only the Release that brings the count back to 0 deletes.
TEST(ObjectBase, TheLastReleaseDeletesTheObject)
{
    static int destroyed = 0;
    class Probe final : public pvx::TSmartObject<IPvxExport> {
    public:
        ~Probe() override { ++destroyed; }
    };
    IPvxExport* probe = new Probe();
    EXPECT_EQ(probe->AddRef(), 0);
    EXPECT_EQ(probe->AddRef(), 0);
    EXPECT_EQ(probe->Release(), 0);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(probe->Release(), 0);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(LoadedGeometry, TheTriangulatorRefusesNullInput)
{
    auto triangulator = Lookup<CreateTriangulatorFunction>(m_module, "CreateTriangulator")();
    ASSERT_NE(triangulator, nullptr);
    triangulator->AddRef();
    std::int32_t error = 0;
    EXPECT_EQ(triangulator->Triangulate(nullptr, &error), nullptr);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(triangulator->TriangulateFaces(nullptr, &error), nullptr);
    EXPECT_EQ(triangulator->Triangulate(nullptr, nullptr), nullptr);
    triangulator->Release();
}

// The station library is bound on the first call, from the folder of libGeometry.so,
// and its station is given back when libGeometry.so is unloaded.
TEST(StationBinding, TakesTheStationAfterStartAndGivesItBackAtUnload)
{
    const std::string bin = BinFolder();
    void* station = ::dlopen((bin + "/libPelluxRP.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(station, nullptr) << ::dlerror();
    auto live = Lookup<LiveStationsFunction>(station, "PelluxLiveStations");
    ASSERT_NE(live, nullptr);

    void* geometry = ::dlopen((bin + "/libGeometry.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(geometry, nullptr) << ::dlerror();
    EXPECT_EQ(live(), 0) << "loading alone must not bind the station";
    std::int32_t major = 0;
    Lookup<GetGeometryDllVersionFunction>(geometry, "GetGeometryDllVersion")(&major, nullptr);
    EXPECT_EQ(live(), 1);
    ::dlclose(geometry);
    ASSERT_EQ(::dlopen((bin + "/libGeometry.so").c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr)
        << "libGeometry.so must be unloadable";
    EXPECT_EQ(live(), 0);
    ::dlclose(station);
}

TEST(StationBinding, TheLibraryWorksWithoutTheStationLibrary)
{
    const qvltest::ScratchFolder folder("geometry-alone");
    const std::string bin = BinFolder();
    for (const char* name : {"libGeometry.so", "libFacetMath.so", "libqvlplatform.so"})
        std::filesystem::copy_file(bin + "/" + name, folder / name);
    void* geometry = ::dlopen((folder / "libGeometry.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(geometry, nullptr) << ::dlerror();
    std::int32_t major = 0, minor = 0;
    Lookup<GetGeometryDllVersionFunction>(geometry, "GetGeometryDllVersion")(&major, &minor);
    EXPECT_EQ(major, 2);
    EXPECT_EQ(::dlopen((folder / "libPelluxRP.so").c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    auto triangulator = Lookup<CreateTriangulatorFunction>(geometry, "CreateTriangulator")();
    ASSERT_NE(triangulator, nullptr);
    triangulator->AddRef();
    triangulator->Release();
    ::dlclose(geometry);
}

}  // namespace
