/*
 * Wraps the widget that draws a magnifier in an object with settings and events. Magnification and
 * shift are kept here, while visibility, geometry and parent are kept by the widget, so the calls
 * that touch those first check that the widget still exists. A setter applies its value, fires its
 * event and then asks for a repaint; SetGeometry has no event. Event arguments come from factories
 * looked up in CMagnifierViewImportsContainer, and without a factory the event still goes out,
 * with a null argument.
 */
#include "MagnifierView.h"

#include "MagnifierViewImportsContainer.h"
#include "MagnifierViewWidget.h"

#include <qvl/interfaces/ISimpleMap.h>
#include <qvl/interfaces/IVariant.h>

#include <QSizeF>

CMagnifierView::CMagnifierView(vk::IDataView8* view) { m_widget = new CMagnifierViewWidget(view, this, nullptr); }

// If Qt has already deleted the widget along with its parent, the QPointer is null and the delete
// does nothing.
CMagnifierView::~CMagnifierView()
{
    // The widget goes before "Destroyed", so that its magnifier stays valid
    // while it lives.
    delete m_widget.data();
}

int CMagnifierView::QueryInterface(const char* id, void** out)
{
    // IObject and IObjectBase are answered through the same base as the magnifier interfaces, so
    // comparing object pointers works whichever of these ids was asked for.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::IInternalMagnifierView>(vk::IInternalMagnifierView::IID(), this),
                                qvl::QueryPart<vk::IInternalMagnifierView>(vk::IMagnifierView::IID(), this),
                                qvl::QueryPart<vk::IInternalMagnifierView>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::IInternalMagnifierView>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IUserDataContainer>(qvl::IUserDataContainer::IID(), this)});
}

void CMagnifierView::Fire(const char* interfaceId, const char* event, qvl::IObject* argument)
{
    m_events.Fire(interfaceId, event, static_cast<vk::IInternalMagnifierView*>(this), argument);
}

void CMagnifierView::RequestRepaint()
{
    // This method returns nothing, so the failed check is reported by hand instead of through
    // QVL_CHECK_PRECOND, which is used where a status can be returned.
    if (!m_widget) {
        QVL_CHECK_LINE_("QVL_CHECK_PRECOND", __FILE__, __LINE__);
        return;
    }
    // update() only schedules a paint, and Qt merges several requests into one. A hidden widget
    // needs none, as it is painted when shown.
    if (m_widget->isVisible())
        m_widget->update();
}

int CMagnifierView::GetDataView(vk::IDataView** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    QVL_CHECK_PRECOND(m_widget);
    qvl::Ref<vk::IDataView8> view;
    m_widget->GetDataView(view.OutParam());
    // A view that the widget can no longer supply shows up as null here; *out then stays
    // untouched.
    QVL_RETURN_EPOINTER_IF_NULL(view);
    *out = static_cast<vk::IDataView*>(view.Detach());
    return qvl::STATUS_OK;
}

int CMagnifierView::SetVisible(bool visible)
{
    QVL_CHECK_PRECOND(m_widget);
    m_widget->setVisible(visible);
    qvl::Ref<qvl::IVariantFactory> variants =
        CMagnifierViewImportsContainer::Import<qvl::IVariantFactory>("VariantFactory");
    qvl::Ref<qvl::IVariant> argument = variants ? variants->CreateBool(visible) : qvl::Ref<qvl::IVariant>();
    // Fired on each call, even if the visibility was already the requested one.
    Fire(vk::IMagnifierView::IID(), "VisibilityChanged", argument.Get());
    RequestRepaint();
    return qvl::STATUS_OK;
}

// Qt's isVisible() also depends on the ancestors: after SetVisible(true) this still gives false
// while the parent is hidden.
int CMagnifierView::IsVisible(bool* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    QVL_CHECK_PRECOND(m_widget);
    *out = m_widget->isVisible();
    return qvl::STATUS_OK;
}

int CMagnifierView::SetMagnification(float magnification)
{
    // Any factor is stored as it comes, zero and negative ones included.
    m_magnification = magnification;
    qvl::Ref<qvl::IVariantFactory> variants =
        CMagnifierViewImportsContainer::Import<qvl::IVariantFactory>("VariantFactory");
    qvl::Ref<qvl::IVariant> argument = variants ? variants->CreateFloat(magnification) : qvl::Ref<qvl::IVariant>();
    // The factor is stored before this, so a handler that calls GetMagnification reads the new
    // value.
    Fire(vk::IMagnifierView::IID(), "MagnificationChanged", argument.Get());
    RequestRepaint();
    return qvl::STATUS_OK;
}

int CMagnifierView::GetMagnification(float* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_magnification;
    return qvl::STATUS_OK;
}

int CMagnifierView::SetMagnifierShift(const float* xy)
{
    QVL_RETURN_EPOINTER_IF_NULL(xy);
    m_shift[0] = xy[0];
    m_shift[1] = xy[1];
    qvl::Ref<qvl::IFactory> maps = CMagnifierViewImportsContainer::Import<qvl::IFactory>("SimpleMapFactory");
    qvl::Ref<qvl::ISimpleMap> argument = maps ? maps->CreateRef<qvl::ISimpleMap>() : qvl::Ref<qvl::ISimpleMap>();
    // The event carries both coordinates in one map: a shift of {1.5, -2} arrives as "x" = 1.5 and
    // "y" = -2.
    if (argument) {
        argument->SetDouble("x", xy[0]);
        argument->SetDouble("y", xy[1]);
    }
    // The interface id must be the one under which the header declares the event, here the
    // internal interface and not IMagnifierView.
    Fire(vk::IInternalMagnifierView::IID(), "MagnifierShiftChanged", argument.Get());
    RequestRepaint();
    return qvl::STATUS_OK;
}

int CMagnifierView::GetMagnifierShift(float* xy)
{
    QVL_RETURN_EPOINTER_IF_NULL(xy);
    xy[0] = m_shift[0];
    xy[1] = m_shift[1];
    return qvl::STATUS_OK;
}

int CMagnifierView::SetGeometry(int sizeMode, int alignment, const float* size)
{
    QVL_RETURN_EPOINTER_IF_NULL(size);
    QVL_CHECK_PRECOND(m_widget);
    // A refusal by the widget is passed on to the caller before any repaint is requested.
    QVL_FORWARD_FAILURE(m_widget->SetGeometry(sizeMode, alignment, QSizeF(size[0], size[1])));
    RequestRepaint();
    return qvl::STATUS_OK;
}

int CMagnifierView::SetParentWidget(QWidget* parent)
{
    QVL_RETURN_EPOINTER_IF_NULL(parent);
    QVL_CHECK_PRECOND(m_widget);
    // Setting the same parent again ends here, without an event or a repaint. Null is refused
    // above, so this call cannot detach the widget from its parent.
    if (m_widget->parentWidget() == parent)
        return qvl::STATUS_OK;
    m_widget->SetParentWidget(parent);
    Fire(vk::IInternalMagnifierView::IID(), "ParentWidgetChanged", nullptr);
    RequestRepaint();
    return qvl::STATUS_OK;
}
