// Plug-in object templates, the export table and module isolation.
#include "TestObjects.h"

#include "LimitedChild.h"
#include "ProxyDouble.h"
#include "ScratchFolder.h"

#include <qvl/helpers/ConfigurableImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/QVLPluginImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/PlugDLL.h>

#include <dlfcn.h>
#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>
#include <map>
#include <thread>

using namespace qvl;
using namespace qvltest;

namespace {

// The abstract interfaces and the templates that implement them are separate bases. Singleton
// gives the class one instance per module, which is why the tests below can set imports on an
// object and then look them up through static calls such as CImporter::GetImport.
class CImporter : public IImportsContainer,
                  public IConfigurable,
                  public IQVLPlugin,
                  public Singleton<CImporter, IImportsContainer>,
                  public ImportsContainerImpl<CImporter>,
                  public ConfigurableImpl<CImporter>,
                  public QVLPluginImpl,
                  public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CImporter)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CImporter)
    QVL_IMPLEMENT_CONFIGURABLE(CImporter)
    QVL_IMPLEMENT_QVLPLUGIN()
    int QueryInterface(const char* id, void** out) override
    {
        // IObject and IObjectBase are both answered through the IImportsContainer base, so a
        // caller that compares objects by those pointers gets one address whichever interface it
        // started from. An id for the const plug-in interface gets the IQVLPlugin part.
        return QueryFromTable(
            id, out,
            {QueryPart<IImportsContainer>(IImportsContainer::IID(), this),
             QueryPart<IImportsContainer>(IObject::IID(), this), QueryPart<IImportsContainer>(IObjectBase::IID(), this),
             QueryPart<IConfigurable>(IConfigurable::IID(), this), QueryPart<IQVLPlugin>(IQVLPlugin::IID(), this),
             QueryPart<IQVLPlugin>(IConstQVLPlugin::IID(), this)});
    }
    // A test chooses the outcome of a configuration change by setting configResult; it is 0 unless
    // set.
    int OnConfigChanged(IConfig*) override { return configResult; }
    int configResult = 0;
};

// A string map just big enough to carry metadata.
class CTestMap : public ISimpleMap, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CTestMap)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(id, out, {QueryPart<ISimpleMap>(ISimpleMap::IID(), this)});
    }
    // Only strings are stored: the number accessors and the iterator answer -2 without touching
    // their arguments.
    int SetDouble(const char*, double) override { return -2; }
    int SetInt(const char*, int) override { return -2; }
    int SetString(const char* key, const char* value) override
    {
        // Key and value are copied, so the caller's buffers may go afterwards, and a repeated key
        // overwrites its value. Neither pointer may be null, as both become std::string.
        values[key] = value;
        return 0;
    }
    int GetDouble(const char*, double*) override { return -2; }
    int GetInt(const char*, int*) override { return -2; }
    int GetString(const char* key, IString** out) override;
    int GetIterator(ISimpleMapIterator**) override { return -2; }
    // Public, so that a test can fill the map directly.
    std::map<std::string, std::string> values;
};

// Holds its own copy of the text. The pointer that GetString returns is good only while this
// object lives and its text is unchanged.
class CText : public IString, public ObjectImpl {
public:
    explicit CText(std::string t) : text(std::move(t)) {}
    QVL_IMPLEMENT_OBJECT(CText)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(id, out, {QueryPart<IString>(IString::IID(), this)});
    }
    const char* GetString() override { return text.c_str(); }
    // Counts bytes, without the terminating zero.
    int GetLength() override { return static_cast<int>(text.size()); }
    std::string text;
};

// Defined here because it needs the complete CText. A found key gives a new object with one
// reference, which the caller must release; an absent key returns before *out is written, which
// the metadata test relies on.
int CTestMap::GetString(const char* key, IString** out)
{
    auto it = values.find(key);
    if (it == values.end())
        return STATUS_KEY_ABSENT;
    *out = new CText(it->second);
    (*out)->AddRef();
    return STATUS_KEY_FOUND;
}

