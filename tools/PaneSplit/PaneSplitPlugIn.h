// The "Multi window" tool bar and the View-menu entries that switch the
// active tab between one and four views. With the cooperative plug-in, the
// tool bar is enabled only for the master of the tab's room.
#pragma once

#include <QAction>
#include <QActionGroup>
#include <QObject>
#include <QPointer>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Logger.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/ILogger.h>
#include <vk/IViewTab.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/IApplication.h>
#include <vk/client/IPlugin.h>
#include <vk/client/IToolbar.h>
#include <vk/coopplugin/ISharedSession.h>

class QMainWindow;

// The meta-object's cast answers its bases by the names it always gave them:
// the plug-in interface by its bare name, and the object part not at all.
using vk::client::IGUIPlugin;

class CPaneSplitPlugIn : public QObject,
                         public IGUIPlugin,
                         public qvl::IImportsContainer,
                         public qvl::Singleton<CPaneSplitPlugIn, IGUIPlugin>,
                         public qvl::ImportsContainerImpl<CPaneSplitPlugIn>
#ifndef Q_MOC_RUN
    ,
                         public qvl::ObjectImpl
#endif
{
    Q_OBJECT
public:
    QVL_IMPLEMENT_OBJECT(CPaneSplitPlugIn)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CPaneSplitPlugIn)
    QVL_CLASS_ID("com.velquor.vk.PaneSplitPlugIn/1.0")
    static qvl::Ref<qvl::ILogger> Logger() { return GetImport<qvl::ILogger>("Logger"); }
    int QueryInterface(const char* id, void** out) override;

    int Initialize() override;
    int Uninitialize() override;

    // The entry that sets the layout type (1 to 4); null once it is gone.
    QAction* LayoutAction(int type) const;
    // The tool bar in the held tab, or null.
    QWidget* ToolBarWidget() const;

    // Sets the held tab's layout type, as the entries do.
    int SetViewLayout(int type);

private:
    static qvl::Ref<vk::IApplication> Application() { return GetImport<vk::IApplication>("Application"); }

    int CreateLayoutActions();
    int AddActionsToViewMenu();
    int CreateToolBar(vk::IViewTab4* tab);
    void UpdateGUIByModel();
    int UpdateEnabledState();
    int EnsureActiveViewVisible();
    QMainWindow* MainWindow();

    void OnTabActivated(qvl::NotifyData& data);
    void OnViewLayoutChanged(qvl::NotifyData& data);
    void OnRoleChanged(qvl::NotifyData& data);

    bool m_initialized = false;
    QPointer<QActionGroup> m_actionGroup;
    QPointer<QAction> m_oneViewAction;
    QPointer<QAction> m_twoViewsAction;
    QPointer<QAction> m_threeViewsAction;
    QPointer<QAction> m_fourViewsAction;
    qvl::Ref<vk::IToolbar> m_toolBar;
    qvl::NotifyRef<vk::IViewTabsArea> m_tabsArea;
    qvl::NotifyWeakRef<vk::IViewTab4> m_tab;
    qvl::NotifyRef<coop::ISharedSession> m_session;
};
