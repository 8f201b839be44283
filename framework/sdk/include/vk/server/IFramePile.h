// Image stacks: one image, a stereo pair (left at 0, right at 1) or a list,
// with one metadata map. The images are shared with whoever made the stack.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/IImage.h>
#include <qvl/interfaces/ISimpleMap.h>

#include <cassert>

namespace vk {
namespace server {

struct RecordedHardwareAttributes;

struct IFramePileBase : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.server.IFramePileBase/1.0")
    virtual int GetCount() = 0;
    virtual int GetImageBase(int index, qvl::IImageBase** out) = 0;
    // Negative when the stack has none recorded.
    virtual int GetRecordedHardwareAttributes(RecordedHardwareAttributes* out) = 0;

protected:
    ~IFramePileBase() = default;
};

struct IFramePile : IFramePileBase {
    QVL_INTERFACE_ID("com.velquor.vk.server.IFramePile/1.0")
    virtual int GetImage(int index, qvl::IImage** out) = 0;
    virtual int IsStereo(bool* out) = 0;
    virtual int IsStereo(int* out) = 0;
    virtual int GetStereoPair(int pairIndex, qvl::IImage** left, qvl::IImage** right) = 0;
    virtual int GetStereoPair(qvl::IImage** left, qvl::IImage** right) = 0;

    // The image at an index the caller knows to exist.
    qvl::Ref<qvl::IImage> GetImage(int index)
    {
        qvl::Ref<qvl::IImage> image;
        const int status = GetImage(index, image.OutParam());
        assert(status >= 0);
        (void)status;
        return image;
    }

protected:
    ~IFramePile() = default;
};

struct IFramePile1 : IFramePile {
    QVL_INTERFACE_ID("com.velquor.vk.server.IFramePile/1.1")
    using Base = IFramePile;

protected:
    ~IFramePile1() = default;
};

struct IConstFramePile : IFramePileBase {
    QVL_INTERFACE_ID("com.velquor.vk.server.IConstFramePile/1.0")
    virtual int GetConstImage(int index, qvl::IConstImage** out) = 0;
    virtual int IsStereo(bool* out) = 0;
    virtual int IsStereo(int* out) = 0;
    virtual int GetStereoPair(int pairIndex, qvl::IConstImage** left, qvl::IConstImage** right) = 0;
    virtual int GetStereoPair(qvl::IConstImage** left, qvl::IConstImage** right) = 0;

    qvl::Ref<qvl::IConstImage> GetConstImage(int index)
    {
        qvl::Ref<qvl::IConstImage> image;
        const int status = GetConstImage(index, image.OutParam());
        assert(status >= 0);
        (void)status;
        return image;
    }

protected:
    ~IConstFramePile() = default;
};

struct IConstFramePile1 : IConstFramePile {
    QVL_INTERFACE_ID("com.velquor.vk.server.IConstFramePile/1.1")
    using Base = IConstFramePile;

protected:
    ~IConstFramePile1() = default;
};

}  // namespace server
}  // namespace vk
