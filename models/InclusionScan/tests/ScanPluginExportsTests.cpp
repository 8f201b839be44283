// The stone modeler's and the registrators' factories through the real
// plug-in, which finds our recognition library beside the program.
#include "InclusionPolyhedron.h"
#include "ScanFixtures.h"

#include <InclusionScan/IXRayScanRegistrator.h>
#include <InclusionScan/IXRayStoneModeler.h>
#include <libmanager/Manifest.h>
#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IString.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using GetExportFunction = int (*)(const char*, qvl::IObject**);

// Loads the plug-in and keeps its GetExport entry in statics, because SetUpTestSuite runs once per
// suite and not once per test. ScanPluginFactory inherits the set-up and runs it again for its own
// suite; dlopen then returns the handle of the library already loaded.
class ScanPlugin : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QVL_BIN_DIR must be set, since a std::string can't be built from a null pointer.
        const std::string path = std::string(std::getenv("QVL_BIN_DIR")) + "/plugins/InclusionScan.qvllib";
        // RTLD_NOW resolves every symbol at once, so a missing dependency fails here with
        // dlerror's text and not in the middle of a test.
        s_library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(s_library, nullptr) << dlerror();
        s_getExport = reinterpret_cast<GetExportFunction>(dlsym(s_library, "GetExport"));
        ASSERT_NE(s_getExport, nullptr);
    }

    // A failed look-up is recorded but doesn't stop the test, so callers check the result
    // themselves before using it.
    static qvl::Ref<qvl::IObject> Export(const char* id)
    {
        qvl::Ref<qvl::IObject> factory;
        EXPECT_EQ(0, s_getExport(id, factory.OutParam())) << id;
        return factory;
    }

    static void* s_library;
    static GetExportFunction s_getExport;
};

void* ScanPlugin::s_library = nullptr;
GetExportFunction ScanPlugin::s_getExport = nullptr;

// Each object factory makes a new object with the interface of its class.
struct ObjectFactoryCase {
    // The id given to GetExport, which has to return a factory for it.
    const char* classId;
    // The contract the class fulfils; GetExport must refuse it, as it looks up by class id.
    const char* contract;
    // The interface that an object made by the factory must answer to.
    const char* interfaceId;
};

class ScanPluginFactory : public ScanPlugin, public ::testing::WithParamInterface<ObjectFactoryCase> {};

TEST_P(ScanPluginFactory, MakesNewObjectsOfItsClass)
{
    const ObjectFactoryCase& c = GetParam();
    // Starts as a non-null dummy, so the null check below proves that a failed look-up clears the
    // output. The dummy is never dereferenced.
    qvl::IObject* none = reinterpret_cast<qvl::IObject*>(1);
    EXPECT_EQ(-1, s_getExport(c.contract, &none));
    EXPECT_EQ(nullptr, none);

    auto factory = qvl::QueryRef<qvl::IFactory>(Export(c.classId).Get());
    ASSERT_TRUE(factory);
    EXPECT_EQ(-4, factory->CreateObject(nullptr));
    qvl::Ref<qvl::IObject> a, b;
    ASSERT_EQ(0, factory->CreateObject(a.OutParam()));
    ASSERT_EQ(0, factory->CreateObject(b.OutParam()));
    // Both objects are still held here, so equal addresses could only mean that the factory handed
    // out one object twice.
    EXPECT_NE(a.Get(), b.Get());
    void* face = nullptr;
    ASSERT_EQ(0, a->QueryInterface(c.interfaceId, &face));
    // A successful QueryInterface adds a reference that no Ref owns here, so it is given back by
    // hand. The cast from void* adjusts nothing and relies on the interface pointer also being
    // valid as an IObject pointer.
    static_cast<qvl::IObject*>(face)->Release();
    EXPECT_EQ(-3, a->QueryInterface("com.velquor.InclusionScan.IWindows/1.0", &face));
}

// The manifest that the component manager reads: seven exports in the order of
// the library's table, and no import, so nothing is ever handed in.
TEST(ScanPluginManifest, DeclaresTheSevenExportsInOrderAndNoImport)
{
    std::string text;
    // Reads the manifest from the library file itself, so this test needs neither dlopen nor the
    // ScanPlugin fixture.
    ASSERT_TRUE(libmanager::ReadManifestSection(
        std::string(std::getenv("QVL_BIN_DIR")) + "/plugins/InclusionScan.qvllib", text));
    std::vector<std::shared_ptr<libmanager::ExportData>> exports;
    // A mere parser warning also fails the test.
    ASSERT_TRUE(libmanager::ParseManifest(text, nullptr, exports,
                                          [](const std::string& warning) { ADD_FAILURE() << warning; }));
    // Each pair is contract first, then class id. Order matters, because the loop below compares
    // by position.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"com.velquor.vk.XrayScanRegistratorFactoryContract/1.0",
         "com.velquor.InclusionScan.CXRayScanRegistratorFactory/1.0"},
        {"com.velquor.vk.XrayStoneModelerFactoryContract/1.0", "com.velquor.vk.CXRayStoneModelerFactory/1.0"},
        {"com.velquor.vk.PolyhedronMetricCalculatorFactoryContract/1.0",
         "com.velquor.vk.CPolyhedronMetricCalculatorFactory/1.0"},
        {"com.velquor.vk.RecognitionVoxelRegistratorParamsFactoryContract/1.0",
         "com.velquor.InclusionScan.CRecognitionVoxelRegistratorParamsFactory/1.0"},
        {"com.velquor.vk.XrayRoughModelerParamsFactoryContract/1.0",
         "com.velquor.InclusionScan.CXrayRoughModelerParamsFactory/1.0"},
        {"com.velquor.vk.CXrayRoughModelCalculatorFactoryContract/1.0",
         "com.velquor.vk.CXrayRoughModelCalculatorFactory/1.0"},
        {"com.velquor.vk.CWindowProcessorFactoryContract/1.0", "com.velquor.vk.CWindowProcessorFactory/1.0"}};
    // Must stop the test on a mismatch, or the loop could index past the end of the expected list.
    ASSERT_EQ(expected.size(), exports.size());
    for (std::size_t i = 0; i < exports.size(); ++i) {
        EXPECT_EQ(expected[i].first, exports[i]->contract) << "export " << i;
        EXPECT_EQ(expected[i].second, exports[i]->id) << "export " << i;
        EXPECT_TRUE(exports[i]->imports.empty()) << exports[i]->id;
    }
}

