#include <vk/client/IPlugin.h>

#include <qvl/helpers/Ref.h>

#include <dlfcn.h>

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace {

using GetExportFn = int (*)(const char*, qvl::IObject**);

// The built plug-in hands out its object, and without its mandatory imports
// its initialisation fails instead of touching a missing registry.
TEST(IntakePanelModule, ExportsTheFileMenuPluginAndFailsWithoutImports)
{
    void* library = dlopen(INTAKEPANEL_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto getExport = reinterpret_cast<GetExportFn>(dlsym(library, "GetExport"));
    ASSERT_NE(getExport, nullptr);
    {
        qvl::Ref<qvl::IObject> object;
        ASSERT_EQ(getExport("com.velquor.vk.CDataLoaderPlugin/1.1", object.OutParam()), 0);
        qvl::Ref<vk::client::IGUIPlugin> plugin = qvl::QueryRef<vk::client::IGUIPlugin>(object.Get());
        ASSERT_TRUE(plugin);
        EXPECT_EQ(plugin->Initialize(), -1);
        EXPECT_EQ(plugin->Uninitialize(), 0);
        EXPECT_LT(getExport("com.velquor.vk.Unknown/1.0", object.OutParam()), 0);
    }
}

// Plug-ins never link each other: the File menu reads the headers of the
// files it is given through the library of header readers that the loaders
// read them with, and holds none of the video plug-in's code.
TEST(IntakePanelModule, HoldsNoCodeOfTheVideoPlugin)
{
    std::ifstream file(INTAKEPANEL_PLUGIN, std::ios::binary);
    ASSERT_TRUE(file) << INTAKEPANEL_PLUGIN;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (const char* name : {"VideoReader", "FLMReader", "JpegPicture", "VideoData"})
        EXPECT_EQ(bytes.find(name), std::string::npos) << name;
}

}  // namespace
