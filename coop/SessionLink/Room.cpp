#include "Room.h"

#include "CombinedRoomFile.h"
#include "CoopEntitySlot.h"
#include "RoomFile.h"
#include "RoomFileList.h"
#include "User.h"

#include <qvl/utils/TextEncoding.h>

#include <algorithm>

using namespace qvl;

namespace coop {

CRoom::CRoom()
    : m_members(new CThreadSafeUserInRoomList(Ref<IUserInRoomList>(new CUserInRoomList()).Get())),
      m_slots(new CThreadSafeSlotList(Ref<ICoopEntitySlotList>(new CCoopEntitySlotList()).Get())),
      m_files(new CRoomFileList())
{
}

int CRoom::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out,
                          {QueryPart<IRoom>(IRoom::IID(), this), QueryPart<IRoom>(IObject::IID(), this),
                           QueryPart<IRoom>(IObjectBase::IID(), this)});
}

int CRoom::ReadFromJson(const rapidjson::Value& value, IUserList* allUsers)
{
    std::string text;
    if (json::String(value, "roomId", &text))
        m_id.Write(text);
    if (json::String(value, "title", &text))
        m_title.Write(Base64Decode(text));
    m_creationTime = json::Time(value, "creationTime");
    m_lastActivityTime = json::Time(value, "lastActivityTime");
    if (json::String(value, "color", &text))
        m_color = RGBColorFromText(text);
    const int members = ReadMembers(value, allUsers);
    if (members < 0) {
        QVL_CHECK_LINE_("QVL_FORWARD_FAILURE", __FILE__, __LINE__);
        return members;
    }
    const rapidjson::Value* slots = json::Member(value, "slots");
    if (slots != nullptr && slots->IsArray())
        m_slots = new CThreadSafeSlotList(Ref<ICoopEntitySlotList>(new CCoopEntitySlotList(*slots)).Get());
    const rapidjson::Value* files = json::Member(value, "files");
    if (files != nullptr && files->IsArray())
        m_files = new CRoomFileList(*files);
    return 0;
}

int CRoom::ReadMembers(const rapidjson::Value& value, IUserList* allUsers)
{
    const rapidjson::Value* users = json::Member(value, "users");
    if (users == nullptr || !users->IsArray() || allUsers == nullptr)
        return 0;
    std::vector<Ref<IUserInRoom>> members;
    for (const rapidjson::Value& element : users->GetArray()) {
        std::string userId;
        QVL_RETURN_FAIL_IF(!json::String(element, "userId", &userId));
        Ref<IUser> user;
        for (int i = 0; i < allUsers->GetCount() && !user; ++i) {
            Ref<IUser> candidate;
            allUsers->GetAt(static_cast<unsigned>(i), candidate.OutParam());
            if (UserIdOf(candidate.Get()) == userId)
                user = candidate;
        }
        if (!user) {
            std::string email;
            QVL_RETURN_FAIL_IF_NULL(json::String(element, "email", &email) ? &email : nullptr);
            user = Ref<IUser>(CUser::FromEmail(Base64Decode(email)).Get());
        }
        Ref<CUserInRoom> member(new CUserInRoom(user.Get()));
        const rapidjson::Value* entered = json::Member(element, "entered");
        if (entered != nullptr && entered->IsBool())
            member->SetEntered(entered->GetBool());
        std::string role;
        if (json::String(element, "role", &role))
            member->SetRoleByName(role.c_str());
        members.emplace_back(member.Get());
    }
    m_members = new CThreadSafeUserInRoomList(Ref<IUserInRoomList>(new CUserInRoomList(std::move(members))).Get());
    return 0;
}

int CRoom::SetTitle(const char* title)
{
    m_title.Write(title != nullptr ? title : "");
    return 0;
}

int CRoom::GetUsersInRoom(IUserInRoomList** out)
{
    std::lock_guard<std::recursive_mutex> guard(m_memberLock);
    if (out != nullptr)
        *out = m_members->HasList() ? m_members->ReadList().Detach() : nullptr;
    return 0;
}

int CRoom::SetUsersInRoom(IUserInRoomList* list)
{
    Ref<CThreadSafeUserInRoomList> holder(new CThreadSafeUserInRoomList(list));
    std::lock_guard<std::recursive_mutex> guard(m_memberLock);
    m_members.Swap(holder);
    return 0;
}

int CRoom::GetSlots(ICoopEntitySlotList** out)
{
    std::lock_guard<std::recursive_mutex> guard(m_slotLock);
    Ref<ICoopEntitySlotList> slots = m_slots->HasList() ? m_slots->ReadList() : Ref<ICoopEntitySlotList>();
    if (!slots) {
        QVL_CHECK_LINE_("QVL_FORWARD_FAILURE", __FILE__, __LINE__);
        return -1;
    }
    if (out != nullptr)
        *out = slots.Detach();
    return 0;
}

int CRoom::SetSlots(ICoopEntitySlotList* list)
{
    Ref<CThreadSafeSlotList> holder(new CThreadSafeSlotList(list));
    std::lock_guard<std::recursive_mutex> guard(m_slotLock);
    m_slots.Swap(holder);
    return 0;
}

int CRoom::SetPendingNotification(IUserToRoomNotification* notification)
{
    Ref<IUserToRoomNotification> held = m_pending.Read();
    bool equal = false;
    if (held && notification != nullptr && held->IsEqual(notification, &equal) == 0 && equal)
        return 0;
    m_pending.Write(Ref<IUserToRoomNotification>(notification));
    return 0;
}

int CRoom::GetPendingNotification(IUserToRoomNotification** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_pending.Read().Detach();
    return 0;
}

int CRoom::GetFileList(IRoomFileList** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    std::lock_guard<std::recursive_mutex> guard(m_fileLock);
    *out = Ref<IRoomFileList>(m_files).Detach();
    return 0;
}

