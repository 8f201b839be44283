/*
 * Reacts to events of the tabs area by building and dropping the user interface for whatever tab
 * or view becomes active, and acts as an input overlay on the views. Initialize() must run first,
 * since it makes the connections that drive the rest. Tab activation rebuilds the tool bar, and
 * view activation rebuilds both panels, hands the view to the tool bar and stores it weakly. Mouse
 * and wheel input then act on that stored view, whichever view the plug-in is laid over. The zoom
 * list is shared between the wheel and the display panel, and lock objects live with their tabs,
 * not here.
 */
#include "DataViewPlugin.h"

#include "DataViewControlPanel.h"
#include "LayersPanel.h"
#include "ViewDeckImports.h"
#include "ViewPanInstrument.h"
#include "ViewZoomInstrument.h"
#include "ZoomPanToolbarWidget.h"

#include <qvl/interfaces/IUserDataContainer.h>
#include <vk/client/ApplicationParts.h>
#include <vk/IData.h>
#include <vk/client/IApplication.h>
#include <vk/client/IDataViewLayer.h>

namespace {

// The source its check lines name, as the readers of those lines know it.
const char* const kFile = "Src/DataViewPlugin";
const char* const kViewDataDockTab = "com.velquor.vk.client.view.data/1.0";
// Scales closer than this count as equal, so that float rounding does not put a near copy of a
// listed step into the zoom list.
const float kInsertedTolerance = 0.0001f;

}  // namespace

namespace viewdeck {

qvl::Ref<vk::IApplication> Application() { return CDataViewPlugin::GetImport<vk::IApplication>("Application"); }

qvl::Ref<qvl::ICollectionFactory> Collections()
{
    return CDataViewPlugin::GetImport<qvl::ICollectionFactory>("CollectionFactory");
}

qvl::Ref<qvl::IVariantFactory> Variants() { return CDataViewPlugin::GetImport<qvl::IVariantFactory>("VariantFactory"); }

}  // namespace viewdeck

CDataViewPlugin::CDataViewPlugin() : m_zooms(new CZooms) {}

// The items are dropped here too, which covers an object destroyed without a call to
// Uninitialize().
CDataViewPlugin::~CDataViewPlugin()
{
    m_displayPanelItem.Reset();
    m_layersPanelItem.Reset();
    m_zoomPanToolbar.Reset();
    m_tabsArea = nullptr;
    m_activeView = nullptr;
}

int CDataViewPlugin::QueryInterface(const char* id, void** out)
{
    // Older interface ids are answered with the newest interface of their family, which holds as
    // long as each newer one extends the older. The two base object ids go through one fixed base,
    // so that repeated queries return the same address.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::client::IGUIPlugin>(vk::client::IGUIPlugin::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this),
                                qvl::QueryPart<qvl::IConfigurable>(qvl::IConfigurable::IID(), this),
                                qvl::QueryPart<vk::IOverlay1>(vk::IOverlay::IID(), this),
                                qvl::QueryPart<vk::IOverlay1>(vk::IOverlay1::IID(), this),
                                qvl::QueryPart<vk::IDataViewsGUI3>(vk::IDataViewsGUI::IID(), this),
                                qvl::QueryPart<vk::IDataViewsGUI3>(vk::IDataViewsGUI2::IID(), this),
                                qvl::QueryPart<vk::IDataViewsGUI3>(vk::IDataViewsGUI3::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObjectBase::IID(), this)});
}

// ---------------------------------------------------------------- life cycle

