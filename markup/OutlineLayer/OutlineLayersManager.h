// Keeps every contour layer of the active view linked to the nearest
// picture layer beneath it, as layers come, go and move.
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/IConnection.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/IDataView.h>
#include <vk/client/IPlugin.h>

#include <vector>

class COutlineLayersManager : public vk::client::IGUIPlugin,
                              public qvl::IImportsContainer,
                              public qvl::Singleton<COutlineLayersManager, qvl::IImportsContainer>,
                              public qvl::ImportsContainerImpl<COutlineLayersManager>,
                              public qvl::ObjectImpl {
public:
    ~COutlineLayersManager();
    QVL_IMPLEMENT_OBJECT(COutlineLayersManager)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(COutlineLayersManager)
    int QueryInterface(const char* id, void** out) override;

    int Initialize() override;
    int Uninitialize() override;

    // Links the contour layers of the view now; used on every change.
    void Relink();
    // Follows the view (null: none) and links its layers.
    void Follow(qvl::IObject* view);

private:
    void StopFollowing();
    void OnViewActivated(qvl::NotifyData& data);
    void OnLayersChanged(qvl::NotifyData& data);

    qvl::Ref<vk::IViewTabsArea2> m_tabs;
    qvl::Ref<qvl::IConnection> m_tabsConnection;
    qvl::WeakRef<vk::IDataView2> m_view;
    std::vector<qvl::Ref<qvl::IConnection>> m_viewConnections;
};
