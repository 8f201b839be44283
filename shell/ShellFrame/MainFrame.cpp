/*
 * Builds the main window and ties it to the tabs area, the logger and the plug-ins. Pages are
 * added, removed and activated at the area's word with the widget's signals blocked, while the
 * user's clicks on the tab bar are passed to the area. A logged error is either held by an open
 * failure or queued to the window's thread, and both ways end in ShowErrorBox. The plug-ins start
 * from a queued signal, after the constructor; closeEvent first asks the listeners, then shuts the
 * error boxes, removes the tabs and stops the plug-ins.
 */
#include "MainFrame.h"

#include "AppSettings.h"
#include "Application.h"
#include "tabs/ColorTabWidget.h"
#include "ErrorMessageBox.h"
#include "ModelKeeperWidget.h"

#include <qvl/interfaces/IVariant.h>
#include <qvl/utils/QtUtils.h>

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDockWidget>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace {
VKServerMainFrame* g_mainWindow = nullptr;

const char* const kWidth = "GUI\\Geometry\\Size\\Width";
const char* const kHeight = "GUI\\Geometry\\Size\\Height";
const char* const kPosX = "GUI\\Geometry\\Pos\\X";
const char* const kPosY = "GUI\\Geometry\\Pos\\Y";
const char* const kState = "GUI\\Geometry\\State";

// Walks a "many" import: the proxy of each item, its object and class id.
template <class F>
void ForEachProvider(const char* property, F&& act)
{
    qvl::Ref<qvl::ICollection> providers = CApplication::GetImportCollection(property);
    if (!providers)
        return;
    for (int i = 0; i < providers->GetCount(); ++i) {
        qvl::Ref<qvl::IExportProxy> proxy = providers->GetItemRef<qvl::IExportProxy>(i);
        if (!proxy)
            continue;
        qvl::Ref<qvl::IObject> object;
        proxy->GetObject(object.OutParam());
        const char* id = proxy->GetMetadataValue("id");
        // A missing id becomes an empty string, since a std::string must not be built from null.
        act(object, std::string(id != nullptr ? id : ""));
    }
}
}  // namespace

VKServerMainFrame* VKServerMainFrame::Instance() { return g_mainWindow; }

