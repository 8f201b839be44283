// Holders that publish whole lists from the network thread to readers on
// other threads: a change derives a new list and publishes it; a published
// list keeps its entries (a room list only changes its order). A holder is
// counted like any object and lives as long as its owner or a reader holds
// it; whether it has a list is fixed when it is made.
#pragma once

#include "CoopShared.h"

#include <coop/IRooms.h>
#include <coop/IUsers.h>

#include <qvl/ObjectImpl.h>

namespace coop {

template <class List>
class CThreadSafeListHolder : public qvl::IObjectBase {
public:
    QVL_IMPLEMENT_REFCOUNT(CThreadSafeListHolder)
    // With null the holder has no list, and never gets one.
    explicit CThreadSafeListHolder(List* list) : m_cell(qvl::Ref<List>(list)), m_hasList(list != nullptr ? 1 : 0) {}
    virtual ~CThreadSafeListHolder() = default;
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out, {qvl::QueryPart<qvl::IObjectBase>(qvl::IObjectBase::IID(), this)});
    }
    bool HasList() const { return m_hasList != 0; }
    // The latest published list; null for a holder without one.
    qvl::Ref<List> ReadList() const { return m_cell.Read(); }

protected:
    Cell<qvl::Ref<List>> m_cell;
    const int32_t m_hasList;
};

// Holders that the client keeps and publishes into.
template <class List>
class CThreadSafePublishedList : public CThreadSafeListHolder<List> {
public:
    using CThreadSafeListHolder<List>::CThreadSafeListHolder;
    int GetList(List** out) const
    {
        if (!this->HasList())
            return -1;
        if (out != nullptr)
            *out = this->m_cell.Read().Detach();
        return 0;
    }

protected:
    // Publishes what derive makes of the latest list; the latest list
    // itself stays as its readers took it.
    template <class Derive>
    int Publish(Derive derive)
    {
        if (!this->HasList())
            return -1;
        qvl::Ref<List> next;
        if (derive(this->m_cell.Read().Get(), next.OutParam()) < 0 || !next)
            return -1;
        this->m_cell.Write(next);
        return 0;
    }
};

class CThreadSafeUserList : public CThreadSafePublishedList<IUserList> {
public:
    using CThreadSafePublishedList::CThreadSafePublishedList;
    int AddUser(IUser* user)
    {
        return Publish([user](IUserList* list, IUserList** next) { return list->WithUserAdded(user, next); });
    }
};

class CThreadSafeRoomList : public CThreadSafePublishedList<IRoomList> {
public:
    using CThreadSafePublishedList::CThreadSafePublishedList;
    int AddRoom(IRoom* room)
    {
        return Publish([room](IRoomList* list, IRoomList** next) { return list->WithRoomAdded(room, next); });
    }
    int RemoveRoom(const char* roomId)
    {
        return Publish([roomId](IRoomList* list, IRoomList** next) { return list->WithRoomRemoved(roomId, next); });
    }
    int SortAndRepublish()
    {
        // A holder without a list has nothing to sort.
        if (!HasList())
            return -1;
        qvl::Ref<IRoomList> list = m_cell.Read();
        list->SortByLastActivity();
        m_cell.Write(list);
        return 0;
    }
};

// The members and the slots of one room; the room reads them.
class CThreadSafeUserInRoomList : public CThreadSafeListHolder<IUserInRoomList> {
public:
    using CThreadSafeListHolder::CThreadSafeListHolder;
};

class CThreadSafeSlotList : public CThreadSafeListHolder<ICoopEntitySlotList> {
public:
    using CThreadSafeListHolder::CThreadSafeListHolder;
};

}  // namespace coop
