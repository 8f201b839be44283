// The data server registry: servers and their events, activation, loads,
// selection and moves.
#include "StorageHostsWiring.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

using namespace hoststest;
namespace fs = std::filesystem;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* r = recorder.Get();
        hosts->NewDataSelected(r, 0, true);
        hosts->DataServerAdded(r, 0, true);
        hosts->DataServerUpdated(r, 0, true);
        hosts->DataServerRemoved(r, 0, true);
        hosts->DataServerActivated(r, 0, true);
        hosts->DataServerDeactivated(r, 0, true);
        hosts->NewCaseFileSelected(r, 0, true);
        hosts->DataDeleted(r, 0, true);
    }
    void TearDown() override
    {
        auto* r = recorder.Get();
        hosts->NewDataSelected(r, 0, false);
        hosts->DataServerAdded(r, 0, false);
        hosts->DataServerUpdated(r, 0, false);
        hosts->DataServerRemoved(r, 0, false);
        hosts->DataServerActivated(r, 0, false);
        hosts->DataServerDeactivated(r, 0, false);
        hosts->NewCaseFileSelected(r, 0, false);
        hosts->DataDeleted(r, 0, false);
    }

    std::string File(const std::string& name)
    {
        std::ofstream(work / name) << "data\n";
        return (work / name).string();
    }
    Ref<vk::IDataServer> Generic()
    {
        Ref<vk::IDataServer> server;
        hosts->GetGenericServer(server.OutParam());
        return server;
    }
    Ref<vk::ICaseFile> DefaultProject()
    {
        Ref<vk::ICaseFile> project;
        QueryRef<vk::IDataServer3>(Generic().Get())->GetCurrentProject(project.OutParam());
        return project;
    }
    // A project appended to the in-memory server, as the File menu appends
    // projects it loads.
    Ref<vk::ICaseFile> AppendProject(const std::string& tag)
    {
        Ref<vk::ICaseFile> project;
        Instance<CCaseFileFactory>()->CreateProject(project.OutParam());
        Ref<ICollection> projects;
        QueryRef<vk::IDataServer3>(Generic().Get())->GetProjects(projects.OutParam());
        projects->Add(project.Get());
        recorder->Tag(project.Get(), tag);
        return project;
    }
    std::vector<std::string> Selections()
    {
        std::vector<std::string> selections;
        for (const auto& e : recorder->events) {
            if (e.rfind("DataServerUpdated", 0) != 0)
                selections.push_back(e);
        }
        return selections;
    }

    Wiring wiring;
    Ref<vk::IStorageHosts4> hosts = Hosts();
    Ref<CRecorder> recorder{new CRecorder()};
    qvltest::ScratchFolder scratch{"hosts"};
    const fs::path work = fs::canonical(scratch.Path());
};

Ref<ICollection2> ItemsOf(IObject* folder)
{
    Ref<ICollection2> items;
    QueryRef<vk::IDataFolder>(folder)->GetData(items.OutParam());
    return items;
}

Ref<ICollection2> FoldersOf(IObject* folder)
{
    Ref<ICollection2> folders;
    QueryRef<vk::IDataFolder>(folder)->GetSubFolders(folders.OutParam());
    return folders;
}

Ref<vk::IDataFolder> NewFolder(IObject* parent)
{
    Ref<vk::IDataFolder> folder;
    Instance<CCaseFileFactory>()->CreateFolder(folder.OutParam());
    FoldersOf(parent)->Add(folder.Get());
    return folder;
}

}  // namespace

