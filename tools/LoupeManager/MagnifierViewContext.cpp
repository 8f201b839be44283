/*
 * Answers the questions of code that draws into a magnifier, using values placed here beforehand
 * by the setters. The conversions combine viewport, scale and shift, so all three must be set for
 * the current pass before anything is converted. Screen y grows downwards and canvas y upwards,
 * and the canvas point opposite to the shift lies at the middle of the viewport. ScreenToCanvas
 * and CanvasToScreen undo each other, apart from rounding, so a change to one needs the same
 * change in the other.
 */
#include "MagnifierViewContext.h"

#include <vk/client/IDataView.h>

namespace {

// The data view of a magnifier's pass as the context's interface types it:
// every query is the magnifier's own (so the object is the magnifier, and no
// data view, to whoever asks), while a caller that uses the pointer as the
// data view it is typed as meets a view that has nothing to offer instead of
// the magnifier's own operations in those slots.
class CMagnifierPassView : public vk::IDataView, public qvl::ObjectImpl {
public:
    // Takes a strong reference, so the magnifier outlives each pass view that forwards queries to
    // it.
    explicit CMagnifierPassView(qvl::Ref<vk::IInternalMagnifierView> magnifier) : m_magnifier(std::move(magnifier)) {}
    QVL_IMPLEMENT_OBJECT(CMagnifierPassView)
    int QueryInterface(const char* id, void** out) override { return m_magnifier->QueryInterface(id, out); }
    int Activate() override { return qvl::STATUS_NOT_IMPLEMENTED; }
    int Deactivate() override { return qvl::STATUS_NOT_IMPLEMENTED; }
    int GetWidget(QWidget** out) override { return Nothing(out); }
    int GetData(vk::IData** out) override { return Nothing(out); }

private:
    // Clears the result before reporting failure, so a caller that ignores the status finds null
    // and not a stale pointer.
    template <typename T>
    static int Nothing(T** out)
    {
        if (out == nullptr)
            return qvl::STATUS_NULL_POINTER;
        *out = nullptr;
        return qvl::STATUS_NOT_IMPLEMENTED;
    }
    qvl::Ref<vk::IInternalMagnifierView> m_magnifier;
};

}  // namespace

// The member is a weak reference: the context does not keep the magnifier alive.
CMagnifierViewContext::CMagnifierViewContext(vk::IInternalMagnifierView* magnifier) { m_magnifier = magnifier; }

int CMagnifierViewContext::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::IContext1>(vk::IContext1::IID(), this),
                                qvl::QueryPart<vk::IContext1>(vk::IContext::IID(), this),
                                qvl::QueryPart<vk::IContext1>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::IContext1>(qvl::IObjectBase::IID(), this)});
}

int CMagnifierViewContext::GetPassKind(int* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_passKind;
    return qvl::STATUS_OK;
}

int CMagnifierViewContext::GetFrame(int* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_frame;
    return qvl::STATUS_OK;
}

int CMagnifierViewContext::GetViewport(vk::RectF* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_viewport;
    return qvl::STATUS_OK;
}

int CMagnifierViewContext::GetVisibleCanvasRect(vk::RectF* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    float corner[2] = {0.0f, 0.0f};
    // The last pixel row of the viewport is the lowest canvas edge, so its left end is the corner
    // with the smallest coordinates. For a viewport of {0, 0, 200, 100}, scale 2 and no shift,
    // bottom is 99, the corner is (-50, -25) and the rectangle measures 100 by 50.
    const float bottom = m_viewport.y + m_viewport.height - 1.0f;
    QVL_FORWARD_FAILURE(ScreenToCanvas(vk::PointF{m_viewport.x, bottom}, corner));
    *out = vk::RectF{corner[0], corner[1], m_viewport.width / m_scale, m_viewport.height / m_scale};
    return qvl::STATUS_OK;
}

int CMagnifierViewContext::GetScale(float* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_scale;
    return qvl::STATUS_OK;
}

int CMagnifierViewContext::GetCanvasShift(float out[2])
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    out[0] = m_shift[0];
    out[1] = m_shift[1];
    return qvl::STATUS_OK;
}

int CMagnifierViewContext::ScreenToCanvas(vk::PointF point, float out[2])
{
    QVL_CHECK_PRECOND(out != nullptr);
    const float dx = point.x - m_viewport.x;
    // Measured from the viewport's middle, then scaled, then shifted. With a viewport of {0, 0,
    // 200, 100}, scale 2 and shift (10, 0), the pixel (150, 49) gives x = 50 / 2 - 10 = 15 and y =
    // (50 - 49 - 1) / 2 = 0.
    out[0] = static_cast<float>((dx - double(m_viewport.width) * 0.5) / m_scale - m_shift[0]);
    out[1] =
        static_cast<float>((double(m_viewport.height) * 0.5 - point.y + m_viewport.y - 1.0) / m_scale - m_shift[1]);
    return qvl::STATUS_OK;
}

int CMagnifierViewContext::CanvasToScreen(vk::PointF point, float out[2])
{
    QVL_CHECK_PRECOND(out != nullptr);
    // The shift is added before scaling, so it counts in canvas units. With the same numbers,
    // canvas (15, 0) becomes 25 * 2 + 100 = 150 and 0 + 50 - 1 = 49, the pixel it came from.
    const float x = (point.x + m_shift[0]) * m_scale;
    const float y = (-m_shift[1] - point.y) * m_scale;
    out[0] = static_cast<float>(x + double(m_viewport.width) * 0.5 + m_viewport.x);
    out[1] = static_cast<float>(y + double(m_viewport.height) * 0.5 - 1.0 + m_viewport.y);
    return qvl::STATUS_OK;
}

int CMagnifierViewContext::GetDataView(vk::IDataView** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    // Once the magnifier is gone, *out is null although the status is OK, so callers must test the
    // pointer. Each call makes a new wrapper, so two results differ as pointers even for the same
    // magnifier.
    qvl::Ref<vk::IInternalMagnifierView> magnifier = m_magnifier.Lock();
    *out = magnifier ? qvl::Ref<vk::IDataView>(new CMagnifierPassView(std::move(magnifier))).Detach() : nullptr;
    return qvl::STATUS_OK;
}

int CMagnifierViewContext::SetScale(float scale)
{
    // Must not be zero when ScreenToCanvas or GetVisibleCanvasRect is called, as both divide by
    // it.
    m_scale = scale;
    return qvl::STATUS_OK;
}

int CMagnifierViewContext::SetCanvasShift(const float shift[2])
{
    // Reads two floats without a null check. A positive x moves the picture right and a positive y
    // moves it up: at scale 2, a shift of 10 moves it 20 pixels.
    m_shift[0] = shift[0];
    m_shift[1] = shift[1];
    return qvl::STATUS_OK;
}

int CMagnifierViewContext::SetPassKind(int kind)
{
    m_passKind = kind;
    return qvl::STATUS_OK;
}

int CMagnifierViewContext::SetFrame(int frame)
{
    m_frame = frame;
    return qvl::STATUS_OK;
}

int CMagnifierViewContext::SetViewport(const vk::RectF& viewport)
{
    // Copied, so the caller's rectangle may change afterwards. Its x and y need not be zero; both
    // conversions take them into account.
    m_viewport = viewport;
    return qvl::STATUS_OK;
}