VKServerMainFrame::VKServerMainFrame(QWidget* parent)
    : QMainWindow(parent),
      m_ui(new Ui_VKServerMainFrameClass),
      m_tabMarkFilled(":/VKServerMainFrame/Resources/orange_circle3.png"),
      m_tabMarkEmpty(":/VKServerMainFrame/Resources/orange_circle3_empty.png")
{
    m_ui->setupUi(this);
    m_tabWidget = new CColorTabWidget;
    m_tabWidget->setTabsClosable(true);
    m_tabWidget->setDocumentMode(true);
    m_tabWidget->setMovable(true);
    connect(m_tabWidget, &QTabWidget::tabCloseRequested, this, &VKServerMainFrame::OnTabCloseRequested);
    connect(m_tabWidget, &QTabWidget::currentChanged, this, &VKServerMainFrame::OnCurrentTabChanged);
    // The window owns the tab widget from here on. m_tabWidget is a QPointer and turns null when
    // the widget is deleted, which is why the handlers test it.
    setCentralWidget(m_tabWidget);

    // Replaces the single shortcut that setupUi gave the action, so this has to come after it.
    m_ui->action_Full_Screen->setShortcuts(
        {QKeySequence("Alt+Return"), QKeySequence("Alt+Enter"), QKeySequence(Qt::Key_F11)});
    auto* toggle = new QAction("Panels display toggle", this);
    toggle->setShortcut(QKeySequence(tr("Shift+Tab")));
    // The action is in no menu; its shortcut works only because the action is added to the window
    // itself.
    addAction(toggle);
    connect(toggle, &QAction::triggered, this, &VKServerMainFrame::OnPanelsDisplayToggle);

    qvl::Ref<vk::IViewTabsArea> area;
    CApplication::GetInstanceRef()->GetViewTabsArea(area.OutParam());
    // Without this version of the interface m_tabsArea stays null, and the window runs without tab
    // events.
    m_tabsArea = qvl::QueryRef<vk::IViewTabsArea9>(area.Get()).Get();
    if (m_tabsArea) {
        using namespace vk;
        m_tabsArea.Connect(&IViewTabsArea::TabAdded, this, &VKServerMainFrame::OnTabAdded);
        m_tabsArea.Connect(&IViewTabsArea::TabRemoved, this, &VKServerMainFrame::OnTabRemoved);
        m_tabsArea.Connect(&IViewTabsArea::TabActivated, this, &VKServerMainFrame::OnTabActivated);
        m_tabsArea.Connect(&IViewTabsArea1::TabTitleChanged, this, &VKServerMainFrame::OnTabTitleChanged);
        m_tabsArea.Connect(&IViewTabsArea1::TabColorChanged, this, &VKServerMainFrame::OnTabColorChanged);
        m_tabsArea.Connect(&IViewTabsArea6::TabBarVisibilityChanged, this,
                           &VKServerMainFrame::OnTabBarVisibilityChanged);
        // The handler sets icons on a widget, which Qt allows only on the GUI thread.
        m_tabsArea.Connect(&IViewTabsArea9::TabIconTypeChanged, this, &VKServerMainFrame::OnTabIconTypeChanged,
                           qvl::DELIVERY_OWNER_THREAD);
    }

    // Queued, so the plug-ins start only when control is back in the event loop: by then the
    // constructor has finished and Instance() gives this window.
    connect(this, &VKServerMainFrame::PluginsInit, this, &VKServerMainFrame::PluginsInitialize, Qt::QueuedConnection);
    emit PluginsInit();

    m_logger = CApplication::GetImport<qvl::ILogger>("Logger").Get();
    // Direct delivery runs OnLogged on the thread that logs, and CFailureGather needs that
    // thread's id to find the failure the error belongs to.
    if (m_logger)
        m_logger.Connect(&qvl::ILogger::SubscribeMessageLogged, this, &VKServerMainFrame::OnLogged,
                         qvl::DELIVERY_DIRECT);
    // A queued signal stores a copy of its argument in the event queue, so Qt has to know the type
    // before the first error is emitted.
    qRegisterMetaType<qvl::Ref<qvl::ILogData>>("qvl::Ref<qvl::ILogData>");
    connect(this, &VKServerMainFrame::ErrorLogged, this, &VKServerMainFrame::OnErrorLogged, Qt::QueuedConnection);

    RestoreGeometry();
    g_mainWindow = this;
}

VKServerMainFrame::~VKServerMainFrame()
{
    // Deleted while the members still stand; left to the base class, the dock would go only after
    // them.
    if (auto* previews = findChild<QDockWidget*>("previewsDockWidget"))
        delete previews;
    // Frees the struct of pointers only. The actions and menus are children of the window and go
    // with it.
    delete m_ui;
    // A window built later has put itself here, and the end of an earlier one must not clear it.
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
    m_logger = nullptr;
    m_tabsArea = nullptr;
}

// Null and empty both mean no help link and grey out the menu item. What kind of address it is
// gets checked on the click, not here.
void VKServerMainFrame::SetHelpLink(const char* link)
{
    m_helpLink = QString::fromUtf8(link != nullptr ? link : "");
    m_ui->actionOnline_help->setEnabled(!m_helpLink.isEmpty());
}

// Escape is a shortcut of this action only while full screen lasts, so in the normal window the
// key stays free for other uses. It is appended on the way in and removed on the way out, and the
// other shortcuts stay.
void VKServerMainFrame::on_action_Full_Screen_triggered()
{
    QList<QKeySequence> shortcuts = m_ui->action_Full_Screen->shortcuts();
    if (windowState() == Qt::WindowFullScreen) {
        shortcuts.removeAll(QKeySequence(Qt::Key_Escape));
        m_ui->action_Full_Screen->setShortcuts(shortcuts);
        showNormal();
    } else {
        shortcuts.append(QKeySequence(Qt::Key_Escape));
        m_ui->action_Full_Screen->setShortcuts(shortcuts);
        showFullScreen();
    }
}

