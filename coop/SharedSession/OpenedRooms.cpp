/*
 * Keeps an ordered list of room-tab links and passes their events on to its own subscribers.
 * AddLink subscribes to a link and lists it under a new serial; the finders scan the list under
 * the read lock; a removal picks an entry, changes the link's role and then erases the entry by
 * that serial. The list is shared between threads through one lock, which the methods release
 * before they raise an event. Events of the links arrive in the three OnLink handlers and leave
 * through Raise.
 */
#include "OpenedRooms.h"

#include "RoomTabLink.h"
#include "SharedSession.h"

#include <qvl/Result.h>
#include <qvl/helpers/Connect.h>
#include <qvl/helpers/Logger.h>

#include <cstring>

namespace coop {

// An entry that was moved from has an empty connection list, so destroying it disconnects nothing.
// This lets the vector grow, or close the gap after an erase, without cutting the subscriptions of
// entries that are still listed.
COpenedRooms::Entry::~Entry()
{
    for (qvl::Ref<qvl::IConnection>& connection : connections)
        if (connection)
            connection->Disconnect();
}

COpenedRooms::COpenedRooms() = default;

COpenedRooms::~COpenedRooms()
{
    // Swapping the list out lets the entries disconnect and release their links after the lock is
    // free, yet before the members of this object are destroyed.
    std::vector<Entry> entries;
    {
        QWriteLocker hold(&m_lock);
        entries.swap(m_entries);
    }
}

int COpenedRooms::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IOpenedRooms>(IOpenedRooms::IID(), this),
                                qvl::QueryPart<IOpenedRooms>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IOpenedRooms>(qvl::IObjectBase::IID(), this)});
}

void COpenedRooms::Clear()
{
    std::vector<Entry> entries;
    {
        QWriteLocker hold(&m_lock);
        entries.swap(m_entries);
    }
    // Subscribers hear this when the registry already reads as empty, while the local entries
    // still hold the links and their connections.
    RaiseCleared(nullptr);
    // The links go without a role change and without "LinkRemoved".
    entries.clear();
}

// Existing entries are not searched: a link added twice gets two entries, each with its own
// connections, and a removal takes the earlier one.
int COpenedRooms::AddLink(IRoomTabLink* link)
{
    QVL_RETURN_FAIL_IF_NULL(link);
    Entry entry;
    entry.link = link;
    // Direct delivery: the links raise their events on the GUI thread, and
    // the registry's subscribers choose their own delivery.
    const struct {
        qvl::internal::EventOperation<IRoomTabLink> event;
        void (COpenedRooms::*handler)(qvl::NotifyData&);
    } subscriptions[] = {
        {&IRoomTabLink::RoleChanged, &COpenedRooms::OnLinkRoleChanged},
        {&IRoomTabLink::StatusChanged, &COpenedRooms::OnLinkStatusChanged},
        {&IRoomTabLink::CancelRequested, &COpenedRooms::OnLinkCancelRequested},
    };
    for (const auto& subscription : subscriptions) {
        qvl::Ref<qvl::IConnection> connection;
        const int connected = qvl::Connect<IRoomTabLink>(link, subscription.event, this, subscription.handler, 0,
                                                         qvl::DELIVERY_DIRECT, connection.OutParam());
        // A failed subscription stops neither the others nor the adding; the link is still listed
        // and the result is still 0.
        if (connected < 0) {
            QVL_CHECK_LINE_("QVL_ASSERT_AND_RETURN_IF_FAILED", __FILE__, __LINE__);
            continue;
        }
        entry.connections.push_back(connection);
    }
    {
        QWriteLocker hold(&m_lock);
        // Serials start at 1, so the 0 that RemoveFirst begins with matches no entry. Counting
        // under the write lock keeps two threads from drawing the same number.
        entry.serial = ++m_nextSerial;
        m_entries.push_back(std::move(entry));
    }
    RaiseLinkAdded(link);
    return 0;
}

int COpenedRooms::GetLinkAt(unsigned index, IRoomTabLink** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = nullptr;
    // A walk by index needs LockForRead held from GetCount to its last call here. Otherwise,
    // removing entry 0 after it was visited moves entry 1 to index 0, and the walk skips it.
    // Taking the lock again inside such a walk works because it is recursive.
    QReadLocker hold(&m_lock);
    QVL_RETURN_FAIL_IF(index >= m_entries.size());
    *out = m_entries[index].link.Get();
    (*out)->AddRef();
    return 0;
}

