#include "DataLoaderPlugin.h"

#include "DataTestDoubles.h"
#include "FixedProxy.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <map>

namespace {

using datatest::CTestData;
using qvl::Ref;

// A loader's proxy with its manifest metadata and a fixed object.
class MetadataProxy : public testing_support::FixedProxy {
public:
    MetadataProxy(qvl::IObject* object, qvltest::ProxyMetadata metadata)
        : FixedProxy(object, "com.velquor.test.Loader/1.0", std::move(metadata))
    {
    }
};

Ref<qvl::ICollection2> CollectionOf(const std::vector<Ref<qvl::IExportProxy>>& proxies)
{
    Ref<qvl::ICollection2> list = datatest::NewCollection();
    for (const auto& proxy : proxies)
        list->Add(proxy.Get());
    return list;
}

// The loader aggregator's lists: loaders by extension and savers for any data.
class CTestHubInternal : public vk::IIntakeHubInternal, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CTestHubInternal)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IIntakeHubInternal>(vk::IIntakeHubInternal::IID(), this),
                                    qvl::QueryPart<vk::IIntakeHubInternal>(qvl::IObject::IID(), this)});
    }
    int GetLoaderProxies(qvl::ICollection** out) override
    {
        *out = CollectionOf(loaders).Detach();
        return 0;
    }
    int GetSaverProxies(qvl::ICollection** out) override { return GetSaverProxiesForData(nullptr, out); }
    int GetLoaderProxyByExtension(const char* extension, const char*, bool multi, qvl::IExportProxy** out) override
    {
        EXPECT_FALSE(multi);
        auto it = byExtension.find(extension);
        *out = it == byExtension.end() ? nullptr : Ref<qvl::IExportProxy>(it->second).Detach();
        return *out ? 0 : -1;
    }
    int GetSaverProxiesForData(qvl::IObject*, qvl::ICollection** out) override
    {
        *out = CollectionOf(savers).Detach();
        return 0;
    }

    std::vector<Ref<qvl::IExportProxy>> loaders;
    std::vector<Ref<qvl::IExportProxy>> savers;
    std::map<std::string, Ref<qvl::IExportProxy>> byExtension;
};

// A single-file loader; "Options" are seen only through the 2.1 interface.
class CTestLoader : public vk::IDataLoader3, public qvl::ObjectImpl {
public:
    explicit CTestLoader(bool withOptions) : m_withOptions(withOptions) {}
    QVL_IMPLEMENT_OBJECT(CTestLoader)
    int QueryInterface(const char* id, void** out) override
    {
        if (!m_withOptions && std::string(id) == vk::IDataLoader3::IID())
            return qvl::STATUS_NO_INTERFACE;
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IDataLoader3>(vk::IDataLoader3::IID(), this),
                                    qvl::QueryPart<vk::IDataLoader3>(vk::IDataLoader2::IID(), this),
                                    qvl::QueryPart<vk::IDataLoader3>(qvl::IObject::IID(), this)});
    }
    int LoadData(const char* path, vk::IData** out) override { return Load(path, nullptr, out); }
    int LoadDataWithOptions(const char* path, qvl::IObject* options, vk::IData** out) override
    {
        return Load(path, options, out);
    }

    std::vector<std::pair<std::string, qvl::IObject*>> calls;

private:
    int Load(const char* path, qvl::IObject* options, vk::IData** out)
    {
        calls.emplace_back(path, options);
        if (std::string(path).find("broken") != std::string::npos)
            return -1;
        Ref<CTestData> item(new CTestData(path, {path}));
        *out = Ref<vk::IData>(item->Data()).Detach();
        return 0;
    }
    bool m_withOptions;
};

// A first-generation loader: the only kind a filter entry names explicitly.
class CFirstLoader : public vk::IDataLoader, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CFirstLoader)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IDataLoader>(vk::IDataLoader::IID(), this),
                                    qvl::QueryPart<vk::IDataLoader>(qvl::IObject::IID(), this)});
    }
    int LoadData(const char*, vk::IData**) override { return -1; }
    int SaveData(const char*, vk::IData*) override { return -1; }
};

// The aggregator's save road: records the paths, fails on request.
class CSavingHub : public vk::IIntakeHub, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CSavingHub)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IIntakeHub>(vk::IIntakeHub::IID(), this),
                                    qvl::QueryPart<vk::IIntakeHub>(qvl::IObject::IID(), this)});
    }
    int LoadData(const char*, vk::IData**) override { return -1; }
    int SaveData(const char* path, vk::IData*) override
    {
        saves.push_back(path);
        return fail ? -1 : 0;
    }
    int GetLastFolder(qvl::IString**) override { return -2; }
    int SetLastFolder(const char*) override { return -2; }

    std::vector<std::string> saves;
    bool fail = false;
};

