// Rooms of the cooperative server as the client sees them: rooms and room
// lists, room files grouped into combined files, slots, and the records of a
// publication and of a server error.
#pragma once

#include <coop/IUsers.h>

#include <qvl/interfaces/ICollection.h>

namespace coop {

struct IRoomFile : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.cooplib.IRoomFile/1.0")
    virtual int GetFileId(qvl::IString** out) = 0;
    virtual int GetGroupId(qvl::IString** out) = 0;
    virtual int GetFileName(qvl::IString** out) = 0;
    virtual int IsEqual(IRoomFile* other, bool* out) = 0;

protected:
    ~IRoomFile() = default;
};

struct IRoomFileList : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.cooplib.IRoomFileList/1.0")
    virtual int GetCount(int* out) = 0;
    virtual int GetAt(unsigned index, IRoomFile** out) = 0;
    virtual int Add(IRoomFile* file) = 0;
    virtual int IsEqual(IRoomFileList* other, bool* out) = 0;
    virtual int Contains(IRoomFile* file, bool* out) = 0;

protected:
    ~IRoomFileList() = default;
};

struct ICombinedRoomFile : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.cooplib.ICombinedRoomFile/1.0")
    virtual int GetFileList(IRoomFileList** out) = 0;
    virtual int GetGroupId(qvl::IString** out) = 0;
    virtual int IsEqual(ICombinedRoomFile* other, bool* out) = 0;
    virtual int IsSameGroup(ICombinedRoomFile* other, bool* out) = 0;

protected:
    ~ICombinedRoomFile() = default;
};

struct ICoopEntitySlot : qvl::IObjectBase {
    QVL_INTERFACE_ID("com.velquor.cooplib.ICoopEntitySlot/1.1")
    virtual void GetSlotId(qvl::IString** out) = 0;
    virtual void GetFilePath(qvl::IString** out) = 0;
    // In bytes, whole also past 4 GiB.
    virtual int64_t GetFileSize() = 0;
    virtual void GetCheckSum(qvl::IString** out) = 0;

protected:
    ~ICoopEntitySlot() = default;
};

struct ICoopEntitySlotList : qvl::IObjectBase {
    QVL_INTERFACE_ID("com.velquor.cooplib.ICoopEntitySlotList/2.0")
    virtual unsigned GetCount() = 0;
    virtual int FindById(const char* id, ICoopEntitySlot** out) = 0;
    virtual int GetAt(unsigned index, ICoopEntitySlot** out) = 0;

protected:
    ~ICoopEntitySlotList() = default;
};

struct IRoom : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.cooplib.IRoom/1.0")
    virtual void GetId(qvl::IString** out) = 0;
    virtual void GetTitle(qvl::IString** out) = 0;
    virtual int SetTitle(const char* title) = 0;
    virtual int64_t GetCreationTime() = 0;
    virtual int GetUsersInRoom(IUserInRoomList** out) = 0;
    virtual int SetUsersInRoom(IUserInRoomList* list) = 0;
    virtual int GetSlots(ICoopEntitySlotList** out) = 0;
    virtual int SetSlots(ICoopEntitySlotList* list) = 0;
    virtual int64_t GetLastActivityTime() = 0;
    virtual void SetLastActivityTime(int64_t time) = 0;
    virtual RGBColor GetColor() = 0;
    virtual int SetPendingNotification(IUserToRoomNotification* notification) = 0;
    virtual int GetPendingNotification(IUserToRoomNotification** out) = 0;
    virtual int GetFileList(IRoomFileList** out) = 0;
    virtual int SetFileList(IRoomFileList* list) = 0;
    virtual void FileListChanged(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual int ContainsFile(IRoomFile* file, bool* out) = 0;
    virtual int GetCombinedFiles(qvl::ICollection** out) = 0;
    virtual int FindCombinedFile(const char* groupId, ICombinedRoomFile** out) = 0;

protected:
    ~IRoom() = default;
};

struct IRoomList : qvl::IObjectBase {
    QVL_INTERFACE_ID("com.velquor.cooplib.IRoomList/1.0")
    virtual int GetCount() = 0;
    virtual int FindById(const char* roomId, IRoom** out) = 0;
    virtual int GetAt(unsigned index, IRoom** out) = 0;
    virtual int WithRoomAdded(IRoom* room, IRoomList** out) = 0;
    virtual bool Contains(const char* roomId) = 0;
    virtual int WithRoomRemoved(const char* roomId, IRoomList** out) = 0;
    virtual int SortByLastActivity() = 0;

protected:
    ~IRoomList() = default;
};

// Records with no events or owner thread of their own: their classes raise
// them through a separate object face, since an event carries an IObject.
struct IRoomDataResponse : qvl::IObjectBase {
    QVL_INTERFACE_ID("com.velquor.cooplib.IRoomDataResponse/1.0")
    virtual const char* GetRoomId() = 0;
    virtual const char* GetUserId() = 0;
    virtual const char* GetSlotId() = 0;
    virtual const char* GetData() = 0;

protected:
    ~IRoomDataResponse() = default;
};

struct IServerResponseBase : qvl::IObjectBase {
    QVL_INTERFACE_ID("com.velquor.cooplib.IServerResponseBase/1.0")
    virtual int GetMessage(qvl::IString** out) = 0;

protected:
    ~IServerResponseBase() = default;
};

}  // namespace coop
