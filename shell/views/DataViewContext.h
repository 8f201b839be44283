// One pass of a frame or one input event of a data view: its pass kind,
// frame code and rectangle, and a snapshot of the view's scale and canvas
// shift for the mapping between widget pixels and canvas units.
#pragma once

#include <vk/client/IDataView.h>

#include <qvl/helpers/Ref.h>
#include <qvl/ObjectImpl.h>

class CDataViewContext : public vk::IContext1, public qvl::ObjectImpl {
public:
    // Copies the view's scale and shift now; holds the view weakly.
    CDataViewContext(vk::IDataView2* view, int passKind, int frame, const vk::RectF& rect);
    // Explicit values, for callers without a view.
    CDataViewContext(int passKind, int frame, const vk::RectF& rect, float scale, float shiftX, float shiftY);

    QVL_IMPLEMENT_OBJECT(CDataViewContext)
    int QueryInterface(const char* id, void** out) override;

    int GetPassKind(int* out) override;
    int GetFrame(int* out) override;
    int GetViewport(vk::RectF* out) override;
    int GetVisibleCanvasRect(vk::RectF* out) override;
    int GetScale(float* out) override;
    int GetCanvasShift(float out[2]) override;
    int ScreenToCanvas(vk::PointF point, float out[2]) override;
    int CanvasToScreen(vk::PointF point, float out[2]) override;
    int GetDataView(vk::IDataView** out) override;

    const vk::RectF& Rect() const { return m_rect; }

private:
    int m_passKind;
    int m_frame;
    vk::RectF m_rect;
    float m_scale = 1.0f;
    float m_shift[2] = {0.0f, 0.0f};
    qvl::WeakRef<vk::IDataView2> m_view;
};
