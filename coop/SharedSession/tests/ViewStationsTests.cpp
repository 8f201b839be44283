// Two stations against the socket.io test server on loopback, with the
// shell's real data views in their tabs: this process runs the cooperative
// plug-in over the real tab area, scripted clients are the other stations.
// The master's zoom and pan appear in the other station's data view, and
// only the master's; the master's station tells the room how its tab is made
// up whenever that changes, and then gives the room its states again; a
// station that lays its tab out anew follows the states it could not show
// before.
#include "RealViews.h"

#include "LoadedItem.h"
#include "RoomDataResponse.h"
#include "SlotScripts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>

using namespace coop;
using qvl::Ref;
using sstest::CCoopLayer;
using sstest::ChangeSlots;
using sstest::PluginStation;
using sstest::RealViews;
using sstest::RunUntil;
using sstest::SlotsOf;

namespace {

// Every publication that reaches a scripted client, from its network thread.
class CPublications : public qvl::INotifiable3, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CPublications)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::INotifiable3>(qvl::INotifiable3::IID(), this),
                                    qvl::QueryPart<qvl::INotifiable3>(qvl::IObject::IID(), this)});
    }
    int Notify(qvl::IObject*, const char*, const char*, qvl::IObject* argument, uintptr_t) override
    {
        Ref<IRoomDataResponse> publication = qvl::QueryRef<IRoomDataResponse>(argument);
        if (!publication)
            return 0;
        std::lock_guard<std::mutex> hold(m_lock);
        m_seen.push_back({publication->GetSlotId(), publication->GetData()});
        return 0;
    }
    struct Seen {
        std::string slotId, data;
    };
    std::vector<Seen> Since(size_t first)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return std::vector<Seen>(m_seen.begin() + static_cast<long>(std::min(first, m_seen.size())), m_seen.end());
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_seen.size();
    }

private:
    std::mutex m_lock;
    std::vector<Seen> m_seen;
};

// Data that is no file, such as a model made in the program.
class CPlainData : public vk::IData, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CPlainData)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(
            id, out,
            {qvl::QueryPart<vk::IData>(vk::IData::IID(), this), qvl::QueryPart<vk::IData>(qvl::IObject::IID(), this),
             qvl::QueryPart<vk::IData>(qvl::IObjectBase::IID(), this)});
    }
    int GetName(qvl::IString** out) override
    {
        *out = MakeString("plain").Detach();
        return 0;
    }
    int SetName(const char*) override { return 0; }
    int GetType(qvl::IString** out) override
    {
        *out = MakeString("plain").Detach();
        return 0;
    }
    int GetController(qvl::IObject** out) override
    {
        *out = nullptr;
        return 0;
    }
};

// Zooms the view it lies on at a turn of the wheel and pans it at the end of
// a drag, as the zoom and pan tools do, through the view's own operations.
class CZoomPanOverlay : public viewtest::CTestOverlay {
public:
    CZoomPanOverlay(vk::IDataView2* view, float scale, const float shift[2])
        : m_view(view), m_scale(scale), m_shift{shift[0], shift[1]}
    {
    }
    int OnMouseWheelEvent(vk::IMouseWheelEvent* event, vk::IContext*) override
    {
        event->SetHandled();
        return m_view->SetScale(m_scale);
    }
    int OnMouseEvent(vk::IMouseEvent* event, vk::IContext*) override
    {
        int kind = 0;
        event->GetEventKind(&kind);
        event->SetHandled();
        return kind == kDragEnd ? m_view->SetCanvasShift(m_shift) : 0;
    }

private:
    static constexpr int kDragEnd = 7;
    vk::IDataView2* m_view;
    float m_scale;
    float m_shift[2];
};

