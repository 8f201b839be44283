// Remote cursors between two stations against the socket.io test server: a
// listener's pointer over its view is sent by its overlay and drawn on the
// master's overlay of the same view in the listener's colour with its name;
// the plug-in brings each cursor record of its client to the overlay of the
// view it names, on the GUI thread.
#include "SlotScripts.h"
#include "StationRig.h"

#include "CooperativeOverlay.h"
#include "CooperativeClient.h"
#include "MouseCursorManager.h"
#include "PluginWiring.h"
#include "SharedSession.h"

#include "ToolsWiring.h"
#include "ViewInput.h"

#include <vk/stereo/IStereoOut.h>

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

using namespace coop;
using namespace sstest;
using qvl::Ref;

namespace {

// A pass of a view: scale 2, and canvas coordinates that are the screen ones
// moved by (100, 50).
class CPassContext : public vk::IContext, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CPassContext)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IContext>(vk::IContext::IID(), this),
                                    qvl::QueryPart<vk::IContext>(qvl::IObject::IID(), this)});
    }
    int GetPassKind(int* out) override
    {
        *out = vk::PASS_MONO_LEFT;
        return 0;
    }
    int GetFrame(int* out) override
    {
        *out = 0;
        return 0;
    }
    int GetViewport(vk::RectF* out) override
    {
        *out = vk::RectF{0, 0, 800, 600};
        return 0;
    }
    int GetVisibleCanvasRect(vk::RectF* out) override { return GetViewport(out); }
    int GetScale(float* out) override
    {
        *out = 2.0f;
        return 0;
    }
    int GetCanvasShift(float out[2]) override
    {
        out[0] = 100;
        out[1] = 50;
        return 0;
    }
    int ScreenToCanvas(vk::PointF point, float out[2]) override
    {
        out[0] = point.x + 100;
        out[1] = point.y + 50;
        return 0;
    }
    int CanvasToScreen(vk::PointF point, float out[2]) override
    {
        out[0] = point.x - 100;
        out[1] = point.y - 50;
        return 0;
    }
};

// Records what a pass is asked to draw.
class CDrawnCursors : public stereoout::IBasic2DRenderer {
public:
    TOOLSTEST_LENT_OBJECT()
    int SetColor4f(float, float, float, float) override { return 0; }
    int SetColor3f(float r, float g, float b) override
    {
        colours.push_back({r, g, b});
        return 0;
    }
    int Reserved() override { return -2; }
    int FillRect(float x, float y, float w, float h) override
    {
        squares.push_back({x, y, w, h});
        return 0;
    }
    int DrawRect(float, float, float, float) override { return 0; }
    int DrawLines(const float*, unsigned) override { return 0; }
    int DrawText(float, float, const char* text) override
    {
        names.emplace_back(text);
        return 0;
    }
    int DrawCircle(float, float, float) override { return 0; }

    std::vector<std::vector<float>> colours;
    std::vector<std::vector<float>> squares;
    std::vector<std::string> names;
};

Ref<ICooperativeOverlay1> OverlayOf(Station& station, int view)
{
    Ref<qvl::ICollection> overlays;
    Ref<vk::IDataView8> dataView = qvl::QueryRef<vk::IDataView8>(station.View(view));
    dataView->GetOverlays(overlays.OutParam());
    Ref<ICooperativeOverlay1> found;
    for (int i = 0; i < overlays->GetCount() && !found; ++i)
        found = overlays->GetItemRef<ICooperativeOverlay1>(i);
    return found;
}

// How many cursors the client holds in the room's slot.
int CursorsOf(ICooperativeClient* client, const std::string& roomId, const char* slot)
{
    Ref<ICoopMouseList> cursors;
    if (client->GetCursorsInSlot(roomId.c_str(), slot, cursors.OutParam()) < 0 || !cursors)
        return -1;
    return cursors->GetCount();
}

// Gives each view of the station's tab an overlay of the cursor size, with
// the view's index as its slot, as the plug-in does.
void AttachOverlays(Station& station, unsigned size)
{
    for (int view : {0, 1}) {
        Ref<CCooperativeOverlay> overlay(new CCooperativeOverlay(std::to_string(view),
                                                                 static_cast<vk::IViewTab*>(station.tab.Get()),
                                                                 station.links.Get(), station.client.Get()));
        overlay->SetCursorSize(size);
        ASSERT_EQ(qvl::QueryRef<vk::IDataView8>(station.View(view))
                      ->AddOverlay(static_cast<vk::IOverlay*>(overlay.Get()), -200),
                  0);
    }
}

// Counts "Updated" of an overlay and those that came off the GUI thread.
class CUpdates : public qvl::INotifiable3, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CUpdates)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::INotifiable3>(qvl::INotifiable3::IID(), this),
                                    qvl::QueryPart<qvl::INotifiable3>(qvl::IObject::IID(), this)});
    }
    int Notify(qvl::IObject*, const char*, const char*, qvl::IObject*, uintptr_t) override
    {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            ++offGuiThread;
        ++count;
        return 0;
    }
    std::atomic<int> count{0};
    std::atomic<int> offGuiThread{0};
};