// Image data as the image plug-in makes it: a file name, no modified flag.
class CPlainFileData : public vk::IFileData, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CPlainFileData)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IFileData>(vk::IFileData::IID(), this),
                                    qvl::QueryPart<vk::IFileData>(vk::IData::IID(), this),
                                    qvl::QueryPart<vk::IFileData>(qvl::IObject::IID(), this)});
    }
    int GetName(qvl::IString** out) override
    {
        *out = qvl::String::Create("photo.jpg");
        return 0;
    }
    int SetName(const char*) override { return 0; }
    int GetType(qvl::IString** out) override
    {
        *out = qvl::String::Create("Image");
        return 0;
    }
    int HasFileName(bool* out) override
    {
        *out = true;
        return 0;
    }
    int GetFileName(qvl::IString** out) override
    {
        *out = qvl::String::Create("/photos/photo.jpg");
        return 0;
    }
    int SetFileName(const char*) override { return 0; }
};

// A project that records what the save road does to it.
class CTestProject : public vk::ICaseFile, public qvl::IModifiable, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CTestProject)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::ICaseFile>(vk::ICaseFile::IID(), this),
                                    qvl::QueryPart<vk::ICaseFile>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::IModifiable>(qvl::IModifiable::IID(), this)});
    }
    int IsDefault(bool* out) override
    {
        *out = current;
        return 0;
    }
    int SetDefault(bool value) override
    {
        current = value;
        return 0;
    }
    int GetLinks(qvl::ICollection2**) override { return -2; }
    int ContainsData(vk::IData*, bool*, bool) override { return -2; }
    int ContainsFolder(vk::IDataFolder*, bool*, bool) override { return -2; }
    int FindFolderOfData(vk::IData*, vk::IDataFolder**) override { return -2; }
    int FindParentFolder(vk::IDataFolder*, vk::IDataFolder**) override { return -2; }
    void Updated(qvl::INotifiable3*, uintptr_t, bool) override {}
    int HasLink(qvl::ICollection*, bool*) override { return -2; }
    int RemoveLink(qvl::ICollection*) override { return -2; }
    int FindLink(qvl::ICollection*, vk::IDataLink**) override { return -2; }
    int GetLinksWith(vk::IData*, qvl::ICollection**) override { return -2; }
    int RemoveLinksWith(vk::IData*) override { return -2; }
    int GetAutoUnlink(bool*) override { return -2; }
    int SetAutoUnlink(bool) override { return -2; }
    int GetFileName(qvl::IString** out) override
    {
        *out = file.empty() ? nullptr : qvl::String::Create(file);
        return 0;
    }
    int SetFileName(const char* path) override
    {
        file = path;
        return 0;
    }
    int SetModified(bool value) override
    {
        modified = value;
        return 0;
    }
    int IsModified(bool* out) override
    {
        *out = modified;
        return 0;
    }
    void Modified(qvl::INotifiable3*, uintptr_t, bool) override {}

    std::string file;
    bool current = false;
    bool modified = true;
};

class CTestProjectSaver : public vk::ICaseFileSaver, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CTestProjectSaver)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::ICaseFileSaver>(vk::ICaseFileSaver::IID(), this),
                                    qvl::QueryPart<vk::ICaseFileSaver>(qvl::IObject::IID(), this)});
    }
    int SaveProject(const char* path, vk::ICaseFile*) override
    {
        saves.push_back(path);
        return fail ? -9 : 0;
    }
    std::vector<std::string> saves;
    bool fail = false;
};

