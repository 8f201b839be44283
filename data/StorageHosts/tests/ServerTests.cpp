// The in-memory and local storage servers.
#include "StorageHostsWiring.h"

#include "GenericDataServer.h"
#include "LocalStorageDataServer.h"

#include <gtest/gtest.h>

using namespace hoststest;

namespace {

// Each test gets its own wiring and a new server, held through two interfaces of one object:
// server adds and removes items, projects answers for the project list. The recorder listens to
// list changes and deletions for the whole test, so a test that counts the events of one call
// clears recorder->events first.
class GenericServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Instance<CGenericDataServerFactory>()->CreateObject(object.OutParam());
        server = QueryRef<vk::IGenericDataServer>(object.Get());
        projects = QueryRef<vk::IDataServer3>(object.Get());
        projects->ProjectsListUpdated(recorder.Get(), 0, true);
        server->DataDeleted(recorder.Get(), 0, true);
    }
    // Same arguments as in SetUp except the last, which tells taking a listener off from adding
    // one.
    void TearDown() override
    {
        projects->ProjectsListUpdated(recorder.Get(), 0, false);
        server->DataDeleted(recorder.Get(), 0, false);
    }
    // Hands out the server's live list, not a snapshot: a project added through List()->Add
    // belongs to the server from then on.
    Ref<ICollection> List()
    {
        Ref<ICollection> list;
        projects->GetProjects(list.OutParam());
        return list;
    }
    Ref<vk::ICaseFile> Project(int index) { return List()->GetItemRef<vk::ICaseFile>(index); }
    // The folder must answer IDataFolder, as the query result is used unchecked. Items added to
    // the returned collection are in the project itself.
    Ref<ICollection2> ItemsOf(IObject* folder)
    {
        Ref<ICollection2> items;
        QueryRef<vk::IDataFolder>(folder)->GetData(items.OutParam());
        return items;
    }

    // Declared first so that it is built before the references below and destroyed after them;
    // members go in reverse order.
    Wiring wiring;
    Ref<IObject> object;
    Ref<vk::IGenericDataServer> server;
    Ref<vk::IDataServer3> projects;
    Ref<CRecorder> recorder{new CRecorder()};
};

}  // namespace

// An empty server treats an unsuccessful search as success: FindLoadedData gives 0 and a null
// item, ContainsData gives 0 and false. Only GetProjectOfData, which has no index to return,
// answers -1.
TEST_F(GenericServerTest, FreshServer)
{
    EXPECT_EQ(0, List()->GetCount());
    Ref<vk::IData> found;
    EXPECT_EQ(0, QueryRef<vk::IDataServer2>(object.Get())->FindLoadedData("/a.mp4", found.OutParam()));
    EXPECT_FALSE(found);
    Ref<CTestData> item = Item("a", "/a.mp4");
    // Starts as true, so the false below must have been written by the server.
    bool contains = true;
    EXPECT_EQ(0, projects->ContainsData(item->Data(), &contains));
    EXPECT_FALSE(contains);
    Ref<vk::ICaseFile> project;
    EXPECT_EQ(-1, projects->GetProjectOfData(item->Data(), project.OutParam()));
    // Items live in projects here, so the flat access by index is refused: the count is -1, and
    // GetData answers -11, the value of STATUS_NOT_SUPPORTED.
    EXPECT_EQ(-1, server->GetDataCount());
    EXPECT_EQ(-11, server->GetData(0, found.OutParam()));
    Ref<IString> type;
    QueryRef<vk::IDataServer1>(object.Get())->GetTypeId(type.OutParam());
    EXPECT_EQ("com.velquor.vk.CGenericDataServer/1.0", Text(type.Get()));
    uint64_t flags = 1;
    server->GetFlags(&flags);
    EXPECT_EQ(0u, flags);
}

// The first AddData creates the default project on its own, taking the list from 0 to 1. The
// second item lands at index 0 of it, ahead of the older one.
TEST_F(GenericServerTest, AddedItemsGoToTheFrontOfTheDefaultProject)
{
    Ref<CTestData> older = Item("older", "/clips/a.mp4"), newer = Item("newer", "/clips/b.mp4");
    ASSERT_EQ(0, server->AddData(older->Data()));
    ASSERT_EQ(1, List()->GetCount());
    // An event is written as its name and the tag of its argument, here null. Only a lower bound
    // is checked, so extra notifications do no harm.
    EXPECT_GE(recorder->Count("ProjectsListUpdated:null"), 2u);
    bool isDefault = false;
    Project(0)->IsDefault(&isDefault);
    EXPECT_TRUE(isDefault);
    bool isNew = true;
    QueryRef<vk::IDataFolder>(Project(0).Get())->IsNew(&isNew);
    EXPECT_FALSE(isNew);
    server->AddData(newer->Data());
    EXPECT_EQ(newer->Data(), ItemsOf(Project(0).Get())->GetItemRef<vk::IData>(0).Get());
    // A null item is refused with -7, the value a failed QVL_CHECK_PRECOND returns.
    EXPECT_EQ(-7, server->AddData(nullptr));
}

