/*
 * Carries pointer positions both ways between one view and the room its tab follows. Outgoing, a
 * mouse event only stores the newest canvas position, and a 100 ms timer takes it from there and
 * hands it to the client. Incoming, each draw asks the client for the cursors in this view's slot
 * and paints them. Both ways first pass through ConnectedLink, which turns the weak references
 * into strong ones and gives nothing unless the tab has a connected link and the client is
 * connected. The stored position is the state shared between mouse events and timer, guarded by
 * its own mutex.
 */
#include "CooperativeOverlay.h"

#include "CoopShared.h"
#include "RoomTabLink.h"

#include <qvl/Result.h>

#include <vk/stereo/IStereoOut.h>

namespace coop {

namespace {

// The pointer left the view: a point far outside every member's view.
constexpr int kEventLeave = 10;
constexpr float kFarAway = -1000000.0f;

}  // namespace

// The timer runs for the overlay's whole life, whether or not the tab follows a room; a tick with
// no stored position does nothing.
CCooperativeOverlay::CCooperativeOverlay(std::string slotId, qvl::IObject* tab, IOpenedRooms* links,
                                         ICooperativeClient* client)
    : m_slotId(std::move(slotId)), m_tab(qvl::QueryRef<qvl::IObject>(tab).Get()), m_links(links), m_client(client)
{
    connect(&m_sendTimer, &QTimer::timeout, this, &CCooperativeOverlay::onMouseSendTimer);
    m_sendTimer.start(100);
}

CCooperativeOverlay::~CCooperativeOverlay() { m_sendTimer.stop(); }

// The two overlay versions share one pointer because 1.1 extends 1.0. The object interfaces are
// reachable through two bases, so they are always answered through the vk::IOverlay one: a request
// for the same interface must give the same address, or comparing objects by pointer would fail.
int CCooperativeOverlay::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<ICooperativeOverlay1>(ICooperativeOverlay1::IID(), this),
                                qvl::QueryPart<ICooperativeOverlay1>(ICooperativeOverlay::IID(), this),
                                qvl::QueryPart<vk::IOverlay>(vk::IOverlay::IID(), this),
                                qvl::QueryPart<vk::IOverlay>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::IOverlay>(qvl::IObjectBase::IID(), this)});
}

void CCooperativeOverlay::RaiseUpdated()
{
    m_events.Fire(vk::IOverlay::IID(), "Updated", static_cast<vk::IOverlay*>(this), nullptr);
}

int CCooperativeOverlay::Update()
{
    RaiseUpdated();
    return 0;
}

int CCooperativeOverlay::SetCursorSize(unsigned size)
{
    if (size == m_cursorSize)
        return 0;
    // The size is stored before the event is raised, so a redraw made in response already uses it.
    m_cursorSize = size;
    RaiseUpdated();
    return 0;
}

// A non-null result means that *client is set and connected. With a null result *client may be
// null or set, so callers must test the link and not the client.
qvl::Ref<IRoomTabLink> CCooperativeOverlay::ConnectedLink(qvl::Ref<ICooperativeClient>* client) const
{
    const qvl::Ref<qvl::IObject> tab = m_tab.Lock();
    const qvl::Ref<IOpenedRooms> links = m_links.Lock();
    *client = m_client.Lock();
    qvl::Ref<IRoomTabLink> link;
    if (!tab || !links || !*client || !(*client)->IsConnected())
        return link;
    links->FindLinkByObject(tab.Get(), link.OutParam());
    if (!link || link->GetStatus() != kLinkConnected)
        return {};
    return link;
}

int CCooperativeOverlay::OnMouseEvent(vk::IMouseEvent* event, vk::IContext* context)
{
    QVL_CHECK_PRECOND(event != nullptr && context != nullptr);
    int x = 0, y = 0, kind = 0;
    event->GetPosition(&x, &y);
    event->GetEventKind(&kind);
    vk::PointF screen{static_cast<float>(x), static_cast<float>(y)};
    // A pointer that left the view is sent far outside every member's view.
    if (kind == kEventLeave)
        screen = vk::PointF{kFarAway, kFarAway};
    // The far point passes through the same conversion as a real one, so what is stored for a
    // departed pointer depends on the view's transformation and is not exactly the constant.
    float canvas[2] = {screen.x, screen.y};
    context->ScreenToCanvas(screen, canvas);
    std::lock_guard<std::mutex> guard(m_positionLock);
    // Overwrites a position not yet sent: of ten moves between two ticks only the last goes out.
    // No client call is made here, so handling the event does not wait for one.
    m_latestPosition = std::make_pair(canvas[0], canvas[1]);
    return 0;
}

void CCooperativeOverlay::onMouseSendTimer()
{
    // A failed send keeps the position for the next tick.
    QVL_ASSERT_AND_RETURN_IF_FAILED(SendCursor());
}

int CCooperativeOverlay::SendCursor()
{
    // Copied under the lock and sent without it, so a mouse event never waits for the client calls
    // of a send.
    std::optional<std::pair<float, float>> position;
    {
        std::lock_guard<std::mutex> guard(m_positionLock);
        position = m_latestPosition;
    }
    if (!position)
        return 0;
    const int result = SendPosition(position->first, position->second);
    if (result >= 0) {
        std::lock_guard<std::mutex> guard(m_positionLock);
        // The position is cleared only if it is still the one just sent. If (10, 20) was copied
        // and (11, 20) arrived during the send, the two differ and the newer one stays for the
        // next tick.
        if (m_latestPosition == position)
            m_latestPosition.reset();
    }
    return result;
}

