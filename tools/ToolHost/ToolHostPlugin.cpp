#include "ToolHostPlugin.h"

#include <QCursor>
#include <QIcon>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>

#include <vk/IData.h>
#include <vk/client/ApplicationParts.h>

#include <algorithm>

namespace {

constexpr const char* kToolBarTitle = "Instruments";
constexpr const char* kToolBarId = "com.velquor.toolbar.instruments/1.0";
constexpr int kUpperLeftArea = 2;
constexpr int kToolBarWeight = -100;
// The active instrument's own tool bar stands on the inner side of the list.
constexpr int kInstrumentToolBarWeight = -90;

QString MenuText(const QAction* action)
{
    QString text = action->text();
    text.remove('&');
    return text;
}

}  // namespace

CToolHostPlugin::CToolHostPlugin() = default;

CToolHostPlugin::~CToolHostPlugin()
{
    m_instrumentToolBar = nullptr;
    m_currentTab = nullptr;
    m_instruments.clear();
    m_cursorSource = nullptr;
    m_activeInstrument = nullptr;
    m_toolBar = nullptr;
}

int CToolHostPlugin::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::client::IGUIPlugin>(vk::client::IGUIPlugin::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<vk::IOverlay3>(vk::IOverlay3::IID(), this),
                                qvl::QueryPart<vk::IOverlay3>(vk::IOverlay2::IID(), this),
                                qvl::QueryPart<vk::IOverlay3>(vk::IOverlay1::IID(), this),
                                qvl::QueryPart<vk::IOverlay3>(vk::IOverlay::IID(), this),
                                qvl::QueryPart<vk::IGUIToolHost1>(vk::IGUIToolHost1::IID(), this),
                                qvl::QueryPart<vk::IGUIToolHost1>(vk::IGUIToolHost::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

QMainWindow* CToolHostPlugin::MainWindow() { return vk::MainWindowOf(Application().Get()); }

// ---------------------------------------------------------------------------
// Life cycle

int CToolHostPlugin::Initialize()
{
    // Made here rather than while the library loads, where no Qt object is made.
    if (!m_qtContext)
        m_qtContext.reset(new QObject);
    m_storageHosts = GetImport<vk::IStorageHosts>("StorageHosts").Get();
    // Without the data servers the connection reports itself and nothing
    // follows the selection.
    m_storageHosts.Connect(&vk::IStorageHosts::NewDataSelected, this, &CToolHostPlugin::OnNewDataSelected,
                           qvl::DELIVERY_OWNER_THREAD);

    qvl::Ref<vk::IApplication> application = Application();
    m_tabsArea = vk::TabsAreaOf<vk::IViewTabsArea2>(application.Get()).Get();
    QVL_RETURN_EPOINTER_IF_NULL_AT(m_tabsArea, kToolHostSource, 679);

    QMainWindow* window = nullptr;
    const int status = application->GetMainWindow(&window);
    QVL_FORWARD_FAILURE_AT(status, kToolHostSource, 682);

    m_menuAction = nullptr;
    if (window != nullptr && window->menuBar() != nullptr) {
        QMenuBar* bar = window->menuBar();
        const QList<QAction*> entries = bar->actions();
        int toolsIndex = -1;
        int helpIndex = -1;
        for (int i = 0; i < entries.size(); ++i) {
            const QString text = MenuText(entries[i]);
            if (text == "Tools") {
                toolsIndex = i;
            } else if (text == "Help") {
                helpIndex = i;
            } else if (text == "Instruments") {
                m_menuAction = entries[i];
                break;
            }
        }
        if (!m_menuAction) {
            if (toolsIndex >= 0 && toolsIndex + 1 < entries.size()) {
                QMenu* menu = new QMenu("&Instruments", window);
                m_menuAction = bar->insertMenu(entries[toolsIndex + 1], menu);
            } else if (toolsIndex < 0 && helpIndex >= 0) {
                QMenu* menu = new QMenu("&Instruments", window);
                m_menuAction = bar->insertMenu(entries[helpIndex], menu);
            } else {
                m_menuAction = bar->addMenu("&Instruments")->menuAction();
            }
        }
        m_menuAction->menu()->setObjectName("menuInstruments");
        m_menuAction->setVisible(false);
    }

    m_tabsArea.Connect(&vk::IViewTabsArea::TabActivated, this, &CToolHostPlugin::OnTabActivated,
                       qvl::DELIVERY_OWNER_THREAD);
    m_tabsArea.Connect(&vk::IViewTabsArea::ViewActivated, this, &CToolHostPlugin::OnViewActivated,
                       qvl::DELIVERY_OWNER_THREAD);
    m_tabsArea.Connect(&vk::IViewTabsArea::ViewAdded, this, &CToolHostPlugin::OnViewAdded, qvl::DELIVERY_OWNER_THREAD);

    if (qvl::Ref<qvl::ICollection> instruments = GetImportCollection("Instruments")) {
        for (int i = 0; i < instruments->GetCount(); ++i) {
            qvl::Ref<qvl::IExportProxy> proxy = instruments->GetItemRef<qvl::IExportProxy>(i);
            qvl::Ref<qvl::IObject> object;
            if (proxy)
                proxy->GetObject(object.OutParam());
            if (qvl::Ref<vk::IGUIInstrument> instrument = qvl::QueryRef<vk::IGUIInstrument>(object.Get()))
                AddInstrument(instrument.Get());
        }
    }
    return qvl::STATUS_OK;
}

int CToolHostPlugin::Uninitialize()
{
    if (m_menuAction) {
        if (QMenu* menu = m_menuAction->menu())
            menu->clear();
        m_menuAction->deleteLater();
        m_menuAction = nullptr;
    }
    // The cursor source stays until the server goes; with no tab area held its
    // announcements reach no view.
    m_activeInstrument = nullptr;
    m_toolBar = nullptr;
    m_instrumentToolBar = nullptr;
    m_tabsArea = nullptr;
    m_instruments.clear();
    m_storageHosts = nullptr;
    m_currentTab = nullptr;
    return qvl::STATUS_OK;
}

// ---------------------------------------------------------------------------
// Registration and activation

CToolHostPlugin::Entry CToolHostPlugin::FindEntry(vk::IGUIInstrument* instrument) const
{
    for (const Entry& entry : m_instruments)
        if (qvl::SameObject(entry->instrument.Get(), instrument))
            return entry;
    return Entry();
}

bool CToolHostPlugin::IsActive(vk::IGUIInstrument* instrument) const
{
    return instrument != nullptr && qvl::SameObject(m_activeInstrument.Get(), instrument);
}

int CToolHostPlugin::AddInstrument(vk::IGUIInstrument* instrument)
{
    if (instrument == nullptr)
        return qvl::STATUS_OK;  // a registration without an instrument has nothing to show
    Entry entry = std::make_shared<InstrumentData>();
    entry->instrument = instrument;
    entry->instrument.Connect(&vk::IGUIInstrument::ActiveStateChangedEvent, this,
                              &CToolHostPlugin::OnInstrumentActiveStateChanged, qvl::DELIVERY_OWNER_THREAD);
    if (qvl::Ref<vk::IGUIInstrument1> finish = qvl::QueryRef<vk::IGUIInstrument1>(instrument)) {
        entry->finishSource = finish.Get();
        entry->finishSource.Connect(&vk::IGUIInstrument1::FinishRequestedEvent, this,
                                    &CToolHostPlugin::OnInstrumentFinishRequested);
    }
    m_instruments.push_back(entry);
    std::stable_sort(m_instruments.begin(), m_instruments.end(), [](const Entry& a, const Entry& b) {
        int orderA = 0;
        int orderB = 0;
        a->instrument->GetOrder(&orderA);
        b->instrument->GetOrder(&orderB);
        return orderA < orderB;
    });
    UpdateToolBar();
    return qvl::STATUS_OK;
}

int CToolHostPlugin::RemoveInstrument(vk::IGUIInstrument* instrument)
{
    if (instrument != nullptr && IsActive(instrument))
        SetActiveInstrument(nullptr);
    auto found = std::find_if(m_instruments.begin(), m_instruments.end(), [instrument](const Entry& entry) {
        return qvl::SameObject(entry->instrument.Get(), instrument);
    });
    if (found != m_instruments.end())
        m_instruments.erase(found);
    UpdateToolBar();
    return qvl::STATUS_OK;
}

int CToolHostPlugin::GetActiveInstrument(vk::IGUIInstrument** out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kToolHostSource, 1019);
    *out = qvl::Ref<vk::IGUIInstrument>(m_activeInstrument.Get()).Detach();
    return qvl::STATUS_OK;
}

int CToolHostPlugin::SetActiveInstrument(vk::IGUIInstrument* instrument)
{
    m_busy = true;
    struct ClearBusy {
        bool& busy;
        ~ClearBusy() { busy = false; }
    } clearBusy{m_busy};

    // None asked for while none is active is the active one again.
    const bool again = instrument == nullptr ? !m_activeInstrument : IsActive(instrument);
    if (!again) {
        if (m_activeInstrument) {
            m_activeInstrument->Deactivate();
            SetMenuActiveState(false);
        }
        m_activeInstrument = nullptr;
        m_instrumentToolBar = nullptr;
        RaiseUpdated(nullptr);
    }
    m_activeInstrument = instrument;
    m_cursorSource = qvl::QueryRef<vk::IGUIInstrument2>(instrument).Get();

    if (m_activeInstrument) {
        // The tab the instrument works in: the one current when it starts.
        qvl::Ref<vk::IViewTab7> currentTab = m_currentTab.Lock();
        SetMenuActiveState(true);
        qvl::Ref<vk::IGUIInstrument5> withToolBar = qvl::QueryRef<vk::IGUIInstrument5>(instrument);
        bool hasToolBar = false;
        if (withToolBar && withToolBar->HasToolBar(&hasToolBar) >= 0 && hasToolBar) {
            QToolBar* toolBar = new QToolBar(MainWindow());
            toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            for (int i = 0; i < 2; ++i) {
                QWidget* spacer = new QWidget(toolBar);
                spacer->setFixedSize(5, 1000);
                toolBar->addWidget(spacer);
                if (i == 0)
                    toolBar->addSeparator();
            }
            withToolBar->FillToolBar(toolBar);
            qvl::Ref<vk::IViewTab> activeTab;
            if (m_tabsArea)
                m_tabsArea->GetActiveTab(activeTab.OutParam());
            qvl::Ref<vk::IViewTab2> tab = qvl::QueryRef<vk::IViewTab2>(activeTab.Get());
            // The instrument cannot work without its tool bar: it is not
            // left half active, and the tool bar made for it goes.
            auto abandon = [this, toolBar] {
                delete toolBar;
                SetMenuActiveState(false);
                m_activeInstrument = nullptr;
                m_cursorSource = nullptr;
                SyncActiveState();
            };
            if (!tab) {
                abandon();
                QVL_RETURN_EPOINTER_IF_NULL_AT(tab, kToolHostSource, 128);
            }
            m_instrumentToolBar = nullptr;
            const int status = tab->AddToolbar(kUpperLeftArea, kToolBarTitle, kToolBarId, kInstrumentToolBarWeight,
                                               toolBar, m_instrumentToolBar.OutParam());
            if (status < 0) {
                abandon();
                QVL_FORWARD_FAILURE_AT(status, kToolHostSource, 134);
            }
        }
        // A refused activation leaves the instrument's own tool bar standing
        // until the next instrument is chosen.
        if (m_activeInstrument->Activate(currentTab.Get()) < 0) {
            SetMenuActiveState(false);
            m_activeInstrument = nullptr;
            m_cursorSource = nullptr;
        } else {
            m_activeInstrument.Connect(&vk::IGUIInstrument::UpdatedEvent, this, &CToolHostPlugin::OnInstrumentUpdated);
            if (m_cursorSource)
                m_cursorSource.Connect(&vk::IGUIInstrument2::CursorChangedEvent, this,
                                       &CToolHostPlugin::OnInstrumentCursorChanged);
            RaiseUpdated(nullptr);
        }
    }
    SyncActiveState();
    RaiseActiveInstrumentChanged(m_activeInstrument.Get());
    RaiseUpdated(nullptr);
    return qvl::STATUS_OK;
}

void CToolHostPlugin::SetMenuActiveState(bool active)
{
    Entry entry = FindEntry(m_activeInstrument.Get());
    if (!entry || !entry->submenu)
        return;
    const QList<QAction*> actions = entry->submenu->actions();
    for (int i = 0; i < actions.size(); ++i) {
        if (i == 0) {
            actions[i]->setEnabled(!active);
        } else {
            actions[i]->setEnabled(active);
            actions[i]->setShortcutContext(active ? Qt::WindowShortcut : Qt::WidgetShortcut);
        }
    }
}

void CToolHostPlugin::SyncActiveState()
{
    if (!m_tabsArea)
        return;
    for (const Entry& entry : m_instruments)
        if (entry->button)
            entry->button->setChecked(IsActive(entry->instrument.Get()));
    UpdateCursorsOfActiveTab();
}

int CToolHostPlugin::ActivateExclusiveInstrument(vk::IData* data)
{
    QVL_CHECK_PRECOND_AT(data != nullptr, kToolHostSource, 438);
    if (m_activeInstrument)
        return qvl::STATUS_OK;
    // A copy: the activation may rebuild nothing, but the list must not move
    // under the walk.
    const std::vector<Entry> entries = m_instruments;
    for (const Entry& entry : entries) {
        bool visible = false;
        entry->instrument->IsVisible(&visible);
        qvl::Ref<vk::IGUIInstrument2> second = qvl::QueryRef<vk::IGUIInstrument2>(entry->instrument.Get());
        bool exclusive = false;
        if (visible && second && second->IsExclusiveFor(data, &exclusive) >= 0 && exclusive) {
            SetActiveInstrument(entry->instrument.Get());
            break;
        }
    }
    return qvl::STATUS_OK;
}

// ---------------------------------------------------------------------------
// Tool bar and menu

std::vector<QAction*> CToolHostPlugin::Buttons() const
{
    std::vector<QAction*> buttons;
    for (const Entry& entry : m_instruments)
        buttons.push_back(entry->button);
    return buttons;
}

QWidget* CToolHostPlugin::ToolBarWidget() const
{
    QWidget* widget = nullptr;
    if (m_toolBar)
        m_toolBar->GetWidget(&widget);
    return widget;
}

void CToolHostPlugin::ShowMenuActionIfAnyVisible()
{
    if (!m_menuAction || m_menuAction->menu() == nullptr)
        return;
    m_menuAction->setVisible(!m_menuAction->menu()->isEmpty());
}

int CToolHostPlugin::UpdateToolBar()
{
    QVL_CHECK_PRECOND_AT(m_tabsArea, kToolHostSource, 366);
    m_toolBar = nullptr;
    qvl::Ref<vk::IViewTab> activeTab;
    m_tabsArea->GetActiveTab(activeTab.OutParam());
    if (!activeTab) {
        if (m_menuAction) {
            m_menuAction->menu()->setObjectName("menuInstruments");
            m_menuAction->setVisible(false);
            if (QMenu* menu = m_menuAction->menu())
                menu->clear();
        }
        QVL_RETURN_EPOINTER_IF_NULL_AT(activeTab, kToolHostSource, 379);
    }
    qvl::Ref<vk::IViewTab2> tab = qvl::QueryRef<vk::IViewTab2>(activeTab.Get());
    if (!tab)
        return qvl::STATUS_NULL_POINTER;  // a tab without tool-bar strips is passed over without a word
    QToolBar* toolBar = new QToolBar();
    toolBar->setIconSize(QSize(24, 24));
    toolBar->setContentsMargins(0, 0, 0, 0);
    for (const Entry& entry : m_instruments) {
        bool visible = false;
        entry->instrument->IsVisible(&visible);
        const QIcon* icon = nullptr;
        entry->instrument->GetIcon(&icon);
        const QString* name = nullptr;
        entry->instrument->GetName(&name);
        QAction* button = new QAction(name != nullptr ? *name : QString(), toolBar);
        button->setCheckable(true);
        button->setIcon(icon != nullptr ? *icon : QIcon());
        button->setChecked(IsActive(entry->instrument.Get()));
        button->setVisible(visible);
        QObject::connect(
            button, &QAction::toggled, m_qtContext.get(), [this, button](bool) { OnInstrumentToggled(button); },
            Qt::DirectConnection);
        entry->button = button;
        toolBar->addAction(button);
    }
    m_toolBar = nullptr;
    int status =
        tab->AddToolbar(kUpperLeftArea, kToolBarTitle, kToolBarId, kToolBarWeight, toolBar, m_toolBar.OutParam());
    if (status < 0) {
        delete toolBar;
        QVL_FORWARD_FAILURE_AT(status, kToolHostSource, 422);
    }
    UpdateMenu();
    qvl::Ref<vk::IData> selected;
    if (m_storageHosts)
        m_storageHosts->GetSelectedData(selected.OutParam());
    // With nothing selected the tool bar is built, and the refusal of the
    // exclusive choice is what this returns; no caller reads it.
    status = ActivateExclusiveInstrument(selected.Get());
    QVL_FORWARD_FAILURE_AT(status, kToolHostSource, 429);
    return qvl::STATUS_OK;
}

int CToolHostPlugin::UpdateMenu()
{
    QVL_CHECK_PRECOND_AT(m_menuAction && m_menuAction->menu() != nullptr, kToolHostSource, 320);
    QMenu* instrumentsMenu = m_menuAction->menu();
    // The submenus of the last rebuild go with their entries.
    for (QAction* action : instrumentsMenu->actions())
        if (action->menu() != nullptr)
            action->menu()->deleteLater();
    instrumentsMenu->clear();
    for (const Entry& entry : m_instruments) {
        if (!entry->button)
            continue;
        const QString* name = nullptr;
        entry->instrument->GetName(&name);
        const QString title = name != nullptr ? *name : QString();
        QMenu* submenu = new QMenu(title);
        entry->submenu = submenu;
        instrumentsMenu->addMenu(submenu);
        // The Instruments menu does not own what addMenu adds: the submenu
        // goes with it.
        submenu->setParent(instrumentsMenu, submenu->windowFlags());
        QAction* start = new QAction(entry->button->icon(), QObject::tr("Start", "Instrument"), submenu);
        start->setStatusTip(QObject::tr("Start %1", "Instrument").arg(title));
        QObject::connect(start, &QAction::triggered, entry->button.data(), &QAction::trigger);
        submenu->addAction(start);
        bool visible = false;
        entry->instrument->IsVisible(&visible);
        submenu->menuAction()->setVisible(visible);
        qvl::Ref<vk::IGUIInstrument4> withMenu = qvl::QueryRef<vk::IGUIInstrument4>(entry->instrument.Get());
        bool hasMenu = false;
        if (withMenu && withMenu->HasMenu(&hasMenu) >= 0 && hasMenu) {
            withMenu->FillMenu(submenu);
            for (QAction* action : submenu->actions())
                if (action != start)
                    action->setEnabled(false);
        }
    }
    ShowMenuActionIfAnyVisible();
    return qvl::STATUS_OK;
}

// ---------------------------------------------------------------------------
// Events

void CToolHostPlugin::InstallOverlay(vk::IViewTab7* tab)
{
    for (int i = 0; i < tab->GetViewsCount(); ++i) {
        qvl::Ref<qvl::IObject> view;
        tab->GetView(i, view.OutParam());
        if (qvl::Ref<vk::IDataView2> data = qvl::QueryRef<vk::IDataView2>(view.Get()))
            data->AddOverlay(AsOverlay(), kToolHostOverlayOrder);
    }
}

void CToolHostPlugin::OnTabActivated(qvl::NotifyData& data)
{
    SetActiveInstrument(nullptr);
    UpdateToolBar();
    qvl::Ref<vk::IViewTab7> tab = qvl::QueryRef<vk::IViewTab7>(data.argument);
    if (tab) {
        // The same tab announced again keeps the connections it has and gets
        // one more; the lock handler only sets cursors, so running it once per
        // connection changes nothing.
        if (!qvl::SameObject(m_currentTab.Get(), tab.Get())) {
            m_currentTab.ReleaseConnections();
            m_currentTab = tab.Get();
        }
        InstallOverlay(tab.Get());
        m_currentTab.Connect(&vk::IViewTab7::ViewLockModeChanged, this, &CToolHostPlugin::OnViewLockModeChanged);
    } else {
        m_currentTab = nullptr;
    }
}

void CToolHostPlugin::OnInstrumentActiveStateChanged(qvl::NotifyData& data)
{
    if (!m_storageHosts)
        return;
    qvl::Ref<vk::IGUIInstrument> sender = qvl::QueryRef<vk::IGUIInstrument>(data.sender);
    if (!sender)
        return;
    bool visible = false;
    sender->IsVisible(&visible);
    if (Entry entry = FindEntry(sender.Get())) {
        if (entry->button)
            entry->button->setVisible(visible);
        if (entry->submenu)
            entry->submenu->menuAction()->setVisible(visible);
    }
    ShowMenuActionIfAnyVisible();
    if (IsActive(sender.Get()) && !visible)
        SetActiveInstrument(nullptr);
    qvl::Ref<vk::IData> selected;
    m_storageHosts->GetSelectedData(selected.OutParam());
    ActivateExclusiveInstrument(selected.Get());
}

void CToolHostPlugin::OnInstrumentFinishRequested(qvl::NotifyData& data)
{
    qvl::Ref<vk::IGUIInstrument> sender = qvl::QueryRef<vk::IGUIInstrument>(data.sender);
    if (IsActive(sender.Get()))
        SetActiveInstrument(nullptr);
}

void CToolHostPlugin::OnNewDataSelected(qvl::NotifyData& data)
{
    ActivateExclusiveInstrument(qvl::QueryRef<vk::IData>(data.argument).Get());
}

void CToolHostPlugin::OnInstrumentToggled(QAction* action)
{
    if (m_busy)
        return;
    const bool checked = action->isChecked();
    for (const Entry& entry : m_instruments) {
        if (entry->button.data() != action)
            continue;
        qvl::Ref<vk::IGUIInstrument> instrument(entry->instrument.Get());
        if (checked)
            SetActiveInstrument(instrument.Get());
        else if (IsActive(instrument.Get()))
            SetActiveInstrument(nullptr);
        return;
    }
}

void CToolHostPlugin::RaiseActiveInstrumentChanged(qvl::IObject* argument)
{
    m_events.Fire(vk::IGUIToolHost::IID(), "ActiveInstrumentChanged", static_cast<vk::IGUIToolHost1*>(this), argument);
}

void CToolHostPlugin::RaiseUpdated(qvl::IObject* argument)
{
    m_events.Fire(vk::IOverlay::IID(), "Updated", AsOverlay(), argument);
}

void CToolHostPlugin::OnInstrumentUpdated(qvl::NotifyData&) { RaiseUpdated(nullptr); }
