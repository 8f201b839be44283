// Makes a tab that follows a room look different from the user's own tabs:
// the room's title in angle brackets, the room's colour and an orange mark
// while a member asks for attention. A tab that leaves its room gets its
// own title and colour back; a tab that never followed one is not touched,
// so the program looks as before when no room is joined.
#pragma once

#include <vk/coopplugin/IOpenedRooms.h>

#include <coop/ICooperativeClient.h>
#include <vk/IViewTabsArea.h>

#include <QObject>
#include <QTimer>

#include <vector>

namespace coop {

class CCoopTabManager : public QObject {
    Q_OBJECT
public:
    // Walks the tabs every 200 ms, and at once on Update.
    CCoopTabManager(ICooperativeClient* client, IOpenedRooms* links, vk::IViewTabsArea* tabsArea);

    void UpdateTabNames();

private:
    qvl::Ref<ICooperativeClient> m_client;
    qvl::Ref<IOpenedRooms> m_links;
    qvl::Ref<vk::IViewTabsArea> m_tabsArea;
    QTimer m_timer;
    // The tabs this manager decorated, which get their look back.
    std::vector<qvl::Ref<qvl::IObject>> m_decorated;
};

}  // namespace coop
