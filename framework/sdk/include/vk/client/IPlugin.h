// The plug-ins that the application shell starts when its event loop first
// runs: legacy plug-ins, initialised once with the application object, and
// GUI plug-ins, initialised and uninitialised by the main window.
#pragma once

#include <qvl/interfaces/IObject.h>

namespace vk {
namespace client {

struct IPlugin : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IPlugin/1.0")
    virtual int Initialize(qvl::IObject* application) = 0;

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

}  // namespace client
}  // namespace vk
