/*
 * Carries state changes between watched tabs and the rooms linked to them. A local change reaches
 * OnStateChanged, where DecideLocalChange has it committed, published and committed, or dropped. A
 * publication from a room arrives on another thread, is handed to the owner thread and is applied
 * to the item its slot id names, provided the room's master sent it and not this user. Both ways
 * end in SetCooperativeState on the item. Local changes are heard only from tabs given to Watch,
 * while publications find their tab through the links.
 */
#include "StateRouter.h"

#include "CoopShared.h"
#include "CoopUtils.h"
#include "OwnerThread.h"
#include "RoomRoles.h"

#include <qvl/interfaces/IString.h>
#include <vk/IViewTab.h>
#include <vk/client/IDataView.h>

namespace coop {

namespace {

// The cookie of a listener: 0 for the tab, the view index plus one for a view.
constexpr uintptr_t kTabCookie = 0;

}  // namespace

// The link is judged before the role, so a tab outside a connected room can be changed by anyone.
// On a connected link, a lost client connection or a role other than master gives Drop, and the
// master gets PublishAndCommit.
LocalChange DecideLocalChange(int linkStatus, bool linked, bool connected, UserRole role)
{
    if (!linked || linkStatus != kLinkConnected)
        return LocalChange::Commit;
    if (!connected || role != kRoleMaster)
        return LocalChange::Drop;
    return LocalChange::PublishAndCommit;
}

CStateRouter::CStateRouter(ICooperativeClient* client, CRoomTabLinks* links)
    : m_client(client), m_links(links), m_clientEvents(client)
{
    if (m_client)
        m_clientEvents.Connect(&ICooperativeClient::RoomDataPublished, this, &CStateRouter::OnRoomDataPublished);
}

CStateRouter::~CStateRouter()
{
    // The client's events are cut off first, since they come in on its network thread while the
    // members are being torn down.
    m_clientEvents.ReleaseConnections();
    UnwatchAll();
}

// Fails only if the tab itself cannot be listened to; views that cannot are left out. The views
// are read once, so one added later is not heard. Call it once per tab until UnwatchAll, as a
// repeated call adds a second set of listeners.
int CStateRouter::Watch(qvl::IObject* tab)
{
    qvl::Ref<vk::IViewTab> viewTab = qvl::QueryRef<vk::IViewTab>(tab);
    qvl::Ref<ICooperable> tabItem = qvl::QueryRef<ICooperable>(tab);
    if (!viewTab || !tabItem)
        return -1;
    Watched watched{qvl::QueryRef<qvl::IObject>(tab), {}};
    watched.listeners.emplace_back(tabItem.Get());
    if (watched.listeners.back().Connect(&ICooperable::StateChanged, this, &CStateRouter::OnStateChanged,
                                         qvl::DELIVERY_DIRECT, kTabCookie) < 0)
        return -1;
    for (int index = 0; index < viewTab->GetViewsCount(); ++index) {
        qvl::Ref<qvl::IObject> view;
        if (viewTab->GetView(index, view.OutParam()) < 0)
            continue;
        qvl::Ref<ICooperable> viewItem = qvl::QueryRef<ICooperable>(view.Get());
        if (!viewItem)
            continue;
        watched.listeners.emplace_back(viewItem.Get());
        watched.listeners.back().Connect(&ICooperable::StateChanged, this, &CStateRouter::OnStateChanged,
                                         qvl::DELIVERY_DIRECT, static_cast<uintptr_t>(index) + 1);
    }
    m_watched.push_back(std::move(watched));
    return 0;
}

void CStateRouter::UnwatchAll() { m_watched.clear(); }

void CStateRouter::OnStateChanged(qvl::NotifyData& data)
{
    qvl::Ref<ICooperable> item = qvl::QueryRef<ICooperable>(data.sender);
    qvl::Ref<qvl::IString> state = qvl::QueryRef<qvl::IString>(data.argument);
    if (!item || !state)
        return;
    // The tab of the item: the one whose listener list holds it.
    qvl::Ref<qvl::IObject> tab;
    // The sender is a tab or a view, and a view is matched to its tab here because the
    // notification itself names only the item.
    for (const Watched& watched : m_watched)
        for (const auto& listener : watched.listeners)
            if (listener.Get() == item.Get())
                tab = watched.tab;
    const std::optional<RoomTabLink> link = m_links->FindByTab(tab.Get());
    const bool connected = m_client && m_client->IsConnected();
    // Stays at none when the role cannot be read, so on a connected link the change is then
    // dropped instead of published.
    UserRole role = kRoleNone;
    if (link && connected) {
        qvl::Ref<IUserInRoom> me;
        if (m_client->GetThisUserInRoom(link->roomId.c_str(), me.OutParam()) >= 0 && me)
            role = me->GetRole();
    }
    switch (DecideLocalChange(link ? link->status : -1, link.has_value(), connected, role)) {
    case LocalChange::Drop:
        return;
    case LocalChange::PublishAndCommit: {
        // Undoes the offset set in Watch: cookie 3 belongs to view 2 and gives slot "2". The
        // offset keeps view 0 apart from the tab's cookie.
        const std::string slotId = data.cookie == kTabCookie ? "tab" : IntToString(static_cast<int>(data.cookie - 1));
        m_client->RoomPublish(link->roomId.c_str(), slotId.c_str(), TextOf(state.Get()).c_str());
        break;
    }
    case LocalChange::Commit:
        break;
    }
    // Reached for both commit cases, after the room has been told; a dropped change has returned
    // before and is never set on the item.
    item->SetCooperativeState(data);
}

void CStateRouter::OnRoomDataPublished(qvl::NotifyData& data)
{
    // Raised on the client's network thread: the tabs are touched only on
    // the thread that owns this router.
    qvl::Ref<IRoomDataResponse> publication = qvl::QueryRef<IRoomDataResponse>(data.argument);
    if (!publication)
        return;
    // The lambda holds its own reference, which keeps the response alive until the owner thread
    // gets to it, after this handler has returned.
    RunOnOwnerThread(this, [publication](CStateRouter* self) { self->ApplyPublication(publication.Get()); });
}

qvl::Ref<IRoom> CStateRouter::FindRoom(const std::string& roomId)
{
    qvl::Ref<IRoomList> rooms;
    qvl::Ref<IRoom> room;
    if (m_client && m_client->GetRoomList(rooms.OutParam()) >= 0 && rooms)
        rooms->FindById(roomId.c_str(), room.OutParam());
    return room;
}

// Resolves "tab" to the tab, "1" to its view 1 and "1_0" to layer 0 of that view. The result is
// empty for an unreadable id, an index out of range or an item that does not share its state.
qvl::Ref<ICooperable> CStateRouter::ItemOfSlot(qvl::IObject* tab, const std::string& slotId)
{
    if (slotId == "tab")
        return qvl::QueryRef<ICooperable>(tab);
    bool isView = false;
    const int viewIndex = QString::fromStdString(slotId).toInt(&isView, 10);
    int layerIndex = -1;
    int layerView = -1;
    // Tried only after the whole id has failed to read as a number, which "1_0" does because of
    // the underscore.
    const bool isLayer = !isView && ParseLayerSlotId(QString::fromStdString(slotId), &layerView, &layerIndex);
    qvl::Ref<vk::IViewTab> viewTab = qvl::QueryRef<vk::IViewTab>(tab);
    const int index = isView ? viewIndex : layerView;
    if (!viewTab || (!isView && !isLayer) || index < 0 || index >= viewTab->GetViewsCount())
        return {};
    qvl::Ref<qvl::IObject> view;
    if (viewTab->GetView(index, view.OutParam()) < 0 || !view)
        return {};
    if (isView)
        return qvl::QueryRef<ICooperable>(view.Get());
    qvl::Ref<vk::IDataView2> dataView = qvl::QueryRef<vk::IDataView2>(view.Get());
    qvl::Ref<qvl::ICollection> layers;
    if (!dataView || dataView->GetLayers(layers.OutParam()) < 0 || !layers || layerIndex < 0 ||
        layerIndex >= layers->GetCount())
        return {};
    return layers->GetItemRef<ICooperable>(layerIndex);
}

// Gives 0 when the state was applied, 1 when it was turned away and a negative code when a field
// is missing. The refused signal is raised only once a link is found, so a room without a tab here
// passes silently.
int CStateRouter::ApplyPublication(IRoomDataResponse* publication)
{
    if (publication == nullptr || publication->GetRoomId() == nullptr || publication->GetSlotId() == nullptr ||
        publication->GetData() == nullptr || publication->GetUserId() == nullptr)
        return -4;
    const QString roomId = QString::fromUtf8(publication->GetRoomId());
    const QString slotId = QString::fromUtf8(publication->GetSlotId());
    const std::optional<RoomTabLink> link = m_links->FindByRoomId(publication->GetRoomId());
    if (!link)
        return 1;
    qvl::Ref<qvl::IString> me;
    if (m_client)
        m_client->GetThisUserId(me.OutParam());
    // This user's own publication needs no applying, as OnStateChanged sets the state locally when
    // it publishes.
    if (TextOf(me.Get()) == publication->GetUserId() ||
        !IsPublishedByMaster(FindRoom(link->roomId).Get(), publication)) {
        emit refused(roomId, slotId);
        return 1;
    }
    qvl::Ref<ICooperable> item = ItemOfSlot(link->tab.Get(), publication->GetSlotId());
    if (!item) {
        emit refused(roomId, slotId);
        return 1;
    }
    // Held in a local because the notification below is given just a bare pointer to the text.
    qvl::Ref<qvl::IString> text = MakeString(publication->GetData());
    item->SetCooperativeState(qvl::NotifyData{nullptr, nullptr, nullptr, text.Get(), 0});
    emit applied(roomId, slotId);
    return 0;
}

}  // namespace coop
