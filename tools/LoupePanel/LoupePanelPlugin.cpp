/*
 * Keeps one on/off flag and one current magnifier in step with the tab area's notices, the tool
 * button and the mouse. Initialize subscribes to the area; after that, a tab or view activation
 * reads the tab's state from its magnifiers, hides those of the inactive views and makes the
 * active view's magnifier current through AttachMagnifier. Button clicks go to
 * SetMagnifierVisible, and visibility notices come back through UpdateButtonState, so the two
 * sides settle on the same value. As an overlay on the active view, the same object steers the
 * magnified point from mouse events and marks it in the magnifier's own drawing passes.
 */
#include "LoupePanelPlugin.h"

#include <vk/client/ApplicationParts.h>
#include <vk/client/IDataView.h>

#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QToolButton>
#include <QWidget>

namespace {

// Check lines name the plug-in's source as they always have.
constexpr const char* kFile = "Src/LoupePanel";
constexpr int kLowerRightArea = 1;
constexpr int kOverlayOrder = -150;
// AddToolButton gives the button this object name and UpdateButtonState finds it again by the same
// name, as the tests do, so a change here has to reach all of them.
constexpr const char* kButtonName = "MagnifierVisibility";

qvl::Ref<vk::IDataView8> AsView(qvl::IObject* object) { return qvl::QueryRef<vk::IDataView8>(object); }

}  // namespace

int CLoupePanelPlugin::QueryInterface(const char* id, void** out)
{
    // The class has several interface bases, so the IObject and IObjectBase requests are both
    // answered through the IGUIPlugin base. That gives the object a single identity pointer
    // whichever interface the caller started from.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::client::IGUIPlugin>(vk::client::IGUIPlugin::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this),
                                qvl::QueryPart<vk::IOverlay>(vk::IOverlay::IID(), this)});
}

int CLoupePanelPlugin::Initialize()
{
    // The "Application" import has to be set before Initialize runs, because the tab area is taken
    // from it here.
    m_tabsArea = vk::TabsAreaOf<vk::IViewTabsArea2>(GetImport<vk::IApplication>("Application").Get()).Get();
    QVL_RETURN_EPOINTER_IF_NULL_AT(m_tabsArea, kFile, __LINE__);
    using A = vk::IViewTabsArea2;
    // The handlers create, change and drop widgets, which Qt allows on the GUI thread only, hence
    // delivery on the owner's thread.
    const int owner = qvl::DELIVERY_OWNER_THREAD;
    m_tabsArea.Connect(&A::TabActivated, this, &CLoupePanelPlugin::HandleTabActivated, owner);
    m_tabsArea.Connect(&A::TabRemoved, this, &CLoupePanelPlugin::HandleTabRemoved, owner);
    m_tabsArea.Connect(&A::ViewActivated, this, &CLoupePanelPlugin::HandleViewActivated, owner);
    m_tabsArea.Connect(&A::ViewDeactivated, this, &CLoupePanelPlugin::HandleViewDeactivated, owner);
    return qvl::STATUS_OK;
}

void CLoupePanelPlugin::FireUpdated(qvl::IObject* argument)
{
    m_events.Fire(vk::IOverlay::IID(), "Updated", static_cast<vk::IOverlay*>(this), argument);
}

int CLoupePanelPlugin::Uninitialize()
{
    m_toolbar.Reset();
    m_tabsArea = nullptr;
    m_magnifier = nullptr;
    m_stateTab = nullptr;
    return qvl::STATUS_OK;
}

void CLoupePanelPlugin::HandleTabActivated(qvl::NotifyData& data)
{
    m_toolbar.Reset();
    qvl::Ref<vk::IViewTab> tab = qvl::QueryRef<vk::IViewTab>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(tab, kFile, __LINE__);
    // The state is read before UpdateTabMagnifiers below, which hides magnifiers and applies this
    // flag to the active view. Reading it afterwards would only return what had just been written.
    GetTabMagnifierVisibility(tab.Get(), &m_bMagnifierVisible);
    m_stateTab = tab.Get();
    // The button has to exist before UpdateTabMagnifiers: it is created unchecked, and the
    // UpdateButtonState call at the end of AttachMagnifier is what gives it the tab's real state.
    AddToolButton(tab.Get());
    qvl::Ref<qvl::IObject> active;
    tab->GetActiveView(active.OutParam());
    UpdateTabMagnifiers(tab.Get(), active.Get());
}