// Lookups compare the complete file list of an item. As each AddData inserts at the front, the
// project holds single, pair, named, clip in that order.
TEST_F(GenericServerTest, FindingLoadedFiles)
{
    Ref<CTestData> clip = Item("clip", "/clips/a.mp4");
    Ref<CTestData> named = Item("named", "/clips/a\\b.mp4");
    Ref<CTestData> single(new CTestData("one", {"/seq/x.jpg"}, true));
    Ref<CTestData> pair(new CTestData("two", {"/seq/x.jpg", "/seq/y.jpg"}, true));
    for (auto* item : {clip.Get(), named.Get(), pair.Get(), single.Get()})
        server->AddData(item->Data());
    // The reference ends with found, so the returned pointer serves only for comparing addresses;
    // the test's own items outlive it.
    auto find = [&](const char* path) {
        Ref<vk::IData> found;
        QueryRef<vk::IDataServer2>(object.Get())->FindLoadedData(path, found.OutParam());
        return found.Get();
    };
    auto findMulti = [&](std::vector<std::string> paths) {
        Ref<vk::IData> found;
        QueryRef<vk::IDataServer2>(object.Get())->FindLoadedMultiData(Paths(paths).Get(), found.OutParam());
        return found.Get();
    };
    // A backslash is part of a name, never a folder separator.
    EXPECT_EQ(nullptr, find("\\clips\\a.mp4"));
    EXPECT_EQ(named->Data(), find("/clips/a\\b.mp4"));
    EXPECT_EQ(nullptr, find("/clips/a/b.mp4"));
    // Names are compared as they are: another spelling of the path is
    // another file.
    EXPECT_EQ(nullptr, find("/clips/./a.mp4"));
    EXPECT_EQ(nullptr, find("/clips//a.mp4"));
    EXPECT_EQ(nullptr, find("/Clips/a.mp4"));
    // An item built from a list with one file answers to a plain path as well.
    EXPECT_EQ(single->Data(), find("/seq/x.jpg"));
    // Length and order both count: {x, y} finds pair, while {y, x} finds nothing although the
    // files are the same.
    EXPECT_EQ(pair->Data(), findMulti({"/seq/x.jpg", "/seq/y.jpg"}));
    EXPECT_EQ(nullptr, findMulti({"/seq/y.jpg", "/seq/x.jpg"}));
    // The reverse of the single-path case: a list of one path finds an item that was built from a
    // plain path.
    EXPECT_EQ(clip->Data(), findMulti({"/clips/a.mp4"}));
    EXPECT_EQ(nullptr, findMulti({}));
    // A missing path or name matches nothing, not even an empty one.
    Ref<CTestData> gap(new CTestData("gap", {"/seq/z.jpg", ""}, true));
    server->AddData(gap->Data());
    // With the null entry this list is as long as gap's, so a mere difference in length cannot
    // explain the miss.
    Ref<ICollection2> withNull = Paths({"/seq/z.jpg"});
    withNull->Add(nullptr);
    Ref<vk::IData> found;
    EXPECT_EQ(0, QueryRef<vk::IDataServer2>(object.Get())->FindLoadedMultiData(withNull.Get(), found.OutParam()));
    EXPECT_FALSE(found);
    EXPECT_EQ(gap->Data(), findMulti({"/seq/z.jpg", ""}));
}