// Builds a whole expected console line: Lib("x") is "LibManager: x" with a line end.
std::string Lib(const std::string& text) { return "LibManager: " + text + "\n"; }

}  // namespace

TEST(Singleton, OneInstanceHandedOutWithReferences)
{
    IImportsContainer* a = nullptr;
    IImportsContainer* b = nullptr;
    ASSERT_EQ(CImporter::CreateInterface(&a), 0);
    // Read while a holds its reference, so the check below measures just what the second call
    // adds, whatever else may hold the instance.
    int count = a->GetRefCount();
    ASSERT_EQ(CImporter::CreateInterface(&b), 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetRefCount(), count + 1);
    // These are raw pointers, so each reference handed out has to be given back by hand.
    a->Release();
    b->Release();
    // The printed line is compared whole, with the place in brackets, so this expectation has to
    // follow a change of that text.
    std::string printed = Captured([] { EXPECT_EQ(CImporter::GetInstance(nullptr), -4); });
    EXPECT_EQ(printed, "QVL_RETURN_EPOINTER_IF_NULL: [qvl/Helpers/Singleton:41]\n");
    printed = Captured([] { EXPECT_EQ(CImporter::CreateInterface(nullptr), -4); });
    EXPECT_EQ(printed, "QVL_RETURN_EPOINTER_IF_NULL: [qvl/Helpers/Singleton:54]\n");
}

TEST(ImportsContainer, LookupsSayWhichStepFailed)
{
    Ref<CImporter> importer;
    CImporter::GetInstance(&importer);
    Ref<CTestSource> plain(new CTestSource);
    // A proxy around nothing stands for a library that delivered no object.
    Ref<CProxyDouble> empty(new CProxyDouble(nullptr));
    Ref<CProxyDouble> good(new CProxyDouble(static_cast<ITestSource*>(plain.Get())));
    // Set without a proxy around it, so the look-up finds an entry but cannot ask it for a library
    // object.
    importer->SetImport("Plain", static_cast<ITestSource*>(plain.Get()));
    importer->SetImport("Null", nullptr);
    importer->SetImport("Failed", empty.Get());
    importer->SetImport("Good", good.Get());

    // The cases follow the look-up step by step: no entry, an entry that is no proxy, a proxy
    // without an object, and an object without the wanted interface. An entry set to null counts
    // as the second kind, not as a missing one.
    struct Case {
        const char* property;
        std::string line;
    } cases[] = {
        {"Missing", Lib("NULL object proxy returned for \"Missing\".")},
        {"Null", Lib("Proxy interface not supported for \"Null\".")},
        {"Plain", Lib("Proxy interface not supported for \"Plain\".")},
        {"Failed", Lib("Library returned NULL object for \"Failed\". Probably declared and exported "
                       "contracts are different or the library is failed to load.")},
        {"Good", Lib("Library object for \"Good\" does not support required interface "
                     "com.velquor.general.qvl.INotifiable/3.0. Wrong import declaration or wrong plugin "
                     "implementation?")},
    };
    for (const Case& c : cases) {
        std::string printed = Captured([&] { EXPECT_FALSE(CImporter::GetImport<INotifiable3>(c.property)); });
        EXPECT_EQ(printed, c.line);
    }
    // The same import succeeds in silence once the interface asked for is one its object has, so
    // the failure in the table came from the interface alone.
    std::string printed = Captured([] { EXPECT_TRUE(CImporter::GetImport<ITestSource>("Good")); });
    EXPECT_EQ(printed, "");
    // A single proxy is not a collection, which is reported differently from a name that was never
    // set.
    printed = Captured([] { EXPECT_FALSE(CImporter::GetImportCollection("Good")); });
    EXPECT_EQ(printed, Lib("Collection interface not supported for \"Good\"."));
    printed = Captured([] { EXPECT_FALSE(CImporter::GetImportCollection("Missing")); });
    EXPECT_EQ(printed, Lib("NULL objects collection returned for \"Missing\"."));

    // Setting twice releases the first object once.
    Ref<CProxyDouble> replacement(new CProxyDouble(static_cast<ITestSource*>(plain.Get())));
    int goodCount = good->GetRefCount();
    importer->SetImport("Good", replacement.Get());
    EXPECT_EQ(good->GetRefCount(), goodCount - 1);

    // The second call finds nothing left and still succeeds. The message after it is the one for a
    // missing name, not the one for a null entry, so the entries themselves are gone.
    EXPECT_EQ(importer->ReleaseImports(), 0);
    EXPECT_EQ(importer->ReleaseImports(), 0);
    printed = Captured([] { EXPECT_FALSE(CImporter::GetImport<ITestSource>("Good")); });
    EXPECT_EQ(printed, Lib("NULL object proxy returned for \"Good\"."));
}

