/*
 * Looks the user up in the room's own member list at each call; a step that fails counts as no
 * role, so IsPublishedByMaster then answers false.
 */
#include "RoomRoles.h"

#include <qvl/helpers/Ref.h>

namespace coop {

UserRole RoleInRoom(IRoom* room, const char* userId)
{
    if (room == nullptr || userId == nullptr || *userId == '\0')
        return kRoleNone;
    qvl::Ref<IUserInRoomList> members;
    if (room->GetUsersInRoom(members.OutParam()) < 0 || !members)
        return kRoleNone;
    qvl::Ref<IUserInRoom> member;
    // Only a result of exactly 0 counts as found.
    if (members->FindByUserId(userId, member.OutParam()) != 0 || !member)
        return kRoleNone;
    return member->GetRole();
}

bool IsPublishedByMaster(IRoom* room, IRoomDataResponse* publication)
{
    return publication != nullptr && RoleInRoom(room, publication->GetUserId()) == kRoleMaster;
}

}  // namespace coop