// The tab counts as on as soon as one of its visible views has a visible magnifier; the loop stops
// there. Views outside the visible count are not asked, so a magnifier left on in a view that the
// layout hides does not switch the tab on. The result is preset to false, which is also what the
// caller keeps if a view or the manager fails early.
int CLoupePanelPlugin::GetTabMagnifierVisibility(vk::IViewTab* tab, bool* visible)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(tab, kFile, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(visible, kFile, __LINE__);
    *visible = false;
    const int shown = tab->GetVisibleViewsCount();
    for (int i = 0; i < shown; ++i) {
        qvl::Ref<qvl::IObject> object;
        QVL_FORWARD_FAILURE_AT(tab->GetView(i, object.OutParam()), kFile, __LINE__);
        qvl::Ref<vk::ILoupeManager> manager = Manager();
        QVL_RETURN_FAIL_IF_NULL_AT(manager, kFile, __LINE__);
        qvl::Ref<vk::IDataView8> view = AsView(object.Get());
        QVL_RETURN_EPOINTER_IF_NULL_AT(view, kFile, __LINE__);
        qvl::Ref<vk::IMagnifierView> magnifier;
        // CreateMagnifier also serves to fetch the magnifier a view already has, which is why its
        // visibility can tell the tab's earlier state.
        QVL_FORWARD_FAILURE_AT(manager->CreateMagnifier(view.Get(), magnifier.OutParam()), kFile, __LINE__);
        QVL_RETURN_FAIL_IF_NULL_AT(magnifier, kFile, __LINE__);
        QVL_FORWARD_FAILURE_AT(magnifier->IsVisible(visible), kFile, __LINE__);
        if (*visible)
            return qvl::STATUS_OK;
    }
    return qvl::STATUS_OK;
}

int CLoupePanelPlugin::AddToolButton(vk::IViewTab* tab)
{
    qvl::Ref<vk::IViewTab2> placed = qvl::QueryRef<vk::IViewTab2>(tab);
    QVL_RETURN_FAIL_IF_NULL_AT(placed, kFile, __LINE__);
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* button = new QToolButton;
    button->setObjectName(kButtonName);
    button->setShortcut(QKeySequence(Qt::Key_M));
    button->setIcon(QIcon(":/Resources/magnifier.png"));
    button->setIconSize(QSize(24, 24));
    button->setCheckable(true);
    button->setChecked(false);
    button->setToolTip("Click this button or press 'M' to \nenable/disable magnifier for current view.");
    button->setStatusTip("Click this button or press 'M' to enable/disable magnifier for current view.");
    layout->addWidget(button);
    // The button is also the connection's context object, so the lambda with its raw this goes
    // when the button goes. The status of SetMagnifierVisible is dropped: with no current
    // magnifier the button changes alone until the next UpdateButtonState.
    QObject::connect(
        button, &QToolButton::toggled, button, [this](bool on) { SetMagnifierVisible(on); }, Qt::DirectConnection);
    // Emptied first so that the test after the call tells whether this call produced a toolbar,
    // not whether an earlier one was still held.
    m_toolbar.Reset();
    const int status =
        placed->AddToolbar(kLowerRightArea, "Magnifier View", "com.velquor.vk.client.toolbar.loupeview/1.0", -100,
                           widget, m_toolbar.OutParam());
    // The widget has no parent, so it must be deleted here if nobody took it; the layout made it
    // the button's parent, so the button goes too. If a toolbar came back despite the failure, the
    // widget is left to it, since deleting it here could free it twice.
    if (status < 0 && !m_toolbar)
        delete widget;  // the tab did not take it
    QVL_FORWARD_FAILURE_AT(status, kFile, __LINE__);
    return qvl::STATUS_OK;
}

int CLoupePanelPlugin::UpdateTabMagnifiers(vk::IViewTab* tab, qvl::IObject* activeView)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(tab, kFile, __LINE__);
    // Every view, also those beyond the layout's cells: a view that a
    // smaller layout hides keeps no magnifier on screen.
    const int count = tab->GetViewsCount();
    for (int i = 0; i < count; ++i) {
        qvl::Ref<qvl::IObject> object;
        QVL_FORWARD_FAILURE_AT(tab->GetView(i, object.OutParam()), kFile, __LINE__);
        // The active view is passed over instead of being hidden and shown again; AttachMagnifier
        // sets its visibility after the loop.
        if (qvl::SameObject(object.Get(), activeView))
            continue;
        qvl::Ref<vk::ILoupeManager> manager = Manager();
        QVL_RETURN_FAIL_IF_NULL_AT(manager, kFile, __LINE__);
        qvl::Ref<vk::IDataView8> view = AsView(object.Get());
        QVL_RETURN_EPOINTER_IF_NULL_AT(view, kFile, __LINE__);
        qvl::Ref<vk::IMagnifierView> magnifier;
        QVL_FORWARD_FAILURE_AT(manager->CreateMagnifier(view.Get(), magnifier.OutParam()), kFile, __LINE__);
        QVL_RETURN_FAIL_IF_NULL_AT(magnifier, kFile, __LINE__);
        QVL_FORWARD_FAILURE_AT(magnifier->SetVisible(false), kFile, __LINE__);
    }
    QVL_FORWARD_FAILURE_AT(AttachMagnifier(activeView), kFile, __LINE__);
    return qvl::STATUS_OK;
}

