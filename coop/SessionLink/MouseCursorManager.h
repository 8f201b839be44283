// The remote cursor store: the latest position each other user reported.
#pragma once

#include "CoopShared.h"

#include <coop/ICursors.h>

#include <qvl/ObjectImpl.h>

#include <mutex>
#include <vector>

namespace coop {

class CMouseMove : public ICoopMouseMove, public qvl::ObjectImpl {
public:
    CMouseMove(float x, float y, std::string userId, std::string roomId, std::string slotId)
        : m_x(x), m_y(y), m_userId(std::move(userId)), m_roomId(std::move(roomId)), m_slotId(std::move(slotId))
    {
    }
    // The argument of "CursorsChangedInSlot": a room and a slot only.
    CMouseMove(std::string roomId, std::string slotId) : CMouseMove(0, 0, "", std::move(roomId), std::move(slotId)) {}
    QVL_IMPLEMENT_OBJECT(CMouseMove)
    int QueryInterface(const char* id, void** out) override;
    int Clone(qvl::IObject** out) override;
    float GetX() override { return m_x; }
    float GetY() override { return m_y; }
    int GetUserId(qvl::IString** out) override;
    int GetRoomId(qvl::IString** out) override;
    int GetSlotId(qvl::IString** out) override;

    const std::string& UserId() const { return m_userId; }
    const std::string& RoomId() const { return m_roomId; }
    const std::string& SlotId() const { return m_slotId; }

private:
    float m_x;
    float m_y;
    std::string m_userId;
    std::string m_roomId;
    std::string m_slotId;
};

class CMouseList : public ICoopMouseList {
public:
    QVL_IMPLEMENT_REFCOUNT(CMouseList)
    int QueryInterface(const char* id, void** out) override;
    int GetCount() override;
    int GetAt(unsigned index, ICoopMouseMove** out) override;
    int Add(ICoopMouseMove* move) override;

private:
    std::recursive_mutex m_lock;
    std::vector<qvl::Ref<ICoopMouseMove>> m_moves;
};

class CMouseCursorManager : public IMouseCursorManager, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CMouseCursorManager)
    QVL_IMPLEMENT_EVENT(IMouseCursorManager, CursorsChangedInSlot, "CursorsChangedInSlot")
    int QueryInterface(const char* id, void** out) override;
    int Update(ICoopMouseMove* move) override;
    int RemoveUser(const char* userId) override;
    int Remove(const char* userId, const char* roomId) override;
    int GetCursorsInSlot(const char* roomId, const char* slotId, ICoopMouseList** out) override;
    virtual void FireCursorsChangedInSlot(ICoopMouseMove* argument);

private:
    // A stored position with its texts, read once when it is stored:
    // positions never change.
    struct Position {
        qvl::Ref<ICoopMouseMove> move;
        std::string userId;
        std::string roomId;
        std::string slotId;
    };

    std::recursive_mutex m_lock;
    std::vector<Position> m_positions;
};

}  // namespace coop
