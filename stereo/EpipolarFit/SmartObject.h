// Reference count shared by the concrete classes of the calibration library.
// The count starts at 0: whoever receives a new object takes the first
// reference. It is a plain integer because the callers serialise AddRef and
// Release on one object.
#pragma once

#include <cstdint>

namespace pvx {

class SmartObject {
public:
    SmartObject() = default;
    SmartObject(const SmartObject&) = delete;
    SmartObject& operator=(const SmartObject&) = delete;
    virtual ~SmartObject();

protected:
    int32_t IncrementReference();
    // Deletes the whole object through this base when the count drops to 0.
    int32_t DecrementReference();

private:
    int32_t m_referenceCount = 0;
};

}  // namespace pvx
