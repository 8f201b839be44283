// Subscriptions of event handlers by source identifier and event mask, and the
// weak-reference variant that tells its subscribers when it goes away.
#pragma once

#include "ObjectBase.h"

#include <map>

namespace pvxcom {

// The embedding object owns it by value (the weak-reference variant below is the one
// destroyed through its own virtual destructor), so its destructor is not virtual.
class EventsContanerImpl {
public:
    // Cookies start at 1 and are never reused within one container.
    virtual std::int32_t Subscribe(GUID source, std::int32_t mask, IEventHandler* handler);
    // -1 removes every subscription; the result is the number removed for one cookie.
    virtual std::int32_t Unsubscribe(std::int32_t cookie);
    // Notifies, in cookie order, the handlers of this source whose mask meets the code.
    void Fire(IObjectBase* sender, const GUID& source, std::int32_t code, void* parameter);

private:
    struct Subscription {
        GUID source;
        std::int32_t mask;
        IEventHandler* handler;  // not owned
    };
    std::map<std::int32_t, Subscription> m_subscriptions;
    std::int32_t m_lastCookie = 0;
};

// The embedding object hands in its own interface, which is the sender of the
// destruction event so that subscribers can tell which container went away.
template <class Interface>
class EventsContanerWeakRefImpl : public EventsContanerImpl {
public:
    explicit EventsContanerWeakRefImpl(Interface* self) : m_self(self) {}
    virtual ~EventsContanerWeakRefImpl() { Fire(m_self, kIID_IEventsContainerWeakRef, kEventDestroyed, nullptr); }

private:
    Interface* m_self;
};

}  // namespace pvxcom