void VKServerMainFrame::on_actionOnline_help_triggered()
{
    // Only web addresses leave the application; a configured link to a local
    // program or file is not opened.
    const QUrl url(m_helpLink, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // A bare host name has no scheme and is refused too, as is an http address that names no host.
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty()) {
        QVL_LOG_WARN(CApplication) << "Online help link is not an http or https address: " << m_helpLink.toStdString();
        return;
    }
    QDesktopServices::openUrl(url);
}

void VKServerMainFrame::OnPanelsDisplayToggle()
{
    const QList<QDockWidget*> docks = findChildren<QDockWidget*>();
    bool allShown = true;
    for (QDockWidget* dock : docks)
        allShown = allShown && dock->toggleViewAction()->isChecked();
    // With two of three docks shown, only the hidden one is triggered and all three show; the next
    // press finds all shown and hides them all. Triggering the dock's own action keeps its check
    // mark in step with the dock.
    for (QDockWidget* dock : docks) {
        if (allShown || !dock->toggleViewAction()->isChecked())
            dock->toggleViewAction()->trigger();
    }
}

void VKServerMainFrame::PluginsInitialize()
{
    if (m_pluginsInitialized)
        return;
    // Set before the work starts, so a plug-in that runs an event loop while it starts cannot
    // cause a second round.
    m_pluginsInitialized = true;
    PluginsInitializeLegacy();
    PluginsInitializeNew();
    InitializeAppEventsListenerPlugins();
}

// Each plug-in is handed the application object. One that lacks the interface or fails to start is
// logged and left out, and the rest still get their turn.
void VKServerMainFrame::PluginsInitializeLegacy()
{
    qvl::Ref<CApplication> app = CApplication::GetInstanceRef();
    ForEachProvider("Plugins", [&](const qvl::Ref<qvl::IObject>& object, const std::string& id) {
        qvl::Ref<vk::client::IPlugin> plugin = qvl::QueryRef<vk::client::IPlugin>(object.Get());
        if (!plugin) {
            QVL_LOG_ERROR(CApplication) << "A plugin does not export IPlugin interface! Class id: \"" << id << "\".";
            return;
        }
        if (plugin->Initialize(static_cast<vk::IVKClientApplication*>(app.Get())) < 0) {
            QVL_LOG_ERROR(CApplication) << "Plugin initialization failed! Class id: \"" << id << "\".";
            return;
        }
        m_legacyPlugins.push_back(plugin);
    });
}

// Only plug-ins that started are listed, so closeEvent calls Uninitialize on no plug-in whose
// Initialize failed.
void VKServerMainFrame::PluginsInitializeNew()
{
    ForEachProvider("PluginsNew", [&](const qvl::Ref<qvl::IObject>& object, const std::string& id) {
        qvl::Ref<vk::client::IGUIPlugin> plugin = qvl::QueryRef<vk::client::IGUIPlugin>(object.Get());
        if (!plugin) {
            QVL_LOG_ERROR(CApplication) << "A plugin does not export IGUIPlugin interface! Class id: \"" << id << "\".";
            return;
        }
        QVL_LOG_INFO(CApplication) << "Initializing " << id;
        if (plugin->Initialize() >= 0)
            m_guiPlugins.push_back(plugin);
        else
            QVL_LOG_ERROR(CApplication) << "Plugin initialization failed! Class id: \"" << id << "\".";
    });
}

void VKServerMainFrame::InitializeAppEventsListenerPlugins()
{
    // Emptied first, so that a repeated call does not list a listener twice and have it asked
    // twice at the close.
    m_listeners.clear();
    ForEachProvider(
        "ApplicationEventsListenerPlugins", [&](const qvl::Ref<qvl::IObject>& object, const std::string& id) {
            auto listener = qvl::QueryRef<qvl::IApplicationEventsListenerPlugin>(object.Get());
            if (listener)
                m_listeners.push_back(listener);
            else
                QVL_LOG_ERROR(CApplication)
                    << "A plugin does not export qvl::IApplicationEventsListenerPlugin interface! Class id: \"" << id
                    << "\".";
        });
}

