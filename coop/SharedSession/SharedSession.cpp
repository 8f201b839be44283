#include "SharedSession.h"

#include "CoopShared.h"
#include "CoopUtils.h"
#include "CooperativeClientFactory.h"
#include "OwnerThread.h"
#include "Room.h"
#include "RoomTabLink.h"
#include "SlotList.h"
#include "panels/FormStyle.h"

#include <config/IConfig.h>
#include <vk/ILaunchArgs.h>
#include <vk/client/IDataView.h>
#include <vk/client/IDataViewLayer.h>
#include <vk/client/ApplicationParts.h>
#include <ViewUtils.h>

#include <QDateTime>
#include <QMainWindow>
#include <QPointer>

#include <algorithm>
#include <ctime>
#include <iostream>
#include <memory>

namespace coop {

int CSharedSession::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<ISharedSession>(ISharedSession::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(vk::client::IGUIPlugin::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this),
                                qvl::QueryPart<qvl::IConfigurable>(qvl::IConfigurable::IID(), this),
                                qvl::QueryPart<ISharedSession>(qvl::IConstQVLPlugin::IID(), this),
                                qvl::QueryPart<ISharedSession>(qvl::IQVLPlugin::IID(), this),
                                qvl::QueryPart<ISharedSession>(qvl::IObject::IID(), this),
                                qvl::QueryPart<ISharedSession>(qvl::IObjectBase::IID(), this)});
}

namespace {

// Every plug-in object of the process with the client it made, if any.
struct Stations {
    std::mutex lock;
    std::vector<std::pair<CSharedSession*, ICooperativeClient*>> made;
};

// Never destroyed: the process's plug-in object leaves it as the library
// unloads, after the statics made before it are gone.
Stations& AllStations()
{
    static Stations* stations = new Stations;
    return *stations;
}

void SetClientOfStation(CSharedSession* station, ICooperativeClient* client)
{
    Stations& stations = AllStations();
    std::lock_guard<std::mutex> hold(stations.lock);
    for (auto& entry : stations.made)
        if (entry.first == station)
            entry.second = client;
}

}  // namespace

CSharedSession::CSharedSession()
{
    Stations& stations = AllStations();
    std::lock_guard<std::mutex> hold(stations.lock);
    stations.made.emplace_back(this, nullptr);
}

CSharedSession::~CSharedSession()
{
    // The panel's sign-in goes while this object is whole.
    if (m_content)
        m_content->disconnect(this);
    ClosePanel();
    Stations& stations = AllStations();
    std::lock_guard<std::mutex> hold(stations.lock);
    stations.made.erase(std::remove_if(stations.made.begin(), stations.made.end(),
                                       [this](const auto& entry) { return entry.first == this; }),
                        stations.made.end());
}

qvl::Ref<CSharedSession> CSharedSession::OfClient(ICooperativeClient* client)
{
    {
        Stations& stations = AllStations();
        std::lock_guard<std::mutex> hold(stations.lock);
        for (const auto& entry : stations.made)
            if (client != nullptr && entry.second == client)
                return qvl::Ref<CSharedSession>(entry.first);
    }
    qvl::Ref<CSharedSession> process;
    GetInstance(&process);
    return process;
}

qvl::Ref<qvl::IObject> CSharedSession::StoredImport(const std::string& property) const
{
    std::lock_guard<std::mutex> hold(m_importsLock);
    auto found = m_imports.find(property);
    if (found != m_imports.end())
        return found->second;
    std::cout << "LibManager: NULL object proxy returned for \"" << property << "\"." << std::endl;
    return {};
}

int CSharedSession::ReleaseImports()
{
    std::map<std::string, qvl::Ref<qvl::IObject>> released;
    {
        std::lock_guard<std::mutex> hold(m_importsLock);
        released.swap(m_imports);
    }
    return qvl::ImportsContainerImpl<CSharedSession>::ReleaseImports();
}