// Tells when the plug-in has handled every slot list of a room that its
// client raised: a handler of the plug-in's own lays the tab out on the GUI
// thread, and this one, called after it, queues its count behind it there.
class CSlotListsHandled : public qvl::INotifiable3, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CSlotListsHandled)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::INotifiable3>(qvl::INotifiable3::IID(), this),
                                    qvl::QueryPart<qvl::INotifiable3>(qvl::IObject::IID(), this)});
    }
    int Notify(qvl::IObject*, const char*, const char*, qvl::IObject*, uintptr_t) override
    {
        ++m_raised;
        Ref<CSlotListsHandled> self(this);
        QMetaObject::invokeMethod(
            qApp, [self] { ++self->m_handled; }, Qt::QueuedConnection);
        return 0;
    }
    int Raised() const { return m_raised; }
    bool AllHandled() const { return m_handled == m_raised; }

private:
    std::atomic<int> m_raised{0};
    int m_handled = 0;
};

// The slot types of the last slot list the server received, as sent.
std::string LastSlotTypes(const sltest::NodeServer& server)
{
    const std::string body = sltest::HttpGet("http://" + server.Endpoint() + "/test/received");
    const std::string key = "\"slotTypes\":";
    const size_t at = body.rfind(key);
    return at == std::string::npos ? "" : body.substr(at + key.size(), body.find(']', at) + 1 - at - key.size());
}

Ref<qvl::IObject> ViewOf(vk::IViewTab* tab, int index)
{
    Ref<qvl::IObject> view;
    tab->GetView(index, view.OutParam());
    return view;
}

// The plug-in's station leads a room of its own in a tab whose one view is
// a real data view; a scripted client watches the room.
struct LeadingStation {
    PluginStation station;
    RealViews views{station};
    std::unique_ptr<sstest::Account> watcher;
    Ref<CPublications> published{new CPublications};
    Ref<CSlotListsHandled> slotLists{new CSlotListsHandled};
    Ref<viewtest::CTestLayer> layer;
    Ref<CDataView> view;
    Ref<vk::IViewTab7> tab;
    std::string roomId;

    ~LeadingStation()
    {
        if (watcher)
            watcher->client->RoomDataPublished(published.Get(), 0, false);
        if (station.session->Client())
            station.session->Client()->RoomSlotListChanged(slotLists.Get(), 0, false);
    }
    // "" once the room is led from the tab, else the step that failed;
    // the view takes the layers given before the tab enters the room.
    std::string Open(const std::vector<vk::IDataViewLayer*>& layers = {})
    {
        Ref<CSharedSession>& session = station.session;
        if (!station.Start("lead@example.com"))
            return "sign-in";
        session->Client()->RoomSlotListChanged(slotLists.Get(), 0, true);
        roomId = sstest::CreateFirstRoom(session->Client(), station.events.Get(), "Stone 12");
        watcher.reset(new sstest::Account(station.server.Endpoint(), "watcher@example.com"));
        if (roomId.empty() || !watcher->SignUpAndIn())
            return "room";
        watcher->client->RoomDataPublished(published.Get(), 0, true);
        Ref<qvl::ICollection> emails = MakeCollection();
        emails->Add(MakeString(watcher->email).Get());
        if (session->Client()->InviteUsersByEmail(roomId.c_str(), emails.Get()) != 0 ||
            !watcher->events->WaitFor("RoomAdded") || watcher->client->EnterRoom(roomId.c_str()) != 0)
            return "watcher";
        view = RealViews::ViewWithLayer(&layer);
        for (vk::IDataViewLayer* each : layers)
            view->AddLayer(each);
        tab = RealViews::AddTab(station.wiring, view.Get());
        if (session->EnterRoomInTab(roomId, tab.Get()) != 0)
            return "enter";
        const bool leads = RunUntil([&] {
            int role = -1;
            Ref<IRoomTabLink> link;
            session->Links()->FindLinkByObject(tab.Get(), link.OutParam());
            return link && link->GetStatus() == kLinkConnected && session->GetRoleOf(tab.Get(), &role) >= 0 &&
                   role == ROLE_MASTER;
        });
        return leads ? "" : "lead";
    }
};

// The test server runs and the views draw; each test opens the room itself,
// some with layers in the view beforehand.
class LeadingRoom : public ::testing::Test {
protected:
    void SetUp() override
    {
        SLTEST_START_SERVER(lead.station.server, "normal");
        if (!lead.views.Ok())
            GTEST_SKIP() << "stereo output plug-ins not built";
    }
    LeadingStation lead;
};

}  // namespace

