// The registry of the room-tab links open on this station: one entry per
// view tab linked to a room, in the order the links were added. It answers
// look-ups by tab, by room id and by title with creation time, lets callers
// walk the links under its read lock, and raises its links' events as its
// own, so that its users subscribe once instead of once per link.
//
// The lock is a recursive QReadWriteLock. Qt cannot take it for reading on a
// thread that holds it for writing, so every event is raised with the lock
// released: a subscriber may look links up or walk them from its handler. A
// removed link is still listed while its role change is heard.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IConnection.h>
#include <vk/coopplugin/IOpenedRooms.h>

#include <QReadWriteLock>

#include <string>
#include <vector>

namespace coop {

class COpenedRooms : public IOpenedRooms, public qvl::ObjectImpl {
public:
    COpenedRooms();
    virtual ~COpenedRooms();

    QVL_IMPLEMENT_OBJECT(COpenedRooms)
    QVL_IMPLEMENT_EVENT(IOpenedRooms, RoleChanged, "RoleChanged")
    QVL_IMPLEMENT_EVENT(IOpenedRooms, StatusChanged, "StatusChanged")
    QVL_IMPLEMENT_EVENT(IOpenedRooms, LinkAdded, "LinkAdded")
    QVL_IMPLEMENT_EVENT(IOpenedRooms, LinkRemoved, "LinkRemoved")
    QVL_IMPLEMENT_EVENT(IOpenedRooms, Cleared, "Cleared")
    QVL_IMPLEMENT_EVENT(IOpenedRooms, CancelRequested, "CancelRequested")
    int QueryInterface(const char* id, void** out) override;

    void Clear() override;
    int AddLink(IRoomTabLink* link) override;
    int GetLinkAt(unsigned index, IRoomTabLink** out) override;
    int FindLinkByTitleAndCreationTime(const char* title, int64_t creationTime, IRoomTabLink** out) override;
    int FindLinkByRoomId(const char* roomId, IRoomTabLink** out) override;
    int FindLinkByObject(qvl::IObject* object, IRoomTabLink** out) override;
    int RemoveLinkByRoomId(const char* roomId) override;
    unsigned GetCount() override;
    void LockForRead() override;
    void Unlock() override;

    virtual void RaiseRoleChanged(qvl::IObject* argument);
    virtual void RaiseStatusChanged(qvl::IObject* argument);
    virtual void RaiseLinkAdded(qvl::IObject* argument);
    virtual void RaiseLinkRemoved(qvl::IObject* argument);
    virtual void RaiseCleared(qvl::IObject* argument);
    virtual void RaiseCancelRequested(qvl::IObject* argument);

    // The links as they are now, for a walk that needs no lock held.
    std::vector<qvl::Ref<IRoomTabLink>> Links();
    // The room ids of the links that have one, in the links' order.
    std::vector<std::string> RoomIds();
    // The link of the tab, or null.
    qvl::Ref<IRoomTabLink> FindLinkByObjectRef(qvl::IObject* object);
    // Removes the link's entry as RemoveLinkByRoomId does, also for a link
    // without a room id yet (a room whose creation failed, a tab closed while
    // its room is being created), which would otherwise stay for good.
    int RemoveLink(IRoomTabLink* link);

private:
    // A link and the registry's subscriptions to its events; dropping the
    // entry disconnects them and releases the link.
    struct Entry {
        qvl::Ref<IRoomTabLink> link;
        std::vector<qvl::Ref<qvl::IConnection>> connections;
        // Tells an entry from another of the same link.
        uint64_t serial = 0;
        Entry() = default;
        Entry(Entry&&) = default;
        Entry& operator=(Entry&&) = default;
        ~Entry();
    };

    void Raise(const char* event, qvl::IObject* argument);
    // Removes the first entry that match picks, with the role change and the
    // "LinkRemoved" of a removal.
    template <class Match>
    int RemoveFirst(Match match);
    // The first link that matches, AddRef'd into out, under the read lock.
    template <class Match>
    int FindFirst(IRoomTabLink** out, Match match);
    void OnLinkRoleChanged(qvl::NotifyData& data);
    void OnLinkStatusChanged(qvl::NotifyData& data);
    void OnLinkCancelRequested(qvl::NotifyData& data);

    QReadWriteLock m_lock{QReadWriteLock::Recursive};
    std::vector<Entry> m_entries;
    uint64_t m_nextSerial = 0;
};

}  // namespace coop
