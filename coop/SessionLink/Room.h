// Rooms of this user and the snapshot lists that hold them.
#pragma once

#include "CoopShared.h"
#include "ThreadSafeLists.h"

#include <coop/IRooms.h>

#include <qvl/ObjectImpl.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace coop {

class CRoom : public IRoom, public qvl::ObjectImpl {
public:
    CRoom();
    QVL_IMPLEMENT_OBJECT(CRoom)
    QVL_IMPLEMENT_EVENT(IRoom, FileListChanged, "FileListChanged")
    int QueryInterface(const char* id, void** out) override;

    // Fills a room fresh from its constructor. -1 when the members cannot be
    // read (the room then keeps no members, slots or files); a time or slot
    // size that cannot be read throws PeerDataError.
    int ReadFromJson(const rapidjson::Value& json, IUserList* allUsers);

    void GetId(qvl::IString** out) override { StoreString(m_id.Read(), out); }
    void GetTitle(qvl::IString** out) override { StoreString(m_title.Read(), out); }
    int SetTitle(const char* title) override;
    int64_t GetCreationTime() override { return m_creationTime; }
    int GetUsersInRoom(IUserInRoomList** out) override;
    int SetUsersInRoom(IUserInRoomList* list) override;
    int GetSlots(ICoopEntitySlotList** out) override;
    int SetSlots(ICoopEntitySlotList* list) override;
    int64_t GetLastActivityTime() override { return m_lastActivityTime.load(); }
    void SetLastActivityTime(int64_t time) override { m_lastActivityTime.store(time); }
    RGBColor GetColor() override { return m_color; }
    int SetPendingNotification(IUserToRoomNotification* notification) override;
    int GetPendingNotification(IUserToRoomNotification** out) override;
    int GetFileList(IRoomFileList** out) override;
    int SetFileList(IRoomFileList* list) override;
    int ContainsFile(IRoomFile* file, bool* out) override;
    int GetCombinedFiles(qvl::ICollection** out) override;
    int FindCombinedFile(const char* groupId, ICombinedRoomFile** out) override;
    virtual void FireFileListChanged(qvl::IObject* argument);

    std::string Id() const { return m_id.Read(); }

private:
    int ReadMembers(const rapidjson::Value& json, IUserList* allUsers);

    Cell<std::string> m_id;
    Cell<std::string> m_title;
    int64_t m_creationTime = 0;
    std::atomic<int64_t> m_lastActivityTime{0};
    RGBColor m_color;
    // The holders are replaced whole, each under its own lock.
    std::recursive_mutex m_memberLock;
    qvl::Ref<CThreadSafeUserInRoomList> m_members;
    std::recursive_mutex m_slotLock;
    qvl::Ref<CThreadSafeSlotList> m_slots;
    Cell<qvl::Ref<IUserToRoomNotification>> m_pending;
    std::recursive_mutex m_fileLock;
    qvl::Ref<IRoomFileList> m_files;
};

// The id of any room, through its interface.
std::string RoomIdOf(IRoom* room);

class CRoomList : public IRoomList {
public:
    CRoomList() = default;
    explicit CRoomList(std::vector<qvl::Ref<IRoom>> rooms);
    // The rooms of a JSON array, sorted; throws PeerDataError as rooms do.
    CRoomList(const rapidjson::Value& array, IUserList* allUsers);
    QVL_IMPLEMENT_REFCOUNT(CRoomList)
    int QueryInterface(const char* id, void** out) override;
    int GetCount() override;
    int FindById(const char* roomId, IRoom** out) override;
    int GetAt(unsigned index, IRoom** out) override;
    int WithRoomAdded(IRoom* room, IRoomList** out) override;
    bool Contains(const char* roomId) override;
    int WithRoomRemoved(const char* roomId, IRoomList** out) override;
    int SortByLastActivity() override;

private:
    std::recursive_mutex m_lock;
    std::vector<qvl::Ref<IRoom>> m_rooms;
};

}  // namespace coop
