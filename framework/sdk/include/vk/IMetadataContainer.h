// The metadata map that data items and image stacks carry.
#pragma once

#include <qvl/interfaces/ISimpleMap.h>

namespace vk {

struct IMetadataContainer : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IMetadataContainer/1.0")
    // The held map itself, not a copy.
    virtual int GetMetadata(qvl::ISimpleMap** out) = 0;
    // Fires MetadataUpdated; for callers that changed the held map.
    virtual int NotifyMetadataUpdated() = 0;
    // Holds the caller's map; fires MetadataUpdated.
    virtual int SetMetadata(qvl::ISimpleMap* map) = 0;
    virtual void MetadataUpdatedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IMetadataContainer() = default;
};

}  // namespace vk
