// The loader aggregator under the real component manager, beside CoreTypes
// and small loader and saver plug-ins that leave a marker file when their
// library is loaded.
#include "ProbeData.h"
#include "ScratchFolder.h"

#include <libmanager/LibManager.h>
#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/ILogger.h>
#include <vk/ILoaders.h>

#include <Collection.h>
#include <config/IConfig.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

using namespace qvl;
namespace fs = std::filesystem;
using intaketest::CProbeData;

namespace {

const char* const PICTURE = "com.velquor.vk.IPictureData/1.0";
const char* const RAW = "com.velquor.vk.server.IRAWPictureData/1.0";

std::string Text(IString* s) { return s != nullptr && s->GetString() != nullptr ? s->GetString() : ""; }

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Records "event:argument", the argument read as a string when it is one.
class CEventLog : public INotifiable3, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CEventLog)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(
            id, out,
            {QueryPart<INotifiable3>(INotifiable3::IID(), this), QueryPart<INotifiable3>(IObject::IID(), this),
             QueryPart<INotifiable3>(IObjectBase::IID(), this)});
    }
    int Notify(IObject*, const char*, const char* name, IObject* argument, uintptr_t) override
    {
        Ref<IString> text = QueryRef<IString>(argument);
        events.push_back(std::string(name) + ":" + (argument == nullptr ? "null" : text ? Text(text.Get()) : "object"));
        arguments.emplace_back(argument);
        return 0;
    }
    std::vector<std::string> events;
    std::vector<Ref<IObject>> arguments;
};

Ref<ICollection> Paths(const std::vector<std::string>& paths)
{
    Ref<ICollection> c(new Collection());
    for (const std::string& p : paths) {
        Ref<IString> s = Ref<IString>::Adopt(String::Create(p));
        c->Add(s.Get());
    }
    return c;
}

// One start of the component manager over a folder of its own, with the
// markers folder that the test plug-ins write to.
class IntakeHubModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(folder / "plugins");
        fs::create_directories(folder / "markers");
        fs::create_directories(folder / "data");
        for (const char* plugin : {CORETYPES_PLUGIN, JSONCODEC_PLUGIN, INTAKEHUB_PLUGIN})
            fs::copy_file(plugin, folder / "plugins" / fs::path(plugin).filename());
        for (const auto& entry : fs::directory_iterator(TEST_PLUGIN_DIR))
            fs::copy_file(entry.path(), folder / "plugins" / entry.path().filename());
        setenv("INTAKE_TEST_MARKERS", (folder / "markers").c_str(), 1);

        manager = std::make_unique<libmanager::CLibManager>();
        manager->SetModulesPath((folder / "plugins").string());
        ASSERT_TRUE(manager->AddModules());
        ICollection* proxies = manager->GetExportProxy("com.velquor.vk.IntakeHubContract/1.1", false);
        ASSERT_TRUE(proxies != nullptr && proxies->GetCount() == 1);
        Ref<IExportProxy> proxy = proxies->GetItemRef<IExportProxy>(0);
        Ref<IObject> object;
        ASSERT_EQ(0, proxy->GetObject(object.OutParam()));
        hub = QueryRef<vk::IIntakeHub4>(object.Get());
        internal = QueryRef<vk::IIntakeHubInternal>(object.Get());
        ASSERT_TRUE(hub);
        ASSERT_TRUE(internal);
    }
    void TearDown() override
    {
        hub.Reset();
        internal.Reset();
        manager.reset();
        unsetenv("INTAKE_TEST_MARKERS");
    }

    std::set<std::string> Loaded() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder / "markers"))
            names.insert(entry.path().stem().string());
        return names;
    }
    std::string File(const std::string& name)
    {
        const std::string path = (folder / "data" / name).string();
        std::ofstream(path) << "pixels\n";
        return path;
    }
    static std::string IdOf(IExportProxy* proxy)
    {
        return proxy == nullptr ? "none" : fs::path(proxy->GetId()).parent_path().extension().string().substr(1);
    }
    static std::vector<std::string> Ids(ICollection* proxies)
    {
        std::vector<std::string> ids;
        for (int i = 0; proxies != nullptr && i < proxies->GetCount(); ++i)
            ids.push_back(IdOf(proxies->GetItemRef<IExportProxy>(i).Get()));
        return ids;
    }
    std::string Maker(vk::IData* data)
    {
        Ref<IString> name;
        if (data == nullptr || data->GetName(name.OutParam()) < 0)
            return "none";
        return Text(name.Get());
    }

    // Declared first, so that it goes last.
    qvltest::ScratchFolder scratch{"intakehub"};
    const fs::path folder = scratch.Path();
    std::unique_ptr<libmanager::CLibManager> manager;
    Ref<vk::IIntakeHub4> hub;
    Ref<vk::IIntakeHubInternal> internal;
};

}  // namespace

