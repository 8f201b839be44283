#include "StateRouter.h"

#include "CoopShared.h"
#include "CoopUtils.h"
#include "OwnerThread.h"
#include "RoomRoles.h"
#include "RoomTabLink.h"
#include "SharedSession.h"

#include <qvl/Result.h>
#include <qvl/interfaces/IString.h>
#include <qvl/utils/FileSystem.h>
#include <vk/IData.h>
#include <vk/IViewTab.h>
#include <vk/client/IDataView.h>
#include <vk/client/IDataViewLayer.h>
#include <vk/client/IDataViewLayerState.h>

#include <algorithm>
#include <cstdint>

namespace coop {

namespace {

struct LayerFile {
    bool isFile = false;
    std::string name;  // after the last separator
    int64_t size = 0;
};

LayerFile FileOfLayer(ICooperable* item)
{
    LayerFile file;
    qvl::Ref<vk::IDataViewLayer> layer = qvl::QueryRef<vk::IDataViewLayer>(item);
    qvl::Ref<vk::IData> data;
    if (!layer || layer->GetData(data.OutParam()) < 0 || !data)
        return file;
    qvl::Ref<vk::IFileData> fileData = qvl::QueryRef<vk::IFileData>(data.Get());
    if (!fileData)
        return file;
    file.isFile = true;
    bool hasName = false;
    qvl::Ref<qvl::IString> path;
    if (fileData->HasFileName(&hasName) < 0 || !hasName || fileData->GetFileName(path.OutParam()) < 0)
        return file;
    const std::string full = TextOf(path.Get());
    file.size = GetFileSize(full);
    file.name = FileSystem::GetFileName(full);
    return file;
}

bool IsViewOrLayer(ICooperable* item)
{
    return qvl::QueryRef<vk::IDataView2>(item) || qvl::QueryRef<vk::IDataViewLayer>(item);
}

}  // namespace

LocalChange DecideLocalChange(int linkStatus, bool linked, bool connected, UserRole role)
{
    if (!linked || linkStatus != kLinkConnected)
        return LocalChange::Commit;
    if (!connected || role != kRoleMaster)
        return LocalChange::Drop;
    return LocalChange::PublishAndCommit;
}

CStateRouter::CStateRouter(ICooperativeClient* client, IOpenedRooms* links)
    : m_client(client), m_links(links), m_clientEvents(client)
{
    if (m_client)
        m_clientEvents.Connect(&ICooperativeClient::RoomDataPublished, this, &CStateRouter::OnRoomDataPublished);
}

CStateRouter::~CStateRouter()
{
    m_clientEvents.ReleaseConnections();
    UnwatchAll();
    WatchSecondary(nullptr);
}

std::vector<qvl::Ref<ICooperable>> CStateRouter::ItemsOfTab(qvl::IObject* tab)
{
    std::vector<qvl::Ref<ICooperable>> items;
    qvl::Ref<vk::IViewTab> viewTab = qvl::QueryRef<vk::IViewTab>(tab);
    if (!viewTab)
        return items;
    if (qvl::Ref<ICooperable> tabItem = qvl::QueryRef<ICooperable>(tab))
        items.push_back(tabItem);
    for (int index = 0; index < viewTab->GetViewsCount(); ++index) {
        qvl::Ref<qvl::IObject> view;
        if (viewTab->GetView(index, view.OutParam()) < 0 || !view)
            continue;
        if (qvl::Ref<ICooperable> viewItem = qvl::QueryRef<ICooperable>(view.Get()))
            items.push_back(viewItem);
        qvl::Ref<vk::IDataView2> dataView = qvl::QueryRef<vk::IDataView2>(view.Get());
        qvl::Ref<qvl::ICollection> layers;
        if (!dataView || dataView->GetLayers(layers.OutParam()) < 0 || !layers)
            continue;
        for (int layer = 0; layer < layers->GetCount(); ++layer)
            if (qvl::Ref<ICooperable> layerItem = layers->GetItemRef<ICooperable>(layer))
                items.push_back(layerItem);
    }
    return items;
}

std::string CStateRouter::SlotIdOf(qvl::IObject* tab, ICooperable* item)
{
    if (qvl::QueryRef<ICooperable>(tab).Get() == item)
        return "tab";
    qvl::Ref<vk::IViewTab> viewTab = qvl::QueryRef<vk::IViewTab>(tab);
    if (!viewTab)
        return {};
    for (int index = 0; index < viewTab->GetViewsCount(); ++index) {
        qvl::Ref<qvl::IObject> view;
        if (viewTab->GetView(index, view.OutParam()) < 0 || !view)
            continue;
        if (qvl::QueryRef<ICooperable>(view.Get()).Get() == item)
            return IntToString(index);
        qvl::Ref<vk::IDataView2> dataView = qvl::QueryRef<vk::IDataView2>(view.Get());
        qvl::Ref<qvl::ICollection> layers;
        if (!dataView || dataView->GetLayers(layers.OutParam()) < 0 || !layers)
            continue;
        for (int layer = 0; layer < layers->GetCount(); ++layer)
            if (layers->GetItemRef<ICooperable>(layer).Get() == item)
                return MakeLayerSlotId(index, layer);
    }
    return {};
}

void CStateRouter::Listen(qvl::IObject* tab, ICooperable* item)
{
    for (Listener& listener : m_listeners)
        if (listener.item.Get() == item) {
            listener.tab = tab;
            return;
        }
    Listener listener{tab, item};
    if (listener.item.Connect(&ICooperable::StateChanged, this, &CStateRouter::OnStateChanged, qvl::DELIVERY_DIRECT) <
        0)
        return;
    m_listeners.push_back(std::move(listener));
}

int CStateRouter::Watch(qvl::IObject* tab)
{
    qvl::Ref<qvl::IObject> identity = qvl::QueryRef<qvl::IObject>(tab);
    if (!qvl::QueryRef<vk::IViewTab>(tab) || !qvl::QueryRef<ICooperable>(tab))
        return -1;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    for (const qvl::Ref<ICooperable>& item : ItemsOfTab(tab))
        Listen(identity.Get(), item.Get());
    return 0;
}

int CStateRouter::WatchItem(qvl::IObject* tab, ICooperable* item)
{
    qvl::Ref<qvl::IObject> identity = qvl::QueryRef<qvl::IObject>(tab);
    if (item == nullptr || !qvl::QueryRef<vk::IViewTab>(tab))
        return -1;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    for (const qvl::Ref<ICooperable>& shown : ItemsOfTab(tab))
        if (shown.Get() == item) {
            Listen(identity.Get(), item);
            return 0;
        }
    return -1;
}

void CStateRouter::WatchExactly(const std::vector<qvl::Ref<qvl::IObject>>& tabs, const char* removalScope)
{
    std::vector<Listener> dropped;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        std::vector<std::pair<qvl::Ref<qvl::IObject>, qvl::Ref<ICooperable>>> wanted;
        for (const qvl::Ref<qvl::IObject>& tab : tabs)
            for (const qvl::Ref<ICooperable>& item : ItemsOfTab(tab.Get()))
                wanted.emplace_back(qvl::QueryRef<qvl::IObject>(tab.Get()), item);
        if (removalScope != nullptr)
            LogSessionLine(::qvl::LOG_DEBUG, removalScope,
                           "Non-singleton coop entities num before removing: " + std::to_string(m_listeners.size()));
        for (auto listener = m_listeners.begin(); listener != m_listeners.end();) {
            // An item stays listened to while a tab given still holds it.
            const bool kept = std::any_of(tabs.begin(), tabs.end(), [&](const qvl::Ref<qvl::IObject>& tab) {
                return IsObjectInViewTab(tab.Get(), listener->item.Get());
            });
            if (kept) {
                ++listener;
            } else {
                dropped.push_back(std::move(*listener));
                listener = m_listeners.erase(listener);
            }
        }
        if (removalScope != nullptr)
            LogSessionLine(::qvl::LOG_DEBUG, removalScope,
                           "Non-singleton coop entities num after removing: " + std::to_string(m_listeners.size()));
        for (const auto& entry : wanted)
            Listen(entry.first.Get(), entry.second.Get());
    }
    // The last references of removed items go outside the lock: their
    // destruction may raise events of its own.
    dropped.clear();
}

