/*
 * Ties one view tab to one room and keeps what this station knows of it. A link starts without a
 * room id; SetRoomId then finds the room in the client's list, makes the data server, listens for
 * its deletions and registers it with the storage hosts, and ReleaseDataServer takes these steps
 * back. SetStatus and SetRole store a value first and then raise an event that carries it. Client
 * and downloader are held weakly, so each use locks them again and may get nothing.
 */
#include "RoomTabLink.h"

#include "CoopShared.h"
#include "SharedSession.h"

#include <qvl/Result.h>
#include <qvl/helpers/Connect.h>
#include <qvl/helpers/Logger.h>
#include <qvl/interfaces/IVariant.h>
#include <vk/IData.h>
#include <vk/client/IDataView.h>
#include <vk/client/IDataViewLayer.h>

namespace coop {

// No room is looked up here, because a room still being created has no id yet. A null title is
// kept as an empty string, which GetTitle reports as null again.
CRoomTabLink::CRoomTabLink(ICooperativeClient* client, qvl::IObject* downloader, qvl::IObject* tab, const char* title,
                           int64_t creationTime)
    : m_title(title != nullptr ? title : ""),
      m_tab(qvl::QueryRef<vk::IViewTab>(tab)),
      m_creationTime(creationTime),
      m_client(client),
      m_downloader(qvl::QueryRef<IDownloaderFromCooperativeServer>(downloader).Get())
{
}

CRoomTabLink::~CRoomTabLink()
{
    // Comes first, while tab and client are still held: it disconnects OnDataDeleted, which uses
    // both, and takes the data server out of the storage hosts.
    ReleaseDataServer();
    m_downloader = nullptr;
    m_connections.clear();
    m_client = nullptr;
    m_tab.Reset();
}

// IObject and IObjectBase both answer with the IRoomTabLink part, so code that compares objects by
// their IObject pointer sees one and the same link.
int CRoomTabLink::QueryInterface(const char* id, void** out)
{
    // The user data is reached through the container base only.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IRoomTabLink>(IRoomTabLink::IID(), this),
                                qvl::QueryPart<IRoomTabLink>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IRoomTabLink>(qvl::IObjectBase::IID(), this)});
}

const char* CRoomTabLink::GetTitle() { return m_title.empty() ? nullptr : m_title.c_str(); }

// The pointer leads into the link's own string: it holds only while the link lives and until
// SetRoomId stores another id.
const char* CRoomTabLink::GetRoomId() { return m_roomId.empty() ? nullptr : m_roomId.c_str(); }

int CRoomTabLink::GetTab(vk::IViewTab** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_tab.Get();
    // The caller gets a reference of its own. A link made with an object that is no view tab
    // answers 0 with a null tab.
    if (*out != nullptr)
        (*out)->AddRef();
    return 0;
}

int CRoomTabLink::GetStatus() { return m_status.load(); }

bool CRoomTabLink::IsCreatedHere() { return m_createdHere.load(); }

int64_t CRoomTabLink::GetCreationTime() { return m_creationTime; }

int CRoomTabLink::GetRole() { return m_role.load(); }

void CRoomTabLink::SetCreatedHere(bool createdHere) { m_createdHere = createdHere; }

bool CRoomTabLink::IsResyncPending() { return m_resyncPending.load(); }

void CRoomTabLink::SetResyncPending(bool pending) { m_resyncPending = pending; }

