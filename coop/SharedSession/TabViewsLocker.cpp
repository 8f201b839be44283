/*
 * Turns three events, a tab becoming active, a view being added and a change of role, into one
 * call of UpdateViewsLocking for the tab concerned. That method asks the session for this user's
 * role in the tab and brings the lock flag of the tab's views into line with it. Initialize fails
 * without a tabs area, while the session is optional: without it the handlers still run but change
 * nothing. Uninitialize drops both references, which leads back to that idle state.
 */
#include "TabViewsLocker.h"

#include <qvl/Result.h>
#include <qvl/helpers/Logger.h>
#include <vk/client/ApplicationParts.h>
#include <vk/client/IApplication.h>
#include <vk/client/IDataView.h>

namespace coop {

int CTabViewsLockerPlugin::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::client::IGUIPlugin>(vk::client::IGUIPlugin::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

int CTabViewsLockerPlugin::Initialize()
{
    m_tabsArea = nullptr;
    qvl::Ref<vk::IApplication> application = GetImport<vk::IApplication>("Application");
    m_tabsArea = vk::TabsAreaOf<vk::IViewTabsArea2>(application.Get()).Get();
    // The check lines give the line numbers by which they have always been
    // known.
    QVL_RETURN_EPOINTER_IF_NULL_AT(m_tabsArea.Get(), __FILE__, 16);
    m_tabsArea.Connect(&vk::IViewTabsArea::TabActivated, this, &CTabViewsLockerPlugin::OnTabActivated,
                       qvl::DELIVERY_OWNER_THREAD);
    m_tabsArea.Connect(&vk::IViewTabsArea::ViewAdded, this, &CTabViewsLockerPlugin::OnViewAdded,
                       qvl::DELIVERY_OWNER_THREAD);
    m_session = nullptr;
    m_session = GetImport<ISharedSession>("SharedSession").Get();
    if (m_session)
        m_session.Connect(&ISharedSession::RoleChanged, this, &CTabViewsLockerPlugin::OnRoleChanged,
                          qvl::DELIVERY_OWNER_THREAD);
    return 0;
}

int CTabViewsLockerPlugin::Uninitialize()
{
    m_tabsArea = nullptr;
    m_session = nullptr;
    return 0;
}

void CTabViewsLockerPlugin::OnTabActivated(qvl::NotifyData& data)
{
    if (qvl::Ref<vk::IViewTab> tab = qvl::QueryRef<vk::IViewTab>(data.argument))
        UpdateViewsLocking(tab.Get());
}

// The event's own data is not used: only the active tab is brought up to date. A view added to a
// tab in the background is dealt with when that tab is activated.
void CTabViewsLockerPlugin::OnViewAdded(qvl::NotifyData&)
{
    qvl::Ref<vk::IViewTab> tab;
    if (m_tabsArea && m_tabsArea->GetActiveTab(tab.OutParam()) >= 0 && tab)
        UpdateViewsLocking(tab.Get());
}

void CTabViewsLockerPlugin::OnRoleChanged(qvl::NotifyData& data)
{
    // A tab activation without a tab is passed over quietly, but a role change that names no tab
    // is asserted.
    qvl::Ref<vk::IViewTab> tab = qvl::QueryRef<vk::IViewTab>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(tab.Get(), __FILE__, 70);
    UpdateViewsLocking(tab.Get());
}

int CTabViewsLockerPlugin::UpdateViewsLocking(vk::IViewTab* tab)
{
    QVL_CHECK_PRECOND_AT(tab != nullptr, __FILE__, 78);
    // Without an answer about the role the views are left as they are.
    int role = ROLE_NONE;
    if (!m_session || m_session->GetRoleOf(tab, &role) < 0)
        return 0;
    // Any role but ROLE_MASTER locks, ROLE_NONE included if GetRoleOf succeeds with it.
    const bool locked = role != ROLE_MASTER;
    for (int index = 0; index < tab->GetViewsCount(); ++index) {
        qvl::Ref<qvl::IObject> viewObject;
        if (tab->GetView(index, viewObject.OutParam()) < 0)
            continue;
        qvl::Ref<vk::IDataView2> view = qvl::QueryRef<vk::IDataView2>(viewObject.Get());
        if (!view)
            continue;
        bool current = false;
        // A view that cannot be fetched or has no IDataView2 is skipped, but a failing lock call
        // ends the loop. With three views and a failure at the second, the first is set already
        // and the third keeps its old flag.
        QVL_FORWARD_FAILURE_AT(view->GetLayersLocked(&current), __FILE__, 91);
        if (current == locked)
            continue;
        ::qvl::internal::LogStream<CTabViewsLockerPlugin>(
            "Main", ::qvl::LOG_DEBUG, std::string("CTabViewsLockerPlugin::UpdateViewsLocking"), __FILE__, __LINE__)
                .Stream()
            << "Set layers locked to " << (locked ? 1 : 0) << " for tab " << static_cast<const void*>(tab) << " view "
            << index;
        QVL_FORWARD_FAILURE_AT(view->SetLayersLocked(locked), __FILE__, 96);
    }
    return 0;
}

}  // namespace coop
