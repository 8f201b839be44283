// The work of one comparison that runs on the worker thread: both models as
// polyhedra (the compared one refined), the distance of every compared vertex
// from the referenced surface, and the compared polyhedron as a new model.
// No Qt and no GUI here, so that the work can be tested and timed alone.
#pragma once

#include "BasicPolyhedron.h"

#include <qvl/helpers/Ref.h>
#include <vk/ITriModel.h>

#include <functional>
#include <string>
#include <vector>

namespace meshdiff {

// The compared model's edges are refined to this length (millimetres).
constexpr double kRefineEdgeLength = 0.05;

// Result of a job that the user cancelled.
constexpr int kComparisonCancelled = -12;

// What the job reports while it runs; every member may be empty.
struct JobProgress {
    std::function<void(const char*)> text;
    std::function<void(int)> value;
    std::function<bool()> cancelled;
};

struct JobResult {
    std::vector<double> distances;  // one per vertex of `model`, in vertex order
    qvl::Ref<vk::ITriModel> model;  // the compared polyhedron as a painted model
};

// Builds the polyhedron of a model, triangulated, and for the compared model
// refined. 0, -4 for a missing model or node, -7 for a model without geometry,
// -1 when refinement failed, kComparisonCancelled when cancelled; throws what
// the polyhedron's constructor throws.
int PreprocessModel(vk::ITriModel* model, bool isCompared, qvl::Ref<CBasicPolyhedron>& out,
                    const std::function<bool()>& cancelled = {});

// Distances of the vertices of `compared` from `referenced`: 0, -4 without a
// calculator, -1 when it refuses a polyhedron, -7 when it refuses to measure.
int CalculateDistances(InclusionScan::IPolyhedronMetricCalculator* calculator, CBasicPolyhedron& compared,
                       CBasicPolyhedron& referenced, std::vector<double>& distances);

// The whole job. Throws the error texts of the comparison (the caller, the
// background worker, turns them into -1); returns 0, -4 for a missing
// calculator or kComparisonCancelled.
int RunComparisonJob(vk::ITriModel* compared, vk::ITriModel* referenced,
                     InclusionScan::IPolyhedronMetricCalculator* calculator, vk::ITriModelFactory* factory,
                     const JobProgress& progress, JobResult& result);

}  // namespace meshdiff
