// FaceFrame: a 2D frame laid into a facet's plane, with the 2D bounds of the points it
// was made from; FacePatch: a facet prepared once in its frame.
#pragma once

#include "Contour.h"
#include "Plane.h"
#include "Polyhedron.h"

#include <vector>

struct FaceFrame {
    VECTOR origin, uAxis, vAxis;
    double minU, maxU, minV, maxV;
    PLANE plane;
};

struct FacePatch {
    FacePatch();

    CContour2d contour;  // the loop in the frame, closing vertex included
    FaceFrame frame;
    double radius;  // largest distance from centre to a contour point; -1 when empty
    VECTOR2 centre;
};

// The three vectors, open bounds and a zero plane.
void initFaceFrame(FaceFrame& frame, const VECTOR& origin, const VECTOR& uAxis, const VECTOR& vAxis);
// A frame in the given plane, or (without one) in the plane of the first three points.
FaceFrame& makeFaceFrame(FaceFrame& frame, const std::vector<VECTOR>& points, const PLANE* plane);
void setFaceFrame(FaceFrame& frame, const std::vector<VECTOR>& points, const PLANE& plane);
void fitFaceFrameBounds(FaceFrame& frame, const std::vector<VECTOR>& points);
VECTOR2& toFaceFrame(const FaceFrame& frame, VECTOR2& out, const VECTOR& point);
void projectToFaceFrame(const FaceFrame& frame, const std::vector<VECTOR>& points, CContour2d& out);
void fromFaceFrame(const FaceFrame& frame, const CContour2d& contour, std::vector<VECTOR>& out);
void buildFacePatches(std::vector<FacePatch>& out, const POLYHEDRON& polyhedron);
