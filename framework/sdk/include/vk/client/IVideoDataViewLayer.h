// What the video controls ask of the layer that plays a recorded video.
#pragma once

#include <qvl/interfaces/IString.h>

namespace vk {

struct IVideoDataViewLayer : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IVideoDataViewLayer/1.0")
    // "17", or "17:29" for the left and right frame of a stereo pair (one-based);
    // swapped puts the right frame first. A null out is accepted.
    virtual int GetFrameText(bool swapped, qvl::IString** out) = 0;

protected:
    ~IVideoDataViewLayer() = default;
};

struct IVideoDataViewLayer1 : IVideoDataViewLayer {
    QVL_INTERFACE_ID("com.velquor.vk.client.IVideoDataViewLayer/1.1")
    // The layer's own playback controller; null when it has none.
    virtual int GetController(qvl::IObject** out) = 0;

protected:
    ~IVideoDataViewLayer1() = default;
};

}  // namespace vk
