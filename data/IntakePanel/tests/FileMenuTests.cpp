#include "FileMenuFixture.h"

#include <CommaLocale.h>
#include <ScratchFolder.h>

#include <QImage>

#include <vk/IPictureData.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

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

// Files of the names given in a folder of their own, empty but where a size
// is given: the command line looks at a name's file before its loader does.
struct NamedFiles {
    NamedFiles(const std::string& folder, const std::vector<std::string>& names,
               const std::map<std::string, size_t>& sizes = {})
        : scratch(folder)
    {
        for (const std::string& name : names) {
            const auto size = sizes.find(name);
            std::ofstream(scratch / name) << std::string(size != sizes.end() ? size->second : 0, 'x');
        }
    }
    std::string Path(const std::string& name) const { return (scratch / name).string(); }
    std::vector<std::string> Paths(const std::vector<std::string>& names) const
    {
        std::vector<std::string> paths;
        for (const std::string& name : names)
            paths.push_back(Path(name));
        return paths;
    }

    qvltest::ScratchFolder scratch;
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
    const NamedFiles d{
        "intakepanel-one-by-one",
        {"a.png", "broken.png", "P.QVLPRJ", "first.mov", "second.mov", "unknown.xyz", "c.odd", "b.PNG", "b.png"}};
    const int count = m_plugin->LoadPaths(
        d.Paths({"a.png", "broken.png", "P.QVLPRJ", "first.mov", "second.mov", "unknown.xyz", "c.odd", "b.PNG"}),
        hub.Get(), options.Get(), open, project);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(opened, d.Paths({"a.png", "first.mov", "second.mov", "b.PNG"}));
    EXPECT_EQ(projects, d.Paths({"P.QVLPRJ"}));
    // Two movies stay two items, each loaded with the command-line options.
    ASSERT_EQ(movies->calls.size(), 2u);
    EXPECT_EQ(movies->calls[0].second, options.Get());
    EXPECT_EQ(movies->calls[1].second, options.Get());
    ASSERT_EQ(images->calls.size(), 3u);
    EXPECT_EQ(images->calls[1].first, d.Path("broken.png"));
    EXPECT_EQ(images->calls[0].second, nullptr);

    // A failure to open loaded data stops the list.
    opened.clear();
    auto refuse = [&](vk::IData*) { return -1; };
    EXPECT_EQ(m_plugin->LoadPaths(d.Paths({"a.png", "b.png"}), hub.Get(), nullptr, refuse, project), -1);
    EXPECT_EQ(images->calls.size(), 4u);
}

// The plug-in's logger recorded and a loader of png files: the command
// line's road as the tests below walk it.
struct CommandLineRoad : RecordedLog {
    CommandLineRoad() { hub->byExtension["png"] = Ref<qvl::IExportProxy>(new MetadataProxy(images.Get(), {})); }

    Ref<CTestHubInternal> hub{new CTestHubInternal()};
    Ref<CTestLoader> images{new CTestLoader(false)};
};

// A command-line name whose type no loader reads is told as such; one that a
// loader fails is logged at the error level, each in an entry of its own
// under the command line's scope, its loader telling why, and the next name
// goes on.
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

    // As many names as open at once; the test loader fails every name
    // with "broken" in it.
    std::vector<std::string> files = {"a.png"};
    constexpr int kNames = int(CCommandLineBudget::kMostNames);
    for (int i = 0; i < kNames; ++i)
        files.push_back(std::string(i % 2 == 0 ? "broken" : "p") + std::to_string(i) + ".png");
    const NamedFiles d{"intakepanel-failing", files};
    EXPECT_EQ(m_plugin->LoadPaths({d.Path("a.png"), d.Path("unknown.xyz")}, hub.Get(), nullptr, open, project), 1);
    ASSERT_EQ(logger->entries.size(), 1u);
    EXPECT_EQ(logger->entries[0].message,
              "Cannot load file \"" + d.Path("unknown.xyz") + "\": it is of a type that no loader reads.");
    logger->entries.clear();

    opened = 0;
    images->calls.clear();
    const std::vector<std::string> names(files.begin() + 1, files.end());
    EXPECT_EQ(m_plugin->LoadPaths(d.Paths(names), hub.Get(), nullptr, open, project, UINT64_MAX), kNames / 2);
    EXPECT_EQ(opened, kNames / 2);
    EXPECT_EQ(images->calls.size(), size_t(kNames));
    ASSERT_EQ(logger->entries.size(), size_t(kNames / 2));
    for (int i = 0; i < kNames / 2; ++i) {
        const svctest::LogEntry& entry = logger->entries[i];
        EXPECT_EQ(entry.level, qvl::LOG_ERROR);
        EXPECT_EQ(entry.function, "CDataLoaderPlugin::OnLoadingFromCommandLineRequested");
        EXPECT_EQ(entry.message, "Cannot load file \"" + d.Path("broken" + std::to_string(2 * i) + ".png") + "\".");
    }
}

