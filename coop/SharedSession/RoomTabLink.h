// The link between one view tab of this station and one room of the
// cooperative server. It keeps the tab, the room's title, id and creation
// time, the link status, this user's role as last learned and, from the
// moment the room id is known, the room's data server, registered with the
// application's data servers so that the room's files appear as data items.
//
// The link is made and changed on the GUI thread. Other threads (the
// client's network thread, whichever thread changes a view's state) read a
// link through the opened-rooms registry under its read lock; they read the
// room id only of a link in status 2, whose id no longer changes, and the
// status is published after the id.
#pragma once

#include "RoomDataServer.h"

#include <coop/ICooperativeClient.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/UserDataContainer.h>
#include <vk/IStorageHosts.h>
#include <vk/IViewTab.h>
#include <vk/coopplugin/IRoomTabLink.h>

#include <atomic>
#include <string>
#include <vector>

namespace coop {

class CRoomTabLink : public IRoomTabLink,
                     public qvl::IUserDataContainer,
                     public qvl::UserDataContainerImpl,
                     public qvl::ObjectImpl {
public:
    // downloader: the one the room's data server is given once the room id
    // is known (held weakly, as the client). tab: the view tab (any of its
    // interfaces).
    CRoomTabLink(ICooperativeClient* client, qvl::IObject* downloader, qvl::IObject* tab, const char* title,
                 int64_t creationTime);
    virtual ~CRoomTabLink();

    QVL_IMPLEMENT_OBJECT(CRoomTabLink)
    QVL_IMPLEMENT_USER_DATA_CONTAINER()
    QVL_IMPLEMENT_EVENT(IRoomTabLink, StatusChanged, "StatusChanged")
    QVL_IMPLEMENT_EVENT(IRoomTabLink, RoleChanged, "RoleChanged")
    QVL_IMPLEMENT_EVENT(IRoomTabLink, CancelRequested, "CancelRequested")
    int QueryInterface(const char* id, void** out) override;

    const char* GetTitle() override;
    const char* GetRoomId() override;
    int GetTab(vk::IViewTab** out) override;
    int GetStatus() override;
    bool IsCreatedHere() override;
    int64_t GetCreationTime() override;
    int GetRole() override;
    void SetRoomId(const char* roomId) override;
    void SetStatus(int status) override;
    void SetCreatedHere(bool createdHere) override;
    void SetRole(int role) override;
    std::string GetStatusTitle() override;
    std::string GetStatusText() override;
    int GetDataServer(vk::IDataServer** out) override;
    int ReleaseDataServer() override;
    bool IsResyncPending() override;
    void SetResyncPending(bool pending) override;

    virtual void RaiseStatusChanged(qvl::IObject* argument);
    virtual void RaiseRoleChanged(qvl::IObject* argument);
    virtual void RaiseCancelRequested(qvl::IObject* argument);

    // The room's data server as this plug-in made it, or null.
    qvl::Ref<CSimpleRoomDataServer> DataServer() const { return m_dataServer; }

private:
    void Raise(const char* event, qvl::IObject* argument);
    qvl::Ref<qvl::IObject> IntegerVariant(int value);
    // The master deleted a room file: the layers that showed it leave the tab.
    void OnDataDeleted(qvl::NotifyData& data);

    std::string m_roomId;
    std::string m_title;
    qvl::Ref<vk::IViewTab> m_tab;
    std::atomic<int> m_status{kLinkCreating};
    std::atomic<bool> m_createdHere{false};
    const int64_t m_creationTime;
    std::atomic<int> m_role{3};
    qvl::WeakRef<ICooperativeClient> m_client;
    qvl::Ref<CSimpleRoomDataServer> m_dataServer;
    // The storage hosts the data server was registered with: the plug-in's
    // import when the server was made.
    qvl::Ref<vk::IStorageHosts1> m_registry;
    std::vector<qvl::Ref<qvl::IConnection>> m_connections;
    qvl::WeakRef<IDownloaderFromCooperativeServer> m_downloader;
    std::atomic<bool> m_resyncPending{false};
};

// The room data server of a link, with the room's own operations; null when
// the link has none.
qvl::Ref<ICoopDataServer> CoopDataServerOf(IRoomTabLink* link);
// The link's tab as the object that stands for it (its IObject), or null.
qvl::Ref<qvl::IObject> TabOf(IRoomTabLink* link);
// The link's room id as a string, empty when it has none.
std::string RoomIdOf(IRoomTabLink* link);

}  // namespace coop
