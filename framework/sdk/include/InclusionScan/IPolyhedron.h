// The polyhedron interfaces of the cavity analysis: a read-only polyhedron,
// its conversion back into a 3D model, and the calculator that measures
// distances between two polyhedra.
#pragma once

#include <qvl/interfaces/IObject.h>

namespace vel {
struct Vector3;
struct Plane3;
struct Edge;
}  // namespace vel

namespace vk {
struct ITriModel;
struct ITriModelFactory;
}  // namespace vk

namespace InclusionScan {

struct IPolyhedron : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.InclusionScan.IPolyhedron/1.0")
    virtual unsigned GetVerticesCount() = 0;
    virtual const vel::Vector3* GetVertex(unsigned i) = 0;
    virtual unsigned GetSidesCount() = 0;
    virtual unsigned GetSideVerticesCount(unsigned i) = 0;
    virtual const unsigned* GetSideInds(unsigned i) = 0;
    virtual const vel::Plane3* GetSidePlane(unsigned i) = 0;
    virtual unsigned GetBonesCount() = 0;
    virtual const vel::Edge* GetBone(unsigned i) = 0;

protected:
    ~IPolyhedron() = default;
};

struct IPolyhedronConverter : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.InclusionScan.IPolyhedronConverter/1.0")
    virtual void Convert(vk::ITriModelFactory* factory, vk::ITriModel** out) = 0;
    virtual void ConvertOptimized(vk::ITriModelFactory* factory, bool stripify, vk::ITriModel** out) = 0;

protected:
    ~IPolyhedronConverter() = default;
};

// Distances between the two polyhedra it holds (places 0 and 1), signed:
// negative inside the measured-against polyhedron.
struct IPolyhedronMetricCalculator : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.InclusionScan.IPolyhedronMetricCalculator/1.0")
    // Summary figures of CalculateMetric over the vertex distances.
    enum Metric : int { kRootOfSquaresOverCount = 0, kMeanAbsolute = 1, kMaxAbsolute = 2, kPercentile90 = 3 };

    virtual bool SetPolyhedron(unsigned which, IPolyhedron* polyhedron) = 0;
    // The distance of one point from the surface of `to`; `from` names a place but is not used.
    virtual bool CalculatePointDistance(unsigned from, unsigned to, const double point[3], double* out) = 0;
    virtual bool CalculateMetric(unsigned from, unsigned to, int kind, double* out) = 0;
    // One distance per vertex of polyhedron `from`, from the surface of `to`.
    virtual bool CalculateVertexDistances(unsigned from, unsigned to, double* out) = 0;

protected:
    ~IPolyhedronMetricCalculator() = default;
};

}  // namespace InclusionScan
