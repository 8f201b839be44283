// A plug-in that is asked before the main window closes.
#pragma once

#include <qvl/interfaces/IObject.h>

namespace qvl {

struct IApplicationEventsListenerPlugin : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IApplicationEventsListenerPlugin/1.0")
    // A negative result keeps the window open.
    virtual int OnApplicationClosing() = 0;

protected:
    ~IApplicationEventsListenerPlugin() = default;
};

}  // namespace qvl
