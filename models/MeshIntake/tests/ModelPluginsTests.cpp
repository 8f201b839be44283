// The three model plug-ins as the running system meets them: started by the
// component manager, chosen by the loader aggregator by file extension and
// wired to each other through their manifests.
#include "ModelGraphs.h"

#include <libmanager/LibManager.h>
#include <vk/IData.h>
#include <vk/ILoaders.h>
#include <vk/ITriModel.h>

#include <ScratchFolder.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

using qvl::Ref;
namespace fs = std::filesystem;

namespace {

// Each test gets a manager, a plug-in folder and a hub of its own, so nothing loaded or saved in
// one test reaches the next.
class ModelPlugins : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_folder / "plugins");
        // MODEL_TEST_PLUGINS is one string of paths split at '|': "a/x.so|b/y.so" gives
        // plugins/x.so and plugins/y.so. Only the file name is kept, so two plug-ins of the same
        // name would collide, and copy_file throws when its target exists.
        std::stringstream plugins(MODEL_TEST_PLUGINS);
        for (std::string plugin; std::getline(plugins, plugin, '|');)
            fs::copy_file(plugin, m_folder / "plugins" / fs::path(plugin).filename());
        m_manager = std::make_unique<libmanager::CLibManager>();
        m_manager->SetModulesPath((m_folder / "plugins").string());
        // A failed assertion here ends SetUp and skips the test body, but TearDown still runs,
        // possibly with an empty m_hub.
        ASSERT_TRUE(m_manager->AddModules());
        qvl::ICollection* proxies = m_manager->GetExportProxy("com.velquor.vk.IntakeHubContract/1.1", false);
        // Exactly one hub must be exported: with none, item 0 would not exist, and with two the
        // tests could not tell which one they use.
        ASSERT_TRUE(proxies != nullptr && proxies->GetCount() == 1);
        Ref<qvl::IObject> object;
        ASSERT_EQ(0, proxies->GetItemRef<qvl::IExportProxy>(0)->GetObject(object.OutParam()));
        m_hub = qvl::QueryRef<vk::IIntakeHub>(object.Get());
        ASSERT_TRUE(m_hub);
    }
    void TearDown() override
    {
        // The hub came out of the manager, so its reference is dropped while the manager still
        // exists.
        m_hub.Reset();
        m_manager.reset();
    }

    // Returns null when the data is no ITriModel. The pointer carries no reference, so the caller
    // keeps `data` alive while using the node.
    static osg::Node* NodeOf(vk::IData* data)
    {
        Ref<vk::ITriModel> model = qvl::QueryRef<vk::ITriModel>(data);
        osg::Node* node = nullptr;
        if (model)
            model->GetNode(&node);
        return node;
    }

    // Declared first and so destroyed last: the folder outlives the manager that loaded plug-ins
    // from it.
    qvltest::ScratchFolder m_folder{"plugins"};
    std::unique_ptr<libmanager::CLibManager> m_manager;
    Ref<vk::IIntakeHub> m_hub;
};

