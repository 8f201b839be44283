// One view tab of this station linked to one room of the cooperative server:
// the room's title, id and creation time, how far the tab has come into the
// room, this user's role in it as last learned, and the room's data server
// while the tab is in the room.
#pragma once

#include <qvl/interfaces/IObject.h>

#include <cstdint>
#include <string>

namespace vk {
struct IDataServer;
struct IViewTab;
}  // namespace vk

namespace coop {

// The link status: the room is being created for the tab, the tab is
// entering the room, the tab follows the room. It only moves forward.
enum RoomTabLinkStatus : int { kLinkCreating = 0, kLinkConnecting = 1, kLinkConnected = 2 };

struct IRoomTabLink : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.cooplib.IRoomTabLink/1.0")
    // Null when the title is empty; the text stays the link's.
    virtual const char* GetTitle() = 0;
    // Null until a room id is set; the text stays the link's.
    virtual const char* GetRoomId() = 0;
    // -7 for a null out pointer.
    virtual int GetTab(vk::IViewTab** out) = 0;
    virtual int GetStatus() = 0;
    virtual bool IsCreatedHere() = 0;
    // Seconds since 1970; with the title it names a room before its id is known.
    virtual int64_t GetCreationTime() = 0;
    // The cached role of this user in the room (the client's numbering).
    virtual int GetRole() = 0;
    // Stores the id and gives the room its data server, registered with the
    // application's data servers.
    virtual void SetRoomId(const char* roomId) = 0;
    // "StatusChanged" with an integer variant of the new status, only on a change.
    virtual void SetStatus(int status) = 0;
    virtual void StatusChanged(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual void SetCreatedHere(bool createdHere) = 0;
    // "RoleChanged" with an integer variant of the new role, only on a change.
    virtual void SetRole(int role) = 0;
    virtual void RoleChanged(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    // Title and text of the message that tells why the tab cannot have a room
    // created for it; empty for a status that has none.
    virtual std::string GetStatusTitle() = 0;
    virtual std::string GetStatusText() = 0;
    // The room's data server, or null; -7 for a null out pointer.
    virtual int GetDataServer(vk::IDataServer** out) = 0;
    // The data server leaves the room, is emptied on this station only,
    // unregistered and dropped.
    virtual int ReleaseDataServer() = 0;
    virtual void CancelRequested(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    // The room's slots must be applied to the tab again.
    virtual bool IsResyncPending() = 0;
    virtual void SetResyncPending(bool pending) = 0;

protected:
    ~IRoomTabLink() = default;
};

}  // namespace coop
