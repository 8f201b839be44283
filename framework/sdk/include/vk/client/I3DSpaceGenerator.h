// Finds the 3D space linker of a data view for plug-ins that work on the
// view's 3D models, such as the volume scan panels that move the trackball's
// rotation centre.
#pragma once

#include <qvl/interfaces/IObject.h>

namespace vk {

// Contract under which the video-to-model linker exports its space generator.
constexpr const char* kSpaceGeneratorContract = "com.velquor.vk.SpaceGeneratorContract/1.0";

struct I3DSpaceGenerator : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.I3DSpaceGenerator/1.0")
    // The view's IView3DSpaceGenerator with one reference, or null (still 0)
    // when the view has none.
    virtual int GetViewSpaceGenerator(qvl::IObject* view, qvl::IObject** out) = 0;

protected:
    ~I3DSpaceGenerator() = default;
};

}  // namespace vk
