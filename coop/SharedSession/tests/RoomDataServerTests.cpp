// The data servers of rooms against the socket.io test server: the master
// puts files into a room, and on the guest's station each group that reaches
// its cache becomes a data item of that room's server, one group that cannot
// be loaded keeping none of the others out; groups that leave the room drop
// their items, and link files are resolved against the local folders. Each
// station is a plug-in object of its own, whose imports, local folders and
// cache its rooms' servers use.
#include "RoomDataServer.h"

#include "Accounts.h"
#include "LinkSerializers.h"
#include "LoadedItem.h"
#include "PeerStation.h"
#include "QtApplication.h"
#include "Downloader.h"
#include "RoomTabLink.h"
#include "TabSynchronizer.h"
#include "ToolsWiring.h"

#include "CombinedRoomFile.h"
#include "CoopEntitySlot.h"
#include "tabs/DragDropData.h"

#include <rapidjson/document.h>

#include <qvl/helpers/UserDataContainer.h>

#include <ScratchFolder.h>

#include <gtest/gtest.h>

#include <regex>

#include <fstream>

using namespace coop;
using qvl::Ref;
using sstest::RunUntil;

namespace {

// Counts the events of a data server.
class CDataEvents : public qvl::INotifiable3, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CDataEvents)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::INotifiable3>(qvl::INotifiable3::IID(), this),
                                    qvl::QueryPart<qvl::INotifiable3>(qvl::IObject::IID(), this)});
    }
    int Notify(qvl::IObject*, const char*, const char* name, qvl::IObject*, uintptr_t) override
    {
        ++counts[name];
        return 0;
    }
    std::map<std::string, int> counts;
};

struct RoomWithFiles {
    RoomWithFiles() { sstest::EnsureApplication(); }
    // Once the server runs: both stations start, sign in and share a room,
    // each with a cache of its own; "" on success, otherwise the step that
    // failed.
    std::string Open()
    {
        master.reset(new sstest::PeerStation(server.Endpoint(), "master@example.com", scratch.String() + "/mcache"));
        guest.reset(new sstest::PeerStation(server.Endpoint(), "guest@example.com", scratch.String() + "/gcache"));
        if (!master->Start() || !guest->Start())
            return "sign-in";
        roomId = sstest::OpenSharedRoom(*master->account, guest->account.get());
        return roomId.empty() ? "room" : "";
    }
    // The master uploads a file of that name and content into the room.
    Ref<IRoomFile> Put(const std::string& name, const std::string& content, const std::string& room = "")
    {
        const std::string path = scratch.String() + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        Ref<IHTTPResponse> reply;
        Ref<IRoomFile> file;
        if (master->Client()->UploadFile(path.c_str(), nullptr, nullptr, reply.OutParam(), file.OutParam()) != 0 ||
            master->Client()->AddFileToRoom((room.empty() ? roomId : room).c_str(), file.Get()) != 0)
            return {};
        return file;
    }

    Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    sltest::NodeServer server;
    qvltest::ScratchFolder scratch;
    std::unique_ptr<sstest::PeerStation> master, guest;
    std::string roomId;
};

// A slot list as the server sends it: pairs of slot id and group id.
Ref<ICoopEntitySlotList> Slots(const std::vector<std::pair<std::string, std::string>>& slotList)
{
    std::string json = "[";
    for (const auto& slot : slotList)
        json += std::string(json.size() > 1 ? "," : "") + "{\"slotId\":\"" + slot.first + "\",\"filePath\":\"" +
                QByteArray::fromStdString(slot.second).toBase64().toStdString() + "\",\"fileSize\":0}";
    rapidjson::Document document;
    document.Parse((json + "]").c_str());
    return Ref<ICoopEntitySlotList>(new CCoopEntitySlotList(document));
}