int CSharedSession::SetImport(const char* property, qvl::IObject* object)
{
    // The records of the client library compiled into this module make their
    // texts and lists through this module's own factories, which they look up
    // as the component manager hands imports over: as export proxies, not as
    // the objects behind them.
    const std::string name = property != nullptr ? property : "";
    if (name == "StringFactory" || name == "CollectionFactory" || name == "Logger" || name == "SerializerFactory") {
        qvl::Ref<CCooperativeClientFactory> records;
        CCooperativeClientFactory::GetInstance(&records);
        records->SetImport(property, object);
    }
    {
        std::lock_guard<std::mutex> hold(m_importsLock);
        m_imports[name] = qvl::Ref<qvl::IObject>(object);
    }
    return qvl::ImportsContainerImpl<CSharedSession>::SetImport(property, object);
}

int CSharedSession::OnConfigChanged(qvl::IConfig* config)
{
    QVL_CHECK_PRECOND(config != nullptr);
    qvl::Ref<qvl::IString> url;
    if (config->GetString("serverURL", url.OutParam(), 0) >= 0 && url && url->GetString() != nullptr)
        m_serverUrl = url->GetString();
    bool logging = false;
    if (config->GetBool("logging", &logging, 0) >= 0)
        m_logging = logging;
    // A configuration without the key has none: passwords go as typed.
    qvl::Ref<qvl::IString> key;
    m_serverKey = config->GetString("serverKey", key.OutParam(), 0) >= 0 ? TextOf(key.Get()) : std::string();
    return 0;
}

namespace {

// The scope of the lines that tell how this user's presence in a room changes
// its link.
const char* const kPresenceScope = "CSharedSession::ServerSlot_OnRoomUserPresenceChanged";

// The client factory gave no client.
constexpr int kClientRefused = -2;

}  // namespace

int CSharedSession::CreateClient()
{
    qvl::Ref<ICooperativeClientFactory> factory = Import<ICooperativeClientFactory>("CooperativeClientFactory");
    if (!factory)
        return -1;
    qvl::Ref<ICooperativeClient> client;
    const int made = factory->CreateClient(m_logging, m_serverUrl.empty() ? kServerProduction : kServerCustom,
                                           m_serverUrl.c_str(), client.OutParam());
    if (made < 0 || !client)
        return kClientRefused;
    SetClientOfStation(this, client.Get());
    BindClient(client.Get());
    return 0;
}

void CSharedSession::CreateLocalStorage()
{
    LocalStorageParts parts;
    if (qvl::Ref<config::IConfigFactory> configs = Import<config::IConfigFactory>("ConfigFactory"))
        configs->GetAppConfig(parts.settings.OutParam());
    parts.serializers = Import<qvl::ISerializerFactory>("SerializerFactory");
    parts.collections = Import<qvl::ICollectionFactory>("CollectionFactory");
    parts.variants = Import<qvl::IVariantFactory>("VariantFactory");
    parts.strings = Import<qvl::IStringFactory>("StringFactory");
    parts.intake = Import<vk::IIntakeHub>("IntakeHub");
    parts.application = Import<vk::IApplication>("Application");
    parts.loadFiles = LoadWithIntakeHub(Import<vk::IIntakeHub>("DataLoader").Get());
    m_localStorage = new CLocalStorage(std::move(parts));
    // An unreadable setting leaves no folders; the user can choose them again.
    m_localStorage->LoadLocalFolders();
    // The settings dialog's editor is one for the process: it must not reach
    // a plug-in object that is gone.
    QPointer<CSharedSession> self(this);
    UseLocalFoldersDialog([self] { return self ? self->GetMemberRef() : qvl::Ref<ILocalStorage>(); });
}

void CSharedSession::ReadRoomLinkFromCommandLine()
{
    qvl::Ref<vk::ILaunchArgs> launchArgs = Import<vk::ILaunchArgs>("LaunchArgs");
    qvl::Ref<vk::ICommandLineParameters> parameters;
    if (!launchArgs || launchArgs->GetParameters(parameters.OutParam()) < 0 || !parameters)
        return;
    qvl::Ref<CCommandLineURLRequestParams> request(
        new CCommandLineURLRequestParams(Import<qvl::IFactory>("SimpleMapFactory").Get()));
    bool isUrl = false;
    if (request->Parse(parameters.Get(), &isUrl) < 0 || !isUrl)
        return;
    if (qvl::Ref<vk::IOpenRoomAction> action = OpenRoomActionOf(request.Get()))
        m_pendingRoomAction = action;
}

