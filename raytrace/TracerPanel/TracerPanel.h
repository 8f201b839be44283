// The GUI plug-in of the ray tracer: shows "Renderer settings" for the ray
// tracing renderer while the layer selected in a view is a 3D model layer
// drawn by it, follows that layer's renderer changes and the view's layer
// lock, and builds a new form for every change of selection or renderer.
#pragma once

#include "OptixRendererSettings.h"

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

class CTracerPanel : public QObject,
                     public vk::client::IGUIPlugin,
                     public qvl::IImportsContainer,
                     public qvl::Singleton<CTracerPanel, vk::client::IGUIPlugin>,
                     public qvl::ImportsContainerImpl<CTracerPanel>,
                     public qvl::ObjectImpl {
    Q_OBJECT
public:
    static constexpr const char* kPanelId = "com.velquor.vk.client.panel.optixrenderersettings/1.0";
    static constexpr const char* kDockTab = "com.velquor.vk.client.view.data/1.0";

    QVL_IMPLEMENT_OBJECT(CTracerPanel)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CTracerPanel)
    int QueryInterface(const char* id, void** out) override;

    int Initialize() override;
    int Uninitialize() override;

    // The form shown now, or null.
    COptixRendererSettings* Panel() const { return m_settingsWidget.data(); }

private:
    void OnViewLayerSelected(qvl::NotifyData& data);
    void OnLayerRendererUpdated(qvl::NotifyData& data);
    void UpdatePanelLock(qvl::NotifyData& data);
    void ShowPanel(vk::IOptixRenderer3* renderer);
    void ClosePanel();

    qvl::NotifyRef<vk::IViewTabsArea2> m_tabsArea;
    qvl::NotifyRef<vk::I3DModelDataViewLayer2> m_layer;
    qvl::NotifyWeakRef<vk::IDataView2> m_view;
    qvl::Ref<vk::IPanelDialog> m_panelHandle;
    QPointer<COptixRendererSettings> m_settingsWidget;
};
