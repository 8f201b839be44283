/*
 * Makes a rough stone mesh from a voxel cube and, on request, a lighter version of it.
 * CalculateModel binarises the cube with the parameters' value window, polygonises the mask,
 * scales the mesh and keeps it; CalculateSimplifiedModel works on a copy of that kept mesh, so it
 * has to come second. The parameter object is shared with the caller and also carries back the
 * accuracy that was reached. Reset drops the cube, the models and the parameters, so a cube and
 * new parameters must be set before the next calculation.
 */
#include "XrayRoughModelCalculator.h"

#include "MeshSimplifier.h"
#include "Polygonizer.h"
#include "VolumeMorphology.h"

#include <qvl/Result.h>

#include <algorithm>
#include <sstream>

namespace inclusionscan {

namespace {

// The source its check lines name, as the calculator's readers know it.
const char* const kSource = "XrayRoughModelCalculator.cpp";

// The model's read face with one reference for the caller; false for a null out.
bool HandOutModel(CBasicPolyhedron* model, InclusionScan::IPolyhedron** out)
{
    if (out == nullptr)
        return false;
    InclusionScan::IPolyhedron* face = static_cast<InclusionScan::IPolyhedron2*>(model);
    // The calculator keeps its own reference to the same object, so the caller's release does not
    // destroy the mesh that a later simplification copies.
    face->AddRef();
    *out = face;
    return true;
}

}  // namespace

// The parameter identifier is answered with the derived face that has the scale;
// AdoptModelerParams relies on this for its downcast.
int CXrayRoughModelerParams::QueryInterface(const char* id, void** out)
{
    using P = InclusionScan::IXrayRoughModelerParams1;
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<P>(InclusionScan::IXrayRoughModelerParams::IID(), this),
         qvl::QueryPart<P>(qvl::IObject::IID(), this), qvl::QueryPart<P>(qvl::IObjectBase::IID(), this)});
}

// A default parameter object is in place from the start, so SetParams is optional until Reset has
// been called.
CXrayRoughModelCalculator::CXrayRoughModelCalculator(std::string libraryFolder)
    : m_libraryFolder(std::move(libraryFolder)), m_params(new CXrayRoughModelerParams)
{
}

int CXrayRoughModelCalculator::QueryInterface(const char* id, void** out)
{
    using C = InclusionScan::IXRayRoughModelCalculator;
    using M = InclusionScan::IXrayRoughModeler;
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<C>(C::IID(), this), qvl::QueryPart<M>(M::IID(), this),
         qvl::QueryPart<C>(qvl::IObject::IID(), this), qvl::QueryPart<C>(qvl::IObjectBase::IID(), this)});
}

// The cube is held weakly and has to live until CalculateModel locks it. A null is accepted here
// and makes the calculation fail later.
bool CXrayRoughModelCalculator::SetVoxelCube(InclusionScan::IVoxelCube* cube)
{
    m_cube = cube;
    m_cubeSet = true;
    return true;
}

bool CXrayRoughModelCalculator::SetProgressBar(IProgressBar* bar)
{
    m_progress = bar;
    return true;
}

// Returns false for missing input, for a failed step and for an exception. The kept model is
// replaced only once the new one is complete, so a failure before that leaves the earlier one
// usable.
bool CXrayRoughModelCalculator::CalculateModel(InclusionScan::IPolyhedron** out)
{
    QVL_RETURN_FALSE_IF_AT(!m_cubeSet, kSource, __LINE__);
    qvl::Ref<InclusionScan::IVoxelCube> cube = m_cube.Lock();
    QVL_RETURN_FALSE_IF_AT(!cube, kSource, __LINE__);
    // Parameters are gone after Reset until new ones are given.
    QVL_RETURN_FALSE_IF_AT(!m_params, kSource, __LINE__);
    try {
        qvl::Ref<InclusionScan::IVoxelCube> mask;
        QVL_RETURN_FALSE_IF_AT(
            !BinarizeVoxelCube(*cube, false, mask.OutParam(), static_cast<unsigned>(m_params->GetLowThreshold()),
                               static_cast<unsigned>(m_params->GetHighThreshold()), m_params->GetFillHoles()),
            kSource, __LINE__);
        MarchingCubes::ProgressCallback progress;
        // The callback holds its own strong reference to the bar, so the bar outlives the
        // polygonising. Without a bar the callback stays empty.
        if (qvl::Ref<IProgressBar> bar = m_progress.Lock())
            progress = [bar](int percent) {
                // This value only asks whether to stop and is no percentage, so it must not reach
                // the bar.
                if (percent != MarchingCubes::kOnlyAskCancelled)
                    bar->SetProgress(percent);
                return bar->IsCanceled();
            };
        CPolygonizer polygonizer(mask.Get(), progress);
        // A range the polygoniser refuses leaves the whole cube in force.
        polygonizer.SetSliceRange(static_cast<unsigned>(m_params->GetFirstSlice()),
                                  static_cast<unsigned>(m_params->GetLastSlice()));
        vel::VelPolyhedron surface;
        QVL_RETURN_FALSE_IF_AT(!polygonizer.Polygonize(surface), kSource, __LINE__);
        qvl::Ref<CBasicPolyhedron> model(new CBasicPolyhedron(surface));
        // Scaling comes before the model is kept, so the simplification accuracy applies to scaled
        // lengths.
        model->Scale(m_params->GetScale());
        // Stored before it is handed out: a null out returns false, yet CalculateSimplifiedModel
        // can still use the model.
        m_model = model;
        m_modelReady = true;
        return HandOutModel(m_model.Get(), out);
    } catch (...) {
        QVL_RETURN_FALSE_IF_AT(true, kSource, __LINE__);
    }
}

