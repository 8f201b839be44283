/*
 * Keeps event subscriptions and notifies receivers when an event fires, uses that to announce an
 * object's destruction, and answers interface queries from a table. Subscriptions live in one list
 * under a recursive lock. While Fire walks the list, Unsubscribe and Clear only mark entries; the
 * outermost Fire sweeps them out when it ends.
 */
#include <qvl/ObjectImpl.h>

namespace qvl {

namespace {
std::string MakeKey(const char* interfaceId, const char* eventName)
{
    // Null texts count as empty: interface "A" with a null event gives "A::".
    std::string key(interfaceId != nullptr ? interfaceId : "");
    key += "::";
    key += eventName != nullptr ? eventName : "";
    return key;
}
}  // namespace

EventsContainer3Impl::~EventsContainer3Impl()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_subscriptions.clear();
}

void EventsContainer3Impl::Subscribe(const char* interfaceId, const char* eventName, INotifiable3* receiver,
                                     uintptr_t cookie)
{
    if (receiver == nullptr)
        return;  // a null receiver could never be told anything
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_subscriptions.push_back(Subscription{MakeKey(interfaceId, eventName), receiver, cookie, false});
}

void EventsContainer3Impl::Unsubscribe(const char* interfaceId, const char* eventName, INotifiable3* receiver)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // A null receiver drops every subscription, whatever the interface and event; Clear takes the
    // lock again, which the recursive mutex allows.
    if (receiver == nullptr) {
        Clear();
        return;
    }
    const std::string key = MakeKey(interfaceId, eventName);
    for (auto it = m_subscriptions.begin(); it != m_subscriptions.end(); ++it) {
        if (!it->removed && it->receiver == receiver && it->key == key) {
            // Fire may be standing on this very entry, so erasing it now would leave its iterator
            // dangling. Only the first match goes: a receiver subscribed twice needs two calls.
            if (m_fireDepth > 0) {
                it->removed = true;
                it->receiver = nullptr;
                m_hasRemoved = true;
            } else {
                m_subscriptions.erase(it);
            }
            return;
        }
    }
}

void EventsContainer3Impl::Fire(const char* interfaceId, const char* eventName, IObject* sender, IObject* argument)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    ++m_fireDepth;
    const std::string key = MakeKey(interfaceId, eventName);
    // Receivers get the caller's own texts.
    const char* name = eventName != nullptr ? eventName : "";
    // An entry subscribed during the walk lands at the end of the list, so this same loop still
    // reaches it if the key matches.
    for (auto it = m_subscriptions.begin(); it != m_subscriptions.end(); ++it) {
        if (it->removed || it->key != key)
            continue;
        // The lock stays held here: a receiver can call back on this thread, while other threads
        // wait.
        it->receiver->Notify(sender, interfaceId, name, argument, it->cookie);
    }
    // A nested Fire brings the depth from 2 to 1 and must not sweep, as the outer loop still
    // stands on an entry.
    if (--m_fireDepth == 0 && m_hasRemoved)
        SweepLocked();
}

void EventsContainer3Impl::Clear()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_fireDepth > 0) {
        for (Subscription& s : m_subscriptions) {
            s.removed = true;
            s.receiver = nullptr;
        }
        m_hasRemoved = true;
        return;
    }
    m_subscriptions.clear();
}

size_t EventsContainer3Impl::GetCount()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    size_t n = 0;
    for (const Subscription& s : m_subscriptions)
        n += s.removed ? 0 : 1;
    return n;
}

void EventsContainer3Impl::SweepLocked()
{
    m_subscriptions.remove_if([](const Subscription& s) { return s.removed; });
    m_hasRemoved = false;
}

ObjectImpl::ObjectImpl() : m_ownerThreadId(platform::GetCurrentThreadId()) {}

ObjectImpl::~ObjectImpl()
{
    // Receivers may use the sender only as an identity: it is this part, not
    // an interface of the dying object.
    m_destroyedEvents.Fire(IObject::IID(), kDestroyedEvent, reinterpret_cast<IObject*>(static_cast<ObjectImpl*>(this)),
                           nullptr);
}

void ObjectImpl::ObjectSubscribe(INotifiable3* receiver, uintptr_t cookie)
{
    m_destroyedEvents.Subscribe(IObject::IID(), kDestroyedEvent, receiver, cookie);
}

void ObjectImpl::ObjectUnsubscribe(INotifiable3* receiver)
{
    m_destroyedEvents.Unsubscribe(IObject::IID(), kDestroyedEvent, receiver);
}

// Ids are compared as text and the first match wins. The caller receives a counted reference; on
// failure *out is left untouched.
int QueryFromTable(const char* id, void** out, std::initializer_list<QueryEntry> table)
{
    if (id == nullptr || out == nullptr)
        return STATUS_NO_INTERFACE;
    for (const QueryEntry& entry : table) {
        if (std::strcmp(entry.id, id) == 0) {
            *out = entry.part;
            entry.part->AddRef();
            return STATUS_OK;
        }
    }
    return STATUS_NO_INTERFACE;
}

}  // namespace qvl
