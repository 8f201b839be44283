// The deserializer factories of the shell's layer states. They add nothing to
// qvl::IObject; their qvl::IDeserializable side does the work.
#pragma once

#include <qvl/interfaces/IObject.h>

namespace vk {

struct IPictureDataViewLayerStateFactory : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IPictureDataViewLayerStateFactory/1.0")
protected:
    ~IPictureDataViewLayerStateFactory() = default;
};

struct IVideoStreamDataViewLayerStateFactory : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IVideoStreamDataViewLayerStateFactory/1.0")
protected:
    ~IVideoStreamDataViewLayerStateFactory() = default;
};

struct IStereoPictureDataViewLayerStateFactory : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IStereoPictureDataViewLayerStateFactory/1.0")
protected:
    ~IStereoPictureDataViewLayerStateFactory() = default;
};

}  // namespace vk
