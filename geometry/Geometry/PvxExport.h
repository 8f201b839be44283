// The object base of everything that Geometry's exports hand out: a pure interface
// with AddRef and Release, and the reference count beside it.
//
// Counts start at 0, because a factory's object belongs to whoever takes the first
// reference. AddRef and Release always answer 0, never the count; the counting is
// plain, not atomic, so an object is used by one thread at a time.
#pragma once

#include <cstdint>

class IPvxExport {
public:
    virtual ~IPvxExport() = default;
    virtual std::int32_t AddRef() = 0;
    virtual std::int32_t Release() = 0;
};

namespace pvx {

class SmartObject {
public:
    virtual ~SmartObject() = default;

protected:
    std::int32_t m_refCount = 0;
};

// Implements the counting of an exported interface; the last Release deletes the
// whole object through the SmartObject part.
template <class Interface>
class TSmartObject : public Interface, public SmartObject {
public:
    std::int32_t AddRef() override
    {
        ++m_refCount;
        return 0;
    }
    std::int32_t Release() override
    {
        if (--m_refCount == 0)
            delete static_cast<SmartObject*>(this);
        return 0;
    }
};

// Points a held reference at another object: takes a reference to the new one (may
// be null), then lets go of the old.
template <class T>
void Reassign(T*& held, T* object)
{
    if (object != nullptr)
        object->AddRef();
    if (held != nullptr)
        held->Release();
    held = object;
}

}  // namespace pvx