// A name whose file cannot be read, or that is no file, or a picture file
// that no picture loader reads, is told with the reason and never reaches
// its loader, which would tell it again in words of its own, or wait on a
// pipe; the next name goes on. One such name alone is told in an error of
// its own; several in one line with the names that opened, by reason.
TEST_F(FileMenu, CommandLineNamesThatCannotBeReadAreToldWithTheReason)
{
    CommandLineRoad road;
    // The picture loader's type: its limit on a file's size holds.
    road.hub->byExtension["tif"] =
        Ref<qvl::IExportProxy>(new MetadataProxy(road.images.Get(), {{"interfaces", vk::IPictureData::IID()}}));
    const NamedFiles d{"intakepanel-unreadable", {"a.png", "locked.png"}};
    ASSERT_EQ(::chmod(d.Path("locked.png").c_str(), 0), 0);
    fs::create_directory(d.Path("folder.png"));
    ASSERT_EQ(::mkfifo(d.Path("pipe.png").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", d.Path("zero.png"));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = d.Path("sock.png");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    fs::resize_file(d.Path("a.png"), 0);
    std::ofstream(d.Path("huge.tif"));
    fs::resize_file(d.Path("huge.tif"), (512ull << 20) + 1);
    std::ofstream(d.Path("notes.txt"));
    // The superuser reads whatever it likes.
    const bool root = ::geteuid() == 0;
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"gone.png", "No such file or directory"},
        {"locked.png", root ? nullptr : "Permission denied"},
        {"folder.png", "it is a folder"},
        {"pipe.png", "it is a named pipe"},
        {"zero.png", "it is a device"},
        {"sock.png", "it is a socket"},
        {"huge.tif", "it is larger than the 512 MB that the picture loaders read"},
        {"notes.txt", "it is of a type that no loader reads"},
    };
    auto open = [](vk::IData*) { return 0; };
    auto project = [](const std::string&) { return 0; };
    std::vector<std::string> all = {"a.png"};
    std::string told;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        road.images->calls.clear();
        road.logger->entries.clear();
        EXPECT_EQ(m_plugin->LoadPaths(d.Paths({"a.png", c.name}), road.hub.Get(), nullptr, open, project, UINT64_MAX),
                  c.why ? 1 : 2);
        if (c.why == nullptr)
            continue;
        ASSERT_EQ(road.images->calls.size(), 1u);
        EXPECT_EQ(road.images->calls[0].first, d.Path("a.png"));
        ASSERT_EQ(road.logger->entries.size(), 1u);
        const svctest::LogEntry& entry = road.logger->entries[0];
        EXPECT_EQ(entry.level, qvl::LOG_ERROR);
        EXPECT_EQ(entry.function, "CDataLoaderPlugin::OnLoadingFromCommandLineRequested");
        EXPECT_EQ(entry.message, "Cannot load file \"" + d.Path(c.name) + "\": " + c.why + ".");
        all.push_back(c.name);
        const std::string why = c.why;
        told += "; \"" + d.Path(c.name) + "\" " + (why.rfind("it ", 0) == 0 ? why.substr(3) : "cannot be read: " + why);
    }
    road.logger->entries.clear();
    EXPECT_EQ(m_plugin->LoadPaths(d.Paths(all), road.hub.Get(), nullptr, open, project, UINT64_MAX), 1);
    ASSERT_EQ(road.logger->entries.size(), 1u);
    EXPECT_EQ(road.logger->entries[0].message, "Of the files named on the command line, 1 of the " +
                                                   std::to_string(all.size()) + " names (about 13 MB) is opened" +
                                                   told + ".");
    ::close(socket);
}