TEST_F(RegistryTest, RegisteredServersForwardTheirEvents)
{
    Ref<CTestServer> server(new CTestServer("T"));
    recorder->Tag(server->Server(), "s");
    int index = -1;
    ASSERT_EQ(0, hosts->AddServer(server->Server(), &index));
    EXPECT_EQ(0, index);
    EXPECT_EQ((std::vector<std::string>{"DataServerAdded:null"}), recorder->events);

    recorder->events.clear();
    server->Fire("DataAdded", nullptr);
    server->Fire("DataUpdated", nullptr);
    EXPECT_EQ((std::vector<std::string>{"DataServerUpdated:null", "DataServerUpdated:null"}), recorder->events);

    Ref<CTestData> item = Item("gone");
    recorder->events.clear();
    hosts->SelectData(nullptr);
    server->Fire("DataDeleted", item->Data());
    ASSERT_EQ(2u, recorder->events.size());
    EXPECT_EQ("DataServerUpdated:null", recorder->events[0]);
    EXPECT_EQ("DataDeleted", recorder->events[1]);

    EXPECT_EQ(-4, hosts->AddServer(nullptr, nullptr));
    Ref<vk::IDataServer> out;
    EXPECT_EQ(-7, hosts->GetServer(hosts->GetServerCount(), out.OutParam()));
    EXPECT_EQ(-1, hosts->GetActiveServer(out.OutParam()));
    EXPECT_EQ(0, hosts->RemoveServer(server->Server()));
    EXPECT_EQ(-1, hosts->RemoveServer(server->Server()));
}

TEST_F(RegistryTest, DeletedDataReachesSubscribersAsAPair)
{
    Ref<CTestServer> server(new CTestServer("T"));
    hosts->AddServer(server->Server(), nullptr);
    struct PairCatcher : CRecorder {
        QVL_IMPLEMENT_OBJECT(PairCatcher)
        int Notify(IObject* s, const char* i, const char* e, IObject* a, uintptr_t c) override
        {
            if (std::string(e) == "DataDeleted")
                pair = QueryRef<vk::IDataAndServerPair>(a);
            return CRecorder::Notify(s, i, e, a, c);
        }
        Ref<vk::IDataAndServerPair> pair;
    };
    Ref<PairCatcher> catcher(new PairCatcher());
    hosts->DataDeleted(catcher.Get(), 0, true);
    Ref<CTestData> item = Item("gone");
    server->Fire("DataDeleted", item->Data());
    hosts->DataDeleted(catcher.Get(), 0, false);
    ASSERT_TRUE(catcher->pair);
    Ref<vk::IData> data;
    Ref<vk::IDataServer> from;
    catcher->pair->GetData(data.OutParam());
    catcher->pair->GetServer(from.OutParam());
    EXPECT_EQ(item->Data(), data.Get());
    EXPECT_EQ(server->Server(), from.Get());
    hosts->RemoveServer(server->Server());
}

TEST_F(RegistryTest, ActivationKeepsOneServerOfEachType)
{
    Ref<CTestServer> a(new CTestServer("T")), b(new CTestServer("T")), c(new CTestServer("U")),
        untyped(new CTestServer(""));
    const std::vector<std::pair<CTestServer*, std::string>> servers{
        {a.Get(), "a"}, {b.Get(), "b"}, {c.Get(), "c"}, {untyped.Get(), "x"}};
    for (auto& s : servers) {
        recorder->Tag(s.first->Server(), s.second);
        hosts->AddServer(s.first->Server(), nullptr);
    }
    struct Step {
        int index;
        std::vector<std::string> events;
    };
    const std::vector<Step> steps{
        {0, {"DataServerActivated:a"}},
        {2, {"DataServerActivated:c"}},
        {1, {"DataServerDeactivated:a", "DataServerActivated:b"}},
        {1, {}},
        {3, {"DataServerActivated:x"}},
    };
    for (const Step& step : steps) {
        recorder->events.clear();
        EXPECT_EQ(0, hosts->ActivateServer(step.index));
        EXPECT_EQ(step.events, recorder->events) << "activating " << step.index;
    }
    EXPECT_EQ(-7, hosts->ActivateServer(-1));
    Ref<ICollection> active;
    ASSERT_EQ(0, hosts->GetActiveServers(active.OutParam()));
    EXPECT_EQ(3, active->GetCount());
    recorder->events.clear();
    EXPECT_EQ(0, hosts->DeactivateAllServers());
    EXPECT_EQ(
        (std::vector<std::string>{"DataServerDeactivated:b", "DataServerDeactivated:c", "DataServerDeactivated:x"}),
        recorder->events);
    for (auto& s : servers)
        hosts->RemoveServer(s.first->Server());
}