// One item stands in two projects, the default one and a loaded one, so removal has to reach both.
TEST_F(GenericServerTest, RemovalDeletionAndLookups)
{
    Ref<CTestData> item = Item("shared", "/s.mp4");
    server->AddData(item->Data());
    Ref<vk::ICaseFile> loaded;
    Instance<CCaseFileFactory>()->CreateProject(loaded.OutParam());
    List()->Add(loaded.Get());
    ItemsOf(loaded.Get())->Add(item->Data());
    // Events name the item by this tag, which lets the count below look for "DataDeleted:shared".
    recorder->Tag(item->Data(), "shared");

    bool holds = false;
    projects->ContainsProject(loaded.Get(), &holds);
    EXPECT_TRUE(holds);
    // The same project, but at the address of its IDataFolder part. It is not found because the
    // pointer is compared as given, without asking the object who it is.
    projects->ContainsProject(reinterpret_cast<vk::ICaseFile*>(QueryRef<vk::IDataFolder>(loaded.Get()).Get()), &holds);
    EXPECT_FALSE(holds);

    recorder->events.clear();
    EXPECT_EQ(0, server->RemoveData(item->Data()));
    // One event for each project that held the item: default and loaded make two.
    EXPECT_EQ(2u, recorder->Count("DataDeleted:shared"));
    EXPECT_EQ(0, ItemsOf(Project(0).Get())->GetCount());
    EXPECT_EQ(0, ItemsOf(loaded.Get())->GetCount());
    // Removing an item that is no longer anywhere still succeeds.
    EXPECT_EQ(0, server->RemoveData(item->Data()));

    // Added twice, the item stands twice in the default project; removed, it
    // is in no folder of it any more.
    server->AddData(item->Data());
    server->AddData(item->Data());
    ASSERT_EQ(2, ItemsOf(Project(0).Get())->GetCount());
    EXPECT_EQ(0, server->RemoveData(item->Data()));
    projects->ContainsData(item->Data(), &holds);
    EXPECT_FALSE(holds);

    // The default project asks to be deleted: gone once the queue is served,
    // and the next item makes a new default project.
    Ref<vk::ICaseFile> home = Project(0);
    // home keeps the project alive after the list lets go of it, so its emptied collection can
    // still be counted below.
    ItemsOf(home.Get())->Add(item->Data());
    QueryRef<vk::IDataFolder2>(home.Get())->RequestDeletion();
    // The request alone changes nothing yet: both projects are still listed until the messages are
    // pumped.
    EXPECT_EQ(2, List()->GetCount());
    PumpNotificationMessages();
    ASSERT_EQ(1, List()->GetCount());
    EXPECT_EQ(loaded.Get(), Project(0).Get());
    EXPECT_EQ(0, ItemsOf(home.Get())->GetCount());
    server->AddData(item->Data());
    ASSERT_EQ(2, List()->GetCount());
    EXPECT_NE(home.Get(), Project(0).Get());

    recorder->events.clear();
    // Unlike RequestDeletion this acts at once, with no pumping, and takes the loaded project
    // along with the default one.
    EXPECT_EQ(0, server->DeleteAllProjectData());
    EXPECT_EQ(0, List()->GetCount());
    EXPECT_GE(recorder->Count("ProjectsListUpdated:null"), 2u);
}

// The refused null sends nothing, so exactly one event remains, from the accepted name. Updated is
// registered here and not in SetUp, so the test must also take it off itself.
TEST_F(GenericServerTest, NameChanges)
{
    Ref<vk::IGenericDataServer2> named = QueryRef<vk::IGenericDataServer2>(object.Get());
    named->Updated(recorder.Get(), 0, true);
    EXPECT_EQ(-7, named->SetName(nullptr));
    EXPECT_EQ(0, named->SetName("Session"));
    named->Updated(recorder.Get(), 0, false);
    EXPECT_EQ((std::vector<std::string>{"Updated:null"}), recorder->events);
    Ref<IString> name;
    named->GetName(name.OutParam());
    EXPECT_EQ("Session", Text(name.Get()));
}

// ---- local storage ------------------------------------------------------------

namespace {

// what labels the case in failure messages, stored is the setting found at start, and folders is
// the list the server must make of it.
struct RootFolderCase {
    const char* what;
    const char* stored;  // null: no key
    std::vector<std::string> folders;
};

// Callers build a Wiring first and let the server go before it.
Ref<vk::ILocalStorageDataServer3> NewLocalServer()
{
    Ref<IObject> created;
    Instance<CLocalStorageDataServerFactory3>()->CreateObject(created.OutParam());
    return QueryRef<vk::ILocalStorageDataServer3>(created.Get());
}

std::vector<std::string> RootFolders(vk::ILocalStorageDataServer3* server)
{
    std::vector<std::string> folders;
    for (int i = 0; i < server->GetRootFolderCount(); ++i) {
        Ref<IString> folder;
        server->GetRootFolder(static_cast<uint32_t>(i), folder.OutParam());
        folders.push_back(Text(folder.Get()));
    }
    return folders;
}

}  // namespace

