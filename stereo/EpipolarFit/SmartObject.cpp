/*
 * Counts references and deletes the object at 0, returning a local copy because the member is gone
 * by then.
 */
#include "SmartObject.h"

namespace pvx {

SmartObject::~SmartObject() = default;

int32_t SmartObject::IncrementReference() { return ++m_referenceCount; }

int32_t SmartObject::DecrementReference()
{
    const int32_t count = --m_referenceCount;
    if (count == 0)
        delete this;
    return count;
}

}  // namespace pvx
