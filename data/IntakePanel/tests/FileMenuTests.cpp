#include "FileMenuFixture.h"

#include <CommaLocale.h>

#include <QImage>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The plug-in's log recorded: its "Logger" import, which every instance
// reaches through the one singleton.
struct RecordedLog {
    RecordedLog()
    {
        CDataLoaderPlugin::GetInstance(&instance);
        svctest::SetImport(instance.Get(), "Logger", logger.Get());
    }
    ~RecordedLog() { instance->ReleaseImports(); }

    Ref<CDataLoaderPlugin> instance;
    Ref<svctest::CRecordingLogger> logger{new svctest::CRecordingLogger};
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
    RecordedLog log;
    ASSERT_EQ(m_plugin->InstallMenuItems(&m_window, false), 0);
    EXPECT_EQ(MenuTexts(), QStringList({"Open...", "Open to layer...", "Save", "Save As...", "-", "&Exit"}));
    EXPECT_EQ(m_plugin->SaveProjectAction(), nullptr);
    ASSERT_EQ(log.logger->entries.size(), 1u);
    EXPECT_EQ(log.logger->entries[0].level, qvl::LOG_INFO);
    EXPECT_EQ(log.logger->entries[0].function, "CDataLoaderPlugin::InitGui");
    EXPECT_EQ(log.logger->entries[0].message, "No project loader & saver found, skipping add to the menu");
}