// Each case runs a server from start to end: the setting must turn into the expected folders and
// come back unchanged.
TEST(LocalStorageServer, RootFoldersSurviveTheSettings)
{
    // Encodings computed with Python's base64 module.
    const std::vector<RootFolderCase> cases{
        {"no key", nullptr, {}},
        {"empty", "", {}},
        {"two folders", "L2RhdGEvcm9vdHMvYQ==,L0JpbGRlci9TdGVpbmUgw7w=", {"/data/roots/a", "/Bilder/Steine \xc3\xbc"}},
        {"trailing comma", "L2RhdGEvcm9vdHMvYQ==,", {"/data/roots/a", ""}},
    };
    for (const RootFolderCase& c : cases) {
        // New for each case, so neither stored values nor the number of saves carries over.
        Wiring wiring;
        if (c.stored != nullptr)
            wiring.settings->values[CLocalStorageDataServer3::kRootFolderKey] = c.stored;
        {
            // The inner block ends the server before the settings are examined, so anything
            // written on its way out is already there.
            Ref<vk::ILocalStorageDataServer3> server = NewLocalServer();
            ASSERT_TRUE(server) << c.what;
            EXPECT_EQ(c.folders, RootFolders(server.Get())) << c.what;
        }
        EXPECT_EQ(c.stored != nullptr ? c.stored : "",
                  wiring.settings->values[CLocalStorageDataServer3::kRootFolderKey])
            << c.what;
        // One save for each server, even when the list was never changed.
        EXPECT_EQ(1, wiring.settings->saves) << c.what;
    }
}

// first and server are two interfaces of one object; first knows only the folder at index 0.
TEST(LocalStorageServer, ChangesOfTheRootFolderList)
{
    Wiring wiring;
    Ref<vk::ILocalStorageDataServer3> server = NewLocalServer();
    Ref<vk::ILocalStorageDataServer2> first = QueryRef<vk::ILocalStorageDataServer2>(server.Get());
    Ref<CRecorder> recorder(new CRecorder());
    server->DataUpdated(recorder.Get(), 0, true);
    Ref<IString> folder;
    EXPECT_EQ(-1, first->GetRootFolder(folder.OutParam()));
    // On an empty list this adds a folder and sends one event. Replacing /a by /c further down
    // sends two and leaves /b in its place.
    EXPECT_EQ(0, first->SetRootFolder("/a"));
    EXPECT_EQ(1u, recorder->events.size());
    server->AddRootFolder("/b");
    recorder->events.clear();
    EXPECT_EQ(0, first->SetRootFolder("/c"));
    EXPECT_EQ(2u, recorder->events.size());
    EXPECT_EQ((std::vector<std::string>{"/c", "/b"}), RootFolders(server.Get()));
    // An insert index may equal the count: 2 appends to two folders. With three folders 4 is too
    // far, and removal already refuses 3.
    EXPECT_EQ(0, server->InsertRootFolder(2, "/d"));
    EXPECT_EQ(-7, server->InsertRootFolder(4, "/e"));
    EXPECT_EQ(-7, server->RemoveRootFolder(3));
    EXPECT_EQ(-7, first->SetRootFolder(nullptr));
    EXPECT_EQ((std::vector<std::string>{"/c", "/b", "/d"}), RootFolders(server.Get()));
    // {/c, /b, /d} loses its front and becomes {/b, /d}, then its end and becomes {/b}.
    server->RemoveRootFolder(0);
    server->RemoveLastRootFolder();
    EXPECT_EQ((std::vector<std::string>{"/b"}), RootFolders(server.Get()));
    server->RemoveLastRootFolder();
    recorder->events.clear();
    // With nothing left to remove the call still succeeds and still sends its event.
    EXPECT_EQ(0, server->RemoveLastRootFolder());
    EXPECT_EQ(1u, recorder->events.size());
    server->DataUpdated(recorder.Get(), 0, false);
    void* none = nullptr;
    EXPECT_EQ(-3, server->QueryInterface(vk::IDataServer3::IID(), &none));
    Ref<vk::IData> item;
    EXPECT_EQ(-1, server->GetData(0, item.OutParam()));
    EXPECT_EQ(0, server->GetDataCount());

    // Its name is what its string factory makes of it, failure included.
    Ref<IString> name;
    ASSERT_EQ(0, server->GetName(name.OutParam()));
    EXPECT_EQ("Local Storage", Text(name.Get()));
    // The using declaration keeps other CreateString overloads of the base visible, which the
    // override would hide.
    struct CFailingStrings : IStringFactory, ObjectImpl {
        QVL_IMPLEMENT_OBJECT(CFailingStrings)
        int QueryInterface(const char* id, void** out) override
        {
            return QueryFromTable(id, out, {QueryPart<IStringFactory>(IStringFactory::IID(), this)});
        }
        using IStringFactory::CreateString;
        int CreateString(const char*, IString**) override { return STATUS_OUT_OF_MEMORY; }
    };
    Ref<CFailingStrings> failing(new CFailingStrings());
    // The import is swapped under a server that already exists. GetName must therefore fetch the
    // string factory on each call, and it returns that factory's failure unchanged.
    Import<CLocalStorageDataServerFactory3>("String", static_cast<IStringFactory*>(failing.Get()));
    EXPECT_EQ(STATUS_OUT_OF_MEMORY, server->GetName(name.OutParam()));
    // Puts the usual string factory back, so the failing one is not left in the import.
    Import<CLocalStorageDataServerFactory3>("String", svctest::Strings().Get());
}
