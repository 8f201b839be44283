// The measuring grid plug-in: keeps one grid overlay on the view whose single
// selected layer knows its scale, offers "Show &Grid" and "&Next Grid Info"
// in the View menu while it does, and keeps the grid's state in the settings.
#pragma once

#include "LatticeOverlayOverlay.h"

#include <QAction>
#include <QObject>
#include <QPointer>

#include <config/IConfig.h>
#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Singleton.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/IApplication.h>
#include <vk/client/IDataView.h>
#include <vk/client/IPlugin.h>

class LatticeOverlayPlugin : public QObject,
                             public vk::client::IGUIPlugin,
                             public qvl::IImportsContainer,
                             public qvl::Singleton<LatticeOverlayPlugin, vk::client::IGUIPlugin>,
                             public qvl::ImportsContainerImpl<LatticeOverlayPlugin>,
                             public qvl::ObjectImpl {
    Q_OBJECT
public:
    QVL_IMPLEMENT_OBJECT(LatticeOverlayPlugin)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(LatticeOverlayPlugin)
    int QueryInterface(const char* id, void** out) override;

    int Initialize() override;
    int Uninitialize() override;

    // "ShowGrid" after the grid was switched, "NextGridInfo" after a step of
    // its display level, both keyed by the GUI plug-in interface and sent by
    // its face.
    virtual void ShowGridEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect);
    virtual void FireShowGrid(qvl::IObject* argument);
    virtual void NextGridInfoEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect);
    virtual void FireNextGridInfo(qvl::IObject* argument);

    LatticeOverlayOverlay* Overlay() const { return m_overlay.Get(); }
    vk::IDataView2* View() const { return m_view.Get(); }
    QAction* ShowGridAction() const { return m_showGridAction; }
    QAction* NextGridInfoAction() const { return m_nextGridInfoAction; }
    bool IsGridEnabled() const { return m_bEnabled; }

protected slots:
    void onShowGrid(bool bEnabled);
    void onNextGridInfo();

private:
    static qvl::Ref<vk::IApplication> Application() { return GetImport<vk::IApplication>("Application"); }
    static qvl::Ref<config::IConfig1> Settings();

    void OnViewLayerSelected(qvl::NotifyData& data);
    void AttachOverlay(vk::IDataView2* view, vk::IMeasuredDataViewLayer* layer);
    void DetachOverlay();
    void CreateMenuActions();
    void RemoveMenuActions();
    void Follow(const char* event, qvl::INotifiable3* receiver, uintptr_t cookie, bool connect);

    qvl::NotifyRef<vk::IViewTabsArea2> m_tabsArea;
    qvl::Ref<LatticeOverlayOverlay> m_overlay;
    qvl::Ref<vk::IDataView2> m_view;
    QPointer<QAction> m_showGridAction;
    QPointer<QAction> m_nextGridInfoAction;
    // The separator after the two entries goes with them, so that the View
    // menu does not gather one more at every selection.
    QPointer<QAction> m_separator;
    bool m_bEnabled = false;
};
