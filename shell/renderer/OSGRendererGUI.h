// The GUI plug-in that shows the "Renderer settings" panel while, and only
// while, exactly one 3D model layer drawn by the OpenSceneGraph renderer is
// selected in the active view. It follows the tab area's layer selection,
// the layer's renderer changes and the view's layer lock, and builds a new
// panel for every change of selection or renderer.
#pragma once

#include "OSGRendererSettings.h"

#include <vk/IViewTabsArea.h>
#include <vk/client/I3DModelDataViewLayer.h>
#include <vk/client/IAccordion.h>
#include <vk/client/IDataView.h>
#include <vk/client/IPlugin.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Singleton.h>

#include <QObject>
#include <QPointer>

class COSGRendererGUI : public QObject,
                        public vk::client::IGUIPlugin,
                        public qvl::IImportsContainer,
                        public qvl::Singleton<COSGRendererGUI, vk::client::IGUIPlugin>,
                        public qvl::ImportsContainerImpl<COSGRendererGUI>,
                        public qvl::ObjectImpl {
public:
    static constexpr const char* kPanelId = "com.velquor.vk.client.panel.osgrenderersettings/1.0";
    static constexpr const char* kDockTab = "com.velquor.vk.client.view.data/1.0";

    QVL_IMPLEMENT_OBJECT(COSGRendererGUI)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(COSGRendererGUI)
    int QueryInterface(const char* id, void** out) override;

    int Initialize() override;
    int Uninitialize() override;

    // The panel shown now, or null.
    COSGRendererSettings* Panel() const { return m_panel.data(); }

private:
    void OnViewLayerSelected(qvl::NotifyData& data);
    void OnLayerRendererUpdated(qvl::NotifyData& data);
    void OnLayersLockedChanged(qvl::NotifyData& data);
    void CreateSettingsPanel(vk::IFastGenericOSGRenderer* renderer);
    void RemoveSettingsPanel();

    qvl::NotifyRef<vk::IViewTabsArea2> m_tabsArea;
    qvl::NotifyRef<vk::I3DModelDataViewLayer2> m_layer;
    qvl::NotifyWeakRef<vk::IDataView2> m_view;
    qvl::Ref<vk::IPanelDialog> m_panelHandle;
    QPointer<COSGRendererSettings> m_panel;
};
