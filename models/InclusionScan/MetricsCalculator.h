// The distance calculator between two polyhedra: signed distances of the
// vertices of one to the surface of the other through the surface library,
// and four summary figures over them.
#pragma once

#include <InclusionScan/IPolyhedron.h>
#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>

#include <string>
#include <vector>

namespace inclusionscan {

// The summary figure of kind (IPolyhedronMetricCalculator::Metric) over the
// distances; false for an unknown kind or a distance the surface library could
// not place (above 999). With `counted`, the number of distances used by the
// averaging kinds.
bool SummariseDistances(std::vector<double> distances, int kind, double* out, double* counted = nullptr);

class CPolyhedronMetricCalculator : public InclusionScan::IPolyhedronMetricCalculator, public qvl::ObjectImpl {
    QVL_IMPLEMENT_OBJECT(CPolyhedronMetricCalculator)
public:
    // The surface library is looked for in `libraryFolder`, the program's folder by default.
    explicit CPolyhedronMetricCalculator(std::string libraryFolder = {});
    virtual ~CPolyhedronMetricCalculator() = default;

    int QueryInterface(const char* id, void** out) override;

    bool SetPolyhedron(unsigned which, InclusionScan::IPolyhedron* polyhedron) override;
    bool CalculatePointDistance(unsigned from, unsigned to, const double point[3], double* out) override;
    bool CalculateMetric(unsigned from, unsigned to, int kind, double* out) override;
    bool CalculateVertexDistances(unsigned from, unsigned to, double* out) override;

private:
    // Distances of count points to the surface of polyhedron `to`.
    bool Distances(unsigned from, unsigned to, const double* points, int count, double* out);

    std::string m_libraryFolder;
    qvl::Ref<InclusionScan::IPolyhedron> m_polyhedra[2];
    bool m_set[2] = {false, false};
};

}  // namespace inclusionscan
