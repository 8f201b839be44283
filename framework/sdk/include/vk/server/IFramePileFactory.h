// The factories of image stacks: version 1.0 takes the metadata as a
// recorded-hardware record, version 2.0 as a map.
#pragma once

#include <vk/server/IFramePile.h>
#include <vk/server/RecordedHardwareAttributes.h>

namespace vk {
namespace server {

// Both versions derive straight from qvl::IObject, so a pointer to one does not convert to the
// other; each has its own identifier. The Const methods form a second family: they take read-only
// images and give an IConstFramePile, which shares only IFramePileBase with IFramePile, so the
// choice is made at creation.
struct IFramePileFactory : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.server.IFramePileFactory/1.0")
    virtual int CreateStereoStack(qvl::IImage* left, qvl::IImage* right, const RecordedHardwareAttributes* attributes,
                                  IFramePile** out) = 0;
    virtual int CreateStack(qvl::IImage* image, const RecordedHardwareAttributes* attributes, IFramePile** out) = 0;
    // The parameter does not tell the element type, so the compiler cannot tell a list meant for
    // this method from one meant for CreateConstStackFromCollection.
    virtual int CreateStackFromCollection(qvl::ICollection* images, const RecordedHardwareAttributes* attributes,
                                          IFramePile** out) = 0;
    virtual int CreateConstStereoStack(qvl::IConstImage* left, qvl::IConstImage* right,
                                       const RecordedHardwareAttributes* attributes, IConstFramePile** out) = 0;
    virtual int CreateConstStack(qvl::IConstImage* image, const RecordedHardwareAttributes* attributes,
                                 IConstFramePile** out) = 0;
    virtual int CreateConstStackFromCollection(qvl::ICollection* images, const RecordedHardwareAttributes* attributes,
                                               IConstFramePile** out) = 0;
    // Unlike the Create methods, the copies take no metadata argument; a caller with other
    // metadata has to build a new stack.
    virtual int CopyStack(IFramePile* source, IFramePile** out) = 0;
    virtual int CopyConstStack(IConstFramePile* source, IConstFramePile** out) = 0;

protected:
    ~IFramePileFactory() = default;
};

// The methods match version 1.0 in name and order and differ only in the metadata parameter, so
// moving a caller over means turning its record into a map.
struct IFramePileFactory2 : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.server.IFramePileFactory/2.0")
    virtual int CreateStereoStack(qvl::IImage* left, qvl::IImage* right, qvl::ISimpleMap* metadata,
                                  IFramePile** out) = 0;
    virtual int CreateStack(qvl::IImage* image, qvl::ISimpleMap* metadata, IFramePile** out) = 0;
    virtual int CreateStackFromCollection(qvl::ICollection* images, qvl::ISimpleMap* metadata, IFramePile** out) = 0;
    virtual int CreateConstStereoStack(qvl::IConstImage* left, qvl::IConstImage* right, qvl::ISimpleMap* metadata,
                                       IConstFramePile** out) = 0;
    virtual int CreateConstStack(qvl::IConstImage* image, qvl::ISimpleMap* metadata, IConstFramePile** out) = 0;
    virtual int CreateConstStackFromCollection(qvl::ICollection* images, qvl::ISimpleMap* metadata,
                                               IConstFramePile** out) = 0;
    virtual int CopyStack(IFramePile* source, IFramePile** out) = 0;
    virtual int CopyConstStack(IConstFramePile* source, IConstFramePile** out) = 0;

protected:
    ~IFramePileFactory2() = default;
};

}  // namespace server
}  // namespace vk
