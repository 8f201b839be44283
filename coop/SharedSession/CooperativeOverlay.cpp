#include "CooperativeOverlay.h"

#include "CoopShared.h"
#include "RoomTabLink.h"

#include <vk/stereo/IStereoOut.h>

#include <QCoreApplication>
#include <QThread>

namespace coop {

namespace {

// The pointer left the view: a point far outside every member's view.
constexpr int kEventLeave = 10;
constexpr float kFarAway = -1000000.0f;

}  // namespace

CCooperativeOverlay::CCooperativeOverlay(std::string slotId, qvl::IObject* tab, IOpenedRooms* links,
                                         ICooperativeClient* client)
    : m_slotId(std::move(slotId)), m_tab(qvl::QueryRef<qvl::IObject>(tab)), m_links(links), m_client(client)
{
    connect(&m_sendTimer, &QTimer::timeout, this, &CCooperativeOverlay::onMouseSendTimer);
    m_sendTimer.start(100);
}

CCooperativeOverlay::~CCooperativeOverlay() { m_sendTimer.stop(); }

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

int CCooperativeOverlay::UpdateRemoteCursor(ICoopMouseMove* move)
{
    if (move == nullptr)
        return -4;
    // Views are drawn and changed on the GUI thread only.
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        return -7;
    RaiseUpdated();
    return 0;
}

int CCooperativeOverlay::SetMouseCursorsSize(unsigned size)
{
    if (size == m_cursorSize)
        return 0;
    m_cursorSize = size;
    RaiseUpdated();
    return 0;
}

qvl::Ref<IRoomTabLink> CCooperativeOverlay::ConnectedLink() const
{
    qvl::Ref<IRoomTabLink> link;
    if (!m_client || !m_client->IsConnected() || !m_links)
        return link;
    m_links->FindLinkByObject(m_tab.Get(), link.OutParam());
    if (!link || link->GetStatus() != kLinkConnected)
        return {};
    return link;
}

int CCooperativeOverlay::OnMouseEvent(vk::IMouseEvent* event, vk::IContext* context)
{
    if (event == nullptr || context == nullptr)
        return -7;
    int x = 0, y = 0, kind = 0;
    event->GetPosition(&x, &y);
    event->GetEventKind(&kind);
    float canvas[2] = {kFarAway, kFarAway};
    if (kind != kEventLeave)
        context->ScreenToCanvas(vk::PointF{static_cast<float>(x), static_cast<float>(y)}, canvas);
    std::lock_guard<std::mutex> guard(m_positionLock);
    m_latestPosition = std::make_pair(canvas[0], canvas[1]);
    return 0;
}

void CCooperativeOverlay::onMouseSendTimer()
{
    if (SendCursor() < 0)
        return;  // the position stays for the next tick
}

int CCooperativeOverlay::SendCursor()
{
    std::optional<std::pair<float, float>> position;
    {
        std::lock_guard<std::mutex> guard(m_positionLock);
        position = m_latestPosition;
    }
    if (!position)
        return 0;
    int result = 0;
    if (qvl::Ref<IRoomTabLink> link = ConnectedLink()) {
        const std::string roomId = RoomIdOf(link.Get());
        qvl::Ref<IUserInRoom> me;
        if (m_client->GetThisUserInRoom(roomId.c_str(), me.OutParam()) >= 0 && me) {
            m_client->ClearUserToRoomNotification(roomId.c_str());
            // A guest watches; only listeners and the master show a cursor.
            if (me->GetRole() == kRoleListener || me->GetRole() == kRoleMaster)
                result = m_client->MouseMove(roomId.c_str(), m_slotId.c_str(), position->first, position->second);
        }
    }
    if (result >= 0) {
        std::lock_guard<std::mutex> guard(m_positionLock);
        if (m_latestPosition == position)
            m_latestPosition.reset();
    }
    return result;
}

int CCooperativeOverlay::Draw(stereoout::IBasic2DRenderer* renderer, vk::IContext* context)
{
    if (renderer == nullptr || context == nullptr)
        return -4;
    int frame = 0, pass = 0;
    if (context->GetFrame(&frame) < 0 || context->GetPassKind(&pass) < 0)
        return -1;
    if (pass == vk::PASS_MONO_BOTH && frame == 0)
        return 0;
    const qvl::Ref<IRoomTabLink> link = ConnectedLink();
    if (!link)
        return 0;
    qvl::Ref<ICoopMouseList> cursors;
    qvl::Ref<IUserList> users;
    if (m_client->GetCursorsInSlot(RoomIdOf(link.Get()).c_str(), m_slotId.c_str(), cursors.OutParam()) < 0 ||
        !cursors || m_client->GetAllUsers(users.OutParam()) < 0 || !users)
        return -1;
    float scale = 1.0f;
    if (context->GetScale(&scale) < 0 || scale <= 0.0f)
        scale = 1.0f;
    const float side = static_cast<float>(m_cursorSize) / scale;
    const float half = side * 0.5f;
    for (int i = 0; i < cursors->GetCount(); ++i) {
        qvl::Ref<ICoopMouseMove> cursor;
        if (cursors->GetAt(static_cast<unsigned>(i), cursor.OutParam()) < 0 || !cursor)
            continue;
        qvl::Ref<qvl::IString> userId;
        if (cursor->GetUserId(userId.OutParam()) < 0)
            return -1;
        qvl::Ref<IUser> user;
        users->FindById(TextOf(userId.Get()).c_str(), user.OutParam());
        if (!user)
            continue;
        qvl::Ref<qvl::IString> name;
        user->GetName(name.OutParam());
        const RGBColor color = user->GetColor();
        const float x = cursor->GetX(), y = cursor->GetY();
        int drawn = renderer->SetColor3f(color.red / 255.0f, color.green / 255.0f, color.blue / 255.0f);
        if (drawn >= 0)
            drawn = renderer->FillRect(x - half, y - half, side, side);
        if (drawn >= 0)
            drawn = renderer->DrawText(x + half, y + half, TextOf(name.Get()).c_str());
        if (drawn < 0)
            return drawn;
    }
    return 0;
}

}  // namespace coop
