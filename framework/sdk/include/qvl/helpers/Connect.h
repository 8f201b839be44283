// Connections: tie an event of a source interface to a member function of a
// target, watch both ends' "Destroyed" and disconnect when released.
#pragma once

#include <qvl/Delivery.h>

namespace qvl {

template <class T>
struct TypeIdentity {
    using Type = T;
};

namespace internal {

#define QVL_CONNECT_HEADER_ "qvl/helpers/Connect"

inline int QueryConnectionParts(IConnection* connection, INotifiable3* notifiable, const char* id, void** out)
{
    return QueryFromTable(id, out,
                          {QueryEntry{IConnection::IID(), connection}, QueryEntry{IObjectBase::IID(), connection},
                           QueryEntry{INotifiable3::IID(), notifiable}, QueryEntry{IObject::IID(), notifiable}});
}

template <class TSource>
using EventOperation = void (TSource::*)(INotifiable3*, uintptr_t, bool);

// Ends a connection that nobody holds, once one of its ends has gone: it
// stays at count 0 and is then always the most derived object.
template <class TConnection>
void DeleteIfUnheld(TConnection* connection, const std::atomic<int32_t>& count)
{
    if (count.load() == 0) {
        _Pragma("GCC diagnostic push")
            _Pragma("GCC diagnostic ignored \"-Wdelete-non-virtual-dtor\"") delete connection;
        _Pragma("GCC diagnostic pop")
    }
}

// Turns a notification into a call of a member function of the target.
template <class TTarget, class R>
class MethodRedirector2 : public INotifiable3, public ObjectImpl {
public:
    using Method = R (TTarget::*)(NotifyData&);
    MethodRedirector2(TTarget* target, Method method) : m_target(target), m_method(method) {}
    QVL_IMPLEMENT_OBJECT(MethodRedirector2)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(id, out,
                              {QueryEntry{INotifiable3::IID(), this}, QueryEntry{IObject::IID(), this},
                               QueryEntry{IObjectBase::IID(), this}});
    }
    int Notify(IObject* sender, const char* interfaceId, const char* eventName, IObject* argument,
               uintptr_t cookie) override
    {
        NotifyData data{sender, interfaceId, eventName, argument, cookie};
        (m_target->*m_method)(data);
        return 0;
    }

private:
    TTarget* m_target;
    Method m_method;
};

// One receiver subscribed to one event of one source.
template <class TSource>
class SingleConnection : public IConnection, public INotifiable3, public ObjectImpl {
public:
    SingleConnection(INotifiable3* target, INotifiable3* receiver, TSource* source, EventOperation<TSource> operation,
                     uintptr_t cookie)
        : m_receiver(receiver), m_target(target), m_source(source), m_eventOperation(operation), m_cookie(cookie)
    {
    }
    ~SingleConnection()
    {
        SourceHalf();
        TargetHalf();
    }

    QVL_IMPLEMENT_OBJECT(SingleConnection)
    int QueryInterface(const char* id, void** out) override { return QueryConnectionParts(this, this, id, out); }

    void Connect()
    {
        if (m_source != nullptr)
            m_source->Subscribe(this, reinterpret_cast<uintptr_t>(m_source));
        if (m_target != nullptr)
            m_target->Subscribe(this, reinterpret_cast<uintptr_t>(m_target));
        if (m_source != nullptr)
            (m_source->*m_eventOperation)(m_receiver.Get(), m_cookie, true);
    }

    void Disconnect() override
    {
        SourceHalf();
        TargetHalf();
    }
    void Detach() override { m_source = nullptr; }

    int Notify(IObject*, const char*, const char*, IObject*, uintptr_t cookie) override
    {
        if (m_target != nullptr && cookie == reinterpret_cast<uintptr_t>(m_target)) {
            SourceHalf();
            m_target = nullptr;
        } else if (m_source != nullptr && cookie == reinterpret_cast<uintptr_t>(m_source)) {
            TargetHalf();
            m_source = nullptr;
        } else {
            return 0;
        }
        DeleteIfUnheld(this, m_refCount);
        return 0;
    }

private:
    void SourceHalf()
    {
        if (m_source != nullptr)
            m_source->Unsubscribe(static_cast<INotifiable3*>(this));
        if (m_source != nullptr && m_receiver)
            (m_source->*m_eventOperation)(m_receiver.Get(), 0, false);
        m_receiver.Reset();
        m_eventOperation = nullptr;
        m_source = nullptr;
    }
    void TargetHalf()
    {
        if (m_target != nullptr)
            m_target->Unsubscribe(this);
        m_target = nullptr;
        m_receiver.Reset();
    }