void CRoomTabLink::SetRoomId(const char* roomId)
{
    m_roomId = roomId != nullptr ? roomId : "";
    // A link is given its room once; a second id keeps the first server.
    QVL_ASSERT_AND_RETURN_IF(m_dataServer.Get() != nullptr);
    qvl::Ref<ICooperativeClient> client = m_client.Lock();
    if (!client)
        return;
    // The client must list the room by now; otherwise the id is stored but the link gets no data
    // server.
    qvl::Ref<IRoomList> rooms;
    client->GetRoomList(rooms.OutParam());
    QVL_ASSERT_AND_RETURN_IF_NULL(rooms.Get());
    qvl::Ref<IRoom> room;
    if (!m_roomId.empty())
        rooms->FindById(m_roomId.c_str(), room.OutParam());
    QVL_ASSERT_AND_RETURN_IF_NULL(room.Get());
    m_dataServer = new CSimpleRoomDataServer(client.Get(), room.Get(), m_downloader.Lock().Get());
    // The data server raises its events on whichever thread changes it; the
    // tab is changed on this link's own thread.
    qvl::Ref<qvl::IConnection> connection;
    if (qvl::Connect<vk::IDataServer>(static_cast<vk::IDataServer*>(static_cast<vk::IDataServer1*>(m_dataServer.Get())),
                                      &vk::IDataServer::DataDeleted, this, &CRoomTabLink::OnDataDeleted, 0,
                                      qvl::DELIVERY_OWNER_THREAD, connection.OutParam()) >= 0)
        m_connections.push_back(connection);
    // The application's data servers of the plug-in object whose client this
    // is; it is left out of them again through the same registry.
    m_registry = CSharedSession::OfClient(client.Get())->Import<vk::IStorageHosts1>("StorageHosts");
    // Without this import the link still has its data server, which is then just not listed among
    // the application's.
    if (m_registry) {
        qvl::Ref<vk::IDataServer> server;
        GetDataServer(server.OutParam());
        m_registry->AddServer(server.Get(), nullptr);
    }
}

void CRoomTabLink::SetStatus(int status)
{
    // Setting the value already held raises nothing: going from 1 to 2 raises the event once with
    // 2, and a second call with 2 ends here.
    if (m_status.load() == status)
        return;
    // Stored before the event is raised, so that a handler that calls GetStatus reads the new
    // value.
    m_status = status;
    QVL_LOG_AS(CSharedSession, ::qvl::LOG_DEBUG, "coop::CRoomTabLink::SetStatus")
        << "Changed link status for room " << m_title << " to " << status;
    RaiseStatusChanged(IntegerVariant(status).Get());
}

void CRoomTabLink::SetRole(int role)
{
    if (m_role.load() == role)
        return;
    m_role = role;
    QVL_LOG_AS(CSharedSession, ::qvl::LOG_DEBUG, "coop::CRoomTabLink::SetRole")
        << "Changed cached role for room " << m_title << " to " << role;
    RaiseRoleChanged(IntegerVariant(role).Get());
}

// Goes with GetStatusText as the message shown when a room is to be created for a tab that already
// has a link. Status 2 is titled as an error because the tab cannot take a second room; 0 and 1
// ask the user to wait.
std::string CRoomTabLink::GetStatusTitle()
{
    switch (m_status.load()) {
    case kLinkCreating:
    case kLinkConnecting:
        return "Please wait";
    case kLinkConnected:
        return "Error";
    default:
        return std::string();
    }
}

std::string CRoomTabLink::GetStatusText()
{
    switch (m_status.load()) {
    case kLinkCreating:
        return "Room is creating now for this tab: " + m_title;
    case kLinkConnecting:
        return "You are connecting to the room: " + m_title;
    case kLinkConnected:
        return "You are already connected this tab to the room: " + m_title;
    default:
        return std::string();
    }
}

int CRoomTabLink::GetDataServer(vk::IDataServer** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = nullptr;
    // A link without a data server also answers 0, with a null pointer, so callers must test the
    // pointer as well as the result.
    if (m_dataServer)
        m_dataServer->QueryInterface(vk::IDataServer::IID(), reinterpret_cast<void**>(out));
    return 0;
}

int CRoomTabLink::ReleaseDataServer()
{
    // The connections end before the items are deleted below, so that those deletions cannot reach
    // OnDataDeleted, which on a master's station would take layers out of the tab.
    std::vector<qvl::Ref<qvl::IConnection>> connections;
    connections.swap(m_connections);
    for (qvl::Ref<qvl::IConnection>& connection : connections)
        connection->Disconnect();
    connections.clear();
    // The member is moved out first, so a later call, such as the destructor's after an explicit
    // release, finds nothing left to do.
    if (qvl::Ref<CSimpleRoomDataServer> server = std::move(m_dataServer)) {
        // Leaving the room removes its items on this station only.
        server->DetachFromRoom();
        server->DeleteAllProjectData();
        if (const qvl::Ref<vk::IStorageHosts1> registry = std::move(m_registry))
            registry->RemoveServer(static_cast<vk::IDataServer*>(static_cast<vk::IDataServer1*>(server.Get())));
    }
    m_connections.clear();
    return 0;
}

