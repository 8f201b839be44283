// A plug-in's view of the application, made of real shell parts: the real
// tab area with test views in its tabs, a main window whose menu bar holds
// "&File", "&View" (named "menuView") and "&Help", and a host that hands
// both to the plug-in as its "Application" import.
#pragma once

#include "TabsWiring.h"

#include "tabs/ViewTabsArea.h"

#include <ProxyDouble.h>

#include <vk/client/IAccordion.h>

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <memory>

namespace toolstest {

using tabstest::CTestView;

// The application host as a GUI plug-in meets it.
class CPlugInHost : public shelltest::CHostDouble {
public:
    int GetMainWindow(QMainWindow** out) override
    {
        if (out == nullptr)
            return qvl::STATUS_NULL_POINTER;
        *out = window;
        return window != nullptr ? 0 : -1;
    }
    int GetAccordion(const char* dockTabId, vk::IAccordion** out) override
    {
        return accordion ? accordion(dockTabId, out) : -2;
    }
    QMainWindow* window = nullptr;
    std::function<int(const char*, vk::IAccordion**)> accordion;
};

// Delivers the notifications posted to this thread and runs Qt's events.
inline void Pump()
{
    for (int round = 0; round < 3; ++round) {
        qvl::PumpNotificationMessages();
        QCoreApplication::processEvents();
    }
}

struct ToolsWiring {
    tabstest::TabsWiring tabs;
    qvl::Ref<CViewTabsArea> area{new CViewTabsArea};
    std::unique_ptr<QMainWindow> window{new QMainWindow};
    QMenu* viewMenu = nullptr;
    qvl::Ref<CPlugInHost> host{new CPlugInHost};
    std::vector<qvl::Ref<CTestView>> firstViews;

    ToolsWiring()
    {
        window->menuBar()->addMenu("&File");
        viewMenu = window->menuBar()->addMenu("&View");
        viewMenu->setObjectName("menuView");
        window->menuBar()->addMenu("&Help");
        host->window = window.get();
        CViewTabsArea* self = area.Get();
        host->viewTabsArea = [self](vk::IViewTabsArea** out) {
            *out = qvl::Ref<vk::IViewTabsArea>(static_cast<vk::IViewTabsArea8*>(self)).Detach();
            return 0;
        };
    }
    ~ToolsWiring() { area->RemoveAllTabs(); }
    ToolsWiring(const ToolsWiring&) = delete;
    ToolsWiring& operator=(const ToolsWiring&) = delete;

    qvl::IObject* Application() { return static_cast<vk::IApplication8*>(host.Get()); }

    // A new tab, which the area activates, with `views` views laid out.
    qvl::Ref<vk::IViewTab7> AddTab(int views = 1)
    {
        firstViews.emplace_back(new CTestView);
        EXPECT_EQ(area->AddTab(firstViews.back()->View()), 0);
        qvl::Ref<vk::IViewTab> tab;
        area->GetTab(area->GetTabsCount() - 1, tab.OutParam());
        qvl::Ref<vk::IViewTab7> tab7 = qvl::QueryRef<vk::IViewTab7>(tab.Get());
        if (views > 1) {
            EXPECT_EQ(tab7->SetViewLayoutType(views), 0);
        }
        return tab7;
    }
    qvl::Ref<vk::IViewTab7> ActiveTab()
    {
        qvl::Ref<vk::IViewTab> tab;
        area->GetActiveTab(tab.OutParam());
        return qvl::QueryRef<vk::IViewTab7>(tab.Get());
    }
    // The view at the index of the tab, as the data view it is.
    static qvl::Ref<vk::IDataView10> View(vk::IViewTab* tab, int index)
    {
        qvl::Ref<qvl::IObject> view;
        tab->GetView(index, view.OutParam());
        return qvl::QueryRef<vk::IDataView10>(view.Get());
    }
    static QWidget* TabWidget(vk::IViewTab* tab)
    {
        QWidget* widget = nullptr;
        tab->GetWidget(&widget);
        return widget;
    }
};

}  // namespace toolstest
