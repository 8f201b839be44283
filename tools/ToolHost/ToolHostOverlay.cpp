// The instruments server as an overlay of the views: what the active
// instrument draws and receives, and the cursors of the views.
#include "ToolHostPlugin.h"

#include "InstrumentPicture.h"

#include <QCursor>
#include <QWidget>

#include <vk/client/IContext.h>
#include <vk/client/ILoupeManager.h>

namespace {

const QCursor& ForbiddenCursor()
{
    static const QCursor cursor(Qt::ForbiddenCursor);
    return cursor;
}

// The forbidden cursor on a locked view, else the given one, else Qt's default.
void ShowCursor(QWidget* widget, bool locked, const QCursor* cursor)
{
    if (locked)
        widget->setCursor(ForbiddenCursor());
    else if (cursor != nullptr)
        widget->setCursor(*cursor);
    else
        widget->setCursor(QCursor());
}

}  // namespace

bool CToolHostPlugin::ActiveViewScope()
{
    bool scope = false;
    if (qvl::Ref<vk::IGUIInstrument3> third = qvl::QueryRef<vk::IGUIInstrument3>(m_activeInstrument.Get()))
        third->GetViewScope(&scope);
    return scope;
}

const QCursor* CToolHostPlugin::ActiveDefaultCursor()
{
    const QCursor* cursor = nullptr;
    if (m_activeInstrument)
        m_activeInstrument->GetCursor(&cursor);
    return cursor;
}

bool CToolHostPlugin::AcceptsView(qvl::IObject* view)
{
    if (ActiveViewScope())
        return true;
    qvl::Ref<vk::IDataView8> candidate = qvl::QueryRef<vk::IDataView8>(view);
    if (!candidate && view != nullptr) {
        // A magnifier counts as the view that it magnifies.
        if (qvl::Ref<vk::IMagnifierView> held = qvl::QueryRef<vk::IMagnifierView>(view)) {
            qvl::Ref<vk::IDataView> shown;
            held->GetDataView(shown.OutParam());
            candidate = qvl::QueryRef<vk::IDataView8>(shown.Get());
        }
    }
    qvl::Ref<vk::IDataView8> reference = m_activeView.Lock();
    return candidate.Get() == reference.Get();
}

qvl::Ref<qvl::IObject> CToolHostPlugin::ViewOfEvent(vk::IAppEvent* event)
{
    qvl::Ref<qvl::IObject> view;
    if (event != nullptr)
        event->GetSender(view.OutParam());
    return view;
}

qvl::Ref<qvl::IObject> CToolHostPlugin::ViewOfContext(vk::IContext* context)
{
    qvl::Ref<vk::IContext1> withView = qvl::QueryRef<vk::IContext1>(context);
    qvl::Ref<vk::IDataView> view;
    if (withView)
        withView->GetDataView(view.OutParam());
    return qvl::Ref<qvl::IObject>(view.Get());
}

int CToolHostPlugin::Draw(stereoout::IBasic2DRenderer* renderer, vk::IContext* context)
{
    if (!m_activeInstrument || !qvl::QueryRef<vk::IContext1>(context))
        return qvl::STATUS_OK;
    if (!AcceptsView(ViewOfContext(context).Get()))
        return qvl::STATUS_OK;
    return m_activeInstrument->Draw(renderer, context);
}

int CToolHostPlugin::OnMouseEvent(vk::IMouseEvent* event, vk::IContext* context)
{
    if (!m_activeInstrument || !AcceptsView(ViewOfEvent(event).Get()))
        return qvl::STATUS_OK;
    return m_activeInstrument->OnMouseEvent(event, context);
}

int CToolHostPlugin::OnMouseWheel(int, int, vk::IContext*) { return qvl::STATUS_NOT_SUPPORTED; }

int CToolHostPlugin::OnMouseWheelEvent(vk::IMouseWheelEvent* event, vk::IContext* context)
{
    if (!m_activeInstrument || !AcceptsView(ViewOfEvent(event).Get()))
        return qvl::STATUS_OK;
    return m_activeInstrument->OnMouseWheelEvent(event, context);
}

int CToolHostPlugin::OnKeyEvent(vk::IKeyEvent* event, vk::IContext* context)
{
    qvl::Ref<vk::IGUIInstrument1> first = qvl::QueryRef<vk::IGUIInstrument1>(m_activeInstrument.Get());
    if (!first || !AcceptsView(ViewOfEvent(event).Get()))
        return qvl::STATUS_OK;
    return first->OnKeyEvent(event, context);
}

int CToolHostPlugin::RenderToImage(vk::IContext* context, qvl::IImage** out, vk::RectF* rect)
{
    qvl::Ref<vk::IGUIInstrument2> second = qvl::QueryRef<vk::IGUIInstrument2>(m_activeInstrument.Get());
    if (!second || !qvl::QueryRef<vk::IContext1>(context) || !AcceptsView(ViewOfContext(context).Get()))
        return qvl::STATUS_OK;
    // The instrument hands a read-only picture, the views take their
    // overlays' pictures through the writable face.
    qvl::Ref<qvl::IConstImage> picture;
    const int status = second->RenderToImage(context, picture.OutParam(), rect);
    if (out != nullptr)
        *out = CInstrumentPicture::ForView(picture.Get()).Detach();
    return status;
}

