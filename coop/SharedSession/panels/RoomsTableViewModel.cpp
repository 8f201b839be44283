/*
 * Serves the rooms table from a list that can be replaced as a whole, and drives the blinking of
 * the notification marks. Each read takes its own reference from the list holder, so two reads
 * within one call may see different lists, and row counts are checked again for that case. The
 * first request for a mark attaches a blink state to the notification; from then on the timer pass
 * changes that state and announces the cell, and the view's next request turns it into an icon or
 * nothing. A notification without a state is passed over by the timer.
 */
#include "RoomsTableViewModel.h"

#include "CoopShared.h"
#include "NotifUserData.h"

#include <qvl/interfaces/IUserDataContainer.h>

#include <QColor>
#include <QFont>

namespace coop {

namespace {

// At one pass every 200 ms this makes about 15 flips before a mark settles.
constexpr int kBlinkMs = 3000;

// Gives null when there is no notification, no user data container, nothing stored under the key,
// or a stored object that does not offer the blink interface. NotificationData takes null as a
// blink not yet begun, BlinkPass as a row to skip.
qvl::Ref<INotifUserData> BlinkStateOf(IUserToRoomNotification* notification)
{
    qvl::Ref<qvl::IUserDataContainer> container;
    qvl::Ref<qvl::IObject> stored;
    if (notification == nullptr ||
        notification->QueryInterface(qvl::IUserDataContainer::IID(), reinterpret_cast<void**>(container.OutParam())) <
            0 ||
        !container || container->GetUserData(kNotificationTimeKey, stored.OutParam()) < 0 || !stored)
        return nullptr;
    qvl::Ref<INotifUserData> state;
    stored->QueryInterface(INotifUserData::IID(), reinterpret_cast<void**>(state.OutParam()));
    return state;
}

std::string RoomIdOf(IRoom* room)
{
    qvl::Ref<qvl::IString> id;
    room->GetId(id.OutParam());
    return TextOf(id.Get());
}

}  // namespace

CRoomsTableViewModel::CRoomsTableViewModel(ICooperativeClient* client)
    : m_client(client), m_litIcon(QStringLiteral(":/Cooperative/Resources/orange_circle3.png"))
{
    // The check line gives the line number by which it has always been known.
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(client, __FILE__, 34);
    m_blinkTimer.setInterval(200);
    QObject::connect(&m_blinkTimer, &QTimer::timeout, this, [this] { BlinkPass(); });
    m_blinkTimer.start();
}

int CRoomsTableViewModel::rowCount(const QModelIndex&) const
{
    const qvl::Ref<IRoomList> list = m_list.Receive();
    return list ? list->GetCount() : 0;
}

int CRoomsTableViewModel::columnCount(const QModelIndex&) const { return 3; }

void CRoomsTableViewModel::SetRoomList(const IRoomList* list)
{
    // The model only reads the list; the list's reading calls are not marked
    // constant.
    m_list.Send(const_cast<IRoomList*>(list));
    // Sent after the new list is in place, because views answer it by reading the rows again. A
    // null list leaves the table with no rows.
    emit layoutChanged();
}

qvl::Ref<IRoom> CRoomsTableViewModel::GetRoomAt(int row) const
{
    const qvl::Ref<IRoomList> list = m_list.Receive();
    qvl::Ref<IRoom> room;
    // The sign is tested before the cast, which would turn -1 into 4294967295; the upper end is
    // left to GetAt, whose negative result means no room.
    if (!list || row < 0 || list->GetAt(static_cast<unsigned>(row), room.OutParam()) < 0)
        return nullptr;
    return room;
}

qvl::Ref<IRoom> CRoomsTableViewModel::GetRoomAtIndex(const QModelIndex& index) const
{
    return index.isValid() ? GetRoomAt(index.row()) : nullptr;
}

// A room that is not found gives row -1, which GetRoomAt answers with null.
qvl::Ref<IRoom> CRoomsTableViewModel::GetRoomById(const char* roomId) const { return GetRoomAt(FindRowOfRoom(roomId)); }

// A linear search by id text. A row that cannot be read, or a room without an id, ends the search
// with -1, so rooms after it are not compared.
int CRoomsTableViewModel::FindRowOfRoom(const char* roomId) const
{
    const qvl::Ref<IRoomList> list = m_list.Receive();
    if (roomId == nullptr || *roomId == '\0' || !list)
        return -1;
    for (int row = 0; row < list->GetCount(); ++row) {
        qvl::Ref<IRoom> room;
        if (list->GetAt(static_cast<unsigned>(row), room.OutParam()) < 0 || !room)
            return -1;
        const std::string id = RoomIdOf(room.Get());
        if (id.empty())
            return -1;
        if (id == roomId)
            return row;
    }
    return -1;
}

QVariant CRoomsTableViewModel::NotificationData(IRoom* room, int role) const
{
    qvl::Ref<IUserToRoomNotification> notification;
    if (room->GetPendingNotification(notification.OutParam()) < 0 || !notification)
        return QVariant();
    if (role == Qt::ToolTipRole) {
        qvl::Ref<IUser> sender;
        if (notification->GetSender(sender.OutParam()) < 0 || !sender)
            return QVariant();
        qvl::Ref<qvl::IString> email;
        sender->GetEmail(email.OutParam());
        const std::string text = TextOf(email.Get());
        return text.empty() ? QVariant()
                            : QVariant(tr("Notification from user '%1'").arg(QString::fromStdString(text)));
    }
    if (role != Qt::DecorationRole)
        return QVariant();
    qvl::Ref<INotifUserData> state = BlinkStateOf(notification.Get());
    if (!state) {
        // The first paint of a new notification starts its blink.
        qvl::Ref<qvl::IUserDataContainer> container;
        if (notification->QueryInterface(qvl::IUserDataContainer::IID(),
                                         reinterpret_cast<void**>(container.OutParam())) >= 0 &&
            container) {
            qvl::Ref<CNotifUserData> fresh(new CNotifUserData());
            container->SetUserData(kNotificationTimeKey, fresh.Get());
        }
        // Nothing is drawn for this request: a fresh state starts as not shown, and a later timer
        // pass lights it and announces the cell.
        return QVariant();
    }
    return state->IsShown() ? QVariant::fromValue(m_litIcon) : QVariant();
}

QVariant CRoomsTableViewModel::data(const QModelIndex& index, int role) const
{
    // The strong reference keeps the client alive until the call returns; column 2 needs it.
    const qvl::Ref<ICooperativeClient> client = m_client.Lock();
    if (!client)
        return QString();
    const qvl::Ref<IRoom> room = GetRoomAt(index.row());
    // rowCount() reads the holder again, so if a shorter list has come in since the room was
    // fetched, the row gives no data.
    if (!room || index.row() >= rowCount())
        return QVariant();
    switch (index.column()) {
    case 0:
        return NotificationData(room.Get(), role);
    case 1:
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return QVariant();
        {
            qvl::Ref<qvl::IString> title;
            room->GetTitle(title.OutParam());
            return QString::fromStdString(TextOf(title.Get()));
        }
    // The user's entry is looked up before the role is considered, so a room in which there is
    // none shows neither the star nor the room's colour.
    case 2: {
        qvl::Ref<IUserInRoom> me;
        if (client->GetThisUserInRoom(RoomIdOf(room.Get()).c_str(), me.OutParam()) < 0 || !me)
            return QVariant();
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return me->IsEntered() ? QStringLiteral("*") : QString();
        if (role == Qt::FontRole) {
            QFont font;
            font.setBold(true);
            font.setPixelSize(25);
            return font;
        }
        if (role == Qt::BackgroundRole) {
            const RGBColor color = room->GetColor();
            return QColor(color.red, color.green, color.blue, 255);
        }
        return QVariant();
    }
    default:
        return QVariant();
    }
}

void CRoomsTableViewModel::BlinkPass()
{
    if (!m_client.Lock())
        return;
    const qvl::Ref<IRoomList> list = m_list.Receive();
    // A count that differs means the list changed between the two reads; the next tick tries
    // again.
    if (!list || list->GetCount() != rowCount())
        return;
    bool decided = false;
    bool phase = false;
    for (int row = 0; row < list->GetCount(); ++row) {
        qvl::Ref<IRoom> room;
        qvl::Ref<IUserToRoomNotification> notification;
        if (list->GetAt(static_cast<unsigned>(row), room.OutParam()) < 0 || !room ||
            room->GetPendingNotification(notification.OutParam()) < 0 || !notification)
            continue;
        const qvl::Ref<INotifUserData> state = BlinkStateOf(notification.Get());
        if (!state)
            continue;
        const int32_t elapsed = MonotonicClockMs() - state->GetCreationClock();
        bool shown = true;
        // Past the blink time a dark mark is lit once, and later passes skip it without a signal.
        if (elapsed >= kBlinkMs) {
            if (state->IsShown())
                continue;
        } else {
            // All marks still blinking take one phase, so they blink together.
            if (!decided) {
                // The first blinking row sets the phase from its own state. If row 0 is lit and
                // row 1 has just started dark, the phase is dark: row 0 goes out, row 1 stays
                // dark, and the next pass lights both.
                phase = !state->IsShown();
                decided = true;
            }
            shown = phase;
        }
        // Stored before the signal, since NotificationData reads IsShown() when the view asks for
        // the icon again.
        state->SetShown(shown);
        emit dataChanged(index(row, 0), index(row, 0), {Qt::DecorationRole});
    }
}

}  // namespace coop
