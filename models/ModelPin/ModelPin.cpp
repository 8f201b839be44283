/*
 * Follows the active view, picks its leading model layer and starts a pass over the tab's other
 * views when that model turns, when the lock state changes or when a layer notification arrives.
 * Tab and view notifications set the current tab and view, RescanLayers derives the leader from
 * the view, and the lock flag decides whether a pass runs. Tab, view and leader are weak
 * references, so handlers lock them and cope with null. Initialize must come first, since it makes
 * the subscriptions that drive the rest.
 */
#include "ModelPin.h"

#include "LockedLayerCameras.h"

#include <vk/client/ApplicationParts.h>
#include <vk/client/IDataViewLayer.h>
#include <vk/client/IDataViewLayerState.h>
#include <vk/client/IVideoDataViewLayer.h>

CModelPin::~CModelPin()
{
    m_leadingLayer = nullptr;
    m_currentView = nullptr;
    m_currentTab = nullptr;
    m_dataViewsGUI = nullptr;
    m_tabsArea = nullptr;
}

int CModelPin::QueryInterface(const char* id, void** out)
{
    // The two base object ids are answered through the IPlugin part, so a query for either leads
    // to the same base of this multiply derived class.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::client::IPlugin>(vk::client::IPlugin::IID(), this),
                                qvl::QueryPart<vk::client::IPlugin>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::client::IPlugin>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

int CModelPin::Initialize(qvl::IObject* application)
{
    m_tabsArea = vk::TabsAreaOf<vk::IViewTabsArea2>(qvl::QueryRef<vk::IApplication>(application).Get()).Get();
    QVL_RETURN_EPOINTER_IF_NULL(m_tabsArea.Get());
    m_tabsArea.Connect<vk::IViewTabsArea>(&vk::IViewTabsArea::ViewActivated, this, &CModelPin::OnViewActivated,
                                          qvl::DELIVERY_OWNER_THREAD);
    m_tabsArea.Connect<vk::IViewTabsArea>(&vk::IViewTabsArea::TabActivated, this, &CModelPin::OnTabActivated,
                                          qvl::DELIVERY_OWNER_THREAD);
    m_dataViewsGUI = GetDataViewsGUI().Get();
    // The one subscription in this class with direct delivery; the others ask for the owner
    // thread.
    m_dataViewsGUI.Connect<vk::IDataViewsGUI>(&vk::IDataViewsGUI::ViewsLockStateChanged, this,
                                              &CModelPin::OnViewsLockStateChanged, qvl::DELIVERY_DIRECT);
    // The lock state is not queried here; it is learned from the first tab activation or lock
    // change.
    m_locked = false;
    return qvl::STATUS_OK;
}

int CModelPin::OnShutdown()
{
    m_leadingLayer = nullptr;
    m_currentView = nullptr;
    m_currentTab = nullptr;
    m_tabsArea = nullptr;
    m_dataViewsGUI = nullptr;
    return qvl::STATUS_OK;
}

qvl::Ref<vk::IDataViewsGUI> CModelPin::GetDataViewsGUI() { return GetImport<vk::IDataViewsGUI>("DataViewsGUI"); }

void CModelPin::OnViewActivated(qvl::NotifyData& data)
{
    // Cleared first, so an argument that is not a data view leaves no current view behind.
    m_currentView = nullptr;
    qvl::Ref<vk::IDataView2> view = qvl::QueryRef<vk::IDataView2>(data.argument);
    if (!view)
        return;
    m_currentView = view.Get();
    m_currentView.Connect<vk::IDataView2>(&vk::IDataView2::LayerAdded, this, &CModelPin::RescanLayers,
                                          qvl::DELIVERY_OWNER_THREAD);
    m_currentView.Connect<vk::IDataView2>(&vk::IDataView2::LayerDeleted, this, &CModelPin::RescanLayers,
                                          qvl::DELIVERY_OWNER_THREAD);
    // Chooses a leader for the new view but runs no pass: this overload passes a null argument,
    // which the other one takes as the sign to stop short of propagating.
    RescanLayers();
}

void CModelPin::RescanLayers()
{
    qvl::NotifyData none{nullptr, nullptr, nullptr, nullptr, 0};
    RescanLayers(none);
}

void CModelPin::RescanLayers(qvl::NotifyData& data)
{
    qvl::Ref<vk::IDataView2> view = m_currentView.Lock();
    if (!view)
        return;
    qvl::Ref<qvl::ICollection> layers;
    view->GetLayers(layers.OutParam());
    if (!layers || layers->GetCount() == 0)
        return;

    // Dropped before the search, so that leaving early for a movie, or finding no visible model,
    // ends with no leader.
    m_leadingLayer = nullptr;
    qvl::Ref<vk::I3DModelDataViewLayer7> leader;
    for (int i = 0; i < layers->GetCount(); ++i) {
        // A movie drives the models of its view; they have no leader then.
        if (layers->GetItemRef<vk::IVideoDataViewLayer>(i))
            return;
        qvl::Ref<vk::I3DModelDataViewLayer7> model = layers->GetItemRef<vk::I3DModelDataViewLayer7>(i);
        // The loop goes on after a leader is found because a later movie must still cancel it. For
        // a hidden model, a visible model and then a movie, the second becomes the candidate and
        // the third returns with m_leadingLayer still null.
        if (!model || leader)
            continue;
        qvl::Ref<vk::IDataViewLayerState> state;
        if (qvl::Ref<vk::IDataViewLayer> layer = qvl::QueryRef<vk::IDataViewLayer>(model.Get()))
            layer->GetState(state.OutParam());
        // Stays false when the layer gives no readable state, so such a layer cannot lead.
        bool visible = false;
        if (qvl::Ref<vk::IDataViewLayerState1> base = qvl::QueryRef<vk::IDataViewLayerState1>(state.Get()))
            base->GetVisible(&visible);
        if (visible)
            leader = model;
    }
    if (!leader)
        return;
    m_leadingLayer = leader.Get();

    qvl::Ref<vk::IViewTab> tab = FindTabOfView(view.Get());
    if (tab.Get() != m_currentTab.Get())
        m_currentTab = tab.Get();
    if (!tab)
        return;
    // Must follow the assignment of m_leadingLayer, as the subscription is made through that
    // reference.
    m_leadingLayer.Connect<vk::I3DModelDataViewLayer7>(&vk::I3DModelDataViewLayer7::TransformsStateChanged, this,
                                                       &CModelPin::OnLeadingTransformsStateChanged,
                                                       qvl::DELIVERY_OWNER_THREAD);
    // A notification with an argument brings the other views in line at once, without waiting for
    // the leader to turn.
    if (data.argument != nullptr)
        QVL_ASSERT_AND_RETURN_IF_FAILED(PropagateIfLocked());
}

qvl::Ref<vk::IViewTab> CModelPin::FindTabOfView(vk::IDataView2* view)
{
    if (!m_tabsArea)
        return {};
    for (int t = 0; t < m_tabsArea->GetTabsCount(); ++t) {
        qvl::Ref<vk::IViewTab> tab;
        m_tabsArea->GetTab(t, tab.OutParam());
        if (!tab)
            continue;
        for (int v = 0; v < tab->GetViewsCount(); ++v) {
            qvl::Ref<qvl::IObject> object;
            tab->GetView(v, object.OutParam());
            // Both sides are compared as IDataView2 pointers, hence the query on the object the
            // tab returns.
            if (qvl::QueryRef<vk::IDataView2>(object.Get()).Get() == view)
                return tab;
        }
    }
    return {};
}

void CModelPin::OnTabActivated(qvl::NotifyData& data)
{
    if (data.argument == nullptr) {
        // With no active tab the flag goes down, which stops every later pass until a lock state
        // is read again.
        m_locked = false;
        return;
    }
    // Set before ReadLockState, which asks about m_currentTab. Activation only records the lock
    // state and runs no pass.
    m_currentTab = qvl::QueryRef<vk::IViewTab>(data.argument).Get();
    ReadLockState();
}

void CModelPin::ReadLockState()
{
    qvl::Ref<vk::IViewTab> tab = m_currentTab.Lock();
    // Seeded with the present value, and m_locked is written only after a successful query, so a
    // failed one keeps the last known state.
    bool locked = m_locked;
    if (m_dataViewsGUI && tab && m_dataViewsGUI->GetViewLockState(tab.Get(), &locked) >= 0)
        m_locked = locked;
}

void CModelPin::OnViewsLockStateChanged(qvl::NotifyData&)
{
    qvl::Ref<vk::IViewTab> tab = m_currentTab.Lock();
    bool locked = false;
    if (!m_dataViewsGUI || !tab || m_dataViewsGUI->GetViewLockState(tab.Get(), &locked) < 0)
        return;
    // Stored before the call below, which tests it. On locking, the other models take the leader's
    // rotation immediately; on unlocking, the call returns 0 and they keep the cameras they have.
    m_locked = locked;
    QVL_ASSERT_AND_RETURN_IF_FAILED(PropagateIfLocked());
}

qvl::Ref<vk::IDataViewLayerState> CModelPin::LeadingStateCopy()
{
    // The temporary from Lock() lives to the end of this statement, and from then on the queried
    // Ref holds the layer.
    qvl::Ref<vk::IDataViewLayer> layer = qvl::QueryRef<vk::IDataViewLayer>(m_leadingLayer.Lock().Get());
    qvl::Ref<vk::IDataViewLayerState> state;
    if (layer)
        layer->GetState(state.OutParam());
    return state;
}

void CModelPin::OnLeadingTransformsStateChanged(qvl::NotifyData&)
{
    // Tested before the state is fetched, so turning a model in an unlocked tab costs no more than
    // this check.
    if (!m_locked)
        return;
    qvl::Ref<vk::IDataViewLayerState> state = LeadingStateCopy();
    QVL_ASSERT_AND_RETURN_IF_NULL(state.Get());
    // A copy without the 3D state goes on as a missing leading state.
    QVL_ASSERT_AND_RETURN_IF_FAILED(
        PropagateLeadingState(qvl::QueryRef<vk::I3DModelDataViewLayerState3>(state.Get()).Get()));
}

int CModelPin::PropagateIfLocked()
{
    // Being unlocked or having no leader is a normal outcome and reports 0, since callers assert
    // on failures.
    if (!m_locked || !m_leadingLayer)
        return 0;
    qvl::Ref<vk::IDataViewLayerState> state = LeadingStateCopy();
    QVL_RETURN_FAIL_IF_NULL(state.Get());
    QVL_FORWARD_FAILURE(PropagateLeadingState(qvl::QueryRef<vk::I3DModelDataViewLayerState3>(state.Get()).Get()));
    return 0;
}

int CModelPin::PropagateLeadingState(vk::I3DModelDataViewLayerState3* leading)
{
    // Strong references keep the tab and view alive for the whole pass. A tab that is gone becomes
    // null, which yields an empty layer list and 0. Passing the view keeps the leader's own view
    // out of the writes, so a pass does not set off the leader's change notification again.
    qvl::Ref<vk::IViewTab> tab = m_currentTab.Lock();
    qvl::Ref<vk::IDataView2> view = m_currentView.Lock();
    return modelpin::PropagateLeadingState(tab.Get(), view.Get(), leading);
}
