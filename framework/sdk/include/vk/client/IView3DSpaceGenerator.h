// A data view's linker of 3D model layers as other plug-ins see it: the
// trackball it offers while no movie drives the models.
#pragma once

#include <vk/client/I3DSpaceTrackballViewController.h>

namespace vk {

struct IView3DSpaceGenerator : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IView3DSpaceGenerator/1.0")
    // Null with 0 while no trackball drives the view's models.
    virtual int GetTrackballController(I3DSpaceTrackballViewController** out) = 0;
    // "ControllerUpdated", keyed under the trackball controller's identifier:
    // ask GetTrackballController again.
    virtual void ControllerUpdatedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IView3DSpaceGenerator() = default;
};

}  // namespace vk