class FileMenu : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!qEnvironmentVariableIsSet("DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "IntakePanelTests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
    void SetUp() override
    {
        m_file = m_window.menuBar()->addMenu("&File");
        m_file->setObjectName("menuFile");
        m_file->addAction("&Exit");
        m_plugin = Ref<CDataLoaderPlugin>(new CDataLoaderPlugin());
    }
    QStringList MenuTexts() const
    {
        QStringList texts;
        for (QAction* action : m_file->actions())
            texts << (action->isSeparator() ? QString("-") : action->text());
        return texts;
    }
    QAction* Item(const QString& text) const
    {
        for (QAction* action : m_file->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    QMainWindow m_window;
    QMenu* m_file = nullptr;
    Ref<CDataLoaderPlugin> m_plugin;
};

TEST_F(FileMenu, ItemsHeadTheFileMenuInOrderWithShortcuts)
{
    ASSERT_EQ(m_plugin->InstallMenuItems(&m_window, true), 0);
    EXPECT_EQ(MenuTexts(), QStringList({"Open...", "Open to layer...", "Open project...", "Save", "Save As...",
                                        "Save Project", "Save Project As...", "-", "&Exit"}));
    const struct {
        const char* text;
        const char* shortcut;
        bool enabled;
    } items[] = {
        {"Open...", "Ctrl+O", true},
        {"Open to layer...", "Ctrl+Alt+O", false},
        {"Open project...", "Ctrl+Shift+O", true},
        {"Save", "Ctrl+S", false},
        {"Save As...", "", false},
        {"Save Project", "Ctrl+Shift+S", false},
        {"Save Project As...", "", false},
    };
    for (const auto& item : items) {
        QAction* action = Item(item.text);
        ASSERT_NE(action, nullptr) << item.text;
        EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText), QString(item.shortcut)) << item.text;
        EXPECT_EQ(action->isEnabled(), item.enabled) << item.text;
        EXPECT_EQ(action->parent(), &m_window);
    }
}

TEST_F(FileMenu, WithoutProjectLoaderTheProjectItemsAreLeftOut)
{
    ASSERT_EQ(m_plugin->InstallMenuItems(&m_window, false), 0);
    EXPECT_EQ(MenuTexts(), QStringList({"Open...", "Open to layer...", "Save", "Save As...", "-", "&Exit"}));
    EXPECT_EQ(m_plugin->SaveProjectAction(), nullptr);
}

TEST_F(FileMenu, EmptyMenuGetsItemsThenSeparatorAndMissingMenuFails)
{
    m_file->clear();
    ASSERT_EQ(m_plugin->InstallMenuItems(&m_window, false), 0);
    EXPECT_EQ(MenuTexts(), QStringList({"Open...", "Open to layer...", "Save", "Save As...", "-"}));

    QMainWindow bare;
    bare.menuBar()->addMenu("&Edit");
    Ref<CDataLoaderPlugin> other(new CDataLoaderPlugin());
    EXPECT_EQ(other->InstallMenuItems(&bare, true), -1);
    EXPECT_EQ(bare.menuBar()->actions().size(), 1);
}

TEST_F(FileMenu, SaveItemsFollowTheSelectionAndItsSavers)
{
    ASSERT_EQ(m_plugin->InstallMenuItems(&m_window, true), 0);
    Ref<CTestHubInternal> hub(new CTestHubInternal());
    Ref<CTestData> data(new CTestData("a.png", {"/d/a.png"}));

    m_plugin->ApplySelectedData(data->Data(), hub.Get());
    EXPECT_FALSE(m_plugin->SaveAction()->isEnabled());
    EXPECT_FALSE(m_plugin->SaveAsAction()->isEnabled());

    hub->savers = {Ref<qvl::IExportProxy>(new MetadataProxy(nullptr, {{"formats", "PNG (*.png)"}}))};
    m_plugin->ApplySelectedData(data->Data(), hub.Get());
    EXPECT_TRUE(m_plugin->SaveAction()->isEnabled());
    EXPECT_TRUE(m_plugin->SaveAsAction()->isEnabled());
    EXPECT_EQ(m_plugin->SaverCount(), 1u);

    m_plugin->ApplySelectedData(nullptr, hub.Get());
    EXPECT_FALSE(m_plugin->SaveAction()->isEnabled());
    EXPECT_FALSE(m_plugin->SaveAsAction()->isEnabled());
    EXPECT_EQ(m_plugin->SaverCount(), 0u);

    // Something that is not a project selects no project.
    m_plugin->ApplySelectedProject(data->Data());
    EXPECT_FALSE(m_plugin->SaveProjectAction()->isEnabled());
    EXPECT_FALSE(m_plugin->SaveProjectAsAction()->isEnabled());

    m_plugin->ApplyActiveTab(true);
    EXPECT_TRUE(m_plugin->OpenToLayerAction()->isEnabled());
    m_plugin->ApplyActiveTab(false);
    EXPECT_FALSE(m_plugin->OpenToLayerAction()->isEnabled());
    EXPECT_TRUE(Item("Open...")->isEnabled());
}