TEST(ViewStations, TheMastersZoomAndPanAppearInTheFollowersDataViewAndOnlyTheMasters)
{
    PluginStation station;
    SLTEST_START_SERVER(station.server, "normal");
    RealViews views(station);
    if (!views.Ok())
        GTEST_SKIP() << "stereo output plug-ins not built";
    const sltest::NodeServer& server = station.server;
    Ref<CSharedSession>& session = station.session;
    ASSERT_TRUE(station.Start("follower@example.com"));
    sstest::Account master(server.Endpoint(), "master@example.com");
    sstest::Account listener(server.Endpoint(), "listener@example.com");
    ASSERT_TRUE(master.SignUpAndIn());
    ASSERT_TRUE(listener.SignUpAndIn());
    const std::string roomId = sstest::OpenSharedRoom(master, &listener);
    ASSERT_FALSE(roomId.empty());
    Ref<qvl::ICollection> emails = MakeCollection();
    emails->Add(MakeString("follower@example.com").Get());
    ASSERT_EQ(master.client->InviteUsersByEmail(roomId.c_str(), emails.Get()), 0);
    ASSERT_TRUE(station.events->WaitFor("RoomAdded"));

    // The following station enters the room in a tab whose one view is a
    // real data view; once the tab is laid out as the room says, the view
    // shows a layer of its own, in a window.
    Ref<CDataView> view(new CDataView());
    Ref<vk::IViewTab7> tab = RealViews::AddTab(station.wiring, view.Get());
    ASSERT_EQ(session->EnterRoomInTab(roomId, tab.Get()), 0);
    ASSERT_TRUE(RunUntil([&] { return sstest::ReceivedByServer(server, "request-room-slots-state") >= 1; }));
    Ref<viewtest::CTestLayer> layer = viewtest::MakeLayer("stone");
    ASSERT_EQ(view->AddLayer(layer->AsLayer()), 0);
    ASSERT_TRUE(RealViews::ShowTab(tab.Get(), view.Get()));
    ASSERT_TRUE(RunUntil([&] { return layer->renders > 0; }));
    const RealViews::Shown before = RealViews::ShownBy(ViewOf(tab.Get(), 0).Get());

    // The master zooms and pans its first view: the follower's view takes
    // the scale and the shift, and draws its layer again.
    const std::string zoomed = RealViews::StateText(2.5f, 12.0f, -7.0f);
    const RealViews::Shown wanted = RealViews::Decode(zoomed);
    ASSERT_EQ(wanted.scale, 2.5f);
    ASSERT_FALSE(wanted == before);
    Ref<shelltest::CEventLog> heard = viewtest::Listen(view.Get());
    const int renders = layer->renders;
    ASSERT_EQ(master.client->RoomPublish(roomId.c_str(), "0", zoomed.c_str()), 0);
    ASSERT_TRUE(RunUntil([&] { return RealViews::ShownBy(ViewOf(tab.Get(), 0).Get()) == wanted; }));
    EXPECT_EQ(heard->Count("ScaleChanged"), 1);
    EXPECT_EQ(heard->Count("CanvasShiftChanged"), 1);
    EXPECT_TRUE(RunUntil([&] { return layer->renders > renders; })) << "the view draws the new scale";

    // The same kind of state in the name of a listener of the room, as a
    // server could relay it (the test server refuses to), is not followed;
    // neither is the follower's own.
    const std::string other = RealViews::StateText(4.0f, -30.0f, 5.0f);
    Ref<qvl::IString> listenerId;
    listener.client->GetThisUserId(listenerId.OutParam());
    Ref<IRoomDataResponse> forged(
        new CRoomDataResponse(roomId.c_str(), TextOf(listenerId.Get()).c_str(), "0", other.c_str()));
    qvl::NotifyData relayed{nullptr, nullptr, nullptr, static_cast<CRoomDataResponse*>(forged.Get()), 0};
    session->ServerSlot_OnRoomDataPublished(relayed);
    EXPECT_EQ(RealViews::ShownBy(ViewOf(tab.Get(), 0).Get()), wanted);
    EXPECT_EQ(heard->Count("ScaleChanged"), 1);

    // A state of a view that the follower's tab does not have is not
    // applied; once the master's slots give the tab that view, the tab
    // laid out anew asks the room for its slots' states and shows it.
    qvltest::SetImport(session.Get(), "Logger", static_cast<qvl::ILogger*>(station.logger.Get()));
    station.logger->Clear();
    const int asked = sstest::ReceivedByServer(server, "request-room-slots-state");
    const std::string second = RealViews::StateText(1.5f, 3.0f, 4.0f);
    ASSERT_EQ(master.client->RoomPublish(roomId.c_str(), "1", second.c_str()), 0);
    ASSERT_TRUE(RunUntil([&] {
        return station.logger->Logged("CSharedSession::OnDataViewStateChangedFromServer|viewIndex > tab views count!");
    }));
    EXPECT_EQ(tab->GetViewsCount(), 1);
    ASSERT_EQ(ChangeSlots(master, roomId, {"tab", "0", "1"}, {"tab", "view", "view"}), 0);
    ASSERT_TRUE(RunUntil([&] { return sstest::ReceivedByServer(server, "request-room-slots-state") > asked; }));
    ASSERT_TRUE(RunUntil([&] { return tab->GetViewsCount() >= 2 && ViewOf(tab.Get(), 1); }));
    EXPECT_TRUE(RunUntil([&] { return RealViews::ShownBy(ViewOf(tab.Get(), 1).Get()) == RealViews::Decode(second); }))
        << RealViews::ShownBy(ViewOf(tab.Get(), 1).Get()).scale;
    // The follower never told the room its slots.
    EXPECT_EQ(sstest::ReceivedByServer(server, "change-slot-list-in-room"), 1);

    // A layer of data that is no file is never published: the follower's
    // own change of it is committed, though the follower does not lead.
    Ref<CPlainData> plain(new CPlainData);
    Ref<sstest::CCoopLayer> noFile(new sstest::CCoopLayer("no file", plain.Get()));
    ASSERT_EQ(view->AddLayer(noFile->AsLayer()), 0);
    const int publications = sstest::ReceivedByServer(server, "room-publish");
    const int moves = sstest::ReceivedByServer(server, "mouse-move");
    EXPECT_TRUE(noFile->Change("the follower's own"));
    // What the follower sends afterwards comes after anything it sent for
    // the change.
    ASSERT_EQ(session->Client()->MouseMove(roomId.c_str(), "0", 0.5f, 0.5f), 0);
    ASSERT_TRUE(RunUntil([&] { return sstest::ReceivedByServer(server, "mouse-move") == moves + 1; }));
    EXPECT_EQ(sstest::ReceivedByServer(server, "room-publish"), publications);
    ASSERT_EQ(view->RemoveLayer(noFile->AsLayer()), 0);
    toolstest::ToolsWiring::TabWidget(tab.Get())->hide();
}