// The data items that the view's layers show, in order.
std::vector<vk::IData*> Shown(vk::IViewTab* tab, int index)
{
    std::vector<vk::IData*> shown;
    Ref<qvl::ICollection> layers;
    toolstest::ToolsWiring::View(tab, index)->GetLayers(layers.OutParam());
    for (int layer = 0; layers && layer < layers->GetCount(); ++layer) {
        Ref<vk::IData> data;
        layers->GetItemRef<vk::IDataViewLayer>(layer)->GetData(data.OutParam());
        shown.push_back(data.Get());
    }
    return shown;
}

int MakeLayer(vk::IData* data, vk::IDataViewLayer** out)
{
    *out = Ref<vk::IDataViewLayer>(new tabstest::CTestLayer("layer", data)).Detach();
    return 0;
}

// A link of the station to the room, which gives the room its data server
// as the plug-in object's links do (the server is the link's DataServer()).
Ref<CRoomTabLink> LinkRoom(const sstest::PeerStation& station, const std::string& roomId)
{
    Ref<CRoomTabLink> link(new CRoomTabLink(station.Client(), station.Downloader(), nullptr, "room", 0));
    link->SetRoomId(roomId.c_str());
    return link;
}

// The room as the station's client lists it.
Ref<IRoom> RoomOf(const sstest::PeerStation& station, const std::string& roomId)
{
    return FindRoomById(station.Client(), roomId);
}

std::string GroupOf(IRoomFile* file)
{
    Ref<qvl::IString> id;
    file->GetGroupId(id.OutParam());
    return sltest::Text(id.Get());
}

}  // namespace

