// Receiver of the defects that the polyhedron check finds: it decides which defects
// are looked for, supplies the tolerances and collects the reports.
#pragma once

#include "FacetMath/Export.h"

namespace vel {

class FACETMATH_API IPolyhedronErrorHandler {
public:
    // Signed: a negative code is an unknown one.
    enum PolyhedronErrorCode : int {
        EulerCharacteristic = 0,
        EdgeVertex0OutOfRange = 1,
        EdgeVertex1OutOfRange = 2,
        EdgeFace0OutOfRange = 3,
        EdgeFace1OutOfRange = 4,
        EdgeFace0Undefined = 5,
        EdgeFace1Undefined = 6,
        EdgeEqualVertexes = 7,
        EdgeEqualFaces = 8,
        CoincidentFaces = 9,
        Face0MissesEdge = 10,
        Face1MissesEdge = 11,
        FaceVertexOutOfRange = 12,
        VertexOffPlane = 13,
        DoubleVertex = 14,
        NonPositiveArea = 15,
        SelfIntersectedFace = 16,
        TooFewVertexes = 17,
        DuplicateEdge = 18,
        UnusedVertex = 19,
        ErrorCodeCount = 20
    };
    enum PolyhedronToleranceType : unsigned {
        NormalTolerance = 0,    // sum of two face normals
        DistanceTolerance = 1,  // distance of a vertex from its face's plane
        OffsetTolerance = 2,    // sum of two face offsets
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