TEST_F(FileMenu, FiltersComeFromLoaderMetadataAndChooseTheirLoader)
{
    Ref<CTestHubInternal> hub(new CTestHubInternal());
    Ref<CTestLoader> loader(new CTestLoader(false));
    Ref<CFirstLoader> first(new CFirstLoader());
    Ref<qvl::IObject> notLoader(new CTestData("x"));
    hub->loaders = {
        Ref<qvl::IExportProxy>(
            new MetadataProxy(notLoader.Get(), {{"description", "Images"}, {"formats", "PNG (*.png);;JPEG (*.jpg)"}})),
        Ref<qvl::IExportProxy>(new MetadataProxy(
            loader.Get(), {{"description", "Stereo images"}, {"formats", "JPEG Stereoscopic (*.jps)"}})),
        Ref<qvl::IExportProxy>(new MetadataProxy(first.Get(), {{"formats", "PNG (*.png)"}})),
    };
    Ref<qvl::ICollection> proxies;
    hub->GetLoaderProxies(proxies.OutParam());
    const QStringList filters = CDataLoaderPlugin::BuildFilterList(proxies.Get());
    EXPECT_EQ(filters, QStringList({"All supported data (*.png *.jpg *.jps *.png)", "Images (*.png *.jpg)",
                                    "Stereo images (*.jps)", " (*.png)"}));
    m_plugin->SetOpenFilters(filters);

    // The test loader offers only the 2.0 interface: no explicit loader, so
    // the choice falls back to the extension as for the combined entry.
    Ref<vk::IDataLoader> chosen;
    EXPECT_EQ(m_plugin->ChooseLoaderByFilter(filters[0], hub.Get(), &chosen), 0);
    EXPECT_FALSE(chosen);
    EXPECT_EQ(m_plugin->ChooseLoaderByFilter(filters[1], hub.Get(), &chosen), 0);
    EXPECT_FALSE(chosen);
    EXPECT_EQ(m_plugin->ChooseLoaderByFilter(filters[2], hub.Get(), &chosen), 0);
    EXPECT_FALSE(chosen);
    EXPECT_EQ(m_plugin->ChooseLoaderByFilter(filters[3], hub.Get(), &chosen), 0);
    EXPECT_EQ(chosen.Get(), static_cast<vk::IDataLoader*>(first.Get()));
    EXPECT_EQ(m_plugin->ChooseLoaderByFilter("Gone (*.gif)", hub.Get(), &chosen), -1);
}

TEST_F(FileMenu, CommandLineFilesLoadOneByOne)
{
    Ref<CTestHubInternal> hub(new CTestHubInternal());
    Ref<CTestLoader> images(new CTestLoader(false));
    Ref<CTestLoader> movies(new CTestLoader(true));
    Ref<qvl::IObject> noLoader(new CTestData("x"));
    hub->byExtension["png"] = Ref<qvl::IExportProxy>(new MetadataProxy(images.Get(), {}));
    hub->byExtension["mov"] = Ref<qvl::IExportProxy>(new MetadataProxy(movies.Get(), {}));
    hub->byExtension["odd"] = Ref<qvl::IExportProxy>(new MetadataProxy(noLoader.Get(), {}));
    Ref<qvl::IObject> options(new CTestData("options"));

    std::vector<std::string> opened;
    std::vector<std::string> projects;
    auto open = [&](vk::IData* data) {
        Ref<qvl::IString> name;
        data->GetName(name.OutParam());
        opened.push_back(datatest::Text(name.Get()));
        return 0;
    };
    auto project = [&](const std::string& path) {
        projects.push_back(path);
        return 0;
    };
    const int count = m_plugin->LoadPaths({"/d/a.png", "/d/broken.png", "/d/P.QVLPRJ", "/d/first.mov", "/d/second.mov",
                                           "/d/unknown.xyz", "/d/c.odd", "/d/b.PNG"},
                                          hub.Get(), options.Get(), open, project);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(opened, (std::vector<std::string>{"/d/a.png", "/d/first.mov", "/d/second.mov", "/d/b.PNG"}));
    EXPECT_EQ(projects, std::vector<std::string>{"/d/P.QVLPRJ"});
    // Two movies stay two items, each loaded with the command-line options.
    ASSERT_EQ(movies->calls.size(), 2u);
    EXPECT_EQ(movies->calls[0].second, options.Get());
    EXPECT_EQ(movies->calls[1].second, options.Get());
    ASSERT_EQ(images->calls.size(), 3u);
    EXPECT_EQ(images->calls[1].first, "/d/broken.png");
    EXPECT_EQ(images->calls[0].second, nullptr);

    // A failure to open loaded data stops the list.
    opened.clear();
    auto refuse = [&](vk::IData*) { return -1; };
    EXPECT_EQ(m_plugin->LoadPaths({"/d/a.png", "/d/b.png"}, hub.Get(), nullptr, refuse, project), -1);
    EXPECT_EQ(images->calls.size(), 4u);
}