TEST_F(RegistryTest, LoadingTheSameFileAgainGivesTheSameItem)
{
    const std::string clip = File("clip.mp4");
    Ref<vk::IData> first;
    ASSERT_EQ(0, hosts->LoadData(clip.c_str(), first.OutParam()));
    EXPECT_EQ(1u, recorder->Count("DataServerAdded:null"));
    EXPECT_EQ(0u, recorder->Count("NewDataSelected:null"));

    Ref<vk::IData> again;
    ASSERT_EQ(0, hosts->LoadData(clip.c_str(), again.OutParam()));
    EXPECT_EQ(first.Get(), again.Get());
    EXPECT_EQ(1u, wiring.hub->loads.size());
    // The names are compared as they are given: another spelling of the
    // same path loads the file again.
    const std::string relative = fs::relative(clip, fs::current_path()).string();
    const std::string dotted = (work / "." / "clip.mp4").string();
    for (const std::string& path : {relative, dotted}) {
        Ref<vk::IData> spelled;
        ASSERT_EQ(0, hosts->LoadData(path.c_str(), spelled.OutParam())) << path;
        EXPECT_NE(first.Get(), spelled.Get()) << path;
    }
    EXPECT_EQ(3u, wiring.hub->loads.size());
    // Backslashes separate no folders here: that name is another file.
    std::string backslashed = clip;
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    Ref<vk::IData> other;
    hosts->LoadData(backslashed.c_str(), other.OutParam());
    EXPECT_NE(first.Get(), other.Get());

    // Several files are reused only in the same order.
    const std::string x = File("x.jpg"), y = File("y.jpg");
    Ref<vk::IData> pair, same, swapped;
    ASSERT_EQ(0, hosts->LoadMultiData(Paths({x, y}).Get(), pair.OutParam()));
    ASSERT_EQ(0, hosts->LoadMultiData(Paths({x, y}).Get(), same.OutParam()));
    ASSERT_EQ(0, hosts->LoadMultiData(Paths({y, x}).Get(), swapped.OutParam()));
    EXPECT_EQ(pair.Get(), same.Get());
    EXPECT_NE(pair.Get(), swapped.Get());

    // A load without an out-parameter still lands in the in-memory server.
    const std::string model = File("gem.osgb");
    EXPECT_EQ(-4, hosts->LoadData(model.c_str(), nullptr));
    Ref<vk::IData> found;
    QueryRef<vk::IDataServer2>(Generic().Get())->FindLoadedData(model.c_str(), found.OutParam());
    EXPECT_TRUE(found);
    EXPECT_EQ(-1, hosts->LoadData((work / "missing.mp4").string().c_str(), found.OutParam()));
}

TEST_F(RegistryTest, LoadsNeedAnAggregatorThatAnswers)
{
    const std::string clip = File("clip.mp4");
    Ref<vk::IData> item;
    wiring.hub->answerLater = false;
    EXPECT_EQ(-1, hosts->LoadDataWithLoader2(clip.c_str(), nullptr, item.OutParam()));
    EXPECT_EQ(0, hosts->LoadData(clip.c_str(), item.OutParam()));
    wiring.hub->answerLater = true;
    Instance<CStorageHosts>()->SetImport("IntakeHub", nullptr);
    Ref<vk::IData> other;
    EXPECT_EQ(-1, hosts->LoadData(File("other.mp4").c_str(), other.OutParam()));
}

