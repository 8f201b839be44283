// The plug-in object's part that listens to the tabs, views and layers that
// share their state, decides what becomes of their state changes, and applies
// the states that a room's master publishes. A tab, a view or a layer does not
// apply its own change: it raises "StateChanged" with the new state and waits
// for this object to commit it. In a connected room only the master's changes
// are committed, after they have been published; on every other station they
// are dropped and the master's state stays.
#include "SharedSession.h"

#include "CoopShared.h"
#include "CoopUtils.h"
#include "RoomRoles.h"
#include "RoomTabLink.h"

#include <ViewUtils.h>
#include <qvl/Result.h>
#include <qvl/interfaces/IString.h>
#include <qvl/utils/FileSystem.h>
#include <vk/IData.h>
#include <vk/IViewTab.h>
#include <vk/client/IDataView.h>
#include <vk/client/IDataViewLayer.h>

#include <algorithm>
#include <cstdint>

namespace coop {

LocalChange DecideLocalChange(int linkStatus, bool linked, bool connected, UserRole role)
{
    if (!linked || linkStatus != kLinkConnected)
        return LocalChange::Commit;
    if (!connected || role != kRoleMaster)
        return LocalChange::Drop;
    return LocalChange::PublishAndCommit;
}

// --- the listener list -----------------------------------------------------

void CSharedSession::AddNonSingletonCoopListener(qvl::NotifyRef<coop::ICooperable>& in_listener)
{
    std::lock_guard<std::recursive_mutex> hold(m_stateLock);
    for (const qvl::NotifyRef<ICooperable>& listener : m_cooperableListeners)
        if (listener.Get() == in_listener.Get())
            return;
    m_cooperableListeners.push_back(in_listener);
}

void CSharedSession::AddCooperableListener(qvl::IObject* object, void (CSharedSession::*handler)(qvl::NotifyData&))
{
    qvl::NotifyRef<ICooperable> listener(qvl::QueryRef<ICooperable>(object).Get());
    if (!listener)
        return;
    listener.Connect(&ICooperable::StateChanged, this, handler, qvl::DELIVERY_DIRECT);
    // A cooperable listened to already keeps its one connection: this
    // listener's goes with it.
    AddNonSingletonCoopListener(listener);
}

int CSharedSession::AddListenersForAllTabs()
{
    std::vector<qvl::NotifyRef<ICooperable>> dropped;
    std::lock_guard<std::recursive_mutex> hold(m_stateLock);
    dropped.swap(m_cooperableListeners);
    if (!m_tabsArea)
        return 0;
    for (int index = 0; index < m_tabsArea->GetTabsCount(); ++index) {
        qvl::Ref<vk::IViewTab> tab;
        QVL_FORWARD_FAILURE(m_tabsArea->GetTab(index, tab.OutParam()));
        AddListenersForTabCooperable(tab.Get());
    }
    return 0;
}

int CSharedSession::AddListenersForTabCooperable(vk::IViewTab* tab)
{
    QVL_CHECK_PRECOND(tab != nullptr);
    std::lock_guard<std::recursive_mutex> hold(m_stateLock);
    AddCooperableListener(tab, &CSharedSession::OnTabStateChanged);
    for (int index = 0; index < tab->GetViewsCount(); ++index) {
        qvl::Ref<qvl::IObject> view;
        QVL_FORWARD_FAILURE(tab->GetView(index, view.OutParam()));
        QVL_FORWARD_FAILURE(AddListenersForViewCooperable(view.Get()));
    }
    return 0;
}

int CSharedSession::AddListenersForViewCooperable(qvl::IObject* view)
{
    if (view == nullptr)
        return 0;
    AddCooperableListener(view, &CSharedSession::OnViewStateChanged);
    qvl::Ref<vk::IDataView2> dataView = qvl::QueryRef<vk::IDataView2>(view);
    if (!dataView)
        return 0;
    qvl::Ref<qvl::ICollection> layers;
    QVL_FORWARD_FAILURE(dataView->GetLayers(layers.OutParam()));
    for (int index = 0; layers && index < layers->GetCount(); ++index)
        QVL_FORWARD_FAILURE(AddListenerForLayerCooperable(layers->GetItemRef<qvl::IObject>(index).Get()));
    return 0;
}

int CSharedSession::AddListenerForLayerCooperable(qvl::IObject* layer)
{
    QVL_CHECK_PRECOND(layer != nullptr);
    AddCooperableListener(layer, &CSharedSession::OnLayerStateChanged);
    return 0;
}

int CSharedSession::RemoveCooperableListeners(const char* scope, const std::function<bool(ICooperable*)>& dropped)
{
    std::vector<qvl::NotifyRef<ICooperable>> removed;
    {
        std::lock_guard<std::recursive_mutex> hold(m_stateLock);
        LogSessionLine(
            ::qvl::LOG_DEBUG, scope,
            "Non-singleton coop entities num before removing: " + std::to_string(m_cooperableListeners.size()));
        for (auto listener = m_cooperableListeners.begin(); listener != m_cooperableListeners.end();) {
            if (dropped(listener->Get())) {
                removed.push_back(std::move(*listener));
                listener = m_cooperableListeners.erase(listener);
            } else {
                ++listener;
            }
        }
        LogSessionLine(
            ::qvl::LOG_DEBUG, scope,
            "Non-singleton coop entities num after removing: " + std::to_string(m_cooperableListeners.size()));
    }
    // The last references of removed items go outside the lock: their
    // destruction may raise events of its own.
    removed.clear();
    return 0;
}

int CSharedSession::RemoveListenersForTabCooperable(vk::IViewTab* tab)
{
    QVL_CHECK_PRECOND(tab != nullptr);
    const qvl::Ref<qvl::IObject> object = qvl::QueryRef<qvl::IObject>(tab);
    return RemoveCooperableListeners("CSharedSession::RemoveListenersForTabCooperable", [&](ICooperable* cooperable) {
        return IsObjectInViewTab(object.Get(), cooperable);
    });
}

int CSharedSession::RemoveListenersForViewCooperable(qvl::IObject* view)
{
    QVL_CHECK_PRECOND(view != nullptr);
    return RemoveCooperableListeners("CSharedSession::RemoveListenersForViewCooperable",
                                     [&](ICooperable* cooperable) { return IsObjectInDataView(view, cooperable); });
}

int CSharedSession::RemoveListenerForLayerCooperable(qvl::IObject* layer)
{
    QVL_CHECK_PRECOND(layer != nullptr);
    // A layer that shares no state had no listener.
    const qvl::Ref<ICooperable> cooperable = qvl::QueryRef<ICooperable>(layer);
    if (!cooperable)
        return 0;
    return RemoveCooperableListeners("CSharedSession::RemoveListenerForLayerCooperable",
                                     [&](ICooperable* listened) { return listened == cooperable.Get(); });
}

size_t CSharedSession::CooperableListenersCount() const
{
    std::lock_guard<std::recursive_mutex> hold(m_stateLock);
    return m_cooperableListeners.size();
}

size_t CSharedSession::SecondaryListenersCount() const
{
    std::lock_guard<std::recursive_mutex> hold(m_stateLock);
    return m_secondaryLayerListeners.size() + (m_secondaryViewCooperable ? 1 : 0);
}

int CSharedSession::RebindSecondaryViewLayers()
{
    std::vector<qvl::NotifyRef<ICooperable>> dropped;
    std::lock_guard<std::recursive_mutex> hold(m_stateLock);
    dropped.swap(m_secondaryLayerListeners);
    qvl::Ref<vk::IDataView2> view = m_secondaryView.Lock();
    qvl::Ref<qvl::ICollection> layers;
    if (!view || view->GetLayers(layers.OutParam()) < 0 || !layers)
        return 0;
    for (int index = 0; index < layers->GetCount(); ++index) {
        qvl::NotifyRef<ICooperable> listener(layers->GetItemRef<ICooperable>(index).Get());
        if (listener && listener.Connect(&ICooperable::StateChanged, this, &CSharedSession::OnLayerStateChanged,
                                         qvl::DELIVERY_DIRECT) >= 0)
            m_secondaryLayerListeners.push_back(std::move(listener));
    }
    return 0;
}

// --- local changes ---------------------------------------------------------

namespace {

// What a tab, a view or a layer raises with its state change: itself, as the
// item it is and as a cooperable, and its new state.
template <class Item>
struct RaisedChange {
    qvl::Ref<ICooperable> cooperable;
    qvl::Ref<Item> item;
    qvl::Ref<qvl::IString> state;
};

// False, with the check line, when the sender or the state is not what such
// an item raises.
template <class Item>
bool ReadRaisedChange(const qvl::NotifyData& data, RaisedChange<Item>* raised)
{
    raised->cooperable = qvl::QueryRef<ICooperable>(data.sender);
    raised->item = qvl::QueryRef<Item>(raised->cooperable.Get());
    raised->state = qvl::QueryRef<qvl::IString>(data.argument);
    QVL_CONDITION_CHECK_AT_("QVL_ASSERT_AND_RETURN_IF_NULL", !raised->item || !raised->state, false, __FILE__,
                            __LINE__);
    return true;
}

}  // namespace

LocalChange CSharedSession::LocalChangeInTab(qvl::IObject* tab, std::string* roomId)
{
    qvl::Ref<IRoomTabLink> link;
    if (m_links)
        m_links->FindLinkByObject(tab, link.OutParam());
    const bool connected = m_client && m_client->IsConnected();
    // Changes come from any thread: the room id is read only once the link
    // follows its room, when it no longer changes.
    const int status = link ? link->GetStatus() : -1;
    *roomId = status == kLinkConnected ? RoomIdOf(link.Get()) : std::string();
    UserRole role = kRoleNone;
    if (!roomId->empty() && connected) {
        qvl::Ref<IUserInRoom> me;
        if (m_client->GetThisUserInRoom(roomId->c_str(), me.OutParam()) >= 0 && me)
            role = me->GetRole();
    }
    return DecideLocalChange(status, bool(link), connected, role);
}

void CSharedSession::FollowLocalChange(LocalChange change, const qvl::NotifyData& data, ICooperable* cooperable,
                                       const std::function<bool()>& publish)
{
    if (change == LocalChange::Drop || (change == LocalChange::PublishAndCommit && !publish()))
        return;
    cooperable->SetCooperativeState(data);
}

void CSharedSession::OnTabStateChanged(qvl::NotifyData& data)
{
    RaisedChange<vk::IViewTab9> raised;
    if (!ReadRaisedChange(data, &raised))
        return;
    std::string roomId;
    FollowLocalChange(LocalChangeInTab(qvl::QueryRef<qvl::IObject>(raised.item.Get()).Get(), &roomId), data,
                      raised.cooperable.Get(), [&] {
                          m_client->RoomPublish(roomId.c_str(), "tab", TextOf(raised.state.Get()).c_str());
                          return true;
                      });
}

void CSharedSession::OnViewStateChanged(qvl::NotifyData& data)
{
    RaisedChange<vk::IDataView2> raised;
    if (!ReadRaisedChange(data, &raised))
        return;
    // A view outside the tabs (the secondary display's) has no slot.
    const qvl::Ref<vk::IViewTab> tab = ViewUtils::FindViewTabOfDataView(m_tabsArea.Get(), raised.item.Get());
    const int index = ViewUtils::GetDataViewIndex(tab.Get(), qvl::QueryRef<qvl::IObject>(raised.item.Get()).Get());
    std::string roomId;
    FollowLocalChange(
        index >= 0 ? LocalChangeInTab(qvl::QueryRef<qvl::IObject>(tab.Get()).Get(), &roomId) : LocalChange::Commit,
        data, raised.cooperable.Get(), [&] {
            m_client->RoomPublish(roomId.c_str(), IntToString(index).c_str(), TextOf(raised.state.Get()).c_str());
            return true;
        });
}

void CSharedSession::OnLayerStateChanged(qvl::NotifyData& data)
{
    RaisedChange<vk::IDataViewLayer> raised;
    if (!ReadRaisedChange(data, &raised))
        return;
    // A layer's state goes with its data: a layer without data has none.
    qvl::Ref<vk::IData> layerData;
    QVL_ASSERT_AND_RETURN_IF(raised.item->GetData(layerData.OutParam()) < 0 || !layerData);
    const qvl::Ref<vk::IFileData> fileData = qvl::QueryRef<vk::IFileData>(layerData.Get());
    const qvl::Ref<vk::IDataView2> view = ViewUtils::FindDataViewOfLayer(m_tabsArea.Get(), raised.item.Get());
    const qvl::Ref<vk::IViewTab> tab = ViewUtils::FindViewTabOfDataView(m_tabsArea.Get(), view.Get());
    const int viewIndex = ViewUtils::GetDataViewIndex(tab.Get(), qvl::QueryRef<qvl::IObject>(view.Get()).Get());
    const int layerIndex = ViewUtils::GetLayerIndex(view.Get(), raised.item.Get());
    // A layer whose data is not a file is never published, and commits its
    // own changes whatever room its tab is in.
    std::string roomId;
    const LocalChange change = viewIndex >= 0 && layerIndex >= 0 && fileData
                                   ? LocalChangeInTab(qvl::QueryRef<qvl::IObject>(tab.Get()).Get(), &roomId)
                                   : LocalChange::Commit;
    // A layer goes to the room with the name and size of its file; one of a
    // file without a name or content does not change on any station.
    FollowLocalChange(change, data, raised.cooperable.Get(), [&] {
        bool hasName = false;
        qvl::Ref<qvl::IString> path;
        QVL_CONDITION_CHECK_AT_("QVL_ASSERT_AND_RETURN_IF", fileData->HasFileName(&hasName) < 0 || !hasName, false,
                                __FILE__, __LINE__);
        QVL_CONDITION_CHECK_AT_("QVL_ASSERT_AND_RETURN_IF",
                                fileData->GetFileName(path.OutParam()) < 0 || !path || path->GetString() == nullptr,
                                false, __FILE__, __LINE__);
        const std::string full = TextOf(path.Get());
        const int64_t size = GetFileSize(full);
        QVL_CONDITION_CHECK_AT_("QVL_ASSERT_AND_RETURN_IF", size <= 0, false, __FILE__, __LINE__);
        m_client->RoomPublish(roomId.c_str(), MakeLayerSlotId(viewIndex, layerIndex).c_str(),
                              TextOf(raised.state.Get()).c_str(), FileSystem::GetFileName(full).c_str(), size);
        return true;
    });
}

void CSharedSession::OnLayerMoved(qvl::NotifyData& data)
{
    qvl::Ref<vk::IDataViewLayerMessage> message = qvl::QueryRef<vk::IDataViewLayerMessage>(data.argument);
    qvl::Ref<qvl::IObject> view;
    if (message && message->GetSender(view.OutParam()) >= 0)
        RefreshRoomSlotsForView(view.Get());
}

// --- publications ----------------------------------------------------------

namespace {

// Commits the published text to the item, as its own change would be, but
// without passing through the handlers of local changes: it is not published
// again.
int CommitFromServer(ICooperable* item, IRoomDataResponse* publication)
{
    qvl::Ref<qvl::IString> text = MakeString(publication->GetData());
    item->SetCooperativeState(qvl::NotifyData{nullptr, nullptr, nullptr, text.Get(), 0});
    return 0;
}

// The view of that index in the link's tab: 0 with the view (null when it is
// no data view), 1 past the tab's views (after the warning under the scope),
// or the tab's failure.
int ViewOfSlot(IRoomTabLink* link, int index, const char* scope, qvl::Ref<vk::IDataView2>* view)
{
    qvl::Ref<vk::IViewTab> tab;
    link->GetTab(tab.OutParam());
    QVL_RETURN_EPOINTER_IF_NULL(tab.Get());
    if (index >= tab->GetViewsCount()) {
        LogSessionLine(::qvl::LOG_WARN, scope, "viewIndex > tab views count!");
        return 1;
    }
    qvl::Ref<qvl::IObject> object;
    QVL_FORWARD_FAILURE(tab->GetView(index, object.OutParam()));
    *view = qvl::QueryRef<vk::IDataView2>(object.Get());
    return 0;
}

}  // namespace

int CSharedSession::OnTabStateChangedFromServer(IRoomTabLink* link, IRoomDataResponse* publication)
{
    QVL_RETURN_EPOINTER_IF_NULL(publication);
    QVL_RETURN_EPOINTER_IF_NULL(link);
    qvl::Ref<ICooperable> item = qvl::QueryRef<ICooperable>(TabOf(link).Get());
    QVL_RETURN_FAIL_IF_NULL(item.Get());
    return CommitFromServer(item.Get(), publication);
}

int CSharedSession::OnDataViewStateChangedFromServer(IRoomTabLink* link, int viewIndex, IRoomDataResponse* publication)
{
    QVL_RETURN_EPOINTER_IF_NULL(publication);
    QVL_RETURN_EPOINTER_IF_NULL(link);
    qvl::Ref<vk::IDataView2> view;
    const int found = ViewOfSlot(link, viewIndex, "CSharedSession::OnDataViewStateChangedFromServer", &view);
    if (found != 0)
        return std::min(found, 0);
    if (!view)
        return 0;
    qvl::Ref<ICooperable> item = qvl::QueryRef<ICooperable>(view.Get());
    QVL_RETURN_EPOINTER_IF_NULL(item.Get());
    return CommitFromServer(item.Get(), publication);
}

int CSharedSession::OnDataViewLayerStateChangedFromServer(IRoomTabLink* link, int viewIndex, int layerIndex,
                                                          IRoomDataResponse* publication)
{
    QVL_RETURN_EPOINTER_IF_NULL(publication);
    QVL_RETURN_EPOINTER_IF_NULL(link);
    const char* const scope = "CSharedSession::OnDataViewLayerStateChangedFromServer";
    qvl::Ref<vk::IDataView2> view;
    const int found = ViewOfSlot(link, viewIndex, scope, &view);
    if (found != 0)
        return std::min(found, 0);
    if (!view)
        return 0;
    qvl::Ref<qvl::ICollection> layers;
    QVL_FORWARD_FAILURE(view->GetLayers(layers.OutParam()));
    if (!layers || layerIndex >= layers->GetCount()) {
        LogSessionLine(::qvl::LOG_WARN, scope, "layerIndex > view layers count!");
        return 0;
    }
    qvl::Ref<ICooperable> item =
        layerIndex >= 0 ? layers->GetItemRef<ICooperable>(layerIndex) : qvl::Ref<ICooperable>();
    QVL_RETURN_EPOINTER_IF_NULL(item.Get());
    return CommitFromServer(item.Get(), publication);
}

void CSharedSession::ServerSlot_OnRoomDataPublished(qvl::NotifyData& data)
{
    const qvl::Ref<IRoomDataResponse> publication = qvl::QueryRef<IRoomDataResponse>(data.argument);
    QVL_ASSERT_AND_RETURN_IF(!publication || publication->GetRoomId() == nullptr ||
                             publication->GetUserId() == nullptr || publication->GetSlotId() == nullptr ||
                             publication->GetData() == nullptr);
    qvl::Ref<IRoomTabLink> link;
    m_links->FindLinkByRoomId(publication->GetRoomId(), link.OutParam());
    if (!link)
        return;
    // Only what the room's master published is applied: a member without
    // that role, or a name the room does not know, cannot set the other
    // stations' views, whatever the server relays.
    if (!IsPublishedByMaster(FindRoomById(m_client.Get(), RoomIdOf(link.Get())).Get(), publication.Get()))
        return;
    const QString slotId = QString::fromUtf8(publication->GetSlotId());
    bool isView = false;
    const int viewIndex = slotId.toInt(&isView, 10);
    int view = -1, layer = -1;
    if (slotId == QLatin1String("tab")) {
        QVL_ASSERT_AND_RETURN_IF_FAILED(OnTabStateChangedFromServer(link.Get(), publication.Get()));
    } else if (isView) {
        QVL_ASSERT_AND_RETURN_IF_FAILED(OnDataViewStateChangedFromServer(link.Get(), viewIndex, publication.Get()));
    } else if (ParseLayerSlotId(slotId, &view, &layer)) {
        QVL_ASSERT_AND_RETURN_IF_FAILED(
            OnDataViewLayerStateChangedFromServer(link.Get(), view, layer, publication.Get()));
    } else {
        LogSessionLine(::qvl::LOG_WARN, "CSharedSession::ServerSlot_OnRoomDataPublished", "Unknown slot ID format");
    }
}

}  // namespace coop
