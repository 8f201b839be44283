// Remote mouse cursors of the members of a room.
#pragma once

#include <qvl/interfaces/IObject.h>
#include <qvl/interfaces/IString.h>

namespace coop {

struct ICoopMouseMove : qvl::ICloneable {
    QVL_INTERFACE_ID("com.velquor.cooplib.ICoopMouseMove/2.0")
    virtual float GetX() = 0;
    virtual float GetY() = 0;
    virtual int GetUserId(qvl::IString** out) = 0;
    virtual int GetRoomId(qvl::IString** out) = 0;
    virtual int GetSlotId(qvl::IString** out) = 0;

protected:
    ~ICoopMouseMove() = default;
};

struct ICoopMouseList : qvl::IObjectBase {
    QVL_INTERFACE_ID("com.velquor.cooplib.ICoopMouseList/1.0")
    virtual int GetCount() = 0;
    virtual int GetAt(unsigned index, ICoopMouseMove** out) = 0;
    virtual int Add(ICoopMouseMove* move) = 0;

protected:
    ~ICoopMouseList() = default;
};

struct IMouseCursorManager : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.cooplib.IMouseCursorManager/1.0")
    virtual int Update(ICoopMouseMove* move) = 0;
    virtual int RemoveUser(const char* userId) = 0;
    virtual int Remove(const char* userId, const char* roomId) = 0;
    virtual int GetCursorsInSlot(const char* roomId, const char* slotId, ICoopMouseList** out) = 0;
    virtual void CursorsChangedInSlot(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IMouseCursorManager() = default;
};

}  // namespace coop
