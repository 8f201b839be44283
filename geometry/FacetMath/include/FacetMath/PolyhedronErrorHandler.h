// Receiver of the defects that the polyhedron check finds: it decides which defects
// are looked for, supplies the tolerances and collects the reports.
#pragma once

#include "FacetMath/Export.h"

namespace vel {

class FACETMATH_API IPolyhedronErrorHandler {
public:
    enum PolyhedronErrorCode : unsigned {
        EulerCharacteristic = 0,
        EdgeVertex0OutOfRange = 1,
        EdgeVertex1OutOfRange = 2,
        EdgeFace0OutOfRange = 3,
        EdgeFace1OutOfRange = 4,
        EdgeFace0Missing = 5,
        EdgeFace1Missing = 6,
        EdgeEqualVertexes = 7,
        EdgeEqualFaces = 8,
        FacesAlmostCoincident = 9,
        EdgeNotInFace0 = 10,
        EdgeNotInFace1 = 11,
        FaceVertexOutOfRange = 12,
        VertexOffPlane = 13,
        FaceDoubleVertex = 14,
        FaceAreaNotPositive = 15,
        FaceSelfIntersection = 16,
        FaceTooFewVertexes = 17,
        SameEdges = 18,
        UnusedVertex = 19,
        ErrorCodeCount = 20
    };
    enum PolyhedronToleranceType : unsigned {
        NormalSumTolerance = 0,    // sum of two face normals
        VertexPlaneTolerance = 1,  // distance of a vertex from its face's plane
        OffsetSumTolerance = 2,    // sum of two face offsets
        ToleranceTypeCount = 3
    };

    virtual bool isOk() = 0;
    virtual bool needCheck(PolyhedronErrorCode code) const = 0;
    virtual double getTolerance(PolyhedronToleranceType type) const = 0;
    virtual void putError(PolyhedronErrorCode code, const unsigned* ints, const double* doubles) = 0;

protected:
    ~IPolyhedronErrorHandler() = default;
};

}  // namespace vel
