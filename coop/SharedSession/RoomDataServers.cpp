/*
 * Keeps one live data server per room id and has it registered for as long as it is in the map.
 * Open gives back the server a room already has; otherwise it finds the room through the client,
 * builds the server, attaches the publisher and only then stores and registers it. The destructor
 * closes whatever is still open.
 */
#include "RoomDataServers.h"

namespace coop {

CRoomDataServers::CRoomDataServers(ICooperativeClient* client, vk::IStorageHosts* registry, RoomFileLoading loading)
    : m_client(client), m_registry(registry), m_loading(std::move(loading))
{
}

CRoomDataServers::~CRoomDataServers() { CloseAll(); }

qvl::Ref<CSimpleRoomDataServer> CRoomDataServers::Open(const std::string& roomId)
{
    if (qvl::Ref<CSimpleRoomDataServer> held = Find(roomId))
        return held;
    qvl::Ref<IRoomList> rooms;
    qvl::Ref<IRoom> room;
    // An empty or unknown id ends here with a null reference, before the map or the registry is
    // touched.
    if (!m_client || roomId.empty() || m_client->GetRoomList(rooms.OutParam()) < 0 || !rooms ||
        rooms->FindById(roomId.c_str(), room.OutParam()) < 0 || !room)
        return {};
    // Every room looks for linked files in the local folders as they are
    // when it loads.
    const RoomFileLoading loading = m_loading;
    qvl::Ref<CSimpleRoomDataServer> server(new CSimpleRoomDataServer(
        m_client.Get(), room.Get(), m_loading.fetcher,
        [loading](ICombinedRoomFile* group, bool allowFileLink, vk::IData** out, qvl::ICollection** notFound) {
            return LoadCombinedRoomFile(loading, group, allowFileLink, out, notFound);
        }));
    if (m_publishing) {
        PublishingParts parts = *m_publishing;
        if (!parts.upload) {
            qvl::Ref<ICooperativeClient> client = m_client;
            parts.upload = [client, roomId](const std::vector<UploadObject>& objects, UploadedFiles* result) {
                return CUploader(client.Get(), roomId).Upload(objects, result);
            };
        }
        server->SetPublisher(
            MakeRoomPublisher(m_client.Get(), roomId, static_cast<ICoopDataServer*>(server.Get()), parts));
    }
    m_servers[roomId] = server;
    if (m_registry) {
        int index = -1;
        m_registry->AddServer(static_cast<vk::IDataServer1*>(server.Get()), &index);
    }
    return server;
}

void CRoomDataServers::Close(const std::string& roomId)
{
    auto found = m_servers.find(roomId);
    if (found == m_servers.end())
        return;
    // Keeps the server alive once its map entry is gone.
    qvl::Ref<CSimpleRoomDataServer> server = found->second;
    // roomId may be the map's own key, as CloseAll passes it, so it must not be read after this
    // erase.
    m_servers.erase(found);
    // Detached first, so that the removals that follow stay on this station.
    server->DetachFromRoom();
    server->DeleteAllProjectData();
    if (m_registry)
        m_registry->RemoveServer(static_cast<vk::IDataServer1*>(server.Get()));
}

void CRoomDataServers::CloseAll()
{
    // Close erases one entry each time, so begin() is read afresh and the loop ends.
    while (!m_servers.empty())
        Close(m_servers.begin()->first);
}

qvl::Ref<CSimpleRoomDataServer> CRoomDataServers::Find(const std::string& roomId) const
{
    auto found = m_servers.find(roomId);
    return found == m_servers.end() ? qvl::Ref<CSimpleRoomDataServer>() : found->second;
}

}  // namespace coop