TEST_F(IntakeHubModule, ChoosingLoadsNoLibraryAndLoadingOnlyTheChosenOne)
{
    EXPECT_EQ(std::set<std::string>{}, Loaded());
    for (const char* extension : {"jpg", "png", "jps", "mov", "xyz"})
        for (bool multi : {false, true}) {
            Ref<IExportProxy> proxy;
            internal->GetLoaderProxyByExtension(extension, "", multi, proxy.OutParam());
        }
    Ref<ICollection> all;
    ASSERT_EQ(0, internal->GetLoaderProxies(all.OutParam()));
    ASSERT_EQ(0, internal->GetSaverProxies(all.OutParam()));
    EXPECT_EQ(std::set<std::string>{}, Loaded());

    Ref<vk::IData> item;
    ASSERT_EQ(0, hub->LoadData(File("stone.jpg").c_str(), item.OutParam()));
    EXPECT_EQ("PictureLoader", Maker(item.Get()));
    EXPECT_EQ(std::set<std::string>{"PictureLoader"}, Loaded());

    ASSERT_EQ(0, hub->LoadData(File("pair.jps").c_str(), item.OutParam()));
    EXPECT_EQ("StereoLoader", Maker(item.Get()));
    EXPECT_EQ((std::set<std::string>{"PictureLoader", "StereoLoader"}), Loaded());
}

// The public chain answers with one primary face for each of its five
// versions; the internal lists and the imports container have faces of
// their own; nothing else, a version after the last included, is answered.
TEST_F(IntakeHubModule, AnswersItsVersionsAndFacesAndNothingElse)
{
    void* primary = nullptr;
    ASSERT_EQ(0, hub->QueryInterface("com.velquor.vk.IIntakeHub/1.4", &primary));
    static_cast<IObject*>(primary)->Release();
    const struct {
        const char* id;
        int answer;
        bool isPrimary;
    } cases[] = {
        {"com.velquor.vk.IIntakeHub/1.3", 0, true},
        {"com.velquor.vk.IIntakeHub/1.2", 0, true},
        {"com.velquor.vk.IIntakeHub/1.1", 0, true},
        {"com.velquor.vk.IIntakeHub/1.0", 0, true},
        {"com.velquor.general.qvl.IObject/1.0", 0, true},
        {"com.velquor.general.qvl.IObjectBase/1.0", 0, true},
        {"com.velquor.vk.IIntakeHubInternal/1.0", 0, false},
        {"com.velquor.general.qvl.IImportsContainer/1.0", 0, false},
        {"com.velquor.vk.IIntakeHub/1.5", STATUS_NO_INTERFACE, false},
    };
    for (const auto& c : cases) {
        void* part = nullptr;
        EXPECT_EQ(c.answer, hub->QueryInterface(c.id, &part)) << c.id;
        EXPECT_EQ(c.answer == 0, part != nullptr) << c.id;
        if (c.answer == 0)
            EXPECT_EQ(c.isPrimary, part == primary) << c.id;
        if (part != nullptr)
            static_cast<IObject*>(part)->Release();
    }
}

