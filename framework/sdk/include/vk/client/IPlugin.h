// The plug-ins that the main window starts when its event loop first runs:
// legacy plug-ins (given the application) and GUI plug-ins (initialised and
// uninitialised by the window).
#pragma once

#include <qvl/interfaces/IObject.h>

namespace vk {

struct IApplication;

struct IPlugin : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IPlugin/1.0")
    virtual int Initialize(IApplication* application) = 0;

protected:
    ~IPlugin() = default;
};

struct IGUIPlugin : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IGUIPlugin/1.0")
    virtual int Initialize() = 0;
    virtual int Uninitialize() = 0;

protected:
    ~IGUIPlugin() = default;
};

}  // namespace vk