TEST_F(RegistryTest, SelectionEventOrders)
{
    Ref<vk::IData> item;
    ASSERT_EQ(0, hosts->LoadData(File("clip.mp4").c_str(), item.OutParam()));
    Ref<vk::ICaseFile> home = DefaultProject();
    recorder->Tag(home.Get(), "home");
    recorder->Tag(item.Get(), "item");
    recorder->Tag(Generic().Get(), "generic");
    Ref<vk::ICaseFile> other = AppendProject("other");

    recorder->events.clear();
    ASSERT_EQ(0, hosts->SelectData(item.Get()));
    EXPECT_EQ(
        (std::vector<std::string>{"DataServerActivated:generic", "NewCaseFileSelected:home", "NewDataSelected:item"}),
        Selections());
    recorder->events.clear();
    EXPECT_EQ(0, hosts->SelectData(item.Get()));
    EXPECT_TRUE(recorder->events.empty());

    // The item lies outside the project chosen: it is deselected, the
    // project stays selected.
    ASSERT_EQ(0, hosts->SelectProject(other.Get()));
    EXPECT_EQ((std::vector<std::string>{"NewDataSelected:null", "NewCaseFileSelected:other"}), Selections());
    Ref<vk::ICaseFile> selected;
    hosts->GetSelectedProject(selected.OutParam());
    EXPECT_EQ(other.Get(), selected.Get());

    recorder->events.clear();
    ASSERT_EQ(0, hosts->SelectProject(home.Get()));
    EXPECT_EQ((std::vector<std::string>{"NewCaseFileSelected:home"}), Selections());

    // Removing the in-memory server leaves its item and project selected:
    // the server lists its items in its projects, not as items of its own.
    hosts->SelectData(item.Get());
    recorder->events.clear();
    ASSERT_EQ(0, hosts->RemoveServer(Generic().Get()));
    EXPECT_EQ((std::vector<std::string>{"DataServerDeactivated:generic", "DataServerRemoved:generic"}), Selections());
    Ref<vk::IData> still;
    hosts->GetSelectedData(still.OutParam());
    EXPECT_EQ(item.Get(), still.Get());
    hosts->GetSelectedProject(selected.OutParam());
    EXPECT_EQ(home.Get(), selected.Get());
}

TEST_F(RegistryTest, ItemsOfServersWithoutProjects)
{
    Ref<CTestServer> server(new CTestServer("T"));
    Ref<CTestData> item = Item("own");
    server->items.push_back(item);
    hosts->AddServer(server->Server(), nullptr);
    Ref<vk::ICaseFile> project;
    EXPECT_EQ(-1, hosts->GetProjectOfData(item->Data(), project.OutParam()));
    Ref<vk::IDataServer> holder;
    EXPECT_EQ(0, hosts->GetServerOfData(item->Data(), holder.OutParam()));
    EXPECT_EQ(server->Server(), holder.Get());
    Ref<vk::IDataFolder> target = QueryRef<vk::IDataFolder>(DefaultProject().Get());
    EXPECT_EQ(-1, hosts->MoveData(item->Data(), target.Get()));
    EXPECT_EQ(0, ItemsOf(target.Get())->GetCount());
    Ref<CTestData> stranger = Item("nowhere");
    EXPECT_EQ(-1, hosts->FindData(stranger->Data(), holder.OutParam(), project.OutParam()));

    // Selecting an item looks up its project and its server through the
    // registry's own lookups, which say on the console where they failed.
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, hosts->SelectData(item->Data()));
    const std::string lines = testing::internal::GetCapturedStdout();
    EXPECT_NE(lines.find("QVL_RETURN_FAIL_IF_NULL: [data/StorageHosts/StorageHosts.cpp:"), std::string::npos) << lines;
    EXPECT_EQ(0, hosts->SelectData(nullptr));
    hosts->RemoveServer(server->Server());
}