// Watches "Updated" of the cooperative overlay of each view of the tab.
std::vector<Ref<CUpdates>> WatchOverlays(vk::IViewTab* tab)
{
    std::vector<Ref<CUpdates>> watched;
    for (int view = 0; view < tab->GetViewsCount(); ++view) {
        Ref<qvl::ICollection> overlays;
        toolstest::ToolsWiring::View(tab, view)->GetOverlays(overlays.OutParam());
        Ref<vk::IOverlay> overlay;
        for (int i = 0; overlays && i < overlays->GetCount() && !overlay; ++i)
            if (overlays->GetItemRef<ICooperativeOverlay>(i))
                overlay = overlays->GetItemRef<vk::IOverlay>(i);
        watched.emplace_back(new CUpdates);
        EXPECT_TRUE(overlay) << view;
        if (overlay)
            overlay->Updated(watched.back().Get(), 0, true);
    }
    return watched;
}

}  // namespace

TEST(RemoteCursors, AListenersPointerIsDrawnOnTheMastersViewInTheListenersColour)
{
    RoomOfTwo room;
    SLTEST_START_SERVER(room.server, "normal");
    ASSERT_EQ(room.Open(), "");
    Station& master = *room.master;
    Station& guest = *room.guest;
    const sltest::NodeServer& server = room.server;

    AttachOverlays(master, 8);
    AttachOverlays(guest, 4);

    // Before the master published the room's slots, a pointer is sent to
    // nobody, and is not kept for later.
    Ref<CPassContext> context(new CPassContext);
    toolstest::CViewInput move(guest.View(1), 3, 0, 10, 20);
    auto* guestOverlay = static_cast<CCooperativeOverlay*>(OverlayOf(guest, 1).Get());
    // Qt casts the overlay to its faces by their own names.
    EXPECT_EQ(guestOverlay->qt_metacast("ICooperativeOverlay1"),
              static_cast<void*>(static_cast<ICooperativeOverlay1*>(guestOverlay)));
    EXPECT_EQ(guestOverlay->qt_metacast("IOverlay"), static_cast<void*>(static_cast<vk::IOverlay*>(guestOverlay)));
    ASSERT_EQ(qvl::QueryRef<vk::IOverlay>(guestOverlay)->OnMouseEvent(move.Mouse(), context.Get()), 0);
    EXPECT_EQ(guestOverlay->SendCursor(), 0);
    ASSERT_EQ(ChangeSlots(master, room.roomId, {"tab", "0", "1"}, {"tab", "view", "view"}), 0);
    ASSERT_TRUE(RunUntil([&] { return SlotsOf(guest.client.Get(), room.roomId).size() == 3; }));
    EXPECT_EQ(guestOverlay->SendCursor(), 0);
    EXPECT_EQ(ReceivedByServer(server, "mouse-move"), 0);

    // The guest moves its pointer over its second view: its overlay sends the
    // canvas point once, however often the timer ticks.
    ASSERT_EQ(qvl::QueryRef<vk::IOverlay>(guestOverlay)->OnMouseEvent(move.Mouse(), context.Get()), 0);
    // The master's station holds the guest's cursor in the view's slot.
    ASSERT_TRUE(RunUntil([&] { return CursorsOf(master.client.Get(), room.roomId, "1") == 1; }));
    EXPECT_EQ(guestOverlay->SendCursor(), 0);
    EXPECT_EQ(guestOverlay->SendCursor(), 0);
    EXPECT_EQ(ReceivedByServer(server, "mouse-move"), 1);

    CDrawnCursors drawn;
    Ref<vk::IOverlay> masterOverlay = qvl::QueryRef<vk::IOverlay>(OverlayOf(master, 1).Get());
    ASSERT_EQ(masterOverlay->Draw(&drawn, context.Get()), 0);
    ASSERT_EQ(drawn.squares.size(), 1u);
    // Side 8 screen pixels at scale 2: 4 canvas units around (110, 70).
    EXPECT_EQ(drawn.squares[0], (std::vector<float>{108, 68, 4, 4}));
    EXPECT_EQ(drawn.names, std::vector<std::string>{"guest@example.com"});
    EXPECT_EQ(drawn.colours, (std::vector<std::vector<float>>{{9 / 255.0f, 9 / 255.0f, 9 / 255.0f}}));
    CDrawnCursors otherView;
    qvl::QueryRef<vk::IOverlay>(OverlayOf(master, 0).Get())->Draw(&otherView, context.Get());
    EXPECT_TRUE(otherView.squares.empty());

    // Once the pointer leaves the view, the canvas point of the screen point
    // (-1000000, -1000000) is sent, far outside every member's view.
    toolstest::CViewInput leave(guest.View(1), 10, 0, 10, 20);
    qvl::QueryRef<vk::IOverlay>(OverlayOf(guest, 1).Get())->OnMouseEvent(leave.Mouse(), context.Get());
    ASSERT_TRUE(RunUntil([&] {
        CDrawnCursors far;
        masterOverlay->Draw(&far, context.Get());
        return far.squares.size() == 1 && far.squares[0][0] < -999000.0f;
    }));
    CDrawnCursors far;
    masterOverlay->Draw(&far, context.Get());
    EXPECT_EQ(far.squares[0], (std::vector<float>{-1000000 + 100 - 2, -1000000 + 50 - 2, 4, 4}));
    EXPECT_EQ(ReceivedByServer(server, "mouse-move"), 2);
}