// Runs the factory test once for each of these two exports. The registrator factory has its own
// test below, since its creation method also takes a kind.
INSTANTIATE_TEST_SUITE_P(
    Exports, ScanPluginFactory,
    ::testing::Values(ObjectFactoryCase{"com.velquor.vk.CXRayStoneModelerFactory/1.0",
                                        "com.velquor.vk.XrayStoneModelerFactoryContract/1.0",
                                        "com.velquor.InclusionScan.IXRayStoneModeler/1.0"},
                      ObjectFactoryCase{"com.velquor.InclusionScan.CRecognitionVoxelRegistratorParamsFactory/1.0",
                                        "com.velquor.vk.RecognitionVoxelRegistratorParamsFactoryContract/1.0",
                                        "com.velquor.InclusionScan.IRecognitionVoxelRegistratorParams/1.0"}));

// The table holds one factory per class: each look-up hands out that same
// object with one more reference.
TEST_F(ScanPlugin, HandsOutTheSameFactoryWithOneMoreReferenceEachTime)
{
    const char* id = "com.velquor.vk.CWindowProcessorFactory/1.0";
    qvl::Ref<qvl::IObject> first = Export(id);
    ASSERT_TRUE(first);
    // AddRef returns the new count, so taking one off gives the count before the call, and the
    // Release that follows restores it. If the count is 2 here, AddRef returns 3 and held is 2;
    // after the second look-up it is 3, AddRef returns 4, and 4 - 1 matches held + 1.
    const std::int32_t held = first->AddRef() - 1;
    first->Release();
    qvl::Ref<qvl::IObject> second = Export(id);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(held + 1, second->AddRef() - 1);
    second->Release();
    // A null output gives -1 from GetExport, the same code as an unknown id, whereas the
    // factories' own creation methods answer it with -4.
    EXPECT_EQ(-1, s_getExport(id, nullptr));
}

TEST_F(ScanPlugin, RegistratorFactoryMakesEitherKindAndNothingElse)
{
    using InclusionScan::IXRayScanRegistratorFactory;
    auto factory = qvl::QueryRef<IXRayScanRegistratorFactory>(
        Export("com.velquor.InclusionScan.CXRayScanRegistratorFactory/1.0").Get());
    ASSERT_TRUE(factory);
    qvl::IObject* none = nullptr;
    // 2 is neither kind: the call must fail and leave the output null.
    EXPECT_EQ(-1, factory->CreateRegistrator(2, &none));
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ(-4, factory->CreateRegistrator(0, nullptr));

    qvl::Ref<qvl::IObject> polyhedral, voxel;
    ASSERT_EQ(0,
              factory->CreateRegistrator(IXRayScanRegistratorFactory::kPolyhedronRegistrator, polyhedral.OutParam()));
    ASSERT_EQ(0, factory->CreateRegistrator(IXRayScanRegistratorFactory::kVoxelRegistrator, voxel.OutParam()));
    EXPECT_TRUE(qvl::QueryRef<InclusionScan::IXRayScanRegistrator>(voxel.Get()));
    EXPECT_TRUE(qvl::QueryRef<InclusionScan::IRecognitionVoxelRegistrator>(voxel.Get()));
    // This interface tells the two kinds apart: the voxel registrator has it and the polyhedral
    // one must not.
    EXPECT_FALSE(qvl::QueryRef<InclusionScan::IRecognitionVoxelRegistrator>(polyhedral.Get()));

    // The plug-in binds our recognition library from the program's folder.
    auto registrator = qvl::QueryRef<InclusionScan::IXRayScanRegistrator>(polyhedral.Get());
    ASSERT_TRUE(registrator);
    // A prism 12 wide and 5 high around (10, 10), with 16 vertices and 10 faces.
    scanfixtures::Octagon stone{10, 6, 9, 0, 5};
    qvl::Ref<InclusionScan::IPolyhedron> model(new inclusionscan::CBasicPolyhedron(stone.Polyhedron()));
    // The same model serves as scan and target, so the two shapes match exactly and registration
    // has an easy case to solve.
    ASSERT_TRUE(registrator->SetXrayModel(model.Get()));
    ASSERT_TRUE(registrator->SetTargetModel(model.Get()));
    // Zeroed first, so that a non-zero last element shows Register really filled the array. The
    // test doesn't check the other fifteen values.
    double found[16] = {};
    ASSERT_TRUE(registrator->Register(found));
    EXPECT_NE(found[15], 0.0);
}

}  // namespace
