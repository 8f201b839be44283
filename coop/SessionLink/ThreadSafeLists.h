// Holders that publish whole lists from the network thread to readers on
// other threads: a change derives a new list and publishes it; a published
// list keeps its entries (a room list only changes its order).
#pragma once

#include "CoopShared.h"

#include <coop/IRooms.h>
#include <coop/IUsers.h>

namespace coop {

template <class List>
class CThreadSafeList {
public:
    explicit CThreadSafeList(List* list) : m_cell(qvl::Ref<List>(list)), m_hasList(list != nullptr) {}
    int GetList(List** out) const
    {
        if (!m_hasList)
            return -1;
        if (out != nullptr)
            *out = m_cell.Read().Detach();
        return 0;
    }
    qvl::Ref<List> Latest() const { return m_cell.Read(); }

protected:
    Cell<qvl::Ref<List>> m_cell;
    const bool m_hasList;
};

class CThreadSafeUserList : public CThreadSafeList<IUserList> {
public:
    using CThreadSafeList::CThreadSafeList;
    int AddUser(IUser* user)
    {
        if (!m_hasList)
            return -1;
        qvl::Ref<IUserList> next;
        if (m_cell.Read()->WithUserAdded(user, next.OutParam()) < 0 || !next)
            return -1;
        m_cell.Write(next);
        return 0;
    }
};

class CThreadSafeRoomList : public CThreadSafeList<IRoomList> {
public:
    using CThreadSafeList::CThreadSafeList;
    int AddRoom(IRoom* room)
    {
        if (!m_hasList)
            return -1;
        qvl::Ref<IRoomList> next;
        if (m_cell.Read()->WithRoomAdded(room, next.OutParam()) < 0 || !next)
            return -1;
        m_cell.Write(next);
        return 0;
    }
    int RemoveRoom(const char* roomId)
    {
        if (!m_hasList)
            return -1;
        qvl::Ref<IRoomList> next;
        if (m_cell.Read()->WithRoomRemoved(roomId, next.OutParam()) < 0 || !next)
            return -1;
        m_cell.Write(next);
        return 0;
    }
    int SortAndRepublish()
    {
        if (!m_hasList)
            return -1;
        qvl::Ref<IRoomList> list = m_cell.Read();
        list->SortByLastActivity();
        m_cell.Write(list);
        return 0;
    }
};

}  // namespace coop
