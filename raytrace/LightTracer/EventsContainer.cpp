/*
 * Keeps event subscriptions in a map under rising cookies, so that Fire finds the matching
 * handlers in the order they subscribed.
 */
#include "EventsContainer.h"

#include <vector>

namespace pvxcom {

std::int32_t EventsContanerImpl::Subscribe(GUID source, std::int32_t mask, IEventHandler* handler)
{
    const std::int32_t cookie = ++m_lastCookie;
    m_subscriptions[cookie] = {source, mask, handler};
    return cookie;
}

std::int32_t EventsContanerImpl::Unsubscribe(std::int32_t cookie)
{
    if (cookie == -1) {
        m_subscriptions.clear();
        return 0;
    }
    return static_cast<std::int32_t>(m_subscriptions.erase(cookie));
}

void EventsContanerImpl::Fire(IObjectBase* sender, const GUID& source, std::int32_t code, void* parameter)
{
    // A handler may unsubscribe while it is notified: walk a copy.
    std::vector<Subscription> targets;
    // A null handler is stored and gets a cookie but is passed over here. A mask of 6 meets code 2
    // or 4, not 1.
    for (const auto& entry : m_subscriptions)
        if (entry.second.source == source && (entry.second.mask & code) != 0 && entry.second.handler)
            targets.push_back(entry.second);
    for (const auto& target : targets)
        target.handler->OnEvent(sender, source, code, parameter);
}

}  // namespace pvxcom
