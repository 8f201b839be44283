/*
 * Keeps the ordered list of view tabs, decides which one is active, and turns the events of the
 * tabs into events of the area. AddTab subscribes to a new tab before anything happens in it, so
 * what the tab raises while it is filled or activated already reaches the handlers, which pass it
 * on through Emit. ActivateTab is the one place that makes a tab active, and RemoveTab and
 * RemoveAllTabs go through it before they shorten the list. Layer selections are heard from the
 * active tab, and OnViewActivated carries them from the view left to the view entered.
 */
#include "ViewTabsArea.h"

#include "ViewTab.h"
#include "ViewTabUtils.h"
#include "ViewTabsAreaLog.h"

#include "core/ShellHost.h"
#include "core/ShellLog.h"

#include <vk/IData.h>

namespace {
const char* const kSource = viewtabs::kTabsAreaSource;
}  // namespace

// OnShutdown may have run already; ClearAll then finds nothing left to drop.
CViewTabsArea::~CViewTabsArea() { ClearAll(); }

// Each version of the tabs area interface, as well as IObject and IObjectBase, is answered with
// the same IViewTabsArea9 part. The class has several interface bases, so its address depends on
// the base it is seen through; one fixed part makes two queries for IObject give equal pointers,
// which the identity test in ViewTabUtils needs. A new interface version needs its own row here,
// or callers cannot reach it.
int CViewTabsArea::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::IViewTabsArea9>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<vk::IViewTabsArea9>(qvl::IObject::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this),
                                qvl::QueryPart<qvl::IConfigurable>(qvl::IConfigurable::IID(), this),
                                qvl::QueryPart<vk::IViewTabsArea9>(vk::IViewTabsArea::IID(), this),
                                qvl::QueryPart<vk::IViewTabsArea9>(vk::IViewTabsArea1::IID(), this),
                                qvl::QueryPart<vk::IViewTabsArea9>(vk::IViewTabsArea2::IID(), this),
                                qvl::QueryPart<vk::IViewTabsArea9>(vk::IViewTabsArea3::IID(), this),
                                qvl::QueryPart<vk::IViewTabsArea9>(vk::IViewTabsArea4::IID(), this),
                                qvl::QueryPart<vk::IViewTabsArea9>(vk::IViewTabsArea5::IID(), this),
                                qvl::QueryPart<vk::IViewTabsArea9>(vk::IViewTabsArea6::IID(), this),
                                qvl::QueryPart<vk::IViewTabsArea9>(vk::IViewTabsArea7::IID(), this),
                                qvl::QueryPart<vk::IViewTabsArea9>(vk::IViewTabsArea8::IID(), this),
                                qvl::QueryPart<vk::IViewTabsArea9>(vk::IViewTabsArea9::IID(), this)});
}

// Drops the references without going through ActivateTab or RemoveTab, so the area raises no
// TabActivated or TabRemoved of its own here. RemoveAllTabs is the variant that tells the
// listeners.
void CViewTabsArea::ClearAll()
{
    m_tabs.clear();
    m_activeTab = nullptr;
    m_currentView.ReleaseConnections();
    m_currentView = nullptr;
}

// The tabs are let go here and not only in the destructor, so a reference to the area held
// elsewhere does not keep them in the list after shutdown.
int CViewTabsArea::OnShutdown()
{
    ClearAll();
    return qvl::STATUS_OK;
}

// A changed value reaches only views added later: AddTab hands it to the view, and nothing here
// visits the views already shown.
int CViewTabsArea::OnConfigChanged(qvl::IConfig* config)
{
    // Starts with the present value and is taken over only when the read succeeds, so a null
    // config or a failed read leaves the setting alone.
    bool log = m_logFrameTimestamps;
    if (config != nullptr && config->GetBool("logVKFramesTimestamps", &log, 0) >= 0)
        m_logFrameTimestamps = log;
    return qvl::STATUS_OK;
}

// --- events ---------------------------------------------------------------

void CViewTabsArea::Emit(const char* interfaceId, const char* name, qvl::IObject* argument)
{
    // The cast picks one of several bases, the same one QueryInterface hands out, so a listener
    // can compare the sender with a pointer it got from a query.
    m_events.Fire(interfaceId, name, static_cast<vk::IViewTabsArea9*>(this), argument);
}

