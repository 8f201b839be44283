// The magnifier toggle: a checkable "Magnifier View" button (key M) in the
// active tab that shows and hides the magnifier of the active view, hides
// the other magnifiers of the tab, lets the magnified point follow the mouse
// over the active view and draws a cross-hair at the magnifier's centre.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Singleton.h>
#include <vk/IViewTab.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/IApplication.h>
#include <vk/client/ILoupeManager.h>
#include <vk/client/IOverlay.h>
#include <vk/client/IPlugin.h>
#include <vk/client/IToolbar.h>

class CLoupePanelPlugin : public vk::client::IGUIPlugin,
                          public qvl::IImportsContainer,
                          public vk::IOverlay,
                          public qvl::Singleton<CLoupePanelPlugin, vk::client::IGUIPlugin>,
                          public qvl::ImportsContainerImpl<CLoupePanelPlugin>,
                          public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CLoupePanelPlugin)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CLoupePanelPlugin)
    int QueryInterface(const char* id, void** out) override;

    int Initialize() override;
    int Uninitialize() override;
    // Raises the overlay's "Updated"; the toggle itself never needs to.
    virtual void FireUpdated(qvl::IObject* argument);

    // vk::IOverlay, on the active view only.
    int Draw(stereoout::IBasic2DRenderer* renderer, vk::IContext* context) override;
    int OnMouseEvent(vk::IMouseEvent* event, vk::IContext* context) override;
    int OnMouseWheel(int deltaX, int delta, vk::IContext* context) override;
    QVL_IMPLEMENT_EVENT(vk::IOverlay, Updated, "Updated")

    // The action of the button and of the key M.
    int SetMagnifierVisible(bool visible);
    bool MagnifierVisibleState() const { return m_bMagnifierVisible; }
    vk::IMagnifierView* CurrentMagnifier() const { return m_magnifier.Get(); }
    vk::IToolbar* Toolbar() const { return m_toolbar.Get(); }

private:
    static qvl::Ref<vk::ILoupeManager> Manager() { return GetImport<vk::ILoupeManager>("LoupeManager"); }

    void HandleTabActivated(qvl::NotifyData& data);
    void HandleTabRemoved(qvl::NotifyData& data);
    void HandleViewActivated(qvl::NotifyData& data);
    void HandleViewDeactivated(qvl::NotifyData& data);
    void OnVisibilityChanged(qvl::NotifyData& data);
    int GetTabMagnifierVisibility(vk::IViewTab* tab, bool* visible);
    int AddToolButton(vk::IViewTab* tab);
    int UpdateTabMagnifiers(vk::IViewTab* tab, qvl::IObject* activeView);
    int AttachMagnifier(qvl::IObject* view);
    void UpdateButtonState();

    bool m_bMagnifierVisible = false;
    qvl::NotifyRef<vk::IViewTabsArea2> m_tabsArea;
    qvl::NotifyRef<vk::IMagnifierView> m_magnifier;
    qvl::Ref<vk::IToolbar> m_toolbar;
    // The tab whose magnifiers the on/off state was read from.
    qvl::WeakRef<vk::IViewTab> m_stateTab;
};
