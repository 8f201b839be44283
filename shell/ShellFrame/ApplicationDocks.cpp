// Dock tabs, their accordions, panel visibility, the docks, the previews
// dock and the main tool bar of the application host.
#include "Application.h"

#include "AccordionWrapper.h"
#include "MainFrame.h"
#include "VkAccordion.h"
#include "core/ShellImports.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolBar>

#include <cmath>

namespace {
const char* const kSource = "CApplication";

struct DockDescription {
    const char* name;
    const char* title;
    Qt::DockWidgetArea area;
    const char* shortcut;
};
// Indexed by the side of a dock tab, 0 for the right dock and 1 for the left, so the order of the
// rows matters.
const DockDescription kDocks[] = {
    {vk::kRightDockName, "Right Panel", Qt::RightDockWidgetArea, "Shift+F6"},
    {vk::kLeftDockName, "Left Panel", Qt::LeftDockWidgetArea, "Shift+F5"},
};

// Docks are known by object name alone: the functions that create one set the name, and later
// calls find the dock by it instead of making a second.
QDockWidget* FindDock(QMainWindow* window, const char* name)
{
    return window->findChild<QDockWidget*>(QString::fromUtf8(name));
}

QMenu* FindViewMenu(QMainWindow* window)
{
    QMenuBar* bar = window->menuBar();
    return bar != nullptr ? bar->findChild<QMenu*>("menuView") : nullptr;
}

void AddToViewMenu(QMenu* menu, QDockWidget* dock, const char* shortcut)
{
    menu->addSeparator();
    menu->addAction(dock->toggleViewAction());
    dock->toggleViewAction()->setShortcut(QKeySequence(QString::fromUtf8(shortcut)));
    menu->addSeparator();
}
}  // namespace

// Only records the tab; GetAccordion builds the accordion and its page on first request.
// Registering an id again overwrites its entry and drops the reference to its accordion. The side
// is not checked until GetDockTabWidget.
int CApplication::RegisterDockTab(int side, int order, const char* dockTabId, const char* title, const QIcon& icon)
{
    QVL_CHECK_PRECOND_AT(dockTabId != nullptr && title != nullptr, kSource, __LINE__);
    DockTab& tab = m_dockTabs[dockTabId];
    tab.side = side;
    tab.order = order;
    tab.title = title;
    tab.icon = icon;
    tab.accordion.Reset();
    return qvl::STATUS_OK;
}

int CApplication::AddDockTab(int side, const char* dockTabId, const char* title)
{
    return RegisterDockTab(side, 0, dockTabId, title, QIcon(":/VKServerMainFrame/Resources/panel_general.png"));
}

int CApplication::GetDockMinimumWidth()
{
    VKServerMainFrame* window = VKServerMainFrame::Instance();
    return DockMinimumWidth(window != nullptr ? window->fontMetrics().horizontalAdvance('0') : 0);
}

// Rounds to a whole number first, then widens by a fifth and truncates. A zero 6 pixels wide gives
// 280 and so 336; one of 12 pixels gives 491 and so 589, not 672. A width of 0 gives 0.
int CApplication::DockMinimumWidth(int zeroWidth)
{
    // Docks grow with the font, a little less than in proportion.
    const double x = 280.0 * std::pow(zeroWidth / 6.0, 0.81);
    return static_cast<int>(std::floor(x + 0.5) * 1.2);
}