TEST_F(LeadingRoom, AZoomAndAPanOnTheMastersDataViewReachTheRoom)
{
    ASSERT_EQ(lead.Open(), "");

    // A turn of the wheel and a drag on the view's widget, which a tool
    // lying on the view turns into a zoom and a pan.
    Ref<vk::IDataView2> view = qvl::QueryRef<vk::IDataView2>(ViewOf(lead.tab.Get(), 0).Get());
    ASSERT_TRUE(view);
    CDataViewWidget* widget = RealViews::ShowTab(lead.tab.Get(), lead.view.Get());
    ASSERT_TRUE(widget);
    const float shift[2] = {-20.0f, 9.0f};
    Ref<CZoomPanOverlay> tool(new CZoomPanOverlay(view.Get(), 3.0f, shift));
    ASSERT_EQ(lead.view->AddOverlay(tool.Get(), 0), 0);
    const size_t first = lead.published->Count();
    viewtest::SendWheel(widget, QPoint(60, 40), 120);
    QApplication::setStartDragDistance(10);
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    for (const QPoint to : {QPoint(24, 20), QPoint(40, 20), QPoint(50, 20)})
        viewtest::SendMove(widget, to, Qt::LeftButton);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, QPoint(50, 20));
    ASSERT_TRUE(RunUntil([&] { return lead.published->Count() >= first + 2; }));
    const std::vector<CPublications::Seen> seen = lead.published->Since(first);
    ASSERT_EQ(seen.size(), 2u);
    for (const CPublications::Seen& each : seen)
        EXPECT_EQ(each.slotId, "0");
    EXPECT_EQ(RealViews::Decode(seen[0].data).scale, 3.0f);
    const RealViews::Shown last = RealViews::Decode(seen[1].data);
    EXPECT_EQ(last.scale, 3.0f);
    EXPECT_EQ(last.shift[0], -20.0f);
    EXPECT_EQ(last.shift[1], 9.0f);
    // And the master's own view shows it.
    EXPECT_EQ(RealViews::ShownBy(view.Get()), last);
    lead.view->RemoveOverlay(tool.Get());
    toolstest::ToolsWiring::TabWidget(lead.tab.Get())->hide();
}

