// Projections between space and a plane.
#include "FacetMath/Projection.h"

#include <cmath>

namespace vel {

namespace {

enum class Axis { X, Y, Z };

// Ties go to X, then Y. dropAxis and liftAxis must both choose through this function, or a lifted
// point would get its coordinates in the wrong places. Taking the largest component also keeps the
// divisor in liftAxis away from zero: at least about 0.577 for a unit normal.
Axis dominantAxis(const Vector3& n)
{
    double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    if (ax >= ay && ax >= az)
        return Axis::X;
    if (ay >= az)
        return Axis::Y;
    return Axis::Z;
}

// Drops the dominant coordinate; the order of the kept two preserves orientation.
Vector2 dropAxis(const Vector3& p, const Vector3& n)
{
    // A negative component swaps the two kept coordinates, so a loop that is counterclockwise seen
    // from the tip of the normal stays counterclockwise in 2D.
    switch (dominantAxis(n)) {
    case Axis::X:
        return n.x > 0 ? Vector2(p.y, p.z) : Vector2(p.z, p.y);
    case Axis::Y:
        return n.y > 0 ? Vector2(p.z, p.x) : Vector2(p.x, p.z);
    default:
        return n.z > 0 ? Vector2(p.x, p.y) : Vector2(p.y, p.x);
    }
}

// Undoes the swap of dropAxis, then solves the plane equation for the dropped coordinate. With
// norm (0,0,-1) and dist 5, q = (3,4) gives y = 3, x = 4, z = 5. The normal need not have unit
// length, but its sign must be the one used when projecting.
Vector3 liftAxis(const Vector2& q, const Plane3& plane)
{
    const Vector3& n = plane.norm;
    double x, y, z;
    switch (dominantAxis(n)) {
    case Axis::X:
        if (n.x > 0)
            y = q.x, z = q.y;
        else
            z = q.x, y = q.y;
        return Vector3(-(n.y * y + n.z * z + plane.dist) / n.x, y, z);
    case Axis::Y:
        if (n.y > 0)
            z = q.x, x = q.y;
        else
            x = q.x, z = q.y;
        return Vector3(x, -(n.x * x + n.z * z + plane.dist) / n.y, z);
    default:
        if (n.z > 0)
            x = q.x, y = q.y;
        else
            y = q.x, x = q.y;
        return Vector3(x, y, -(n.x * x + n.y * y + plane.dist) / n.z);
    }
}

}  // namespace

// axisY is computed from axisX, so the class has to declare axisX first: members are initialized
// in order of declaration. For a unit normal, origin is the plane's point nearest to the world
// origin.
PlaneFrame::PlaneFrame(const Plane3& plane)
    : axisX(plane.norm.perpendicular()), axisY(plane.norm % axisX), origin(plane.norm * -plane.dist)
{
}

bool projectFace(const Face& f, const Vector3* vertexes, const Plane3& plane, VelPolygon& out)
{
    if (!vertexes)
        return false;
    // Reached only once the input is accepted, so a false result leaves out untouched. The face's
    // indices must lie within vertexes.
    out.resize(f.count, false);
    // Both axes are perpendicular to the normal, so the plane's offset drops out of the 2D
    // coordinates.
    Vector3 u = plane.norm.perpendicular(), v = plane.norm % u;
    for (unsigned k = 0; k < f.count; ++k) {
        const Vector3& p = vertexes[f.index[k]];
        out[k] = Vector2(u * p, v * p);
    }
    return true;
}

bool projectFace(const VelPolyhedron& p, unsigned f, const Plane3& plane, VelPolygon& out)
{
    if (f >= p.nFaces)
        return false;
    return projectFace(p.faces[f], p.vertexes, plane, out);
}

bool projectFace(const VelPolyhedron& p, unsigned f, VelPolygon& out)
{
    if (f >= p.nFaces)
        return false;
    return projectFace(p.faces[f], p.vertexes, p.faces[f].plane, out);
}

Vector2 project3to2(const Vector3& p, const Vector3& n, bool axisAligned)
{
    if (axisAligned)
        return dropAxis(p, n);
    // The same axes as in PlaneFrame, which lets project2to3 reverse this for a plane with the
    // same normal.
    Vector3 u = n.perpendicular(), v = n % u;
    return Vector2(u * p, v * p);
}

void project3to2(const Vector3* p, unsigned count, const Vector3& n, Vector2* out, bool axisAligned)
{
    if (!p || !out || count == 0)
        return;
    if (axisAligned) {
        for (unsigned i = 0; i < count; ++i)
            out[i] = dropAxis(p[i], n);
        return;
    }
    // The axes depend only on n, so one pair serves all points.
    Vector3 u = n.perpendicular(), v = n % u;
    for (unsigned i = 0; i < count; ++i)
        out[i] = Vector2(u * p[i], v * p[i]);
}

Vector3 project2to3(const Vector2& q, const Plane3& plane, bool axisAligned)
{
    // The flag must match the one used for projecting, as the two modes give different 2D
    // coordinates.
    if (axisAligned)
        return liftAxis(q, plane);
    return PlaneFrame(plane)(q);
}

void project2to3(const Vector2* q, unsigned count, const Plane3& plane, Vector3* out, bool axisAligned)
{
    if (!q || !out || count == 0)
        return;
    if (axisAligned) {
        for (unsigned i = 0; i < count; ++i)
            out[i] = liftAxis(q[i], plane);
        return;
    }
    PlaneFrame frame(plane);
    for (unsigned i = 0; i < count; ++i)
        out[i] = frame(q[i]);
}

}  // namespace vel
