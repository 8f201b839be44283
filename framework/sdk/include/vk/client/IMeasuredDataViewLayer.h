// A layer that knows the physical size of one pixel of the image it shows.
#pragma once

#include <qvl/interfaces/IObject.h>

namespace vk {

struct IMeasuredDataViewLayer : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IMeasuredDataViewLayer/1.0")
    // Micrometres per image pixel; -1.0 with result -1 when the data carries
    // no scale.
    virtual int GetMicronsInPixel(double* out) = 0;
    // "MicronsInPixelsUpdated": argument a double variant with the new scale.
    virtual void MicronsInPixelsUpdated(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IMeasuredDataViewLayer() = default;
};

}  // namespace vk
