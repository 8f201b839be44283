// Contour3d: a closed 3D contour, an ordered list of points read as a polygon, with
// the measures that need its own plane (centre and area).
#pragma once

#include "Contour.h"
#include "Plane.h"
#include "Vector.h"

#include <vector>

class Contour3d {
public:
    Contour3d() = default;
    explicit Contour3d(std::vector<VECTOR> points) : m_points(std::move(points)) {}

    const std::vector<VECTOR>& Points() const { return m_points; }

    // The points in a frame of their least-squares plane: origin their mean, axes
    // from the unit normal. False for fewer than 3 points, a failed fit or a point
    // farther than 1e-4 from the plane.
    bool FitPlanarContour(CContour2d& out, VECTOR& origin, VECTOR& uAxis, VECTOR& vAxis) const;
    // One point itself, two their midpoint, more the area centroid in their plane.
    bool GetCenter(VECTOR& out) const;
    // 0 for fewer than 3 points or a contour that is not planar.
    double GetArea() const;

private:
    std::vector<VECTOR> m_points;
};

// Moves the point along direction, forwards or backwards, onto the plane. False when
// the direction runs parallel to the plane.
bool ProjectPointAlongDirection(const PLANE& plane, const VECTOR& direction, VECTOR& point);
// Normalises the caller's plane, then projects every point along direction onto it;
// a failure leaves the points before the failing one projected.
bool ProjectOntoPlane(std::vector<VECTOR>& points, PLANE& plane, const VECTOR& direction);
// The centre of a contour given as its points (see Contour3d::GetCenter).
bool GetContourCenter(const std::vector<VECTOR>& points, VECTOR& out);
// Moves every point by the offset.
void Translate(std::vector<VECTOR>& points, const VECTOR& offset);
// The contour of the one point.
std::vector<VECTOR> FromPoint(const VECTOR& point);
