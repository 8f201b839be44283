// The "3D Rendering" panel's plug-in: shows the panel while exactly one layer
// is selected in the active view and that layer is a 3D model layer.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Singleton.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/IAccordion.h>
#include <vk/client/IApplication.h>
#include <vk/client/IPlugin.h>

class CEnginePickPlugin : public vk::client::IGUIPlugin,
                          public qvl::IImportsContainer,
                          public qvl::Singleton<CEnginePickPlugin, vk::client::IGUIPlugin>,
                          public qvl::ImportsContainerImpl<CEnginePickPlugin>,
                          public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CEnginePickPlugin)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CEnginePickPlugin)
    int QueryInterface(const char* id, void** out) override;

    int Initialize() override;
    int Uninitialize() override;

    vk::IPanelDialog* Panel() const { return m_panel.Get(); }

private:
    static qvl::Ref<vk::IApplication> Application() { return GetImport<vk::IApplication>("Application"); }
    void OnViewLayerSelected(qvl::NotifyData& data);

    qvl::NotifyRef<vk::IViewTabsArea3> m_viewTabsArea;
    qvl::Ref<vk::IPanelDialog> m_panel;
};