// Creates the dock on the first request for its side. The tab widget stays owned by the dock, and
// the dock by the main window.
int CApplication::GetDockTabWidget(int side, QTabWidget** out)
{
    VKServerMainFrame* window = VKServerMainFrame::Instance();
    QVL_RETURN_FAIL_IF_NULL_AT(window, kSource, __LINE__);
    QVL_CHECK_PRECOND_AT(side == 0 || side == 1, kSource, __LINE__);
    const DockDescription& d = kDocks[side];
    if (QDockWidget* dock = FindDock(window, d.name)) {
        *out = qobject_cast<QTabWidget*>(dock->widget());
        return qvl::STATUS_OK;
    }
    auto* dock = new QDockWidget(window);
    dock->setObjectName(d.name);
    dock->setWindowTitle(d.title);
    // An empty widget in place of the title bar hides the caption and the close button. The window
    // title still names the dock's entry in the View menu.
    dock->setTitleBarWidget(new QWidget);
    dock->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    dock->setMinimumSize(GetDockMinimumWidth(), 100);
    // Qt enables the toggle action only for a closable dock, and the View menu, the shortcut and
    // SetDockVisible all work through that action. Without the movable and floatable flags the
    // dock stays where it is put.
    dock->setFeatures(QDockWidget::DockWidgetClosable);
    dock->setAllowedAreas(d.area);
    auto* tabs = new QTabWidget;
    dock->setWidget(tabs);
    window->addDockWidget(d.area, dock);
    QMenu* menu = FindViewMenu(window);
    QVL_RETURN_FAIL_IF_AT(menu == nullptr, kSource, __LINE__);
    AddToViewMenu(menu, dock, d.shortcut);
    *out = tabs;
    return qvl::STATUS_OK;
}

// Returns the accordion of a dock tab with a reference the caller must release, building it if the
// tab has none. An id that was never registered takes side, order, title and icon from the general
// right tab but gets a page and an entry of its own.
int CApplication::GetAccordion(const char* dockTabId, vk::IAccordion** out)
{
    QVL_CHECK_PRECOND_AT(dockTabId != nullptr, kSource, __LINE__);
    auto found = m_dockTabs.find(dockTabId);
    if (found != m_dockTabs.end() && found->second.accordion) {
        if (out == nullptr)
            return qvl::STATUS_NULL_POINTER;
        found->second.accordion->AddRef();
        *out = found->second.accordion.Get();
        return qvl::STATUS_OK;
    }
    // Work goes on in a copy, so a failure before the end leaves m_dockTabs as it was.
    DockTab tab;
    if (found != m_dockTabs.end()) {
        tab = found->second;
    } else {
        auto general = m_dockTabs.find(vk::kTabGeneralRight);
        QVL_RETURN_FAIL_IF_AT(general == m_dockTabs.end(), kSource, __LINE__);
        tab = general->second;
    }
    QTabWidget* tabs = nullptr;
    QVL_FORWARD_FAILURE_AT(GetDockTabWidget(tab.side, &tabs), kSource, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(tabs, kSource, __LINE__);
    // The tab id goes in as the accordion's name; OnAccordionEmpty uses the name to find the entry
    // again.
    auto* accordion = new CVkAccordion(shellcore::AppConfig().Get(), tabs, tab.order, QString::fromUtf8(dockTabId));
    QObject::connect(
        accordion, &CVkAccordion::empty, accordion, [](CVkAccordion* a) { GetInstanceRef()->OnAccordionEmpty(a); },
        Qt::DirectConnection);
    accordion->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tabs->setIconSize(QSize(24, 24));
    int index = 0;
    // Pages stand in ascending order, and a new one goes after those of equal order: with pages at
    // -5, -3 and 0, another -3 lands at index 2. Pages that are not accordions are passed over.
    for (; index < tabs->count(); ++index) {
        auto* page = qobject_cast<CVkAccordion*>(tabs->widget(index));
        if (page != nullptr && page->GetOrder() > tab.order)
            break;
    }
    tabs->insertTab(index, accordion, tab.icon, QString::fromStdString(tab.title));
    // Inserting at or before the current page moves that page one to the right, so this selects a
    // new page placed to its left. A page placed to its right leaves the selection alone.
    if (index < tabs->currentIndex() || tabs->count() == 1)
        tabs->setCurrentIndex(index);
    tab.accordion = new CAccordionWrapper(accordion);
    m_dockTabs[dockTabId] = tab;
    if (out != nullptr) {
        // One reference for the caller, besides the one the map entry keeps.
        tab.accordion->AddRef();
        *out = tab.accordion.Get();
    }
    return qvl::STATUS_OK;
}

// Takes the page of an emptied accordion out of its dock. Called directly from the accordion's own
// signal, so the object must survive until this returns.
void CApplication::OnAccordionEmpty(CVkAccordion* accordion)
{
    if (accordion == nullptr)
        return;
    QVL_LOG_TRACE(CApplication) << "on empty CVkAccordion";
    // QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the grandparent
    // of the accordion.
    QWidget* parent = accordion->parentWidget();
    auto* tabs = qobject_cast<QTabWidget*>(parent != nullptr ? parent->parentWidget() : nullptr);
    if (tabs == nullptr)
        return;
    const int index = tabs->indexOf(accordion);
    // removeTab only takes the page out; it does not delete the widget.
    tabs->removeTab(index);
    QVL_LOG_TRACE(CApplication) << "iIndex = " << index;
    // Dropping the wrapper deletes the accordion; not while it is still
    // signalling.
    qvl::Ref<CAccordionWrapper> wrapper = m_dockTabs[accordion->GetName().toStdString()].accordion;
    // The entry itself stays, so the next GetAccordion for this id rebuilds the page with the same
    // side, order, title and icon.
    m_dockTabs[accordion->GetName().toStdString()].accordion.Reset();
    accordion->setParent(nullptr);
    accordion->hide();
    if (wrapper) {
        // Detach hands the reference to the queued call, which releases it from the event loop
        // once the signal has returned.
        vk::IAccordion1* raw = wrapper.Detach();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [raw] { raw->Release(); }, Qt::QueuedConnection);
    }
}

