// The root interfaces: every object that crosses a module boundary is an
// IObjectBase; nearly all are IObject; subscribers implement INotifiable3.
#pragma once

#include <cstdint>

// Binds an interface type to its identifier; the casts use T::IID().
#define QVL_INTERFACE_ID(text)                                                                                         \
    static constexpr const char* IID() { return text; }

namespace qvl {

struct IObjectBase {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IObjectBase/1.0")
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // Second query entry; forwards to QueryInterface.
    virtual int QueryInterfaceAlias(const char* id, void** out) = 0;
    virtual int QueryInterface(const char* id, void** out) = 0;
    virtual bool IsUnique() = 0;
    virtual int32_t GetRefCount() = 0;

protected:
    ~IObjectBase() = default;
};

struct INotifiable3;

struct IObject : IObjectBase {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IObject/1.0")
    virtual void Subscribe(INotifiable3* receiver, uintptr_t cookie) = 0;
    virtual void Unsubscribe(INotifiable3* receiver) = 0;
    virtual uint32_t GetOwnerThreadId() = 0;
    virtual int32_t SetOwnerThreadId(uint32_t threadId) = 0;

protected:
    ~IObject() = default;
};

struct INotifiable3 : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.INotifiable/3.0")
    virtual int Notify(IObject* sender, const char* interfaceId, const char* eventName, IObject* argument,
                       uintptr_t cookie) = 0;

protected:
    ~INotifiable3() = default;
};

// Identifier and event of the notification every object fires as it dies.
constexpr const char* kDestroyedEvent = "Destroyed";

}  // namespace qvl