void VKServerMainFrame::closeEvent(QCloseEvent* event)
{
    // Any listener can refuse the close with a negative result. They are asked before anything is
    // taken down, so after a refusal the window carries on as it was; the listeners after the
    // refusing one are not asked.
    for (const auto& listener : m_listeners) {
        if (listener->OnApplicationClosing() < 0) {
            event->ignore();
            return;
        }
    }
    // Set before the boxes are rejected: errors already queued would otherwise open new boxes
    // while the events are processed below.
    m_closing = true;
    // An error box left open would keep its nested event loop running
    // beneath the rest of the close.
    for (auto box = m_errorBoxes.rbegin(); box != m_errorBoxes.rend(); ++box)
        if (*box)
            (*box)->reject();
    // Announced while the tabs and plug-ins are still there; the steps after this take them away.
    CApplication::GetInstanceRef()->FireApplicationGUIClosing(nullptr);
    if (m_tabsArea)
        m_tabsArea->RemoveAllTabs();
    // Plug-ins stop after the tabs are removed, and their references are dropped only after the
    // event passes below, so events they posted while stopping still find them.
    for (const auto& plugin : m_guiPlugins) {
        if (auto gui = qvl::QueryRef<vk::client::IGUIPlugin>(plugin.Get()))
            gui->Uninitialize();
    }
    // Handling an event can post another, hence more than one pass. User input is left out, so
    // that no click reaches a window whose plug-ins have stopped.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_listeners.clear();
    m_guiPlugins.clear();
    m_legacyPlugins.clear();
    SaveGeometry();
    event->accept();
    QMainWindow::closeEvent(event);
}

void VKServerMainFrame::RestoreGeometry()
{
    CAppSettings& settings = CAppSettings::Instance();
    int width = 0, height = 0, x = 0, y = 0, state = 0;
    // All five values or none: if one is missing, as on a first start, the window keeps the size
    // from setupUi.
    if (!settings.GetInt(kWidth, &width) || !settings.GetInt(kHeight, &height) || !settings.GetInt(kPosX, &x) ||
        !settings.GetInt(kPosY, &y) || !settings.GetInt(kState, &state))
        return;
    // The settings file is the user's to edit: a size beyond the screen would
    // have every start ask for a window surface of that size, and a place
    // that no screen shows would leave the window out of reach. Any other
    // stored geometry is taken as it stands.
    const QRect fitted = QtUtils::FitToScreenAt(x, y, width, height);
    // The size is only ever lowered. A stored width of 5000 against a fitted one of 1920 gives
    // 1920, while a stored 800 stays 800; the position is left alone for now.
    QRect placed(x, y, std::min(width, fitted.width()), std::min(height, fitted.height()));
    // A stored width or height of 0 makes an empty rectangle, which intersects nothing. Raised to
    // one pixel, it lets the position alone decide whether the place is on a screen.
    const QRect covered(placed.topLeft(), placed.size().expandedTo(QSize(1, 1)));
    const QList<QScreen*> screens = QGuiApplication::screens();
    // Any overlap with one screen is enough. A window stored at x 2500 for a second monitor,
    // started with a single screen 1920 wide, meets none and takes the fitted place.
    if (std::none_of(screens.begin(), screens.end(),
                     [&](const QScreen* screen) { return screen->availableGeometry().intersects(covered); }))
        placed = fitted;
    move(placed.topLeft());
    resize(placed.size());
    // The state comes last, so that the move and resize are not applied to a window already
    // maximised or full screen.
    setWindowState(Qt::WindowStates(state));
}

void VKServerMainFrame::SaveGeometry()
{
    CAppSettings& settings = CAppSettings::Instance();
    // The geometry of the state the window is in, with that state: a window
    // closed maximised or minimised comes back so.
    settings.SetInt(kWidth, size().width());
    settings.SetInt(kHeight, size().height());
    settings.SetInt(kPosX, pos().x());
    settings.SetInt(kPosY, pos().y());
    settings.SetInt(kState, static_cast<int>(windowState()));
}

