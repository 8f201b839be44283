// The room-tab links open on this station, in the order they were added,
// with look-ups by tab, by room id and by title with creation time. The
// links' own events come again from the registry, so that its users
// subscribe once. A walk over the links is bracketed by LockForRead and
// Unlock; the lock is recursive, so look-ups may run inside the bracket and
// inside the registry's own events.
#pragma once

#include <vk/coopplugin/IRoomTabLink.h>

namespace coop {

struct IOpenedRooms : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.cooplib.IOpenedRooms/1.0")
    // Removes every link; raises "Cleared" once the lock is released.
    virtual void Clear() = 0;
    // Appends the link and raises "LinkAdded"; -1 for a null link.
    virtual int AddLink(IRoomTabLink* link) = 0;
    // -4 for a null out pointer, -1 for an index not below the count.
    virtual int GetLinkAt(unsigned index, IRoomTabLink** out) = 0;
    // The look-ups give the first match or null; room ids and titles are
    // compared exactly. -1 for a null title or id.
    virtual int FindLinkByTitleAndCreationTime(const char* title, int64_t creationTime, IRoomTabLink** out) = 0;
    virtual int FindLinkByRoomId(const char* roomId, IRoomTabLink** out) = 0;
    // The link of the view tab (any interface of it).
    virtual int FindLinkByObject(qvl::IObject* object, IRoomTabLink** out) = 0;
    // Removes the first link of the room: its cached role becomes master,
    // then "LinkRemoved" is raised. 0 also when there is none.
    virtual int RemoveLinkByRoomId(const char* roomId) = 0;
    virtual unsigned GetCount() = 0;
    virtual void LockForRead() = 0;
    virtual void Unlock() = 0;
    // A link's "RoleChanged" or "StatusChanged", with the link's tab as argument.
    virtual void RoleChanged(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual void StatusChanged(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    // The link is the argument.
    virtual void LinkAdded(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual void LinkRemoved(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    // No argument.
    virtual void Cleared(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    // A link's "CancelRequested", with the link as argument.
    virtual void CancelRequested(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IOpenedRooms() = default;
};

}  // namespace coop
