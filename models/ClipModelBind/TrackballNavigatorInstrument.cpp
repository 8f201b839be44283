/*
 * Passes unmodified left-button drags to the trackball controller last given to SetController, and
 * shows the instrument only while one is held. The reference is weak, so the mouse path locks it
 * anew for each event it accepts, and the controller may go away between two of them. A change of
 * controller is announced as ActiveStateChanged, which goes through the private Raise like the
 * other events. Wheel and key events are accepted without effect.
 */
#include "TrackballNavigatorInstrument.h"

#include <qvl/Result.h>
#include <vk/IData.h>
#include <vk/ITriModel.h>

namespace clipmodelbind {

namespace {

const int kDragEnd = 7;

}  // namespace

CTrackballNavigatorInstrument::CTrackballNavigatorInstrument()
    : GUIInstrumentImpl(":/Resources/trackball.png", "Trackball Navigation", QCursor(Qt::PointingHandCursor), 0)
{
}

int CTrackballNavigatorInstrument::QueryInterface(const char* id, void** out) { return QueryInstrument(id, out); }

int CTrackballNavigatorInstrument::Draw(stereoout::IBasic2DRenderer*, vk::IContext*)
{
    return qvl::STATUS_NOT_IMPLEMENTED;
}

// A rejected event returns before SetHandled and so stays unmarked, for example a left drag with a
// modifier held. An event of kind 7 passes whatever its buttons and modifiers are.
int CTrackballNavigatorInstrument::OnMouseEvent(vk::IMouseEvent* event, vk::IContext* context)
{
    if (event == nullptr)
        return qvl::STATUS_OK;
    int buttons = 0, modifiers = 0, kind = 0;
    event->GetButtons(&buttons);
    event->GetModifiers(&modifiers);
    event->GetEventKind(&kind);
    // A modified left drag belongs to the view itself; the end of a drag
    // comes without buttons and must still finish the turn.
    if (!((buttons == vk::BUTTON_LEFT && modifiers == 0) || kind == kDragEnd))
        return qvl::STATUS_OK;
    if (qvl::Ref<CMultiLayerTrackballController> controller = m_controller.Lock())
        controller->OnMouseEvent(event, context);
    // Marked even when no controller could be locked, so an accepted drag is claimed either way.
    event->SetHandled();
    return qvl::STATUS_OK;
}

int CTrackballNavigatorInstrument::OnMouseWheelEvent(vk::IMouseWheelEvent*, vk::IContext*) { return qvl::STATUS_OK; }

int CTrackballNavigatorInstrument::IsVisible(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_controller.Get() != nullptr;
    return qvl::STATUS_OK;
}

int CTrackballNavigatorInstrument::Activate(qvl::IObject*) { return qvl::STATUS_OK; }

int CTrackballNavigatorInstrument::Deactivate() { return qvl::STATUS_NOT_IMPLEMENTED; }

int CTrackballNavigatorInstrument::OnKeyEvent(vk::IKeyEvent*, vk::IContext*) { return qvl::STATUS_OK; }

int CTrackballNavigatorInstrument::GetCurrentCursor(const QCursor**) { return qvl::STATUS_OK; }

int CTrackballNavigatorInstrument::RenderToImage(vk::IContext*, qvl::IConstImage**, vk::RectF*)
{
    return qvl::STATUS_OK;
}

// The answer depends only on whether the data offers ITriModel, not on whether a controller is
// held.
int CTrackballNavigatorInstrument::IsExclusiveFor(vk::IData* data, bool* out)
{
    QVL_CHECK_PRECOND(data != nullptr && out != nullptr);
    *out = static_cast<bool>(qvl::QueryRef<vk::ITriModel>(data));
    return qvl::STATUS_OK;
}

void CTrackballNavigatorInstrument::RaiseUpdated(qvl::IObject* argument)
{
    Raise(vk::IGUIInstrument::IID(), "Updated", argument);
}

void CTrackballNavigatorInstrument::RaiseActiveStateChanged(qvl::IObject* argument)
{
    Raise(vk::IGUIInstrument::IID(), "ActiveStateChanged", argument);
}

void CTrackballNavigatorInstrument::RaiseStarted(qvl::IObject* argument)
{
    Raise(vk::IGUIInstrument1::IID(), "Started", argument);
}

void CTrackballNavigatorInstrument::RaiseFinished(qvl::IObject* argument)
{
    Raise(vk::IGUIInstrument1::IID(), "Finished", argument);
}

void CTrackballNavigatorInstrument::RaiseFinishRequested(qvl::IObject* argument)
{
    Raise(vk::IGUIInstrument1::IID(), "FinishRequested", argument);
}

void CTrackballNavigatorInstrument::RaiseCursorChanged(qvl::IObject* argument)
{
    Raise(vk::IGUIInstrument2::IID(), "CursorChanged", argument);
}

// The sender is passed as the IGUIInstrument2 pointer whichever interface id the event is raised
// under.
void CTrackballNavigatorInstrument::Raise(const char* interfaceId, const char* name, qvl::IObject* argument)
{
    m_events.Fire(interfaceId, name, static_cast<vk::IGUIInstrument2*>(this), argument);
}

int CTrackballNavigatorInstrument::SetController(CMultiLayerTrackballController* controller)
{
    qvl::Ref<CMultiLayerTrackballController> held = m_controller.Lock();
    // Setting the held controller again, or null when none is held, raises no event.
    if (held.Get() == controller)
        return qvl::STATUS_OK;
    m_controller = controller;
    // Raised after the new reference is stored, so a listener that calls IsVisible or
    // GetController from its handler gets the new answer.
    RaiseActiveStateChanged(nullptr);
    return qvl::STATUS_OK;
}

}  // namespace clipmodelbind
