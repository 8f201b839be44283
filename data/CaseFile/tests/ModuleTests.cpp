// StorageHosts and CaseFile under the real component manager, beside
// CoreTypes and JsonCodec: a file opened through the registry, its project
// saved and read back, the item reached again through the registry.
#include "DataTestDoubles.h"

#include "ManagerTestSupport.h"
#include "ScratchFolder.h"

#include <libmanager/LibManager.h>
#include <vk/ICaseFile.h>
#include <vk/IDataFolder.h>
#include <vk/IStorageHosts.h>

#include <gtest/gtest.h>

#include <memory>

using namespace qvl;
using managertest::Exported;
namespace fs = std::filesystem;

TEST(CaseFileModule, ProjectsUnderTheComponentManager)
{
    const qvltest::ScratchFolder scratch("casefile-module");
    const fs::path folder = scratch.Path();
    fs::create_directories(folder / "data");
    for (const char* plugin : {CORETYPES_PLUGIN, JSONCODEC_PLUGIN, STORAGEHOSTS_PLUGIN, CASEFILE_PLUGIN, DOUBLE_PLUGIN})
        fs::copy_file(plugin, folder / fs::path(plugin).filename());
    const std::string clip = (folder / "data" / "clip.mp4").string();
    std::ofstream(clip) << "data\n";
    {
        auto manager = std::make_unique<libmanager::CLibManager>();
        manager->SetModulesPath(folder.string());
        ASSERT_TRUE(manager->AddModules());
        Ref<vk::IStorageHosts3> hosts =
            Exported<vk::IStorageHosts3>(*manager, "com.velquor.vk.StorageHostsContract/1.0");
        Ref<vk::ICaseFileSaver> saver =
            Exported<vk::ICaseFileSaver>(*manager, "com.velquor.CCaseFileSaverContract/1.0");
        Ref<vk::ICaseFileLoader> loader =
            Exported<vk::ICaseFileLoader>(*manager, "com.velquor.CCaseFileLoaderContract/1.0");
        ASSERT_TRUE(hosts);
        ASSERT_TRUE(saver);
        ASSERT_TRUE(loader);

        Ref<vk::IData> item;
        ASSERT_EQ(0, hosts->LoadData(clip.c_str(), item.OutParam()));
        Ref<vk::ICaseFile> project;
        ASSERT_EQ(0, hosts->GetProjectOfData(item.Get(), project.OutParam()));
        const std::string path = (folder / "data" / "p.qvlprj").string();
        ASSERT_EQ(0, saver->SaveProject(path.c_str(), project.Get()));

        Ref<vk::ICaseFile> loaded;
        ASSERT_EQ(0, loader->LoadProject(path.c_str(), nullptr, loaded.OutParam()));
        Ref<ICollection2> items;
        QueryRef<vk::IDataFolder>(loaded.Get())->GetData(items.OutParam());
        ASSERT_EQ(1, items->GetCount());
        // A project's items are loaded from their files again, also where
        // the same file is open already.
        EXPECT_NE(item.Get(), items->GetItemRef<vk::IData>(0).Get());
        EXPECT_NE(nullptr, items->GetItemRef<vk::IData>(0).Get());
        project.Reset();
        loaded.Reset();
        item.Reset();
        items.Reset();
    }
}
