#include "CoopTabManager.h"

#include "CoopShared.h"
#include "CoopUtils.h"
#include "RoomTabLink.h"

#include <vk/IViewTab.h>

#include <algorithm>

namespace coop {

CCoopTabManager::CCoopTabManager(ICooperativeClient* client, IOpenedRooms* links, vk::IViewTabsArea* tabsArea)
    : m_client(client), m_links(links), m_tabsArea(tabsArea)
{
    m_timer.setInterval(200);
    connect(&m_timer, &QTimer::timeout, this, &CCoopTabManager::UpdateTabNames);
    m_timer.start();
}

void CCoopTabManager::UpdateTabNames()
{
    if (!m_tabsArea || !m_links)
        return;
    std::vector<qvl::Ref<qvl::IObject>> decorated;
    for (int index = 0; index < m_tabsArea->GetTabsCount(); ++index) {
        qvl::Ref<vk::IViewTab> tab;
        if (m_tabsArea->GetTab(index, tab.OutParam()) < 0 || !tab)
            continue;
        qvl::Ref<vk::IViewTab1> titled = qvl::QueryRef<vk::IViewTab1>(tab.Get());
        qvl::Ref<vk::IViewTab11> marked = qvl::QueryRef<vk::IViewTab11>(tab.Get());
        const qvl::Ref<qvl::IObject> identity = qvl::QueryRef<qvl::IObject>(tab.Get());
        qvl::Ref<IRoomTabLink> link;
        m_links->FindLinkByObject(tab.Get(), link.OutParam());
        qvl::Ref<IRoom> room;
        if (link && link->GetStatus() == kLinkConnected)
            room = FindRoomById(m_client.Get(), RoomIdOf(link.Get()));
        if (room) {
            qvl::Ref<qvl::IString> title;
            room->GetTitle(title.OutParam());
            const RGBColor color = room->GetColor();
            qvl::Ref<IUserToRoomNotification> pending;
            room->GetPendingNotification(pending.OutParam());
            if (titled) {
                titled->SetTitle(("<" + TextOf(title.Get()) + ">").c_str());
                titled->SetColor(color.red / 255.0, color.green / 255.0, color.blue / 255.0);
            }
            if (marked)
                marked->SetIconType(pending ? 1 : 0);
            decorated.push_back(identity);
            continue;
        }
        const bool wasDecorated = std::any_of(m_decorated.begin(), m_decorated.end(),
                                              [&](const auto& entry) { return entry.Get() == identity.Get(); });
        if (!wasDecorated)
            continue;
        if (titled) {
            titled->SetTitle("");
            titled->SetColor(-2.0, -2.0, -2.0);
        }
        if (marked)
            marked->SetIconType(0);
    }
    m_decorated.swap(decorated);
}

}  // namespace coop