// Several names of one reason are told by the first few and counted; the
// line names every reason once, and what opened.
TEST_F(FileMenu, CommandLineNamesOfOneReasonAreCountedAfterTheFirstFew)
{
    CommandLineRoad road;
    std::vector<std::string> files = {"a.png"};
    for (int i = 0; i < 6; ++i)
        files.push_back("n" + std::to_string(i) + ".xyz");
    const NamedFiles d{"intakepanel-reasons", files};
    for (int i = 0; i < 3; ++i)
        fs::create_directory(d.Path("d" + std::to_string(i) + ".png"));
    auto open = [](vk::IData*) { return 0; };
    auto project = [](const std::string&) { return 0; };
    const std::vector<std::string> names = {"a.png",  "d0.png", "d1.png", "d2.png", "n0.xyz",
                                            "n1.xyz", "n2.xyz", "n3.xyz", "n4.xyz", "n5.xyz"};
    EXPECT_EQ(m_plugin->LoadPaths(d.Paths(names), road.hub.Get(), nullptr, open, project, UINT64_MAX), 1);
    ASSERT_EQ(road.logger->entries.size(), 1u);
    const auto q = [&d](const char* name) { return "\"" + d.Path(name) + "\""; };
    EXPECT_EQ(road.logger->entries[0].message,
              "Of the files named on the command line, 1 of the 10 names (about 13 MB) is opened; " + q("d0.png") +
                  ", " + q("d1.png") + " and " + q("d2.png") + " are folders; " + q("n0.xyz") + ", " + q("n1.xyz") +
                  ", " + q("n2.xyz") + " and 3 more are of a type that no loader reads.");
    // None that opens.
    road.logger->entries.clear();
    EXPECT_EQ(m_plugin->LoadPaths(d.Paths({"d0.png", "n0.xyz"}), road.hub.Get(), nullptr, open, project, UINT64_MAX),
              0);
    ASSERT_EQ(road.logger->entries.size(), 1u);
    EXPECT_EQ(road.logger->entries[0].message,
              "Of the files named on the command line, none of the 2 names is opened; " + q("d0.png") +
                  " is a folder; " + q("n0.xyz") + " is of a type that no loader reads.");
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

// The names that fit the memory bound are loaded, and no more than the tabs
// a user can work with: a name that does not fit in what the names before
// it leave is passed over and the next names go on; the rest are told in
// one error once the names have loaded.
TEST_F(FileMenu, CommandLineOpensTheNamesThatFitItsBoundsAndTellsTheRestOnce)
{
    CommandLineRoad road;
    Ref<svctest::CRecordingLogger>& logger = road.logger;
    Ref<CTestHubInternal>& hub = road.hub;
    Ref<CTestLoader>& images = road.images;
    auto open = [](vk::IData*) { return 0; };
    auto project = [](const std::string&) { return 0; };
    // A name takes a tab and its file's bytes.
    constexpr uint64_t tab = CCommandLineBudget::kTabBytes;
    constexpr size_t kMost = CCommandLineBudget::kMostNames;
    std::vector<std::string> many;
    for (size_t i = 0; i < kMost + 5; ++i)
        many.push_back("p" + std::to_string(100 + i) + ".png");
    std::vector<std::string> files = many;
    files.insert(files.end(), {"a.png", "b.png", "c.png", "d.png", "e.png", "big.png"});
    const NamedFiles d{"intakepanel-bounds", files, {{"big.png", 20u << 20}}};
    const std::string head =
        "The files named on the command line open while they fit the memory this machine can "
        "give them now (about ";
    const struct {
        std::vector<std::string> names;
        uint64_t budget;
        std::vector<std::string> loaded;
        std::string told;  // after the head
    } cases[] = {
        {{"a.png", "b.png", "c.png", "d.png", "e.png"}, 5 * tab, {"a.png", "b.png", "c.png", "d.png", "e.png"}, ""},
        {{"a.png", "b.png", "c.png", "d.png", "e.png"},
         3 * tab,
         {"a.png", "b.png", "c.png"},
         "39 MB) and 20 tabs: 3 of the 5 names (about 39 MB) are opened; 2 were passed over: \"" + d.Path("d.png") +
             "\" (about 13 MB), \"" + d.Path("e.png") + "\" (about 13 MB)."},
        // The first name too, and so every name.
        {{"a.png", "b.png"},
         1,
         {},
         "0 MB) and 20 tabs: none of the 2 names is opened; 2 were passed over: \"" + d.Path("a.png") +
             "\" (about 13 MB), \"" + d.Path("b.png") + "\" (about 13 MB)."},
        // A name too big for what is left, and those after it that fit.
        {{"a.png", "big.png", "b.png", "c.png"},
         3 * tab,
         {"a.png", "b.png", "c.png"},
         "39 MB) and 20 tabs: 3 of the 4 names (about 39 MB) are opened; \"" + d.Path("big.png") +
             "\" (about 33 MB) was passed over."},
        // No more than the tabs a user can work with, whatever the memory.
        {many, UINT64_MAX, std::vector<std::string>(many.begin(), many.begin() + kMost),
         CCommandLineBudget::Size(UINT64_MAX) + ") and 20 tabs: 20 of the 25 names (about " +
             CCommandLineBudget::Size(kMost * tab) + ") are opened, and 5 were left, from \"" + d.Path(many[kMost]) +
             "\" on."},
    };
    for (const auto& c : cases) {
        images->calls.clear();
        logger->entries.clear();
        EXPECT_EQ(m_plugin->LoadPaths(d.Paths(c.names), hub.Get(), nullptr, open, project, c.budget),
                  static_cast<int>(c.loaded.size()));
        std::vector<std::string> loaded;
        for (const auto& call : images->calls)
            loaded.push_back(call.first);
        EXPECT_EQ(loaded, d.Paths(c.loaded)) << c.budget;
        if (c.told.empty()) {
            EXPECT_TRUE(logger->entries.empty());
            continue;
        }
        ASSERT_EQ(logger->entries.size(), 1u) << c.budget;
        EXPECT_EQ(logger->entries[0].level, qvl::LOG_ERROR);
        EXPECT_EQ(logger->entries[0].function, "CDataLoaderPlugin::OnLoadingFromCommandLineRequested");
        EXPECT_EQ(logger->entries[0].message, head + c.told);
    }
}

// Data that holds more than its file tells: its bytes, written, so that the
// program's resident memory holds them.
class CBulkyData : public CTestData {
public:
    CBulkyData(const std::string& path, size_t bytes) : CTestData(path, {path}), payload(bytes, 'x') {}
    QVL_IMPLEMENT_OBJECT(CBulkyData)
    std::vector<char> payload;
};

// A loader whose names starting with "bulky" hold 64 MiB each.
class CBulkyLoader : public vk::IDataLoader2, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CBulkyLoader)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IDataLoader2>(vk::IDataLoader2::IID(), this),
                                    qvl::QueryPart<vk::IDataLoader2>(qvl::IObject::IID(), this)});
    }
    int LoadData(const char* path, vk::IData** out) override
    {
        calls.push_back(path);
        const bool bulky = fs::path(path).filename().string().rfind("bulky", 0) == 0;
        Ref<CBulkyData> item(new CBulkyData(path, bulky ? 64u << 20 : 0));
        *out = Ref<vk::IData>(item->Data()).Detach();
        return 0;
    }
    std::vector<std::string> calls;
};

