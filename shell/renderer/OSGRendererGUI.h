// The GUI plug-in that shows the "Renderer settings" panel while, and only
// while, exactly one 3D model layer drawn by the OpenSceneGraph renderer is
// selected in the active view. It follows the tab area's layer selection,
// the layer's renderer changes and the view's layer lock, and builds a new
// panel for every change of selection or renderer.
#pragma once

#include "OSGRendererSettings.h"

#include <vk/client/IAccordion.h>
#include <vk/client/IPlugin.h>
#include <vk/client/LayerRendererFollower.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>

#include <QObject>
#include <QPointer>

class COSGRendererGUI : public QObject,
                        public vk::client::IGUIPlugin,
                        public qvl::IImportsContainer,
                        public qvl::Singleton<COSGRendererGUI, vk::client::IGUIPlugin>,
                        public qvl::ImportsContainerImpl<COSGRendererGUI>,
                        public qvl::ObjectImpl,
                        private vk::CLayerRendererFollower {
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
    void RemovePanel() override { RemoveSettingsPanel(); }
    void ShowPanelFor(vk::I3DRenderer1* renderer) override;
    bool HasPanel() const override { return m_panel != nullptr; }
    void ConnectLockHandler(qvl::NotifyWeakRef<vk::IDataView2>& view) override;
    // The watched view's "LayersLockedChanged": the panel's controls follow
    // the view's layer lock.
    void OnLayersLockedChanged(qvl::NotifyData& data);
    void CreateSettingsPanel(vk::IFastGenericOSGRenderer* renderer);
    void RemoveSettingsPanel();

    qvl::Ref<vk::IPanelDialog> m_panelHandle;
    QPointer<COSGRendererSettings> m_panel;
};
