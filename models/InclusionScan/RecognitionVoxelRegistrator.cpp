/*
 * Registers a scan given as a voxel cube. Register first has ModelScan turn the cube into a
 * simplified surface, kept in m_scanModel, and then has SearchScale try a row of scales on it,
 * each fitted by the recognition library and judged by its distance from the target. The winning
 * fit and both scales are combined into one matrix. The cube and the target must be set
 * beforehand, while the parameters have defaults. GetXrayModel hands out the surface once it has
 * been built.
 */
#include "RecognitionVoxelRegistrator.h"

#include "FaceTriangulation.h"
#include "MetricsCalculator.h"
#include "PolledRun.h"
#include "Polygonizer.h"
#include "InclusionPolyhedron.h"
#include "MeshSimplifier.h"
#include "InclusionPolyhedron.h"
#include "RecognitionLoader.h"
#include "RecognitionRegistrator.h"
#include "RecognitionResultInfo.h"
#include "XrayRoughModelCalculator.h"
#include "SurfaceLoader.h"
#include "VolumeMorphology.h"
#include "XRayStoneModeler.h"

#include <atomic>
#include <cmath>
#include <iostream>
#include <sstream>
#include <vector>

namespace inclusionscan {

namespace {

// The source its check lines name, as its readers know it.
const char* const kSource = "RecognitionVoxelRegistrator.cpp";

// Scales about the origin, not about the body's centre, so the body's position is scaled too.
void ScalePolyhedron(vel::VelPolyhedron& polyhedron, double factor)
{
    const double scale[16] = {factor, 0, 0, 0, 0, factor, 0, 0, 0, 0, factor, 0, 0, 0, 0, 1};
    TransformPolyhedron(polyhedron, scale);
}

}  // namespace

// Steps evenly up from centre - halfRange. The upper end would need i = kCandidates, one past the
// last candidate, so it is never tried. With centre 1 and halfRange 0.1 the first scale is 0.9.
// The 2.0 comes before i, which keeps the division in floating point.
double CandidateScale(double centre, double halfRange, int i)
{
    return centre - halfRange + halfRange * 2.0 * i / CRecognitionVoxelRegistrator::kCandidates;
}

// Returns the index of the smallest mismatch, or -1 for an empty list or when nothing lies below
// 1000. The strict comparison lets the first of equals win, so {0.4, 0.2, 0.2} gives 1, and it
// passes over NaN.
int ChooseCandidate(const std::vector<double>& mismatches)
{
    double best = 1000.0;
    int chosen = -1;
    for (int i = 0; i < static_cast<int>(mismatches.size()); ++i)
        if (mismatches[i] < best) {
            best = mismatches[i];
            chosen = i;
        }
    return chosen;
}

CRecognitionVoxelRegistrator::CRecognitionVoxelRegistrator(std::string libraryFolder)
    : m_libraryFolder(libraryFolder.empty() ? CSurfaceLoader::ProgramFolder() : std::move(libraryFolder)),
      m_params(new CRecognitionVoxelRegistratorParams()),
      m_modelling(new CXrayRoughModelerParams())
{
}

int CRecognitionVoxelRegistrator::QueryInterface(const char* id, void** out)
{
    using I = InclusionScan::IXRayScanRegistrator;
    using V = InclusionScan::IRecognitionVoxelRegistrator;
    using M = InclusionScan::IXrayRoughModeler;
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<I>(I::IID(), this), qvl::QueryPart<V>(V::IID(), this), qvl::QueryPart<M>(M::IID(), this),
         qvl::QueryPart<I>(qvl::IObject::IID(), this), qvl::QueryPart<I>(qvl::IObjectBase::IID(), this)});
}

bool CRecognitionVoxelRegistrator::SetVoxelCube(InclusionScan::IVoxelCube* cube)
{
    m_cube = cube;
    // Records only that the call was made. Whether there is a cube to work on is tested in
    // ModelScan, when the reference is locked.
    m_cubeSet = true;
    return true;
}