void CSharedSession::StartSession()
{
    if (!m_content)
        return;
    // Without a remembered password the room link chooses the page.
    QPointer<CSharedSession> self(this);
    SignInWithRememberedLogin([self] {
        if (!self || !self->m_content || !self->m_pendingRoomAction)
            return;
        bool registered = true;
        self->m_pendingRoomAction->IsRegistered(&registered);
        self->ShowPageForRoomLink(UserEmailOf(self->m_pendingRoomAction.Get()), registered);
    });
}

int CSharedSession::Initialize()
{
    if (m_initialized)
        return 0;
    m_cacheFolder = GetCacheFolder();
    qvl::Ref<vk::IApplication> application = Import<vk::IApplication>("Application");
    if (CreateClient() == kClientRefused)
        ShowMessageBox(vk::MainWindowOf(application.Get()), tr("Error"),
                       tr("Cannot create cooperative client instance"));
    WatchOpenedRooms();
    if (!m_client) {
        // Once this plug-in is loaded, tabs, views and layers leave the
        // commit of their state changes to it: without a client it still
        // follows every tab and commits at once, or no view would take a
        // change of the user's at all.
        ConnectTabsArea(application.Get());
        BindSecondaryDisplay();
        AddListenersForAllTabs();
        m_initialized = true;
        return 0;
    }
    CreateLocalStorage();
    m_tabManager = qvl::Ref<CCoopTabManager>(new CCoopTabManager(m_client.Get(), m_links.Get()));
    if (application) {
        m_application = application.Get();
        m_application.Connect(&vk::IApplication::ApplicationGUIClosing, this, &CSharedSession::OnApplicationGUIClosing);
    }
    ConnectTabsArea(application.Get());
    BindSecondaryDisplay();
    QVL_FORWARD_FAILURE(AddListenersForAllTabs());
    // A settings store that cannot be opened fails the start.
    m_settings.Reset();
    if (qvl::Ref<config::IConfigFactory> configs = Import<config::IConfigFactory>("ConfigFactory"))
        QVL_RETURN_FAIL_IF_FAILED(configs->GetAppConfig(m_settings.OutParam()));
    ReadMouseCursorsSize();
    // Views that are there already (files of the command line, opened before
    // this plug-in started) draw and send cursors from the start, in the
    // size just read: a room made for such a tab would otherwise show no
    // member's cursor until another tab or view comes.
    UpdateOverlays();
    if (!m_ask)
        m_ask = AskWithMessageBox(vk::MainWindowOf(application.Get()));
    ShowDockPanel(application.Get());
    ReadRoomLinkFromCommandLine();
    StartSession();
    m_initialized = true;
    return 0;
}

void CSharedSession::ConnectTabsArea(vk::IApplication* application)
{
    m_tabsArea = vk::TabsAreaOf<vk::IViewTabsArea7>(application).Get();
    if (!m_tabsArea)
        return;
    m_tabsArea.Connect(&vk::IViewTabsArea::TabAdded, this, &CSharedSession::OnTabAdded);
    m_tabsArea.Connect(&vk::IViewTabsArea::TabRemoved, this, &CSharedSession::OnTabRemoved);
    // Laying a tab out shows dialogs: not inside the tabs area's own
    // activation.
    m_tabsArea.Connect(&vk::IViewTabsArea::TabActivated, this, &CSharedSession::OnTabActivated,
                       qvl::DELIVERY_OWNER_THREAD);
    m_tabsArea.Connect(&vk::IViewTabsArea::ViewAdded, this, &CSharedSession::OnViewAdded);
    m_tabsArea.Connect(&vk::IViewTabsArea::ViewRemoved, this, &CSharedSession::OnViewRemoved);
    m_tabsArea.Connect(&vk::IViewTabsArea7::ViewLayerAdded, this, &CSharedSession::OnLayerAdded);
    m_tabsArea.Connect(&vk::IViewTabsArea7::ViewLayerDeleted, this, &CSharedSession::OnLayerDeleted);
    m_tabsArea.Connect(&vk::IViewTabsArea7::ViewLayerMoved, this, &CSharedSession::OnLayerMoved);
}

