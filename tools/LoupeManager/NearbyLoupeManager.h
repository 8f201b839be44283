// The magnifier manager that shows each magnifier in the neighbouring view
// of the active tab, sized as a fraction of that view, and moves the
// magnifiers along when the active tab or its layout changes.
#pragma once

#include "GenericLoupeManager.h"

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ConfigurableImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Singleton.h>
#include <vk/IViewTab.h>
#include <vk/IViewTabsArea.h>

class QWidget;

// The widget into which the magnifier of `view` goes: that of the view next
// to it in the tab's grid (itself in a one-column grid).
int FindNeighbourViewWidget(vk::IViewTab* tab, qvl::IObject* view, QWidget** out);

class CNearbyLoupeManager : public vk::ILoupeManager,
                            public qvl::IConfigurable,
                            public qvl::IImportsContainer,
                            public CGenericLoupeManager,
                            public qvl::ConfigurableImpl<CNearbyLoupeManager>,
                            public qvl::ImportsContainerImpl<CNearbyLoupeManager>,
                            public qvl::Singleton<CNearbyLoupeManager, vk::ILoupeManager>,
                            public qvl::ObjectImpl {
public:
    CNearbyLoupeManager();
    ~CNearbyLoupeManager() override;

    QVL_IMPLEMENT_OBJECT(CNearbyLoupeManager)
    QVL_IMPLEMENT_IMPORTS_STORAGE(CNearbyLoupeManager)
    LOUPE_MANAGER_OPERATIONS(CNearbyLoupeManager)

    int OnImportsLoaded() override;
    int OnShutdown() override { return RemoveAllMagnifiers(); }
    int OnConfigChanged(qvl::IConfig* config) override;

    int SetCurrentTab(vk::IViewTab* tab);
    void PlaceAllMagnifiers();
    vk::IViewTab5* CurrentTab() const { return m_currentTab.Get(); }

protected:
    int PlaceNewMagnifier(vk::IInternalMagnifierView* magnifier, qvl::IObject* view) override;

private:
    void OnTabActivated(qvl::NotifyData& data);
    void OnViewLayoutChanged(qvl::NotifyData& data);

    qvl::NotifyRef<vk::IViewTab5> m_currentTab;
    qvl::NotifyRef<vk::IViewTabsArea> m_tabsArea;
};