void CStateRouter::UnwatchAll()
{
    std::vector<Listener> dropped;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        dropped.swap(m_listeners);
    }
}

size_t CStateRouter::WatchedCount() const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_listeners.size();
}

void CStateRouter::WatchSecondary(qvl::IObject* view)
{
    const qvl::Ref<ICooperable> viewItem = qvl::QueryRef<ICooperable>(view);
    std::vector<qvl::Ref<ICooperable>> items;
    qvl::Ref<vk::IDataView2> dataView = qvl::QueryRef<vk::IDataView2>(view);
    qvl::Ref<qvl::ICollection> layers;
    if (dataView && dataView->GetLayers(layers.OutParam()) >= 0 && layers)
        for (int layer = 0; layer < layers->GetCount(); ++layer)
            if (qvl::Ref<ICooperable> layerItem = layers->GetItemRef<ICooperable>(layer))
                items.push_back(layerItem);
    std::vector<qvl::NotifyRef<ICooperable>> dropped;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        dropped.swap(m_secondary);
        m_secondaryView = viewItem.Get();
        if (viewItem)
            m_secondaryView.Connect(&ICooperable::StateChanged, this, &CStateRouter::OnStateChanged,
                                    qvl::DELIVERY_DIRECT);
        for (const qvl::Ref<ICooperable>& item : items) {
            qvl::NotifyRef<ICooperable> listener(item.Get());
            if (listener.Connect(&ICooperable::StateChanged, this, &CStateRouter::OnStateChanged,
                                 qvl::DELIVERY_DIRECT) >= 0)
                m_secondary.push_back(std::move(listener));
        }
    }
    // Released outside the lock, as in WatchExactly.
    dropped.clear();
}

