// References that also own the connections made from their object's events.
#pragma once

#include <qvl/helpers/Connect.h>

#include <vector>

namespace qvl {

namespace internal {

// The connections that a notifying reference has made from its object.
class OwnedConnections {
public:
    // line: where a failed connection reports, as the reference's diagnostics
    // have always named it.
    template <class TIface, class TSource, class TTarget, class R>
    int Connect(TSource* source, EventOperation<TIface> operation, TTarget* target, R (TTarget::*method)(NotifyData&),
                int32_t mode, uintptr_t cookie, int line)
    {
        Ref<IConnection> connection;
        int status = qvl::Connect<TIface>(source, operation, target, method, cookie, mode, connection.OutParam());
        QVL_RETURN_FAIL_IF_FAILED_AT(status, "qvl/Helpers/NotifyRef", line);
        m_connections.push_back(connection);
        return STATUS_OK;
    }

    int Release()
    {
        std::vector<Ref<IConnection>> released;
        released.swap(m_connections);
        for (auto& c : released)
            c.Reset();  // oldest first
        return STATUS_OK;
    }
    // Forgets the connections without releasing them: their holder moved on.
    void Clear() { m_connections.clear(); }
    // The object has died: the connections forget their source.
    void DetachAll()
    {
        for (auto& c : m_connections)
            c->Detach();
    }
    size_t Count() const { return m_connections.size(); }

private:
    std::vector<Ref<IConnection>> m_connections;
};

}  // namespace internal

template <class T>
class NotifyRef {
public:
    NotifyRef() = default;
    NotifyRef(T* p) : m_pointer(p) {}
    NotifyRef(const NotifyRef& other) = default;
    NotifyRef(NotifyRef&& other) noexcept
        : m_pointer(std::move(other.m_pointer)), m_connections(std::move(other.m_connections))
    {
    }
    ~NotifyRef() { ReleaseConnections(); }

    NotifyRef& operator=(NotifyRef&& other) noexcept
    {
        if (this != &other) {
            ReleaseConnections();
            m_pointer = std::move(other.m_pointer);
            m_connections = std::move(other.m_connections);
            other.m_connections.Clear();
        }
        return *this;
    }
    NotifyRef& operator=(const NotifyRef& other)
    {
        if (this != &other) {
            ReleaseConnections();
            m_pointer = other.m_pointer;
            m_connections = other.m_connections;
        }
        return *this;
    }
    // Drops every connection, even when p is the object already held.
    NotifyRef& operator=(T* p)
    {
        ReleaseConnections();
        m_pointer = p;
        return *this;
    }

    T* Get() const { return m_pointer.Get(); }
    T* operator->() const { return m_pointer.operator->(); }
    operator T*() const { return m_pointer.Get(); }
    explicit operator bool() const { return static_cast<bool>(m_pointer); }
    bool operator==(const T* p) const { return m_pointer.Get() == p; }
    bool operator==(const Ref<T>& r) const { return m_pointer.Get() == r.Get(); }

    template <class TIface, class TTarget, class R>
    int Connect(internal::EventOperation<TIface> operation, TTarget* target, R (TTarget::*method)(NotifyData&),
                int32_t mode = DELIVERY_DIRECT, uintptr_t cookie = 0)
    {
        return m_connections.Connect<TIface>(m_pointer.Get(), operation, target, method, mode, cookie, 33);
    }

    int ReleaseConnections() { return m_connections.Release(); }
    size_t GetConnectionCount() const { return m_connections.Count(); }

private:
    Ref<T> m_pointer;
    internal::OwnedConnections m_connections;
};

// A weak reference with connections: when the object dies, the connections
// are detached (they forget their source) and the reference becomes null.
template <class T>
class NotifyWeakRef {
public:
    // The notifier that watches the object's "Destroyed" event.
    using CNotifyImpl = internal::WeakNotifier<T>;

    NotifyWeakRef() : m_watch(&NotifyWeakRef::OnDestroyed, this) {}
    NotifyWeakRef(T* p) : NotifyWeakRef() { m_watch.Watch(p); }
    // The connections move along with the object: the new holder releases
    // them, or detaches them when the object dies.
    NotifyWeakRef(NotifyWeakRef&& other) : NotifyWeakRef()
    {
        Ref<T> strong = other.Lock();
        m_connections = std::move(other.m_connections);
        other.m_connections.Clear();
        other.m_watch.Unwatch();
        m_watch.Watch(strong.Get());
    }
    NotifyWeakRef(const NotifyWeakRef&) = delete;
    NotifyWeakRef& operator=(const NotifyWeakRef&) = delete;
    ~NotifyWeakRef()
    {
        ReleaseConnections();
        m_watch.Unwatch();
    }

    NotifyWeakRef& operator=(T* p)
    {
        if (p == m_watch.Get())
            return *this;
        ReleaseConnections();
        if (p == nullptr)
            m_watch.Unwatch();
        else
            m_watch.Watch(p);
        return *this;
    }

    T* Get() const { return m_watch.Get(); }
    Ref<T> Lock() const { return m_watch.Lock(); }
    explicit operator bool() const { return Get() != nullptr; }

    template <class TIface, class TTarget, class R>
    int Connect(internal::EventOperation<TIface> operation, TTarget* target, R (TTarget::*method)(NotifyData&),
                int32_t mode = DELIVERY_DIRECT, uintptr_t cookie = 0)
    {
        return m_connections.Connect<TIface>(m_watch.Get(), operation, target, method, mode, cookie, 203);
    }

    int ReleaseConnections() { return m_connections.Release(); }
    size_t GetConnectionCount() const { return m_connections.Count(); }

private:
    static void OnDestroyed(void* self, T*) { static_cast<NotifyWeakRef*>(self)->m_connections.DetachAll(); }

    internal::WeakWatch<T> m_watch;
    internal::OwnedConnections m_connections;
};

}  // namespace qvl