bool CXrayRoughModelCalculator::CalculateSimplifiedModel(InclusionScan::IPolyhedron** out)
{
    QVL_RETURN_FALSE_IF_AT(!m_modelReady || !m_model, kSource, __LINE__);
    QVL_RETURN_FALSE_IF_AT(!m_params, kSource, __LINE__);
    try {
        double accuracy = m_params->GetSimplificationAccuracy();
        // The kept model is not changed, so this method can be called again with another limit or
        // accuracy and starts from the full mesh.
        vel::VelPolyhedron copy = m_model->Polyhedron();
        qvl::Ref<IProgressBar> bar = m_progress.Lock();
        SetCurrentProgressBar(bar.Get());
        const unsigned limit = static_cast<unsigned>(m_params->GetMaxEdgesCount());
        bool reached = false;
        // Starting from 0.01 the passes use 0.01, 0.02, 0.04 and so on. Each pass continues from
        // the mesh the one before left, so their deviations can add up. The first pass runs even
        // if the mesh is already within the limit.
        for (int pass = 0; pass < kMaxSimplificationPasses && !reached; ++pass) {
            if (bar) {
                std::ostringstream text;
                text << "Simplifying model with accuracy = " << accuracy << " mm";
                bar->SetText(text.str().c_str());
            }
            CVelPolyhedronSimplifier::SimplifyModel(copy, accuracy, m_libraryFolder);
            // Recorded before the doubling, so the parameters name the accuracy of the last pass
            // run, also when the limit is not met in the end.
            m_params->SetReachedAccuracy(accuracy);
            accuracy *= 2;
            reached = copy.nEdges <= limit;
        }
        // A model that will not come down to the limit is no answer.
        QVL_RETURN_FALSE_IF_AT(!reached, kSource, __LINE__);
        m_simplified = qvl::Ref<CBasicPolyhedron>(new CBasicPolyhedron(copy));
        return HandOutModel(m_simplified.Get(), out);
    } catch (...) {
        QVL_RETURN_FALSE_IF_AT(true, kSource, __LINE__);
    }
}

// The progress bar and the library folder stay as they are.
bool CXrayRoughModelCalculator::Reset()
{
    m_model = nullptr;
    m_simplified = nullptr;
    m_cube = nullptr;
    m_cubeSet = false;
    m_modelReady = false;
    m_params = nullptr;
    return true;
}

// On failure held is left as it was. The object itself is kept and not copied, so later changes by
// the caller take effect in the next calculation.
bool AdoptModelerParams(qvl::IObject* params, qvl::Ref<InclusionScan::IXrayRoughModelerParams1>& held)
{
    QVL_RETURN_FALSE_IF_NULL_AT(params, kSource, __LINE__);
    // Parameter objects answer their one identifier with the face that has the scale.
    qvl::Ref<InclusionScan::IXrayRoughModelerParams> found =
        qvl::QueryRef<InclusionScan::IXrayRoughModelerParams>(params);
    QVL_RETURN_FALSE_IF_NULL_AT(found, kSource, __LINE__);
    held = static_cast<InclusionScan::IXrayRoughModelerParams1*>(found.Get());
    return true;
}

bool HandOutModelerParams(InclusionScan::IXrayRoughModelerParams1* held, InclusionScan::IXrayRoughModelerParams** out)
{
    QVL_RETURN_FALSE_IF_NULL_AT(out, kSource, __LINE__);
    // After Reset there is nothing to hand out: the caller then gets a null pointer together with
    // true, and has to test the pointer.
    if (held != nullptr)
        held->AddRef();
    *out = held;
    return true;
}

bool CXrayRoughModelCalculator::SetParams(qvl::IObject* params) { return AdoptModelerParams(params, m_params); }

bool CXrayRoughModelCalculator::GetParams(InclusionScan::IXrayRoughModelerParams** out)
{
    return HandOutModelerParams(m_params.Get(), out);
}

}  // namespace inclusionscan
