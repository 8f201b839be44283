// Images with 16-bit samples shown through a tone conversion.
#pragma once

#include <vk/IRawConverterAlgorithm.h>
#include <vk/server/IFramePile.h>

#include <qvl/interfaces/IImage.h>

namespace vk {

namespace server {

// The image comes out as a qvl::IConstImage, so a caller that wants to change samples needs its
// own copy.
struct IRAWPictureData : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.server.IRAWPictureData/1.0")
    // The 16-bit samples themselves, never converted.
    virtual int GetRawImage(qvl::IConstImage** out) = 0;

protected:
    ~IRAWPictureData() = default;
};

// Not derived from IRAWPictureData: a pointer to one cannot be used as the other, and here the
// caller picks the eye by method instead of by an index.
struct IStereoRAWPictureData : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.server.IStereoRAWPictureData/1.0")
    virtual int GetLeftRawImage(qvl::IConstImage** out) = 0;
    virtual int GetRightRawImage(qvl::IConstImage** out) = 0;

protected:
    ~IStereoRAWPictureData() = default;
};

struct IImagePipeline : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.server.IImagePipeline/1.0")
    virtual int SetRawConverter(IRawConverterAlgorithm* converter) = 0;
    virtual int GetRawConverter(IRawConverterAlgorithm** out) = 0;
    // No enhancer exists yet: both give STATUS_NOT_IMPLEMENTED.
    virtual int SetEnhancer(qvl::IObject* enhancer) = 0;
    virtual int GetEnhancer(qvl::IObject** out) = 0;
    // Subscribing and unsubscribing share this one method, told apart by connect. It returns
    // nothing, so the caller gets no status back.
    virtual void RawConverterUpdatedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual void EnhancerUpdatedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IImagePipeline() = default;
};

}  // namespace server
}  // namespace vk