void CToolHostPlugin::SetViewCursor(qvl::IObject* view, const QCursor* cursor)
{
    bool locked = false;
    QWidget* widget = nullptr;
    if (qvl::Ref<vk::IDataView10> data = qvl::QueryRef<vk::IDataView10>(view)) {
        if (data->GetWidget(&widget) < 0)
            widget = nullptr;
        data->GetLockMode(&locked);
    }
    if (widget != nullptr)
        ShowCursor(widget, locked, cursor);
}

int CToolHostPlugin::SetCursorOnAllViews(const QCursor* cursor)
{
    qvl::Ref<vk::IViewTab> tab;
    if (!m_tabsArea || m_tabsArea->GetActiveTab(tab.OutParam()) < 0 || !tab)
        return qvl::STATUS_OK;
    for (int i = 0; i < tab->GetViewsCount(); ++i) {
        qvl::Ref<qvl::IObject> view;
        QVL_FORWARD_FAILURE_AT(tab->GetView(i, view.OutParam()), kToolHostSource, 1040);
        qvl::Ref<vk::IDataView10> data = qvl::QueryRef<vk::IDataView10>(view.Get());
        QWidget* widget = nullptr;
        if (!data || data->GetWidget(&widget) < 0 || widget == nullptr)
            continue;
        // A view whose lock mode cannot be read ends the round: it and the
        // views after it keep their cursors.
        bool locked = false;
        QVL_FORWARD_FAILURE_AT(data->GetLockMode(&locked), kToolHostSource, 1049);
        ShowCursor(widget, locked, cursor);
    }
    return qvl::STATUS_OK;
}

void CToolHostPlugin::UpdateCursorsOfActiveTab()
{
    qvl::Ref<vk::IViewTab> tab;
    if (!m_tabsArea || m_tabsArea->GetActiveTab(tab.OutParam()) < 0 || !tab)
        return;
    ApplyCursor(tab.Get(), ActiveDefaultCursor());
}

void CToolHostPlugin::ApplyCursor(vk::IViewTab* tab, const QCursor* cursor)
{
    SetCursorOnAllViews(nullptr);
    if (ActiveViewScope()) {
        SetCursorOnAllViews(cursor);
        return;
    }
    qvl::Ref<qvl::IObject> active;
    tab->GetActiveView(active.OutParam());
    if (active)
        SetViewCursor(active.Get(), cursor);
}

void CToolHostPlugin::OnViewActivated(qvl::NotifyData& data)
{
    qvl::Ref<vk::IDataView2> view = qvl::QueryRef<vk::IDataView2>(data.argument);
    if (!view) {
        SetActiveInstrument(nullptr);
        return;
    }
    view->AddOverlay(AsOverlay(), kToolHostOverlayOrder);
    m_activeView = qvl::QueryRef<vk::IDataView8>(view.Get()).Get();
    if (ActiveViewScope())
        return;
    SetCursorOnAllViews(nullptr);
    SetViewCursor(view.Get(), ActiveDefaultCursor());
}

void CToolHostPlugin::OnViewAdded(qvl::NotifyData& data)
{
    qvl::Ref<vk::IDataView2> view = qvl::QueryRef<vk::IDataView2>(data.argument);
    if (view && m_activeInstrument && ActiveViewScope())
        SetViewCursor(view.Get(), ActiveDefaultCursor());
}

void CToolHostPlugin::OnViewLockModeChanged(qvl::NotifyData& data)
{
    qvl::Ref<vk::IDataView10> view = qvl::QueryRef<vk::IDataView10>(data.argument);
    if (!view)
        return;
    QWidget* widget = nullptr;
    if (view->GetWidget(&widget) < 0 || widget == nullptr)
        return;
    bool locked = false;
    view->GetLockMode(&locked);
    if (locked) {
        widget->setCursor(ForbiddenCursor());
        return;
    }
    if (!m_activeInstrument)
        return;
    const QCursor* cursor = ActiveDefaultCursor();
    qvl::Ref<vk::IDataView8> active = m_activeView.Lock();
    const bool served = ActiveViewScope() || qvl::SameObject(view.Get(), active.Get());
    if (served && cursor != nullptr)
        widget->setCursor(*cursor);
    else
        widget->setCursor(QCursor());
}

void CToolHostPlugin::OnInstrumentCursorChanged(qvl::NotifyData& data)
{
    if (!m_tabsArea || !m_cursorSource)
        return;
    qvl::Ref<vk::IGUIInstrument2> sender = qvl::QueryRef<vk::IGUIInstrument2>(data.sender);
    if (!qvl::SameObject(sender.Get(), m_cursorSource.Get()))
        return;
    qvl::Ref<vk::IViewTab> tab;
    m_tabsArea->GetActiveTab(tab.OutParam());
    if (!tab)
        return;
    const QCursor* cursor = nullptr;
    m_cursorSource->GetCurrentCursor(&cursor);
    ApplyCursor(tab.Get(), cursor);
}