TEST_F(LeadingRoom, TheMastersStationTellsTheRoomItsTabsMakeUpAndItsStatesAgain)
{
    ASSERT_EQ(lead.Open(), "");
    ICooperativeClient* watcher = lead.watcher->client.Get();
    Ref<vk::IDataView2> first = qvl::QueryRef<vk::IDataView2>(ViewOf(lead.tab.Get(), 0).Get());
    ASSERT_EQ(first->SetScale(2.0f), 0);

    // Each view that comes or goes sends the whole list (one taken from the
    // middle leaves its index free); after each list the room gets the
    // master's states of every slot again, the zoomed view's among them.
    vk::IViewTab7* tab = lead.tab.Get();
    const Ref<CDataView> placed(new CDataView());
    const std::pair<const char*, std::function<int()>> changes[] = {
        {"views laid out", [tab] { return tab->SetViewLayoutType(2); }},
        {"the last view removed", [tab] { return tab->RemoveLastView(); }},
        {"the second view removed", [tab] { return tab->RemoveView(1); }},
        {"a view placed", [tab, &placed] { return tab->PlaceView(static_cast<vk::IInternalDataView*>(placed.Get())); }},
    };
    Ref<shelltest::CEventLog> madeUp(new shelltest::CEventLog);
    vk::IViewTabsArea* area = static_cast<vk::IViewTabsArea8*>(lead.station.wiring.area.Get());
    area->ViewAdded(madeUp.Get(), 0, true);
    area->ViewRemoved(madeUp.Get(), 0, true);
    for (const auto& [change, make] : changes) {
        SCOPED_TRACE(change);
        const size_t before = lead.published->Count();
        const size_t eventsBefore = madeUp->events.size();
        ASSERT_EQ(make(), 0);
        ASSERT_GT(madeUp->events.size(), eventsBefore);
        // The views where they stand now, and the types sent for them.
        std::vector<std::string> ids = {"tab"};
        std::string types = R"(["tab")";
        for (int index = 0; index < tab->GetViewsCount(); ++index)
            if (qvl::QueryRef<vk::IDataView2>(ViewOf(tab, index).Get())) {
                ids.push_back(std::to_string(index));
                types += R"(,"view")";
            }
        types += "]";
        ASSERT_TRUE(RunUntil([&] { return SlotsOf(watcher, lead.roomId) == ids; }))
            << ::testing::PrintToString(SlotsOf(watcher, lead.roomId));
        EXPECT_EQ(sstest::ReceivedByServer(lead.station.server, "change-slot-list-in-room"),
                  static_cast<int>(madeUp->events.size()));
        EXPECT_EQ(LastSlotTypes(lead.station.server), types);
        std::string view0;
        EXPECT_TRUE(RunUntil([&] {
            std::set<std::string> seen;
            for (const CPublications::Seen& each : lead.published->Since(before)) {
                seen.insert(each.slotId);
                if (each.slotId == "0")
                    view0 = each.data;
            }
            const std::set<std::string> wanted(ids.begin(), ids.end());
            return std::includes(seen.begin(), seen.end(), wanted.begin(), wanted.end());
        }));
        ASSERT_FALSE(view0.empty());
        EXPECT_EQ(RealViews::Decode(view0).scale, 2.0f);
    }
    area->ViewAdded(madeUp.Get(), 0, false);
    area->ViewRemoved(madeUp.Get(), 0, false);
}

