// Decides what becomes of the state changes of a linked tab and its views,
// and applies the states that the room's master publishes. A tab, a view or
// a layer does not apply its own change: it raises "StateChanged" with the
// new state and waits for this router to commit it. In a connected room only
// the master's changes are committed, after they have been published; on
// every other station they are dropped and the master's state stays.
#pragma once

#include "RoomTabLinks.h"

#include <coop/ICooperativeClient.h>

#include <qvl/helpers/NotifyRef.h>
#include <vk/client/ICooperable.h>

#include <QObject>

#include <vector>

namespace coop {

enum class LocalChange { Commit, Drop, PublishAndCommit };

// A tab that is not linked, or whose room is still being created or entered,
// behaves as without the cooperative mode.
LocalChange DecideLocalChange(int linkStatus, bool linked, bool connected, UserRole role);

class CStateRouter : public QObject {
    Q_OBJECT
public:
    CStateRouter(ICooperativeClient* client, CRoomTabLinks* links);
    ~CStateRouter() override;

    // Listens to the tab and to each of its views as they are now.
    int Watch(qvl::IObject* tab);
    void UnwatchAll();

    // Applies a publication on the calling (GUI) thread: only one whose
    // sender the room holds as its master, and never this station's own.
    // 0 when applied, 1 when refused, negative on a failure.
    int ApplyPublication(IRoomDataResponse* publication);

signals:
    // A publication was applied (room id, slot id).
    void applied(const QString& roomId, const QString& slotId);
    void refused(const QString& roomId, const QString& slotId);

private:
    struct Watched {
        qvl::Ref<qvl::IObject> tab;
        std::vector<qvl::NotifyRef<ICooperable>> listeners;  // the tab first, then its views
    };

    void OnStateChanged(qvl::NotifyData& data);
    void OnRoomDataPublished(qvl::NotifyData& data);
    qvl::Ref<ICooperable> ItemOfSlot(qvl::IObject* tab, const std::string& slotId);
    qvl::Ref<IRoom> FindRoom(const std::string& roomId);

    qvl::Ref<ICooperativeClient> m_client;
    CRoomTabLinks* m_links;
    qvl::NotifyRef<ICooperativeClient> m_clientEvents;
    std::vector<Watched> m_watched;
};

}  // namespace coop