// Defines one method per event. Name has to be spelled exactly as in the header's
// VK_TABS_AREA_EVENT line, which turns its token into the same string: TabAdded there, "TabAdded"
// here. Iface has to be the version that declares the event, because its IID goes to Fire together
// with the name.
#define TABS_AREA_EMIT(Method, Iface, Name)                                                                            \
    void CViewTabsArea::Method(qvl::IObject* argument) { Emit(vk::Iface::IID(), Name, argument); }
TABS_AREA_EMIT(EmitTabAdded, IViewTabsArea, "TabAdded")
TABS_AREA_EMIT(EmitTabRemoved, IViewTabsArea, "TabRemoved")
TABS_AREA_EMIT(EmitTabActivated, IViewTabsArea, "TabActivated")
TABS_AREA_EMIT(EmitTabDeactivated, IViewTabsArea, "TabDeactivated")
TABS_AREA_EMIT(EmitViewAdded, IViewTabsArea, "ViewAdded")
TABS_AREA_EMIT(EmitViewRemoved, IViewTabsArea, "ViewRemoved")
TABS_AREA_EMIT(EmitViewActivated, IViewTabsArea, "ViewActivated")
TABS_AREA_EMIT(EmitViewDeactivated, IViewTabsArea, "ViewDeactivated")
TABS_AREA_EMIT(EmitDroppedInView, IViewTabsArea, "DroppedInView")
TABS_AREA_EMIT(EmitTabTitleChanged, IViewTabsArea1, "TabTitleChanged")
TABS_AREA_EMIT(EmitTabColorChanged, IViewTabsArea1, "TabColorChanged")
TABS_AREA_EMIT(EmitViewLayerSelected, IViewTabsArea2, "ViewLayerSelected")
TABS_AREA_EMIT(EmitViewCopied, IViewTabsArea3, "ViewCopied")
TABS_AREA_EMIT(EmitViewPreCopying, IViewTabsArea3, "ViewPreCopying")
TABS_AREA_EMIT(EmitViewMoved, IViewTabsArea3, "ViewMoved")
TABS_AREA_EMIT(EmitViewPreMoving, IViewTabsArea3, "ViewPreMoving")
TABS_AREA_EMIT(EmitViewSwapped, IViewTabsArea3, "ViewSwapped")
TABS_AREA_EMIT(EmitViewPreSwapping, IViewTabsArea3, "ViewPreSwapping")
TABS_AREA_EMIT(EmitTabBarVisibilityChanged, IViewTabsArea6, "TabBarVisibilityChanged")
TABS_AREA_EMIT(EmitDropEnabledChanged, IViewTabsArea6, "DropEnabledChanged")
TABS_AREA_EMIT(EmitViewLayerAdded, IViewTabsArea7, "ViewLayerAdded")
TABS_AREA_EMIT(EmitViewLayerDeleted, IViewTabsArea7, "ViewLayerDeleted")
TABS_AREA_EMIT(EmitViewLayerMoved, IViewTabsArea7, "ViewLayerMoved")
TABS_AREA_EMIT(EmitViewLayersSelected, IViewTabsArea8, "ViewLayersSelected")
TABS_AREA_EMIT(EmitTabIconTypeChanged, IViewTabsArea9, "TabIconTypeChanged")
#undef TABS_AREA_EMIT

// --- tabs -----------------------------------------------------------------

int CViewTabsArea::FindTab(vk::IViewTab* tab) const
{
    // Compares identity, not plain pointers: a caller may hold the tab through another of its
    // interfaces, whose address can differ from the stored one.
    for (size_t i = 0; i < m_tabs.size(); ++i)
        if (viewtabs::SameObject(m_tabs[i].Get(), tab))
            return static_cast<int>(i);
    // Callers test for -1 before they use the result as an index.
    return -1;
}

int CViewTabsArea::GetTabsCount() { return static_cast<int>(m_tabs.size()); }

// The caller gets a reference of its own and has to release it; Detach gives it away without
// releasing it.
int CViewTabsArea::GetTab(int index, vk::IViewTab** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    // Valid indices run from 0 to count - 1: with three tabs, 2 is the last one and 3 is refused
    // before the vector is indexed.
    QVL_CHECK_PRECOND_AT(index >= 0 && index < GetTabsCount(), kSource, __LINE__);
    *out = qvl::Ref<vk::IViewTab>(m_tabs[static_cast<size_t>(index)].Get()).Detach();
    return qvl::STATUS_OK;
}

