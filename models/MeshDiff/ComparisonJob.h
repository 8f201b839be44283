// The work of one comparison that runs on the worker thread: both models as
// polyhedra (the compared one refined), the distance of every compared vertex
// from the referenced surface, and the compared polyhedron as a new model.
// No Qt and no GUI here, so that the work can be tested and timed alone.
#pragma once

#include "BasicPolyhedron.h"

#include <qvl/helpers/Ref.h>
#include <vk/IProgressBar.h>
#include <vk/ITriModel.h>

#include <vector>

namespace meshdiff {

// The source the comparison's error texts name, as its readers know it.
inline constexpr const char* kErrorSource = "Src/ComparisonProcessor.cpp";

// The compared model's edges are refined to this length (millimetres).
constexpr double kRefineEdgeLength = 0.05;

struct JobResult {
    std::vector<double> distances;  // one per vertex of `model`, in vertex order
    // The compared polyhedron as a painted model. The model given in is the
    // previous comparison's; the job lets it go just before it converts.
    qvl::Ref<vk::ITriModel> model;
};

// Builds the polyhedron of a model, triangulated, and for the compared model
// refined. 0, -4 for a missing model or node, -7 for a model without geometry,
// -1 when refinement failed; throws what the polyhedron's constructor throws.
int PreprocessModel(vk::ITriModel* model, bool isCompared, qvl::Ref<CBasicPolyhedron>& out);

// Distances of the vertices of `compared` from `referenced`: 0, -4 without a
// calculator, -1 when it refuses a polyhedron, -7 when it refuses to measure.
int CalculateDistances(InclusionScan::IPolyhedronMetricCalculator* calculator, CBasicPolyhedron& compared,
                       CBasicPolyhedron& referenced, std::vector<double>& distances);

// The whole job, reporting its steps to `bar` (may be null). A started
// comparison runs to its end or to its first failure. Throws the error texts
// of the comparison (the caller, the background worker, turns them into -1);
// returns 0, or -4 for a missing calculator.
int RunComparisonJob(vk::ITriModel* compared, vk::ITriModel* referenced,
                     InclusionScan::IPolyhedronMetricCalculator* calculator, vk::ITriModelFactory* factory,
                     vk::IProgressBar* bar, JobResult& result);

}  // namespace meshdiff
