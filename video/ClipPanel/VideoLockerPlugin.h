// The video locker: keeps the movies of a locked view tab in step with one
// master movie, the selected (or only) video layer of the view activated
// last. Each frame change of the master stops the other video layers of its
// tab, gives them the master's direction, rate and play flag as read-ahead
// hints and moves them to the master's frame index; the master's manual
// mode is copied to their controllers too. Whether a tab is locked is the
// data view controls' business (IDataViewsGUI).
#pragma once

#include <vk/IVideoDataController.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/IDataView.h>
#include <vk/client/IDataViewsGUI.h>
#include <vk/client/IPlugin.h>
#include <vk/client/IVideoDataViewLayer.h>

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Logger.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/ObjectImpl.h>

#include <vector>

class CVideoLockerPlugin : public vk::client::IPlugin,
                           public qvl::IImportsContainer,
                           public qvl::Singleton<CVideoLockerPlugin, vk::client::IPlugin>,
                           public qvl::ImportsContainerImpl<CVideoLockerPlugin>,
                           public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CVideoLockerPlugin)
    QVL_IMPLEMENT_IMPORTS_STORAGE(CVideoLockerPlugin)
    QVL_CLASS_ID("com.velquor.vk.CVideoLockerPlugin/1.0")
    int QueryInterface(const char* id, void** out) override;

    int Initialize(qvl::IObject* application) override;
    int OnImportsLoaded() override { return qvl::STATUS_OK; }
    int OnShutdown() override;

    // The master's controller and tab, for the tests.
    vk::IVideoDataController2* MasterController() const { return m_masterController.Get(); }
    vk::IViewTab* MasterTab() const { return m_masterTab.Get(); }

    // Brings the other video layers of the master's tab to the master's frame.
    void SyncFrames();
    void SyncManualMode();

    // One frame synchronisation of the layers with the master: every layer
    // but the master's own is stopped, takes the master's direction, rate
    // and play flag as read-ahead hints and moves to the master's frame
    // where it has one. Layers without a controller are passed over.
    static void FollowFrames(vk::IVideoDataController* master,
                             const std::vector<qvl::Ref<vk::IVideoDataViewLayer1>>& layers);
    // The master's manual mode, copied to the other layers' controllers.
    static void FollowManualMode(vk::IVideoDataController2* master,
                                 const std::vector<qvl::Ref<vk::IVideoDataViewLayer1>>& layers);

private:
    void OnViewActivated(qvl::NotifyData& data);
    void OnViewsLockStateChanged(qvl::NotifyData& data);
    void OnLayersChanged(qvl::NotifyData& data) { BindMaster(); }
    void OnMasterFrameIndexChanged(qvl::NotifyData& data);
    void OnMasterManualModeChanged(qvl::NotifyData& data) { SyncManualMode(); }
    void BindMaster();
    bool MasterTabLocked();

    qvl::NotifyRef<vk::IViewTabsArea2> m_tabsArea;
    qvl::NotifyRef<vk::IDataViewsGUI> m_dataViewsGUI;
    qvl::NotifyWeakRef<vk::IDataView2> m_activeView;
    qvl::NotifyWeakRef<vk::IVideoDataController2> m_masterController;
    qvl::WeakRef<vk::IViewTab> m_masterTab;
};
