// How the data server of a room is made on this station: it loads the room's
// groups from the cache (link files through the local folders), publishes the
// master's data, and is registered with the application's data servers by
// the room-tab link that holds it.
#pragma once

#include "RoomDataPublishing.h"
#include "RoomDataServer.h"
#include "RoomFileLoading.h"

#include <vk/IStorageHosts.h>

#include <optional>
#include <string>

namespace coop {

class CRoomDataServerMaker {
public:
    CRoomDataServerMaker(vk::IStorageHosts* registry, RoomFileLoading loading);

    // How the servers made from now on publish this station's data; the
    // upload runs behind the uploader's progress dialog when none is given.
    void SetPublishing(PublishingParts parts) { m_publishing = std::move(parts); }
    // The server of the room; null without a client or a room.
    qvl::Ref<CSimpleRoomDataServer> Make(ICooperativeClient* client, IRoom* room) const;
    // Where the servers are registered; null when the application has none.
    vk::IStorageHosts* Registry() const { return m_registry.Get(); }

private:
    qvl::Ref<vk::IStorageHosts> m_registry;
    RoomFileLoading m_loading;
    std::optional<PublishingParts> m_publishing;
};

}  // namespace coop