TEST_F(FileMenu, SaveRoadsOfTheSelectedData)
{
    Ref<CTestHubInternal> lists(new CTestHubInternal());
    Ref<CSavingHub> hub(new CSavingHub());
    std::string path;
    EXPECT_EQ(m_plugin->PlanSave(&path), CDataLoaderPlugin::SAVE_NOTHING_SELECTED);

    Ref<CTestData> fresh(new CTestData("stone"));
    m_plugin->ApplySelectedData(fresh->Data(), lists.Get());
    EXPECT_EQ(m_plugin->PlanSave(&path), CDataLoaderPlugin::SAVE_ASK_PATH);

    Ref<CTestData> loaded(new CTestData("a.jpg", {"/d/a.jpg"}));
    m_plugin->ApplySelectedData(loaded->Data(), lists.Get());
    EXPECT_EQ(m_plugin->PlanSave(&path), CDataLoaderPlugin::SAVE_SKIPPED);
    loaded->modified = true;
    EXPECT_EQ(m_plugin->PlanSave(&path), CDataLoaderPlugin::SAVE_TO_FILE);
    EXPECT_EQ(path, "/d/a.jpg");

    // A failed save changes nothing.
    hub->fail = true;
    EXPECT_LT(m_plugin->SaveDataWith(hub.Get(), "/d/b.png"), 0);
    EXPECT_TRUE(loaded->modified);
    EXPECT_EQ(loaded->files, std::vector<std::string>{"/d/a.jpg"});

    // "Save As..." elsewhere, then "Save": the file last written is the target.
    hub->fail = false;
    EXPECT_EQ(m_plugin->SaveDataWith(hub.Get(), "/d/b.png"), 0);
    EXPECT_FALSE(loaded->modified);
    loaded->modified = true;
    EXPECT_EQ(m_plugin->PlanSave(&path), CDataLoaderPlugin::SAVE_TO_FILE);
    EXPECT_EQ(path, "/d/b.png");

    // An image that cannot report changes is not re-encoded over its file.
    Ref<CPlainFileData> photo(new CPlainFileData());
    m_plugin->ApplySelectedData(photo.Get(), lists.Get());
    EXPECT_EQ(m_plugin->PlanSave(&path), CDataLoaderPlugin::SAVE_SKIPPED);
    EXPECT_EQ(hub->saves, (std::vector<std::string>{"/d/b.png", "/d/b.png"}));
}

TEST_F(FileMenu, ProjectSaveReportsFailureAndKeepsTheProjectAsItWas)
{
    ASSERT_EQ(m_plugin->InstallMenuItems(&m_window, true), 0);
    Ref<CTestProject> project(new CTestProject());
    Ref<CTestProjectSaver> saver(new CTestProjectSaver());
    m_plugin->ApplySelectedProject(static_cast<vk::ICaseFile*>(project.Get()));
    EXPECT_TRUE(m_plugin->SaveProjectAction()->isEnabled());
    EXPECT_TRUE(m_plugin->SaveProjectAsAction()->isEnabled());

    saver->fail = true;
    EXPECT_LT(m_plugin->SaveProjectWith(saver.Get(), "/d/stone.qvlprj"), 0);
    EXPECT_TRUE(project->modified);
    EXPECT_EQ(project->file, "");

    saver->fail = false;
    EXPECT_EQ(m_plugin->SaveProjectWith(saver.Get(), "/d/stone.qvlprj"), 0);
    EXPECT_FALSE(project->modified);
    EXPECT_EQ(project->file, "/d/stone.qvlprj");
    EXPECT_EQ(saver->saves.size(), 2u);

    m_plugin->ApplySelectedProject(nullptr);
    EXPECT_FALSE(m_plugin->SaveProjectAction()->isEnabled());
    EXPECT_LT(m_plugin->SaveProjectWith(saver.Get(), "/d/other.qvlprj"), 0);
    EXPECT_EQ(saver->saves.size(), 2u);
}

}  // namespace
