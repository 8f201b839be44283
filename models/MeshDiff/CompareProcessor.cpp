/*
 * Compares the models of two guarded layers and puts the outcome on screen. Compare has the job
 * run on a worker thread, hands the distances to the scale, gives the new model to the compared
 * layer and sets up how both layers are shown. Painting is driven by the scale: its metrics event
 * leads to PaintResult, which fetches colours for the distances and writes them into the model's
 * first geometry. While the worker runs, that event is merely noted and made up for at the end. An
 * exception after the first checks empties the scale and restores both layers through their
 * guards.
 */
#include "CompareProcessor.h"

#include "MeshDiffError.h"
#include "OSGUtils.h"
#include "Utils.h"

#include <qvl/Result.h>
#include <qvl/utils/BackgroundWorker.h>
#include <vk/client/I3DModelDataViewLayer.h>
#include <vk/client/IDataViewLayerState.h>

#include <osg/Geometry>
#include <osg/Group>

#include <algorithm>

namespace meshdiff {

// The guards are held by counted reference, the scale only weakly, so each use of the scale has to
// lock it and be ready for null. With a null scale no event is connected.
CCompareProcessor::CCompareProcessor(C3DLayerStateGuard* referenceGuard, C3DLayerStateGuard* comparedGuard,
                                     IVisualScale* scale, int32_t delivery)
    : m_referenceGuard(referenceGuard), m_comparedGuard(comparedGuard)
{
    m_scale = scale;
    if (scale != nullptr)
        m_scale.Connect<IVisualScale>(&IVisualScale::MetricsUpdatedEvent, this, &CCompareProcessor::OnMetricsUpdated,
                                      delivery);
}

CCompareProcessor::~CCompareProcessor()
{
    m_scale = nullptr;
    m_resultModel.Reset();
}

// All three ids yield the same IProgressBar part, so a caller gets one pointer whichever of them
// it asks for.
int CProgressBarImpl::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::IProgressBar>(vk::IProgressBar::IID(), this),
                                qvl::QueryPart<vk::IProgressBar>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::IProgressBar>(qvl::IObjectBase::IID(), this)});
}

void CProgressBarImpl::SetText(const char* text)
{
    // A null text becomes an empty label, and other text is read as UTF-8.
    m_reporter->SetText(text != nullptr ? QString::fromUtf8(text) : QString());
}

void CProgressBarImpl::SetMaximumProgress(int maximum) { m_reporter->SetMaximumProgress(maximum); }

void CProgressBarImpl::SetProgress(int value) { m_reporter->SetProgress(value); }

bool CProgressBarImpl::IsCanceled() { return m_reporter->IsCancelled(); }

int CProgressBarImpl::GetProgress() { return m_reporter->GetProgress(); }

// The lambda captures the arguments by reference, result included, which is sound because Run
// returns after the job has ended.
int RunJobUnderProgressDialog(vk::ITriModel* compared, vk::ITriModel* referenced,
                              InclusionScan::IPolyhedronMetricCalculator* calculator, vk::ITriModelFactory* factory,
                              JobResult& result)
{
    CBackgroundWorker worker;
    return worker.Run([&](IProgressReporter* reporter) {
        // The bar points to the reporter without owning it, so it is created inside the job and
        // let go when the job returns.
        qvl::Ref<CProgressBarImpl> bar(new CProgressBarImpl(reporter));
        return RunComparisonJob(compared, referenced, calculator, factory, bar.Get(), result);
    });
}