TEST_F(RegistryTest, MovesOfItemsAndFolders)
{
    Ref<vk::ICaseFile> home = DefaultProject();
    Ref<vk::ICaseFile> other = AppendProject("other");
    Ref<vk::IDataFolder> f1 = NewFolder(home.Get()), f2 = NewFolder(home.Get());
    Ref<vk::IDataFolder> f3 = NewFolder(f1.Get());
    Ref<CTestData> x = Item("x"), y = Item("y"), z = Item("z");
    ItemsOf(home.Get())->Add(x->Data());
    ItemsOf(home.Get())->Add(z->Data());
    ItemsOf(f1.Get())->Add(y->Data());
    Ref<vk::IDataLink> link;
    Instance<CCaseFileFactory>()->CreateLink(link.OutParam());
    Ref<ICollection2> linked;
    link->GetItems(linked.OutParam());
    linked->Add(x->Data());
    linked->Add(y->Data());
    Ref<ICollection2> links;
    home->GetLinks(links.OutParam());
    links->Add(link.Get());
    vk::IDataFolder* homeFolder = QueryRef<vk::IDataFolder>(home.Get()).Get();

    // Within the folder that holds it: a reorder, an index past the end is last.
    ASSERT_EQ(0, hosts->MoveDataAt(x->Data(), homeFolder, 10));
    EXPECT_EQ(z->Data(), ItemsOf(home.Get())->GetItemRef<vk::IData>(0).Get());
    // To another folder: out of the source, into the target, links kept.
    ASSERT_EQ(0, hosts->MoveData(y->Data(), f2.Get()));
    EXPECT_EQ(0, ItemsOf(f1.Get())->GetCount());
    EXPECT_EQ(1, ItemsOf(f2.Get())->GetCount());
    EXPECT_EQ(1, links->GetCount());
    bool autoUnlink = false;
    home->GetAutoUnlink(&autoUnlink);
    EXPECT_TRUE(autoUnlink);

    // The selected item moved into another project selects that project.
    hosts->SelectData(z->Data());
    ASSERT_EQ(0, hosts->MoveData(z->Data(), QueryRef<vk::IDataFolder>(other.Get()).Get()));
    Ref<vk::ICaseFile> selected;
    hosts->GetSelectedProject(selected.OutParam());
    EXPECT_EQ(other.Get(), selected.Get());

    // Folders: never into themselves or below themselves, never a project.
    struct Refused {
        const char* what;
        vk::IDataFolder* folder;
        vk::IDataFolder* target;
    };
    for (const Refused& r : {Refused{"into itself", f1.Get(), f1.Get()}, Refused{"below itself", f1.Get(), f3.Get()},
                             Refused{"a project", QueryRef<vk::IDataFolder>(other.Get()).Get(), f2.Get()}}) {
        EXPECT_EQ(-1, hosts->MoveFolder(r.folder, r.target)) << r.what;
    }
    EXPECT_EQ(2, FoldersOf(home.Get())->GetCount());
    EXPECT_EQ(1, FoldersOf(f1.Get())->GetCount());

    ASSERT_EQ(0, hosts->MoveFolder(f3.Get(), homeFolder));
    EXPECT_EQ(0, FoldersOf(f1.Get())->GetCount());
    EXPECT_EQ(f3.Get(), FoldersOf(home.Get())->GetItemRef<vk::IDataFolder>(2).Get());
    ASSERT_EQ(0, hosts->MoveFolderAt(f3.Get(), homeFolder, 0));
    EXPECT_EQ(f3.Get(), FoldersOf(home.Get())->GetItemRef<vk::IDataFolder>(0).Get());
    EXPECT_EQ(-7, hosts->MoveFolder(nullptr, homeFolder));
}