TEST_F(ModelPlugins, MmeStonesOpenAndSaveThroughTheAggregator)
{
    // STL goes to the exact writer, which keeps every digit.
    const std::string tent = (m_folder / "tent.mme").string();
    modeltest::MakeMme(tent, "tent");
    Ref<vk::IData> stone;
    ASSERT_EQ(0, m_hub->LoadData(tent.c_str(), stone.OutParam()));
    const std::string exact = (m_folder / "tent.stl").string();
    ASSERT_EQ(0, m_hub->SaveData(exact.c_str(), stone.Get()));
    const std::string text = modeltest::ReadFile(exact);
    // Six significant digits would write 123457 here, and 0.1 passed through single precision
    // would no longer be 0.1 if written in full. The newline in the pattern rules out further
    // digits.
    EXPECT_NE(std::string::npos, text.find("vertex 0.1 -2 123456.75\n"));
    // "endsolid 0" is ten characters, so the file must end right there, without a closing newline.
    EXPECT_EQ("endsolid 0", text.substr(text.size() - 10));

    // Every format reads back the surface that was saved.
    const std::string cube = (m_folder / "cube.mme").string();
    modeltest::MakeMme(cube, "cube");
    ASSERT_EQ(0, m_hub->LoadData(cube.c_str(), stone.OutParam()));
    ASSERT_NE(nullptr, NodeOf(stone.Get()));
    const auto triangles = modeltest::Triangles(*NodeOf(stone.Get()));
    // Six faces of two triangles each. The count also keeps the comparisons below from passing on
    // two empty lists.
    EXPECT_EQ(12u, triangles.size());
    for (const char* name : {"cube.stl", "cube.osgt", "cube.osgb", "cube.obj"}) {
        const std::string path = (m_folder / name).string();
        ASSERT_EQ(0, m_hub->SaveData(path.c_str(), stone.Get())) << name;
        Ref<vk::IData> again;
        ASSERT_EQ(0, m_hub->LoadData(path.c_str(), again.OutParam())) << name;
        ASSERT_NE(nullptr, NodeOf(again.Get())) << name;
        // Triangles are compared sorted, rounded to thousandths and turned to start at their
        // smallest corner. A format may therefore reorder them or write b, c, a for a, b, c, but a
        // flipped a, c, b fails.
        EXPECT_EQ(triangles, modeltest::Triangles(*NodeOf(again.Get()))) << name;
    }
}

// Each export's manifest carries what the aggregator reads of it, and nothing
// more (the manager lists the export's id among the keys too).
TEST_F(ModelPlugins, EachExportCarriesTheMetadataTheAggregatorReads)
{
    // The strings are compared character by character, so the space after the last ";;" in the
    // first formats entry counts. An empty map means that no key besides the id is allowed.
    const struct {
        const char* contract;
        const char* id;
        std::map<std::string, std::string> metadata;
    } exports[] = {
        {"com.velquor.vk.DataLoaderContract/1.0",
         "com.velquor.vk.CMeshIntake/1.0",
         {{"description", "3D models"},
          {"formats",
           "OpenSceneGraph binary (*.osgb);;OpenSceneGraph ASCII (*.osgt);;Wavefront OBJ (*.obj);; "
           "Stereolithography STL (*.stl)"},
          {"interfaces", "com.velquor.vk.ITriModel/1.0"}}},
        {"com.velquor.vk.DataLoaderContract/2.0",
         "com.velquor.vk.CPolyIntake/1.0",
         {{"description", "Velquor 3D models"},
          {"formats", "MME Files (*.mme)"},
          {"interfaces", "com.velquor.vk.ITriModel/1.0"}}},
        {"com.velquor.vk.DataSaverContract/1.0",
         "com.velquor.vk.CStlExactWriter/1.0",
         {{"description", "3D models"},
          {"formats", "Stereolithography STL (*.stl)"},
          {"interfaces", "com.velquor.vk.ITriModel/1.0"},
          {"priority", "200"}}},
        {"com.velquor.vk.TriModelContract/1.0", "com.velquor.vk.CTriModelFactory/1.0", {}},
    };
    for (const auto& expected : exports) {
        qvl::ICollection* proxies = m_manager->GetExportProxy(expected.contract, false);
        Ref<qvl::IExportProxy> proxy;
        // One contract can have several exports, so the id picks the right one. A null collection
        // skips the loop and leaves `proxy` empty, which the assertion after it reports with the
        // id.
        for (int i = 0; proxies != nullptr && i < proxies->GetCount(); ++i) {
            Ref<qvl::IExportProxy> each = proxies->GetItemRef<qvl::IExportProxy>(i);
            if (each && std::string(each->GetId()) == expected.id)
                proxy = each;
        }
        ASSERT_TRUE(proxy) << expected.id;
        Ref<qvl::ICollection> keys;
        ASSERT_EQ(0, proxy->GetMetadataKeys(keys.OutParam())) << expected.id;
        std::map<std::string, std::string> metadata;
        for (int i = 0; i < keys->GetCount(); ++i) {
            const std::string key = keys->GetItemRef<qvl::IString>(i)->GetString();
            if (key != "id")
                metadata[key] = proxy->GetMetadataValue(key.c_str());
        }
        EXPECT_EQ(expected.metadata, metadata) << expected.id;
    }
}

}  // namespace