int CCompareProcessor::Compare(vk::ITriModelFactory* modelFactory,
                               InclusionScan::IPolyhedronMetricCalculator* calculator)
{
    // These checks come before anything is changed: a missing layer, model or interface returns a
    // code and leaves the previous result on screen, with no Reset.
    QVL_RETURN_EPOINTER_IF_NULL(modelFactory);
    QVL_RETURN_EPOINTER_IF_NULL(m_comparedGuard.Get());
    QVL_RETURN_EPOINTER_IF_NULL(m_referenceGuard.Get());
    qvl::Ref<vk::IDataViewLayer> comparedLayer = m_comparedGuard->m_layer.Lock();
    qvl::Ref<vk::IDataViewLayer> referenceLayer = m_referenceGuard->m_layer.Lock();
    qvl::Ref<vk::ITriModel1> compared(GetLayerModel(comparedLayer.Get(), true));
    QVL_RETURN_EPOINTER_IF_NULL(compared.Get());
    QVL_RETURN_EPOINTER_IF_NULL(referenceLayer.Get());
    // The reference obtained here is dropped at once; the query merely tests that the layer offers
    // the interface which SetupNewModel will need.
    QVL_RETURN_EPOINTER_IF_NULL(qvl::QueryRef<vk::I3DModelDataViewLayer2>(referenceLayer.Get()).Get());
    qvl::Ref<vk::ITriModel1> referenced(GetLayerModel(referenceLayer.Get(), false));
    QVL_RETURN_EPOINTER_IF_NULL(referenced.Get());
    QVL_RETURN_EPOINTER_IF_NULL(qvl::QueryRef<vk::I3DModelDataViewLayer2>(comparedLayer.Get()).Get());
    // The arguments are raw pointers, and events run while the worker is waited for, so both
    // objects are held until Compare returns.
    qvl::Ref<vk::ITriModelFactory> factory(modelFactory);
    qvl::Ref<InclusionScan::IPolyhedronMetricCalculator> heldCalculator(calculator);
    // This object stays alive until the worker has ended, whatever the
    // events delivered meanwhile release.
    qvl::Ref<CCompareProcessor> self(this);

    // Clearing the flag in a destructor covers an exception too; a flag left set would make
    // OnMetricsUpdated hold back every later event.
    struct ComparingScope {
        CCompareProcessor& p;
        explicit ComparingScope(CCompareProcessor& processor) : p(processor) { p.m_comparing = true; }
        ~ComparingScope() { p.m_comparing = false; }
    };

    int result = 0;
    try {
        JobResult jobResult;
        {
            ComparingScope scope(*this);
            // The job lets the previous model go when it comes to converting.
            jobResult.model = m_resultModel.Get();
            // Giving up the member leaves jobResult with this object's only reference, so the
            // job's Reset really lets go of it. PaintResult also finds no model meanwhile.
            m_resultModel.Reset();
            result = RunJobUnderProgressDialog(compared.Get(), referenced.Get(), heldCalculator.Get(), factory.Get(),
                                               jobResult);
            // After a failure before conversion, jobResult still carries the previous model, which
            // thus comes back into the member.
            m_resultModel = QueryTriModel(jobResult.model.Get());
        }
        // The job's own code is not returned: -4 for a null calculator, for example, becomes this
        // exception.
        if (result < 0)
            MESHDIFF_THROW_STDERR_AT(kErrorSource, "Comparison 3D models error");
        m_distances = std::move(jobResult.distances);
        qvl::Ref<IVisualScale> scale = m_scale.Lock();
        QVL_RETURN_FAIL_IF_NULL(scale.Get());
        // The scale gets its values when distances and model already belong together and
        // m_comparing is false, so a metrics event delivered from here on can paint at once.
        if (scale->SetData(m_distances.data(), m_distances.size(), nullptr) < 0)
            MESHDIFF_THROW_STDERR_AT(kErrorSource, "Initialization metrics scale error");
        if (SetupNewModel(comparedLayer.Get(), m_resultModel.Get()) < 0)
            MESHDIFF_THROW_STDERR_AT(kErrorSource, "Setup new 3D model error");
        if (SetupRendering() < 0)
            MESHDIFF_THROW_STDERR_AT(kErrorSource, "3D rendering setup error.");
    } catch (const std::exception&) {
        // A held-back event belongs to the failed run; kept, it would cause a needless paint after
        // the next comparison.
        m_metricsPending = false;
        Reset();
        throw;
    } catch (...) {
        m_metricsPending = false;
        Reset();
        // Anything thrown that is not a std::exception is replaced by an error with a text.
        MESHDIFF_THROW_STDERR_AT(kErrorSource, "Unknown comparison error.");
    }
    // However many events were held back, one paint is enough, since PaintResult reads the scale's
    // current colours.
    if (m_metricsPending) {
        m_metricsPending = false;
        PaintResult();
    }
    return result;
}

