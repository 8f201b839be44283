// Both volume panel plug-ins as the component manager meets them: the real
// libraries loaded from the program's plug-in folder, each exporting its one
// GUI plug-in object and nothing else.
#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IPlugin.h>
#include <vk/client/IPlugin.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace {

using GetExportFn = int (*)(const char*, qvl::IObject**);

struct PanelLibrary {
    const char* file;
    const char* id;
};
const PanelLibrary kLibraries[] = {
    {"VoxelOpacityPanel.qvllib", "com.velquor.grq.VoxelOpacityPanelPlugIn/1.0"},
    {"ScanPickPanel.qvllib", "com.velquor.grq.ScanPickPanelPlugIn/1.0"},
};

}  // namespace

TEST(VolumePanelExports, EachLibraryExportsItsGUIPluginAndNothingElse)
{
    for (const PanelLibrary& library : kLibraries) {
        const std::string path = std::string(std::getenv("QVL_BIN_DIR")) + "/plugins/" + library.file;
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        auto getExport = reinterpret_cast<GetExportFn>(dlsym(handle, "GetExport"));
        ASSERT_NE(getExport, nullptr) << library.file;

        qvl::IObject* object = nullptr;
        ASSERT_EQ(getExport(library.id, &object), 0) << library.file;
        qvl::Ref<qvl::IObject> plugin = qvl::Ref<qvl::IObject>::Adopt(object);
        EXPECT_TRUE(qvl::QueryRef<vk::client::IGUIPlugin>(plugin.Get())) << library.file;
        EXPECT_TRUE(qvl::QueryRef<qvl::IImportsContainer>(plugin.Get())) << library.file;
        void* other = nullptr;
        EXPECT_EQ(plugin->QueryInterface("com.velquor.vk.client.IPlugin/1.0", &other), -3) << library.file;
        EXPECT_EQ(other, nullptr);

        qvl::IObject* none = reinterpret_cast<qvl::IObject*>(&other);
        EXPECT_EQ(getExport("com.velquor.grq.OtherPlugIn/1.0", &none), -1) << library.file;
        EXPECT_EQ(none, nullptr) << library.file;
        EXPECT_EQ(getExport(library.id, nullptr), -1) << library.file;
        plugin.Reset();
    }
}
