// The library as the panel binds it: loaded by path, checked by version, objects
// from the factory owned by their references.
#include "LightTracerApi.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace {

// Each test loads the library and looks its functions up by name; the clean-up lets the library
// drop its factory, so none is carried into the next test.
class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = std::string(std::getenv("QVL_BIN_DIR")) + "/libLightTracer.so";
        // RTLD_NOW resolves the library's functions here, so a missing dependency fails at the
        // load and not at some later call. RTLD_LOCAL keeps its symbols out of the global scope,
        // which leaves dlsym on this handle as the way to them.
        m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_handle, nullptr) << dlerror();
        // The pointer types come from the header's declarations by decltype, which evaluates
        // nothing and so needs no linking against the library.
        version = Bind<decltype(&GetImmersionRenderDllVersion)>("GetImmersionRenderDllVersion");
        compatibility = Bind<decltype(&CheckImmersionLibraryCompatibility)>("CheckImmersionLibraryCompatibility");
        factory = Bind<decltype(&GetImmersionInterfaceFactory)>("GetImmersionInterfaceFactory");
        deinitialize = Bind<decltype(&Deinitialize)>("Deinitialize");
        ASSERT_TRUE(version && compatibility && factory && deinitialize);
        ASSERT_NE(dlsym(m_handle, "OptixMemoryLeaksTest"), nullptr);
    }
    void TearDown() override
    {
        // TearDown runs even when an assertion ended SetUp early, and the pointer may then still
        // be null.
        if (deinitialize)
            deinitialize();
    }
    template <class F>
    F Bind(const char* name)
    {
        return reinterpret_cast<F>(dlsym(m_handle, name));
    }

    void* m_handle = nullptr;  // stays loaded: the process may hold its objects
    decltype(&GetImmersionRenderDllVersion) version = nullptr;
    decltype(&CheckImmersionLibraryCompatibility) compatibility = nullptr;
    decltype(&GetImmersionInterfaceFactory) factory = nullptr;
    decltype(&Deinitialize) deinitialize = nullptr;
};

TEST_F(LibraryTest, VersionAndCompatibility)
{
    int major = -1, minor = -1;
    version(&major, &minor);
    EXPECT_EQ(major, 3);
    EXPECT_EQ(minor, 2);
    // With one of the two pointers null, the other must not be written either: -1 stays and does
    // not become 3.
    int untouched = -1;
    version(&untouched, nullptr);
    EXPECT_EQ(untouched, -1);
    EXPECT_EQ(compatibility(), 0);
    // Nothing but the five entry points is exported.
    EXPECT_EQ(dlsym(m_handle, "_ZN6CScene12SetLayerMeshEiPKdiPKii"), nullptr);
}

TEST_F(LibraryTest, FactoryLivesUntilDeinitializeAndBeyondItsHolders)
{
    IImmersionInterfaceFactory* first = factory();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(factory(), first);
    // factory() adds no reference for its caller: after two calls the count is still the library's
    // 1, and this call makes it 2.
    EXPECT_EQ(first->AddRef(), 2) << "the library holds one reference";
    deinitialize();
    deinitialize();  // without a factory: nothing
    IImmersionInterfaceFactory* second = factory();
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(first->QueryInterface(&pvxcom::kIID_IObjectBase), first) << "our reference kept it alive";
    EXPECT_EQ(first->QueryInterface(lighttracer::kIID_Factory), first);
    EXPECT_EQ(first->QueryInterface(&lighttracer::kIID_Scene), nullptr);
    // Deinitialize took the count from 2 to 1, so this last release reaches 0. The lookups by
    // QueryInterface added nothing. The second factory is the library's own and goes in TearDown.
    EXPECT_EQ(first->Release(), 0);
}

TEST_F(LibraryTest, CreatedObjectsStartAtCountZero)
{
    IImmersionInterfaceFactory* f = factory();
    EXPECT_EQ(f->CreateScene(nullptr), kLtOk);
    IImmersionScene* scene = nullptr;
    ASSERT_EQ(f->CreateScene(&scene), kLtOk);
    // A new object belongs to nobody until its creator takes this first reference.
    EXPECT_EQ(scene->AddRef(), 1);
    EXPECT_EQ(scene->QueryInterface(&lighttracer::kIID_Scene), scene);
    EXPECT_EQ(scene->Release(), 0);

    IReprojectionsRenderer* renderer = nullptr;
    ASSERT_EQ(f->CreateReprojectionsRenderer(&renderer), kLtOk);
    EXPECT_EQ(renderer->AddRef(), 1);
    EXPECT_EQ(renderer->QueryInterface(&lighttracer::kIID_Renderer), renderer);
    EXPECT_EQ(renderer->QueryInterface(&lighttracer::kIID_Photorealistic), nullptr);
    renderer->SetReflectionCount(3);
    EXPECT_EQ(renderer->GetReflectionCount(), 3);
    EXPECT_EQ(renderer->Release(), 0);
}

// The panel releases results on the GUI thread while its set-up task drops its own
// references on the pool: counts must not lose updates.
TEST_F(LibraryTest, ReferenceCountsSurviveConcurrentUse)
{
    IImmersionScene* scene = nullptr;
    factory()->CreateScene(&scene);
    // This reference keeps the count at 1 or more, so no release in the threads can destroy the
    // scene under the other.
    scene->AddRef();
    auto hammer = [scene] {
        for (int k = 0; k < 200000; ++k) {
            scene->AddRef();
            scene->Release();
        }
    };
    std::thread a(hammer), b(hammer);
    a.join();
    b.join();
    // The 400,000 pairs cancel out, leaving 1 before this call; a lost update would show as
    // another number.
    EXPECT_EQ(scene->AddRef(), 2);
    scene->Release();
    EXPECT_EQ(scene->Release(), 0);
}

}  // namespace
