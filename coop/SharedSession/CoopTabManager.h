// Makes a tab that follows a room look different from the user's own tabs:
// the room's title in angle brackets, the room's colour and an orange mark
// while a member asks for attention, blinking with the mark in the rooms
// table. Every other tab has no title of its own, no colour and no mark, so
// a tab that leaves its room loses its decoration at the next pass.
#pragma once

#include <vk/coopplugin/IOpenedRooms.h>

#include <coop/ICooperativeClient.h>
#include <vk/IViewTabsArea.h>

#include <qvl/helpers/NotifyRef.h>

#include <QObject>
#include <QTimer>

namespace coop {

class CCoopTabManager : public QObject {
    Q_OBJECT
public:
    // Walks the tabs every 200 ms, and once a link is added or removed, the
    // links are cleared, a member comes or goes or a room is renamed.
    CCoopTabManager(ICooperativeClient* client, IOpenedRooms* links, vk::IViewTabsArea* tabsArea);
    ~CCoopTabManager() override;

    void UpdateTabNames();

private:
    void OnEvent(qvl::NotifyData& data);

    QTimer m_timer;
    qvl::NotifyWeakRef<IOpenedRooms> m_links;
    qvl::NotifyWeakRef<ICooperativeClient> m_client;
    qvl::WeakRef<vk::IViewTabsArea> m_tabsArea;
};

}  // namespace coop