// Look-ups from several threads while the imports are replaced and released.
TEST(ImportsContainer, ConcurrentLookupAndRelease)
{
    Ref<CImporter> importer;
    CImporter::GetInstance(&importer);
    Ref<CTestSource> plain(new CTestSource);
    Ref<CProxyDouble> proxy(new CProxyDouble(static_cast<ITestSource*>(plain.Get())));
    // Read by the readers while this thread writes it, hence atomic.
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    // A look-up that falls between a release and the next set prints a line. How many do so varies
    // from run to run, so the output is caught and dropped.
    testing::internal::CaptureStdout();
    for (int i = 0; i < 3; ++i)
        readers.emplace_back([&] {
            while (!stop)
                CImporter::GetImport<ITestSource>("Shared");
        });
    // Each round makes the import appear and vanish, so readers can meet either state or the
    // change itself. No result is checked: the test is that the process survives and the threads
    // end.
    for (int i = 0; i < 300; ++i) {
        importer->SetImport("Shared", proxy.Get());
        importer->ReleaseImports();
    }
    // Must come before the joins, or the readers would loop for ever. The joins in turn must come
    // before the end of the scope, since destroying a joinable thread ends the process.
    stop = true;
    for (auto& t : readers)
        t.join();
    testing::internal::GetCapturedStdout();
}

TEST(Configurable, NullKeepsThePreviousConfiguration)
{
    Ref<CImporter> importer;
    CImporter::GetInstance(&importer);
    std::string printed = Captured([&] { EXPECT_EQ(importer->SetConfig(nullptr), -4); });
    EXPECT_EQ(printed, "QVL_RETURN_EPOINTER_IF_NULL: [qvl/Helpers/ConfigurableImpl:34]\n");
    // Nothing was configured before, so the state to keep is the empty one.
    EXPECT_FALSE(CImporter::GetConfig());
}

TEST(Metadata, ReadsComeFromTheMapOrReportTheMissingMap)
{
    Ref<CImporter> importer;
    CImporter::GetInstance(&importer);
    Ref<IString> out;
    // Needs an importer without metadata, so it has to run before the map is set.
    std::string printed = Captured([&] { EXPECT_EQ(importer->GetName(out.OutParam()), -7); });
    EXPECT_EQ(printed, "QVL_CHECK_PRECOND: [qvl/Helpers/QVLPluginImpl:25]\n");

    Ref<CTestMap> map(new CTestMap);
    map->values["id"] = "com.velquor.test.Importer/1.0";
    map->values["serid"] = "x";
    EXPECT_EQ(importer->SetMetadata(map.Get()), 0);
    // Taken after the first set, so setting the same map again must balance its own reference: one
    // more or one less would be a leak or an early release.
    int count = map->GetRefCount();
    EXPECT_EQ(importer->SetMetadata(map.Get()), 0);
    EXPECT_EQ(map->GetRefCount(), count);
    // A marker address that is compared but never dereferenced. The map has no version entry, so
    // the call reports 101 and must leave the pointer alone; found keys report 102.
    IString* untouched = reinterpret_cast<IString*>(0x8);
    EXPECT_EQ(importer->GetVersion(&untouched), 101);
    EXPECT_EQ(untouched, reinterpret_cast<IString*>(0x8));
    EXPECT_EQ(importer->GetId(out.OutParam()), 102);
    EXPECT_STREQ(out->GetString(), "com.velquor.test.Importer/1.0");
    EXPECT_EQ(importer->GetMetadata("serid", out.OutParam()), 102);
    // Takes the map back out, so the shared instance does not carry it into another test.
    importer->SetMetadata(nullptr);
}

