// The voxel registrator's parameters saved to and loaded from a real settings
// store of the KeyLedger plug-in.
#include "RecognitionVoxelRegistratorParams.h"
#include "ScratchFolder.h"
#include "ServiceTestDoubles.h"

#include <config/IConfig.h>
#include <qvl/interfaces/IPlugin.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace {

using inclusionscan::CRecognitionVoxelRegistratorParams;

// SetUp loads the plug-in, takes its config factory, fills the factory's imports and then opens
// params.xml in a folder of the test's own; that order matters, because the factory gets its
// services before it is asked to open anything. The library handle stays open after TearDown, so
// the plug-in's code is still mapped when the members drop their last references.
class RegistratorParamsStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QVL_BIN_DIR must be set in the environment, since a string cannot be built from a null
        // getenv result.
        const std::string plugin = std::string(std::getenv("QVL_BIN_DIR")) + "/plugins/KeyLedger.qvllib";
        library = dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        auto getExport = reinterpret_cast<int (*)(const char*, qvl::IObject**)>(dlsym(library, "GetExport"));
        ASSERT_NE(getExport, nullptr);
        qvl::Ref<qvl::IObject> object;
        ASSERT_EQ(0, getExport("com.velquor.general.config.CXMLConfigFactory/1.0", object.OutParam()));
        factory = qvl::QueryRef<config::IConfigFactory>(object.Get());
        importer = qvl::QueryRef<qvl::IImportsContainer>(object.Get());
        ASSERT_TRUE(factory && importer);
        svctest::SetImport(importer.Get(), "String", svctest::Strings().Get());
        svctest::SetImport(importer.Get(), "CrashDumpServer",
                           qvl::Ref<qvl::IObject>(new svctest::CRecordingCrashDumpServer()).Get());
        svctest::SetImport(importer.Get(), "Logger", qvl::Ref<qvl::IObject>(new svctest::CRecordingLogger()).Get());
        ASSERT_EQ(0, factory->OpenConfig(store.OutParam(), (scratch.String() + "/params.xml").c_str(), nullptr));
    }
    void TearDown() override
    {
        store.Reset();
        // A failed ASSERT in SetUp skips the test body but not TearDown, so the importer may still
        // be empty here.
        if (importer) {
            importer->OnShutdown();
            importer->ReleaseImports();
        }
    }

    // Declared first and so destroyed last: the folder outlives the references below.
    qvltest::ScratchFolder scratch;
    void* library = nullptr;
    qvl::Ref<config::IConfigFactory> factory;
    qvl::Ref<qvl::IImportsContainer> importer;
    qvl::Ref<config::IConfig1> store;
};

TEST_F(RegistratorParamsStore, SavedValuesLoadAgainAndBadOnesAreRefused)
{
    qvl::Ref<CRecognitionVoxelRegistratorParams> saved(new CRecognitionVoxelRegistratorParams());
    qvl::Ref<CRecognitionVoxelRegistratorParams> loaded(new CRecognitionVoxelRegistratorParams());
    // Nothing stored yet: the store's failure comes back and nothing changes.
    EXPECT_LT(loaded->Load(store.Get()), 0);
    EXPECT_EQ(loaded->GetThreshold(), 30);

    saved->SetThreshold(42);
    saved->SetSimplificationAccuracy(0.02);
    saved->SetScaleDiff(1.05);
    saved->SetScaleError(0.03);
    ASSERT_EQ(0, saved->Save(store.Get()));
    ASSERT_EQ(0, loaded->Load(store.Get()));
    EXPECT_EQ(loaded->GetThreshold(), 42);
    EXPECT_DOUBLE_EQ(loaded->GetSimplificationAccuracy(), 0.02);
    EXPECT_DOUBLE_EQ(loaded->GetScaleDiff(), 1.05);
    EXPECT_DOUBLE_EQ(loaded->GetScaleError(), 0.03);
    int threshold = 0;
    // Reading the key directly pins its name, which a round trip through Save and Load alone would
    // not. Both the variable and the fallback are 0, so 42 can come only from the store.
    ASSERT_EQ(0, store->GetInt("RecognitionVoxelRegistratorData\\Threshold", &threshold, 0));
    EXPECT_EQ(threshold, 42);

    // The object holds 42 and 1.05 while the store now holds -1 and 2.0, so a load that assigned
    // either value before refusing would show below.
    ASSERT_EQ(0, store->SetInt("RecognitionVoxelRegistratorData\\Threshold", -1));
    ASSERT_EQ(0, store->SetDouble("RecognitionVoxelRegistratorData\\ScaleDiff", 2.0));
    EXPECT_EQ(qvl::STATUS_PRECONDITION, loaded->Load(store.Get()));
    EXPECT_EQ(loaded->GetThreshold(), 42);
    EXPECT_DOUBLE_EQ(loaded->GetScaleDiff(), 1.05);

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(qvl::STATUS_PRECONDITION, loaded->Load(nullptr));
    const std::string refused = ::testing::internal::GetCapturedStdout();
    // Position 0 means the check line is the first thing printed; the match stops before the
    // source line's number.
    EXPECT_EQ(0u, refused.find("QVL_CHECK_PRECOND: [RecognitionVoxelRegistratorParams.cpp:")) << refused;
    EXPECT_EQ(qvl::STATUS_PRECONDITION, loaded->Save(nullptr));
}

}  // namespace
