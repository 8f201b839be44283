/*
 * Rebuilds the grid at every layer selection: the old overlay and its menu entries go first, and
 * new ones come only if the message carries a view and a measured layer. The settings are read
 * when an overlay is attached and written when it is detached; in between, m_bEnabled and the
 * overlay's own level hold the live state. The two menu actions lead to the slots, which change
 * that state and then raise the plug-in's events. The Application import has to be set before
 * Initialize, because the tab area that drives all this is taken from it.
 */
#include "LatticeOverlayPlugin.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <vk/client/ApplicationParts.h>
#include <vk/client/IDataViewLayer.h>

namespace {

constexpr const char* kEnabledKey = "LatticeOverlay\\Enabled";
constexpr const char* kDisplayLevelKey = "LatticeOverlay\\DisplayLevel";
// The grid lies under the instruments' drawing of higher order.
constexpr int kOverlayOrder = 0;
// The check lines name the plug-in's source as they always have.
constexpr const char* kFile = "LatticeOverlayPlugin";

}  // namespace

int LatticeOverlayPlugin::QueryInterface(const char* id, void** out)
{
    // Both base identities resolve to the IGUIPlugin face, so a caller asking for either gets the
    // same pointer.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::client::IGUIPlugin>(vk::client::IGUIPlugin::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

qvl::Ref<config::IConfig1> LatticeOverlayPlugin::Settings()
{
    // Without the factory import the result is an empty reference, so callers test it before they
    // read or write.
    qvl::Ref<config::IConfigFactory> factory = GetImport<config::IConfigFactory>("ConfigFactory");
    qvl::Ref<config::IConfig1> settings;
    if (factory)
        factory->GetAppConfig(settings.OutParam());
    return settings;
}

int LatticeOverlayPlugin::Initialize()
{
    m_tabsArea = vk::TabsAreaOf<vk::IViewTabsArea2>(Application().Get()).Get();
    QVL_RETURN_EPOINTER_IF_NULL_AT(m_tabsArea, kFile, 36);
    m_tabsArea.Connect(&vk::IViewTabsArea2::ViewLayerSelected, this, &LatticeOverlayPlugin::OnViewLayerSelected,
                       qvl::DELIVERY_OWNER_THREAD);
    return qvl::STATUS_OK;
}

// Drops the references without going through DetachOverlay, so the grid's current state is not
// written to the settings here.
int LatticeOverlayPlugin::Uninitialize()
{
    m_tabsArea = nullptr;
    m_view = nullptr;
    m_overlay = nullptr;
    return qvl::STATUS_OK;
}

void LatticeOverlayPlugin::OnViewLayerSelected(qvl::NotifyData& data)
{
    // The teardown precedes every check, so a selection that fails one of them leaves neither grid
    // nor entries. It also has to precede AttachOverlay: selecting the same layer again makes a
    // new overlay, which finds the old one's state in the settings only because DetachOverlay has
    // just stored it.
    RemoveMenuActions();
    DetachOverlay();
    qvl::Ref<vk::IDataViewLayerMessage> message = qvl::QueryRef<vk::IDataViewLayerMessage>(data.argument);
    if (!message)
        return;
    qvl::Ref<qvl::IObject> sender;
    message->GetSender(sender.OutParam());
    qvl::Ref<qvl::IObject> layer;
    message->GetLayer(layer.OutParam());
    qvl::Ref<vk::IDataView2> view = qvl::QueryRef<vk::IDataView2>(sender.Get());
    if (!view || !layer)
        return;
    qvl::Ref<vk::IMeasuredDataViewLayer> measured = qvl::QueryRef<vk::IMeasuredDataViewLayer>(layer.Get());
    if (!measured)
        return;
    // AttachOverlay sets m_bEnabled, from which CreateMenuActions takes the check mark, so this
    // order matters.
    AttachOverlay(view.Get(), measured.Get());
    CreateMenuActions();
}

void LatticeOverlayPlugin::AttachOverlay(vk::IDataView2* view, vk::IMeasuredDataViewLayer* layer)
{
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(view, kFile, 206);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(layer, kFile, 207);
    m_view = view;
    qvl::Ref<config::IConfig1> settings = Settings();
    qvl::Ref<LatticeOverlayOverlay> overlay(new LatticeOverlayOverlay());
    overlay->SetLayer(layer);
    // These values hold when there are no settings: the grid is off and at the scale bar, although
    // a fresh overlay by itself starts at the grid level.
    bool enabled = false;
    int level = LatticeOverlayOverlay::LEVEL_SCALE_BAR;
    if (settings) {
        settings->GetBool(kEnabledKey, &enabled, 0);
        settings->GetInt(kDisplayLevelKey, &level, 0);
    }
    m_bEnabled = enabled;
    overlay->SetEnabled(enabled);
    // A stored level outside the known three is kept: 7 stays 7 until NextDisplayLevel turns it
    // into 0.
    overlay->SetDisplayLevel(level);
    m_overlay = overlay;
    // The overlay joins the view last, with its layer, switch and level already in place.
    m_view->AddOverlay(overlay.Get(), kOverlayOrder);
}

void LatticeOverlayPlugin::DetachOverlay()
{
    // Without an overlay nothing is written, so the stored state survives selections that had no
    // grid. With one, its level must be read before the reference is dropped.
    if (m_overlay) {
        if (m_view) {
            m_view->RemoveOverlay(m_overlay.Get());
            m_view = nullptr;
        }
        if (qvl::Ref<config::IConfig1> settings = Settings()) {
            settings->SetBool(kEnabledKey, m_bEnabled);
            settings->SetInt(kDisplayLevelKey, m_overlay->GetDisplayLevel());
        }
        m_overlay = nullptr;
    }
    m_view = nullptr;
}

void LatticeOverlayPlugin::CreateMenuActions()
{
    QMainWindow* window = vk::MainWindowOf(Application().Get());
    if (window == nullptr)
        return;
    m_showGridAction = new QAction("Show &Grid", window);
    m_showGridAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
    m_showGridAction->setShortcutContext(Qt::ApplicationShortcut);
    m_showGridAction->setCheckable(true);
    // In Qt setChecked does not emit triggered, so taking over the stored state neither calls
    // onShowGrid nor raises "ShowGrid".
    m_showGridAction->setChecked(m_bEnabled);
    connect(m_showGridAction.data(), &QAction::triggered, this, &LatticeOverlayPlugin::onShowGrid);
    m_nextGridInfoAction = new QAction("&Next Grid Info", window);
    m_nextGridInfoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    m_nextGridInfoAction->setShortcutContext(Qt::ApplicationShortcut);
    connect(m_nextGridInfoAction.data(), &QAction::triggered, this, &LatticeOverlayPlugin::onNextGridInfo);

    QMenuBar* bar = window->menuBar();
    QVL_ASSERT_AND_RETURN_IF_AT(bar == nullptr, kFile, 112);
    // The menu is found by its Qt object name, not by its visible title.
    QMenu* viewMenu = bar->findChild<QMenu*>("menuView");
    QVL_ASSERT_AND_RETURN_IF_AT(viewMenu == nullptr, kFile, 115);
    viewMenu->addAction(m_showGridAction.data());
    viewMenu->addAction(m_nextGridInfoAction.data());
    m_separator = viewMenu->addSeparator();
}

void LatticeOverlayPlugin::RemoveMenuActions()
{
    // Deleting a QAction also takes it out of its menu and clears the QPointer. Deleting null does
    // nothing, so this may run when no entries exist.
    delete m_showGridAction.data();
    delete m_nextGridInfoAction.data();
    delete m_separator.data();
}

void LatticeOverlayPlugin::Follow(const char* event, qvl::INotifiable3* receiver, uintptr_t cookie, bool connect)
{
    // The cookie counts only when subscribing; a subscription is ended by interface, event name
    // and receiver.
    if (connect)
        m_events.Subscribe(vk::client::IGUIPlugin::IID(), event, receiver, cookie);
    else
        m_events.Unsubscribe(vk::client::IGUIPlugin::IID(), event, receiver);
}

void LatticeOverlayPlugin::ShowGridEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect)
{
    Follow("ShowGrid", receiver, cookie, connect);
}

