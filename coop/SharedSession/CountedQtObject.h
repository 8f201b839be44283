// The framework's object interface for a Qt object that is also a framework
// object but derives from neither's implementation: Qt's cast by name then
// knows it by its own class and by "qvl::IObject" alone. Its count starts at
// 0 and the object deletes itself when the count falls back to 0; it
// answers the object interfaces only. Put at the top of the class, so that
// the object implementation and the count come first among its members.
#pragma once

#include <qvl/ObjectImpl.h>

#include <atomic>
#include <cstdint>

// Gives a class its reference count, interface lookup, subscriptions and owner thread, the last
// two forwarded to the embedded m_object. Release decides by the value its own atomic subtraction
// returns, so when several threads let go at once only one sees 0 and deletes. With a count of 1,
// fetch_sub returns 1, count becomes 0 and the object goes; the local copy is then returned
// because the member no longer exists. The object must therefore be created with new, and its
// creator must take a reference before anything else can take and drop one. The expansion ends
// under public access, which the following declarations inherit.
#define COOP_IMPLEMENT_COUNTED_QT_OBJECT()                                                                             \
private:                                                                                                               \
    ::qvl::ObjectImpl m_object;                                                                                        \
    std::atomic<int32_t> m_refCount{0};                                                                                \
                                                                                                                       \
public:                                                                                                                \
    int32_t AddRef() override { return m_refCount.fetch_add(1) + 1; }                                                  \
    int32_t Release() override                                                                                         \
    {                                                                                                                  \
        const int32_t count = m_refCount.fetch_sub(1) - 1;                                                             \
        if (count == 0)                                                                                                \
            delete this;                                                                                               \
        return count;                                                                                                  \
    }                                                                                                                  \
    int QueryInterfaceAlias(const char* id, void** out) override { return QueryInterface(id, out); }                   \
    int QueryInterface(const char* id, void** out) override                                                            \
    {                                                                                                                  \
        return ::qvl::QueryFromTable(id, out,                                                                          \
                                     {::qvl::QueryPart<::qvl::IObject>(::qvl::IObject::IID(), this),                   \
                                      ::qvl::QueryPart<::qvl::IObject>(::qvl::IObjectBase::IID(), this)});             \
    }                                                                                                                  \
    bool IsUnique() override { return m_refCount.load() == 1; }                                                        \
    int32_t GetRefCount() override { return m_refCount.load(); }                                                       \
    void Subscribe(::qvl::INotifiable3* receiver, uintptr_t cookie) override                                           \
    {                                                                                                                  \
        m_object.ObjectSubscribe(receiver, cookie);                                                                    \
    }                                                                                                                  \
    void Unsubscribe(::qvl::INotifiable3* receiver) override { m_object.ObjectUnsubscribe(receiver); }                 \
    uint32_t GetOwnerThreadId() override { return m_object.ObjectGetOwnerThreadId(); }                                 \
    int32_t SetOwnerThreadId(uint32_t threadId) override                                                               \
    {                                                                                                                  \
        m_object.ObjectSetOwnerThreadId(threadId);                                                                     \
        return 0;                                                                                                      \
    }
