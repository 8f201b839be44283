// Users, memberships of users in rooms and their lists.
#pragma once

#include "CoopShared.h"

#include <coop/IUsers.h>

#include <qvl/ObjectImpl.h>

#include <vector>

namespace coop {

class CUser : public IUser {
public:
    CUser();
    // From a user JSON object; keys of another kind keep the defaults.
    explicit CUser(const rapidjson::Value& json);
    // A user known only by the e-mail that a room member carries.
    static qvl::Ref<CUser> FromEmail(const std::string& email);

    QVL_IMPLEMENT_REFCOUNT(CUser)
    int QueryInterface(const char* id, void** out) override;
    void GetId(qvl::IString** out) override { StoreString(m_id.Read(), out); }
    void GetName(qvl::IString** out) override { StoreString(m_name.Read(), out); }
    void GetEmail(qvl::IString** out) override { StoreString(m_email.Read(), out); }
    RGBColor GetColor() override { return m_color.Read(); }
    bool IsOnline() override { return m_online.Read(); }
    bool SetOnline(bool online) override;
    bool HasName() override { return !m_name.Read().empty(); }

    std::string Id() const { return m_id.Read(); }

private:
    Cell<std::string> m_id;
    Cell<std::string> m_name;
    Cell<std::string> m_email;
    Cell<RGBColor> m_color{RGBColor{255, 255, 255}};
    Cell<bool> m_online{false};
};

// The id of any user, through its interface.
std::string UserIdOf(IUser* user);

class CUserInRoom : public IUserInRoom {
public:
    explicit CUserInRoom(IUser* user) : m_user(user) {}
    QVL_IMPLEMENT_REFCOUNT(CUserInRoom)
    int QueryInterface(const char* id, void** out) override;
    IUser* GetUser() override { return m_user.Get(); }
    UserRole GetRole() override { return m_role.Read(); }
    const char* GetRoleName() override { return RoleName(m_role.Read()); }
    bool SetRoleByName(const char* name) override { return SetRole(RoleFromName(name)); }
    bool SetRole(UserRole role) override;
    bool IsEntered() override { return m_entered.Read(); }
    bool SetEntered(bool entered) override;

private:
    qvl::Ref<IUser> m_user;
    Cell<UserRole> m_role{kRoleNone};
    Cell<bool> m_entered{false};
};

class CUserInRoomList : public IUserInRoomList {
public:
    CUserInRoomList() = default;
    explicit CUserInRoomList(std::vector<qvl::Ref<IUserInRoom>> members) : m_members(std::move(members)) {}
    QVL_IMPLEMENT_REFCOUNT(CUserInRoomList)
    int QueryInterface(const char* id, void** out) override;
    int GetCount() override { return static_cast<int>(m_members.size()); }
    int FindByUserId(const char* userId, IUserInRoom** out) override;
    int GetAt(unsigned index, IUserInRoom** out) override;
    bool Contains(const char* userId) override;

private:
    std::vector<qvl::Ref<IUserInRoom>> m_members;
};

class CUserList : public IUserList {
public:
    CUserList() = default;
    explicit CUserList(std::vector<qvl::Ref<IUser>> users) : m_users(std::move(users)) {}
    // From a JSON array of user objects; elements of another kind read as
    // users without keys.
    explicit CUserList(const rapidjson::Value& array);
    QVL_IMPLEMENT_REFCOUNT(CUserList)
    int QueryInterface(const char* id, void** out) override;
    int GetCount() override { return static_cast<int>(m_users.size()); }
    int FindById(const char* id, IUser** out) override;
    int GetAt(unsigned index, IUser** out) override;
    int WithUserAdded(IUser* user, IUserList** out) override;
    int WithUserRemoved(IUser* user, IUserList** out) override;
    int WithUserReplaced(IUser* user, IUserList** out) override;
    bool Contains(const char* id) override;

private:
    std::vector<qvl::Ref<IUser>> m_users;
};

}  // namespace coop