// Having no active tab is not an error: the call succeeds and *out is null, so callers have to
// check the pointer as well as the status.
int CViewTabsArea::GetActiveTab(vk::IViewTab** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = qvl::Ref<vk::IViewTab>(m_activeTab.Get()).Detach();
    return qvl::STATUS_OK;
}

// The order is subscribe, store, announce, place, activate. Listeners hear TabAdded before
// anything the tab raises while its view is placed, and at that moment they can already find the
// tab in the list.
int CViewTabsArea::AddTab(vk::IDataView* view)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(view, kSource, __LINE__);
    qvl::Ref<CViewTab> created(new CViewTab);
    // The subscriptions are made on the entry that moves into m_tabs, so they go with the list's
    // own reference and not with the local one.
    TabEntry entry(static_cast<vk::IInternalViewTab*>(created.Get()));
    entry.Connect(&vk::IViewTab::ViewAdded, this, &CViewTabsArea::OnViewAdded);
    entry.Connect(&vk::IViewTab::ViewRemoved, this, &CViewTabsArea::OnViewRemoved);
    entry.Connect(&vk::IViewTab::ViewActivated, this, &CViewTabsArea::OnViewActivated);
    entry.Connect(&vk::IViewTab1::TitleChanged, this, &CViewTabsArea::OnTabTitleChanged);
    entry.Connect(&vk::IViewTab1::ColorChanged, this, &CViewTabsArea::OnTabColorChanged);
    // ActivateTab relies on these two: for a real tab it raises no TabActivated or TabDeactivated
    // itself.
    entry.Connect(&vk::IInternalViewTab::Activated, this, &CViewTabsArea::OnTabActivated);
    entry.Connect(&vk::IInternalViewTab::Deactivated, this, &CViewTabsArea::OnTabDeactivated);
    entry.Connect(&vk::IViewTab8::ViewLayerAdded, this, &CViewTabsArea::OnViewLayerAdded);
    entry.Connect(&vk::IViewTab8::ViewLayerDeleted, this, &CViewTabsArea::OnViewLayerDeleted);
    entry.Connect(&vk::IViewTab8::ViewLayerMoved, this, &CViewTabsArea::OnViewLayerMoved);
    entry.Connect(&vk::IViewTab11::IconTypeChanged, this, &CViewTabsArea::OnTabIconTypeChanged);
    // Taken before the move, because entry must not be read afterwards. The raw pointer stays good
    // as long as m_tabs holds the tab.
    vk::IInternalViewTab* tab = entry.Get();
    m_tabs.push_back(std::move(entry));

    TABS_TRACE << "EmitTabAdded: " << static_cast<void*>(tab);
    EmitTabAdded(tab);
    // The view gets the setting before it is placed. A view without the internal interface is
    // added all the same.
    if (qvl::Ref<vk::IInternalDataView> internal = qvl::QueryRef<vk::IInternalDataView>(view))
        internal->SetLogFrameTimestamps(m_logFrameTimestamps);
    QVL_FORWARD_FAILURE_AT(tab->PlaceView(view), kSource, __LINE__);
    ActivateTab(tab);
    return qvl::STATUS_OK;
}

int CViewTabsArea::AddEmptyTab()
{
    qvl::Ref<vk::IDataView> view;
    // If the empty view cannot be made, the call ends before AddTab, so no tab appears and no
    // event is raised.
    QVL_FORWARD_FAILURE_AT(CViewTab::CreateEmptyView(&view), kSource, __LINE__);
    return AddTab(view.Get());
}