void CRoomTabLink::RaiseStatusChanged(qvl::IObject* argument) { Raise("StatusChanged", argument); }

void CRoomTabLink::RaiseRoleChanged(qvl::IObject* argument) { Raise("RoleChanged", argument); }

void CRoomTabLink::RaiseCancelRequested(qvl::IObject* argument) { Raise("CancelRequested", argument); }

void CRoomTabLink::Raise(const char* event, qvl::IObject* argument)
{
    m_events.Fire(IRoomTabLink::IID(), event, static_cast<IRoomTabLink*>(this), argument);
}

// Wraps the number for an event argument. Without the variant factory the result is null, and the
// event is still raised, with a null argument.
qvl::Ref<qvl::IObject> CRoomTabLink::IntegerVariant(int value)
{
    qvl::Ref<qvl::IVariantFactory> variants =
        CSharedSession::OfClient(m_client.Lock().Get())->Import<qvl::IVariantFactory>("VariantFactory");
    qvl::Ref<qvl::IVariant> variant;
    if (variants)
        variants->CreateInt(value, variant.OutParam());
    return qvl::Ref<qvl::IObject>(variant.Get());
}

void CRoomTabLink::OnDataDeleted(qvl::NotifyData& data)
{
    if (!m_tab)
        return;
    qvl::Ref<vk::IData> item = qvl::QueryRef<vk::IData>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL(item.Get());
    qvl::Ref<ICombinedRoomFile> deleted = GetAttachedCombinedRoomFile(item.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL(deleted.Get());
    qvl::Ref<ICooperativeClient> client = m_client.Lock();
    qvl::Ref<IUserInRoom> me;
    // The role is asked of the client afresh; m_role holds only what was last passed to SetRole.
    if (!client || client->GetThisUserInRoom(m_roomId.c_str(), me.OutParam()) < 0 || !me ||
        me->GetRole() != kRoleMaster)
        return;
    for (int index = 0; index < m_tab->GetViewsCount(); ++index) {
        qvl::Ref<qvl::IObject> viewObject;
        m_tab->GetView(index, viewObject.OutParam());
        qvl::Ref<vk::IDataView2> view = qvl::QueryRef<vk::IDataView2>(viewObject.Get());
        qvl::Ref<qvl::ICollection> layers;
        if (!view || view->GetLayers(layers.OutParam()) < 0 || !layers)
            continue;
        // The layers are chosen first: removing one moves the later ones.
        std::vector<qvl::Ref<vk::IDataViewLayer>> showing;
        for (int at = 0; at < layers->GetCount(); ++at) {
            qvl::Ref<vk::IDataViewLayer> layer = layers->GetItemRef<vk::IDataViewLayer>(at);
            qvl::Ref<vk::IData> shown;
            if (!layer || layer->GetData(shown.OutParam()) < 0 || !shown)
                continue;
            qvl::Ref<ICombinedRoomFile> file = GetAttachedCombinedRoomFile(shown.Get());
            bool equal = false;
            // Files are compared by IsEqual and not by pointer, so a layer is found even when its
            // item carries a different object for the same file.
            if (file && file->IsEqual(deleted.Get(), &equal) >= 0 && equal)
                showing.push_back(layer);
        }
        for (const qvl::Ref<vk::IDataViewLayer>& layer : showing)
            view->RemoveLayer(layer.Get());
    }
}

qvl::Ref<ICoopDataServer> CoopDataServerOf(IRoomTabLink* link)
{
    qvl::Ref<vk::IDataServer> server;
    if (link == nullptr || link->GetDataServer(server.OutParam()) < 0)
        return {};
    return qvl::QueryRef<ICoopDataServer>(server.Get());
}

qvl::Ref<qvl::IObject> TabOf(IRoomTabLink* link)
{
    qvl::Ref<vk::IViewTab> tab;
    if (link == nullptr || link->GetTab(tab.OutParam()) < 0)
        return {};
    return qvl::QueryRef<qvl::IObject>(tab.Get());
}

std::string RoomIdOf(IRoomTabLink* link)
{
    // GetRoomId gives null while the link has no id, and a std::string must not be built from a
    // null pointer.
    const char* id = link != nullptr ? link->GetRoomId() : nullptr;
    return id != nullptr ? id : std::string();
}

}  // namespace coop