TEST_F(IntakeHubModule, ListsKeepImportOrderAndLeaveOutIncompleteManifests)
{
    Ref<ICollection> loaders;
    ASSERT_EQ(0, internal->GetLoaderProxies(loaders.OutParam()));
    std::vector<std::string> ids = Ids(loaders.Get());
    // The first-generation loaders come first, then the manager's order,
    // which here puts the sequence loader before the picture loader: the
    // single-file choice below does not win by import order. A loader whose
    // formats are empty is listed all the same.
    EXPECT_EQ((std::vector<std::string>{"StereoLoader", "BlankLoader", "ClipLoader", "PictureLoader", "StarLoader"}),
              ids);

    Ref<ICollection> savers;
    ASSERT_EQ(0, internal->GetSaverProxies(savers.OutParam()));
    ids = Ids(savers.Get());
    ASSERT_EQ(3u, ids.size());
    EXPECT_EQ("StereoLoader", ids[0]);
    EXPECT_EQ((std::set<std::string>{"RawSaver", "PictureSaver"}), std::set<std::string>(ids.begin() + 1, ids.end()));

    EXPECT_EQ(-4, internal->GetLoaderProxies(nullptr));
    EXPECT_EQ(-4, internal->GetSaverProxies(nullptr));
}

TEST_F(IntakeHubModule, ChoiceByExtensionInterfaceAndMulti)
{
    const struct {
        const char* extension;
        const char* interfaceId;
        bool multi;
        int result;
        const char* chosen;
    } cases[] = {
        // A single photo goes to the picture loader although the sequence
        // loader claims "jpg" and "png" at the same priority.
        {"jpg", "", false, 0, "PictureLoader"},
        {"png", "", false, 0, "PictureLoader"},
        {"jpg", "", true, 0, "ClipLoader"},
        {"png", "", true, 0, "ClipLoader"},
        {"mov", "", false, 0, "ClipLoader"},
        {"jps", "", false, 0, "StereoLoader"},
        {"jps", "", true, 0, "none"},
        {"bmp", "", true, 0, "none"},
        // Keys are lower case; callers lower-case the extension.
        {"JPG", "", false, 0, "none"},
        {"xyz", "", false, 0, "none"},
        {"", "", false, 0, "none"},
        // "*.*" is the key "*", no wildcard; "True" does not mark a sequence
        // loader.
        {"*", "", false, 0, "StarLoader"},
        {"*", "", true, 0, "none"},
        {"star", "", false, 0, "none"},
        // Empty formats: listed, but never chosen by an extension.
        {"jpg", "com.velquor.test.IBlank/1.0", false, -1, "none"},
        {"jpg", "com.velquor.vk.IVideoData/1.0", false, 0, "ClipLoader"},
        {"jpg", PICTURE, true, 0, "none"},
        {"jpg", "com.velquor.vk.IStereoImage/1.1", false, -1, "none"},
        {"jpg", "com.velquor.vk.IUnknown/1.0", false, 0, "none"},
    };
    for (const auto& c : cases) {
        Ref<IExportProxy> proxy;
        EXPECT_EQ(c.result, internal->GetLoaderProxyByExtension(c.extension, c.interfaceId, c.multi, proxy.OutParam()))
            << c.extension << " " << c.interfaceId << " " << c.multi;
        EXPECT_EQ(c.chosen, IdOf(proxy.Get())) << c.extension << " " << c.interfaceId << " " << c.multi;
    }
    EXPECT_EQ(-7, internal->GetLoaderProxyByExtension("jpg", "", false, nullptr));
}