// Fails for a tab that is not in the list. An active tab hands its role to a neighbour while both
// are still in the list, so the change of the active tab is announced before TabRemoved.
int CViewTabsArea::RemoveTab(vk::IViewTab* tab)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(tab, kSource, __LINE__);
    const int index = FindTab(tab);
    QVL_RETURN_FAIL_IF_AT(index < 0, kSource, __LINE__);
    if (viewtabs::SameObject(m_activeTab.Get(), tab)) {
        vk::IViewTab* next = nullptr;
        // The following tab is preferred, then the one before. With tabs 0, 1 and 2, removing the
        // active tab 1 activates 2, and removing the active tab 2 activates 1. A lone tab leaves
        // next null, and ActivateTab then announces that no tab is active.
        if (index + 1 < GetTabsCount())
            next = m_tabs[static_cast<size_t>(index) + 1].Get();
        else if (GetTabsCount() >= 2)
            next = m_tabs[static_cast<size_t>(index) - 1].Get();
        ActivateTab(next);
    }
    // Keeps the tab alive past the erase, which may drop the last other reference, so listeners
    // get a live object. When they hear TabRemoved, the list is already shorter.
    qvl::Ref<vk::IViewTab> removed(m_tabs[static_cast<size_t>(index)].Get());
    m_tabs.erase(m_tabs.begin() + index);
    TABS_TRACE << "EmitTabRemoved: " << static_cast<void*>(removed.Get());
    EmitTabRemoved(removed.Get());
    return qvl::STATUS_OK;
}

// Null asks for no active tab. Activating the active tab again, or passing null when none is
// active, changes nothing and raises nothing. In the other cases the old tab is left before the
// new one is entered.
int CViewTabsArea::ActivateTab(vk::IViewTab* tab)
{
    const int index = FindTab(tab);
    QVL_RETURN_FAIL_IF_AT(tab != nullptr && index < 0, kSource, __LINE__);
    if (tab != nullptr && viewtabs::SameObject(m_activeTab.Get(), tab))
        return qvl::STATUS_OK;
    if (!m_activeTab && tab == nullptr)
        return qvl::STATUS_OK;
    if (m_activeTab) {
        // The local reference keeps the tab alive while it deactivates. m_activeTab is cleared
        // only afterwards, so GetActiveTab still gives the old tab during Deactivate.
        qvl::Ref<vk::IInternalViewTab> previous(m_activeTab.Get());
        previous->Deactivate();
        m_activeTab = nullptr;
    }
    // There is no tab that could report its activation, so the event is raised right here with a
    // null argument. For a real tab it comes from OnTabActivated.
    if (tab == nullptr) {
        TABS_TRACE << "EmitTabActivated: nullptr";
        EmitTabActivated(nullptr);
        return qvl::STATUS_OK;
    }
    qvl::Ref<vk::IInternalViewTab> next = qvl::QueryRef<vk::IInternalViewTab>(tab);
    if (!next)
        return qvl::STATUS_OK;
    // Set before Activate, so a listener that asks for the active tab during the activation gets
    // the new one. The subscription comes before Activate too, so layer selections made during it
    // are heard.
    m_activeTab = next.Get();
    m_activeTab.Connect(&vk::IViewTab10::LayersSelected, this, &CViewTabsArea::OnActiveTabLayersSelected);
    next->Activate();
    return qvl::STATUS_OK;
}

int CViewTabsArea::RemoveAllTabs()
{
    // With no active tab, RemoveTab need not activate a neighbour that is about to go as well. For
    // three tabs with one active, listeners hear a single TabActivated, with null, and then three
    // TabRemoved.
    ActivateTab(nullptr);
    const int count = GetTabsCount();
    // The count is taken once, so the loop ends after that many rounds even if a removal fails or
    // a listener adds tabs. The test for an empty list covers listeners that remove some.
    for (int i = 0; i < count && !m_tabs.empty(); ++i) {
        qvl::Ref<vk::IViewTab> first(m_tabs.front().Get());
        RemoveTab(first.Get());
    }
    return qvl::STATUS_OK;
}

