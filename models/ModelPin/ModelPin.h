// The model locker: while the views of a tab are locked together, the 3D
// model layers of the tab's other views turn with the leading model layer of
// the current view (its first visible 3D model layer; none while the view
// holds a recorded video).
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Logger.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Singleton.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/I3DModelDataViewLayer.h>
#include <vk/client/IDataView.h>
#include <vk/client/IDataViewsGUI.h>
#include <vk/client/IPlugin.h>

class CModelPin : public vk::client::IPlugin,
                  public qvl::IImportsContainer,
                  public qvl::Singleton<CModelPin, vk::client::IPlugin>,
                  public qvl::ImportsContainerImpl<CModelPin>,
                  public qvl::ObjectImpl {
public:
    QVL_CLASS_ID("com.velquor.vk.CModelPin/1.0")

    CModelPin() = default;
    ~CModelPin() override;

    QVL_IMPLEMENT_OBJECT(CModelPin)
    QVL_IMPLEMENT_IMPORTS_STORAGE(CModelPin)
    int OnImportsLoaded() override { return qvl::STATUS_OK; }
    int OnShutdown() override;
    int QueryInterface(const char* id, void** out) override;

    int Initialize(qvl::IObject* application) override;

    void OnViewActivated(qvl::NotifyData& data);
    void OnTabActivated(qvl::NotifyData& data);
    void RescanLayers(qvl::NotifyData& data);
    void RescanLayers();
    void OnLeadingTransformsStateChanged(qvl::NotifyData& data);
    void OnViewsLockStateChanged(qvl::NotifyData& data);

    // A pass when the current tab is locked and a leading model layer exists.
    int PropagateIfLocked();
    // The tab of the tab area that holds the view, or null.
    qvl::Ref<vk::IViewTab> FindTabOfView(vk::IDataView2* view);
    qvl::Ref<vk::IDataViewsGUI> GetDataViewsGUI();
    int PropagateLeadingState(vk::I3DModelDataViewLayerState3* leading);

    // What the plug-in follows now, for those who look at it from outside.
    vk::I3DModelDataViewLayer7* LeadingLayer() const { return m_leadingLayer.Get(); }
    vk::IViewTab* CurrentTab() const { return m_currentTab.Get(); }
    bool Locked() const { return m_locked; }

private:
    // A copy of the leading model layer's state; null when the layer is gone
    // or gives none.
    qvl::Ref<vk::IDataViewLayerState> LeadingStateCopy();
    void ReadLockState();

    qvl::NotifyRef<vk::IViewTabsArea2> m_tabsArea;
    qvl::NotifyRef<vk::IDataViewsGUI> m_dataViewsGUI;
    qvl::WeakRef<vk::IViewTab> m_currentTab;
    qvl::NotifyWeakRef<vk::IDataView2> m_currentView;
    qvl::NotifyWeakRef<vk::I3DModelDataViewLayer7> m_leadingLayer;
    bool m_locked = false;
};