bool CRecognitionVoxelRegistrator::SetTargetModel(InclusionScan::IPolyhedron* model)
{
    // Lowered first, so that a failed copy cannot leave a half-replaced target in use.
    m_targetSet = false;
    try {
        QVL_RETURN_FALSE_IF_NULL_AT(model, kSource, __LINE__);
        CopyPolyhedron(*model, m_target);
        m_targetSet = true;
        return true;
    } catch (...) {
        QVL_RETURN_FALSE_IF_AT(true, kSource, __LINE__);
    }
    return false;
}

bool CRecognitionVoxelRegistrator::SetProgressBar(vk::IProgressBar* bar)
{
    m_progressBar = bar;
    return true;
}

// Works only after ModelScan has succeeded, but does not depend on the search: the surface remains
// available when no scale could be chosen. The reference added here is the caller's to release.
bool CRecognitionVoxelRegistrator::GetXrayModel(InclusionScan::IPolyhedron** out)
{
    QVL_RETURN_FALSE_IF_AT(!m_scanModel, kSource, __LINE__);
    if (out == nullptr)
        return false;
    m_scanModel->AddRef();
    *out = m_scanModel.Get();
    return true;
}

bool CRecognitionVoxelRegistrator::SetParams(qvl::IObject* params) { return AdoptModelerParams(params, m_modelling); }

bool CRecognitionVoxelRegistrator::GetParams(InclusionScan::IXrayRoughModelerParams** out)
{
    return HandOutModelerParams(m_modelling.Get(), out);
}

int CRecognitionVoxelRegistrator::SetRegistratorParams(InclusionScan::IRecognitionVoxelRegistratorParams* params)
{
    // Null is refused because GetRegistratorParams and SearchScale use m_params without testing
    // it.
    QVL_CHECK_PRECOND_AT(params != nullptr, kSource, __LINE__);
    m_params = params;
    return qvl::STATUS_OK;
}

int CRecognitionVoxelRegistrator::GetRegistratorParams(InclusionScan::IRecognitionVoxelRegistratorParams** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kSource, __LINE__);
    m_params->AddRef();
    *out = m_params.Get();
    return qvl::STATUS_OK;
}

bool CRecognitionVoxelRegistrator::Register(double* out)
{
    try {
        qvl::Ref<vk::IProgressBar> bar = m_progressBar.Lock();
        QVL_RETURN_FALSE_IF_AT(!m_targetSet, kSource, __LINE__);
        QVL_RETURN_FALSE_IF_AT(!m_cubeSet, kSource, __LINE__);
        QVL_RETURN_FALSE_IF_NULL_AT(out, kSource, __LINE__);
        // Read once and passed to both stages. The surface is built with this scale and the final
        // matrix has to contain the same one, even if the parameters change in between.
        const double startScale = m_modelling->GetScale();
        if (!ModelScan(bar.Get(), startScale))
            return false;
        return SearchScale(bar.Get(), startScale, out);
    } catch (...) {
        QVL_RETURN_FALSE_IF_AT(true, kSource, __LINE__);
    }
    return false;
}

