// The data servers of the rooms that this station's tabs show, one per room
// id: a tab that enters another room gets a server of its own, registered
// with the data server registry while the tab stays in that room.
#pragma once

#include "RoomDataPublishing.h"
#include "RoomDataServer.h"
#include "RoomFileLoading.h"

#include <memory>
#include <mutex>

#include <vk/IStorageHosts.h>

#include <map>
#include <optional>
#include <string>

namespace coop {

class CRoomDataServers {
public:
    CRoomDataServers(ICooperativeClient* client, vk::IStorageHosts* registry, RoomFileLoading loading);
    ~CRoomDataServers();

    // How the servers opened from now on publish this station's data; the
    // upload runs behind the uploader's progress dialog when none is given.
    void SetPublishing(PublishingParts parts) { m_publishing = std::move(parts); }
    // Makes and registers the room's server unless it has one.
    qvl::Ref<CSimpleRoomDataServer> Open(const std::string& roomId);
    // The server leaves the room: it is detached, its items removed on this
    // station only, and it is taken out of the registry.
    void Close(const std::string& roomId);
    void CloseAll();
    qvl::Ref<CSimpleRoomDataServer> Find(const std::string& roomId) const;

private:
    qvl::Ref<ICooperativeClient> m_client;
    qvl::Ref<vk::IStorageHosts> m_registry;
    RoomFileLoading m_loading;
    std::optional<PublishingParts> m_publishing;
    std::map<std::string, qvl::Ref<CSimpleRoomDataServer>> m_servers;
};

}  // namespace coop
