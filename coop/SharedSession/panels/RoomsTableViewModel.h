// The rooms of the cooperative client for the dock panel's rooms table: a
// notification mark, the room's title, and whether this user is inside,
// painted in the room's colour. A pending notification's mark blinks for
// three seconds, in phase across rooms, then stays lit.
#pragma once

#include "LatestValue.h"

#include <coop/ICooperativeClient.h>

#include <qvl/helpers/NotifyRef.h>

#include <QAbstractTableModel>
#include <QIcon>
#include <QTimer>

namespace coop {

class CRoomsTableViewModel : public QAbstractTableModel, public qvl::IObjectBase {
public:
    explicit CRoomsTableViewModel(ICooperativeClient* client);
    QVL_IMPLEMENT_REFCOUNT(CRoomsTableViewModel)
    int QueryInterface(const char*, void**) override { return -3; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void SetRoomList(const IRoomList* list);
    qvl::Ref<IRoom> GetRoomAt(int row) const;
    qvl::Ref<IRoom> GetRoomAtIndex(const QModelIndex& index) const;
    qvl::Ref<IRoom> GetRoomById(const char* roomId) const;
    int FindRowOfRoom(const char* roomId) const;

    // One blink step; the timer runs it every 200 ms.
    void BlinkPass();

private:
    ~CRoomsTableViewModel() override = default;
    QVariant NotificationData(IRoom* room, int role) const;

    LatestValue<IRoomList> m_list;
    qvl::NotifyWeakRef<ICooperativeClient> m_client;
    QIcon m_litIcon;
    QTimer m_blinkTimer;
};

}  // namespace coop