namespace {
using GetExportFn = int (*)(const char*, IObject**);

// getExport points into the library and is usable only while that library stays loaded. Both
// members stay null when loading fails.
struct LoadedTwin {
    void* handle = nullptr;
    GetExportFn getExport = nullptr;
};

LoadedTwin LoadTwin(const std::string& name)
{
    std::string path = std::string(QVL_TEST_PLUGIN_DIR) + "/" + name + ".qvllib";
    LoadedTwin twin;
    // RTLD_NOW makes an unresolved symbol fail here rather than at a later call. RTLD_LOCAL keeps
    // one twin's symbols from serving the other, which matters as both define the same names.
    twin.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (twin.handle != nullptr)
        twin.getExport = reinterpret_cast<GetExportFn>(dlsym(twin.handle, "GetExport"));
    return twin;
}

}  // namespace

// Declared outside an anonymous namespace: there the compiler would see no
// implementation and turn the calls into pure-virtual calls.
namespace qvltest {
// Calls go through the virtual table, so the order and signatures of these methods must agree with
// the class inside the plug-in.
struct ITwin : IObject {
    QVL_INTERFACE_ID("com.velquor.test.ITwin/1.0")
    virtual int GetConstructions() = 0;
    virtual const char* GetModuleName() = 0;
    virtual int MakeKeepsake(IObject** out) = 0;
};
}  // namespace qvltest

TEST(PlugDLL, TwoPluginsFromOneSourceKeepTheirOwnSingletonsAndTables)
{
    LoadedTwin a, b;
    // The text appears only when a library is first loaded into the process: opening it again
    // would not run its static initialisers, and the expected output below would be missing.
    std::string printed = Captured([&] {
        a = LoadTwin("SdkTwinA");
        b = LoadTwin("SdkTwinB");
    });
    ASSERT_NE(a.getExport, nullptr) << dlerror();
    ASSERT_NE(b.getExport, nullptr) << dlerror();
    // Each library created its own table, and the failing constructor did
    // not escape into the loader.
    EXPECT_EQ(printed,
              "PlugDLL created\nPlugDLL: construction of the export com.velquor.test.Broken/1.0 failed\n"
              "PlugDLL created\nPlugDLL: construction of the export com.velquor.test.Broken/1.0 failed\n");
    Ref<IObject> fromA, fromB, again;
    ASSERT_EQ(a.getExport("com.velquor.test.Twin/1.0", fromA.OutParam()), 0);
    ASSERT_EQ(b.getExport("com.velquor.test.Twin/1.0", fromB.OutParam()), 0);
    EXPECT_NE(fromA.Get(), fromB.Get());
    Ref<ITwin> twinA = QueryRef<ITwin>(fromA.Get());
    Ref<ITwin> twinB = QueryRef<ITwin>(fromB.Get());
    ASSERT_TRUE(twinA && twinB);
    EXPECT_STREQ(twinA->GetModuleName(), "SdkTwinA");
    EXPECT_STREQ(twinB->GetModuleName(), "SdkTwinB");
    // Each library counts for itself; a counter shared by both would give 2.
    EXPECT_EQ(twinA->GetConstructions(), 1);
    EXPECT_EQ(twinB->GetConstructions(), 1);

    // Asking again hands out the same object with exactly one more reference.
    int count = fromA->GetRefCount();
    ASSERT_EQ(a.getExport("com.velquor.test.Twin/1.0", again.OutParam()), 0);
    EXPECT_EQ(again.Get(), fromA.Get());
    EXPECT_EQ(fromA->GetRefCount(), count + 1);

    // Ids match exactly: a different case, "1.00" for "1.0" and a missing minor number all miss.
    // The export whose constructor failed answers like an unknown one.
    struct Case {
        const char* id;
    } misses[] = {{"com.velquor.test.twin/1.0"},
                  {"com.velquor.test.Twin/1.00"},
                  {"com.velquor.test.Twin/1"},
                  {"com.velquor.test.Broken/1.0"}};
    for (const Case& c : misses) {
        // Starts as a non-null marker to show that a miss writes null, unlike the metadata read
        // above.
        IObject* out = reinterpret_cast<IObject*>(0x8);
        EXPECT_EQ(a.getExport(c.id, &out), -1) << c.id;
        EXPECT_EQ(out, nullptr) << c.id;
    }
    EXPECT_EQ(a.getExport("com.velquor.test.Twin/1.0", nullptr), -1);

    // Only GetExport is exported.
    EXPECT_EQ(dlsym(a.handle, "_ZN3qvl7PlugDLL11GetInstanceEv"), nullptr);
}