int CDataViewPlugin::Initialize()
{
    m_storageHosts = GetImport<vk::IStorageHosts1>("StorageHosts");
    m_tabsArea = vk::TabsAreaOf<vk::IViewTabsArea2>(viewdeck::Application().Get()).Get();
    QVL_RETURN_EPOINTER_IF_NULL_AT(m_tabsArea, kFile, __LINE__);

    // The handlers for tab and view activation create and destroy widgets, which Qt allows only on
    // the GUI thread, so these events are delivered on the owner's thread. The layer selection
    // below touches no widget here and is taken directly.
    const int posted = qvl::DELIVERY_OWNER_THREAD;
    m_tabsArea.Connect<vk::IViewTabsArea>(&vk::IViewTabsArea::TabActivated, this, &CDataViewPlugin::OnTabActivated,
                                          posted);
    m_tabsArea.Connect<vk::IViewTabsArea>(&vk::IViewTabsArea::ViewActivated, this, &CDataViewPlugin::OnViewActivated,
                                          posted);
    m_tabsArea.Connect<vk::IViewTabsArea>(&vk::IViewTabsArea::ViewAdded, this, &CDataViewPlugin::OnViewAdded, posted);
    m_tabsArea.Connect<vk::IViewTabsArea2>(&vk::IViewTabsArea2::ViewLayerSelected, this,
                                           &CDataViewPlugin::OnViewLayerSelected, qvl::DELIVERY_DIRECT);
    return qvl::STATUS_OK;
}

int CDataViewPlugin::Uninitialize()
{
    m_displayPanelItem.Reset();
    m_layersPanelItem.Reset();
    m_zoomPanToolbar.Reset();
    // Connections go before the reference itself, so that no tabs event reaches handlers whose
    // members are being cleared.
    m_tabsArea.ReleaseConnections();
    m_tabsArea = nullptr;
    m_storageHosts.Reset();
    return qvl::STATUS_OK;
}

int CDataViewPlugin::OnConfigChanged(qvl::IConfig* config)
{
    // Starting from the current setting means that a null configuration or a failed read changes
    // nothing. A new value reaches the display panel only when CreatePanels() builds the next one.
    bool show = m_bShowStats;
    if (config != nullptr && config->GetBool("showStats", &show, 0) >= 0)
        m_bShowStats = show;
    return qvl::STATUS_OK;
}

// ---------------------------------------------------------------- following tabs and views

void CDataViewPlugin::AddOverlayTo(qvl::IObject* view)
{
    if (qvl::Ref<vk::IDataView2> typed = qvl::QueryRef<vk::IDataView2>(view))
        typed->AddOverlay(static_cast<vk::IOverlay1*>(this), 0);
}

void CDataViewPlugin::OnTabActivated(qvl::NotifyData& data)
{
    // Dropped before the argument is checked, so that an activation without a tab leaves no tool
    // bar behind.
    m_zoomPanToolbar.Reset();
    if (data.argument == nullptr)
        return;
    qvl::Ref<vk::IViewTab> tab = qvl::QueryRef<vk::IViewTab>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(tab, kFile, __LINE__);
    // A view ignores an overlay it holds already: activations add nothing twice.
    for (int i = 0; i < tab->GetViewsCount(); ++i) {
        qvl::Ref<qvl::IObject> view;
        tab->GetView(i, view.OutParam());
        AddOverlayTo(view.Get());
    }
    CreateZoomPanToolbar(tab.Get());
}

int CDataViewPlugin::CreateZoomPanToolbar(qvl::IObject* tabObject)
{
    QVL_CHECK_PRECOND_AT(tabObject != nullptr, kFile, __LINE__);
    qvl::Ref<vk::IViewTab2> tab = qvl::QueryRef<vk::IViewTab2>(tabObject);
    QVL_RETURN_EPOINTER_IF_NULL_AT(tab, kFile, __LINE__);
    auto* toolbar = new CZoomPanToolbarWidget(tab.Get());
    qvl::Ref<qvl::IObject> active;
    tab->GetActiveView(active.OutParam());
    // A tab without an active view hands the tool bar none, which it reports;
    // the view comes with the next ViewActivated.
    toolbar->SetView(qvl::QueryRef<vk::IDataView3>(active.Get()).Get());
    // OnTabActivated() has emptied this already; the reset here keeps the method right for a
    // caller that has not.
    m_zoomPanToolbar.Reset();
    const int status = tab->AddToolbar(1, "Zoom and Pan", "com.velquor.vk.client.toolbar.zoompan/1.0", -99, toolbar,
                                       m_zoomPanToolbar.OutParam());
    // A tool bar that no tab took would be left without an owner.
    if (status < 0 && !m_zoomPanToolbar)
        delete toolbar;
    return status;
}