// A window without the File menu is refused before the items are made, so
// that nothing is said of items that are not there.
TEST_F(FileMenu, EmptyMenuGetsItemsThenSeparatorAndMissingMenuFails)
{
    m_file->clear();
    ASSERT_EQ(m_plugin->InstallMenuItems(&m_window, true), 0);
    EXPECT_EQ(MenuTexts(), QStringList({"Open...", "Open to layer...", "Open project...", "Save", "Save As...",
                                        "Save Project", "Save Project As...", "-"}));

    RecordedLog log;
    QMainWindow bare;
    bare.menuBar()->addMenu("&Edit");
    Ref<CDataLoaderPlugin> other(new CDataLoaderPlugin());
    testing::internal::CaptureStdout();
    EXPECT_EQ(other->InstallMenuItems(&bare, false), -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("QVL_RETURN_FAIL_IF_NULL: ["), std::string::npos);
    EXPECT_EQ(bare.menuBar()->actions().size(), 1);
    EXPECT_TRUE(log.logger->entries.empty());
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

// The plug-in's logger recorded and a loader of png files: the command
// line's road as the tests below walk it.
struct CommandLineRoad : RecordedLog {
    CommandLineRoad() { hub->byExtension["png"] = Ref<qvl::IExportProxy>(new MetadataProxy(images.Get(), {})); }

    Ref<CTestHubInternal> hub{new CTestHubInternal()};
    Ref<CTestLoader> images{new CTestLoader(false)};
};

// A command-line name whose type no loader reads is passed over without a
// word; one that a loader fails is logged at the error level, each in an
// entry of its own under the command line's scope, and the next name goes on.
TEST_F(FileMenu, CommandLineNamesThatFailAreLoggedOneByOne)
{
    CommandLineRoad road;
    Ref<svctest::CRecordingLogger>& logger = road.logger;
    Ref<CTestHubInternal>& hub = road.hub;
    Ref<CTestLoader>& images = road.images;
    int opened = 0;
    auto open = [&](vk::IData*) {
        ++opened;
        return 0;
    };
    auto project = [](const std::string&) { return 0; };

    EXPECT_EQ(m_plugin->LoadPaths({"/d/a.png", "/d/unknown.xyz"}, hub.Get(), nullptr, open, project), 1);
    EXPECT_TRUE(logger->entries.empty());

    // The test loader fails every name with "broken" in it.
    std::vector<std::string> names;
    for (int i = 0; i < 100; ++i)
        names.push_back("/d/" + std::string(i % 2 == 0 ? "broken" : "p") + std::to_string(i) + ".png");
    opened = 0;
    images->calls.clear();
    EXPECT_EQ(m_plugin->LoadPaths(names, hub.Get(), nullptr, open, project, UINT64_MAX), 50);
    EXPECT_EQ(opened, 50);
    EXPECT_EQ(images->calls.size(), 100u);
    ASSERT_EQ(logger->entries.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        const svctest::LogEntry& entry = logger->entries[i];
        EXPECT_EQ(entry.level, qvl::LOG_ERROR);
        EXPECT_EQ(entry.function, "CDataLoaderPlugin::OnLoadingFromCommandLineRequested");
        EXPECT_EQ(entry.message, "Cannot load file \"/d/broken" + std::to_string(2 * i) + ".png\".");
    }
}

// What a command-line name would take once open, from the file alone: a
// tab, and a picture's pixels from its header, a model's file size; a
// picture whose loader finds no size in it, nothing more than its tab.
TEST_F(FileMenu, CommandLineNamesAreEstimatedFromTheirFiles)
{
    const fs::path folder = fs::path(::testing::TempDir()) / "intakepanel-estimates";
    fs::remove_all(folder);
    fs::create_directories(folder);
    QImage picture(1000, 500, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(QString::fromStdString((folder / "eight.png").string())));
    QImage deep(1000, 500, QImage::Format_RGBA64);
    deep.fill(Qt::darkCyan);
    ASSERT_TRUE(deep.save(QString::fromStdString((folder / "sixteen.png").string())));
    std::ofstream(folder / "model.stl") << std::string(5000, 'x');
    std::ofstream(folder / "damaged.png") << "not a picture";
    ASSERT_EQ(::mkfifo((folder / "pipe.png").c_str(), 0600), 0);
    constexpr uint64_t tab = CCommandLineBudget::kTabBytes;
    using fileheaders::LoaderKind;
    const struct {
        const char* name;
        LoaderKind kind;
        uint64_t bytes;
    } cases[] = {
        {"eight.png", LoaderKind::Picture, tab + 1000 * 500 * 20},
        {"sixteen.png", LoaderKind::Picture, tab + 1000 * 500 * 26},
        {"model.stl", LoaderKind::Other, tab + 5000},
        {"damaged.png", LoaderKind::Picture, tab},
        {"pipe.png", LoaderKind::Picture, tab},  // never opened, so never waited on
        {"missing.png", LoaderKind::Picture, tab},
        {"eight.png", LoaderKind::None, 0},  // no loader takes it: it is passed over
    };
    for (const auto& c : cases)
        EXPECT_EQ(CCommandLineBudget::EstimateBytes((folder / c.name).string(), c.kind), c.bytes) << c.name;
    fs::remove_all(folder);
}

// The sizes that the log tells keep a decimal point where the user's locale
// writes a decimal comma.
TEST_F(FileMenu, CommandLineSizesAreToldWithADecimalPoint)
{
    qvltest::CommaLocale comma;
    ASSERT_TRUE(comma.Active());
    EXPECT_EQ(CCommandLineBudget::Size(uint64_t(3) << 29), "1.5 GB");
    EXPECT_EQ(CCommandLineBudget::Size(uint64_t(39) << 20), "39 MB");
}

// Only the names that fit the memory bound together, from the first, are
// loaded, the first whatever it takes; the rest are told in one error before
// the list opens, and a later name that would fit is not loaded either.
TEST_F(FileMenu, CommandLineOpensTheNamesThatFitItsMemoryAndTellsTheRestOnce)
{
    CommandLineRoad road;
    Ref<svctest::CRecordingLogger>& logger = road.logger;
    Ref<CTestHubInternal>& hub = road.hub;
    Ref<CTestLoader>& images = road.images;
    auto open = [](vk::IData*) { return 0; };
    auto project = [](const std::string&) { return 0; };
    // Names of no file take a tab each.
    constexpr uint64_t tab = CCommandLineBudget::kTabBytes;
    const std::vector<std::string> names = {"/d/a.png", "/d/b.png", "/d/c.png", "/d/d.png", "/d/e.png"};
    const struct {
        uint64_t budget;
        size_t loaded;
        const char* told;
    } cases[] = {
        {5 * tab, 5, nullptr},
        {3 * tab, 3,
         "The files named on the command line would take more memory than this machine can give them now (about "
         "39 MB): the first 3 names (about 39 MB) are opened, and 2 of the 5 names were left, from \"/d/d.png\" on."},
        {4 * tab + tab / 4, 4,
         "The files named on the command line would take more memory than this machine can give them now (about "
         "55 MB): the first 4 names (about 52 MB) are opened, and 1 of the 5 names was left, \"/d/e.png\"."},
        {1, 1,
         "The files named on the command line would take more memory than this machine can give them now (about "
         "0 MB): only the first name (about 13 MB) is opened, and 4 of the 5 names were left, from \"/d/b.png\" on."},
    };
    for (const auto& c : cases) {
        images->calls.clear();
        logger->entries.clear();
        EXPECT_EQ(m_plugin->LoadPaths(names, hub.Get(), nullptr, open, project, c.budget), static_cast<int>(c.loaded));
        ASSERT_EQ(images->calls.size(), c.loaded) << c.budget;
        EXPECT_EQ(images->calls.back().first, names[c.loaded - 1]);
        if (c.told == nullptr) {
            EXPECT_TRUE(logger->entries.empty());
            continue;
        }
        ASSERT_EQ(logger->entries.size(), 1u) << c.budget;
        EXPECT_EQ(logger->entries[0].level, qvl::LOG_ERROR);
        EXPECT_EQ(logger->entries[0].function, "CDataLoaderPlugin::OnLoadingFromCommandLineRequested");
        EXPECT_EQ(logger->entries[0].message, c.told);
    }
}

// Data whose modified flag cannot be read.
class CUntellingData : public CTestData {
public:
    using CTestData::CTestData;
    QVL_IMPLEMENT_OBJECT(CUntellingData)
    int IsModified(bool*) override { return qvl::STATUS_PRECONDITION; }
};

TEST_F(FileMenu, SaveRoadsOfTheSelectedData)
{
    Ref<CTestHubInternal> lists(new CTestHubInternal());
    lists->savers = {Ref<qvl::IExportProxy>(new MetadataProxy(nullptr, {{"formats", "JPEG (*.jpg);;PNG (*.png)"}}))};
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

    // "Save As..." elsewhere, then "Save": data that came from a file keeps
    // it, and "Save" writes to the file it was loaded from.
    hub->fail = false;
    EXPECT_EQ(m_plugin->SaveDataWith(hub.Get(), "/d/b.png"), 0);
    EXPECT_FALSE(loaded->modified);
    EXPECT_EQ(loaded->files, std::vector<std::string>{"/d/a.jpg"});
    loaded->modified = true;
    EXPECT_EQ(m_plugin->PlanSave(&path), CDataLoaderPlugin::SAVE_TO_FILE);
    EXPECT_EQ(path, "/d/a.jpg");
    // Data saved for the first time takes the file it was saved to.
    m_plugin->ApplySelectedData(fresh->Data(), lists.Get());
    EXPECT_EQ(m_plugin->SaveDataWith(hub.Get(), "/d/stone.png"), 0);
    EXPECT_EQ(fresh->files, std::vector<std::string>{"/d/stone.png"});
    EXPECT_EQ(m_plugin->PlanSave(&path), CDataLoaderPlugin::SAVE_SKIPPED);

    // Modifiable data that does not say it has changed is left alone.
    Ref<CUntellingData> untelling(new CUntellingData("b.jpg", {"/d/b.jpg"}));
    untelling->modified = true;
    m_plugin->ApplySelectedData(untelling->Data(), lists.Get());
    EXPECT_EQ(m_plugin->PlanSave(&path), CDataLoaderPlugin::SAVE_SKIPPED);

    // An image keeps no modified flag: it is written to its file every time.
    Ref<CPlainFileData> photo(new CPlainFileData());
    m_plugin->ApplySelectedData(photo.Get(), lists.Get());
    EXPECT_EQ(m_plugin->PlanSave(&path), CDataLoaderPlugin::SAVE_TO_FILE);
    EXPECT_EQ(path, "/photos/photo.jpg");
    EXPECT_EQ(hub->saves, (std::vector<std::string>{"/d/b.png", "/d/b.png", "/d/stone.png"}));
}

// A failed save is told by one error under the operation that saves.
TEST_F(FileMenu, SaveFailuresAreLoggedUnderTheirOperations)
{
    RecordedLog log;
    Ref<svctest::CRecordingLogger>& logger = log.logger;
    Ref<CTestHubInternal> lists(new CTestHubInternal());
    lists->savers = {Ref<qvl::IExportProxy>(new MetadataProxy(nullptr, {{"formats", "PNG (*.png)"}}))};
    Ref<CSavingHub> hub(new CSavingHub());
    hub->fail = true;
    Ref<CTestData> data(new CTestData("stone"));
    m_plugin->ApplySelectedData(data->Data(), lists.Get());
    Ref<CTestProject> project(new CTestProject());
    Ref<CTestProjectSaver> saver(new CTestProjectSaver());
    saver->fail = true;
    m_plugin->ApplySelectedProject(static_cast<vk::ICaseFile*>(project.Get()));

    EXPECT_LT(m_plugin->SaveDataWith(hub.Get(), "/d/stone.png"), 0);
    EXPECT_LT(m_plugin->SaveProjectWith(saver.Get(), "/d/stone.qvlprj"), 0);
    ASSERT_EQ(logger->entries.size(), 2u);
    const struct {
        const char* function;
        const char* message;
    } expected[] = {
        {"CDataLoaderPlugin::SaveData", "Cannot save data to file \"/d/stone.png\". See log for details."},
        {"CDataLoaderPlugin::SaveProject", "Error saving project in /d/stone.qvlprj"},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(logger->entries[i].level, qvl::LOG_ERROR) << i;
        EXPECT_EQ(logger->entries[i].function, expected[i].function) << i;
        EXPECT_EQ(logger->entries[i].message, expected[i].message) << i;
    }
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
