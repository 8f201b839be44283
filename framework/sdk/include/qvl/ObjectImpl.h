// The standard implementation every class compiles in: the subscription
// store, the ObjectImpl base with the "Destroyed" event and owner thread,
// and the macros that give a class its counting and querying operations.
#pragma once

#include <qvl/Result.h>
#include <qvl/interfaces/IObject.h>
#include <qvl/platform/Platform.h>

#include <atomic>
#include <cstring>
#include <initializer_list>
#include <list>
#include <mutex>
#include <string>

namespace qvl {

// Subscriptions of one object, guarded by its own recursive lock. Fire calls
// the receivers with the lock held. A receiver may unsubscribe (itself or
// others) or subscribe during a Fire on the same thread: removals are only
// marked while a Fire walks the list and are swept when the outermost Fire
// ends, so the walk never steps through a freed entry.
class EventsContainer3Impl {
public:
    EventsContainer3Impl() = default;
    ~EventsContainer3Impl();
    EventsContainer3Impl(const EventsContainer3Impl&) = delete;
    EventsContainer3Impl& operator=(const EventsContainer3Impl&) = delete;

    void Subscribe(const char* interfaceId, const char* eventName, INotifiable3* receiver, uintptr_t cookie);
    void Unsubscribe(const char* interfaceId, const char* eventName, INotifiable3* receiver);
    void Fire(const char* interfaceId, const char* eventName, IObject* sender, IObject* argument);
    void Clear();

    bool IsInEvent() const { return m_fireDepth > 0; }
    size_t GetCount();

private:
    struct Subscription {
        std::string key;
        INotifiable3* receiver;
        uintptr_t cookie;
        bool removed;
    };
    void SweepLocked();

    std::list<Subscription> m_subscriptions;
    std::recursive_mutex m_lock;
    int m_fireDepth = 0;
    bool m_hasRemoved = false;
};

// Base part of every object that implements IObject. Its destructor fires
// "Destroyed" with the address of this part as sender.
class ObjectImpl {
public:
    ObjectImpl();
    ~ObjectImpl();
    ObjectImpl(const ObjectImpl&) = delete;
    ObjectImpl& operator=(const ObjectImpl&) = delete;

protected:
    EventsContainer3Impl m_destroyedEvents;
    EventsContainer3Impl m_events;
    std::atomic<uint32_t> m_ownerThreadId;

public:
    // Used by the macros below.
    void ObjectSubscribe(INotifiable3* receiver, uintptr_t cookie);
    void ObjectUnsubscribe(INotifiable3* receiver);
    uint32_t ObjectGetOwnerThreadId() const { return m_ownerThreadId.load(std::memory_order_relaxed); }
    void ObjectSetOwnerThreadId(uint32_t id) { m_ownerThreadId.store(id, std::memory_order_relaxed); }
    EventsContainer3Impl& Events() { return m_events; }
};

// One entry of a query table: an identifier and the interface part that
// answers it.
struct QueryEntry {
    const char* id;
    IObjectBase* part;
};

// Answers a query from a table in order: exact byte-for-byte comparison, the
// first match wins; AddRef goes through the matched part.
int QueryFromTable(const char* id, void** out, std::initializer_list<QueryEntry> table);

template <class I, class T>
inline QueryEntry QueryPart(const char* id, T* self)
{
    return QueryEntry{id, static_cast<IObjectBase*>(static_cast<I*>(self))};
}

namespace internal {

// Last-reference release: the fall to zero is ordered against weak
// references that are being turned into strong ones on other threads.
inline int32_t ReleaseCount(std::atomic<int32_t>& count)
{
    int32_t c = count.load(std::memory_order_acquire);
    while (c > 1) {
        if (count.compare_exchange_weak(c, c - 1, std::memory_order_acq_rel))
            return c - 1;
    }
    std::lock_guard<std::mutex> guard(platform::WeakReferenceLock());
    return count.fetch_sub(1, std::memory_order_acq_rel) - 1;
}

}  // namespace internal
}  // namespace qvl

// Counting operations for a class; the count lives in the class and starts at
// 0. A class that implements only IObjectBase uses this one alone.
#define QVL_IMPLEMENT_REFCOUNT(Class)                                                                                  \
public:                                                                                                                \
    int32_t AddRef() override { return m_refCount.fetch_add(1, std::memory_order_acq_rel) + 1; }                       \
    int32_t Release() override                                                                                         \
    {                                                                                                                  \
        int32_t qvlCount_ = ::qvl::internal::ReleaseCount(m_refCount);                                                 \
        if (qvlCount_ == 0) {                                                                                          \
            /* the macro stands in the most derived class: this is its own type */                                     \
            _Pragma("GCC diagnostic push")                                                                             \
                _Pragma("GCC diagnostic ignored \"-Wdelete-non-virtual-dtor\"") delete this;                           \
            _Pragma("GCC diagnostic pop")                                                                              \
        }                                                                                                              \
        return qvlCount_;                                                                                              \
    }                                                                                                                  \
    int QueryInterfaceAlias(const char* id, void** out) override { return QueryInterface(id, out); }                   \
    bool IsUnique() override { return m_refCount.load(std::memory_order_relaxed) == 1; }                               \
    int32_t GetRefCount() override { return m_refCount.load(std::memory_order_relaxed); }                              \
                                                                                                                       \
protected:                                                                                                             \
    std::atomic<int32_t> m_refCount{0};                                                                                \
                                                                                                                       \
public:

// The full standard implementation for a class derived from ObjectImpl.
#define QVL_IMPLEMENT_OBJECT(Class)                                                                                    \
    QVL_IMPLEMENT_REFCOUNT(Class)                                                                                      \
    void Subscribe(::qvl::INotifiable3* receiver, uintptr_t cookie) override                                           \
    {                                                                                                                  \
        ::qvl::ObjectImpl::ObjectSubscribe(receiver, cookie);                                                          \
    }                                                                                                                  \
    void Unsubscribe(::qvl::INotifiable3* receiver) override { ::qvl::ObjectImpl::ObjectUnsubscribe(receiver); }       \
    uint32_t GetOwnerThreadId() override { return ::qvl::ObjectImpl::ObjectGetOwnerThreadId(); }                       \
    int32_t SetOwnerThreadId(uint32_t id) override                                                                     \
    {                                                                                                                  \
        ::qvl::ObjectImpl::ObjectSetOwnerThreadId(id);                                                                 \
        return 0;                                                                                                      \
    }

// The event operation of an interface for event `Name` of interface `Iface`:
// connect true subscribes, false unsubscribes, on the object's events.
#define QVL_IMPLEMENT_EVENT(Iface, Method, Name)                                                                       \
    void Method(::qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override                                \
    {                                                                                                                  \
        if (connect)                                                                                                   \
            m_events.Subscribe(Iface::IID(), Name, receiver, cookie);                                                  \
        else                                                                                                           \
            m_events.Unsubscribe(Iface::IID(), Name, receiver);                                                        \
    }
