// A still image as a data item.
#pragma once

#include <qvl/interfaces/IImage.h>

namespace vk {

struct IPictureData : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IPictureData/1.0")
    // The held image itself, not a copy.
    virtual int GetImage(qvl::IConstImage** out) = 0;
    // Fires Updated: for whoever changed the image's pixels.
    virtual int Update() = 0;
    virtual void UpdatedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IPictureData() = default;
};

// Makes image data items over images that the caller read.
struct IPictureDataFactory : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IPictureDataFactory/1.0")
    virtual int CreatePictureData(qvl::IConstImage* image, IPictureData** out) = 0;

protected:
    ~IPictureDataFactory() = default;
};

}  // namespace vk
