// The cooperative plug-in as other plug-ins see it: this station's role in
// the room that a view tab is linked to, and when that role changes.
#pragma once

#include <qvl/interfaces/IPlugin.h>

namespace coop {

// Contract under which the cooperative plug-in is exported.
constexpr const char* kSharedSessionContract = "com.velquor.vk.ISharedSessionContract/1.0";

// This station's role in a room.
enum UserRole : int { ROLE_NONE = 0, ROLE_GUEST = 1, ROLE_LISTENER = 2, ROLE_MASTER = 3 };

// The plug-in's manifest metadata comes first, as for every plug-in object.
struct ISharedSession : qvl::IQVLPlugin {
    QVL_INTERFACE_ID("com.velquor.vk.coopplugin.ISharedSession/1.0")
    // "RoleChanged": this station's role in a room linked to a view tab
    // changed; the argument is that tab.
    virtual void RoleChanged(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    // The role (a UserRole) for a tab or another cooperable object: master
    // unless the object's tab is linked and connected to a room. -7 before
    // the plug-in knows its rooms, with the role left unwritten.
    virtual int GetRoleOf(qvl::IObject* object, int* role) = 0;

protected:
    ~ISharedSession() = default;
};

}  // namespace coop