void CSharedSession::UpdateRolesInOpenedRooms()
{
    if (!m_links)
        return;
    m_links->LockForRead();
    for (unsigned index = 0; index < m_links->GetCount(); ++index) {
        qvl::Ref<IRoomTabLink> link;
        int role = ROLE_NONE;
        if (m_links->GetLinkAt(index, link.OutParam()) >= 0 && link &&
            static_cast<ISharedSession*>(this)->GetRoleOf(TabOf(link.Get()).Get(), &role) >= 0)
            link->SetRole(role);
    }
    m_links->Unlock();
}

void CSharedSession::onCreateManyRooms()
{
    if (!m_client)
        return;
    const std::string now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString();
    const int64_t created = static_cast<int64_t>(std::time(nullptr));
    const RGBColor white{255, 255, 255};
    // No links are made: the rooms that come into view change nothing here.
    for (int i = 0; i < 100; ++i)
        m_client->CreateRoom(("Room " + now + " " + std::to_string(i)).c_str(), created, &white);
}

void CSharedSession::OnApplicationGUIClosing(qvl::NotifyData&)
{
    const std::vector<std::string> roomIds = m_links->RoomIds();
    for (const std::string& roomId : roomIds) {
        // Without a connection nobody is told: none is made for it.
        if (m_client && m_client->IsConnected())
            m_client->LeaveRoom(roomId.c_str());
        qvl::Ref<IRoomTabLink> link;
        m_links->FindLinkByRoomId(roomId.c_str(), link.OutParam());
        if (link)
            link->ReleaseDataServer();
        m_links->RemoveLinkByRoomId(roomId.c_str());
    }
}

int CSharedSession::Uninitialize()
{
    // What the closing main window left (an uninitialisation without it):
    // the rooms still linked are left the same way.
    qvl::NotifyData closing{};
    OnApplicationGUIClosing(closing);
    // Signed out as the window closes; the rooms are left already.
    bool signedIn = false;
    if (m_client && m_client->IsSignedIn(&signedIn) >= 0 && signedIn)
        m_client->SignOut();
    m_links->Clear();
    // The next initialisation starts from an empty registry.
    m_links = new COpenedRooms;
    m_sentSlots.clear();
    UnbindSecondaryView();
    m_secondaryDisplay = nullptr;
    // The panel that shows its pages in the accordion is this object's; its
    // sign-in goes before the page it shows.
    if (m_pageHost)
        ClosePanel();
    m_pageHost = nullptr;
    m_pageHandle.Reset();
    m_unshownContent.reset();
    m_tabManager.Reset();
    m_synchronizer.ReleaseConnections();
    m_synchronizer = nullptr;
    m_downloader.Reset();
    {
        std::vector<qvl::NotifyRef<ICooperable>> dropped;
        std::lock_guard<std::recursive_mutex> hold(m_stateLock);
        dropped.swap(m_cooperableListeners);
    }
    // The storage holds imports of this plug-in, which go before the
    // library does.
    m_localStorage.Reset();
    m_tabsArea = nullptr;
    m_settings.Reset();
    m_application = nullptr;
    m_clientEvents = nullptr;
    SetClientOfStation(this, nullptr);
    m_client.Reset();
    m_pendingRoomAction.Reset();
    m_initialized = false;
    return 0;
}

void CSharedSession::ReadMouseCursorsSize()
{
    m_mouseCursorsSize = 4;
    int size = 0;
    if (m_settings && m_settings->GetInt(kMouseCursorsSizeKey, &size, 0) >= 0)
        m_mouseCursorsSize = size;
}