// The plug-in's client raises cursor records on its network thread; each
// reaches the overlay of the view it names in a tab connected to its room,
// on the GUI thread, and any other record is dropped.
TEST(RemoteCursors, ThePluginBringsARecordOnlyToTheViewItNamesInAConnectedTab)
{
    toolstest::ToolsWiring wiring;
    Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    Ref<CSharedSession> session = WiredPlugin(wiring.Application(), "127.0.0.1:1");
    ASSERT_TRUE(session);
    session->SetRoomLinkQuestion([](const std::string&) { return false; });
    Ref<vk::IViewTab7> tab = wiring.AddTab(2);
    // The second tab's room only tells when the records before it were handled.
    Ref<vk::IViewTab7> marker = wiring.AddTab(1);
    ASSERT_EQ(session->Initialize(), 0);
    // The process's plug-in object starts over for the next test.
    struct Stop {
        CSharedSession* session;
        ~Stop()
        {
            session->Uninitialize();
            session->ReleaseImports();
        }
    } stop{session.Get()};
    ASSERT_TRUE(session->Client());
    Ref<CRoomTabLink> link = LinkTab(session->Links(), session->Client(), "Room7", tab.Get(), kLinkConnected);
    LinkTab(session->Links(), session->Client(), "Room8", marker.Get(), kLinkConnected);
    const std::vector<Ref<CUpdates>> updates = WatchOverlays(tab.Get());
    const std::vector<Ref<CUpdates>> marked = WatchOverlays(marker.Get());
    const int views = tab->GetViewsCount();
    ASSERT_GE(views, 2);
    ASSERT_EQ(updates.size(), static_cast<size_t>(views));
    ASSERT_GE(marked.size(), 1u);
    const std::string pastTheViews = std::to_string(views);
    auto* client = static_cast<CooperativeServer*>(session->Client());

    // Raises the record as the client's network thread does, then the marker,
    // and waits until the marker's overlay had it.
    auto raise = [&](const char* room, const std::string& slot, bool slotEvent) {
        const int before = marked[0]->count;
        std::thread([&] {
            Ref<CMouseMove> move(new CMouseMove(1.0f, 2.0f, "u1", room, slot.c_str()));
            Ref<CMouseMove> mark(new CMouseMove(1.0f, 2.0f, "u2", "Room8", "0"));
            if (slotEvent)
                client->FireCursorsChangedInSlot(static_cast<ICoopMouseMove*>(move.Get()));
            else
                client->FireMouseMoved(static_cast<ICoopMouseMove*>(move.Get()));
            client->FireMouseMoved(static_cast<ICoopMouseMove*>(mark.Get()));
        }).join();
        return RunUntil([&] { return marked[0]->count > before; });
    };
    const struct {
        const char* room;
        std::string slot;
        bool slotEvent;
        int view;
    } cases[] = {
        {"Room7", "1", false, 1},           {"Room7", "0", true, 0},
        {"Room7", "0", false, 0},           {"room7", "1", false, -1},
        {"Other", "1", true, -1},           {"Room7", "0_1", true, -1},
        {"Room7", pastTheViews, false, -1}, {"Room7", "-1", false, -1},
        {"Room7", "x", false, -1},          {"Room7", "", true, -1},
    };
    for (const auto& c : cases) {
        std::vector<int> before;
        for (const Ref<CUpdates>& watched : updates)
            before.push_back(watched->count);
        ASSERT_TRUE(raise(c.room, c.slot, c.slotEvent)) << c.room << " " << c.slot;
        for (int view = 0; view < views; ++view)
            EXPECT_EQ(updates[view]->count - before[view], view == c.view ? 1 : 0)
                << c.room << " " << c.slot << " view " << view;
    }
    // A room whose tab is still being connected gets no cursors.
    link->SetStatus(kLinkConnecting);
    const int early = updates[1]->count;
    ASSERT_TRUE(raise("Room7", "1", false));
    EXPECT_EQ(updates[1]->count, early);
    for (const Ref<CUpdates>& watched : updates)
        EXPECT_EQ(watched->offGuiThread, 0);
    EXPECT_EQ(marked[0]->offGuiThread, 0);
}