// Covers views that join a tab after its activation; those already there get the overlay in
// OnTabActivated().
void CDataViewPlugin::OnViewAdded(qvl::NotifyData& data) { AddOverlayTo(data.argument); }

void CDataViewPlugin::OnViewActivated(qvl::NotifyData& data)
{
    // Everything tied to the previous view goes first. If the new object is no IDataView12, the
    // panels stay away and mouse and wheel input do nothing until another view is activated.
    m_displayPanelItem.Reset();
    m_layersPanelItem.Reset();
    m_activeView = nullptr;
    qvl::Ref<vk::IDataView12> view = qvl::QueryRef<vk::IDataView12>(data.argument);
    if (!view)
        return;
    CreatePanels(view.Get());
    // Set even when CreatePanels() gave up for want of an accordion, so panning and zooming work
    // without the panels.
    m_activeView = view.Get();
    QWidget* widget = nullptr;
    // The tool bar belongs to the tab and outlives a change of view within it, so it is pointed at
    // the new view instead of being rebuilt. The cast guards against a tool bar item that holds
    // some other widget.
    if (m_zoomPanToolbar && m_zoomPanToolbar->GetWidget(&widget) >= 0)
        if (auto* toolbar = qobject_cast<CZoomPanToolbarWidget*>(widget))
            toolbar->SetView(view.Get());
}

void CDataViewPlugin::CreatePanels(vk::IDataView12* view)
{
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(view, kFile, __LINE__);
    qvl::Ref<vk::IApplication2> application = GetImport<vk::IApplication2>("Application");
    qvl::Ref<vk::IAccordion> accordion;
    if (application)
        application->GetAccordion(kViewDataDockTab, accordion.OutParam());
    // Without the view-data accordion there is no place for the panels.
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(accordion, kFile, __LINE__);

    // Created only after the accordion is known to exist, since an early return past this point
    // would leave the widget without an owner.
    auto* display = new DataViewControlPanel(view, m_bShowStats, m_zooms.Get());
    m_displayPanel = display;
    // The panel is new for each view, so the visibility last set through the plug-in has to be
    // applied again.
    display->SetControlsVisible(m_bControlsVisible);
    m_displayPanelItem.Reset();
    accordion->AddDialog("Display", "com.velquor.vk.client.panel.viewcontrol/1.0", -100, display, true,
                         m_displayPanelItem.OutParam());

    auto* layers = new CLayersPanel(view);
    m_layersPanel = layers;
    m_layersPanelItem.Reset();
    accordion->AddDialog("Layers", "com.velquor.vk.client.panel.layerscontrol/1.0", -50, layers, true,
                         m_layersPanelItem.OutParam());
}

void CDataViewPlugin::OnViewLayerSelected(qvl::NotifyData& data)
{
    if (!m_storageHosts)
        return;
    qvl::Ref<vk::IDataViewLayerMessage> message = qvl::QueryRef<vk::IDataViewLayerMessage>(data.argument);
    // An event without a layer message means that nothing is selected, and the selection of the
    // data servers is cleared to match.
    if (!message) {
        m_storageHosts->SelectData(nullptr);
        return;
    }
    qvl::Ref<qvl::IObject> sender;
    qvl::Ref<qvl::IObject> item;
    message->GetSender(sender.OutParam());
    message->GetLayer(item.OutParam());
    qvl::Ref<vk::IDataViewLayer> layer = qvl::QueryRef<vk::IDataViewLayer>(item.Get());
    // The sender is only tested for presence; the selection itself depends on the layer.
    if (!sender || !layer) {
        m_storageHosts->SelectData(nullptr);
        return;
    }
    qvl::Ref<vk::IData> layerData;
    // From here on a failure returns without touching the selection, unlike the cases above, which
    // clear it.
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(layer->GetData(layerData.OutParam()), kFile, __LINE__);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(layerData, kFile, __LINE__);
    m_storageHosts->SelectData(layerData.Get());
}

