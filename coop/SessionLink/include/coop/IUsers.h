// Users known to the cooperative client, their memberships in rooms and the
// notifications members send each other.
#pragma once

#include <coop/CoopTypes.h>

#include <qvl/interfaces/IObject.h>
#include <qvl/interfaces/IString.h>

namespace coop {

struct IUser : qvl::IObjectBase {
    QVL_INTERFACE_ID("com.velquor.cooplib.IUser/1.0")
    virtual void GetId(qvl::IString** out) = 0;
    virtual void GetName(qvl::IString** out) = 0;
    virtual void GetEmail(qvl::IString** out) = 0;
    virtual RGBColor GetColor() = 0;
    virtual bool IsOnline() = 0;
    virtual bool SetOnline(bool online) = 0;
    virtual bool HasName() = 0;

protected:
    ~IUser() = default;
};

struct IUserInRoom : qvl::IObjectBase {
    QVL_INTERFACE_ID("com.velquor.cooplib.IUserInRoom/1.0")
    // Borrowed: valid while the member lives.
    virtual IUser* GetUser() = 0;
    virtual UserRole GetRole() = 0;
    virtual const char* GetRoleName() = 0;
    virtual bool SetRoleByName(const char* name) = 0;
    virtual bool SetRole(UserRole role) = 0;
    virtual bool IsEntered() = 0;
    virtual bool SetEntered(bool entered) = 0;

protected:
    ~IUserInRoom() = default;
};

struct IUserInRoomList : qvl::IObjectBase {
    QVL_INTERFACE_ID("com.velquor.cooplib.IUserInRoomList/1.0")
    virtual int GetCount() = 0;
    // 0 and the member, or 1 with out untouched when no member has the id.
    virtual int FindByUserId(const char* userId, IUserInRoom** out) = 0;
    virtual int GetAt(unsigned index, IUserInRoom** out) = 0;
    virtual bool Contains(const char* userId) = 0;

protected:
    ~IUserInRoomList() = default;
};

struct IUserList : qvl::IObjectBase {
    QVL_INTERFACE_ID("com.velquor.cooplib.IUserList/1.0")
    virtual int GetCount() = 0;
    // Always 0; out is null when no user has the id.
    virtual int FindById(const char* id, IUser** out) = 0;
    virtual int GetAt(unsigned index, IUser** out) = 0;
    virtual int WithUserAdded(IUser* user, IUserList** out) = 0;
    virtual int WithUserRemoved(IUser* user, IUserList** out) = 0;
    virtual int WithUserReplaced(IUser* user, IUserList** out) = 0;
    virtual bool Contains(const char* id) = 0;

protected:
    ~IUserList() = default;
};

struct IUserToRoomNotification : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.cooplib.IUserToRoomNotification/1.0")
    virtual int GetSender(IUser** out) = 0;
    virtual int IsEqual(IUserToRoomNotification* other, bool* equal) = 0;

protected:
    ~IUserToRoomNotification() = default;
};

}  // namespace coop
