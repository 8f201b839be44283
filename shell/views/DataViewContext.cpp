/*
 * Converts points between widget pixels, where y grows downwards, and canvas units, where y grows
 * upwards, for one rectangle with a fixed scale and shift. The constructors fix all the inputs,
 * and the methods only read them, so later changes to the view do not affect a context that
 * already exists. The visible rectangle is derived through the same mapping as single points. Both
 * directions must stay exact inverses, and the scale must not be zero, since one of them divides
 * by it.
 */
#include "DataViewContext.h"

CDataViewContext::CDataViewContext(vk::IDataView2* view, int passKind, int frame, const vk::RectF& rect)
    : m_passKind(passKind), m_frame(frame), m_rect(rect), m_view(view)
{
    // Without a view the member defaults stay: scale 1 and no shift.
    if (view != nullptr) {
        view->GetScale(&m_scale);
        view->GetCanvasShift(m_shift);
    }
}

CDataViewContext::CDataViewContext(int passKind, int frame, const vk::RectF& rect, float scale, float shiftX,
                                   float shiftY)
    : m_passKind(passKind), m_frame(frame), m_rect(rect), m_scale(scale), m_shift{shiftX, shiftY}
{
}

int CDataViewContext::QueryInterface(const char* id, void** out)
{
    // The four ids lead to the same IContext1 pointer, so a caller gets one address whichever it
    // asks for.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::IContext1>(vk::IContext1::IID(), this),
                                qvl::QueryPart<vk::IContext1>(vk::IContext::IID(), this),
                                qvl::QueryPart<vk::IContext1>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::IContext1>(qvl::IObjectBase::IID(), this)});
}

int CDataViewContext::GetPassKind(int* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_passKind;
    return qvl::STATUS_OK;
}

int CDataViewContext::GetFrame(int* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_frame;
    return qvl::STATUS_OK;
}

int CDataViewContext::GetViewport(vk::RectF* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_rect;
    return qvl::STATUS_OK;
}

int CDataViewContext::GetVisibleCanvasRect(vk::RectF* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    float corner[2] = {0.0f, 0.0f};
    // Maps the last pixel row at the left edge, which gives the lower left corner. For a rectangle
    // of 800 by 600 at the origin, scale 2 and no shift, pixel (0, 599) gives (-200, -150), and
    // the size becomes 400 by 300.
    ScreenToCanvas(vk::PointF{m_rect.x, m_rect.y + m_rect.height - 1.0f}, corner);
    out->x = corner[0];
    out->y = corner[1];
    out->width = static_cast<float>(static_cast<double>(m_rect.width) / m_scale);
    out->height = static_cast<float>(static_cast<double>(m_rect.height) / m_scale);
    return qvl::STATUS_OK;
}

int CDataViewContext::GetScale(float* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_scale;
    return qvl::STATUS_OK;
}

int CDataViewContext::GetCanvasShift(float out[2])
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    out[0] = m_shift[0];
    out[1] = m_shift[1];
    return qvl::STATUS_OK;
}

// The canvas origin is the centre of the pass rectangle, y grows upwards.
int CDataViewContext::ScreenToCanvas(vk::PointF point, float out[2])
{
    QVL_CHECK_PRECOND(out != nullptr);
    const double s = m_scale;
    out[0] = static_cast<float>((double(point.x) - m_rect.x - m_rect.width * 0.5) / s - m_shift[0]);
    // The 1 makes the last pixel row land exactly on the lower edge. With height 600 and scale 2,
    // row 0 maps to 149.5 and row 599 to -150.
    out[1] = static_cast<float>((m_rect.height * 0.5 - point.y + m_rect.y - 1.0) / s - m_shift[1]);
    return qvl::STATUS_OK;
}

int CDataViewContext::CanvasToScreen(vk::PointF point, float out[2])
{
    QVL_CHECK_PRECOND(out != nullptr);
    const double s = m_scale;
    out[0] = static_cast<float>((double(point.x) + m_shift[0]) * s + m_rect.width * 0.5 + m_rect.x);
    // Solves the formula of ScreenToCanvas for the pixel: with the same numbers, 149.5 gives -299
    // + 300 - 1 = 0.
    out[1] = static_cast<float>((-double(m_shift[1]) - point.y) * s + m_rect.height * 0.5 - 1.0 + m_rect.y);
    return qvl::STATUS_OK;
}

int CDataViewContext::GetDataView(vk::IDataView** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    // The view is held weakly, so it may be gone by now; the caller then gets success with a null
    // pointer and has to test it.
    qvl::Ref<vk::IDataView2> view = m_view.Lock();
    *out = view.Detach();
    return qvl::STATUS_OK;
}