// Searches the tabs in list order and their views by index and stops at the first hit, so data
// shown twice is reported at its first place. Finding nothing is a success with *found false, and
// the other three outputs then keep what the caller put there. On a hit the caller owns the three
// references.
int CViewTabsArea::FindData(vk::IData* data, bool* found, vk::IViewTab** tab, vk::IDataView** view,
                            vk::IDataViewLayer** layer)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(data, kSource, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(found, kSource, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(tab, kSource, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(view, kSource, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(layer, kSource, __LINE__);
    *found = false;
    for (int t = 0; t < GetTabsCount(); ++t) {
        qvl::Ref<vk::IViewTab> candidate;
        QVL_FORWARD_FAILURE_AT(GetTab(t, candidate.OutParam()), kSource, __LINE__);
        QVL_RETURN_EPOINTER_IF_NULL_AT(candidate.Get(), kSource, __LINE__);
        for (int v = 0; v < candidate->GetViewsCount(); ++v) {
            qvl::Ref<qvl::IObject> object;
            QVL_FORWARD_FAILURE_AT(candidate->GetView(v, object.OutParam()), kSource, __LINE__);
            // A slot emptied by a removed view holds nothing to search.
            if (!object)
                continue;
            qvl::Ref<vk::IDataView2> shown = qvl::QueryRef<vk::IDataView2>(object.Get());
            QVL_RETURN_EPOINTER_IF_NULL_AT(shown.Get(), kSource, __LINE__);
            bool present = false;
            qvl::Ref<vk::IDataViewLayer> match;
            QVL_FORWARD_FAILURE_AT(shown->FindLayerByData(data, &present, match.OutParam()), kSource, __LINE__);
            if (!present)
                continue;
            // Tested before *found turns true, so the caller is never told of a hit without its
            // layer.
            QVL_RETURN_EPOINTER_IF_NULL_AT(match.Get(), kSource, __LINE__);
            *found = true;
            *tab = candidate.Detach();
            *view = qvl::Ref<vk::IDataView>(shown.Get()).Detach();
            *layer = match.Detach();
            return qvl::STATUS_OK;
        }
    }
    return qvl::STATUS_OK;
}

// --- switches -------------------------------------------------------------

int CViewTabsArea::ShowTabBar(bool visible)
{
    // Setting the present value again raises no event, so a listener that repeats the value from
    // its handler starts no loop.
    if (visible == m_tabBarVisible)
        return qvl::STATUS_OK;
    // Stored before the event goes out, so a listener that calls IsTabBarVisible sees the new
    // state.
    m_tabBarVisible = visible;
    qvl::Ref<qvl::IVariant> value;
    // Without the variant factory the value stays null and the event is raised anyway.
    if (auto variants = shellcore::Import<qvl::IVariantFactory>("VariantFactory"))
        variants->CreateBool(visible, value.OutParam());
    TABS_TRACE << "EmitTabBarVisibilityChanged: " << static_cast<void*>(value.Get());
    EmitTabBarVisibilityChanged(value.Get());
    return qvl::STATUS_OK;
}

int CViewTabsArea::IsTabBarVisible(bool* out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kSource, __LINE__);
    *out = m_tabBarVisible;
    return qvl::STATUS_OK;
}

// DropData and FilesDroppedInternal test this switch and return STATUS_OK without doing anything
// while it is off. Adding, removing and activating tabs does not depend on it.
int CViewTabsArea::SetDropEnabled(bool enabled)
{
    if (enabled == m_dropEnabled)
        return qvl::STATUS_OK;
    m_dropEnabled = enabled;
    qvl::Ref<qvl::IVariant> value;
    if (auto variants = shellcore::Import<qvl::IVariantFactory>("VariantFactory"))
        variants->CreateBool(enabled, value.OutParam());
    TABS_TRACE << "EmitDropEnabledChanged: " << (enabled ? 1 : 0);
    EmitDropEnabledChanged(value.Get());
    return qvl::STATUS_OK;
}

int CViewTabsArea::IsDropEnabled(bool* out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kSource, __LINE__);
    *out = m_dropEnabled;
    return qvl::STATUS_OK;
}

// --- re-raised tab events -------------------------------------------------

void CViewTabsArea::OnViewAdded(qvl::NotifyData& data)
{
    // The view is the argument of the tab's event. An argument that is no IDataView ends in the
    // assert and is not passed on.
    qvl::Ref<vk::IDataView> view = qvl::QueryRef<vk::IDataView>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(view.Get(), kSource, __LINE__);
    TABS_TRACE << "EmitViewAdded: " << static_cast<void*>(view.Get());
    EmitViewAdded(view.Get());
}

void CViewTabsArea::OnViewRemoved(qvl::NotifyData& data)
{
    qvl::Ref<vk::IDataView> view = qvl::QueryRef<vk::IDataView>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(view.Get(), kSource, __LINE__);
    TABS_TRACE << "EmitViewRemoved: " << static_cast<void*>(view.Get());
    EmitViewRemoved(view.Get());
}

void CViewTabsArea::OnTabTitleChanged(qvl::NotifyData& data)
{
    // The tab is passed on, not the argument of its event, so a listener has to ask the tab for
    // the new title.
    TABS_TRACE << "EmitTabTitleChanged: " << static_cast<void*>(data.sender);
    EmitTabTitleChanged(data.sender);
}

void CViewTabsArea::OnTabColorChanged(qvl::NotifyData& data)
{
    TABS_TRACE << "EmitTabColorChanged: " << static_cast<void*>(data.sender);
    EmitTabColorChanged(data.sender);
}

void CViewTabsArea::OnTabActivated(qvl::NotifyData& data)
{
    qvl::Ref<vk::IViewTab> tab = qvl::QueryRef<vk::IViewTab>(data.sender);
    if (!tab)
        return;
    TABS_TRACE << "EmitTabActivated: " << static_cast<void*>(tab.Get());
    EmitTabActivated(tab.Get());
}

void CViewTabsArea::OnTabDeactivated(qvl::NotifyData& data)
{
    qvl::Ref<vk::IViewTab> tab = qvl::QueryRef<vk::IViewTab>(data.sender);
    if (!tab)
        return;
    TABS_TRACE << "EmitTabDeactivated: " << static_cast<void*>(tab.Get());
    EmitTabDeactivated(tab.Get());
}

void CViewTabsArea::OnViewLayerAdded(qvl::NotifyData& data)
{
    // The tab's message goes on as it came, with no query for its type.
    TABS_TRACE << "EmitViewLayerAdded: " << static_cast<void*>(data.argument);
    EmitViewLayerAdded(data.argument);
}

void CViewTabsArea::OnViewLayerDeleted(qvl::NotifyData& data)
{
    TABS_TRACE << "EmitViewLayerDeleted: " << static_cast<void*>(data.argument);
    EmitViewLayerDeleted(data.argument);
}

void CViewTabsArea::OnViewLayerMoved(qvl::NotifyData& data)
{
    TABS_TRACE << "OnViewLayerMoved: " << static_cast<void*>(data.argument);
    EmitViewLayerMoved(data.argument);
}

void CViewTabsArea::OnTabIconTypeChanged(qvl::NotifyData& data) { EmitTabIconTypeChanged(data.sender); }

namespace {
// The trace dump of a layer selection that the tabs area announces.
void LogViewLayerSelectedMessage(qvl::IObject* message)
{
#define SELECTION_TRACE                                                                                                \
    ::qvl::internal::LogStream<viewtabs::TabsAreaLogOwner>(                                                            \
        "Main", ::qvl::LOG_TRACE, std::string("LogViewLayerSelectedMessage"), __FILE__, __LINE__)                      \
        .Stream()
    // Logged before the type is tested, so a cleared selection, which comes as a null message,
    // leaves a line too.
    SELECTION_TRACE << "EmitViewLayerSelected, EmitViewLayersSelected: " << static_cast<void*>(message);
    qvl::Ref<vk::IDataViewLayerMessage1> typed = qvl::QueryRef<vk::IDataViewLayerMessage1>(message);
    if (!typed)
        return;
    qvl::Ref<qvl::IObject> sender;
    typed->GetSender(sender.OutParam());
    qvl::Ref<qvl::ICollection2> layers;
    typed->GetLayers(layers.OutParam());
    SELECTION_TRACE << "  view: " << static_cast<void*>(sender.Get());
    // A missing collection counts as zero layers.
    const int count = layers ? layers->GetCount() : 0;
    SELECTION_TRACE << "  layers: count = " << count;
    for (int i = 0; i < count; ++i) {
        qvl::Ref<qvl::IObject> layer;
        layers->GetItem(i, layer.OutParam());
        SELECTION_TRACE << "    layer " << i << ": " << static_cast<void*>(layer.Get());
    }
#undef SELECTION_TRACE
}
}  // namespace

// One selection raises two events with the same message, one declared by IViewTabsArea2 and one by
// IViewTabsArea8. Going through this method keeps the two in step. A null message says that the
// selection was cleared.
void CViewTabsArea::AnnounceLayerSelection(qvl::IObject* message)
{
    LogViewLayerSelectedMessage(message);
    EmitViewLayerSelected(message);
    EmitViewLayersSelected(message);
}

void CViewTabsArea::OnActiveTabLayersSelected(qvl::NotifyData& data)
{
    // ActivateTab is the only place that subscribes this handler, and it does so on the tab it
    // makes active.
    qvl::Ref<vk::IDataViewLayerMessage1> message = qvl::QueryRef<vk::IDataViewLayerMessage1>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(message.Get(), kSource, __LINE__);
    AnnounceLayerSelection(message.Get());
}

// Moves the layer selection along with the activation: the view left loses its selection, the new
// view is remembered and announced, and then its current layers are selected. Listeners hear the
// cleared selection first, then ViewActivated, then the new selection.
void CViewTabsArea::OnViewActivated(qvl::NotifyData& data)
{
    // The view is held weakly and may be gone by now; then there is nothing to deselect and no
    // cleared selection is announced.
    if (qvl::Ref<vk::IDataView2> previous = m_currentView.Lock()) {
        if (qvl::Ref<vk::IDataView12> v0 = qvl::QueryRef<vk::IDataView12>(previous.Get())) {
            // Read before the selection is cleared and put back after it: the view gives up its
            // selection but keeps its current layers, which are read below when it is activated
            // again.
            qvl::Ref<qvl::ICollection> current;
            v0->GetCurrentLayers(current.OutParam());
            v0->SelectLayers(nullptr, true);
            if (qvl::Ref<vk::IInternalDataView> internal = qvl::QueryRef<vk::IInternalDataView>(v0.Get()))
                internal->SetCurrentLayers(current.Get());
            AnnounceLayerSelection(nullptr);
        }
    }
    qvl::Ref<vk::IDataView2> activated = qvl::QueryRef<vk::IDataView2>(data.argument);
    if (!viewtabs::SameObject(m_currentView.Get(), activated.Get())) {
        m_currentView.ReleaseConnections();
        m_currentView = activated.Get();
    }
    // An argument that gives no IDataView12 is still announced, as null, and the method ends
    // before it touches any layers.
    qvl::Ref<vk::IDataView12> view = qvl::QueryRef<vk::IDataView12>(activated.Get());
    TABS_TRACE << "EmitViewActivated: " << static_cast<void*>(view.Get());
    EmitViewActivated(view.Get());
    if (!view)
        return;
    qvl::Ref<qvl::ICollection> current;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(view->GetCurrentLayers(current.OutParam()), kSource, __LINE__);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(current.Get(), kSource, __LINE__);
    // A view that has layers but no current one starts with its first layer. A view without layers
    // ends here, with no selection announced for it.
    if (current->GetCount() == 0) {
        qvl::Ref<qvl::ICollection> all;
        QVL_ASSERT_AND_RETURN_IF_FAILED_AT(view->GetLayers(all.OutParam()), kSource, __LINE__);
        if (!all || all->GetCount() == 0)
            return;
        qvl::Ref<vk::IDataViewLayer> first = all->GetItemRef<vk::IDataViewLayer>(0);
        QVL_ASSERT_AND_RETURN_IF_NULL_AT(first.Get(), kSource, __LINE__);
        current->Add(first.Get());
    }
    // One unselected layer is enough to select the whole set again. With two current layers of
    // which only the first is selected, the second round calls SelectLayers with both and returns;
    // the announcement is then left to OnActiveTabLayersSelected.
    for (int i = 0; i < current->GetCount(); ++i) {
        qvl::Ref<vk::IDataViewLayer> layer = current->GetItemRef<vk::IDataViewLayer>(i);
        bool selected = false;
        QVL_ASSERT_AND_RETURN_IF_FAILED_AT(view->IsLayerSelected(layer.Get(), &selected), kSource, __LINE__);
        if (!selected) {
            view->SelectLayers(current.Get(), true);
            return;
        }
    }
    // Reached only when the current layers are all selected already. SelectLayers was not called,
    // so the selection is announced from here.
    qvl::Ref<qvl::IObject> message = viewtabs::MakeLayerMessage(view.Get(), current.Get());
    AnnounceLayerSelection(message.Get());
}
