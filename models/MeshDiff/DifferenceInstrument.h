// The point probe of the comparison view: a right click on the compared
// model marks the point and shows its distance from the referenced model.
#pragma once

#include "BasicPolyhedron.h"
#include "IVisualScale.h"
#include "LayerStateGuard.h"

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/interfaces/IConnection.h>
#include <qvl/interfaces/IImage.h>
#include <vk/client/I3DModelDataViewLayer.h>
#include <vk/client/IAppEvent.h>
#include <vk/client/IContext.h>
#include <vk/client/IDataView.h>

#include <string>

class QImage;

namespace meshdiff {

// The label beside a probed point: "%6.4f mm" of the distance, with a
// decimal point whatever the user's locale.
std::string DistanceLabel(double distance);

struct IntersectionState {
    float x = 0, y = 0;
    float scale = 0;
    bool valid = false;
};

struct IDiffDistanceInstrument : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IDiffDistanceInstrument/1.0")
    virtual int OnMouseEvent(vk::IMouseEvent* event, vk::IContext* context) = 0;
    virtual int RenderToImage(vk::IContext* context, qvl::IImage** image, vk::RectF* canvasRect) = 0;
    virtual int ShowIntersectionMarker() = 0;
    virtual int GetIntersectionState(IntersectionState* out) = 0;
    virtual int SetIntersectionState(const IntersectionState* in) = 0;
    virtual void DataUpdatedEvent(qvl::INotifiable3* listener, uintptr_t cookie, bool connect) = 0;

protected:
    ~IDiffDistanceInstrument() = default;
};

// The two polyhedra a probe measures between, built together: 0, or -1 when
// the conversion refuses either model (both outputs then stay as they were).
int BuildProbePolyhedra(vk::ITriModel* compared, vk::ITriModel* referenced, qvl::Ref<CBasicPolyhedron>& comparedOut,
                        qvl::Ref<CBasicPolyhedron>& referencedOut);

class CModelDifferenceInstrument : public IDiffDistanceInstrument, public qvl::ObjectImpl {
    QVL_IMPLEMENT_OBJECT(CModelDifferenceInstrument)
public:
    CModelDifferenceInstrument(vk::IDataView12* view, qvl::IImageFactory* imageFactory,
                               vk::ITriModelFactory* modelFactory,
                               InclusionScan::IPolyhedronMetricCalculator* calculator,
                               C3DLayerStateGuard* referencedGuard, C3DLayerStateGuard* comparedGuard,
                               IVisualScale* scale, int32_t delivery = qvl::DELIVERY_OWNER_THREAD);
    virtual ~CModelDifferenceInstrument();

    int QueryInterface(const char* id, void** out) override;

    int OnMouseEvent(vk::IMouseEvent* event, vk::IContext* context) override;
    int RenderToImage(vk::IContext* context, qvl::IImage** image, vk::RectF* canvasRect) override;
    int ShowIntersectionMarker() override;
    int GetIntersectionState(IntersectionState* out) override;
    int SetIntersectionState(const IntersectionState* in) override;
    void DataUpdatedEvent(qvl::INotifiable3* listener, uintptr_t cookie, bool connect) override;

    // Probes at a view point (pixels, origin bottom left): 0, -101 when
    // nothing lies there (the old probe is cleared), or a failure.
    int MeasureAtPoint(vk::IContext* context, const float point[2], float scale);
    // Gives the point markers on the compared model the point size of a view
    // scale; the size is otherwise the one of the scale at the probe.
    void ResizeIntersectionMarkers(float scale);
    double Distance() const { return m_distance; }
    bool HasProbe() const { return !m_noIntersection; }

private:
    void FireDataUpdated();
    int CalculatePointDistance();
    int ProjectIntersectionPoint(vk::IContext* context, float out[2]);
    int ConvertToImage(const QImage& picture, qvl::IImage** out);
    void OnScaleChanged(qvl::NotifyData& data);
    void OnTransformsChanged(qvl::NotifyData& data);
    void UpdateTextColor(qvl::NotifyData&);
    void ReadTextColor();

    qvl::NotifyWeakRef<vk::IDataView12> m_view;
    qvl::Ref<qvl::IImageFactory> m_imageFactory;
    qvl::Ref<vk::ITriModelFactory> m_modelFactory;
    qvl::Ref<InclusionScan::IPolyhedronMetricCalculator> m_calculator;
    qvl::Ref<C3DLayerStateGuard> m_referencedGuard;
    qvl::Ref<C3DLayerStateGuard> m_comparedGuard;
    qvl::NotifyWeakRef<vk::I3DModelDataViewLayer2> m_comparedLayer;
    qvl::NotifyWeakRef<IColorVisualScale> m_colorScale;
    bool m_trackTransforms = false;
    bool m_noIntersection = true;
    double m_point[3] = {0, 0, 0};
    double m_distance = 0;
    float m_screenPoint[2] = {0, 0};
    float m_scale = -1.0f;
    RGBA m_textColor{1, 1, 1, 1};
    bool m_repickPending = false;
    qvl::Ref<CBasicPolyhedron> m_comparedPolyhedron;
    qvl::Ref<CBasicPolyhedron> m_referencedPolyhedron;
};

}  // namespace meshdiff
