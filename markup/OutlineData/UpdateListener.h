// A direct subscriber that lives inside the object it calls back: no count,
// no "Destroyed" watch and no connection objects. A markup may hold a
// million contours, each watched by its container and watching its points,
// so each subscription costs one entry in the source's list and no more.
// Safe because the owner holds the source it subscribes to and unsubscribes
// before letting it go.
#pragma once

#include <qvl/ObjectImpl.h>

template <class Owner>
class UpdateListener : public qvl::INotifiable3 {
public:
    using Method = void (Owner::*)(qvl::IObject* sender);
    UpdateListener(Owner* owner, Method method) : m_owner(owner), m_method(method) {}
    UpdateListener(const UpdateListener&) = delete;
    UpdateListener& operator=(const UpdateListener&) = delete;

    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(
            id, out,
            {qvl::QueryEntry{qvl::INotifiable3::IID(), this}, qvl::QueryEntry{qvl::IObject::IID(), this},
             qvl::QueryEntry{qvl::IObjectBase::IID(), this}});
    }
    int QueryInterfaceAlias(const char* id, void** out) override { return QueryInterface(id, out); }
    bool IsUnique() override { return false; }
    int32_t GetRefCount() override { return 1; }
    void Subscribe(qvl::INotifiable3*, uintptr_t) override {}
    void Unsubscribe(qvl::INotifiable3*) override {}
    uint32_t GetOwnerThreadId() override { return 0; }
    int32_t SetOwnerThreadId(uint32_t) override { return 0; }

    int Notify(qvl::IObject* sender, const char*, const char*, qvl::IObject*, uintptr_t) override
    {
        (m_owner->*m_method)(sender);
        return 0;
    }

private:
    Owner* const m_owner;
    const Method m_method;
};
