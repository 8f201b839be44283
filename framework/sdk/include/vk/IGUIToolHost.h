// The instruments server: keeps at most one instrument active and hands it the
// drawing and the input of the views it serves. Any plug-in may set, add,
// remove and read instruments through it.
#pragma once

#include <qvl/interfaces/IObject.h>

namespace vk {

struct IGUIInstrument;

struct IGUIToolHost : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IGUIToolHost/1.0")
    // Makes the instrument the active one; null makes none active. The
    // instrument need not be registered. Raises "ActiveInstrumentChanged" at
    // the end of every call that does not fail, also when nothing changed.
    virtual int SetActiveInstrument(IGUIInstrument* instrument) = 0;
    // Registers the instrument; the same one may be registered more than once.
    virtual int AddInstrument(IGUIInstrument* instrument) = 0;
    // Unregisters its first registration; 0 also when it was not registered.
    virtual int RemoveInstrument(IGUIInstrument* instrument) = 0;
    // "ActiveInstrumentChanged": the argument is the active instrument
    // afterwards, null when none is active.
    virtual void ActiveInstrumentChangedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IGUIToolHost() = default;
};

struct IGUIToolHost1 : IGUIToolHost {
    QVL_INTERFACE_ID("com.velquor.vk.IGUIToolHost/1.1")
    // The active instrument with one reference, or null when none is active.
    virtual int GetActiveInstrument(IGUIInstrument** out) = 0;

protected:
    ~IGUIToolHost1() = default;
};

}  // namespace vk
