// The record of one publication in a room, and the record of an error the
// server reported.
#pragma once

#include "CoopShared.h"

#include <coop/IRooms.h>

#include <qvl/ObjectImpl.h>

namespace coop {

// The record answers its own interface and the base one only; its object
// face (owner thread, "Destroyed") is the one it is raised through.
class CRoomDataResponse : public IRoomDataResponse, public qvl::IObject, public qvl::ObjectImpl {
public:
    // A null text gives a record whose four texts are all empty.
    CRoomDataResponse(const char* roomId, const char* userId, const char* slotId, const char* data);
    QVL_IMPLEMENT_OBJECT(CRoomDataResponse)
    int QueryInterface(const char* id, void** out) override;
    const char* GetRoomId() override { return m_roomId.c_str(); }
    const char* GetUserId() override { return m_userId.c_str(); }
    const char* GetSlotId() override { return m_slotId.c_str(); }
    const char* GetData() override { return m_data.c_str(); }

private:
    std::string m_roomId;
    std::string m_userId;
    std::string m_slotId;
    std::string m_data;
};

// A plain counted record: the object face it is raised through has no
// subscribers and no owner thread.
class CServerResponseBase : public IServerResponseBase, public qvl::IObject {
public:
    explicit CServerResponseBase(std::string message) : m_message(std::move(message)) {}
    QVL_IMPLEMENT_REFCOUNT(CServerResponseBase)
    void Subscribe(qvl::INotifiable3*, uintptr_t) override {}
    void Unsubscribe(qvl::INotifiable3*) override {}
    uint32_t GetOwnerThreadId() override { return 0; }
    int32_t SetOwnerThreadId(uint32_t) override { return 0; }
    int QueryInterface(const char* id, void** out) override;
    int GetMessage(qvl::IString** out) override;

private:
    std::string m_message;
};

}  // namespace coop
