// Objects whose state a cooperative session may share between stations: the
// object publishes its state as text through "StateChanged" and changes only
// when a text comes back through SetCooperativeState.
#pragma once

#include <qvl/interfaces/IConnection.h>
#include <qvl/interfaces/IObject.h>

namespace coop {

struct ICooperable : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.coopplugin.ICooperable/1.0")
    // The record of a "StateChanged" notification; its argument is the state
    // as a qvl::IString.
    virtual void SetCooperativeState(const qvl::NotifyData& data) = 0;
    virtual void StateChanged(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~ICooperable() = default;
};

}  // namespace coop