QWidget* CDataViewPlugin::ZoomPanToolbar() const
{
    QWidget* widget = nullptr;
    if (m_zoomPanToolbar)
        m_zoomPanToolbar->GetWidget(&widget);
    return widget;
}

// ---------------------------------------------------------------- the overlay

int CDataViewPlugin::Draw(stereoout::IBasic2DRenderer*, vk::IContext*) { return qvl::STATUS_OK; }

int CDataViewPlugin::OnMouseEvent(vk::IMouseEvent* event, vk::IContext*)
{
    qvl::Ref<vk::IDataView12> view = m_activeView.Lock();
    if (!view || event == nullptr)
        return qvl::STATUS_OK;
    int buttons = 0, modifiers = 0, kind = 0;
    event->GetButtons(&buttons);
    event->GetModifiers(&modifiers);
    event->GetEventKind(&kind);
    // The right button needs Shift and no other modifier, as the comparison is exact: Ctrl and
    // Shift together do not pan. The middle button pans with any modifiers, but not together with
    // another button.
    const bool pan = (buttons == vk::BUTTON_RIGHT && modifiers == vk::MODIFIER_SHIFT) || buttons == vk::BUTTON_MIDDLE;
    qvl::Ref<CViewPanInstrument> instrument;
    CViewPanInstrument::GetInstance(&instrument);
    int x = 0, y = 0;
    event->GetPosition(&x, &y);
    if (kind == 5 && pan)
        instrument->StartPan(view.Get(), x, y);
    else if (kind == 6 && pan)
        instrument->MovePan(view.Get(), x, y);
    else if (kind == 7)
        instrument->EndPan(view.Get(), x, y);
    return qvl::STATUS_OK;
}

// Wheel input is handled in OnMouseWheelEvent(), which also gets the buttons and modifiers this
// form lacks.
int CDataViewPlugin::OnMouseWheel(int, int, vk::IContext*) { return qvl::STATUS_NOT_SUPPORTED; }

void CDataViewPlugin::Updated(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect)
{
    if (connect)
        m_events.Subscribe(vk::IOverlay::IID(), "Updated", receiver, cookie);
    else
        m_events.Unsubscribe(vk::IOverlay::IID(), "Updated", receiver);
}

int CDataViewPlugin::OnMouseWheelEvent(vk::IMouseWheelEvent* event, vk::IContext*)
{
    if (!m_activeView.Lock() || event == nullptr)
        return qvl::STATUS_OK;
    int buttons = 0, modifiers = 0, delta = 0;
    event->GetButtons(&buttons);
    event->GetModifiers(&modifiers);
    event->GetDelta(&delta);
    // Integer division drops partial steps: a delta of 240 gives 2 steps, -120 gives -1 and 60
    // gives 0.
    if (modifiers == vk::MODIFIER_CTRL || buttons == vk::BUTTON_RIGHT)
        ZoomActiveView(delta / 120);
    return qvl::STATUS_OK;
}

int CDataViewPlugin::ZoomActiveView(int steps)
{
    qvl::Ref<vk::IDataView12> view = m_activeView.Lock();
    if (!view)
        return qvl::STATUS_OK;
    float scale = 1.0f;
    view->GetScale(&scale);
    // The list keeps at most one scale of the wheel's own, so that steps go on
    // from the scale the view really has.
    if (!m_zooms->Contains(scale, kInsertedTolerance)) {
        if (m_fInsertedScale >= 0.0f)
            m_zooms->Remove(m_fInsertedScale);
        m_zooms->Insert(scale);
        m_fInsertedScale = scale;
    }
    view->SetScale(m_zooms->Step(scale, steps));
    return qvl::STATUS_OK;
}

// ---------------------------------------------------------------- lock services