TEST(RoomDataServer, EachGroupInTheCacheIsAnItemOfItsRoomsServer)
{
    RoomWithFiles room;
    SLTEST_START_SERVER(room.server, "normal");
    ASSERT_EQ(room.Open(), "");
    Ref<CDataEvents> events(new CDataEvents);
    Ref<CRoomTabLink> link = LinkRoom(*room.guest, room.roomId);
    Ref<CSimpleRoomDataServer> server = link->DataServer();
    ASSERT_TRUE(server);
    link->SetRoomId(room.roomId.c_str());
    EXPECT_EQ(link->DataServer().Get(), server.Get()) << "one server per room";
    server->DataAdded(events.Get(), 0, true);
    server->DataDeleted(events.Get(), 0, true);

    Ref<qvl::IString> name, type;
    ASSERT_EQ(server->GetName(name.OutParam()), 0);
    EXPECT_EQ(sltest::Text(name.Get()), "Room <Stone 7>");
    ASSERT_EQ(server->GetTypeId(type.OutParam()), 0);
    EXPECT_EQ(sltest::Text(type.Get()), "com.velquor.vk.coopRoomServer/1.0");
    uint64_t flags = 0;
    EXPECT_EQ(server->GetFlags(&flags), -11);
    // Qt knows the server and the faces it casts to by their own names.
    EXPECT_STREQ(server->metaObject()->className(), "CSimpleRoomDataServer");
    const struct {
        const char* name;
        const char* id;
    } casts[] = {
        {"IDataServer1", "com.velquor.vk.IDataServer/1.1"},
        {"IGenericDataServer", "com.velquor.vk.IGenericDataServer/1.0"},
        {"coop::ICoopDataServer", "com.velquor.cooplib.ICoopDataServer/1.0"},
        {"IServicesListItem", "com.velquor.vk.IServicesListItem/1.0"},
    };
    for (const auto& c : casts) {
        void* face = nullptr;
        ASSERT_EQ(server->QueryInterface(c.id, &face), 0) << c.id;
        EXPECT_EQ(server->qt_metacast(c.name), face) << c.name;
        static_cast<qvl::IObjectBase*>(face)->Release();
    }
    // Nothing else: not the object base behind the interfaces.
    EXPECT_EQ(server->qt_metacast("qvl::ObjectImpl"), nullptr);
    Ref<vk::IData> none;
    EXPECT_EQ(server->GetData(-1, none.OutParam()), -7);
    EXPECT_EQ(server->GetData(0, none.OutParam()), -7);
    bool synchronized = false;
    ASSERT_EQ(server->IsDataSynchronized(&synchronized), 0);
    EXPECT_TRUE(synchronized) << "a room without files";

    // A group no loader reads, then a good one: the good one still arrives,
    // and the walk that passed over the bad one says so.
    Ref<IRoomFile> bad = room.Put("broken.bad", "xx");
    Ref<IRoomFile> good = room.Put("left.jpg", std::string(5000, 'j'));
    ASSERT_TRUE(bad && good);
    ASSERT_TRUE(RunUntil([&] { return server->GetDataCount() == 1 && events->counts["DataAdded"] == 1; }));
    EXPECT_LT(server->UpdateDataAndExpectedList(false, nullptr), 0);
    EXPECT_EQ(server->GetDataCount(), 1);
    ASSERT_TRUE(RunUntil([&] {
        server->IsDataSynchronized(&synchronized);
        return synchronized;
    }));
    int downloaded = 0, total = 0;
    ASSERT_EQ(server->GetSyncProgresses(&downloaded, &total), 0);
    EXPECT_EQ(downloaded, 2);
    EXPECT_EQ(total, 2);
    Ref<vk::IData> item;
    ASSERT_EQ(server->FindDataByGroupId(GroupOf(good.Get()).c_str(), item.OutParam()), 0);
    ASSERT_TRUE(item);
    EXPECT_EQ(GroupIdOf(GetAttachedCombinedRoomFile(item.Get()).Get()), GroupOf(good.Get()));
    Ref<vk::IData> badItem;
    server->FindDataByGroupId(GroupOf(bad.Get()).c_str(), badItem.OutParam());
    EXPECT_FALSE(badItem);

    // Adding an item of a group that is listed adds nothing.
    ASSERT_EQ(server->AddData(static_cast<qvl::IObject*>(item.Get()), false), 0);
    EXPECT_EQ(server->GetDataCount(), 1);

    // A guest cannot take the room's data away.
    ASSERT_EQ(server->RemoveData(item.Get()), 0);
    EXPECT_EQ(server->GetDataCount(), 1);
    EXPECT_EQ(events->counts["DataDeleted"], 0);

    // A second room of the guest gets a server of its own.
    const std::string second = sstest::CreateSecondRoom(*room.master->account, room.roomId);
    ASSERT_FALSE(second.empty());
    Ref<qvl::ICollection> emails = MakeCollection();
    emails->Add(MakeString(room.guest->email).Get());
    ASSERT_EQ(room.master->Client()->InviteUsersByEmail(second.c_str(), emails.Get()), 0);
    ASSERT_TRUE(room.guest->account->events->WaitFor("RoomAdded", 2));
    ASSERT_TRUE(room.Put("right.jpg", std::string(3000, 'r'), second));
    Ref<CRoomTabLink> otherLink = LinkRoom(*room.guest, second);
    Ref<CSimpleRoomDataServer> other = otherLink->DataServer();
    ASSERT_TRUE(other);
    EXPECT_NE(other.Get(), server.Get());
    EXPECT_EQ(other->RoomId(), second);
    ASSERT_TRUE(RunUntil([&] { return other->GetDataCount() == 1; }));
    EXPECT_EQ(server->GetDataCount(), 1) << "the first room's items stay its own";

    // The group leaves the room: its item goes.
    ASSERT_EQ(room.master->Client()->RemoveFileFromRoom(room.roomId.c_str(), good.Get()), 0);
    ASSERT_TRUE(RunUntil([&] { return server->GetDataCount() == 0 && events->counts["DataDeleted"] == 1; }));

    // Leaving the room empties its server on this station only.
    ASSERT_EQ(otherLink->ReleaseDataServer(), 0);
    EXPECT_EQ(other->GetDataCount(), 0);
    EXPECT_FALSE(otherLink->DataServer());
    EXPECT_EQ(link->DataServer().Get(), server.Get());
    server->DataAdded(events.Get(), 0, false);
    server->DataDeleted(events.Get(), 0, false);
}

