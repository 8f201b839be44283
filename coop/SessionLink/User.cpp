#include "User.h"

#include <qvl/utils/TextEncoding.h>

#include <cstring>

using namespace qvl;

namespace coop {

namespace {

bool SameId(IUser* user, const char* id) { return user != nullptr && id != nullptr && UserIdOf(user) == id; }

}  // namespace

std::string UserIdOf(IUser* user)
{
    if (user == nullptr)
        return std::string();
    Ref<IString> id;
    user->GetId(id.OutParam());
    return TextOf(id.Get());
}

CUser::CUser() = default;

CUser::CUser(const rapidjson::Value& value)
{
    std::string text;
    if (json::String(value, "userId", &text))
        m_id.Write(text);
    if (json::String(value, "name", &text))
        m_name.Write(Base64Decode(text));
    if (json::String(value, "email", &text))
        m_email.Write(Base64Decode(text));
    if (json::String(value, "color", &text))
        m_color.Write(RGBColorFromText(text));
    const rapidjson::Value* online = json::Member(value, "online");
    if (online != nullptr && online->IsBool())
        m_online.Write(online->GetBool());
}

Ref<CUser> CUser::FromEmail(const std::string& email)
{
    Ref<CUser> user(new CUser());
    user->m_email.Write(email);
    return user;
}

int CUser::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out, {QueryPart<IUser>(IUser::IID(), this), QueryPart<IUser>(IObjectBase::IID(), this)});
}

bool CUser::SetOnline(bool online)
{
    m_online.Write(online);
    return true;
}

int CUserInRoom::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out, {QueryPart<IUserInRoom>(IUserInRoom::IID(), this), QueryPart<IUserInRoom>(IObjectBase::IID(), this)});
}

bool CUserInRoom::SetRole(UserRole role)
{
    m_role.Write(role);
    return true;
}

bool CUserInRoom::SetEntered(bool entered)
{
    m_entered.Write(entered);
    return true;
}

int CUserInRoomList::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out,
                          {QueryPart<IUserInRoomList>(IUserInRoomList::IID(), this),
                           QueryPart<IUserInRoomList>(IObjectBase::IID(), this)});
}

int CUserInRoomList::FindByUserId(const char* userId, IUserInRoom** out)
{
    for (const Ref<IUserInRoom>& member : m_members) {
        if (SameId(member->GetUser(), userId)) {
            if (out != nullptr)
                *out = Ref<IUserInRoom>(member).Detach();
            return 0;
        }
    }
    return 1;
}

int CUserInRoomList::GetAt(unsigned index, IUserInRoom** out)
{
    if (index >= m_members.size())
        return -1;
    if (out != nullptr)
        *out = Ref<IUserInRoom>(m_members[index]).Detach();
    return 0;
}

bool CUserInRoomList::Contains(const char* userId) { return FindByUserId(userId, nullptr) == 0; }

CUserList::CUserList(const rapidjson::Value& array)
{
    if (!array.IsArray())
        return;
    m_users.reserve(array.Size());
    for (const rapidjson::Value& element : array.GetArray())
        m_users.emplace_back(new CUser(element));
}

int CUserList::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out, {QueryPart<IUserList>(IUserList::IID(), this), QueryPart<IUserList>(IObjectBase::IID(), this)});
}

int CUserList::FindById(const char* id, IUser** out)
{
    if (out == nullptr)
        return -4;
    *out = nullptr;
    for (const Ref<IUser>& user : m_users) {
        if (SameId(user.Get(), id)) {
            *out = Ref<IUser>(user).Detach();
            break;
        }
    }
    return 0;
}

int CUserList::GetAt(unsigned index, IUser** out)
{
    if (index >= m_users.size())
        return -1;
    if (out != nullptr)
        *out = Ref<IUser>(m_users[index]).Detach();
    return 0;
}

int CUserList::WithUserAdded(IUser* user, IUserList** out)
{
    std::vector<Ref<IUser>> users = m_users;
    users.emplace_back(user);
    if (out != nullptr)
        *out = Ref<IUserList>(new CUserList(std::move(users))).Detach();
    return 0;
}

int CUserList::WithUserRemoved(IUser* user, IUserList** out)
{
    const std::string id = UserIdOf(user);
    std::vector<Ref<IUser>> users;
    for (const Ref<IUser>& entry : m_users)
        if (UserIdOf(entry.Get()) != id)
            users.push_back(entry);
    if (out != nullptr)
        *out = Ref<IUserList>(new CUserList(std::move(users))).Detach();
    return 0;
}

int CUserList::WithUserReplaced(IUser* user, IUserList** out)
{
    const std::string id = UserIdOf(user);
    std::vector<Ref<IUser>> users;
    for (const Ref<IUser>& entry : m_users)
        users.push_back(UserIdOf(entry.Get()) == id ? Ref<IUser>(user) : entry);
    if (out != nullptr)
        *out = Ref<IUserList>(new CUserList(std::move(users))).Detach();
    return 0;
}

bool CUserList::Contains(const char* id)
{
    Ref<IUser> found;
    FindById(id, found.OutParam());
    return static_cast<bool>(found);
}

}  // namespace coop