// A name is charged what it really holds once loaded where that is more
// than its file told: one past the memory left is closed again before it is
// shown, and told with what it took; the names after it that fit open.
// The program's own resident memory tells what each holds.
TEST_F(FileMenu, CommandLineNamesAreChargedWhatTheyHoldOnceLoaded)
{
    CommandLineRoad road;
    Ref<CBulkyLoader> loader(new CBulkyLoader());
    road.hub->byExtension["png"] = Ref<qvl::IExportProxy>(new MetadataProxy(loader.Get(), {}));
    const NamedFiles d{"intakepanel-bulky", {"a.png", "bulky.png", "b.png", "c.png"}};
    constexpr uint64_t tab = CCommandLineBudget::kTabBytes;
    std::vector<std::string> opened;
    auto open = [&opened](vk::IData* data) {
        Ref<qvl::IString> name;
        data->GetName(name.OutParam());
        opened.push_back(datatest::Text(name.Get()));
        return 0;
    };
    auto project = [](const std::string&) { return 0; };
    const uint64_t before = fileheaders::MemoryFiguresNow().held;
    EXPECT_EQ(m_plugin->LoadPaths(d.Paths({"a.png", "bulky.png", "b.png", "c.png"}), road.hub.Get(), nullptr, open,
                                  project, 5 * tab),
              3);
    EXPECT_EQ(loader->calls, d.Paths({"a.png", "bulky.png", "b.png", "c.png"}));
    EXPECT_EQ(opened, d.Paths({"a.png", "b.png", "c.png"}));
    // Gone again.
    EXPECT_LT(fileheaders::MemoryFiguresNow().held, before + (32u << 20));
    ASSERT_EQ(road.logger->entries.size(), 1u);
    const std::string& told = road.logger->entries[0].message;
    const std::string head =
        "The files named on the command line open while they fit the memory this machine can "
        "give them now (about 65 MB) and 20 tabs: 3 of the 4 names (about 39 MB) are opened; \"" +
        d.Path("bulky.png") + "\" (about ";
    EXPECT_EQ(told.rfind(head, 0), 0u) << told;
    // Its tab and the 64 MiB, give or take what else the heap took.
    const int took = std::atoi(told.c_str() + std::min(told.size(), head.size()));
    EXPECT_GE(took, 77) << told;
    EXPECT_LE(took, 77 + 8) << told;
    const std::string end = " MB once loaded) was passed over.";
    EXPECT_EQ(told.size() > end.size() ? told.substr(told.size() - end.size()) : told, end) << told;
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