int CCooperativeOverlay::SendPosition(float x, float y)
{
    qvl::Ref<ICooperativeClient> client;
    const qvl::Ref<IRoomTabLink> link = ConnectedLink(&client);
    // Returning 0 counts as done for SendCursor, which then drops the position, so no old move
    // goes out when a room is joined later.
    if (!link)
        return 0;
    const std::string roomId = RoomIdOf(link.Get());
    qvl::Ref<IRoomList> rooms;
    // The one failure below that is passed on, and so the one that keeps the position for another
    // try; all other exits return 0.
    QVL_FORWARD_FAILURE(client->GetRoomList(rooms.OutParam()));
    qvl::Ref<IRoom> room;
    qvl::Ref<ICoopEntitySlotList> slotList;
    // Nothing is sent before the room's master published its tab.
    if (!rooms || rooms->FindById(roomId.c_str(), room.OutParam()) < 0 || !room ||
        room->GetSlots(slotList.OutParam()) < 0 || !slotList || slotList->GetCount() == 0)
        return 0;
    qvl::Ref<IUserInRoom> me;
    if (client->GetThisUserInRoom(roomId.c_str(), me.OutParam()) < 0 || !me)
        return 0;
    // Stands before the role test, so a guest's pointer move reaches it too, but only once the
    // room has slots and this user is found in it.
    client->ClearUserToRoomNotification(roomId.c_str());
    // A guest watches; only listeners and the master show a cursor. A move
    // that does not go out is not sent again: the next one replaces it.
    if (me->GetRole() == kRoleListener || me->GetRole() == kRoleMaster)
        client->MouseMove(roomId.c_str(), m_slotId.c_str(), x, y);
    return 0;
}

int CCooperativeOverlay::Draw(stereoout::IBasic2DRenderer* renderer, vk::IContext* context)
{
    int frame = 0, pass = 0;
    if (context != nullptr) {
        QVL_FORWARD_FAILURE(context->GetFrame(&frame));
        QVL_FORWARD_FAILURE(context->GetPassKind(&pass));
    }
    // In a PASS_MONO_BOTH pass frame 0 draws nothing and the other frames do; in other kinds of
    // pass the frame number plays no part.
    if (pass == vk::PASS_MONO_BOTH && frame == 0)
        return 0;
    qvl::Ref<ICooperativeClient> client;
    const qvl::Ref<IRoomTabLink> link = ConnectedLink(&client);
    if (!link)
        return 0;
    QVL_FORWARD_FAILURE(DrawCursors(client.Get(), RoomIdOf(link.Get()), renderer, context));
    return 0;
}

int CCooperativeOverlay::DrawCursors(ICooperativeClient* client, const std::string& roomId,
                                     stereoout::IBasic2DRenderer* renderer, vk::IContext* context)
{
    QVL_RETURN_EPOINTER_IF_NULL(renderer);
    QVL_RETURN_EPOINTER_IF_NULL(context);
    qvl::Ref<ICoopMouseList> cursors;
    qvl::Ref<IUserList> users;
    QVL_FORWARD_FAILURE(client->GetCursorsInSlot(roomId.c_str(), m_slotId.c_str(), cursors.OutParam()));
    QVL_FORWARD_FAILURE(client->GetAllUsers(users.OutParam()));
    if (!cursors || !users)
        return 0;
    float scale = 1.0f;
    context->GetScale(&scale);
    // Cursors are placed in canvas units but sized in screen pixels, hence the division. Size 4 at
    // scale 2 gives a side of 2 and a half of 1: a cursor at (10, 20) fills a square from (9, 19),
    // and its name starts at (11, 21).
    const float side = static_cast<float>(m_cursorSize) / scale;
    const float half = side * 0.5f;
    for (int i = 0; i < cursors->GetCount(); ++i) {
        qvl::Ref<ICoopMouseMove> cursor;
        // Ends the drawing without an error; the cursors painted before it stay.
        if (cursors->GetAt(static_cast<unsigned>(i), cursor.OutParam()) < 0 || !cursor)
            return 0;
        qvl::Ref<qvl::IString> userId;
        QVL_RETURN_FAIL_IF_FAILED(cursor->GetUserId(userId.OutParam()));
        const std::string id = TextOf(userId.Get());
        // A cursor can name a user who is not in the user list; it is passed over and the rest are
        // still drawn.
        if (!users->Contains(id.c_str()))
            continue;
        qvl::Ref<IUser> user;
        QVL_RETURN_FAIL_IF_FAILED(users->FindById(id.c_str(), user.OutParam()));
        if (!user)
            continue;
        qvl::Ref<qvl::IString> name;
        user->GetName(name.OutParam());
        const RGBColor color = user->GetColor();
        const float x = cursor->GetX(), y = cursor->GetY();
        // Each step runs only if the one before succeeded, so a square is never filled in the
        // previous member's colour. The first failure ends the loop and becomes the result of
        // Draw.
        int drawn = renderer->SetColor3f(color.red / 255.0f, color.green / 255.0f, color.blue / 255.0f);
        if (drawn >= 0)
            drawn = renderer->FillRect(x - half, y - half, side, side);
        if (drawn >= 0)
            drawn = renderer->DrawText(x + half, y + half, TextOf(name.Get()).c_str());
        QVL_FORWARD_FAILURE(drawn);
    }
    return 0;
}

}  // namespace coop