// The key copies its texts and so does not depend on the record. As the message is part of it, one
// source line that reports two different file names gives two keys, and hiding one error leaves
// the other visible.
VKServerMainFrame::ErrorKey VKServerMainFrame::ErrorKeyOf(qvl::ILogData* record)
{
    if (record == nullptr)
        return ErrorKey();
    const char* message = record->GetMessage();
    const char* file = record->GetFile();
    return ErrorKey(message != nullptr ? message : "", file != nullptr ? file : "", record->GetLine());
}

// Runs on whichever thread logs, so it must not touch widgets: Hold takes its own lock, and
// ErrorLogged is connected as queued.
void VKServerMainFrame::OnLogged(qvl::NotifyData& data)
{
    qvl::Ref<qvl::ILogData> record = qvl::QueryRef<qvl::ILogData>(data.argument);
    // Warnings and all levels below them open no box.
    if (!record || record->GetLevel() <= qvl::LOG_WARN)
        return;
    // An error logged while a failure is open waits for the failure's close,
    // to be shown with the others in one box.
    if (!m_failures.Hold(record.Get()))
        emit ErrorLogged(record);
}

void VKServerMainFrame::OpenFailure() { m_failures.Open(); }

void VKServerMainFrame::CloseFailure()
{
    // Shared, because the queued call outlives this function and has to carry the failure with it.
    // Close returns false for an inner close and for a failure without errors, and then nothing is
    // queued. With the window as its context object, the call is dropped if the window is deleted
    // first.
    auto failure = std::make_shared<CFailureGather::Failure>();
    if (!m_failures.Close(failure.get()))
        return;
    // Queued behind the errors logged before, as each error's box is.
    QMetaObject::invokeMethod(
        this, [this, failure] { ShowFailure(*failure); }, Qt::QueuedConnection);
}

void VKServerMainFrame::OnErrorLogged(qvl::Ref<qvl::ILogData> record)
{
    if (!record)
        return;
    const ErrorKey key = ErrorKeyOf(record.Get());
    // Element 0 of the key is the message, with a null one already turned into an empty text.
    ShowErrorBox(key, QString::fromUtf8(std::get<0>(key).c_str()));
}

void VKServerMainFrame::ShowFailure(const CFailureGather::Failure& failure)
{
    if (!failure.headline)
        return;
    // The box stands for its headline: a tick hides the failures that end
    // with the same error.
    ShowErrorBox(ErrorKeyOf(failure.headline.Get()), CFailureGather::TextOf(failure));
}

void VKServerMainFrame::ShowErrorBox(const ErrorKey& key, const QString& text)
{
    // A box opened now would hold up the close in a nested event loop,
    // while the plug-ins that could log go away beneath it.
    if (m_closing || QCoreApplication::closingDown())
        return;
    // Looked up when the box is due, not when the error was logged, so a tick also hides equal
    // errors that were already waiting in the queue.
    if (m_suppressedErrors.count(key) != 0)
        return;
    if (m_errorBoxes.size() >= kMaxOpenErrorBoxes)
        return;
    // exec runs an event loop in which both objects can be deleted; the QPointers turn null then,
    // where plain pointers would dangle.
    QPointer<VKServerMainFrame> self(this);
    QPointer<ErrorMessageBox> box = new ErrorMessageBox(text, this);
    // Listed before exec, so that closeEvent can reject the box while it waits and the limit above
    // counts it.
    m_errorBoxes.push_back(box);
    box->exec();
    // The window (and the box, its child) may have been closed and deleted
    // in the box's event loop.
    if (!self)
        return;
    // A box returns only once those opened above it have.
    m_errorBoxes.pop_back();
    // The tick counts however the box was closed, be it by OK, by Escape or by the window's close.
    if (box && box->IsSuppressChecked())
        m_suppressedErrors.insert(key);
    delete box.data();
}