int CDataViewPlugin::GetOrCreateViewLocker(vk::IViewTab* tab, CViewLocker** out)
{
    QVL_CHECK_PRECOND_AT(tab != nullptr, kFile, __LINE__);
    qvl::Ref<qvl::IUserDataContainer> data = qvl::QueryRef<qvl::IUserDataContainer>(tab);
    QVL_RETURN_EPOINTER_IF_NULL_AT(data, kFile, __LINE__);
    qvl::Ref<qvl::IObject> stored;
    data->GetUserData(CViewLocker::LockerKey().c_str(), stored.OutParam());
    qvl::Ref<qvl::IObject> locker;
    // Something else may be stored under the key. Only an object that answers to the locker's
    // class id is kept, which is what makes the downcast below valid; anything else is replaced by
    // a new locker.
    if (stored && stored->QueryInterface(CViewLocker::kClassId, reinterpret_cast<void**>(locker.OutParam())) < 0)
        locker.Reset();
    if (!locker) {
        locker = static_cast<qvl::IObject*>(new CViewLocker(tab));
        data->SetUserData(CViewLocker::LockerKey().c_str(), locker.Get());
    }
    // Tested only now, so a call with a null out pointer still creates and stores the locker
    // before it reports failure.
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    // This reference belongs to the caller; the local one is released on return.
    locker->AddRef();
    *out = static_cast<CViewLocker*>(locker.Get());
    return qvl::STATUS_OK;
}

int CDataViewPlugin::SetViewLockState(vk::IViewTab* tab, bool locked)
{
    QVL_CHECK_PRECOND_AT(tab != nullptr, kFile, __LINE__);
    qvl::Ref<CViewLocker> locker;
    GetOrCreateViewLocker(tab, locker.OutParam());
    // The status of the call above is not looked at: a failure shows as a null locker.
    QVL_RETURN_EPOINTER_IF_NULL_AT(locker, kFile, __LINE__);
    bool current = false;
    CViewLocker::GetLockState(tab, &current);
    // Setting the state the tab already has succeeds without an event, so listeners hear of real
    // changes only.
    if (current == locked)
        return qvl::STATUS_OK;
    QVL_FORWARD_FAILURE_AT(locker->ChangeLockState(tab, locked), kFile, __LINE__);
    // Fired after the change has succeeded, so that a listener asking for the state gets the new
    // one.
    m_events.Fire(vk::IDataViewsGUI::IID(), vk::kViewsLockStateChangedEvent, static_cast<vk::IDataViewsGUI3*>(this),
                  tab);
    return qvl::STATUS_OK;
}

int CDataViewPlugin::GetViewLockState(vk::IViewTab* tab, bool* locked)
{
    QVL_CHECK_PRECOND_AT(tab != nullptr, kFile, __LINE__);
    qvl::Ref<CViewLocker> locker;
    // Even a query creates the lock object if the tab has none yet.
    GetOrCreateViewLocker(tab, locker.OutParam());
    QVL_RETURN_EPOINTER_IF_NULL_AT(locker, kFile, __LINE__);
    return CViewLocker::GetLockState(tab, locked);
}

void CDataViewPlugin::ViewsLockStateChanged(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect)
{
    if (connect)
        m_events.Subscribe(vk::IDataViewsGUI::IID(), vk::kViewsLockStateChangedEvent, receiver, cookie);
    else
        m_events.Unsubscribe(vk::IDataViewsGUI::IID(), vk::kViewsLockStateChangedEvent, receiver);
}

int CDataViewPlugin::SetLockSynchronizer(vk::IViewTab* tab, vk::ILockViewSynchronizer* synchronizer)
{
    qvl::Ref<CViewLocker> locker;
    // A null tab is caught inside this call, which leaves the locker null for the check below.
    GetOrCreateViewLocker(tab, locker.OutParam());
    QVL_RETURN_EPOINTER_IF_NULL_AT(locker, kFile, __LINE__);
    QVL_FORWARD_FAILURE_AT(locker->SetSynchronizer(synchronizer), kFile, __LINE__);
    return qvl::STATUS_OK;
}

int CDataViewPlugin::SetControlsVisible(bool visible)
{
    m_bControlsVisible = visible;
    // The pointer becomes null when Qt destroys the panel; the stored flag then waits for the next
    // CreatePanels().
    if (m_displayPanel)
        m_displayPanel->SetControlsVisible(visible);
    return qvl::STATUS_OK;
}
