// Projections between space and a plane.
//
// The orthogonal frame of a normal n is u = n.perpendicular(), v = n x u; the
// axis-aligned frame drops the dominant coordinate of n and orders the kept two so
// that counter-clockwise loops stay counter-clockwise.
#pragma once

#include "FacetMath/VelPolygon.h"
#include "FacetMath/VelPolyhedron.h"
#include "FacetMath/Vector2.h"

namespace vel {

// Frame of a plane: a 2D point (x, y) is origin + x * axisX + y * axisY.
struct FACETMATH_API PlaneFrame {
    Vector3 axisX, axisY, origin;

    PlaneFrame() = default;
    explicit PlaneFrame(const Plane3& plane);

    Vector3 operator()(const Vector2& q) const { return origin + axisX * q.x + axisY * q.y; }
};

FACETMATH_API bool projectFace(const Face& f, const Vector3* vertexes, const Plane3& plane, VelPolygon& out);
FACETMATH_API bool projectFace(const VelPolyhedron& p, unsigned f, const Plane3& plane, VelPolygon& out);
FACETMATH_API bool projectFace(const VelPolyhedron& p, unsigned f, VelPolygon& out);

FACETMATH_API Vector2 project3to2(const Vector3& p, const Vector3& n, bool axisAligned);
FACETMATH_API void project3to2(const Vector3* p, unsigned count, const Vector3& n, Vector2* out, bool axisAligned);
FACETMATH_API Vector3 project2to3(const Vector2& q, const Plane3& plane, bool axisAligned);
FACETMATH_API void project2to3(const Vector2* q, unsigned count, const Plane3& plane, Vector3* out, bool axisAligned);

}  // namespace vel