bool CRecognitionVoxelRegistrator::ModelScan(vk::IProgressBar* bar, double startScale)
{
    // The old surface goes first, so after a failure GetXrayModel refuses instead of returning the
    // model of an earlier scan.
    m_scanModel.Reset();
    qvl::Ref<InclusionScan::IVoxelCube> cube = m_cube.Lock();
    QVL_RETURN_FALSE_IF_AT(!cube, kSource, __LINE__);
    for (std::size_t i = 0; i < 3; ++i) {
        std::ostringstream line;
        line << "voxelCube->GetVoxelsCount(" << i << ") = " << cube->GetVoxelsCount(i) << "\n";
        std::cout << line.str() << std::flush;
    }
    InclusionScan::IVoxelCube* binary = nullptr;
    QVL_RETURN_FALSE_IF_AT(
        !BinarizeVoxelCube(*cube, true, &binary, static_cast<unsigned>(m_modelling->GetLowThreshold()),
                           static_cast<unsigned>(m_modelling->GetHighThreshold()), m_modelling->GetFillHoles()),
        kSource, __LINE__);
    // Adopt takes over the reference that came with the new cube, without adding another.
    qvl::Ref<InclusionScan::IVoxelCube> mask = qvl::Ref<InclusionScan::IVoxelCube>::Adopt(binary);
    // From here on only the mask is needed, so the hold on the source cube is given up before the
    // long polygonising step.
    cube.Reset();
    if (bar != nullptr) {
        bar->SetText("Polygonizing Xray model...");
        bar->SetProgress(0);
    }
    bool stopped = false;
    CPolygonizer polygonizer(mask.Get(), ReportTo(bar, stopped));
    // A range the polygoniser refuses leaves the whole cube in force.
    polygonizer.SetSliceRange(static_cast<unsigned>(m_modelling->GetFirstSlice()),
                              static_cast<unsigned>(m_modelling->GetLastSlice()));
    vel::VelPolyhedron surface;
    QVL_RETURN_FALSE_IF_AT(!polygonizer.Polygonize(surface), kSource, __LINE__);
    // A cancel reaches this flag through the progress callback and is checked separately from the
    // polygoniser's own result.
    QVL_RETURN_FALSE_IF_AT(stopped, kSource, __LINE__);
    QVL_RETURN_FALSE_IF_AT(surface.nFaces == 0, kSource, __LINE__);
    // Scaled before simplifying, so the simplification accuracy applies to lengths at the start
    // scale. The stored surface therefore carries startScale already, which SearchScale accounts
    // for at the end.
    ScalePolyhedron(surface, startScale);
    // The setting is capped at 65535, the largest value of 16 bits, which is also the width of the
    // vertex indices in a record's face loops.
    const unsigned limit = std::min(static_cast<unsigned>(m_modelling->GetMaxEdgesCount()), 65535u);
    SetCurrentProgressBar(bar);
    CVelPolyhedronSimplifier::SimplifyBelow(surface, m_modelling->GetSimplificationAccuracy(), limit, bar, true,
                                            m_libraryFolder);
    m_scanModel = qvl::Ref<CBasicPolyhedron>(new CBasicPolyhedron(surface));
    return true;
}