TEST_F(IntakeHubModule, LoadsAnnounceThePathOnlyOnSuccess)
{
    Ref<CEventLog> log(new CEventLog());
    hub->DataLoaded(log.Get(), 0, true);
    hub->DataLoadedMulti(log.Get(), 0, true);

    const std::string upper = File("STONE.JPG");
    Ref<vk::IData> item;
    ASSERT_EQ(0, hub->LoadData(upper.c_str(), item.OutParam()));
    EXPECT_EQ("PictureLoader", Maker(item.Get()));
    EXPECT_EQ(std::vector<std::string>{"DataLoaded:" + upper}, log->events);

    // The loader's own code comes back; nothing is announced.
    const std::string missing = (folder / "data" / "missing.jpg").string();
    EXPECT_EQ(-2, hub->LoadData(missing.c_str(), item.OutParam()));
    // No loader: the caller's result is left alone.
    vk::IData* untouched = item.Get();
    EXPECT_EQ(-1, hub->LoadData(File("notes.txt").c_str(), &untouched));
    EXPECT_EQ(item.Get(), untouched);
    EXPECT_EQ(-1, hub->LoadData(File("noextension").c_str(), item.OutParam()));
    EXPECT_EQ(1u, log->events.size());

    ASSERT_EQ(0, hub->LoadDataAs(File("clip.jpg").c_str(), "com.velquor.vk.IVideoData/1.0", item.OutParam()));
    EXPECT_EQ("ClipLoader", Maker(item.Get()));
    EXPECT_EQ(-1, hub->LoadDataAs(File("clip.jpg").c_str(), "com.velquor.vk.IStereoImage/1.1", item.OutParam()));

    // A saver's proxy is no loader.
    Ref<ICollection> savers;
    ASSERT_EQ(0, internal->GetSaverProxies(savers.OutParam()));
    Ref<IExportProxy> saver = savers->GetItemRef<IExportProxy>(savers->GetCount() - 1);
    EXPECT_EQ(-1, hub->LoadData(File("a.jpg").c_str(), saver.Get(), item.OutParam()));

    // A sequence: the first path chooses the loader for all.
    log->events.clear();
    Ref<ICollection> frames = Paths({File("f1.png"), File("f2.PNG"), File("f3.bmp")});
    ASSERT_EQ(0, hub->LoadMultiData(frames.Get(), item.OutParam()));
    EXPECT_EQ("ClipLoader sequence", Maker(item.Get()));
    ASSERT_EQ(std::vector<std::string>{"DataLoadedMulti:object"}, log->events);
    EXPECT_EQ(static_cast<IObject*>(frames.Get()), log->arguments.back().Get());
    EXPECT_EQ(-1, hub->LoadMultiData(Paths({File("a.jps"), File("b.jps")}).Get(), item.OutParam()));
    EXPECT_EQ(-1, hub->LoadMultiDataAs(frames.Get(), PICTURE, item.OutParam()));
    EXPECT_EQ(-7, hub->LoadMultiData(Paths({}).Get(), item.OutParam()));
    EXPECT_EQ(-7, hub->LoadData(nullptr, item.OutParam()));
    EXPECT_EQ(-7, hub->LoadData(upper.c_str(), static_cast<vk::IData**>(nullptr)));
    EXPECT_EQ(1u, log->events.size());

    hub->DataLoaded(log.Get(), 0, false);
    hub->DataLoadedMulti(log.Get(), 0, false);
}

