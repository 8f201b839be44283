// The members of one room for the dock panel's "Room users" table: name and
// e-mail address, the role icon of a member inside the room, and the
// member's colour. It shows the list it was last given.
#pragma once

#include "LatestValue.h"

#include <coop/IUsers.h>

#include <QAbstractTableModel>
#include <QIcon>

namespace coop {

class CUsersInRoomTableViewModel : public QAbstractTableModel, public qvl::IObjectBase {
public:
    CUsersInRoomTableViewModel();
    QVL_IMPLEMENT_REFCOUNT(CUsersInRoomTableViewModel)
    // The model answers for no interface: it is only counted.
    int QueryInterface(const char*, void**) override { return -3; }

    void SetUserInRoomList(IUserInRoomList* list);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    ~CUsersInRoomTableViewModel() override = default;

    LatestValue<IUserInRoomList> m_list;
    QIcon m_roleIcons[3];  // guest, listener, master
};

}  // namespace coop