// The widget comes without a reference: both local ones end here, and the wrapper in m_dockTabs
// keeps the accordion. Do not hold the pointer past the point where the accordion runs empty.
int CApplication::GetGeneralRightAccordion(QWidget** out)
{
    qvl::Ref<vk::IAccordion> accordion;
    QVL_FORWARD_FAILURE_AT(GetAccordion(vk::kTabGeneralRight, accordion.OutParam()), kSource, __LINE__);
    qvl::Ref<CAccordionWrapper> wrapper = qvl::QueryRef<CAccordionWrapper>(accordion.Get());
    QVL_RETURN_FAIL_IF_NULL_AT(wrapper, kSource, __LINE__);
    QVL_CHECK_PRECOND_AT(out != nullptr, kSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(wrapper->GetAccordionWidget(out), kSource, __LINE__);
    return qvl::STATUS_OK;
}

// The general left tab has to be registered first; otherwise GetAccordion falls back on the
// general right tab's description and the page appears in the right dock.
int CApplication::GetGeneralLeftAccordion(QWidget** out)
{
    qvl::Ref<vk::IAccordion> accordion;
    QVL_FORWARD_FAILURE_AT(GetAccordion(vk::kTabGeneralLeft, accordion.OutParam()), kSource, __LINE__);
    qvl::Ref<CAccordionWrapper> wrapper = qvl::QueryRef<CAccordionWrapper>(accordion.Get());
    QVL_RETURN_FAIL_IF_NULL_AT(wrapper, kSource, __LINE__);
    QVL_CHECK_PRECOND_AT(out != nullptr, kSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(wrapper->GetAccordionWidget(out), kSource, __LINE__);
    return qvl::STATUS_OK;
}

// The choice is stored even when no accordion accepts it, so IsPanelVisible answers for panels
// that do not exist yet. The search ends at the first accordion that reports success.
int CApplication::SetPanelVisible(const char* panelId, bool visible)
{
    QVL_CHECK_PRECOND_AT(panelId != nullptr, kSource, __LINE__);
    m_panelVisibility[panelId] = visible;
    for (auto& entry : m_dockTabs) {
        if (entry.second.accordion && entry.second.accordion->SetPanelVisibilityInAccordion(panelId, visible) >= 0)
            break;
    }
    return qvl::STATUS_OK;
}

// A panel nobody has set counts as visible.
int CApplication::IsPanelVisible(const char* panelId, bool* out)
{
    QVL_CHECK_PRECOND_AT(panelId != nullptr && out != nullptr, kSource, __LINE__);
    auto found = m_panelVisibility.find(panelId);
    *out = found == m_panelVisibility.end() || found->second;
    return qvl::STATUS_OK;
}

int CApplication::SetDockVisible(const char* dockName, bool visible)
{
    VKServerMainFrame* window = VKServerMainFrame::Instance();
    QVL_RETURN_FAIL_IF_NULL_AT(window, kSource, __LINE__);
    QDockWidget* dock = dockName != nullptr ? FindDock(window, dockName) : nullptr;
    if (dock == nullptr)
        return qvl::STATUS_FAIL;
    // trigger() flips the state, so it may run only when the state differs from the one asked for.
    if (dock->toggleViewAction()->isChecked() != visible)
        dock->toggleViewAction()->trigger();
    return qvl::STATUS_OK;
}

int CApplication::IsDockVisible(const char* dockName, bool* out)
{
    QVL_CHECK_PRECOND_AT(dockName != nullptr && out != nullptr, kSource, __LINE__);
    VKServerMainFrame* window = VKServerMainFrame::Instance();
    QVL_RETURN_FAIL_IF_NULL_AT(window, kSource, __LINE__);
    QDockWidget* dock = FindDock(window, dockName);
    if (dock == nullptr)
        return qvl::STATUS_FAIL;
    *out = dock->toggleViewAction()->isChecked();
    return qvl::STATUS_OK;
}

int CApplication::SetMenuBarVisible(bool visible)
{
    VKServerMainFrame* window = VKServerMainFrame::Instance();
    QVL_RETURN_FAIL_IF_NULL_AT(window, kSource, __LINE__);
    QMenuBar* bar = window->menuBar();
    QVL_RETURN_EPOINTER_IF_NULL_AT(bar, kSource, __LINE__);
    bar->setVisible(visible);
    return qvl::STATUS_OK;
}

// Qt reports a child of a hidden window as not visible, so this is false until the main window is
// shown, whatever SetMenuBarVisible was given.
int CApplication::IsMenuBarVisible(bool* out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kSource, __LINE__);
    VKServerMainFrame* window = VKServerMainFrame::Instance();
    QVL_RETURN_FAIL_IF_NULL_AT(window, kSource, __LINE__);
    QMenuBar* bar = window->menuBar();
    QVL_RETURN_EPOINTER_IF_NULL_AT(bar, kSource, __LINE__);
    *out = bar->isVisible();
    return qvl::STATUS_OK;
}

int CApplication::GetPreviewsDock(QDockWidget** out)
{
    VKServerMainFrame* window = VKServerMainFrame::Instance();
    QVL_RETURN_FAIL_IF_NULL_AT(window, kSource, __LINE__);
    QVL_CHECK_PRECOND_AT(out != nullptr, kSource, __LINE__);
    if (QDockWidget* dock = FindDock(window, "previewsDockWidget")) {
        *out = dock;
        return qvl::STATUS_OK;
    }
    auto* dock = new QDockWidget(window);
    dock->setObjectName("previewsDockWidget");
    dock->setWindowTitle("Previews");
    dock->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Equal minimum and maximum heights fix the dock at 170 pixels; only its width can change,
    // from 100 to 2000.
    dock->setMinimumSize(100, 170);
    dock->setMaximumSize(2000, 170);
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    dock->setAllowedAreas(Qt::BottomDockWidgetArea);
    // Starts hidden, until the View menu, its shortcut or SetDockVisible shows it.
    dock->hide();
    window->addDockWidget(Qt::BottomDockWidgetArea, dock);
    QMenu* menu = FindViewMenu(window);
    QVL_RETURN_FAIL_IF_AT(menu == nullptr, kSource, __LINE__);
    AddToViewMenu(menu, dock, "Ctrl+F7");
    *out = dock;
    return qvl::STATUS_OK;
}

int CApplication::GetMainToolBar(QToolBar** out)
{
    VKServerMainFrame* window = VKServerMainFrame::Instance();
    QVL_RETURN_FAIL_IF_NULL_AT(window, kSource, __LINE__);
    QVL_CHECK_PRECOND_AT(out != nullptr, kSource, __LINE__);
    if (auto* bar = window->findChild<QToolBar*>("mainToolBar")) {
        *out = bar;
        return qvl::STATUS_OK;
    }
    QToolBar* bar = window->addToolBar("ToolBar");
    // The name is what the lookup above searches for, so later calls return this same bar.
    bar->setObjectName("mainToolBar");
    bar->setAllowedAreas(Qt::TopToolBarArea);
    bar->setFloatable(false);
    *out = bar;
    return qvl::STATUS_OK;
}
