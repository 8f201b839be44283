#include "TrackballNavigatorInstrument.h"

#include <qvl/Result.h>
#include <vk/IData.h>
#include <vk/ITriModel.h>

namespace clipmodelbind {

namespace {

const int kDragEnd = 7;

}  // namespace

CTrackballNavigatorInstrument::CTrackballNavigatorInstrument()
    : m_cursor(Qt::PointingHandCursor), m_name("Trackball Navigation")
{
}

int CTrackballNavigatorInstrument::QueryInterface(const char* id, void** out)
{
    using Self = vk::IGUIInstrument2;
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<Self>(vk::IGUIInstrument2::IID(), this), qvl::QueryPart<Self>(vk::IGUIInstrument1::IID(), this),
         qvl::QueryPart<Self>(vk::IGUIInstrument::IID(), this), qvl::QueryPart<Self>(qvl::IObject::IID(), this),
         qvl::QueryPart<Self>(qvl::IObjectBase::IID(), this)});
}

int CTrackballNavigatorInstrument::Draw(stereoout::IBasic2DRenderer*, vk::IContext*)
{
    return qvl::STATUS_NOT_IMPLEMENTED;
}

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

int CTrackballNavigatorInstrument::Activate() { return qvl::STATUS_OK; }

int CTrackballNavigatorInstrument::Deactivate() { return qvl::STATUS_NOT_IMPLEMENTED; }

int CTrackballNavigatorInstrument::GetIcon(const QIcon** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    // Loaded at first use: the instrument is made while the library loads,
    // before the application exists.
    if (m_icon.isNull())
        m_icon = QIcon(":/Resources/trackball.png");
    *out = &m_icon;
    return qvl::STATUS_OK;
}

int CTrackballNavigatorInstrument::GetName(const QString** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = &m_name;
    return qvl::STATUS_OK;
}

int CTrackballNavigatorInstrument::GetCursor(const QCursor** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = &m_cursor;
    return qvl::STATUS_OK;
}

int CTrackballNavigatorInstrument::GetOrder(int* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = 0;
    return qvl::STATUS_OK;
}

int CTrackballNavigatorInstrument::OnKeyEvent(vk::IKeyEvent*, vk::IContext*) { return qvl::STATUS_OK; }

int CTrackballNavigatorInstrument::GetCurrentCursor(const QCursor**) { return qvl::STATUS_OK; }

int CTrackballNavigatorInstrument::RenderToImage(vk::IContext*, qvl::IConstImage**, vk::RectF*)
{
    return qvl::STATUS_OK;
}

int CTrackballNavigatorInstrument::IsExclusiveFor(vk::IData* data, bool* out)
{
    QVL_CHECK_PRECOND(data != nullptr && out != nullptr);
    *out = static_cast<bool>(qvl::QueryRef<vk::ITriModel>(data));
    return qvl::STATUS_OK;
}

int CTrackballNavigatorInstrument::SetController(CMultiLayerTrackballController* controller)
{
    qvl::Ref<CMultiLayerTrackballController> held = m_controller.Lock();
    if (held.Get() == controller)
        return qvl::STATUS_OK;
    m_controller = controller;
    m_events.Fire(vk::IGUIInstrument::IID(), "ActiveStateChanged", static_cast<vk::IGUIInstrument2*>(this), nullptr);
    return qvl::STATUS_OK;
}

}  // namespace clipmodelbind
