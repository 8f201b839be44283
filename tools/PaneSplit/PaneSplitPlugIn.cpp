/*
 * Makes four exclusive layout entries once, shares them between the View menu and a tool bar, and
 * keeps them in step with the active tab. A tab activation drops the old bar, points m_tab at the
 * new tab, puts a fresh bar in it and then reads the layout and the role. A triggered entry goes
 * the other way: SetViewLayout writes the type to m_tab, and the tab's change notification leads
 * back to UpdateGUIByModel, which sets the check mark. Initialize has to run first, since it makes
 * both the entries and the connections.
 */
#include "PaneSplitPlugIn.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <vk/client/ApplicationParts.h>
#include <vk/client/IDataView.h>

namespace {

constexpr const char* kToolBarTitle = "Multi window";
constexpr const char* kToolBarId = "com.velquor.vk.client.toolbar.views/1.0";
constexpr int kLowerLeftArea = 0;
// The check lines name the plug-in's source as they always have.
constexpr const char* kFile = "Src/PaneSplitPlugIn";

struct LayoutEntry {
    const char* text;
    const char* icon;
    Qt::Key key;
};
// The position is the link to the layout: row i belongs to type i + 1 and to members[i] in
// CreateLayoutActions, so moving a row alone would give its text and key another layout.
const LayoutEntry kLayouts[4] = {
    {"One View", ":/MultiView/Resources/OneView.png", Qt::Key_F1},
    {"Two Views", ":/MultiView/Resources/TwoViews.png", Qt::Key_F2},
    {"Three Views", ":/MultiView/Resources/ThreeViews.png", Qt::Key_F3},
    {"Four Views", ":/MultiView/Resources/FourViews.png", Qt::Key_F4},
};

// The debug entries name the plug-in's source and lines as they always have.
qvl::internal::LogStream<CPaneSplitPlugIn> Log(const char* scope, int line)
{
    return qvl::internal::LogStream<CPaneSplitPlugIn>("Main", qvl::LOG_DEBUG, std::string(scope), kFile, line);
}

}  // namespace