int CLoupePanelPlugin::AttachMagnifier(qvl::IObject* object)
{
    qvl::Ref<vk::IDataView8> view = AsView(object);
    QVL_RETURN_EPOINTER_IF_NULL_AT(view, kFile, __LINE__);
    qvl::Ref<vk::ILoupeManager> manager = Manager();
    QVL_RETURN_FAIL_IF_NULL_AT(manager, kFile, __LINE__);
    // Cleared before the new one is requested, so a failure below leaves no current magnifier
    // instead of the previous view's, and a click cannot act on the wrong view.
    m_magnifier = nullptr;
    qvl::Ref<vk::IMagnifierView> magnifier;
    QVL_FORWARD_FAILURE_AT(manager->CreateMagnifier(view.Get(), magnifier.OutParam()), kFile, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(magnifier, kFile, __LINE__);
    m_magnifier = magnifier.Get();
    // Applied before the subscription, so this change does not come back through
    // OnVisibilityChanged; the explicit UpdateButtonState below brings the button in line.
    QVL_FORWARD_FAILURE_AT(SetMagnifierVisible(m_bMagnifierVisible), kFile, __LINE__);
    QVL_FORWARD_FAILURE_AT(m_magnifier.Connect(&vk::IMagnifierView::VisibilityChanged, this,
                                               &CLoupePanelPlugin::OnVisibilityChanged, qvl::DELIVERY_OWNER_THREAD),
                           kFile, __LINE__);
    UpdateButtonState();
    return qvl::STATUS_OK;
}

int CLoupePanelPlugin::SetMagnifierVisible(bool visible)
{
    QVL_CHECK_PRECOND_AT(m_magnifier, kFile, __LINE__);
    QVL_FORWARD_FAILURE_AT(m_magnifier->SetVisible(visible), kFile, __LINE__);
    // Stored only after the magnifier accepted the change, so a refused call leaves the flag at
    // its last applied value.
    m_bMagnifierVisible = visible;
    return qvl::STATUS_OK;
}

void CLoupePanelPlugin::OnVisibilityChanged(qvl::NotifyData&) { UpdateButtonState(); }

void CLoupePanelPlugin::UpdateButtonState()
{
    if (!m_magnifier || !m_toolbar)
        return;
    bool visible = false;
    // The button follows what the magnifier reports, not the stored flag. The two can differ, as a
    // magnifier counts as visible only while its view is on screen.
    m_magnifier->IsVisible(&visible);
    QWidget* widget = nullptr;
    if (m_toolbar->GetWidget(&widget) < 0 || widget == nullptr)
        return;
    // A real change emits toggled, which calls SetMagnifierVisible with the same value; this is
    // how the flag follows when another caller hides the magnifier. The round trip ends there,
    // because setChecked emits nothing when the value stays the same.
    if (auto* button = widget->findChild<QToolButton*>(kButtonName))
        button->setChecked(visible);
}

void CLoupePanelPlugin::HandleViewActivated(qvl::NotifyData& data)
{
    // Cleared ahead of the checks, so a notice without a usable view leaves no current magnifier.
    m_magnifier = nullptr;
    qvl::Ref<vk::IDataView2> view = qvl::QueryRef<vk::IDataView2>(data.argument);
    if (!view)
        return;
    // A view that already holds the overlay keeps its one copy.
    view->AddOverlay(this, kOverlayOrder);
    qvl::Ref<vk::IViewTab> tab;
    if (m_tabsArea)
        m_tabsArea->GetActiveTab(tab.OutParam());
    // A newly active tab announces its view before itself: its own
    // magnifiers give its state, not the state of the tab that was left.
    if (tab && !qvl::SameObject(m_stateTab.Get(), tab.Get())) {
        // Example: the first tab is on and a new second tab becomes active. Without this read the
        // flag would still be true, AttachMagnifier would show the second tab's magnifier, and
        // HandleTabActivated would then read that as the tab's own state.
        GetTabMagnifierVisibility(tab.Get(), &m_bMagnifierVisible);
        m_stateTab = tab.Get();
    }
    UpdateTabMagnifiers(tab.Get(), data.argument);
}

void CLoupePanelPlugin::HandleViewDeactivated(qvl::NotifyData& data)
{
    // Only the overlay is taken off here. The view's magnifier is hidden later, when
    // UpdateTabMagnifiers runs for the next active view of the tab.
    if (qvl::Ref<vk::IDataView2> view = qvl::QueryRef<vk::IDataView2>(data.argument))
        view->RemoveOverlay(this);
}

void CLoupePanelPlugin::HandleTabRemoved(qvl::NotifyData& data)
{
    qvl::Ref<vk::IViewTab> tab = qvl::QueryRef<vk::IViewTab>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(tab, kFile, __LINE__);
    const int count = tab->GetViewsCount();
    for (int i = 0; i < count; ++i) {
        qvl::Ref<qvl::IObject> object;
        // The status is ignored on purpose: a view that cannot be had must not stop the loop, or
        // the magnifiers of the views after it would stay with the manager.
        tab->GetView(i, object.OutParam());
        qvl::Ref<vk::ILoupeManager> manager = Manager();
        QVL_ASSERT_AND_RETURN_IF_NULL_AT(manager, kFile, __LINE__);
        // A view that is already gone goes as null, which the manager refuses.
        manager->RemoveMagnifierOfView(AsView(object.Get()).Get());
    }
}

int CLoupePanelPlugin::Draw(stereoout::IBasic2DRenderer* renderer, vk::IContext* context)
{
    QVL_CHECK_PRECOND_AT(renderer != nullptr && context != nullptr, kFile, __LINE__);
    qvl::Ref<vk::IContext1> pass = qvl::QueryRef<vk::IContext1>(context);
    if (!pass)
        return qvl::STATUS_OK;
    qvl::Ref<vk::IDataView> shown;
    pass->GetDataView(shown.OutParam());
    // The overlay sits on the view itself, so it is asked to draw in ordinary passes too. Only a
    // pass whose data view is a magnifier gets the cross.
    if (!qvl::QueryRef<vk::IMagnifierView>(shown.Get()))
        return qvl::STATUS_OK;
    float shift[2] = {0.0f, 0.0f};
    float scale = 1.0f;
    QVL_FORWARD_FAILURE_AT(pass->GetCanvasShift(shift), kFile, __LINE__);
    QVL_FORWARD_FAILURE_AT(pass->GetScale(&scale), kFile, __LINE__);
    // Dividing by the scale keeps the arms the same length on screen at any zoom. At scale 2 and
    // shift (3, -4) the arm is 5 and the centre (-3, 4), so the lines run from (-8, 4) to (2, 4)
    // and from (-3, -1) to (-3, 9).
    const float arm = 10.0f / scale;
    const float lines[8] = {-arm - shift[0], -shift[1],       arm - shift[0], -shift[1],
                            -shift[0],       -arm - shift[1], -shift[0],      arm - shift[1]};
    renderer->SetColor4f(0.0f, 0.0f, 0.0f, 0.75f);
    // The 8 counts floats, four for each of the two lines, not points or lines.
    renderer->DrawLines(lines, 8);
    return qvl::STATUS_OK;
}

int CLoupePanelPlugin::OnMouseEvent(vk::IMouseEvent* event, vk::IContext* context)
{
    // Looked up before the arguments are checked, so without a current magnifier even a null event
    // returns STATUS_OK.
    qvl::Ref<vk::IInternalMagnifierView> magnifier = qvl::QueryRef<vk::IInternalMagnifierView>(m_magnifier.Get());
    if (!magnifier)
        return qvl::STATUS_OK;
    QVL_CHECK_PRECOND_AT(event != nullptr && context != nullptr, kFile, __LINE__);
    int kind = 0;
    QVL_FORWARD_FAILURE_AT(event->GetEventKind(&kind), kFile, __LINE__);
    // Kind 5 is a drag start; the magnified point stays where it was.
    if (kind == 5)
        return qvl::STATUS_OK;
    int x = 0, y = 0;
    event->GetPosition(&x, &y);
    float canvas[2] = {0.0f, 0.0f};
    float shift[2] = {0.0f, 0.0f};
    QVL_FORWARD_FAILURE_AT(context->ScreenToCanvas(vk::PointF{float(x), float(y)}, canvas), kFile, __LINE__);
    QVL_FORWARD_FAILURE_AT(context->GetCanvasShift(shift), kFile, __LINE__);
    // The context's own shift is added to the canvas point: canvas (10, 5) with shift (3, -4)
    // gives (13, 1). Visibility is not asked, so the point follows the mouse while the magnifier
    // is hidden too.
    const float magnified[2] = {canvas[0] + shift[0], canvas[1] + shift[1]};
    QVL_FORWARD_FAILURE_AT(magnifier->SetMagnifierShift(magnified), kFile, __LINE__);
    return qvl::STATUS_OK;
}

int CLoupePanelPlugin::OnMouseWheel(int, int, vk::IContext*) { return qvl::STATUS_NOT_SUPPORTED; }
