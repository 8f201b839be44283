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
#include <vk/IProgressBar.h>

#include <vector>

class IProgressReporter;

namespace meshdiff {

// The progress bar that the comparison job reports to: passes everything to
// the background worker's reporter, which it does not own.
class CProgressBarImpl : public vk::IProgressBar, public qvl::ObjectImpl {
    QVL_IMPLEMENT_OBJECT(CProgressBarImpl)
public:
    explicit CProgressBarImpl(IProgressReporter* reporter) : m_reporter(reporter) {}

    int QueryInterface(const char* id, void** out) override;
    void SetText(const char* text) override;
    void SetMaximumProgress(int maximum) override;
    void SetProgress(int value) override;
    bool IsCanceled() override;
    int GetProgress() override;

private:
    IProgressReporter* m_reporter;
};

class CCompareProcessor : public qvl::IObject, public qvl::ObjectImpl {
    QVL_IMPLEMENT_OBJECT(CCompareProcessor)
public:
    // `delivery` of the scale's "MetricsUpdated": on the owner thread in the
    // program.
    CCompareProcessor(C3DLayerStateGuard* referenceGuard, C3DLayerStateGuard* comparedGuard, IVisualScale* scale,
                      int32_t delivery = qvl::DELIVERY_OWNER_THREAD);
    virtual ~CCompareProcessor();

    int QueryInterface(const char*, void**) override { return -3; }

    // GUI thread only. 0 or a negative code; throws the comparison's errors.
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

// The comparison job on a worker thread behind the progress dialog. GUI
// thread only; returns the job's result when it has ended and the dialog is
// gone.
int RunJobUnderProgressDialog(vk::ITriModel* compared, vk::ITriModel* referenced,
                              InclusionScan::IPolyhedronMetricCalculator* calculator, vk::ITriModelFactory* factory,
                              JobResult& result);

// Paints a model's first geometry with one colour per vertex.
int ApplyVertexColors(vk::ITriModel1* model, const std::vector<RGBA>& colours);

}  // namespace meshdiff