TEST_F(LeadingRoom, ALayersStateGoesToTheRoomWithItsFileOnlyWhenItShowsAFileWithContent)
{
    // A layer of data that is no file, in the view before the tab enters the
    // room; a layer of a file that the master adds afterwards, which puts
    // the file into the room.
    Ref<CPlainData> plain(new CPlainData);
    Ref<CCoopLayer> noFile(new CCoopLayer("no file", plain.Get()));
    ASSERT_EQ(lead.Open({noFile.Get()}), "");
    const std::string folder = lead.station.scratch.String() + "/stones";
    QDir().mkpath(QString::fromStdString(folder));
    const std::string path = folder + "/facet.jpg";
    std::ofstream(path, std::ios::binary) << std::string(4000, 'f');
    Ref<sstest::CLoadedItem> item(new sstest::CLoadedItem({path}));
    Ref<CCoopLayer> file(new CCoopLayer("file", static_cast<vk::IFileData1*>(item.Get())));
    ASSERT_EQ(lead.view->AddLayer(file.Get()), 0);
    ASSERT_TRUE(RunUntil([&] {
        const std::vector<std::string> ids = SlotsOf(lead.watcher->client.Get(), lead.roomId);
        return std::find(ids.begin(), ids.end(), "0_2") != ids.end();
    }));

    struct Case {
        const char* what;
        CCoopLayer* layer;
        size_t fileSize;  // the file's content before the change
        bool committed;
        const char* published;  // "filePath" and "fileSize" as sent, or null
        bool checkLine;         // a dropped change prints the check that dropped it
    };
    const Case cases[] = {
        {"a layer of no file: committed, not published", noFile.Get(), 4000, true, nullptr, false},
        {"a layer of a file: published with its name and size", file.Get(), 4000, true,
         R"("filePath":"facet.jpg","fileSize":4000)", false},
        {"a layer of an empty file: dropped", file.Get(), 0, false, nullptr, true},
    };
    const size_t before = lead.published->Count();
    int serial = 0;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(each.fileSize, 'f');
        const std::string text = "state " + std::to_string(++serial);
        testing::internal::CaptureStdout();
        EXPECT_EQ(each.layer->Change(text), each.committed);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed.find("QVL_ASSERT_AND_RETURN_IF") != std::string::npos, each.checkLine) << printed;
        if (each.published == nullptr)
            continue;
        ASSERT_TRUE(RunUntil([&] {
            for (const CPublications::Seen& seen : lead.published->Since(before))
                if (seen.slotId == "0_2" && seen.data == text)
                    return true;
            return false;
        }));
        const std::string body = sltest::HttpGet("http://" + lead.station.server.Endpoint() + "/test/received");
        EXPECT_NE(body.find(each.published), std::string::npos);
    }
    // Nothing else of these layers went to the room: once a change of the
    // file with content again has arrived (in the order sent), only the
    // file's publications are there.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(10, 'f');
    ASSERT_TRUE(file->Change("again"));
    ASSERT_TRUE(RunUntil([&] {
        const std::vector<CPublications::Seen> seen = lead.published->Since(before);
        return std::any_of(seen.begin(), seen.end(), [](const auto& one) { return one.data == "again"; });
    }));
    std::vector<std::string> layerStates;
    for (const CPublications::Seen& seen : lead.published->Since(before))
        if (seen.data.rfind("state ", 0) == 0 || seen.data == "again")
            layerStates.push_back(seen.slotId + " " + seen.data);
    EXPECT_EQ(layerStates, (std::vector<std::string>{"0_2 state 2", "0_2 again"}));
}