// The result is 0 with or without a match, so a miss shows only as a null out, which the caller
// must have set beforehand. The match runs with the read lock held and must not add, remove or
// clear links.
template <class Match>
int COpenedRooms::FindFirst(IRoomTabLink** out, Match match)
{
    QReadLocker hold(&m_lock);
    for (const Entry& entry : m_entries)
        if (match(entry.link.Get())) {
            *out = entry.link.Get();
            (*out)->AddRef();
            break;
        }
    return 0;
}

int COpenedRooms::FindLinkByTitleAndCreationTime(const char* title, int64_t creationTime, IRoomTabLink** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = nullptr;
    QVL_RETURN_FAIL_IF_NULL(title);
    // A link without a title names no room; the links after it still count.
    return FindFirst(out, [&](IRoomTabLink* link) {
        const char* own = link->GetTitle();
        // Both parts must agree: of two rooms titled "Plan" created at 1000 and 2000, asking for
        // "Plan" and 2000 passes over the first. Letter case counts.
        return own != nullptr && std::strcmp(own, title) == 0 && link->GetCreationTime() == creationTime;
    });
}

int COpenedRooms::FindLinkByRoomId(const char* roomId, IRoomTabLink** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = nullptr;
    QVL_RETURN_FAIL_IF_NULL(roomId);
    // Room ids are compared exactly: the server's ids are mixed-case.
    return FindFirst(out, [&](IRoomTabLink* link) {
        const char* own = link->GetRoomId();
        return own != nullptr && std::strcmp(own, roomId) == 0;
    });
}

int COpenedRooms::FindLinkByObject(qvl::IObject* object, IRoomTabLink** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = nullptr;
    // A tab is the same whichever of its interfaces it is asked by.
    const qvl::Ref<qvl::IObject> identity = qvl::QueryRef<qvl::IObject>(object);
    // An object without this interface is a miss, not an error: out stays null and the result is
    // 0.
    if (!identity)
        return 0;
    return FindFirst(out, [&](IRoomTabLink* link) { return TabOf(link).Get() == identity.Get(); });
}

int COpenedRooms::RemoveLinkByRoomId(const char* roomId)
{
    QVL_RETURN_FAIL_IF_NULL(roomId);
    QVL_LOG_AS(CSharedSession, ::qvl::LOG_DEBUG, "coop::COpenedRooms::RemoveLinkByRoomId")
        << "RemoveLinkByRoomId: start";
    return RemoveFirst([&](IRoomTabLink* link) {
        const char* own = link->GetRoomId();
        return own != nullptr && std::strcmp(own, roomId) == 0;
    });
}

int COpenedRooms::RemoveLink(IRoomTabLink* link)
{
    QVL_RETURN_FAIL_IF_NULL(link);
    return RemoveFirst([&](IRoomTabLink* each) { return each == link; });
}

qvl::Ref<IRoomTabLink> COpenedRooms::FindLinkByObjectRef(qvl::IObject* object)
{
    qvl::Ref<IRoomTabLink> link;
    FindLinkByObject(object, link.OutParam());
    return link;
}

// Works in three steps: pick the entry under the read lock, change the role with no lock held,
// then erase under the write lock. The role change may run subscribers that call back into the
// registry, which would block if the write lock were held throughout. No match is a success that
// raises nothing.
template <class Match>
int COpenedRooms::RemoveFirst(Match match)
{
    qvl::Ref<IRoomTabLink> link;
    uint64_t serial = 0;
    {
        QReadLocker hold(&m_lock);
        for (const Entry& entry : m_entries)
            if (match(entry.link.Get())) {
                // This reference keeps the link alive for the role change and for the last event,
                // after its entry has been dropped.
                link = entry.link;
                serial = entry.serial;
                break;
            }
    }
    if (!link)
        return 0;
    const char* title = link->GetTitle();
    // Both removals log as the removal by room id always has.
    QVL_LOG_AS(CSharedSession, ::qvl::LOG_DEBUG, "coop::COpenedRooms::RemoveLinkByRoomId")
        << "Removed room " << (title != nullptr ? title : "");
    // A tab that leaves its room is led by this station again; its entry is
    // still listed and connected, so the registry tells its subscribers.
    link->SetRole(3);
    Entry removed;
    {
        QWriteLocker hold(&m_lock);
        // The list may have changed during the role change, so the entry is sought by serial, not
        // by position or link. If one link has entries 1 and 2 and a subscriber has already
        // removed 1, nothing is found here and entry 2 stays.
        for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry)
            if (entry->serial == serial) {
                removed = std::move(*entry);
                m_entries.erase(entry);
                break;
            }
    }
    // A subscriber that removed it meanwhile has told of it already.
    if (!removed.link)
        return 0;
    removed = Entry();
    RaiseLinkRemoved(link.Get());
    return 0;
}

