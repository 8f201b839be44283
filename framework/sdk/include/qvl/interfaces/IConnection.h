// A connection handle: releasing its last reference disconnects.
#pragma once

#include <qvl/interfaces/IObject.h>

namespace qvl {

struct IConnection : IObjectBase {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IConnection/1.0")
    virtual void Disconnect() = 0;
    // The source is being destroyed: forget it without calling it.
    virtual void Detach() = 0;

protected:
    ~IConnection() = default;
};

// What a connected member function receives for each notification.
struct NotifyData {
    IObject* sender;
    const char* interfaceId;
    const char* eventName;
    IObject* argument;
    uintptr_t cookie;
};

enum DeliveryMode : int32_t {
    DELIVERY_DIRECT = 0,       // on the firing thread, inside Fire
    DELIVERY_OWNER_THREAD = 1  // posted to the target's owner thread
};

// Thread message that carries a notification record to its owner thread.
constexpr uint32_t kNotificationMessage = 3037;

}  // namespace qvl