TEST_F(LeadingRoom, AStationThatLeadsAgainTellsTheRoomItsSlotsThoughItToldThemBefore)
{
    ASSERT_EQ(lead.Open(), "");
    ICooperativeClient* watcher = lead.watcher->client.Get();
    Ref<CSharedSession>& session = lead.station.session;
    // A tab without a room counts as led too: the tab must still be in the
    // room.
    auto leads = [&] {
        int role = -1;
        Ref<IRoomTabLink> link;
        session->Links()->FindLinkByObject(lead.tab.Get(), link.OutParam());
        return link && link->GetStatus() == kLinkConnected && session->GetRoleOf(lead.tab.Get(), &role) >= 0 &&
               role == ROLE_MASTER;
    };
    // This station's tab follows the room's slot lists on the GUI thread
    // for as long as it follows the room; each role changes only once the
    // station has handled all it was told, its own lists among them (every
    // member hears of every list the server took).
    auto settled = [&] {
        return lead.slotLists->AllHandled() &&
               lead.slotLists->Raised() == sstest::ReceivedByServer(lead.station.server, "change-slot-list-in-room");
    };
    ASSERT_EQ(lead.tab->SetViewLayoutType(2), 0);
    ASSERT_TRUE(RunUntil([&] { return SlotsOf(watcher, lead.roomId).size() == 1u + lead.tab->GetViewsCount(); }));
    ASSERT_TRUE(RunUntil(settled));

    // The watcher leads for a while, with slots of its own.
    ASSERT_EQ(watcher->ChangeUserRole(lead.roomId.c_str(), kRoleMaster), 0);
    ASSERT_TRUE(RunUntil([&] { return !leads(); }));
    ASSERT_EQ(ChangeSlots(*lead.watcher, lead.roomId, {"tab"}, {"tab"}), 0);
    ASSERT_TRUE(RunUntil([&] {
        return SlotsOf(session->Client(), lead.roomId) == std::vector<std::string>{"tab"} &&
               sstest::ReceivedByServer(lead.station.server, "request-room-slots-state") >= 1 && settled();
    }));
    // Layers of no room file, which have no slots, go into the first view.
    Ref<viewtest::CTestLayer> a = viewtest::MakeLayer("a"), b = viewtest::MakeLayer("b");
    ASSERT_EQ(lead.view->AddLayer(a->AsLayer()), 0);
    ASSERT_EQ(lead.view->AddLayer(b->AsLayer()), 0);

    // This station leads again: a change of its tab that leaves its slots
    // as it told them before still tells the room, which has others now.
    ASSERT_EQ(session->Client()->ChangeUserRole(lead.roomId.c_str(), kRoleMaster), 0);
    ASSERT_TRUE(RunUntil(leads));
    const int lists = sstest::ReceivedByServer(lead.station.server, "change-slot-list-in-room");
    ASSERT_EQ(lead.view->MoveLayerUp(a->AsLayer()), 0);
    std::vector<std::string> ids = {"tab"};
    for (int index = 0; index < lead.tab->GetViewsCount(); ++index)
        ids.push_back(std::to_string(index));
    EXPECT_TRUE(RunUntil([&] { return SlotsOf(watcher, lead.roomId) == ids; }))
        << ::testing::PrintToString(SlotsOf(watcher, lead.roomId));
    EXPECT_EQ(sstest::ReceivedByServer(lead.station.server, "change-slot-list-in-room"), lists + 1);

    // Every later move or removal of a layer of the led view tells the room
    // the whole list again, though it names the same slots.
    ASSERT_EQ(lead.view->MoveLayerDown(a->AsLayer()), 0);
    ASSERT_EQ(lead.view->RemoveLayer(b->AsLayer()), 0);
    EXPECT_TRUE(RunUntil([&] {
        return sstest::ReceivedByServer(lead.station.server, "change-slot-list-in-room") == lists + 3;
    })) << sstest::ReceivedByServer(lead.station.server, "change-slot-list-in-room") - lists;
    EXPECT_EQ(SlotsOf(watcher, lead.roomId), ids);
}
