// The one tabs area of the application: owns the view tabs in the order they
// were added, knows the active tab, and re-raises what happens in the tabs
// and their views as its own events. Drops of records and files on views end
// here too (ViewTabsAreaDrops.cpp).
#pragma once

#include <vk/IDragDropData.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/IDataView.h>

#include <qvl/helpers/ConfigurableImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/helpers/Logger.h>
#include <qvl/ObjectImpl.h>

#include <QPoint>

#include <vector>

// Turns Name into the event's string as well, so the token has to match the string that the Emit
// method passes to Fire.
#define VK_TABS_AREA_EVENT(Iface, Name) QVL_IMPLEMENT_EVENT(vk::Iface, Name, #Name)

// Its interfaces come in through several bases, so a plain conversion to a shared base such as
// IObject can be ambiguous; the code goes through IViewTabsArea9 where it needs the area as an
// object.
class CViewTabsArea : public vk::IViewTabsArea9,
                      public qvl::IImportsContainer,
                      public qvl::IConfigurable,
                      public qvl::Singleton<CViewTabsArea, vk::IViewTabsArea8>,
                      public qvl::ImportsContainerImpl<CViewTabsArea>,
                      public qvl::ConfigurableImpl<CViewTabsArea>,
                      public qvl::ObjectImpl {
public:
    CViewTabsArea() = default;
    ~CViewTabsArea();

    QVL_IMPLEMENT_OBJECT(CViewTabsArea)
    QVL_IMPLEMENT_IMPORTS_STORAGE(CViewTabsArea)
    QVL_IMPLEMENT_CONFIGURABLE(CViewTabsArea)
    int QueryInterface(const char* id, void** out) override;
    // Nothing to prepare: the factories and loaders are imported where they are used, and each use
    // handles a missing one.
    int OnImportsLoaded() override { return qvl::STATUS_OK; }
    int OnShutdown() override;
    int OnConfigChanged(qvl::IConfig* config) override;

    // IViewTabsArea
    int GetTabsCount() override;
    // The index follows the order of adding and shifts down when an earlier tab is removed.
    int GetTab(int index, vk::IViewTab** out) override;
    // Makes a new tab around the view and activates it; a null view is refused.
    int AddTab(vk::IDataView* view) override;
    // If the tab is active, a neighbour is activated first.
    int RemoveTab(vk::IViewTab* tab) override;
    VK_TABS_AREA_EVENT(IViewTabsArea, TabAdded)
    VK_TABS_AREA_EVENT(IViewTabsArea, TabRemoved)
    int GetActiveTab(vk::IViewTab** out) override;
    // Null leaves the area without an active tab; a tab that is not in the list is refused.
    int ActivateTab(vk::IViewTab* tab) override;
    VK_TABS_AREA_EVENT(IViewTabsArea, TabActivated)
    VK_TABS_AREA_EVENT(IViewTabsArea, TabDeactivated)
    VK_TABS_AREA_EVENT(IViewTabsArea, ViewAdded)
    VK_TABS_AREA_EVENT(IViewTabsArea, ViewRemoved)
    VK_TABS_AREA_EVENT(IViewTabsArea, ViewActivated)
    VK_TABS_AREA_EVENT(IViewTabsArea, ViewDeactivated)
    VK_TABS_AREA_EVENT(IViewTabsArea, DroppedInView)
    // IViewTabsArea1
    int RemoveAllTabs() override;
    // This slot of the interface, like the other reserved ones, only answers STATUS_NOT_SUPPORTED.
    int Reserved1() override { return qvl::STATUS_NOT_SUPPORTED; }
    VK_TABS_AREA_EVENT(IViewTabsArea1, TabTitleChanged)
    VK_TABS_AREA_EVENT(IViewTabsArea1, TabColorChanged)
    // IViewTabsArea2
    VK_TABS_AREA_EVENT(IViewTabsArea2, ViewLayerSelected)
    int AddEmptyTab() override;
    // The five pointers are all required. Tab, view and layer are written only when *found becomes
    // true.
    int FindData(vk::IData* data, bool* found, vk::IViewTab** tab, vk::IDataView** view,
                 vk::IDataViewLayer** layer) override;
    // IViewTabsArea3
    int Reserved3() override { return qvl::STATUS_NOT_SUPPORTED; }
    // The Pre events are raised before the layers of either view change, their partners only after
    // the last step has succeeded. A Pre event without its partner therefore means that the
    // exchange stopped on the way.
    VK_TABS_AREA_EVENT(IViewTabsArea3, ViewPreCopying)
    VK_TABS_AREA_EVENT(IViewTabsArea3, ViewCopied)
    VK_TABS_AREA_EVENT(IViewTabsArea3, ViewMoved)
    VK_TABS_AREA_EVENT(IViewTabsArea3, ViewPreMoving)
    VK_TABS_AREA_EVENT(IViewTabsArea3, ViewSwapped)
    VK_TABS_AREA_EVENT(IViewTabsArea3, ViewPreSwapping)
    // IViewTabsArea4
    int LoadFiles(qvl::ICollection* paths) override;
    int Reserved4() override { return qvl::STATUS_NOT_SUPPORTED; }
    // IViewTabsArea5
    int DropData(vk::IDragDropData* data) override;
    // The target has to be a view or a cell; LoadFiles is the call that needs none.
    int LoadFilesToView(qvl::ICollection* paths, qvl::IObject* target) override;
    // IViewTabsArea6
    int SetDropEnabled(bool enabled) override;
    int IsDropEnabled(bool* out) override;
    VK_TABS_AREA_EVENT(IViewTabsArea6, DropEnabledChanged)
    int ShowTabBar(bool visible) override;
    int IsTabBarVisible(bool* out) override;
    VK_TABS_AREA_EVENT(IViewTabsArea6, TabBarVisibilityChanged)
    // IViewTabsArea7 .. 9
    VK_TABS_AREA_EVENT(IViewTabsArea7, ViewLayerAdded)
    VK_TABS_AREA_EVENT(IViewTabsArea7, ViewLayerDeleted)
    VK_TABS_AREA_EVENT(IViewTabsArea7, ViewLayerMoved)
    VK_TABS_AREA_EVENT(IViewTabsArea8, ViewLayersSelected)
    VK_TABS_AREA_EVENT(IViewTabsArea9, TabIconTypeChanged)

    virtual void EmitTabAdded(qvl::IObject* argument);
    virtual void EmitTabRemoved(qvl::IObject* argument);
    // The argument is null when no tab is active any more.
    virtual void EmitTabActivated(qvl::IObject* argument);
    virtual void EmitTabDeactivated(qvl::IObject* argument);
    virtual void EmitViewAdded(qvl::IObject* argument);
    virtual void EmitViewRemoved(qvl::IObject* argument);
    virtual void EmitViewActivated(qvl::IObject* argument);
    virtual void EmitViewDeactivated(qvl::IObject* argument);
    // The area raises this with a null argument.
    virtual void EmitDroppedInView(qvl::IObject* argument);
    virtual void EmitTabTitleChanged(qvl::IObject* argument);
    virtual void EmitTabColorChanged(qvl::IObject* argument);
    // Raised together with EmitViewLayersSelected by AnnounceLayerSelection, with null for a
    // cleared selection.
    virtual void EmitViewLayerSelected(qvl::IObject* argument);
    // The argument of the copy, move and swap events is a collection with the source view first
    // and the target view second.
    virtual void EmitViewCopied(qvl::IObject* argument);
    virtual void EmitViewPreCopying(qvl::IObject* argument);
    virtual void EmitViewMoved(qvl::IObject* argument);
    virtual void EmitViewPreMoving(qvl::IObject* argument);
    virtual void EmitViewSwapped(qvl::IObject* argument);
    virtual void EmitViewPreSwapping(qvl::IObject* argument);
    // The argument is a boolean variant, or null if the variant factory is missing.
    virtual void EmitTabBarVisibilityChanged(qvl::IObject* argument);
    virtual void EmitDropEnabledChanged(qvl::IObject* argument);
    virtual void EmitViewLayerAdded(qvl::IObject* argument);
    virtual void EmitViewLayerDeleted(qvl::IObject* argument);
    virtual void EmitViewLayerMoved(qvl::IObject* argument);
    virtual void EmitViewLayersSelected(qvl::IObject* argument);
    virtual void EmitTabIconTypeChanged(qvl::IObject* argument);

    // Shows the data in the target view, or in a new view in the target's
    // empty cell of the active tab.
    int DropDataInView(vk::IData* data, qvl::IObject* target);
    // Copies, moves or swaps the content of the source view into or with the
    // target view. A failed exchange leaves both views as they were.
    int DropDataViewInDataView(qvl::IObject* source, qvl::IObject* target, int action);
    // With newView set the target is not used and may be null; otherwise it is required.
    int FilesDroppedInternal(qvl::ICollection* paths, bool newView, qvl::IObject* target);

private:
    using TabEntry = qvl::NotifyRef<vk::IInternalViewTab>;

    // Gives the position in m_tabs, or -1.
    int FindTab(vk::IViewTab* tab) const;
    void ClearAll();
    void Emit(const char* interfaceId, const char* name, qvl::IObject* argument);
    void AnnounceLayerSelection(qvl::IObject* message);
    // Writes *cell in each case, with (-1, -1) if the location names no cell.
    int ResolveCell(vk::IViewTab5* tab, qvl::IObject* location, QPoint* cell);

    // The handlers from here on are connected in AddTab, on each tab, except the last one.
    void OnViewAdded(qvl::NotifyData& data);
    void OnViewRemoved(qvl::NotifyData& data);
    void OnViewActivated(qvl::NotifyData& data);
    void OnTabTitleChanged(qvl::NotifyData& data);
    void OnTabColorChanged(qvl::NotifyData& data);
    void OnTabActivated(qvl::NotifyData& data);
    void OnTabDeactivated(qvl::NotifyData& data);
    void OnViewLayerAdded(qvl::NotifyData& data);
    void OnViewLayerDeleted(qvl::NotifyData& data);
    void OnViewLayerMoved(qvl::NotifyData& data);
    void OnTabIconTypeChanged(qvl::NotifyData& data);
    // Connected in ActivateTab on m_activeTab, not on the entries of m_tabs.
    void OnActiveTabLayersSelected(qvl::NotifyData& data);

    // Owns the tabs. Each entry also carries the subscriptions that AddTab made.
    std::vector<TabEntry> m_tabs;
    // A second reference to one of the tabs, or null. RemoveTab moves it to another tab before it
    // erases the entry, so it does not outlast the tab's place in the list.
    TabEntry m_activeTab;
    // The view activated last. It is weak, so the area does not keep a removed view alive; lock it
    // before use.
    qvl::NotifyWeakRef<vk::IDataView2> m_currentView;
    bool m_tabBarVisible = true;
    // Read by the drop and file loading calls only.
    bool m_dropEnabled = true;
    // Handed to each view when AddTab places it.
    bool m_logFrameTimestamps = false;
};
