// The GUI plug-in of the ray tracer: shows "Renderer settings" for the ray
// tracing renderer while the layer selected in a view is a 3D model layer
// drawn by it, follows that layer's renderer changes and the view's layer
// lock, and builds a new form for every change of selection or renderer.
#pragma once

#include "OptixRendererSettings.h"

#include <vk/client/IAccordion.h>
#include <vk/client/IPlugin.h>
#include <vk/client/LayerRendererFollower.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>

#include <QObject>
#include <QPointer>

class CTracerPanel : public QObject,
                     public vk::client::IGUIPlugin,
                     public qvl::IImportsContainer,
                     public qvl::Singleton<CTracerPanel, vk::client::IGUIPlugin>,
                     public qvl::ImportsContainerImpl<CTracerPanel>,
                     public qvl::ObjectImpl,
                     private vk::CLayerRendererFollower {
    Q_OBJECT
public:
    static constexpr const char* kPanelId = "com.velquor.vk.client.panel.optixrenderersettings/1.0";
    static constexpr const char* kDockTab = "com.velquor.vk.client.view.data/1.0";

    // Every selection stops following the earlier view: a selection that is no
    // 3D model layer leaves nothing followed.
    CTracerPanel() : vk::CLayerRendererFollower(true) {}

    QVL_IMPLEMENT_OBJECT(CTracerPanel)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CTracerPanel)
    int QueryInterface(const char* id, void** out) override;

    int Initialize() override;
    int Uninitialize() override;

    // The form shown now, or null.
    COptixRendererSettings* Panel() const { return m_settingsWidget.data(); }

private:
    void RemovePanel() override { ClosePanel(); }
    void ShowPanelFor(vk::I3DRenderer1* renderer) override;
    bool HasPanel() const override { return m_settingsWidget != nullptr; }
    void ConnectLockHandler(qvl::NotifyWeakRef<vk::IDataView2>& view) override;
    // The followed view's "LayersLockedChanged": the form's editors accept
    // input only while the view's layers are unlocked.
    void UpdatePanelLock(qvl::NotifyData& data);
    void ShowPanel(vk::IOptixRenderer3* renderer);
    void ClosePanel();

    qvl::Ref<vk::IPanelDialog> m_panelHandle;
    QPointer<COptixRendererSettings> m_settingsWidget;
};
