// The application shell's legacy plug-in interface: a plug-in that the shell
// initialises once with the application object.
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

}  // namespace client
}  // namespace vk