TEST(RoomDataServer, ALinkFileIsResolvedAgainstTheLocalFolders)
{
    RoomWithFiles room;
    SLTEST_START_SERVER(room.server, "normal");
    ASSERT_EQ(room.Open(), "");
    sstest::LinkSerializers serializers;
    room.guest->Import("SerializerFactory", serializers.Factory());
    // The stone's video lies in the master's folder and in the guest's own
    // folder, under another root.
    const std::string video(4000, 'v');
    const std::string masterFile = room.scratch.String() + "/master/Stones/2020/stone.mp4";
    const std::string guestRoot = room.scratch.String() + "/guest";
    for (const std::string& folder : {room.scratch.String() + "/master/Stones/2020", guestRoot + "/Stones/2020"})
        std::filesystem::create_directories(folder);
    std::ofstream(masterFile, std::ios::binary) << video;
    std::ofstream(guestRoot + "/Stones/2020/stone.mp4", std::ios::binary) << video;
    Ref<sstest::CLoadedItem> source(new sstest::CLoadedItem({masterFile}));
    Ref<CFileLinkData> link(new CFileLinkData);
    ASSERT_EQ(link->SetSourceData(source.Get(), QString::fromStdString(room.scratch.String() + "/master")), 0);
    const std::string linkPath = room.scratch.String() + "/stone.qvlfilelinkdata";
    ASSERT_EQ(CFileLinkDataLoaderSaver::SaveFileLinkData(linkPath.c_str(), link.Get()), 0);
    std::ifstream in(linkPath, std::ios::binary);
    Ref<IRoomFile> file = room.Put("stone.qvlfilelinkdata", std::string(std::istreambuf_iterator<char>(in), {}));
    ASSERT_TRUE(file);

    // The rooms look in the station's local folders as they are when they
    // load, for a server a link made or one made alone (as when the user
    // adds folders from the dialog).
    for (const bool throughLink : {false, true}) {
        room.guest->Storage()->GetLocalFolders()->Clear();
        Ref<CRoomTabLink> link;
        Ref<CSimpleRoomDataServer> server;
        if (throughLink) {
            link = LinkRoom(*room.guest, room.roomId);
            server = link->DataServer();
            ASSERT_TRUE(server);
        } else {
            server = new CSimpleRoomDataServer(room.guest->Client(), RoomOf(*room.guest, room.roomId).Get(),
                                               room.guest->Downloader());
        }
        ASSERT_TRUE(RunUntil([&] {
            int downloaded = 0, total = 0;
            server->GetSyncProgresses(&downloaded, &total);
            return total == 1 && downloaded == 1;
        }));
        // The room's own events leave a link file alone.
        ASSERT_EQ(server->UpdateDataAndExpectedList(false, nullptr), 0);
        EXPECT_EQ(server->GetDataCount(), 0);

        // Without the folder the linked file is named as missing.
        Ref<qvl::ICollection> missing;
        ASSERT_EQ(server->UpdateDataAndExpectedList(true, missing.OutParam()), 0);
        EXPECT_EQ(server->GetDataCount(), 0);
        ASSERT_TRUE(missing);
        ASSERT_EQ(missing->GetCount(), 1);
        EXPECT_EQ(missing->GetItemRef<ISeparateFileLinkData>(0)->GetFileName(), "stone.mp4");

        // With it, the guest's own copy is loaded.
        room.guest->AddLocalFolder(guestRoot);
        ASSERT_EQ(server->UpdateDataAndExpectedList(true, missing.OutParam()), 0) << throughLink;
        EXPECT_EQ(missing->GetCount(), 0) << throughLink;
        ASSERT_EQ(server->GetDataCount(), 1) << throughLink;
        Ref<vk::IData> item;
        server->GetData(0, item.OutParam());
        Ref<qvl::IString> path;
        qvl::QueryRef<vk::IFileData>(item.Get())->GetFileName(path.OutParam());
        EXPECT_EQ(std::filesystem::canonical(sltest::Text(path.Get())),
                  std::filesystem::canonical(guestRoot + "/Stones/2020/stone.mp4"));
        if (throughLink)
            link->ReleaseDataServer();
    }
}