TEST_F(RegistryTest, BuiltInServersAreMadeOnFirstUse)
{
    Ref<vk::IDataServer> generic = Generic();
    ASSERT_TRUE(generic);
    EXPECT_EQ((std::vector<std::string>{"DataServerAdded:null"}), Selections());
    Ref<vk::IDataServer> again, atZero;
    recorder->events.clear();
    hosts->GetGenericServer(again.OutParam());
    EXPECT_EQ(generic.Get(), again.Get());
    EXPECT_TRUE(recorder->events.empty());
    hosts->GetServer(0, atZero.OutParam());
    EXPECT_EQ(generic.Get(), atZero.Get());

    Ref<vk::IDataServer> local;
    ASSERT_EQ(0, hosts->GetLocalStorageServer(local.OutParam()));
    ASSERT_TRUE(local);
    EXPECT_EQ(2, hosts->GetServerCount());
    recorder->events.clear();
    QueryRef<vk::ILocalStorageDataServer3>(local.Get())->AddRootFolder("/stones");
    EXPECT_EQ((std::vector<std::string>{"DataServerUpdated:null"}), recorder->events);
    bool active = true;
    hosts->IsServerActive(local.Get(), &active);
    EXPECT_FALSE(active);
    EXPECT_EQ(-4, hosts->GetGenericServer(nullptr));
}

namespace {

// A factory whose servers answer only the plain data server interface.
class CPlainServerFactory : public IFactory, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CPlainServerFactory)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(id, out, {QueryPart<IFactory>(IFactory::IID(), this)});
    }
    int CreateObject(IObject** out) override
    {
        *out = Ref<IObject>(static_cast<vk::IDataServer1*>(new CTestServer("plain"))).Detach();
        return 0;
    }
};

}  // namespace

TEST_F(RegistryTest, ABuiltInServerMustAnswerItsOwnInterface)
{
    Ref<CPlainServerFactory> plain(new CPlainServerFactory());
    Import<CStorageHosts>("GenericDataServerFactory", static_cast<IFactory*>(plain.Get()));
    Import<CStorageHosts>("LocalDataServerFactory", static_cast<IFactory*>(plain.Get()));
    Ref<vk::IDataServer> server;
    EXPECT_EQ(0, hosts->GetGenericServer(server.OutParam()));
    EXPECT_FALSE(server);
    EXPECT_EQ(0, hosts->GetLocalStorageServer(server.OutParam()));
    EXPECT_FALSE(server);
    EXPECT_EQ(0, hosts->GetServerCount());
    EXPECT_TRUE(Selections().empty());
    Import<CStorageHosts>("GenericDataServerFactory",
                          static_cast<IFactory*>(Instance<CGenericDataServerFactory>().Get()));
    Import<CStorageHosts>("LocalDataServerFactory",
                          static_cast<IFactory*>(Instance<CLocalStorageDataServerFactory3>().Get()));
}

TEST_F(RegistryTest, AProjectNoServerHoldsActivatesNothing)
{
    Ref<vk::IData> item;
    ASSERT_EQ(0, hosts->LoadData(File("clip.mp4").c_str(), item.OutParam()));
    ASSERT_EQ(0, hosts->SelectData(item.Get()));
    // A project of no server that holds the selected item as well.
    Ref<vk::ICaseFile> loose;
    Instance<CCaseFileFactory>()->CreateProject(loose.OutParam());
    ItemsOf(loose.Get())->Add(item.Get());
    recorder->Tag(loose.Get(), "loose");
    recorder->events.clear();
    std::string lines;
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, hosts->SelectProject(loose.Get()));
    lines = testing::internal::GetCapturedStdout();
    // The activation refuses the missing server with its check line.
    EXPECT_NE(std::string::npos, lines.find("QVL_CHECK_PRECOND: [data/StorageHosts/StorageHosts.cpp:")) << lines;
    EXPECT_EQ((std::vector<std::string>{"NewCaseFileSelected:loose"}), Selections());
    Ref<vk::IData> selected;
    hosts->GetSelectedData(selected.OutParam());
    EXPECT_EQ(item.Get(), selected.Get());
}