void CSharedSession::OnMouseCursorsSizeChanged(int size)
{
    m_mouseCursorsSize = size;
    qvl::Ref<config::IConfig1> settings;
    if (qvl::Ref<config::IConfigFactory> configs = Import<config::IConfigFactory>("ConfigFactory"))
        configs->GetAppConfig(settings.OutParam());
    if (settings)
        settings->SetInt(kMouseCursorsSizeKey, size);
    ApplyMouseCursorsSize();
}

void CSharedSession::OnTabAdded(qvl::NotifyData& data)
{
    UpdateOverlays();
    const qvl::Ref<vk::IViewTab> tab = qvl::QueryRef<vk::IViewTab>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL(tab.Get());
    QVL_ASSERT_AND_RETURN_IF_FAILED(AddListenersForTabCooperable(tab.Get()));
}

void CSharedSession::OnViewAdded(qvl::NotifyData& data)
{
    UpdateOverlays();
    const qvl::Ref<vk::IDataView2> view = qvl::QueryRef<vk::IDataView2>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL(view.Get());
    QVL_ASSERT_AND_RETURN_IF_FAILED(AddListenersForViewCooperable(view.Get()));
    RefreshRoomSlotsForView(view.Get());
}

void CSharedSession::OnViewRemoved(qvl::NotifyData& data)
{
    const qvl::Ref<vk::IDataView2> view = qvl::QueryRef<vk::IDataView2>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL(view.Get());
    QVL_ASSERT_AND_RETURN_IF_FAILED(RemoveListenersForViewCooperable(view.Get()));
    // The view has left its tab already, so its tab is not found from it.
    RefreshRoomSlotsOfChangedTabs();
}

void CSharedSession::OnLayerDeleted(qvl::NotifyData& data)
{
    qvl::Ref<vk::IDataViewLayerMessage> message = qvl::QueryRef<vk::IDataViewLayerMessage>(data.argument);
    if (!message)
        return;
    qvl::Ref<qvl::IObject> view, layer;
    message->GetSender(view.OutParam());
    message->GetLayer(layer.OutParam());
    QVL_ASSERT_AND_RETURN_IF_FAILED(RemoveListenerForLayerCooperable(layer.Get()));
    RefreshRoomSlotsForView(view.Get());
}

