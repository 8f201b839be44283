// The data view GUI plug-in object. It follows the tabs area and keeps the
// data view controls on what is active: the "Zoom and Pan" tool bar in the
// active tab, the "Display" and "Layers" panels for the active view, itself
// as an input overlay on every view (pan with the middle button or Shift and
// the right button, zoom steps with Ctrl and the wheel), and the selected
// layer's data as the data servers' selection. It also offers the view lock
// services of a tab.
#pragma once

#include "DataViewControlPanel.h"
#include "LayersPanel.h"
#include "ViewLocker.h"
#include "Zooms.h"

#include <qvl/helpers/ConfigurableImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Logger.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Singleton.h>
#include <vk/IStorageHosts.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/IAccordion.h>
#include <vk/client/IDataView.h>
#include <vk/client/IDataViewsGUI.h>
#include <vk/client/IOverlay.h>
#include <vk/client/IPlugin.h>
#include <vk/client/IToolbar.h>

#include <QPointer>

class CDataViewPlugin : public vk::client::IGUIPlugin,
                        public qvl::IConfigurable,
                        public qvl::IImportsContainer,
                        public vk::IDataViewsGUI3,
                        public vk::IOverlay1,
                        public qvl::Singleton<CDataViewPlugin, vk::client::IGUIPlugin>,
                        public qvl::ImportsContainerImpl<CDataViewPlugin>,
                        public qvl::ConfigurableImpl<CDataViewPlugin>,
                        public qvl::ObjectImpl {
public:
    QVL_CLASS_ID("com.velquor.vk.CDataViewPlugin/1.0")

    CDataViewPlugin();
    ~CDataViewPlugin();

    QVL_IMPLEMENT_OBJECT(CDataViewPlugin)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CDataViewPlugin)
    QVL_IMPLEMENT_CONFIGURABLE(CDataViewPlugin)
    int QueryInterface(const char* id, void** out) override;

    // vk::client::IGUIPlugin
    int Initialize() override;
    int Uninitialize() override;

    int OnConfigChanged(qvl::IConfig* config) override;

    // vk::IDataViewsGUI family
    int SetViewLockState(vk::IViewTab* tab, bool locked) override;
    int GetViewLockState(vk::IViewTab* tab, bool* locked) override;
    void ViewsLockStateChanged(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override;
    int SetLockSynchronizer(vk::IViewTab* tab, vk::ILockViewSynchronizer* synchronizer) override;
    int SetControlsVisible(bool visible) override;

    // vk::IOverlay family
    int Draw(stereoout::IBasic2DRenderer* renderer, vk::IContext* context) override;
    int OnMouseEvent(vk::IMouseEvent* event, vk::IContext* context) override;
    int OnMouseWheel(int deltaX, int delta, vk::IContext* context) override;
    void Updated(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override;
    int OnMouseWheelEvent(vk::IMouseWheelEvent* event, vk::IContext* context) override;

    // The tab's lock object, made on first use and kept in its user data.
    int GetOrCreateViewLocker(vk::IViewTab* tab, CViewLocker** out);
    // Steps the active view's scale through the zoom steps.
    int ZoomActiveView(int steps);

    CZooms* Zooms() const { return m_zooms.Get(); }
    bool ShowStats() const { return m_bShowStats; }
    qvl::Ref<vk::IDataView12> ActiveView() const { return m_activeView.Lock(); }
    DataViewControlPanel* DisplayPanel() const { return m_displayPanel.data(); }
    CLayersPanel* LayersPanel() const { return m_layersPanel.data(); }
    QWidget* ZoomPanToolbar() const;

    // The event handlers, reached through the tabs area's events.
    void OnTabActivated(qvl::NotifyData& data);
    void OnViewActivated(qvl::NotifyData& data);
    void OnViewAdded(qvl::NotifyData& data);
    void OnViewLayerSelected(qvl::NotifyData& data);

private:
    int CreateZoomPanToolbar(qvl::IObject* tab);
    void CreatePanels(vk::IDataView12* view);
    void AddOverlayTo(qvl::IObject* view);

    qvl::NotifyRef<vk::IViewTabsArea2> m_tabsArea;
    qvl::Ref<vk::IStorageHosts1> m_storageHosts;
    qvl::WeakRef<vk::IDataView12> m_activeView;
    qvl::Ref<vk::IPanelDialog> m_displayPanelItem;
    qvl::Ref<vk::IPanelDialog> m_layersPanelItem;
    QPointer<DataViewControlPanel> m_displayPanel;
    QPointer<CLayersPanel> m_layersPanel;
    qvl::Ref<vk::IToolbar> m_zoomPanToolbar;
    bool m_bShowStats = false;
    bool m_bControlsVisible = true;
    qvl::Ref<CZooms> m_zooms;
    float m_fInsertedScale = -1.0f;
};
