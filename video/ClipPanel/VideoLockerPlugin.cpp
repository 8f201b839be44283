/*
 * Keeps the videos of a locked tab on the frame and manual mode of one master, the controller of
 * the video layer chosen in the active view. Activating a view leads to BindMaster, which connects
 * to that controller and looks up the tab holding the view. Later frame and lock events reach
 * SyncFrames and SyncManualMode, which collect the tab's video layers and pass them to the two
 * Follow methods. Those skip the master and write to the others. Master and tab are locked afresh
 * for each pass, so a pass does nothing once either is gone.
 */
#include "VideoLockerPlugin.h"

#include "VideoLayers.h"

#include <vk/client/IApplication.h>

namespace {
// The source its check lines name, as the readers of those lines know it.
const char* const kFile = "src/VideoLockerPlugin";
}  // namespace

// IObject and IObjectBase are both answered through the IPlugin part, so a query for the base
// gives the same address each time; SameObject relies on objects behaving this way.
int CVideoLockerPlugin::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::client::IPlugin>(vk::client::IPlugin::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this),
                                qvl::QueryPart<vk::client::IPlugin>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::client::IPlugin>(qvl::IObjectBase::IID(), this)});
}

// Without a tabs area it returns the failure before anything is connected, and the plugin stays
// idle.
int CVideoLockerPlugin::Initialize(qvl::IObject* application)
{
    qvl::Ref<vk::IApplication> app = qvl::QueryRef<vk::IApplication>(application);
    qvl::Ref<vk::IViewTabsArea> area;
    if (app)
        app->GetViewTabsArea(area.OutParam());
    m_tabsArea = qvl::QueryRef<vk::IViewTabsArea2>(area.Get()).Get();
    QVL_RETURN_EPOINTER_IF_NULL_AT(m_tabsArea.Get(), kFile, __LINE__);
    m_tabsArea.Connect<vk::IViewTabsArea>(&vk::IViewTabsArea::ViewActivated, this, &CVideoLockerPlugin::OnViewActivated,
                                          qvl::DELIVERY_OWNER_THREAD);
    // Without the data view controls the connection reports its missing
    // source, and no tab is ever locked.
    m_dataViewsGUI = GetImport<vk::IDataViewsGUI>("DataViewsGUI").Get();
    m_dataViewsGUI.Connect<vk::IDataViewsGUI>(&vk::IDataViewsGUI::ViewsLockStateChanged, this,
                                              &CVideoLockerPlugin::OnViewsLockStateChanged, qvl::DELIVERY_DIRECT);
    return qvl::STATUS_OK;
}

// A handler that still ran after this would find nothing to do: BindMaster stops without an active
// view, and the Sync methods stop without master and tab.
int CVideoLockerPlugin::OnShutdown()
{
    m_masterController = nullptr;
    m_masterTab = nullptr;
    m_activeView = nullptr;
    m_tabsArea = nullptr;
    m_dataViewsGUI = nullptr;
    return qvl::STATUS_OK;
}

// The active view is cleared even when the argument is no data view. The master bound earlier is
// left alone in that case and goes on leading its tab.
void CVideoLockerPlugin::OnViewActivated(qvl::NotifyData& data)
{
    m_activeView = nullptr;
    qvl::Ref<vk::IDataView2> view = qvl::QueryRef<vk::IDataView2>(data.argument);
    if (!view)
        return;
    m_activeView = view.Get();
    for (auto operation : {&vk::IDataView2::LayerAdded, &vk::IDataView2::LayerDeleted, &vk::IDataView2::LayerSelected})
        m_activeView.Connect<vk::IDataView2>(operation, this, &CVideoLockerPlugin::OnLayersChanged,
                                             qvl::DELIVERY_OWNER_THREAD);
    BindMaster();
}