TEST_F(IntakeHubModule, SavesFallBackByPriorityAndByData)
{
    const fs::path out = folder / "data";
    Ref<CProbeData> picture(new CProbeData("picture", "", {PICTURE}));
    Ref<CProbeData> raw(new CProbeData("raw", "", {RAW}));
    Ref<CProbeData> model(new CProbeData("model", "", {"com.velquor.vk.ITriModel/1.0"}));

    // The 16-bit saver comes first for "png" and refuses an 8-bit picture.
    ASSERT_EQ(0, hub->SaveData((out / "a.png").c_str(), picture.Get()));
    EXPECT_EQ("PictureSaver", ReadFile(out / "a.png"));
    ASSERT_EQ(0, hub->SaveData((out / "b.PNG").c_str(), raw.Get()));
    EXPECT_EQ("RawSaver", ReadFile(out / "b.PNG"));
    ASSERT_EQ(0, hub->SaveData((out / "c.jps").c_str(), picture.Get()));
    EXPECT_EQ("StereoLoader", ReadFile(out / "c.jps"));

    // Without a known extension the savers of the data's interfaces are
    // tried, and the path takes the saver's first extension.
    const struct {
        const char* path;
        const char* written;
    } byData[] = {
        {"raw", "raw.png"},
        {"raw.unknown", "raw.png"},
        {"dot.d/raw", "dot.d/raw.png"},
    };
    fs::create_directories(out / "dot.d");
    for (const auto& c : byData) {
        ASSERT_EQ(0, hub->SaveData((out / c.path).c_str(), raw.Get())) << c.path;
        EXPECT_EQ("RawSaver", ReadFile(out / c.written)) << c.path;
        EXPECT_EQ((out / c.written).string(), raw->file) << c.path;
    }
    EXPECT_EQ(-1, hub->SaveData((out / "model.xyz").c_str(), model.Get()));
    EXPECT_FALSE(fs::exists(out / "model.xyz"));
    // Every saver refuses: failure, not success.
    EXPECT_EQ(-1, hub->SaveData((out / "model.png").c_str(), model.Get()));
    EXPECT_EQ(-7, hub->SaveData(nullptr, picture.Get()));
    EXPECT_EQ(-7, hub->SaveData((out / "a.png").c_str(), nullptr));

    // A data object answering two interfaces of one saver gets it twice.
    Ref<CProbeData> both(new CProbeData("both", "", {PICTURE, RAW}));
    Ref<ICollection> savers;
    ASSERT_EQ(0, internal->GetSaverProxiesForData(static_cast<vk::IFileData*>(both.Get()), savers.OutParam()));
    EXPECT_EQ((std::vector<std::string>{"RawSaver", "PictureSaver", "PictureSaver"}), Ids(savers.Get()));
    // Equal priorities ("+0100" is 100) keep the order of the interface keys.
    Ref<CProbeData> stereo(new CProbeData("stereo", "", {"com.velquor.vk.IStereoImage/1.1", PICTURE}));
    ASSERT_EQ(0, internal->GetSaverProxiesForData(static_cast<vk::IFileData*>(stereo.Get()), savers.OutParam()));
    EXPECT_EQ((std::vector<std::string>{"PictureSaver", "StereoLoader"}), Ids(savers.Get()));
    ASSERT_EQ(0, internal->GetSaverProxiesForData(static_cast<vk::IFileData*>(model.Get()), savers.OutParam()));
    EXPECT_EQ(0, savers->GetCount());
}

// Notes the function and the text of every warning the logger is given, and
// of every error apart.
class CWarningLog : public INotifiable3, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CWarningLog)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(
            id, out,
            {QueryPart<INotifiable3>(INotifiable3::IID(), this), QueryPart<INotifiable3>(IObject::IID(), this),
             QueryPart<INotifiable3>(IObjectBase::IID(), this)});
    }
    int Notify(IObject*, const char*, const char*, IObject* argument, uintptr_t) override
    {
        Ref<ILogData> record = QueryRef<ILogData>(argument);
        if (record && (record->GetLevel() == 4 || record->GetLevel() == 5))
            (record->GetLevel() == 4 ? lines : errors)
                .emplace_back(std::string(record->GetFunction()) + ": " + record->GetMessage());
        return 0;
    }
    bool Has(const std::string& function, const std::string& start) const
    {
        for (const std::string& line : lines)
            if (line.rfind(function + ": " + start, 0) == 0)
                return true;
        return false;
    }
    std::vector<std::string> lines;
    std::vector<std::string> errors;
};

