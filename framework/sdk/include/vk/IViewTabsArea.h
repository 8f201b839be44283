// The central tabs area: the single owner of the view tabs, which re-raises
// the events of its tabs and views as its own.
#pragma once

#include <vk/IViewTab.h>

#include <qvl/interfaces/ICollection.h>

namespace vk {

struct IData;
struct IDataView;
struct IDataViewLayer;
struct IDragDropData;

struct IViewTabsArea : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IViewTabsArea/1.0")
    virtual int GetTabsCount() = 0;
    virtual int GetTab(int index, IViewTab** out) = 0;
    virtual int AddTab(IDataView* view) = 0;
    virtual int RemoveTab(IViewTab* tab) = 0;
    VK_EVENT_OPERATION(TabAdded);
    VK_EVENT_OPERATION(TabRemoved);
    virtual int GetActiveTab(IViewTab** out) = 0;
    virtual int ActivateTab(IViewTab* tab) = 0;
    VK_EVENT_OPERATION(TabActivated);
    VK_EVENT_OPERATION(TabDeactivated);
    VK_EVENT_OPERATION(ViewAdded);
    VK_EVENT_OPERATION(ViewRemoved);
    VK_EVENT_OPERATION(ViewActivated);
    VK_EVENT_OPERATION(ViewDeactivated);
    VK_EVENT_OPERATION(DroppedInView);

protected:
    ~IViewTabsArea() = default;
};

struct IViewTabsArea1 : IViewTabsArea {
    QVL_INTERFACE_ID("com.velquor.vk.IViewTabsArea/1.1")
    virtual int RemoveAllTabs() = 0;
    virtual int Reserved1() = 0;
    VK_EVENT_OPERATION(TabTitleChanged);
    VK_EVENT_OPERATION(TabColorChanged);

protected:
    ~IViewTabsArea1() = default;
};

struct IViewTabsArea2 : IViewTabsArea1 {
    QVL_INTERFACE_ID("com.velquor.vk.IViewTabsArea/1.2")
    VK_EVENT_OPERATION(ViewLayerSelected);
    virtual int AddEmptyTab() = 0;
    virtual int FindData(IData* data, bool* found, IViewTab** tab, IDataView** view, IDataViewLayer** layer) = 0;

protected:
    ~IViewTabsArea2() = default;
};

struct IViewTabsArea3 : IViewTabsArea2 {
    QVL_INTERFACE_ID("com.velquor.vk.IViewTabsArea/1.3")
    virtual int Reserved3() = 0;
    VK_EVENT_OPERATION(ViewPreCopying);
    VK_EVENT_OPERATION(ViewCopied);
    VK_EVENT_OPERATION(ViewMoved);
    VK_EVENT_OPERATION(ViewPreMoving);
    VK_EVENT_OPERATION(ViewSwapped);
    VK_EVENT_OPERATION(ViewPreSwapping);

protected:
    ~IViewTabsArea3() = default;
};

struct IViewTabsArea4 : IViewTabsArea3 {
    QVL_INTERFACE_ID("com.velquor.vk.IViewTabsArea/1.4")
    virtual int LoadFiles(qvl::ICollection* paths) = 0;
    virtual int Reserved4() = 0;

protected:
    ~IViewTabsArea4() = default;
};

struct IViewTabsArea5 : IViewTabsArea4 {
    QVL_INTERFACE_ID("com.velquor.vk.IViewTabsArea/1.5")
    virtual int DropData(IDragDropData* data) = 0;
    virtual int LoadFilesToView(qvl::ICollection* paths, qvl::IObject* target) = 0;

protected:
    ~IViewTabsArea5() = default;
};

struct IViewTabsArea6 : IViewTabsArea5 {
    QVL_INTERFACE_ID("com.velquor.vk.IViewTabsArea/1.6")
    virtual int SetDropEnabled(bool enabled) = 0;
    virtual int IsDropEnabled(bool* out) = 0;
    VK_EVENT_OPERATION(DropEnabledChanged);
    virtual int ShowTabBar(bool visible) = 0;
    virtual int IsTabBarVisible(bool* out) = 0;
    VK_EVENT_OPERATION(TabBarVisibilityChanged);

protected:
    ~IViewTabsArea6() = default;
};

struct IViewTabsArea7 : IViewTabsArea6 {
    QVL_INTERFACE_ID("com.velquor.vk.IViewTabsArea/1.7")
    VK_EVENT_OPERATION(ViewLayerAdded);
    VK_EVENT_OPERATION(ViewLayerDeleted);
    VK_EVENT_OPERATION(ViewLayerMoved);

protected:
    ~IViewTabsArea7() = default;
};

struct IViewTabsArea8 : IViewTabsArea7 {
    QVL_INTERFACE_ID("com.velquor.vk.IViewTabsArea/1.8")
    VK_EVENT_OPERATION(ViewLayersSelected);

protected:
    ~IViewTabsArea8() = default;
};

struct IViewTabsArea9 : IViewTabsArea8 {
    QVL_INTERFACE_ID("com.velquor.vk.IViewTabsArea/1.9")
    VK_EVENT_OPERATION(TabIconTypeChanged);

protected:
    ~IViewTabsArea9() = default;
};

}  // namespace vk