void CCompareProcessor::OnMetricsUpdated(qvl::NotifyData&)
{
    if (m_comparing) {
        m_metricsPending = true;
        return;
    }
    PaintResult();
}

// Leaves quietly when there is nothing to paint or the scale is gone or has no colours, as it may
// be called by an event at any time.
void CCompareProcessor::PaintResult()
{
    if (m_distances.empty() || !m_resultModel)
        return;
    qvl::Ref<IVisualScale> scale = m_scale.Lock();
    if (!scale)
        return;
    auto colourScale = qvl::QueryRef<IColorVisualScale>(scale.Get());
    if (!colourScale)
        return;
    // The buffer has room for what the scale holds, and no more colours go
    // into the model than it has vertices.
    std::vector<RGBA> colours(std::max(m_distances.size(), colourScale->GetValueCount()));
    colourScale->GetColors(colours.data());
    // With 100 distances and 120 scale values the buffer holds 120 colours and is cut to 100 here.
    // With 80 values it holds 100, and the last 20 keep the all-zero default of RGBA.
    colours.resize(m_distances.size());
    QVL_ASSERT_AND_RETURN_IF_FAILED(ApplyVertexColors(m_resultModel.Get(), colours));
    QVL_ASSERT_AND_RETURN_IF_FAILED(m_resultModel->NotifyUpdated());
}

// Expects a group whose first child is a geode whose first drawable is a geometry, and returns an
// error for any other layout. The number of colours is not compared with the vertex count, so the
// caller must pass one per vertex.
int ApplyVertexColors(vk::ITriModel1* model, const std::vector<RGBA>& colours)
{
    QVL_RETURN_EPOINTER_IF_NULL(model);
    osg::Node* node = nullptr;
    const vk::ITriModel* constModel = model;
    QVL_RETURN_FAIL_IF_FAILED(constModel->GetNode(&node));
    QVL_RETURN_EPOINTER_IF_NULL(node);
    osg::ref_ptr<osg::Vec4Array> array = new osg::Vec4Array;
    array->reserve(colours.size());
    for (const RGBA& c : colours)
        array->push_back(osg::Vec4(c.r, c.g, c.b, c.a));
    osg::Group* group = node->asGroup();
    QVL_RETURN_EPOINTER_IF_NULL(group);
    QVL_RETURN_EPOINTER_IF_NULL(group->getNumChildren() > 0 ? group->getChild(0) : nullptr);
    osg::Geode* geode = group->getChild(0)->asGeode();
    QVL_RETURN_EPOINTER_IF_NULL(geode);
    QVL_RETURN_EPOINTER_IF_NULL(geode->getNumDrawables() > 0 ? geode->getDrawable(0) : nullptr);
    osg::Geometry* geometry = geode->getDrawable(0)->asGeometry();
    QVL_RETURN_EPOINTER_IF_NULL(geometry);
    geometry->setColorArray(array, osg::Array::BIND_PER_VERTEX);
    // OSG may have the old colours in display lists or buffer objects; this makes it build them
    // again.
    geometry->dirtyGLObjects();
    return 0;
}