    Ref<INotifiable3> m_receiver;
    INotifiable3* m_target;
    TSource* m_source;
    EventOperation<TSource> m_eventOperation;
    uintptr_t m_cookie;
};

// The handle that Connect returns: owns the single connection and the
// redirector, and drops both when the source goes.
template <class TSource>
class DoubleConnection : public IConnection, public INotifiable3, public ObjectImpl {
public:
    DoubleConnection(TSource* source, SingleConnection<TSource>* connection, INotifiable3* redirector)
        : m_connection(connection), m_redirector(redirector), m_source(source)
    {
        if (m_source != nullptr)
            m_source->Subscribe(this, reinterpret_cast<uintptr_t>(m_source));
    }
    ~DoubleConnection()
    {
        Disconnect();
        m_redirector.Reset();
        m_connection.Reset();
    }

    QVL_IMPLEMENT_OBJECT(DoubleConnection)
    int QueryInterface(const char* id, void** out) override { return QueryConnectionParts(this, this, id, out); }

    void Disconnect() override
    {
        if (m_source != nullptr) {
            m_source->Unsubscribe(static_cast<INotifiable3*>(this));
            m_source = nullptr;
        }
        if (!m_connection)
            return;
        m_connection->Disconnect();
        m_connection.Reset();
        m_redirector.Reset();
    }
    void Detach() override
    {
        if (m_connection)
            m_connection->Detach();
        m_source = nullptr;
    }
    int Notify(IObject*, const char*, const char*, IObject*, uintptr_t cookie) override
    {
        if (m_source != nullptr && cookie == reinterpret_cast<uintptr_t>(m_source)) {
            m_source = nullptr;
            m_connection.Reset();
            m_redirector.Reset();
        }
        DeleteIfUnheld(this, m_refCount);
        return 0;
    }

private:
    Ref<SingleConnection<TSource>> m_connection;
    Ref<INotifiable3> m_redirector;
    TSource* m_source;
};

template <class TSource>
int CreateSingleConnection(typename TypeIdentity<TSource>::Type* source, EventOperation<TSource> operation,
                           INotifiable3* target, uintptr_t cookie, int32_t mode, SingleConnection<TSource>** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(source, QVL_CONNECT_HEADER_, 19);
    QVL_RETURN_EPOINTER_IF_NULL_AT(operation, QVL_CONNECT_HEADER_, 20);
    QVL_RETURN_EPOINTER_IF_NULL_AT(target, QVL_CONNECT_HEADER_, 21);
    Ref<INotifiable3> receiver;
    if (mode == DELIVERY_DIRECT)
        receiver = new DirectIntermediateReceiver(target);
    else if (mode == DELIVERY_OWNER_THREAD)
        receiver = new MessageBasedIntermediateReceiver(target);
    else
        return STATUS_FAIL;
    // Left at count 0 when nobody asked for it: it frees itself when an end goes.
    auto* connection = new SingleConnection<TSource>(target, receiver.Get(), source, operation, cookie);
    connection->Connect();
    if (out != nullptr) {
        connection->AddRef();
        *out = connection;
    }
    return STATUS_OK;
}

}  // namespace internal

// Connects `operation`'s event of `source` to `method` of `target`. On
// success `*out` (when given) holds the handle with one reference.
template <class TSource, class TTarget, class R>
int Connect(typename TypeIdentity<TSource>::Type* source, internal::EventOperation<TSource> operation, TTarget* target,
            R (TTarget::*method)(NotifyData&), uintptr_t cookie, int32_t mode, IConnection** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(source, QVL_CONNECT_HEADER_, 85);
    QVL_RETURN_EPOINTER_IF_NULL_AT(method, QVL_CONNECT_HEADER_, 86);
    QVL_RETURN_EPOINTER_IF_NULL_AT(target, QVL_CONNECT_HEADER_, 87);
    Ref<internal::MethodRedirector2<TTarget, R>> redirector(
        new internal::MethodRedirector2<TTarget, R>(target, method));
    Ref<internal::SingleConnection<TSource>> connection;
    int status = internal::CreateSingleConnection<TSource>(source, operation, redirector.Get(), cookie, mode,
                                                           connection.OutParam());
    if (status < 0)
        return status;
    // Without an out-pointer the handle stays at count 0 and frees itself
    // when the source goes.
    auto* handle = new internal::DoubleConnection<TSource>(source, connection.Get(), redirector.Get());
    if (out != nullptr) {
        handle->AddRef();
        *out = handle;
    }
    return STATUS_OK;
}

template <class TSource, class TTarget, class R>
int Connect(typename TypeIdentity<TSource>::Type* source, internal::EventOperation<TSource> operation, TTarget* target,
            R (TTarget::*method)(NotifyData&), int32_t mode, IConnection** out)
{
    return Connect<TSource>(source, operation, target, method, 0, mode, out);
}

}  // namespace qvl
