// A stereo pair as one data item: the left image describes the pair.
#pragma once

#include <qvl/interfaces/IImage.h>

namespace vk {

struct IStereoImage : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IStereoImage/1.0")
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual int GetFormat() = 0;
    virtual int GetRepres() = 0;
    virtual int GetOrientation() = 0;
    virtual int GetPixelSize() = 0;
    virtual int GetLeftImage(qvl::IConstImage** out) = 0;
    virtual int GetRightImage(qvl::IConstImage** out) = 0;

protected:
    ~IStereoImage() = default;
};

struct IStereoImage1 : IStereoImage {
    QVL_INTERFACE_ID("com.velquor.vk.IStereoImage/1.1")
    virtual int Update() = 0;
    virtual void UpdatedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IStereoImage1() = default;
};

// Answers the core image factory's identifier, as the stereo factories always have.
struct IStereoImageFactory : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IImageFactory/1.0")
    virtual int CreateStereoImage(qvl::IConstImage* left, qvl::IConstImage* right, IStereoImage1** out) = 0;

protected:
    ~IStereoImageFactory() = default;
};

}  // namespace vk