int CPaneSplitPlugIn::QueryInterface(const char* id, void** out)
{
    // Both base ids are answered through the IGUIPlugin part, so a query for them gives the same
    // subobject as a query for the plug-in interface.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::client::IGUIPlugin>(vk::client::IGUIPlugin::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

QMainWindow* CPaneSplitPlugIn::MainWindow() { return vk::MainWindowOf(Application().Get()); }

int CPaneSplitPlugIn::Initialize()
{
    m_tabsArea = vk::TabsAreaOf<vk::IViewTabsArea>(Application().Get()).Get();
    // Without a tab area the connection reports itself and nothing follows.
    m_tabsArea.Connect(&vk::IViewTabsArea::TabActivated, this, &CPaneSplitPlugIn::OnTabActivated,
                       qvl::DELIVERY_OWNER_THREAD);

    // The entries outlive Uninitialize, so a later Initialize must skip this block or the View
    // menu would get a second set with the same shortcuts.
    if (!m_initialized) {
        int status = CreateLayoutActions();
        QVL_FORWARD_FAILURE_AT(status, kFile, 32);
        status = AddActionsToViewMenu();
        QVL_FORWARD_FAILURE_AT(status, kFile, 33);
        m_initialized = true;
    }

    // The cooperative plug-in is optional: without it every station may
    // change the layout.
    m_session = GetImport<coop::ISharedSession>("SharedSession").Get();
    if (m_session)
        m_session.Connect(&coop::ISharedSession::RoleChanged, this, &CPaneSplitPlugIn::OnRoleChanged,
                          qvl::DELIVERY_OWNER_THREAD);
    return qvl::STATUS_OK;
}

// Lets go of the tool bar, the tab and the session but keeps the entries; until another tab is
// activated, triggering one fails in SetViewLayout because m_tab is empty.
int CPaneSplitPlugIn::Uninitialize()
{
    m_toolBar = nullptr;
    m_tab = nullptr;
    m_session = nullptr;
    return qvl::STATUS_OK;
}

int CPaneSplitPlugIn::CreateLayoutActions()
{
    QMainWindow* window = MainWindow();
    QVL_RETURN_FAIL_IF_NULL_AT(window, kFile, 140);
    // The window owns the group and the group owns the entries, so they go with the window; the
    // QPointer members then turn null by themselves.
    m_actionGroup = new QActionGroup(window);
    m_actionGroup->setExclusive(true);
    QPointer<QAction>* members[4] = {&m_oneViewAction, &m_twoViewsAction, &m_threeViewsAction, &m_fourViewsAction};
    for (int i = 0; i < 4; ++i) {
        QAction* action = new QAction(QIcon(kLayouts[i].icon), kLayouts[i].text, m_actionGroup);
        action->setShortcut(QKeySequence(Qt::SHIFT | kLayouts[i].key));
        action->setShortcutContext(Qt::ApplicationShortcut);
        action->setCheckable(true);
        action->setIconVisibleInMenu(false);
        const int type = i + 1;
        // Listens to triggered, not toggled: setChecked emits only the latter, so moving the check
        // mark from UpdateGUIByModel does not write the layout back to the tab. Row 2, for
        // example, is "Three Views" on Shift+F3 and sets type 3.
        connect(
            action, &QAction::triggered, action, [this, type] { SetViewLayout(type); }, Qt::DirectConnection);
        *members[i] = action;
    }
    m_oneViewAction->setChecked(true);
    return qvl::STATUS_OK;
}

int CPaneSplitPlugIn::AddActionsToViewMenu()
{
    QMainWindow* window = MainWindow();
    QVL_RETURN_FAIL_IF_NULL_AT(window, kFile, 192);
    QMenuBar* bar = window->menuBar();
    QVL_RETURN_FAIL_IF_AT(bar == nullptr, kFile, 195);
    // The menu is found by its object name, so the main window must have built it before
    // Initialize runs; otherwise Initialize fails here.
    QMenu* viewMenu = bar->findChild<QMenu*>("menuView");
    QVL_RETURN_FAIL_IF_AT(viewMenu == nullptr, kFile, 199);
    viewMenu->addSeparator();
    if (m_actionGroup)
        viewMenu->addActions(m_actionGroup->actions());
    return qvl::STATUS_OK;
}

QAction* CPaneSplitPlugIn::LayoutAction(int type) const
{
    switch (type) {
    case 1:
        return m_oneViewAction;
    case 2:
        return m_twoViewsAction;
    case 3:
        return m_threeViewsAction;
    default:
        return m_fourViewsAction;
    }
}

QWidget* CPaneSplitPlugIn::ToolBarWidget() const
{
    QWidget* widget = nullptr;
    if (m_toolBar)
        m_toolBar->GetWidget(&widget);
    return widget;
}

void CPaneSplitPlugIn::OnTabActivated(qvl::NotifyData& data)
{
    // Dropped before the argument is looked at, so an announcement without a usable tab leaves no
    // tool bar. m_tab is kept in that case, which lets the same tab be recognised when it comes
    // back.
    m_toolBar = nullptr;
    qvl::Ref<vk::IViewTab4> tab = qvl::QueryRef<vk::IViewTab4>(data.argument);
    if (!tab)
        return;
    // The same tab announced again keeps its connections and gets one more.
    if (!qvl::SameObject(m_tab.Get(), tab.Get())) {
        m_tab.ReleaseConnections();
        m_tab = tab.Get();
    }
    m_tab.Connect(&vk::IViewTab4::ViewLayoutChanged, this, &CPaneSplitPlugIn::OnViewLayoutChanged);
    // The order matters: UpdateGUIByModel reads the tab stored in m_tab above, and
    // UpdateEnabledState changes nothing unless m_toolBar has been filled.
    CreateToolBar(tab.Get());
    UpdateGUIByModel();
    UpdateEnabledState();
}

int CPaneSplitPlugIn::CreateToolBar(vk::IViewTab4* tab)
{
    QVL_CHECK_PRECOND_AT(tab != nullptr, kFile, 211);
    qvl::Ref<vk::IViewTab2> placed = qvl::QueryRef<vk::IViewTab2>(tab);
    QVL_RETURN_EPOINTER_IF_NULL_AT(placed, kFile, 215);
    // The bar is new for each activation but shows the same QAction objects as the menu, so check
    // marks agree without extra work. Deleting a bar leaves the actions alone, as their group owns
    // them.
    QToolBar* toolBar = new QToolBar();
    for (int type = 1; type <= 4; ++type)
        if (QAction* action = LayoutAction(type))
            toolBar->addAction(action);
    toolBar->setIconSize(QSize(24, 24));
    toolBar->setContentsMargins(0, 0, 0, 0);
    m_toolBar = nullptr;
    const int status = placed->AddToolbar(kLowerLeftArea, kToolBarTitle, kToolBarId, 0, toolBar, m_toolBar.OutParam());
    if (status < 0)
        delete toolBar;  // the tab did not take it
    return status;
}

void CPaneSplitPlugIn::UpdateGUIByModel()
{
    qvl::Ref<vk::IViewTab4> tab = m_tab.Lock();
    if (!tab)
        return;
    int type = 0;
    tab->GetViewLayoutType(&type);
    Log("CPaneSplitPlugIn::UpdateGUIByModel", 104) << "UpdateGUIByModel: layoutType = " << type;
    // Types outside 1 to 3 fall to the last entry: 2 checks "Two Views", while 0 or 6 checks "Four
    // Views".
    if (QAction* action = LayoutAction(type >= 1 && type <= 3 ? type : 4))
        action->setChecked(true);
}

void CPaneSplitPlugIn::OnViewLayoutChanged(qvl::NotifyData&)
{
    Log("CPaneSplitPlugIn::OnViewLayoutChanged", 88) << "OnViewLayoutChanged";
    UpdateGUIByModel();
}

int CPaneSplitPlugIn::SetViewLayout(int type)
{
    // m_tab is weak, so Lock holds the tab for the length of the call and gives null when there is
    // none. Qt has already checked a triggered entry by then, even if this fails.
    qvl::Ref<vk::IViewTab4> tab = m_tab.Lock();
    QVL_RETURN_FAIL_IF_NULL_AT(tab, kFile, 271);
    int status = tab->SetViewLayoutType(type);
    QVL_FORWARD_FAILURE_AT(status, kFile, 273);
    // Has to follow the layout change, since that is what may have hidden the active view.
    status = EnsureActiveViewVisible();
    QVL_FORWARD_FAILURE_AT(status, kFile, 274);
    return qvl::STATUS_OK;
}

// Moves activation away from a view the new layout hides. With four views, view 2 active and a
// switch to "Two Views", the loop passes 3 as hidden and 2 as the active one, then activates 1. If
// no other view is visible, the active one stays and the result is still success.
int CPaneSplitPlugIn::EnsureActiveViewVisible()
{
    qvl::Ref<vk::IViewTab4> tab = m_tab.Lock();
    QVL_RETURN_FAIL_IF_NULL_AT(tab, kFile, 234);
    qvl::Ref<qvl::IObject> active;
    int status = tab->GetActiveView(active.OutParam());
    QVL_FORWARD_FAILURE_AT(status, kFile, 237);
    qvl::Ref<vk::IDataView> activeView = qvl::QueryRef<vk::IDataView>(active.Get());
    QVL_RETURN_FAIL_IF_NULL_AT(activeView, kFile, 238);
    QWidget* widget = nullptr;
    status = activeView->GetWidget(&widget);
    QVL_FORWARD_FAILURE_AT(status, kFile, 241);
    // QWidget::isVisible is also false while a parent is hidden, so in a tab that is not on screen
    // no candidate qualifies either and nothing changes.
    if (widget != nullptr && widget->isVisible())
        return qvl::STATUS_OK;
    // The visible view of the highest index takes over.
    for (int index = tab->GetViewsCount() - 1; index >= 0; --index) {
        qvl::Ref<qvl::IObject> candidate;
        if (tab->GetView(index, candidate.OutParam()) < 0 || !candidate ||
            qvl::SameObject(candidate.Get(), active.Get()))
            continue;
        qvl::Ref<vk::IDataView> view = qvl::QueryRef<vk::IDataView>(candidate.Get());
        if (!view)
            continue;
        QWidget* candidateWidget = nullptr;
        status = view->GetWidget(&candidateWidget);
        QVL_FORWARD_FAILURE_AT(status, kFile, 253);
        if (candidateWidget != nullptr && candidateWidget->isVisible()) {
            status = tab->ActivateView(candidate.Get());
            QVL_FORWARD_FAILURE_AT(status, kFile, 257);
            break;
        }
    }
    return qvl::STATUS_OK;
}

// Each early return leaves the bar as it was: without a session a new bar stays enabled, and a
// failed role query keeps the last state.
int CPaneSplitPlugIn::UpdateEnabledState()
{
    qvl::Ref<vk::IViewTab> active;
    if (!m_tabsArea || m_tabsArea->GetActiveTab(active.OutParam()) < 0 || !active)
        return qvl::STATUS_OK;
    if (!m_session)
        return qvl::STATUS_OK;
    int role = coop::ROLE_NONE;
    if (m_session->GetRoleOf(active.Get(), &role) < 0)
        return qvl::STATUS_OK;
    // Only the bar's widget is disabled, not the actions, so the menu entries and shortcuts keep
    // working in every role.
    if (m_actionGroup && m_toolBar)
        if (QWidget* widget = ToolBarWidget())
            widget->setEnabled(role == coop::ROLE_MASTER);
    return qvl::STATUS_OK;
}

void CPaneSplitPlugIn::OnRoleChanged(qvl::NotifyData& data)
{
    qvl::Ref<vk::IViewTab> tab = qvl::QueryRef<vk::IViewTab>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(tab, kFile, 284);
    qvl::Ref<vk::IViewTab> active;
    if (m_tabsArea)
        m_tabsArea->GetActiveTab(active.OutParam());
    // The bar shows the active tab's role only, so a role change in a background tab is ignored;
    // its role is read when it is activated.
    if (qvl::SameObject(tab.Get(), active.Get()))
        QVL_ASSERT_AND_RETURN_IF_FAILED_AT(UpdateEnabledState(), kFile, 291);
}
