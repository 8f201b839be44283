// Keeps the layers of every view of a tab locked while this user is not the
// master of the room that the tab follows, and unlocked otherwise, so that a
// member who only follows cannot change a tab that mirrors the master's.
// Roles come only through the cooperative plug-in's "SharedSession" import.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Logger.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Singleton.h>
#include <vk/IViewTab.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/IPlugin.h>
#include "SharedSessionInterface.h"

namespace coop {

class CTabViewsLockerPlugin : public vk::client::IGUIPlugin,
                              public qvl::IImportsContainer,
                              public qvl::Singleton<CTabViewsLockerPlugin, vk::client::IGUIPlugin>,
                              public qvl::ImportsContainerImpl<CTabViewsLockerPlugin>,
                              public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CTabViewsLockerPlugin)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CTabViewsLockerPlugin)
    QVL_CLASS_ID("com.velquor.vk.CCooperativeModeTabViewsLockerPlugin/1.0")
    int QueryInterface(const char* id, void** out) override;

    int Initialize() override;
    int Uninitialize() override;

    // Locks the tab's views exactly when this user is not its master, and
    // unlocks them otherwise; views whose flag is right already are left
    // alone.
    int UpdateViewsLocking(vk::IViewTab* tab);

private:
    void OnTabActivated(qvl::NotifyData& data);
    void OnViewAdded(qvl::NotifyData& data);
    void OnRoleChanged(qvl::NotifyData& data);

    qvl::NotifyRef<vk::IViewTabsArea2> m_tabsArea;
    qvl::NotifyRef<ISharedSession> m_session;
};

}  // namespace coop