// Each warning names the step of the registry that gives it; a load that
// finds no loader is refused with an error that says so, which the user's
// box shows under the caller's message.
TEST_F(IntakeHubModule, WarningsNameTheStepThatGivesThem)
{
    ICollection* loggers = manager->GetExportProxy("com.velquor.general.qvl.singletonlogger/1.0", false);
    ASSERT_TRUE(loggers != nullptr && loggers->GetCount() == 1);
    Ref<IObject> object;
    ASSERT_EQ(0, loggers->GetItemRef<IExportProxy>(0)->GetObject(object.OutParam()));
    Ref<ILogger> logger = QueryRef<ILogger>(object.Get());
    ASSERT_TRUE(logger);
    Ref<CWarningLog> log(new CWarningLog());
    logger->SubscribeMessageLogged(log.Get(), 0, true);

    Ref<ICollection> loaders;
    ASSERT_EQ(0, internal->GetLoaderProxies(loaders.OutParam()));
    Ref<vk::IData> item;
    EXPECT_EQ(-1, hub->LoadData(File("a.xyz").c_str(), item.OutParam()));
    Ref<CProbeData> model(new CProbeData("model", "", {"com.velquor.vk.ITriModel/1.0"}));
    EXPECT_EQ(-1, hub->SaveData((folder / "data" / "model.xyz").c_str(), model.Get()));
    logger->SubscribeMessageLogged(log.Get(), 0, false);

    EXPECT_TRUE(log->Has("CIntakeHub::CheckProxy", "Cannot retrieve")) << ::testing::PrintToString(log->lines);
    EXPECT_TRUE(log->Has("CIntakeHub::GetLoaderProxyByExtension", "Cannot find a data loader for extension \"xyz\"."))
        << ::testing::PrintToString(log->lines);
    EXPECT_TRUE(log->Has("CIntakeHub::GetSaversProxiesByExtension", "Cannot find a data saver for extension \"xyz\"."))
        << ::testing::PrintToString(log->lines);
    EXPECT_EQ(log->errors, std::vector<std::string>{"CIntakeHub::LoadByExtension: Cannot load \"" + File("a.xyz") +
                                                    "\": no data loader reads files of the extension \"xyz\"."});
}

TEST_F(IntakeHubModule, LastFolderComesFromTheSettingsAndIsAnnounced)
{
    Ref<CEventLog> log(new CEventLog());
    hub->LastFolderUpdated(log.Get(), 0, true);
    Ref<IString> folderText;
    ASSERT_EQ(0, hub->GetLastFolder(folderText.OutParam()));
    EXPECT_EQ("/srv/stones", Text(folderText.Get()));

    EXPECT_EQ(0, hub->SetLastFolder("/srv/stones"));
    EXPECT_TRUE(log->events.empty());
    EXPECT_EQ(0, hub->SetLastFolder("/srv/rough"));
    EXPECT_EQ(0, hub->SetLastFolder(""));
    EXPECT_EQ((std::vector<std::string>{"LastFolderUpdated:null", "LastFolderUpdated:null"}), log->events);
    ASSERT_EQ(0, hub->GetLastFolder(folderText.OutParam()));
    EXPECT_EQ("", Text(folderText.Get()));
    EXPECT_EQ(-7, hub->SetLastFolder(nullptr));
    EXPECT_EQ(-7, hub->GetLastFolder(nullptr));

    // The empty folder is not stored: the last real one is kept.
    ICollection* settings = manager->GetExportProxy("com.velquor.general.config.IConfigFactory/1.0", false);
    Ref<IObject> object;
    ASSERT_EQ(0, settings->GetItemRef<IExportProxy>(0)->GetObject(object.OutParam()));
    Ref<config::IConfigFactory> factory = QueryRef<config::IConfigFactory>(object.Get());
    Ref<config::IConfig1> store;
    ASSERT_EQ(0, factory->GetAppConfig(store.OutParam()));
    Ref<IString> stored;
    ASSERT_EQ(0, store->GetString("GUI\\LastLoadDataFolder", stored.OutParam(), 0));
    EXPECT_EQ("/srv/rough", Text(stored.Get()));
    hub->LastFolderUpdated(log.Get(), 0, false);
}