size_t CStateRouter::SecondaryWatchedCount() const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_secondary.size() + (m_secondaryView ? 1 : 0);
}

void CStateRouter::OnStateChanged(qvl::NotifyData& data)
{
    // A sender or an argument that is not what a tab, a view or a layer
    // raises changes nothing.
    qvl::Ref<ICooperable> item = qvl::QueryRef<ICooperable>(data.sender);
    QVL_ASSERT_AND_RETURN_IF_NULL(item);
    qvl::Ref<qvl::IString> state = qvl::QueryRef<qvl::IString>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL(state);
    QVL_ASSERT_AND_RETURN_IF_FALSE(qvl::QueryRef<vk::IViewTab9>(item.Get()) || IsViewOrLayer(item.Get()));
    // A layer's state goes with its data: a layer without data has none.
    // One whose data is not a file is never published, and commits its own
    // changes whatever room its tab is in.
    const bool isLayer = bool(qvl::QueryRef<vk::IDataViewLayer>(item.Get()));
    LayerFile file;
    if (qvl::Ref<vk::IDataViewLayer> layer = qvl::QueryRef<vk::IDataViewLayer>(item.Get())) {
        qvl::Ref<vk::IData> layerData;
        QVL_ASSERT_AND_RETURN_IF(layer->GetData(layerData.OutParam()) < 0 || !layerData);
        file = FileOfLayer(item.Get());
        if (!file.isFile) {
            item->SetCooperativeState(data);
            return;
        }
    }
    // The tab of the item: the one its listener names.
    qvl::Ref<qvl::IObject> tab;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        for (const Listener& listener : m_listeners)
            if (listener.item.Get() == item.Get())
                tab = listener.tab;
    }
    qvl::Ref<IRoomTabLink> link;
    if (m_links)
        m_links->FindLinkByObject(tab.Get(), link.OutParam());
    const bool connected = m_client && m_client->IsConnected();
    // Changes come from any thread: the room id is read only once the link
    // follows its room, when it no longer changes.
    const int status = link ? link->GetStatus() : -1;
    const std::string roomId = status == kLinkConnected ? RoomIdOf(link.Get()) : std::string();
    UserRole role = kRoleNone;
    if (!roomId.empty() && connected) {
        qvl::Ref<IUserInRoom> me;
        if (m_client->GetThisUserInRoom(roomId.c_str(), me.OutParam()) >= 0 && me)
            role = me->GetRole();
    }
    switch (DecideLocalChange(status, bool(link), connected, role)) {
    case LocalChange::Drop:
        return;
    case LocalChange::PublishAndCommit: {
        const std::string slotId = SlotIdOf(tab.Get(), item.Get());
        int view = -1, layer = -1;
        if (slotId.empty()) {
            break;
        } else if (!ParseLayerSlotId(QString::fromStdString(slotId), &view, &layer)) {
            m_client->RoomPublish(roomId.c_str(), slotId.c_str(), TextOf(state.Get()).c_str());
            break;
        }
        // A layer goes to the room with the name and size of its file; one
        // of a file without a name or content does not change on any
        // station.
        QVL_ASSERT_AND_RETURN_IF(!isLayer || file.name.empty() || file.size <= 0);
        m_client->RoomPublish(roomId.c_str(), slotId.c_str(), TextOf(state.Get()).c_str(), file.name.c_str(),
                              file.size);
        break;
    }
    case LocalChange::Commit:
        break;
    }
    item->SetCooperativeState(data);
}

void CStateRouter::OnRoomDataPublished(qvl::NotifyData& data)
{
    // Raised on the client's network thread: the tabs are touched only on
    // the thread that owns this router.
    qvl::Ref<IRoomDataResponse> publication = qvl::QueryRef<IRoomDataResponse>(data.argument);
    if (!publication)
        return;
    RunOnOwnerThread(this, [publication](CStateRouter* self) { self->ApplyPublication(publication.Get()); });
}

