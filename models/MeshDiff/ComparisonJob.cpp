/*
 * Does the computing part of a comparison in four steps: prepare the compared model, prepare the
 * referenced one, measure, convert. The helpers return codes, which RunComparisonJob turns into
 * exceptions with a text. New distances reach the result after everything has succeeded, so a
 * failed run leaves them empty.
 */
#include "ComparisonJob.h"

#include "MeshDiffError.h"

#include <qvl/Result.h>

namespace meshdiff {

namespace {

// A polyhedron without faces counts as triangulated.
bool IsTriangulated(CBasicPolyhedron& p)
{
    for (unsigned f = 0; f < p.GetSidesCount(); ++f)
        if (p.GetSideVerticesCount(f) != 3)
            return false;
    return true;
}

}  // namespace

int PreprocessModel(vk::ITriModel* model, bool isCompared, qvl::Ref<CBasicPolyhedron>& out)
{
    QVL_RETURN_EPOINTER_IF_NULL(model);
    osg::Node* node = nullptr;
    const vk::ITriModel* constModel = model;
    // The code returned here is not looked at; the node starts as null, and the check after the
    // call catches a model that gave none.
    constModel->GetNode(&node);
    QVL_RETURN_EPOINTER_IF_NULL(node);
    // The extractor serves only to refuse a model without geometry before the polyhedron is built
    // from the model itself.
    OSGAllNodesExtractor extractor;
    node->accept(extractor);
    if (extractor.geometries.empty())
        return -7;
    qvl::Ref<CBasicPolyhedron> polyhedron(new CBasicPolyhedron(*model));
    if (!IsTriangulated(*polyhedron))
        polyhedron->Triangulate();
    // Distances are taken at the compared model's vertices, so short edges there give a finer map.
    // The referenced model serves as a surface and gains nothing from more vertices.
    if (isCompared)
        QVL_RETURN_FAIL_IF_FALSE(polyhedron->Refine(kRefineEdgeLength));
    out = polyhedron;
    return 0;
}

int CalculateDistances(InclusionScan::IPolyhedronMetricCalculator* calculator, CBasicPolyhedron& compared,
                       CBasicPolyhedron& referenced, std::vector<double>& distances)
{
    distances.clear();
    QVL_RETURN_EPOINTER_IF_NULL(calculator);
    // Must have one slot per vertex, counted after refinement, because the calculator writes
    // through a bare pointer.
    distances.assign(compared.GetVerticesCount(), 0.0);
    QVL_RETURN_FAIL_IF_FALSE(calculator->SetPolyhedron(0, &compared));
    QVL_RETURN_FAIL_IF_FALSE(calculator->SetPolyhedron(1, &referenced));
    if (!calculator->CalculateVertexDistances(0, 1, distances.data())) {
        // Otherwise the zeros filled in above could pass for measured distances.
        distances.clear();
        return -7;
    }
    return 0;
}

int RunComparisonJob(vk::ITriModel* compared, vk::ITriModel* referenced,
                     InclusionScan::IPolyhedronMetricCalculator* calculator, vk::ITriModelFactory* factory,
                     vk::IProgressBar* bar, JobResult& result)
{
    auto text = [bar](const char* t) {
        if (bar != nullptr)
            bar->SetText(t);
    };
    auto value = [bar](int v) {
        if (bar != nullptr)
            bar->SetProgress(v);
    };

    result.distances.clear();
    text("Models comparison: preprocess first model...");
    if (bar != nullptr)
        bar->SetMaximumProgress(100);
    value(0);
    qvl::Ref<CBasicPolyhedron> comparedPolyhedron;
    if (PreprocessModel(compared, true, comparedPolyhedron) < 0)
        MESHDIFF_THROW_STDERR_AT(kErrorSource, "Preprocess compared model error.");

    value(20);
    text("Models comparison: preprocess second model...");
    qvl::Ref<CBasicPolyhedron> referencedPolyhedron;
    if (PreprocessModel(referenced, false, referencedPolyhedron) < 0)
        MESHDIFF_THROW_STDERR_AT(kErrorSource, "Preprocess referenced model error.");

    value(40);
    text("Models comparison: calculation ...");
    QVL_RETURN_EPOINTER_IF_NULL(calculator);
    std::vector<double> distances;
    if (CalculateDistances(calculator, *comparedPolyhedron, *referencedPolyhedron, distances) < 0)
        MESHDIFF_THROW_STDERR_AT(kErrorSource, "PolyhedronMetricCalculator error.");

    value(75);
    text("Models comparison: polyhedron convertion ...");
    result.model.Reset();
    vk::ITriModel* model = nullptr;
    // Failure is recognised by the pointer staying null.
    comparedPolyhedron->ConvertOptimized(factory, false, &model);
    if (model == nullptr)
        MESHDIFF_THROW_STDERR_AT(kErrorSource, "Converting 3D model error");
    // The model arrives with a reference already counted for the caller; Adopt takes that over
    // instead of adding another.
    result.model = qvl::Ref<vk::ITriModel>::Adopt(model);
    result.distances = std::move(distances);
    value(100);
    return 0;
}

}  // namespace meshdiff