bool CRecognitionVoxelRegistrator::SearchScale(vk::IProgressBar* bar, double startScale, double* out)
{
    const double centre = m_params->GetScaleDiff(), halfRange = m_params->GetScaleError();
    vel::POLYHEDRON targetRecord;
    // The target is needed in two forms: this record for the recognition library and a
    // triangulated object for the distances. Both are made once and shared by all candidates.
    ConvertToRecord(m_target, targetRecord);
    // The distance library measures to triangles.
    vel::VelPolyhedron triangulatedTarget(m_target);
    TriangulateFaces(triangulatedTarget);
    qvl::Ref<InclusionScan::IPolyhedron> targetObject(new CBasicPolyhedron(triangulatedTarget));

    // A cancel is reported as such, never as a placement.
    QVL_RETURN_FALSE_IF_AT(bar != nullptr && bar->IsCanceled(), kSource, __LINE__);
    if (bar != nullptr) {
        bar->SetText("Aligning models...");
        bar->SetProgress(0);
    }

    // Sized in advance so that each candidate writes only its own slot and needs no lock. An
    // untouched mismatch of 0 would win the choice, which is why every failing path must raise the
    // failed flag.
    std::vector<ConformRecord> transforms(kCandidates, ConformRecord{});
    std::vector<double> mismatches(kCandidates, 0.0), scales(kCandidates, 0.0);
    std::atomic<bool> failed{false};
    std::atomic<int> started{0};
    const vel::VelPolyhedron& scan = m_scanModel->Polyhedron();
    const bool finished = RunOnSlicesPolled(
        0, kCandidates,
        [&](int i) {
            // After one failure the candidates still waiting return at once; those already running
            // go on to their own end.
            if (failed)
                return;
            ++started;
            const double c = CandidateScale(centre, halfRange, i);
            try {
                // Each candidate binds its own recognition object, because that object keeps its
                // samples and result in members and could not serve two fits at the same time.
                CRecognitionLoader loader(m_libraryFolder);
                // The shared surface stays unchanged; this copy is first scaled and later moved
                // onto the target.
                vel::VelPolyhedron copy(scan);
                ScalePolyhedron(copy, c);
                vel::POLYHEDRON scanRecord;
                ConvertToRecord(copy, scanRecord);
                IRecognitionObject& recognition = loader.Object();
                recognition.SetScanPolyhedron(&scanRecord);
                recognition.SetTargetPolyhedron(&targetRecord);
                ConformRecord record{};
                if (!recognition.Prepare(nullptr) || recognition.Recognize() == 0 ||
                    !recognition.GetResult(&record, 0)) {
                    failed = true;
                    return;
                }
                double matrix[16];
                ConformMatrix(record, matrix);
                // Applied to the scaled copy, which is what the library fitted, so the copy now
                // lies on the target and can be measured against it.
                TransformPolyhedron(copy, matrix);
                CPolyhedronMetricCalculator metric(m_libraryFolder);
                qvl::Ref<InclusionScan::IPolyhedron> placed(new CBasicPolyhedron(copy));
                double f = 0, g = 0;
                // The distance is taken in both directions. Both figures are printed, but only f
                // enters the choice.
                if (!metric.SetPolyhedron(0, targetObject.Get()) || !metric.SetPolyhedron(1, placed.Get()) ||
                    !metric.CalculateMetric(0, 1, InclusionScan::IPolyhedronMetricCalculator::kPercentile90, &f) ||
                    !metric.CalculateMetric(1, 0, InclusionScan::IPolyhedronMetricCalculator::kPercentile90, &g)) {
                    failed = true;
                    return;
                }
                // Each line whole, though the candidates print side by side.
                const auto print = [](const std::ostringstream& line) { std::cout << line.str() << std::flush; };
                std::ostringstream figures;
                figures << c << " " << f << " " << g << " \n";
                print(figures);
                auto* info = new CRecognitionResultInfo();
                // Matches the Release below, which deletes the object. The figure is copied into
                // value before that.
                info->AddRef();
                double value = 0;
                const bool answered = recognition.GetResultInfo(info, 0) && info->GetFirstValue(&value);
                info->Release();
                if (!answered) {
                    failed = true;
                    return;
                }
                std::ostringstream told;
                told << c << " " << value << "\n";
                print(told);
                // Stored only when every step has succeeded. The record is kept along with the
                // figures, so the winner need not be fitted again.
                transforms[i] = record;
                mismatches[i] = std::fabs(f);
                scales[i] = c;
            } catch (...) {
                // The exception ends here and only the flag carries the failure to the calling
                // function, which checks it after the run.
                failed = true;
            }
        },
        [&] {
            if (bar == nullptr)
                return false;
            // Counts candidates started, not finished, so the bar can show 100 while the last ones
            // are still being worked on.
            bar->SetProgress(started * 100 / kCandidates);
            return bar->IsCanceled();
        });
    // An unfinished run leaves slots at their initial zeros, so this and the failure test must
    // come before the choice.
    QVL_RETURN_FALSE_IF_AT(!finished, kSource, __LINE__);
    QVL_RETURN_FALSE_IF_AT(failed.load(), kSource, __LINE__);

    const int chosen = ChooseCandidate(mismatches);
    // Reached when every mismatch is 1000 or more, or not a number.
    QVL_RETURN_FALSE_IF_AT(chosen < 0, kSource, __LINE__);
    const double best = mismatches[chosen], bestScale = scales[chosen];
    PrintConform(transforms[chosen]);
    std::ostringstream lines;
    lines << "Best scale: " << bestScale << ", mismatch: " << best << "\n"
          << "Best scale (with start scale): " << bestScale * startScale << ", mismatch: " << best << "\n";
    std::cout << lines.str() << std::flush;

    double conform[16], result[16];
    ConformMatrix(transforms[chosen], conform);
    // The winning fit belongs to a surface scaled by both factors, whereas the caller's matrix
    // starts from the unscaled one. Both scales are therefore put in front of the fit: a start
    // scale of 0.5 and a best scale of 1.2 give 0.6.
    const double s = bestScale * startScale;
    const double scale[16] = {s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1};
    MultiplyMatrix4(conform, scale, result);
    for (double v : result)
        QVL_RETURN_FALSE_IF_AT(!std::isfinite(v), kSource, __LINE__);
    // The caller's array is written only once all sixteen values have proved finite.
    std::copy(result, result + 16, out);
    return true;
}

}  // namespace inclusionscan
