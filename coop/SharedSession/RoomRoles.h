// Roles in a room as this station acts on them: only the master leads, so a
// publication of view state is followed only when the room says its sender
// is the master.
#pragma once

#include <coop/IRooms.h>

namespace coop {

// The role the room gives to the user with that id; kRoleNone when the room,
// the id or the member is missing.
UserRole RoleInRoom(IRoom* room, const char* userId);

// True only when the room holds the sender as its master. A station never
// follows a publication whose sender the room does not know or does not
// hold as master, whatever the server relayed.
bool IsPublishedByMaster(IRoom* room, IRoomDataResponse* publication);

}  // namespace coop
