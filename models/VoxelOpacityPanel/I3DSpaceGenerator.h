// The video-to-model linker's service as its plug-in exports it: the 3D
// space generator that it keeps on every data view.
#pragma once

#include <vk/client/IView3DSpaceGenerator.h>

namespace vk {

struct I3DSpaceGenerator : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.I3DSpaceGenerator/1.0")
    // Null with 0 when the view has no generator.
    virtual int GetViewSpaceGenerator(qvl::IObject* view, IView3DSpaceGenerator** out) = 0;

protected:
    ~I3DSpaceGenerator() = default;
};

}  // namespace vk
