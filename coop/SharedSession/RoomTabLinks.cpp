/*
 * Keeps a small table of room, tab and status behind a shared lock: changes take it exclusively,
 * look-ups share it and return copies that stay valid after the lock is released. Tabs are matched
 * by their IObject pointer, so a tab is found through whichever of its interfaces the caller
 * holds.
 */
#include "RoomTabLinks.h"

#include <algorithm>
#include <mutex>

namespace coop {

namespace {

// The identity of an object is its IObject pointer.
qvl::Ref<qvl::IObject> Identity(qvl::IObject* object) { return qvl::QueryRef<qvl::IObject>(object); }

}  // namespace

void CRoomTabLinks::Link(const std::string& roomId, qvl::IObject* tab, int status)
{
    // Queried before the lock is taken, so no call into the tab runs under it.
    qvl::Ref<qvl::IObject> identity = Identity(tab);
    std::unique_lock<std::shared_mutex> guard(m_lock);
    // Dropping matches of either side keeps one link per room and per tab. With A on t1 and B on
    // t2, linking A to t2 removes both and leaves only A on t2.
    m_links.erase(std::remove_if(m_links.begin(), m_links.end(),
                                 [&](const RoomTabLink& link) {
                                     return link.roomId == roomId || link.tab.Get() == identity.Get();
                                 }),
                  m_links.end());
    m_links.push_back(RoomTabLink{roomId, identity, status});
}

bool CRoomTabLinks::SetStatus(const std::string& roomId, int status)
{
    std::unique_lock<std::shared_mutex> guard(m_lock);
    for (RoomTabLink& link : m_links)
        if (link.roomId == roomId) {
            link.status = status;
            return true;
        }
    return false;
}

void CRoomTabLinks::UnlinkRoom(const std::string& roomId)
{
    std::unique_lock<std::shared_mutex> guard(m_lock);
    m_links.erase(
        std::remove_if(m_links.begin(), m_links.end(), [&](const RoomTabLink& link) { return link.roomId == roomId; }),
        m_links.end());
}

void CRoomTabLinks::Clear()
{
    std::unique_lock<std::shared_mutex> guard(m_lock);
    m_links.clear();
}

std::optional<RoomTabLink> CRoomTabLinks::FindByRoomId(const std::string& roomId) const
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    for (const RoomTabLink& link : m_links)
        if (!roomId.empty() && link.roomId == roomId)
            return link;
    return std::nullopt;
}

std::optional<RoomTabLink> CRoomTabLinks::FindByTab(qvl::IObject* tab) const
{
    qvl::Ref<qvl::IObject> identity = Identity(tab);
    std::shared_lock<std::shared_mutex> guard(m_lock);
    // The test of identity keeps a null tab from matching a link stored without one.
    for (const RoomTabLink& link : m_links)
        if (identity && link.tab.Get() == identity.Get())
            return link;
    return std::nullopt;
}

std::vector<std::string> CRoomTabLinks::RoomIds() const
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    std::vector<std::string> ids;
    for (const RoomTabLink& link : m_links)
        ids.push_back(link.roomId);
    return ids;
}

}  // namespace coop