void CSharedSession::OnLayerAdded(qvl::NotifyData& data)
{
    qvl::Ref<vk::IDataViewLayerMessage> message = qvl::QueryRef<vk::IDataViewLayerMessage>(data.argument);
    if (!message)
        return;
    qvl::Ref<qvl::IObject> view, layerObject;
    message->GetSender(view.OutParam());
    message->GetLayer(layerObject.OutParam());
    QVL_ASSERT_AND_RETURN_IF_FAILED(AddListenerForLayerCooperable(layerObject.Get()));
    if (!view || !m_tabsArea)
        return;
    // The tab that shows the view, and its room when this station leads it.
    qvl::Ref<vk::IDataView2> dataView = qvl::QueryRef<vk::IDataView2>(view.Get());
    qvl::Ref<vk::IViewTab> tab = ViewUtils::FindViewTabOfDataView(m_tabsArea.Get(), dataView.Get());
    if (!tab || ViewUtils::GetDataViewIndex(tab.Get(), view.Get()) < 0)
        return;
    qvl::Ref<IRoomTabLink> link;
    m_links->FindLinkByObject(tab.Get(), link.OutParam());
    if (!link || !LeadsRoomOf(link.Get()))
        return;
    const std::string roomId = RoomIdOf(link.Get());
    qvl::Ref<vk::IDataViewLayer> layer = qvl::QueryRef<vk::IDataViewLayer>(layerObject.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL(layer.Get());
    qvl::Ref<vk::IData> item;
    QVL_ASSERT_AND_RETURN_IF_FAILED(layer->GetData(item.OutParam()));
    QVL_ASSERT_AND_RETURN_IF_NULL(item.Get());
    qvl::Ref<ICoopDataServer> server = CoopDataServerOf(link.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL(server.Get());
    const int added = server->AddData(static_cast<qvl::IObject*>(item.Get()), true);
    if (added == kUploadStopped) {
        LogSessionLine(qvl::LOG_DEBUG, "CSharedSession::OnLayerAdded", "Upload cancelled by user -> delete new layer");
        dataView->RemoveLayer(layer.Get());
    } else if (added < 0) {
        m_client->LeaveRoom(roomId.c_str());
    }
    // The other stations lay their tab out from the master's slots.
    RefreshRoomSlotsForView(view.Get());
}

void CSharedSession::OnTabRemoved(qvl::NotifyData& data)
{
    const qvl::Ref<vk::IViewTab> viewTab = qvl::QueryRef<vk::IViewTab>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL(viewTab.Get());
    const qvl::Ref<qvl::IObject> tab = qvl::QueryRef<qvl::IObject>(viewTab.Get());
    QVL_ASSERT_AND_RETURN_IF_FAILED(RemoveListenersForTabCooperable(viewTab.Get()));
    qvl::Ref<IRoomTabLink> link;
    m_links->FindLinkByObject(tab.Get(), link.OutParam());
    if (!link)
        return;
    // The tab's own link goes, also one whose room is still being created
    // and has no id yet: kept, it would enter that room for a tab that is
    // gone. The room's data server goes with the link.
    const std::string roomId = RoomIdOf(link.Get());
    if (roomId.empty())
        m_links->RemoveLink(link.Get());
    else
        m_links->RemoveLinkByRoomId(roomId.c_str());
    if (m_client && m_client->IsConnected() && !roomId.empty())
        m_client->LeaveRoom(roomId.c_str());
}

void CSharedSession::OnSignInSteps()
{
    if (!m_client)
        return;
    // The rooms of this sign-in are fetched and laid out by parts of their
    // own: a downloader and a tab synchronizer in place of the last ones.
    m_downloader = qvl::Ref<CDownloader>(new CDownloader(m_client.Get()));
    m_roomTabs.downloader = m_downloader.Get();
    m_synchronizer.ReleaseConnections();
    m_synchronizer = new CTabSynchronizer(m_client.Get(), m_downloader.Get(), m_links.Get());
    // Closing the tab is done on this object's own thread.
    m_synchronizer.Connect(&ITabSynchronizer::Cancelled, this, &CSharedSession::OnTabSynchronizerCancelled,
                           qvl::DELIVERY_OWNER_THREAD);
    // A link is followed once, at the first sign-in: the action leaves the
    // plug-in first.
    if (!m_pendingRoomAction)
        return;
    const qvl::Ref<vk::IOpenRoomAction> action = std::move(m_pendingRoomAction);
    // The room is entered as from the panel: a tab of its own is linked to it
    // and shows its files.
    QPointer<CSharedSession> self(this);
    FollowOpenRoomAction(action.Get(), m_client.Get(), m_ask, [self](const std::string& roomId) {
        return self && self->m_content ? self->ConnectToRoom(roomId) : -1;
    });
}

void CSharedSession::OnSignOutSteps()
{
    if (m_downloader)
        m_downloader->Stop();
    m_downloader.Reset();
    m_roomTabs.downloader = nullptr;
    m_synchronizer.ReleaseConnections();
    m_synchronizer = nullptr;
}

void CSharedSession::OnRoomUserPresenceChanged(qvl::NotifyData& data)
{
    // Raised on the client's network thread: links and tabs are followed on
    // this object's own thread.
    const qvl::Ref<IRoom> room = qvl::QueryRef<IRoom>(data.argument);
    RunOnOwnerThread(this, [room](CSharedSession* self) { self->ServerSlot_OnRoomUserPresenceChanged(room.Get()); });
}

void CSharedSession::OnRoomUserRoleChanged(qvl::NotifyData&)
{
    RunOnOwnerThread(this, [](CSharedSession* self) { self->UpdateRolesInOpenedRooms(); });
}

void CSharedSession::OnRoomRemoved(qvl::NotifyData& data)
{
    const qvl::Ref<IRoom> room = qvl::QueryRef<IRoom>(data.argument);
    RunOnOwnerThread(this, [room](CSharedSession* self) { self->RemoveLinkOfRoom(room.Get()); });
}

void CSharedSession::RemoveLinkOfRoom(IRoom* room)
{
    QVL_ASSERT_AND_RETURN_IF_NULL(m_client.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL(room);
    // The tab stays open, out of the room.
    const std::string roomId = RoomIdOf(room);
    qvl::Ref<IRoomTabLink> link;
    m_links->FindLinkByRoomId(roomId.c_str(), link.OutParam());
    if (link)
        m_links->RemoveLinkByRoomId(roomId.c_str());
}

void CSharedSession::ServerSlot_OnRoomUserPresenceChanged(IRoom* room)
{
    QVL_ASSERT_AND_RETURN_IF_NULL(m_client.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL(room);
    const std::string roomId = RoomIdOf(room);
    qvl::Ref<IUserInRoom> me;
    m_client->GetThisUserInRoom(roomId.c_str(), me.OutParam());
    if (!me)
        return;
    // However the presence ends, the links' roles are read again, once.
    bool rolesUpdated = false;
    const auto updateRoles = [&] {
        if (!rolesUpdated)
            UpdateRolesInOpenedRooms();
        rolesUpdated = true;
    };
    qvl::Ref<IRoomTabLink> link;
    m_links->FindLinkByRoomId(roomId.c_str(), link.OutParam());
    if (link && link->GetStatus() == kLinkConnecting && me->IsEntered()) {
        // A room missing from the list when the id was set gets its data
        // server now.
        if (!CoopDataServerOf(link.Get()))
            link->SetRoomId(roomId.c_str());
        LogSessionLine(qvl::LOG_TRACE, kPresenceScope,
                       std::string("User entered to the room with role ") + me->GetRoleName());
        link->SetStatus(kLinkConnected);
        if (OnEnteredRoom(link.Get(), me.Get(), updateRoles) >= 0) {
            m_client->ClearUserToRoomNotification(roomId.c_str());
            SelectRoomInPanel(roomId);
        }
    } else if (link && link->GetStatus() == kLinkConnected) {
        LogSessionLine(qvl::LOG_TRACE, kPresenceScope, "User disconnected from the room -> remove room-tab link");
        if (!me->IsEntered())
            m_links->RemoveLinkByRoomId(roomId.c_str());
        SelectRoomInPanel(roomId);
    }
    updateRoles();
}

void CSharedSession::WatchOpenedRooms()
{
    m_links.ReleaseConnections();
    // A role change reaches the other plug-ins at once; a cancel closes the
    // tab, which is done on this object's own thread.
    m_links.Connect(&IOpenedRooms::RoleChanged, this, &CSharedSession::OnOpenedRoomsRoleChanged);
    m_links.Connect(&IOpenedRooms::CancelRequested, this, &CSharedSession::OnOpenedRoomsCancelRequested,
                    qvl::DELIVERY_OWNER_THREAD);
}

void CSharedSession::OnOpenedRoomsRoleChanged(qvl::NotifyData& data)
{
    const qvl::Ref<vk::IViewTab> tab = qvl::QueryRef<vk::IViewTab>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL(tab.Get());
    m_events.Fire(ISharedSession::IID(), "RoleChanged", static_cast<ISharedSession*>(this), tab.Get());
}

void CSharedSession::OnOpenedRoomsCancelRequested(qvl::NotifyData& data) { CloseTabOfLink(data.argument); }

void CSharedSession::OnTabSynchronizerCancelled(qvl::NotifyData& data) { CloseTabOfLink(data.argument); }

void CSharedSession::CloseTabOfLink(qvl::IObject* argument)
{
    if (qvl::Ref<IRoomTabLink> link = qvl::QueryRef<IRoomTabLink>(argument)) {
        const qvl::Ref<qvl::IObject> tab = TabOf(link.Get());
        if (m_tabsArea && tab)
            m_tabsArea->RemoveTab(qvl::QueryRef<vk::IViewTab>(tab.Get()).Get());
        LeaveRoomOfTab(tab.Get());
    }
}

int CSharedSession::OnEnteredRoom(IRoomTabLink* link, IUserInRoom* me, const std::function<void()>& updateRoles)
{
    const std::string roomId = RoomIdOf(link);
    if (link->IsCreatedHere() && me->GetRole() == ROLE_MASTER) {
        LogSessionLine(qvl::LOG_TRACE, kPresenceScope, "User created the room now -> change all room slots");
        updateRoles();
        // Nobody has followed the room yet: it gets the data the tab shows
        // and the tab's whole slot list at once, not only at the tab's next
        // change. A room that cannot hold the data is left.
        qvl::Ref<vk::IViewTab> tab;
        link->GetTab(tab.OutParam());
        qvl::Ref<ICoopDataServer> server = CoopDataServerOf(link);
        qvl::Ref<qvl::ICollection> items = MakeCollection();
        for (const qvl::Ref<vk::IData>& item : ViewUtils::GetUniqueDataOfViewTab(tab.Get()))
            items->Add(item.Get());
        if (server && server->AddDataCollection(items.Get(), true) < 0) {
            m_client->RemoveMeFromRoom(roomId.c_str());
            return -1;
        }
        ChangeAllSlotsInRoom(link);
        link->SetCreatedHere(false);
        link->SetResyncPending(false);
    } else {
        // A room made before: the tab is laid out from its slots.
        LogSessionLine(qvl::LOG_TRACE, kPresenceScope,
                       "User connected to the early created room -> reopen all room slots");
        updateRoles();
        link->SetResyncPending(true);
    }
    if (m_synchronizer)
        m_synchronizer->SetLink(link);
    return 0;
}

void CSharedSession::OnTabActivated(qvl::NotifyData& data)
{
    LogSessionLine(qvl::LOG_TRACE, "CSharedSession::OnTabActivated", "OnTabActivated: start");
    qvl::Ref<vk::IViewTab> tab = qvl::QueryRef<vk::IViewTab>(data.argument);
    qvl::Ref<IRoomTabLink> link;
    if (tab)
        m_links->FindLinkByObject(tab.Get(), link.OutParam());
    // Its room's files are fetched first, and slots that could not be
    // applied before are applied now that the user looks at the tab.
    if (m_synchronizer) {
        LogSessionLine(qvl::LOG_TRACE, "CSharedSession::OnTabActivated", "OnTabActivated: SetActiveRoomTabLink!");
        m_synchronizer->SetLink(link.Get());
    }
    const std::string roomId = RoomIdOf(link.Get());
    if (m_client && link && !roomId.empty())
        m_client->ClearUserToRoomNotification(roomId.c_str());
}

int CSharedSession::EnterRoomInTab(const std::string& roomId, qvl::IObject* tab)
{
    if (!m_client || tab == nullptr || roomId.empty())
        return -7;
    RoomTabs tabs;
    tabs.downloader = m_downloader.Get();
    return EnterRoomThroughLink(m_client.Get(), m_links.Get(), tabs, roomId, tab);
}

int CSharedSession::LeaveRoomOfTab(qvl::IObject* tab)
{
    qvl::Ref<IRoomTabLink> link;
    m_links->FindLinkByObject(tab, link.OutParam());
    if (!link)
        return 1;
    const std::string roomId = RoomIdOf(link.Get());
    link->ReleaseDataServer();
    // A tab closed while its room is being created has no room id yet.
    m_links->RemoveLink(link.Get());
    return m_client && !roomId.empty() ? m_client->LeaveRoom(roomId.c_str()) : 0;
}

int CSharedSession::GetRoleOf(qvl::IObject* object, int* role)
{
    QVL_CHECK_PRECOND(object != nullptr && role != nullptr && m_client && m_links);
    qvl::Ref<IRoomTabLink> link;
    m_links->FindLinkByObject(object, link.OutParam());
    if (!link || link->GetStatus() != kLinkConnected) {
        *role = ROLE_MASTER;
        return 0;
    }
    // Without a record of this user in the room the tab counts as its own.
    qvl::Ref<IUserInRoom> me;
    *role = m_client->GetThisUserInRoom(RoomIdOf(link.Get()).c_str(), me.OutParam()) >= 0 && me ? me->GetRole()
                                                                                                : ROLE_MASTER;
    return 0;
}

}  // namespace coop