namespace {
// Runs a change of the tab widget that the tabs area itself caused, without
// the widget reporting it back.
template <class F>
void Quietly(QTabWidget* tabs, F&& change)
{
    // Without the block, a change of the current page would reach OnCurrentTabChanged and be sent
    // back to the area as if the user had clicked. The earlier state is put back instead of plain
    // false, so a block set by a caller survives. Updates are off meanwhile, to spare repaints of
    // the steps between.
    const bool blocked = tabs->blockSignals(true);
    tabs->setUpdatesEnabled(false);
    change();
    tabs->setUpdatesEnabled(true);
    tabs->blockSignals(blocked);
}

// A missing tab, a failed call and an absent string all give "Untitled"; a title that is present
// but empty stays empty.
QString TitleOf(vk::IViewTab1* tab)
{
    qvl::Ref<qvl::IString> title;
    if (tab != nullptr && tab->GetTitle(title.OutParam()) >= 0 && title && title->GetString() != nullptr)
        return QString::fromUtf8(title->GetString());
    return "Untitled";
}
}  // namespace

// Relies on OnTabAdded, whose layout makes the page the parent of the tab's widget. Moving that
// widget under another parent would break the way from a tab to its page.
QWidget* VKServerMainFrame::PageOf(vk::IViewTab* tab) const
{
    QWidget* widget = nullptr;
    if (tab == nullptr || tab->GetWidget(&widget) < 0 || widget == nullptr)
        return nullptr;
    return widget->parentWidget();
}

// The way back from page to tab goes through the model the page keeps. Index -1, which Qt reports
// for an empty tab widget, gives an empty reference, and so does an index past the end, for which
// widget() returns null.
qvl::Ref<vk::IViewTab> VKServerMainFrame::TabAt(int index) const
{
    if (index < 0 || !m_tabWidget)
        return qvl::Ref<vk::IViewTab>();
    auto* page = dynamic_cast<QModelKeeperWidget*>(m_tabWidget->widget(index));
    return page != nullptr ? qvl::QueryRef<vk::IViewTab>(page->GetModel().Get()) : qvl::Ref<vk::IViewTab>();
}

void VKServerMainFrame::OnTabAdded(qvl::NotifyData& data)
{
    qvl::Ref<vk::IViewTab> tab = qvl::QueryRef<vk::IViewTab>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL(tab);
    if (!m_tabWidget)
        return;
    QWidget* widget = nullptr;
    tab->GetWidget(&widget);
    auto* page = new QModelKeeperWidget(nullptr, tab.Get());
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    if (widget != nullptr)
        layout->addWidget(widget);
    const QString title = TitleOf(qvl::QueryRef<vk::IViewTab1>(tab.Get()).Get());
    // Qt makes the first page added to an empty tab widget the current one by itself; done
    // quietly, this is not reported to the area as a user's choice.
    Quietly(m_tabWidget, [&] { m_tabWidget->addTab(page, title); });
}

void VKServerMainFrame::OnTabRemoved(qvl::NotifyData& data)
{
    qvl::Ref<vk::IViewTab> tab = qvl::QueryRef<vk::IViewTab>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL(tab);
    auto* page = dynamic_cast<QModelKeeperWidget*>(PageOf(tab.Get()));
    if (page == nullptr || !m_tabWidget)
        return;
    // Held across the delete below, so that the page's model cannot end in the middle of it.
    qvl::Ref<qvl::IObject> keep = page->GetModel();
    // removeTab takes the page out of the widget but does not delete it; that is done at the end.
    Quietly(m_tabWidget, [&] { m_tabWidget->removeTab(m_tabWidget->indexOf(page)); });
    // The tab's own widget outlives its page.
    if (QWidget* own = page->findChild<QWidget*>())
        own->setParent(nullptr);
    delete page;
}

// A tab that has no page is passed over without an assertion, unlike in ShowTabChange.
void VKServerMainFrame::OnTabActivated(qvl::NotifyData& data)
{
    qvl::Ref<vk::IViewTab> tab = qvl::QueryRef<vk::IViewTab>(data.argument);
    QWidget* page = PageOf(tab.Get());
    if (page == nullptr || !m_tabWidget)
        return;
    Quietly(m_tabWidget, [&] { m_tabWidget->setCurrentWidget(page); });
}