namespace {

// Commits the published text to the item, as its own change would be.
int CommitFromServer(ICooperable* item, IRoomDataResponse* publication)
{
    qvl::Ref<qvl::IString> text = MakeString(publication->GetData());
    item->SetCooperativeState(qvl::NotifyData{nullptr, nullptr, nullptr, text.Get(), 0});
    return 0;
}

// The view of that index in the tab (null when it is no data view), or the
// tab's failure; past the tab's views, the warning under scope and 1.
int ViewOfSlot(vk::IViewTab* tab, int index, const char* scope, qvl::Ref<vk::IDataView2>* view)
{
    if (index >= tab->GetViewsCount()) {
        LogSessionLine(::qvl::LOG_WARN, scope, "viewIndex > tab views count!");
        return 1;
    }
    qvl::Ref<qvl::IObject> object;
    QVL_FORWARD_FAILURE(tab->GetView(index, object.OutParam()));
    *view = qvl::QueryRef<vk::IDataView2>(object.Get());
    return *view ? 0 : 1;
}

}  // namespace

int CStateRouter::ApplyToSlot(qvl::IObject* tab, IRoomDataResponse* publication)
{
    const std::string slotId = publication->GetSlotId();
    if (slotId == "tab") {
        qvl::Ref<ICooperable> item = qvl::QueryRef<ICooperable>(tab);
        QVL_RETURN_FAIL_IF_NULL(item.Get());
        return CommitFromServer(item.Get(), publication);
    }
    qvl::Ref<vk::IViewTab> viewTab = qvl::QueryRef<vk::IViewTab>(tab);
    QVL_RETURN_EPOINTER_IF_NULL(viewTab.Get());
    bool isView = false;
    const int viewIndex = QString::fromStdString(slotId).toInt(&isView, 10);
    if (isView) {
        qvl::Ref<vk::IDataView2> view;
        const int found =
            ViewOfSlot(viewTab.Get(), viewIndex, "CSharedSession::OnDataViewStateChangedFromServer", &view);
        if (found != 0)
            return found;
        qvl::Ref<ICooperable> item = qvl::QueryRef<ICooperable>(view.Get());
        QVL_RETURN_EPOINTER_IF_NULL(item.Get());
        return CommitFromServer(item.Get(), publication);
    }
    int view = -1, layer = -1;
    if (!ParseLayerSlotId(QString::fromStdString(slotId), &view, &layer)) {
        LogSessionLine(::qvl::LOG_WARN, "CSharedSession::ServerSlot_OnRoomDataPublished", "Unknown slot ID format");
        return 1;
    }
    const char* const scope = "CSharedSession::OnDataViewLayerStateChangedFromServer";
    qvl::Ref<vk::IDataView2> dataView;
    const int found = ViewOfSlot(viewTab.Get(), view, scope, &dataView);
    if (found != 0)
        return found;
    qvl::Ref<qvl::ICollection> layers;
    QVL_FORWARD_FAILURE(dataView->GetLayers(layers.OutParam()));
    if (!layers || layer >= layers->GetCount()) {
        LogSessionLine(::qvl::LOG_WARN, scope, "layerIndex > view layers count!");
        return 1;
    }
    qvl::Ref<ICooperable> item = layer >= 0 ? layers->GetItemRef<ICooperable>(layer) : qvl::Ref<ICooperable>();
    QVL_RETURN_EPOINTER_IF_NULL(item.Get());
    return CommitFromServer(item.Get(), publication);
}

int CStateRouter::ApplyPublication(IRoomDataResponse* publication)
{
    if (publication == nullptr || publication->GetRoomId() == nullptr || publication->GetSlotId() == nullptr ||
        publication->GetData() == nullptr || publication->GetUserId() == nullptr) {
        QVL_CHECK_LINE_("QVL_ASSERT_AND_RETURN_IF", __FILE__, __LINE__);
        return -4;
    }
    const QString roomId = QString::fromUtf8(publication->GetRoomId());
    const QString slotId = QString::fromUtf8(publication->GetSlotId());
    qvl::Ref<IRoomTabLink> link;
    if (m_links)
        m_links->FindLinkByRoomId(publication->GetRoomId(), link.OutParam());
    if (!link)
        return 1;
    // Only what the room's master published is applied: a member without
    // that role, or a name the room does not know, cannot set the other
    // stations' views, whatever the server relays.
    if (!IsPublishedByMaster(FindRoomById(m_client.Get(), RoomIdOf(link.Get())).Get(), publication)) {
        emit refused(roomId, slotId);
        return 1;
    }
    const int result = ApplyToSlot(TabOf(link.Get()).Get(), publication);
    if (result < 0)
        QVL_CHECK_LINE_("QVL_ASSERT_AND_RETURN_IF_FAILED", __FILE__, __LINE__);
    if (result != 0) {
        emit refused(roomId, slotId);
        return result;
    }
    emit applied(roomId, slotId);
    return 0;
}

}  // namespace coop
