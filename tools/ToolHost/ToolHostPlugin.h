// The instruments server: lists every instrument in an "Instruments" tool bar
// of the active tab and an "&Instruments" menu, keeps at most one of them
// active, and lies as an overlay on the views to hand the active instrument
// their drawing and input and to set their cursors.
#pragma once

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Singleton.h>
#include <vk/IGUIInstrument.h>
#include <vk/IGUIToolHost.h>
#include <vk/IStorageHosts.h>
#include <vk/IViewTab.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/IApplication.h>
#include <vk/client/IDataView.h>
#include <vk/client/IOverlay.h>
#include <vk/client/IPlugin.h>
#include <vk/client/IToolbar.h>

#include <memory>
#include <vector>

class QCursor;
class QWidget;

// The instrument draws under the overlays of higher order and sees each input
// before them.
constexpr int kToolHostOverlayOrder = -100;
// The server's check lines name its source as they always have.
constexpr const char* kToolHostSource = "Src/CToolHostPlugin";

class CToolHostPlugin : public vk::client::IGUIPlugin,
                        public vk::IOverlay3,
                        public vk::IGUIToolHost1,
                        public qvl::IImportsContainer,
                        public qvl::Singleton<CToolHostPlugin, vk::client::IGUIPlugin>,
                        public qvl::ImportsContainerImpl<CToolHostPlugin>,
                        public qvl::ObjectImpl {
public:
    CToolHostPlugin();
    ~CToolHostPlugin();

    QVL_IMPLEMENT_OBJECT(CToolHostPlugin)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CToolHostPlugin)
    int QueryInterface(const char* id, void** out) override;

    // IGUIPlugin
    int Initialize() override;
    int Uninitialize() override;
    // "ActiveInstrumentChanged" of the tool host and "Updated" of the overlay.
    virtual void RaiseActiveInstrumentChanged(qvl::IObject* argument);
    virtual void RaiseUpdated(qvl::IObject* argument);

    // IOverlay3: the active instrument's share of the views it serves.
    int Draw(stereoout::IBasic2DRenderer* renderer, vk::IContext* context) override;
    int OnMouseEvent(vk::IMouseEvent* event, vk::IContext* context) override;
    int OnMouseWheel(int deltaX, int delta, vk::IContext* context) override;
    QVL_IMPLEMENT_EVENT(vk::IOverlay, Updated, "Updated")
    int OnMouseWheelEvent(vk::IMouseWheelEvent* event, vk::IContext* context) override;
    int OnKeyEvent(vk::IKeyEvent* event, vk::IContext* context) override;
    int RenderToImage(vk::IContext* context, qvl::IImage** out, vk::RectF* rect) override;

    // IGUIToolHost1
    int SetActiveInstrument(vk::IGUIInstrument* instrument) override;
    int AddInstrument(vk::IGUIInstrument* instrument) override;
    int RemoveInstrument(vk::IGUIInstrument* instrument) override;
    QVL_IMPLEMENT_EVENT(vk::IGUIToolHost, ActiveInstrumentChangedEvent, "ActiveInstrumentChanged")
    int GetActiveInstrument(vk::IGUIInstrument** out) override;

    // What the tests look at: the menu-bar entry, the buttons in list order,
    // the tool bar in the active tab and the connections kept to that tab.
    QAction* MenuAction() const { return m_menuAction; }
    std::vector<QAction*> Buttons() const;
    QWidget* ToolBarWidget() const;
    size_t CurrentTabConnectionCount() const { return m_currentTab.GetConnectionCount(); }
    qvl::Ref<vk::IViewTab7> CurrentTab() const { return m_currentTab.Lock(); }
    vk::IOverlay* AsOverlay() { return static_cast<vk::IOverlay3*>(this); }

    void OnTabActivated(qvl::NotifyData& data);

private:
    struct InstrumentData {
        qvl::NotifyRef<vk::IGUIInstrument> instrument;
        qvl::NotifyRef<vk::IGUIInstrument1> finishSource;
        QPointer<QAction> button;
        QPointer<QMenu> submenu;
    };
    using Entry = std::shared_ptr<InstrumentData>;

    static qvl::Ref<vk::IApplication> Application() { return GetImport<vk::IApplication>("Application"); }
    QMainWindow* MainWindow();

    int UpdateToolBar();
    int UpdateMenu();
    int ActivateExclusiveInstrument(vk::IData* data);
    void SetMenuActiveState(bool active);
    void SyncActiveState();
    Entry FindEntry(vk::IGUIInstrument* instrument) const;
    bool IsActive(vk::IGUIInstrument* instrument) const;
    void ShowMenuActionIfAnyVisible();
    void InstallOverlay(vk::IViewTab7* tab);

    // Cursors.
    bool ActiveViewScope();
    const QCursor* ActiveDefaultCursor();
    bool AcceptsView(qvl::IObject* view);
    void UpdateCursorsOfActiveTab();
    int SetCursorOnAllViews(const QCursor* cursor);
    // The default cursor on every view, then the given one where the active
    // instrument works.
    void ApplyCursor(vk::IViewTab* tab, const QCursor* cursor);
    static void SetViewCursor(qvl::IObject* view, const QCursor* cursor);
    qvl::Ref<qvl::IObject> ViewOfEvent(vk::IAppEvent* event);
    qvl::Ref<qvl::IObject> ViewOfContext(vk::IContext* context);

    void OnNewDataSelected(qvl::NotifyData& data);
    void OnViewActivated(qvl::NotifyData& data);
    void OnViewAdded(qvl::NotifyData& data);
    void OnViewLockModeChanged(qvl::NotifyData& data);
    void OnInstrumentActiveStateChanged(qvl::NotifyData& data);
    void OnInstrumentFinishRequested(qvl::NotifyData& data);
    void OnInstrumentUpdated(qvl::NotifyData& data);
    void OnInstrumentCursorChanged(qvl::NotifyData& data);
    void OnInstrumentToggled(QAction* action);

    qvl::NotifyRef<vk::IViewTabsArea2> m_tabsArea;
    qvl::NotifyRef<vk::IStorageHosts> m_storageHosts;
    qvl::WeakRef<vk::IDataView8> m_activeView;
    qvl::Ref<vk::IToolbar> m_toolBar;
    qvl::NotifyRef<vk::IGUIInstrument> m_activeInstrument;
    qvl::NotifyRef<vk::IGUIInstrument2> m_cursorSource;
    std::vector<Entry> m_instruments;
    bool m_busy = false;
    qvl::NotifyWeakRef<vk::IViewTab7> m_currentTab;
    QPointer<QAction> m_menuAction;
    qvl::Ref<vk::IToolbar> m_instrumentToolBar;
    // Keeps the Qt connections of the buttons and the menu.
    std::unique_ptr<QObject> m_qtContext;
};
