// The built plug-in as the component manager meets it: its export table,
// its manifest, and the loader's interfaces and configuration.
#include <vk/ILoaders.h>
#include <vk/IVideoDataController.h>
#include <vk/IVideoDataViewState.h>

#include <qvl/helpers/Ref.h>
#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/IPlugin.h>

#include <gtest/gtest.h>

#include "ServiceTestDoubles.h"

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

using GetExportFn = int (*)(const char*, qvl::IObject**);

// Opens the built library once for the suite and gets its objects by id through the C entry point
// GetExport, while the last test searches the library's bytes for manifest text. The order of this
// table matters: tests pick entries by position, and the manifest has to list the ids in the same
// sequence.
const char* const kExports[] = {
    "com.velquor.vk.client.CVideoDataControllerFactory/1.0",
    "com.velquor.vk.client.CVideoDataStateFactory/1.0",
    "com.velquor.vk.CVideoDataLoader/1.0",
};

// QVL_BIN_DIR must be set, because the result of getenv goes straight into a std::string, which
// takes no null pointer.
std::string PluginPath() { return std::string(std::getenv("QVL_BIN_DIR")) + "/plugins/ClipSource.qvllib"; }

class ClipSourcePlugin : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // RTLD_NOW resolves the library's undefined functions here, so a missing one fails the
        // load with a dlerror text and not a later call.
        s_handle = dlopen(PluginPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(nullptr, s_handle) << dlerror();
        s_getExport = reinterpret_cast<GetExportFn>(dlsym(s_handle, "GetExport"));
        ASSERT_NE(nullptr, s_getExport);
    }
    // A refused id gives an empty Ref, which the callers' truth checks report.
    static qvl::Ref<qvl::IObject> Export(const char* id)
    {
        qvl::IObject* object = nullptr;
        if (s_getExport(id, &object) != 0)
            return {};
        return qvl::Ref<qvl::IObject>::Adopt(object);
    }
    static void* s_handle;
    static GetExportFn s_getExport;
};
void* ClipSourcePlugin::s_handle = nullptr;
GetExportFn ClipSourcePlugin::s_getExport = nullptr;

TEST_F(ClipSourcePlugin, EveryExportIsOneObjectAndOthersAreRefused)
{
    for (const char* id : kExports) {
        qvl::Ref<qvl::IObject> first = Export(id);
        qvl::Ref<qvl::IObject> second = Export(id);
        ASSERT_TRUE(first) << id;
        // Both references are still held here, so equal addresses mean one shared object and not a
        // freed address used again.
        EXPECT_EQ(first.Get(), second.Get()) << id;
    }
    // Starts as a non-null marker that is never dereferenced, so the null found afterwards shows
    // that the refused call cleared it.
    qvl::IObject* object = reinterpret_cast<qvl::IObject*>(0x1);
    EXPECT_EQ(-1, s_getExport("com.velquor.vk.CVideoDataLoader/2.0", &object));
    EXPECT_EQ(nullptr, object);
    // The id is a valid one, which leaves the null out pointer as the reason for the refusal.
    EXPECT_EQ(-1, s_getExport(kExports[0], nullptr));
}

TEST_F(ClipSourcePlugin, ExportsAnswerTheirInterfaces)
{
    EXPECT_TRUE(qvl::QueryRef<vk::IVideoDataControllerFactory1>(Export(kExports[0])));
    EXPECT_TRUE(qvl::QueryRef<vk::IVideoDataStateFactory>(Export(kExports[1])));
    EXPECT_TRUE(qvl::QueryRef<qvl::IDeserializable>(Export(kExports[1])));
    qvl::Ref<qvl::IObject> loader = Export(kExports[2]);
    EXPECT_TRUE(qvl::QueryRef<vk::IMultiDataLoader2>(loader));
    EXPECT_TRUE(qvl::QueryRef<vk::IDataLoader3>(loader));
    EXPECT_TRUE(qvl::QueryRef<vk::IDataLoader2>(loader));
    EXPECT_TRUE(qvl::QueryRef<qvl::IImportsContainer>(loader));
    EXPECT_TRUE(qvl::QueryRef<qvl::IConfigurable>(loader));
    // The first-generation loader and its multi form belong to older plug-ins.
    EXPECT_FALSE(qvl::QueryRef<vk::IDataLoader>(loader));
    EXPECT_FALSE(qvl::QueryRef<vk::IMultiDataLoader>(loader));
}

TEST_F(ClipSourcePlugin, ConfigurationWithoutProfilingKeyIsAccepted)
{
    qvl::Ref<qvl::IConfigurable> loader = qvl::QueryRef<qvl::IConfigurable>(Export(kExports[2]));
    ASSERT_TRUE(loader);
    using Values = std::map<std::string, std::string>;
    // The temporary Ref lives until the end of the full expression, so the configuration outlasts
    // the SetConfig call.
    EXPECT_EQ(0, loader->SetConfig(qvl::Ref<qvl::IConfig>(new svctest::CTestConfig(Values())).Get()));
    EXPECT_EQ(0,
              loader->SetConfig(qvl::Ref<qvl::IConfig>(new svctest::CTestConfig(Values{{"ToProfile", "true"}})).Get()));
    EXPECT_EQ(-4, loader->SetConfig(nullptr));
}

TEST_F(ClipSourcePlugin, ManifestListsTheExportsInTableOrder)
{
    std::ifstream in(PluginPath(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    size_t previous = 0;
    for (const char* id : kExports) {
        const size_t at = text.find(std::string("<id>") + id + "</id>");
        // Has to come before the order check: npos is the largest size_t and would pass as a later
        // position.
        ASSERT_NE(std::string::npos, at) << id;
        // Offsets 500, 620, 700 pass; with 500, 700, 620 the third id fails, as 700 is not below
        // 620.
        EXPECT_LT(previous, at) << id;
        previous = at;
    }
    // The state's serialization id carries version 1.1, apart from the 1.0 of its factory's export
    // id.
    EXPECT_NE(std::string::npos, text.find("<serid>com.velquor.vk.client.CVideoDataState/1.1</serid>"));
    EXPECT_NE(std::string::npos,
              text.find("<formats>Video files(*.mov *.mp4 *.avi);;FLM files (*.flm);;JPG files (*.jpg);;"
                        "BMP files (*.bmp);;PNG files (*.png);;JPS files (*.jps);;PNS files (*.pns)</formats>"));
}

}  // namespace
