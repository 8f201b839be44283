// The drawing context that a magnifier hands to the overlays and instruments
// drawing into it: the magnified scale and shift, the pass, the conversions
// between widget pixels and canvas units, and the magnifier as its view.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>
#include <vk/client/IContext.h>
#include <vk/client/ILoupeManager.h>

class CMagnifierViewContext : public vk::IContext1, public qvl::ObjectImpl {
public:
    explicit CMagnifierViewContext(vk::IInternalMagnifierView* magnifier);

    QVL_IMPLEMENT_OBJECT(CMagnifierViewContext)
    int QueryInterface(const char* id, void** out) override;

    int GetPassKind(int* out) override;
    int GetFrame(int* out) override;
    int GetViewport(vk::RectF* out) override;
    int GetVisibleCanvasRect(vk::RectF* out) override;
    int GetScale(float* out) override;
    int GetCanvasShift(float out[2]) override;
    int ScreenToCanvas(vk::PointF point, float out[2]) override;
    int CanvasToScreen(vk::PointF point, float out[2]) override;
    // The magnifier, not the view behind it: callers tell a magnifier's pass
    // by a failing IDataView query and reach the view through the magnifier.
    // The object handed out answers every query as the magnifier does; used
    // as the data view it is typed as, it offers nothing.
    int GetDataView(vk::IDataView** out) override;

    int SetScale(float scale);
    int SetCanvasShift(const float shift[2]);
    int SetPassKind(int kind);
    int SetFrame(int frame);
    int SetViewport(const vk::RectF& viewport);

private:
    qvl::WeakRef<vk::IInternalMagnifierView> m_magnifier;
    float m_scale = 1.0f;
    float m_shift[2] = {0.0f, 0.0f};
    vk::RectF m_viewport{0.0f, 0.0f, 0.0f, 0.0f};
    int m_passKind = 0;
    int m_frame = 0;
};
