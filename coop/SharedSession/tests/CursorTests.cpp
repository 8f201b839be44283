// Remote cursors between two stations against the socket.io test server: a
// listener's pointer over its view is sent by its overlay, reaches the
// master's overlay of the same view on the GUI thread, and is drawn there in
// the listener's colour with its name.
#include "SlotScripts.h"
#include "StationRig.h"

#include "CooperativeOverlay.h"
#include "CursorRouter.h"
#include "MouseCursorManager.h"

#include "ViewInput.h"

#include <vk/stereo/IStereoOut.h>

#include <gtest/gtest.h>

#include <QThread>

#include <thread>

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

}  // namespace

TEST(RemoteCursors, AListenersPointerIsDrawnOnTheMastersViewInTheListenersColour)
{
    RoomOfTwo room;
    SLTEST_START_SERVER(room.server, "normal");
    ASSERT_EQ(room.Open(), "");
    Station& master = *room.master;
    Station& guest = *room.guest;
    const sltest::NodeServer& server = room.server;

    CCursorRouter masterCursors(master.client.Get(), master.links.Get());
    CCursorRouter guestCursors(guest.client.Get(), guest.links.Get());
    masterCursors.SetMouseCursorsSize(8);
    ASSERT_EQ(masterCursors.AttachOverlays(static_cast<vk::IViewTab*>(master.tab.Get())), 0);
    ASSERT_EQ(guestCursors.AttachOverlays(static_cast<vk::IViewTab*>(guest.tab.Get())), 0);
    // A second attachment gives no view a second overlay.
    ASSERT_EQ(masterCursors.AttachOverlays(static_cast<vk::IViewTab*>(master.tab.Get())), 0);
    for (int view : {0, 1}) {
        Ref<qvl::ICollection> overlays;
        qvl::QueryRef<vk::IDataView8>(master.View(view))->GetOverlays(overlays.OutParam());
        EXPECT_EQ(overlays->GetCount(), 1) << view;
    }
    QObject::connect(&masterCursors, &CCursorRouter::routed,
                     [&] { EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread()); });
    int routed = 0;
    QObject::connect(&masterCursors, &CCursorRouter::routed, [&] { ++routed; });

    // Before the master published the room's slots, a pointer is sent to
    // nobody, and is not kept for later.
    Ref<CPassContext> context(new CPassContext);
    toolstest::CViewInput move(guest.View(1), 3, 0, 10, 20);
    auto* guestOverlay = static_cast<CCooperativeOverlay*>(OverlayOf(guest, 1).Get());
    ASSERT_EQ(qvl::QueryRef<vk::IOverlay>(guestOverlay)->OnMouseEvent(move.Mouse(), context.Get()), 0);
    EXPECT_EQ(guestOverlay->SendCursor(), 0);
    ASSERT_EQ(ChangeSlots(master, room.roomId, {"tab", "0", "1"}, {"tab", "view", "view"}), 0);
    ASSERT_TRUE(RunUntil([&] { return SlotsOf(guest.client.Get(), room.roomId).size() == 3; }));
    EXPECT_EQ(guestOverlay->SendCursor(), 0);
    EXPECT_EQ(ReceivedByServer(server, "mouse-move"), 0);

    // The guest moves its pointer over its second view: its overlay sends the
    // canvas point once, however often the timer ticks.
    ASSERT_EQ(qvl::QueryRef<vk::IOverlay>(guestOverlay)->OnMouseEvent(move.Mouse(), context.Get()), 0);
    // The slot gains its first cursor and the cursor moves: both reach the
    // overlay.
    ASSERT_TRUE(RunUntil([&] { return routed >= 1; }));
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

TEST(RemoteCursors, RecordsAreRoutedOnlyToAConnectedViewAndOnlyOnTheGuiThread)
{
    tabstest::TabsWiring wiring;
    Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    Station station("127.0.0.1:1", "a@example.com");
    Ref<CRoomTabLink> link =
        LinkTab(station.links.Get(), station.client.Get(), "Room7", static_cast<vk::IViewTab*>(station.tab.Get()), 1);
    link->SetStatus(kLinkConnected);
    CCursorRouter cursors(station.client.Get(), station.links.Get());
    ASSERT_EQ(cursors.AttachOverlays(static_cast<vk::IViewTab*>(station.tab.Get())), 0);

    const struct {
        const char* room;
        const char* slot;
        int result;
    } cases[] = {
        {"Room7", "1", 0},   {"Room7", "0", 0}, {"room7", "1", 1},  {"Other", "1", 1},
        {"Room7", "0_1", 1}, {"Room7", "2", 1}, {"Room7", "-1", 1}, {"Room7", "x", 1},
    };
    for (const auto& c : cases) {
        Ref<ICoopMouseMove> move(new CMouseMove(1.0f, 2.0f, "u1", c.room, c.slot));
        EXPECT_EQ(cursors.Route(move.Get()), c.result) << c.room << " " << c.slot;
    }
    link->SetStatus(kLinkConnecting);
    Ref<ICoopMouseMove> early(new CMouseMove(1.0f, 2.0f, "u1", "Room7", "1"));
    EXPECT_EQ(cursors.Route(early.Get()), 1);

    // The overlay refuses a record handed to it off the GUI thread.
    Ref<ICooperativeOverlay1> overlay = OverlayOf(station, 0);
    int offThread = 0;
    std::thread([&] { offThread = overlay->UpdateRemoteCursor(early.Get()); }).join();
    EXPECT_EQ(offThread, -7);

    // A new cursor size reaches every overlay; the same size raises nothing.
    cursors.SetMouseCursorsSize(12);
    ASSERT_EQ(cursors.ApplyMouseCursorsSize(static_cast<vk::IViewTab*>(station.tab.Get())), 0);
    EXPECT_EQ(static_cast<CCooperativeOverlay*>(OverlayOf(station, 1).Get())->MouseCursorsSize(), 12u);
}
