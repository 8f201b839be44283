// One comparison of the two models shown in a view: the work on a worker
// thread behind the progress dialog, then the distances into the scale, the
// painted model into the compared layer, and the layers set up for viewing.
#pragma once

#include "ComparisonJob.h"
#include "IVisualScale.h"
#include "LayerStateGuard.h"

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/interfaces/IConnection.h>

#include <vector>

namespace meshdiff {

class CCompareProcessor : public qvl::IObject, public qvl::ObjectImpl {
    QVL_IMPLEMENT_OBJECT(CCompareProcessor)
public:
    // `delivery` of the scale's "MetricsUpdated": on the owner thread in the
    // program.
    CCompareProcessor(C3DLayerStateGuard* referenceGuard, C3DLayerStateGuard* comparedGuard, IVisualScale* scale,
                      int32_t delivery = qvl::DELIVERY_OWNER_THREAD);
    virtual ~CCompareProcessor();

    int QueryInterface(const char*, void**) override { return -3; }

    // GUI thread only. 0, a negative code, or kComparisonCancelled after the
    // user's Cancel (the layers are then back as they were); throws the
    // comparison's errors.
    int Compare(vk::ITriModelFactory* modelFactory, InclusionScan::IPolyhedronMetricCalculator* calculator);

    int status = 0;
    const std::vector<double>& Distances() const { return m_distances; }
    vk::ITriModel1* ResultModel() const { return m_resultModel.Get(); }

private:
    void OnMetricsUpdated(qvl::NotifyData&);
    void PaintResult();
    int SetupNewModel(vk::IDataViewLayer* layer, vk::ITriModel1* model);
    int SetupRendering();
    int Reset();

    qvl::NotifyWeakRef<IVisualScale> m_scale;
    qvl::Ref<C3DLayerStateGuard> m_referenceGuard;
    qvl::Ref<C3DLayerStateGuard> m_comparedGuard;
    qvl::Ref<vk::ITriModel1> m_resultModel;
    std::vector<double> m_distances;
    // Set while Compare waits for its worker; scale events that the waiting
    // loop delivers meanwhile are held back until the result is in place.
    bool m_comparing = false;
    bool m_metricsPending = false;
};

// The comparison job on a worker thread behind the progress dialog, whose
// Cancel ends it with kComparisonCancelled. GUI thread only; returns when the
// job has ended and the dialog is gone.
int RunJobUnderProgressDialog(vk::ITriModel* compared, vk::ITriModel* referenced,
                              InclusionScan::IPolyhedronMetricCalculator* calculator, vk::ITriModelFactory* factory,
                              JobResult& result);

// Paints a model's first geometry with one colour per vertex.
int ApplyVertexColors(vk::ITriModel1* model, const std::vector<RGBA>& colours);

}  // namespace meshdiff