// show runs only with a tab that has the wanted interface and an index of 0 or more. Such an index
// also proves that the tab widget exists, so the callbacks use m_tabWidget without a test.
template <class TTab, class Show>
void VKServerMainFrame::ShowTabChange(qvl::NotifyData& data, Show show)
{
    qvl::Ref<TTab> tab = qvl::QueryRef<TTab>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL(tab);
    QWidget* page = PageOf(tab.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL(page);
    const int index = m_tabWidget ? m_tabWidget->indexOf(page) : -1;
    QVL_ASSERT_AND_RETURN_IF(index < 0);
    show(tab.Get(), index);
}

void VKServerMainFrame::OnTabTitleChanged(qvl::NotifyData& data)
{
    ShowTabChange<vk::IViewTab1>(data, [this](vk::IViewTab1* tab, int index) {
        const QString title = TitleOf(tab);
        // An unchanged title is not set again, which spares the tab bar a new layout.
        if (m_tabWidget->tabText(index) != title)
            m_tabWidget->setTabText(index, title);
    });
}

void VKServerMainFrame::OnTabColorChanged(qvl::NotifyData& data)
{
    ShowTabChange<vk::IViewTab1>(data, [this](vk::IViewTab1* tab, int index) {
        double red = 0, green = 0, blue = 0;
        QVL_ASSERT_AND_RETURN_IF_FAILED(tab->GetColor(&red, &green, &blue));
        // Stays invalid unless all three parts lie in 0 to 1, so a red of -1 passes on an invalid
        // colour. Parts are cut, not rounded: 1.0 gives 255 and 0.5 gives 127.
        QColor color;
        auto inRange = [](double c) { return c >= 0.0 && c <= 1.0; };
        if (inRange(red) && inRange(green) && inRange(blue))
            color = QColor(int(red * 255), int(green * 255), int(blue * 255), 255);
        m_tabWidget->SetTabColor(index, color);
    });
}

void VKServerMainFrame::OnTabBarVisibilityChanged(qvl::NotifyData& data)
{
    qvl::Ref<qvl::IVariant> value = qvl::QueryRef<qvl::IVariant>(data.argument);
    bool visible = false;
    // Without a readable value the tab bar stays as it is.
    if (!value || value->GetBool(&visible) < 0 || !m_tabWidget)
        return;
    m_tabWidget->tabBar()->setVisible(visible);
}

void VKServerMainFrame::OnTabIconTypeChanged(qvl::NotifyData& data)
{
    ShowTabChange<vk::IViewTab11>(data, [this](vk::IViewTab11* tab, int index) {
        int type = -1;
        if (tab->GetIconType(&type) < 0)
            return;
        // Type 0 takes the icon away; a value other than 0, 1 and 2 leaves the present icon in
        // place.
        if (type == 0)
            m_tabWidget->setTabIcon(index, QIcon());
        else if (type == 1)
            m_tabWidget->setTabIcon(index, m_tabMarkFilled);
        else if (type == 2)
            m_tabWidget->setTabIcon(index, m_tabMarkEmpty);
    });
}

// Qt only reports the click on the close button and leaves the page where it is, so the removal is
// asked of the area, whose TabRemoved event takes the page out.
void VKServerMainFrame::OnTabCloseRequested(int index)
{
    if (!m_tabsArea || !m_tabWidget)
        return;
    QWidget* current = m_tabWidget->currentWidget();
    m_tabsArea->RemoveTab(TabAt(index).Get());
    // OnTabRemoved works with signals blocked, so the area is not told which page Qt made current
    // in place of a closed one. Of A, B and C with B current, closing B moves on to a neighbour,
    // which is activated here; closing A leaves B current and needs no call. The old pointer is
    // only compared, as its page may be deleted by now, and the index is read afresh because
    // removal shifts it.
    if (m_tabWidget->currentWidget() != current)
        m_tabsArea->ActivateTab(TabAt(m_tabWidget->currentIndex()).Get());
}

// Quietly keeps the area's own changes from getting here. When the last page goes, index is -1 and
// the area receives a null tab.
void VKServerMainFrame::OnCurrentTabChanged(int index)
{
    if (m_tabsArea)
        m_tabsArea->ActivateTab(TabAt(index).Get());
}