// Leaves the former master and tab in place when the view has no clear video layer. A controller
// without the second interface clears the master instead, and the Sync calls at the end then do
// nothing.
void CVideoLockerPlugin::BindMaster()
{
    qvl::Ref<vk::IDataView2> view = m_activeView.Lock();
    if (!view)
        return;
    qvl::Ref<vk::IVideoDataViewLayer1> layer = clippanel::ChooseVideoLayer(view.Get());
    if (!layer)
        return;
    qvl::Ref<vk::IVideoDataController> controller = clippanel::ControllerOf(layer.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(controller, kFile, __LINE__);
    qvl::Ref<vk::IVideoDataController2> master = qvl::QueryRef<vk::IVideoDataController2>(controller.Get());
    if (!master) {
        m_masterController = nullptr;
    } else if (m_masterController.Get() != master.Get() || m_masterController.GetConnectionCount() == 0) {
        // Reached for a new master or one without connections. A repeated call for the same
        // connected master skips this, so its events are not connected twice.
        m_masterController = nullptr;
        m_masterController = master.Get();
        m_masterController.Connect<vk::IVideoDataController>(&vk::IVideoDataController::FrameIndexChangedEvent, this,
                                                             &CVideoLockerPlugin::OnMasterFrameIndexChanged,
                                                             qvl::DELIVERY_DIRECT);
        m_masterController.Connect<vk::IVideoDataController2>(&vk::IVideoDataController2::ManualModeChangedEvent, this,
                                                              &CVideoLockerPlugin::OnMasterManualModeChanged,
                                                              qvl::DELIVERY_DIRECT);
    }
    // Cleared before the search, so that a view found in no tab does not leave the previous view's
    // tab in force.
    m_masterTab = nullptr;
    const int tabs = m_tabsArea.Get() != nullptr ? m_tabsArea->GetTabsCount() : 0;
    // The break below leaves just the loop over views; the test of m_masterTab in this condition
    // is what ends the loop over tabs.
    for (int t = 0; t < tabs && !m_masterTab.Get(); ++t) {
        qvl::Ref<vk::IViewTab> tab;
        if (m_tabsArea->GetTab(t, tab.OutParam()) < 0 || !tab)
            continue;
        const int views = tab->GetViewsCount();
        for (int v = 0; v < views; ++v) {
            qvl::Ref<qvl::IObject> object;
            tab->GetView(v, object.OutParam());
            qvl::Ref<vk::IDataView2> candidate = qvl::QueryRef<vk::IDataView2>(object.Get());
            if (candidate && candidate.Get() == view.Get()) {
                m_masterTab = tab.Get();
                break;
            }
        }
    }
    // SyncFrames does not ask about the lock, so it is asked here; SyncManualMode asks for itself.
    if (MasterTabLocked())
        SyncFrames();
    SyncManualMode();
}

// Also false without a master tab or without the data view controls.
bool CVideoLockerPlugin::MasterTabLocked()
{
    qvl::Ref<vk::IViewTab> tab = m_masterTab.Lock();
    if (!tab || m_dataViewsGUI.Get() == nullptr)
        return false;
    bool locked = false;
    // A failed question counts as unlocked.
    return m_dataViewsGUI->GetViewLockState(tab.Get(), &locked) >= 0 && locked;
}

// Just the master's frame event leads here, so the frames set on the other videos do not start
// another round.
void CVideoLockerPlugin::OnMasterFrameIndexChanged(qvl::NotifyData&)
{
    if (MasterTabLocked())
        SyncFrames();
}

void CVideoLockerPlugin::OnViewsLockStateChanged(qvl::NotifyData&)
{
    // Any tab's lock change, in either direction, aligns the master's tab
    // once; the manual mode follows only while that tab is locked.
    SyncFrames();
    SyncManualMode();
}

// Leaves the lock to its callers, because OnViewsLockStateChanged aligns the frames after an
// unlock as well.
void CVideoLockerPlugin::SyncFrames()
{
    qvl::Ref<vk::IVideoDataController2> master = m_masterController.Lock();
    qvl::Ref<vk::IViewTab> tab = m_masterTab.Lock();
    if (master && tab)
        FollowFrames(master.Get(), clippanel::CollectVideoLayers(tab.Get()));
}

void CVideoLockerPlugin::SyncManualMode()
{
    qvl::Ref<vk::IVideoDataController2> master = m_masterController.Lock();
    qvl::Ref<vk::IViewTab> tab = m_masterTab.Lock();
    if (master && tab && MasterTabLocked())
        FollowManualMode(master.Get(), clippanel::CollectVideoLayers(tab.Get()));
}

// Works on a state taken from each follower and sets it back just when its play flag was on or its
// frame has to move. The values given to SetSync, SetBack and SetFps travel with such a change and
// do not cause one by themselves.
void CVideoLockerPlugin::FollowFrames(vk::IVideoDataController* master,
                                      const std::vector<qvl::Ref<vk::IVideoDataViewLayer1>>& layers)
{
    if (master == nullptr)
        return;
    const int index = master->GetFrameIndex();
    qvl::Ref<vk::IVideoDataViewState> masterState;
    master->GetViewState(masterState.OutParam());
    // A master without a view state has nothing to hand on.
    if (!masterState)
        return;
    const bool playing = masterState->GetPlay();
    const int count = master->GetFrameNumber();
    for (const auto& layer : layers) {
        qvl::Ref<vk::IVideoDataController> controller = clippanel::ControllerOf(layer.Get());
        // A layer without a controller ends the synchronisation.
        QVL_ASSERT_AND_RETURN_IF_NULL_AT(controller.Get(), kFile, __LINE__);
        // Without this skip a playing master would have its own play flag cleared below.
        // SameObject is used because the two pointers may be different faces of one controller.
        if (clippanel::SameObject(controller.Get(), master))
            continue;
        qvl::Ref<vk::IDataViewLayer> base = qvl::QueryRef<vk::IDataViewLayer>(layer.Get());
        qvl::Ref<vk::IDataViewLayerState> state;
        if (!base || base->GetState(state.OutParam()) < 0)
            continue;
        qvl::Ref<vk::IVideoDataViewState1> slave = qvl::QueryRef<vk::IVideoDataViewState1>(state.Get());
        if (!slave)
            continue;
        bool apply = false;
        // A follower must not run on its own clock: its frames come from the master's frame
        // events.
        if (slave->GetPlay()) {
            slave->SetPlay(false);
            apply = true;
        }
        slave->SetSync(playing, count);
        slave->SetBack(masterState->GetBack());
        slave->SetFps(masterState->GetFps());
        // With the master at 120, a follower of 300 frames standing at 119 moves to 120, and one
        // already at 120 is left alone. A follower of 100 frames has no frame 120 and stays where
        // it is.
        if (index >= 0 && index < controller->GetFrameNumber() && index != controller->GetFrameIndex()) {
            slave->SetBaseFrame(index, false);
            apply = true;
        }
        if (apply)
            base->SetState(state.Get());
    }
}

// `manual` starts as false, so a master that fails to answer without writing it hands on false.
void CVideoLockerPlugin::FollowManualMode(vk::IVideoDataController2* master,
                                          const std::vector<qvl::Ref<vk::IVideoDataViewLayer1>>& layers)
{
    if (master == nullptr)
        return;
    bool manual = false;
    master->GetManualMode(&manual);
    for (const auto& layer : layers) {
        // The Ref returned by ControllerOf lives until the end of this statement, long enough for
        // the query made on it.
        qvl::Ref<vk::IVideoDataController2> controller =
            qvl::QueryRef<vk::IVideoDataController2>(clippanel::ControllerOf(layer.Get()).Get());
        // A controller without the second interface ends the loop here, so the layers after it
        // keep their mode.
        QVL_ASSERT_AND_RETURN_IF_NULL_AT(controller.Get(), kFile, __LINE__);
        if (clippanel::SameObject(controller.Get(), master))
            continue;
        controller->SetManualMode(manual);
    }
}
