// Decides what becomes of the state changes of a linked tab and its views,
// and applies the states that the room's master publishes. A tab, a view or
// a layer does not apply its own change: it raises "StateChanged" with the
// new state and waits for this router to commit it. In a connected room only
// the master's changes are committed, after they have been published; on
// every other station they are dropped and the master's state stays.
#pragma once

#include <vk/coopplugin/IOpenedRooms.h>

#include <coop/ICooperativeClient.h>

#include <qvl/helpers/NotifyRef.h>
#include <vk/client/ICooperable.h>

#include <QObject>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace coop {

enum class LocalChange { Commit, Drop, PublishAndCommit };

// A tab that is not linked, or whose room is still being created or entered,
// behaves as without the cooperative mode.
LocalChange DecideLocalChange(int linkStatus, bool linked, bool connected, UserRole role);

class CStateRouter : public QObject {
    Q_OBJECT
public:
    CStateRouter(ICooperativeClient* client, IOpenedRooms* links);
    ~CStateRouter() override;

    // Listens to the tab, to each of its views and to each of their layers
    // as they are now; an item already listened to keeps its one listener.
    int Watch(qvl::IObject* tab);
    // Listens to the item when the tab shows it, once however often it is
    // asked: 0, or -1 when the tab does not show it.
    int WatchItem(qvl::IObject* tab, ICooperable* item);
    // Listens to exactly the tabs given with their views and layers as they
    // are now: views and layers added since are taken in, and the listeners
    // of items that left every tab are dropped. The tabs area calls it when
    // a tab, view or layer comes or goes, so that nothing placed later keeps
    // its state changes uncommitted. With a scope, the number of listeners
    // before and after the removal is logged under it.
    void WatchExactly(const std::vector<qvl::Ref<qvl::IObject>>& tabs, const char* removalScope = nullptr);
    void UnwatchAll();
    // How many items are listened to, for the tests.
    size_t WatchedCount() const;

    // Listens to a view outside the tabs (the one the secondary display
    // shows) and to its layers as they are now, replacing what was listened
    // to there before; null listens to nothing there. The view is not kept
    // alive by it. Their changes go the way of those of the tabs' items:
    // without a slot they are committed as outside any room.
    void WatchSecondary(qvl::IObject* view);
    size_t SecondaryWatchedCount() const;
    // Applies a publication on the calling (GUI) thread: only one whose
    // sender the room holds as its master, this user's own included.
    // 0 when applied, 1 when refused or when the tab has no such item,
    // negative when the item cannot be reached. A publication for a view or
    // layer that the tab does not have is not applied: the tab, once laid
    // out, asks the room for its slots' states.
    int ApplyPublication(IRoomDataResponse* publication);

signals:
    // A publication was applied (room id, slot id).
    void applied(const QString& roomId, const QString& slotId);
    void refused(const QString& roomId, const QString& slotId);

private:
    // One listened item and the tab that shows it.
    struct Listener {
        qvl::Ref<qvl::IObject> tab;
        qvl::NotifyRef<ICooperable> item;
    };

    // The tab's own item, its views' and their layers' (those that can be
    // shared), in slot order.
    static std::vector<qvl::Ref<ICooperable>> ItemsOfTab(qvl::IObject* tab);
    // "tab", the view index, or the view and layer indexes joined by "_";
    // empty when the item is no longer in the tab. Computed at each change,
    // since views and layers move.
    static std::string SlotIdOf(qvl::IObject* tab, ICooperable* item);
    void Listen(qvl::IObject* tab, ICooperable* item);
    void OnStateChanged(qvl::NotifyData& data);
    void OnRoomDataPublished(qvl::NotifyData& data);
    // Commits the publication to the tab, view or layer its slot names: 0
    // when committed, 1 when the tab has no such item (a slot past the tab's
    // views or a view's layers, or of no known form, is logged), negative
    // when the item cannot be reached.
    int ApplyToSlot(qvl::IObject* tab, IRoomDataResponse* publication);

    qvl::Ref<ICooperativeClient> m_client;
    qvl::Ref<IOpenedRooms> m_links;
    qvl::NotifyRef<ICooperativeClient> m_clientEvents;
    // Changes arrive on whichever thread changes an item.
    mutable std::recursive_mutex m_lock;
    std::vector<Listener> m_listeners;
    // The shown view itself is the display's: a weak reference, so that a
    // view that goes away while shown is not kept alive here.
    qvl::NotifyWeakRef<ICooperable> m_secondaryView;
    std::vector<qvl::NotifyRef<ICooperable>> m_secondary;
};

}  // namespace coop
