// Image stacks: one image, a stereo pair (left at 0, right at 1) or a list.
//
// Stand-in until the image-stack plug-in lands: the interfaces carry the
// identifiers and operation order that plug-in serves, so code written
// against them keeps working when the real header replaces this one.
#pragma once

#include <qvl/interfaces/IImage.h>
#include <qvl/interfaces/IObject.h>

namespace vk {
namespace server {

struct RecordedHardwareAttributes;

struct IFramePileBase : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.server.IFramePileBase/1.0")
    virtual int GetCount() = 0;
    virtual int GetImageBase(int index, qvl::IImageBase** out) = 0;
    virtual int GetRecordedHardwareAttributes(RecordedHardwareAttributes* out) = 0;

protected:
    ~IFramePileBase() = default;
};

struct IConstFramePile : IFramePileBase {
    QVL_INTERFACE_ID("com.velquor.vk.server.IConstFramePile/1.0")
    virtual int GetConstImage(int index, qvl::IConstImage** out) = 0;
    virtual int IsStereo(bool* out) = 0;
    virtual int IsStereo(int* out) = 0;
    virtual int GetStereoPair(int pairIndex, qvl::IConstImage** left, qvl::IConstImage** right) = 0;
    virtual int GetStereoPair(qvl::IConstImage** left, qvl::IConstImage** right) = 0;

protected:
    ~IConstFramePile() = default;
};

struct IConstFramePile1 : IConstFramePile {
    QVL_INTERFACE_ID("com.velquor.vk.server.IConstFramePile/1.1")

protected:
    ~IConstFramePile1() = default;
};

}  // namespace server
}  // namespace vk
