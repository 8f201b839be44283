// The links between this station's view tabs and the rooms they show. Read
// from the client's network thread as well as from the GUI thread, so every
// look-up takes the read lock and hands out copies.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IObject.h>

#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

namespace coop {

// Status of a link: the room is being created, the tab is entering it, the
// tab follows it.
constexpr int kLinkCreating = 0;
constexpr int kLinkConnecting = 1;
constexpr int kLinkConnected = 2;

struct RoomTabLink {
    std::string roomId;
    qvl::Ref<qvl::IObject> tab;  // the tab's IObject identity
    int status = kLinkCreating;
};

class CRoomTabLinks {
public:
    // Links the tab to the room, replacing an earlier link of either.
    void Link(const std::string& roomId, qvl::IObject* tab, int status);
    bool SetStatus(const std::string& roomId, int status);
    void UnlinkRoom(const std::string& roomId);
    void Clear();
    // Room ids are compared exactly: the server's ids are mixed-case.
    std::optional<RoomTabLink> FindByRoomId(const std::string& roomId) const;
    std::optional<RoomTabLink> FindByTab(qvl::IObject* tab) const;
    std::vector<std::string> RoomIds() const;

private:
    mutable std::shared_mutex m_lock;
    std::vector<RoomTabLink> m_links;
};

}  // namespace coop