int CRoom::SetFileList(IRoomFileList* list)
{
    QVL_CHECK_PRECOND(list != nullptr);
    bool changed = false;
    Ref<IRoomFileList> previous;
    {
        std::lock_guard<std::recursive_mutex> guard(m_fileLock);
        bool equal = false;
        if (list->IsEqual(m_files.Get(), &equal) < 0 || !equal) {
            previous = m_files;
            m_files = list;
            changed = true;
        }
    }
    if (changed)
        FireFileListChanged(nullptr);
    return 0;
}

int CRoom::ContainsFile(IRoomFile* file, bool* out)
{
    std::lock_guard<std::recursive_mutex> guard(m_fileLock);
    return m_files->Contains(file, out);
}

int CRoom::GetCombinedFiles(ICollection** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    Ref<ICollection> collection = MakeCollection();
    QVL_RETURN_FAIL_IF_NULL(collection.Get());
    Ref<IRoomFileList> files;
    GetFileList(files.OutParam());
    std::vector<std::pair<std::string, Ref<CCombinedRoomFile>>> groups;
    int count = 0;
    files->GetCount(&count);
    for (int i = 0; i < count; ++i) {
        Ref<IRoomFile> file;
        files->GetAt(static_cast<unsigned>(i), file.OutParam());
        Ref<IString> groupId;
        file->GetGroupId(groupId.OutParam());
        const std::string group = TextOf(groupId.Get());
        auto found = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == group; });
        if (found == groups.end()) {
            groups.emplace_back(group, Ref<CCombinedRoomFile>(new CCombinedRoomFile(group)));
            found = groups.end() - 1;
            collection->Add(static_cast<ICombinedRoomFile*>(found->second.Get()));
        }
        found->second->Files()->Add(file.Get());
    }
    *out = collection.Detach();
    return 0;
}

int CRoom::FindCombinedFile(const char* groupId, ICombinedRoomFile** out)
{
    QVL_CHECK_PRECOND(groupId != nullptr && out != nullptr);
    Ref<ICollection> combined;
    GetCombinedFiles(combined.OutParam());
    QVL_RETURN_FAIL_IF_NULL(combined.Get());
    *out = nullptr;
    for (int i = 0; i < combined->GetCount(); ++i) {
        Ref<IObject> item;
        combined->GetItem(i, item.OutParam());
        Ref<ICombinedRoomFile> file = QueryRef<ICombinedRoomFile>(item.Get());
        Ref<IString> id;
        if (file)
            file->GetGroupId(id.OutParam());
        if (file && TextOf(id.Get()) == groupId) {
            *out = file.Detach();
            break;
        }
    }
    return 0;
}

void CRoom::FireFileListChanged(IObject* argument)
{
    m_events.Fire(IRoom::IID(), "FileListChanged", static_cast<IRoom*>(this), argument);
}

std::string RoomIdOf(IRoom* room)
{
    if (room == nullptr)
        return std::string();
    Ref<IString> id;
    room->GetId(id.OutParam());
    return TextOf(id.Get());
}

CRoomList::CRoomList(std::vector<Ref<IRoom>> rooms) : m_rooms(std::move(rooms)) { SortByLastActivity(); }

CRoomList::CRoomList(const rapidjson::Value& array, IUserList* allUsers)
{
    if (array.IsArray()) {
        for (const rapidjson::Value& element : array.GetArray()) {
            Ref<CRoom> room(new CRoom());
            room->ReadFromJson(element, allUsers);
            m_rooms.emplace_back(room.Get());
        }
    }
    SortByLastActivity();
}

int CRoomList::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out, {QueryPart<IRoomList>(IRoomList::IID(), this), QueryPart<IRoomList>(IObjectBase::IID(), this)});
}

int CRoomList::GetCount()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return static_cast<int>(m_rooms.size());
}

int CRoomList::FindById(const char* roomId, IRoom** out)
{
    if (roomId == nullptr || out == nullptr)
        return -4;
    *out = nullptr;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (const Ref<IRoom>& room : m_rooms) {
        if (RoomIdOf(room.Get()) == roomId) {
            *out = Ref<IRoom>(room).Detach();
            break;
        }
    }
    return 0;
}

int CRoomList::GetAt(unsigned index, IRoom** out)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (index >= m_rooms.size())
        return -1;
    if (out != nullptr)
        *out = Ref<IRoom>(m_rooms[index]).Detach();
    return 0;
}

int CRoomList::WithRoomAdded(IRoom* room, IRoomList** out)
{
    std::vector<Ref<IRoom>> rooms;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        rooms = m_rooms;
    }
    rooms.emplace_back(room);
    if (out != nullptr)
        *out = Ref<IRoomList>(new CRoomList(std::move(rooms))).Detach();
    return 0;
}

bool CRoomList::Contains(const char* roomId)
{
    Ref<IRoom> room;
    return FindById(roomId, room.OutParam()) == 0 && room;
}

int CRoomList::WithRoomRemoved(const char* roomId, IRoomList** out)
{
    if (roomId == nullptr)
        return -4;
    std::vector<Ref<IRoom>> rooms;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        for (const Ref<IRoom>& room : m_rooms)
            if (RoomIdOf(room.Get()) != roomId)
                rooms.push_back(room);
    }
    if (out != nullptr)
        *out = Ref<IRoomList>(new CRoomList(std::move(rooms))).Detach();
    return 0;
}

int CRoomList::SortByLastActivity()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    std::sort(m_rooms.begin(), m_rooms.end(), [](const Ref<IRoom>& a, const Ref<IRoom>& b) {
        return a->GetLastActivityTime() > b->GetLastActivityTime();
    });
    return 0;
}

}  // namespace coop
