// Answered by the data of live microscope layers: leads to the hardware
// object behind the stream.
#pragma once

#include <qvl/interfaces/IObject.h>

namespace vk {
namespace client {

struct IDataWrapperForImageProcessor : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IDataWrapperForImageProcessor/1.0")
    virtual int GetImageProcessor(qvl::IObject** out) = 0;

protected:
    ~IDataWrapperForImageProcessor() = default;
};

}  // namespace client
}  // namespace vk
