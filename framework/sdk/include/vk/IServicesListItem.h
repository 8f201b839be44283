// Objects shown in the services tree that take drops themselves, such as the
// data server of a cooperative room: the tree asks them before it moves
// anything.
#pragma once

#include <qvl/interfaces/IObject.h>

namespace vk {

struct IDragDropData;

struct IServicesListItem : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IServicesListItem/1.0")
    virtual int IsDropTarget(bool* out) = 0;
    virtual int CanDrop(IDragDropData* data, bool* out) = 0;
    virtual int Drop(IDragDropData* data) = 0;

protected:
    ~IServicesListItem() = default;
};

}  // namespace vk