TEST(PlugDLL, ManifestTravelsInItsOwnSection)
{
    std::string path = std::string(QVL_TEST_PLUGIN_DIR) + "/SdkTwinA.qvllib";
    ScratchFolder scratch("qvl-plugcfg");
    const std::string dump = (scratch / "plugcfg.xml").string();
    // With /dev/null as the output, objcopy only extracts the section; without an output name it
    // would rewrite the plug-in in place.
    std::string command = "objcopy --dump-section .qvl_plugcfg=" + dump + " " + path + " /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(dump, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<plugcfg version=\"1\">"), std::string::npos) << text;
}

// Destroyed at process exit after the static objects of every plug-in that
// the process loaded, as an object of one library that another library's
// static object still holds when the process ends.
Ref<IObject> g_keptToTheEnd;

// The keepsake, kept to the end, asks for its library's singleton after the
// library's static objects went: it finds none, neither the destroyed
// instance (released memory, which it would have used) nor a new one.
TEST(Singleton, AnInstanceAskedForAfterItsLibraryWentIsNone)
{
    ScratchFolder scratch("qvl-keepsake");
    const std::string said = (scratch / "said.txt").string();
    const ChildOutcome child = RunLimitedChild([&] {
        // Standard output goes to a file before the plug-in is loaded, so that what is printed
        // during exit can still be read by the parent.
        const int fd = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, STDOUT_FILENO);
        LoadedTwin a = LoadTwin("SdkTwinA");
        Ref<IObject> object;
        if (a.getExport != nullptr && a.getExport("com.velquor.test.Twin/1.0", object.OutParam()) == 0)
            if (Ref<ITwin> twin = QueryRef<ITwin>(object.Get()))
                twin->MakeKeepsake(g_keptToTheEnd.OutParam());
        // Drops the test's last reference to the twin, so only the keepsake remains to be released
        // at exit.
        object.Reset();
        std::fflush(stdout);
        // Static objects are destroyed in reverse order of construction. The plug-in's were made
        // after g_keptToTheEnd, so they go before the keepsake is released.
        std::exit(0);  // the static objects go, the plug-in's first
        return std::string();
    });
    // A crash during the exit would show here, even if the message had already been written.
    EXPECT_TRUE(child.finished);
    EXPECT_EQ(child.exitCode, 0);
    std::ifstream in(said);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Searched for rather than compared, as loading the plug-in prints lines of its own into the
    // same file.
    EXPECT_NE(text.find("keepsake of SdkTwinA released, the twin gone\n"), std::string::npos) << text;
}