unsigned COpenedRooms::GetCount()
{
    QReadLocker hold(&m_lock);
    return static_cast<unsigned>(m_entries.size());
}

// Pair this with Unlock on the same thread. Until then that thread must not call AddLink, Clear or
// a removal: they take the lock for writing, which Qt cannot grant to a thread that holds it for
// reading.
void COpenedRooms::LockForRead() { m_lock.lockForRead(); }

void COpenedRooms::Unlock() { m_lock.unlock(); }

std::vector<qvl::Ref<IRoomTabLink>> COpenedRooms::Links()
{
    QReadLocker hold(&m_lock);
    std::vector<qvl::Ref<IRoomTabLink>> links;
    for (const Entry& entry : m_entries)
        links.push_back(entry.link);
    return links;
}

std::vector<std::string> COpenedRooms::RoomIds()
{
    std::vector<std::string> ids;
    // Walks a copy of the list, so the links are asked for their ids without the lock held.
    for (const qvl::Ref<IRoomTabLink>& link : Links())
        if (!RoomIdOf(link.Get()).empty())
            ids.push_back(RoomIdOf(link.Get()));
    return ids;
}

void COpenedRooms::RaiseRoleChanged(qvl::IObject* argument) { Raise("RoleChanged", argument); }

void COpenedRooms::RaiseStatusChanged(qvl::IObject* argument) { Raise("StatusChanged", argument); }

void COpenedRooms::RaiseLinkAdded(qvl::IObject* argument) { Raise("LinkAdded", argument); }

void COpenedRooms::RaiseLinkRemoved(qvl::IObject* argument) { Raise("LinkRemoved", argument); }

void COpenedRooms::RaiseCleared(qvl::IObject* argument) { Raise("Cleared", argument); }

void COpenedRooms::RaiseCancelRequested(qvl::IObject* argument) { Raise("CancelRequested", argument); }

void COpenedRooms::Raise(const char* event, qvl::IObject* argument)
{
    m_events.Fire(IOpenedRooms::IID(), event, static_cast<IOpenedRooms*>(this), argument);
}

void COpenedRooms::OnLinkRoleChanged(qvl::NotifyData& data)
{
    qvl::Ref<IRoomTabLink> link = qvl::QueryRef<IRoomTabLink>(data.sender);
    QVL_ASSERT_AND_RETURN_IF_NULL(link.Get());
    qvl::Ref<vk::IViewTab> tab;
    // The registry's event carries the tab instead of the link; a subscriber can get back to the
    // link through FindLinkByObject.
    link->GetTab(tab.OutParam());
    RaiseRoleChanged(tab.Get());
}

void COpenedRooms::OnLinkStatusChanged(qvl::NotifyData& data)
{
    qvl::Ref<IRoomTabLink> link = qvl::QueryRef<IRoomTabLink>(data.sender);
    QVL_ASSERT_AND_RETURN_IF_NULL(link.Get());
    qvl::Ref<vk::IViewTab> tab;
    link->GetTab(tab.OutParam());
    RaiseStatusChanged(tab.Get());
}

void COpenedRooms::OnLinkCancelRequested(qvl::NotifyData& data)
{
    qvl::Ref<IRoomTabLink> link = qvl::QueryRef<IRoomTabLink>(data.sender);
    QVL_ASSERT_AND_RETURN_IF_NULL(link.Get());
    // Here the argument is the link itself, as in "LinkAdded" and "LinkRemoved", unlike the role
    // and status events.
    RaiseCancelRequested(link.Get());
}

}  // namespace coop