int CCompareProcessor::SetupNewModel(vk::IDataViewLayer* layer, vk::ITriModel1* model)
{
    QVL_RETURN_EPOINTER_IF_NULL(model);
    QVL_RETURN_EPOINTER_IF_NULL(layer);
    auto layer3D = qvl::QueryRef<vk::I3DModelDataViewLayer2>(layer);
    QVL_RETURN_EPOINTER_IF_NULL(layer3D.Get());
    qvl::Ref<vk::I3DRenderer1> renderer;
    QVL_RETURN_FAIL_IF_FAILED(layer3D->GetRenderer(renderer.OutParam()));
    QVL_RETURN_EPOINTER_IF_NULL(renderer.Get());
    qvl::Ref<vk::ITriModel1> current;
    QVL_RETURN_FAIL_IF_FAILED(renderer->GetModel(current.OutParam()));
    QVL_RETURN_EPOINTER_IF_NULL(current.Get());
    // The selection nodes, such as a probe's marker, must be copied before SetModel, while the
    // renderer still returns the model that carries them.
    QVL_RETURN_FAIL_IF_FALSE(CopySelectionNodes(current.Get(), model));
    QVL_RETURN_FAIL_IF_FAILED(renderer->SetModel(model));
    return 0;
}

int CCompareProcessor::SetupRendering()
{
    // A layer that is null or has no suitable state is skipped without an error. The state is
    // fetched, changed and written back, as the change is made on the state object.
    auto setVisible = [](vk::IDataViewLayer* layer, bool visible) {
        if (layer == nullptr)
            return;
        qvl::Ref<vk::IDataViewLayerState> state;
        layer->GetState(state.OutParam());
        if (auto state1 =
                state ? qvl::QueryRef<vk::IDataViewLayerState1>(state.Get()) : qvl::Ref<vk::IDataViewLayerState1>()) {
            state1->SetVisible(visible);
            layer->SetState(state.Get());
        }
    };
    qvl::Ref<vk::IDataViewLayer> referenceLayer = m_referenceGuard->m_layer.Lock();
    qvl::Ref<vk::IDataViewLayer> comparedLayer = m_comparedGuard->m_layer.Lock();
    setVisible(referenceLayer.Get(), false);
    setVisible(comparedLayer.Get(), true);
    auto layer3D = comparedLayer ? qvl::QueryRef<vk::I3DModelDataViewLayer2>(comparedLayer.Get())
                                 : qvl::Ref<vk::I3DModelDataViewLayer2>();
    QVL_RETURN_EPOINTER_IF_NULL(layer3D.Get());
    qvl::Ref<vk::I3DRenderer1> renderer;
    QVL_RETURN_FAIL_IF_FAILED(layer3D->GetRenderer(renderer.OutParam()));
    QVL_RETURN_EPOINTER_IF_NULL(renderer.Get());
    auto osgRenderer = qvl::QueryRef<vk::IFastGenericOSGRenderer1>(renderer.Get());
    QVL_RETURN_EPOINTER_IF_NULL(osgRenderer.Get());
    QVL_RETURN_FAIL_IF_FAILED(ClearCullingModeBits(renderer.Get(), 8));
    auto stateObject = qvl::QueryRef<vk::IStateObject>(renderer.Get());
    QVL_RETURN_EPOINTER_IF_NULL(stateObject.Get());
    qvl::Ref<vk::I3DRendererState> state;
    QVL_RETURN_FAIL_IF_FAILED(stateObject->GetState(state.OutParam()));
    QVL_RETURN_EPOINTER_IF_NULL(state.Get());
    // The colours stand for distances, and shading by light would alter them.
    state->SetLightingEnabled(false);
    QVL_RETURN_FAIL_IF_FAILED(stateObject->SetState(state.Get()));
    return osgRenderer->SetRenderMode(4);
}

int CCompareProcessor::Reset()
{
    // The distances go first, so that a metrics event caused by emptying the scale finds nothing
    // to paint.
    m_distances.clear();
    qvl::Ref<IVisualScale> scale = m_scale.Lock();
    QVL_RETURN_FAIL_IF_NULL(scale.Get());
    QVL_RETURN_FAIL_IF_FAILED(scale->SetData(nullptr, 0, nullptr));
    QVL_RETURN_FAIL_IF_FAILED(m_comparedGuard->Restore());
    QVL_RETURN_FAIL_IF_FAILED(m_referenceGuard->Restore());
    return 0;
}

}  // namespace meshdiff