TEST(RoomDataServer, TheSlotsOfTheRoomAreLaidOutInTheTab)
{
    RoomWithFiles room;
    SLTEST_START_SERVER(room.server, "normal");
    ASSERT_EQ(room.Open(), "");
    toolstest::ToolsWiring wiring;
    Ref<CRoomTabLink> link = LinkRoom(*room.guest, room.roomId);
    Ref<CSimpleRoomDataServer> server = link->DataServer();
    Ref<IRoomFile> a = room.Put("a.jpg", std::string(2000, 'a'));
    Ref<IRoomFile> b = room.Put("b.jpg", std::string(3000, 'b'));
    ASSERT_TRUE(a && b && server);
    ASSERT_TRUE(RunUntil([&] { return server->GetDataCount() == 2; }));
    Ref<vk::IData> itemA, itemB;
    server->FindDataByGroupId(GroupOf(a.Get()).c_str(), itemA.OutParam());
    server->FindDataByGroupId(GroupOf(b.Get()).c_str(), itemB.OutParam());
    const std::string groupA = GroupOf(a.Get()), groupB = GroupOf(b.Get());

    const struct {
        std::string label;
        std::vector<std::pair<std::string, std::string>> slotList;
        int layoutBefore;
        int result;
        int layoutAfter;
        std::vector<std::vector<vk::IData*>> shown;  // per view from the first
    } cases[] = {
        {"layers in slot order",
         {{"tab", ""}, {"0", ""}, {"0_1", groupB}, {"0_0", groupA}, {"1", ""}, {"1_0", groupA}},
         1,
         0,
         2,
         {{itemB.Get(), itemA.Get()}, {itemA.Get()}}},
        // A view past the fourth gives the tab three columns of two views.
        {"a view slot past four views",
         {{"0_0", groupA}, {"4", ""}, {"4_0", groupB}},
         1,
         0,
         6,
         {{itemA.Get()}, {}, {}, {}, {itemB.Get()}, {}}},
        // Six views at most: the views there are are brought in line before
        // the first one the tab does not have.
        {"a view slot past six views", {{"0_0", groupB}, {"6", ""}}, 1, -1, 6, {{itemB.Get()}, {}, {}, {}, {}, {}}},
        {"a tab that shows more views keeps them",
         {{"0", ""}, {"1", ""}, {"1_0", groupB}},
         4,
         0,
         4,
         {{}, {itemB.Get()}}},
        {"a tab of six views keeps them", {{"0", ""}, {"1", ""}, {"1_0", groupA}}, 6, 0, 6, {{}, {itemA.Get()}}},
        // Two columns of two rows hold four views already, but the third
        // is shown only in a layout of three.
        {"a third view hidden by the layout", {{"2", ""}, {"2_0", groupA}}, 2, 0, 3, {{}, {}, {itemA.Get()}}},
    };
    for (const auto& c : cases) {
        Ref<vk::IViewTab7> tab = wiring.AddTab(c.layoutBefore);
        Ref<ICoopEntitySlotList> slotList = Slots(c.slotList);
        EXPECT_EQ(SetupRoomToTab(tab.Get(), slotList.Get(), server.Get(), &MakeLayer) < 0 ? -1 : 0, c.result)
            << c.label;
        int layout = 0;
        tab->GetViewLayoutType(&layout);
        EXPECT_EQ(layout, c.layoutAfter) << c.label;
        for (size_t view = 0; view < c.shown.size(); ++view)
            EXPECT_EQ(Shown(tab.Get(), static_cast<int>(view)), c.shown[view]) << c.label << " view " << view;

        // A view that shows its slotList already keeps its layers.
        Ref<qvl::ICollection> before;
        toolstest::ToolsWiring::View(tab.Get(), 0)->GetLayers(before.OutParam());
        Ref<qvl::IObject> first = before->GetCount() > 0 ? before->GetItemRef<qvl::IObject>(0) : Ref<qvl::IObject>();
        SetupRoomToTab(tab.Get(), slotList.Get(), server.Get(), &MakeLayer);
        Ref<qvl::ICollection> after;
        toolstest::ToolsWiring::View(tab.Get(), 0)->GetLayers(after.OutParam());
        if (first) {
            EXPECT_EQ(after->GetItemRef<qvl::IObject>(0).Get(), first.Get()) << c.label;
        }
    }

    // A slot whose group this station does not hold fails the set-up.
    Ref<vk::IViewTab7> tab = wiring.AddTab(1);
    Ref<ICoopEntitySlotList> unknown = Slots({{"0", ""}, {"0_0", "no-such-group"}});
    EXPECT_EQ(SetupRoomToTab(tab.Get(), unknown.Get(), server.Get(), &MakeLayer), -1);

    // So does a layer that shows no data item, and the view keeps it.
    Ref<vk::IViewTab7> holding = wiring.AddTab(1);
    ASSERT_EQ(toolstest::ToolsWiring::View(holding.Get(), 0)
                  ->AddLayer(Ref<vk::IDataViewLayer>(new tabstest::CTestLayer("no data")).Get()),
              0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(SetupRoomToTab(holding.Get(), Slots({{"0", ""}, {"0_0", groupA}}).Get(), server.Get(), &MakeLayer), -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("QVL_RETURN_FAIL_IF_NULL: [Src/TabSynchronizer:"),
              std::string::npos);
    EXPECT_EQ(Shown(holding.Get(), 0), std::vector<vk::IData*>{nullptr});
}

TEST(TabSynchronizer, MissingFilesAreNamedAndTheLayoutFollowsTheViewSlots)
{
    auto names = [](int count) {
        std::vector<QString> list;
        for (int index = 0; index < count; ++index)
            list.push_back(QString("f%1.avi").arg(index));
        return list;
    };
    const struct {
        std::vector<QString> names;
        std::string message;
    } messages[] = {
        {{"a.avi", "b.avi", "c.jpg"},
         "3 files not found in local storage folders: 'a.avi', 'b.avi', 'c.jpg'. Please, add folders that contain all "
         "these files."},
        {{"a.avi"},
         "1 file not found in local storage folders: 'a.avi'. Please, add folders that contain all these "
         "files."},
        {names(10),
         "10 files not found in local storage folders: 'f0.avi', 'f1.avi', 'f2.avi', 'f3.avi', 'f4.avi', "
         "'f5.avi', 'f6.avi', 'f7.avi', 'f8.avi', 'f9.avi'. Please, add folders that contain all these "
         "files."},
        {names(11),
         "11 files not found in local storage folders: 'f0.avi', 'f1.avi', 'f2.avi', 'f3.avi', 'f4.avi', "
         "'f5.avi', 'f6.avi', 'f7.avi', 'f8.avi', 'f9.avi', ... Please, add folders that contain all "
         "these files."},
    };
    for (const auto& c : messages)
        EXPECT_EQ(MissingFilesMessage(c.names).toStdString(), c.message);

    const struct {
        std::vector<std::string> slotList;
        int views;
    } layouts[] = {
        {{}, 1},
        {{"tab", "0", "0_0", "0_1", "1", "1_0"}, 2},
        {{"2"}, 3},
        {{"3_0", "3"}, 4},
        {{"4"}, 6},
        {{"9"}, 6},
        {{"12_0"}, 1},
        // A negative index, taken as an unsigned number, names a view past
        // the last.
        {{"-1"}, 6},
    };
    for (const auto& c : layouts)
        EXPECT_EQ(ViewsNeededFor(HighestViewIndex(c.slotList)), c.views) << c.slotList.size();
}

TEST(RoomDataServer, TheMastersDataIsPublishedUploadedOrAsALink)
{
    RoomWithFiles room;
    SLTEST_START_SERVER(room.server, "normal");
    ASSERT_EQ(room.Open(), "");
    sstest::LinkSerializers serializers;
    for (sstest::PeerStation* station : {room.master.get(), room.guest.get()})
        station->Import("SerializerFactory", serializers.Factory());
    const std::string base = room.scratch.String();
    for (const std::string& folder : {base + "/mlocal/Stones", base + "/glocal/Stones"})
        std::filesystem::create_directories(folder);
    const std::string plainPath = base + "/plain.jpg";
    std::ofstream(plainPath, std::ios::binary) << std::string(7000, 'p');
    for (const std::string& root : {base + "/mlocal", base + "/glocal"})
        std::ofstream(root + "/Stones/b.mp4", std::ios::binary) << std::string(5000, 'b');

    // The master's station publishes what lies in its local folder as a
    // link.
    room.master->AddLocalFolder(base + "/mlocal");
    Ref<CRoomTabLink> masterLink = LinkRoom(*room.master, room.roomId);
    Ref<CSimpleRoomDataServer> master = masterLink->DataServer();
    ASSERT_TRUE(master);

    Ref<sstest::CLoadedItem> plain(new sstest::CLoadedItem({plainPath}));
    Ref<sstest::CLoadedItem> linked(new sstest::CLoadedItem({base + "/mlocal/Stones/b.mp4"}));
    ASSERT_EQ(master->AddData(static_cast<qvl::IObject*>(static_cast<vk::IFileData1*>(plain.Get())), true), 0);
    ASSERT_EQ(master->AddData(static_cast<qvl::IObject*>(static_cast<vk::IFileData1*>(linked.Get())), true), 0);
    EXPECT_EQ(master->GetDataCount(), 2);
    // An object that is no data item goes to the uploader, which refuses it
    // before anything is sent: nothing is added.
    testing::internal::CaptureStdout();
    EXPECT_EQ(master->AddData(static_cast<qvl::IObject*>(static_cast<IRoomTabLink*>(masterLink.Get())), true), -1);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("QVL_FORWARD_FAILURE: [Src/SimpleRoomDataServer:"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("RoomDataPublishing"), std::string::npos) << printed;
    EXPECT_EQ(master->GetDataCount(), 2);
    // Each item is bound to its group, whose files are in the master's own
    // cache without being fetched back.
    for (sstest::CLoadedItem* item : {plain.Get(), linked.Get()}) {
        Ref<ICombinedRoomFile> group = GetAttachedCombinedRoomFile(static_cast<vk::IFileData1*>(item));
        ASSERT_TRUE(group);
        EXPECT_TRUE(room.master->Downloader()->IsCombinedFileDownloaded(group.Get()));
    }
    const std::string plainGroup =
        GroupIdOf(GetAttachedCombinedRoomFile(static_cast<vk::IFileData1*>(plain.Get())).Get());
    // The link file is named by the local time and four random characters
    // of digits and lower-case letters.
    std::vector<std::string> linkFiles;
    const std::string linkFolder = room.master->plugin->CacheFolder().toStdString() + "/coop/_fld";
    EXPECT_EQ(linkFolder.rfind(base + "/mcache/", 0), 0u) << "below the station's own cache";
    for (const auto& entry : std::filesystem::directory_iterator(linkFolder))
        linkFiles.push_back(entry.path().filename().string());
    ASSERT_EQ(linkFiles.size(), 1u);
    EXPECT_TRUE(
        std::regex_match(linkFiles[0], std::regex(R"(\d{4}-\d\d-\d\d, \d\d-\d\d-\d\d [0-9a-z]{4}\.qvlfilelinkdata)")))
        << linkFiles[0];

    // The guest's station: the plain item arrives as it is; the linked one
    // is found in the guest's own folder.
    room.guest->AddLocalFolder(base + "/glocal");
    Ref<CSimpleRoomDataServer> guest(new CSimpleRoomDataServer(
        room.guest->Client(), RoomOf(*room.guest, room.roomId).Get(), room.guest->Downloader()));
    ASSERT_TRUE(RunUntil([&] {
        int present = 0, total = 0;
        guest->GetSyncProgresses(&present, &total);
        return total == 2 && present == 2 && guest->GetDataCount() == 1;
    }));
    Ref<vk::IData> arrived;
    guest->FindDataByGroupId(plainGroup.c_str(), arrived.OutParam());
    EXPECT_TRUE(arrived);
    Ref<qvl::ICollection> missing;
    ASSERT_EQ(guest->UpdateDataAndExpectedList(true, missing.OutParam()), 0);
    EXPECT_EQ(missing->GetCount(), 0);
    EXPECT_EQ(guest->GetDataCount(), 2);
}

// The room's server in the services panel takes a drop from the master: a
// data item with a file that the room does not hold yet is published and
// added; what the room holds, data without a file, and every drop of a
// member who is not the master are refused.
TEST(RoomDataServer, TheMasterPublishesWhatIsDroppedOnTheRoom)
{
    RoomWithFiles room;
    SLTEST_START_SERVER(room.server, "normal");
    ASSERT_EQ(room.Open(), "");
    const std::string base = room.scratch.String();
    const std::string path = base + "/dropped.jpg";
    std::ofstream(path, std::ios::binary) << std::string(4000, 'd');
    Ref<CRoomTabLink> masterLink = LinkRoom(*room.master, room.roomId);
    Ref<CRoomTabLink> guestLink = LinkRoom(*room.guest, room.roomId);
    ASSERT_TRUE(masterLink->DataServer() && guestLink->DataServer());
    Ref<vk::IServicesListItem> master = qvl::QueryRef<vk::IServicesListItem>(
        static_cast<vk::IDataServer*>(static_cast<vk::IDataServer1*>(masterLink->DataServer().Get())));
    Ref<vk::IServicesListItem> guest = qvl::QueryRef<vk::IServicesListItem>(
        static_cast<vk::IDataServer*>(static_cast<vk::IDataServer1*>(guestLink->DataServer().Get())));
    ASSERT_TRUE(master && guest);

    bool target = false;
    EXPECT_EQ(master->IsDropTarget(&target), 0);
    EXPECT_TRUE(target);
    Ref<sstest::CLoadedItem> item(new sstest::CLoadedItem({path}));
    Ref<CDragDropData> drag(new CDragDropData);
    drag->SetData(static_cast<vk::IFileData1*>(item.Get()));
    Ref<CDragDropData> nothing(new CDragDropData);
    bool can = true;
    EXPECT_EQ(guest->CanDrop(drag.Get(), &can), 0);
    EXPECT_FALSE(can) << "a guest publishes nothing";
    EXPECT_EQ(master->CanDrop(nothing.Get(), &can), 0);
    EXPECT_FALSE(can) << "no data";
    EXPECT_EQ(master->CanDrop(nullptr, &can), -7);
    EXPECT_EQ(master->CanDrop(drag.Get(), &can), 0);
    EXPECT_TRUE(can);

    ASSERT_EQ(master->Drop(drag.Get()), 0);
    EXPECT_EQ(masterLink->DataServer()->GetDataCount(), 1);
    EXPECT_TRUE(GetAttachedCombinedRoomFile(static_cast<vk::IFileData1*>(item.Get())));
    // Published, the item's group is the room's: a second drop is refused.
    EXPECT_EQ(master->CanDrop(drag.Get(), &can), 0);
    EXPECT_FALSE(can);
    EXPECT_EQ(master->Drop(nullptr), -7);
}
