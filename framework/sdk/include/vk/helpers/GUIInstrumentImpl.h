// The part every mouse instrument shares: its icon, read from the plug-in's
// resources at first use (the instrument is made while its library loads,
// before the application exists), its name and cursor handed out by address,
// its order, the events of every instrument version it implements, and the
// answers to the identifiers of those versions.
#pragma once

#include <qvl/ObjectImpl.h>
#include <vk/IGUIInstrument.h>

#include <QCursor>
#include <QIcon>
#include <QString>

#include <cstring>
#include <type_traits>

namespace vk {
namespace internal {

template <class I>
class InstrumentEvents10 : public I, public qvl::ObjectImpl {
public:
    void UpdatedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override
    {
        ConnectEvent(IGUIInstrument::IID(), "Updated", receiver, cookie, connect);
    }
    void ActiveStateChangedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override
    {
        ConnectEvent(IGUIInstrument::IID(), "ActiveStateChanged", receiver, cookie, connect);
    }

protected:
    void ConnectEvent(const char* interfaceId, const char* name, qvl::INotifiable3* receiver, uintptr_t cookie,
                      bool connect)
    {
        if (connect)
            m_events.Subscribe(interfaceId, name, receiver, cookie);
        else
            m_events.Unsubscribe(interfaceId, name, receiver);
    }
};

template <class I, bool = std::is_base_of<IGUIInstrument1, I>::value>
class InstrumentEvents11 : public InstrumentEvents10<I> {
};

template <class I>
class InstrumentEvents11<I, true> : public InstrumentEvents10<I> {
public:
    void StartedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override
    {
        this->ConnectEvent(IGUIInstrument1::IID(), "Started", receiver, cookie, connect);
    }
    void FinishedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override
    {
        this->ConnectEvent(IGUIInstrument1::IID(), "Finished", receiver, cookie, connect);
    }
    void FinishRequestedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override
    {
        this->ConnectEvent(IGUIInstrument1::IID(), "FinishRequested", receiver, cookie, connect);
    }
};

template <class I, bool = std::is_base_of<IGUIInstrument2, I>::value>
class InstrumentEvents12 : public InstrumentEvents11<I> {
};

template <class I>
class InstrumentEvents12<I, true> : public InstrumentEvents11<I> {
public:
    void CursorChangedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override
    {
        this->ConnectEvent(IGUIInstrument2::IID(), "CursorChanged", receiver, cookie, connect);
    }
};

}  // namespace internal

// I is the newest instrument version the class implements. The class itself
// adds QVL_IMPLEMENT_OBJECT and a QueryInterface that calls QueryInstrument.
template <class I>
class GUIInstrumentImpl : public internal::InstrumentEvents12<I> {
public:
    int GetIcon(const QIcon** out) override
    {
        QVL_CHECK_PRECOND(out != nullptr);
        if (m_icon.isNull())
            m_icon = QIcon(QString::fromUtf8(m_iconResource));
        *out = &m_icon;
        return qvl::STATUS_OK;
    }
    int GetName(const QString** out) override
    {
        QVL_CHECK_PRECOND(out != nullptr);
        *out = &m_name;
        return qvl::STATUS_OK;
    }
    int GetCursor(const QCursor** out) override
    {
        QVL_CHECK_PRECOND(out != nullptr);
        *out = &m_cursor;
        return qvl::STATUS_OK;
    }
    int GetOrder(int* out) override
    {
        QVL_CHECK_PRECOND(out != nullptr);
        *out = m_order;
        return qvl::STATUS_OK;
    }

protected:
    GUIInstrumentImpl(const char* iconResource, const QString& name, const QCursor& cursor, int order)
        : m_cursor(cursor), m_name(name), m_iconResource(iconResource), m_order(order)
    {
    }

    // Answers the identifiers of every instrument version up to I, of IObject
    // and of IObjectBase with this object.
    int QueryInstrument(const char* id, void** out)
    {
        if (id == nullptr || out == nullptr)
            return qvl::STATUS_NO_INTERFACE;
        const bool answered = Is<qvl::IObjectBase>(id) || Is<qvl::IObject>(id) || Is<IGUIInstrument>(id) ||
                              Is<IGUIInstrument1>(id) || Is<IGUIInstrument2>(id) || Is<IGUIInstrument3>(id) ||
                              Is<IGUIInstrument4>(id) || Is<IGUIInstrument5>(id);
        if (!answered)
            return qvl::STATUS_NO_INTERFACE;
        I* self = this;
        self->AddRef();
        *out = static_cast<qvl::IObjectBase*>(self);
        return qvl::STATUS_OK;
    }

    // The cursor of the views while the instrument is active.
    QCursor m_cursor;
    QString m_name;

private:
    template <class V>
    static bool Is(const char* id)
    {
        return std::is_base_of<V, I>::value && std::strcmp(id, V::IID()) == 0;
    }

    const char* m_iconResource;
    QIcon m_icon;
    int m_order;
};

}  // namespace vk