void LatticeOverlayPlugin::NextGridInfoEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect)
{
    Follow("NextGridInfo", receiver, cookie, connect);
}

void LatticeOverlayPlugin::FireShowGrid(qvl::IObject* argument)
{
    m_events.Fire(vk::client::IGUIPlugin::IID(), "ShowGrid", static_cast<vk::client::IGUIPlugin*>(this), argument);
}

void LatticeOverlayPlugin::FireNextGridInfo(qvl::IObject* argument)
{
    m_events.Fire(vk::client::IGUIPlugin::IID(), "NextGridInfo", static_cast<vk::client::IGUIPlugin*>(this), argument);
}

void LatticeOverlayPlugin::onShowGrid(bool bEnabled)
{
    // A repeated state raises no event. On a real change the overlay is switched before "ShowGrid"
    // goes out, so receivers find the new state.
    if (bEnabled == m_bEnabled)
        return;
    m_bEnabled = bEnabled;
    if (m_overlay)
        m_overlay->SetEnabled(bEnabled);
    FireShowGrid(nullptr);
}

void LatticeOverlayPlugin::onNextGridInfo()
{
    // While the grid is off, a press only switches it on: the level stays and "NextGridInfo" is
    // not raised. Starting at level 1 and on, three presses give level 2, then level 0 and off,
    // then level 0 and on.
    if (!m_bEnabled) {
        if (m_showGridAction)
            m_showGridAction->trigger();
        return;
    }
    if (m_overlay) {
        // Past the grid the figure goes off, and comes back as the scale bar.
        if (m_overlay->GetDisplayLevel() == LatticeOverlayOverlay::LEVEL_GRID && m_showGridAction)
            m_showGridAction->trigger();
        // The trigger above runs onShowGrid before it returns, so the overlay is already off when
        // its level wraps from 2 to 0.
        m_overlay->NextDisplayLevel();
    }
    FireNextGridInfo(nullptr);
}
