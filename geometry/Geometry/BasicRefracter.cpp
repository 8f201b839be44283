/*
 * Bends a view direction, or a whole contour seen along it, at the refracter's plane. Both methods
 * require a ready refracter, normalise its plane and pass the view to RefractUnitDirection. They
 * clear m_refractionFailed on entry and set it only when that step fails, so a caller can tell
 * this from a setup error.
 */
#include "BasicRefracter.h"

#include "Contour3d.h"
#include "ErrorLine.h"

#include <cmath>

namespace {

const char kUnit[] = "BasicRefracter.cpp";

// The unit normal and matching offset of the refracter's plane.
bool UnitPlane(const CBasicRefracter& refracter, PLANE& plane)
{
    refracter.GetPlane(plane);
    const double length = plane.normal.abs();
    // A near-zero normal has no direction and is rejected before the division.
    if (length < 1e-10)
        return false;
    plane.normal = plane.normal / length;
    // The offset is scaled with the normal so the plane stays the same: normal (0,0,2) with d 4
    // becomes (0,0,1) with d 2.
    plane.d /= length;
    return true;
}

}  // namespace

// Applies Snell's law in vector form for a ray entering a medium of relative index n. Both input
// vectors must be of unit length; out is written only on success.
bool RefractUnitDirection(double n, const VECTOR& incident, const VECTOR& unitNormal, VECTOR& out)
{
    const double eta = 1 / n;
    VECTOR normal = unitNormal;
    double c = normal | -incident;
    // The normal is turned to face the incoming ray, so either orientation of the plane gives the
    // same result.
    if (c < 0) {
        normal = -normal;
        c = -c;
    }
    // This is the squared cosine of the refracted angle. With n 1.5 and c 0.6 it is 1 - 0.64 /
    // 2.25, about 0.716. With n 0.5 and c 0.8 it is 1 - 0.36 * 4 = -0.44: total internal
    // reflection, so no refracted ray.
    const double k = 1 - (1 - c * c) * eta * eta;
    if (k < 1e-10)
        return false;
    const VECTOR t = eta * incident + (eta * c - std::sqrt(k)) * normal;
    const double length = t.abs();
    if (length < 1e-10) {
        GeometryErrorLine(kUnit, 168);
        return false;
    }
    out = t / length;
    return true;
}

bool CBasicRefracter::RefractDirection(const VECTOR& view, VECTOR& out)
{
    m_refractionFailed = false;
    if (!IsReady()) {
        GeometryErrorLine(kUnit, 113);
        return false;
    }
    PLANE plane;
    if (!UnitPlane(*this, plane)) {
        GeometryErrorLine(kUnit, 111);
        return false;
    }
    if (!RefractUnitDirection(GetRefractiveIndex(), view, plane.normal, out)) {
        m_refractionFailed = true;
        return false;
    }
    return true;
}

bool CBasicRefracter::RefractContour(const std::vector<VECTOR>& contour, const VECTOR& view,
                                     const std::vector<double>& depths, RefractedContour& out)
{
    m_refractionFailed = false;
    if (!IsReady()) {
        GeometryErrorLine(kUnit, 27);
        return false;
    }
    PLANE plane;
    if (!UnitPlane(*this, plane)) {
        GeometryErrorLine(kUnit, 62);
        return false;
    }
    out.projected = contour;
    if (!ProjectOntoPlane(out.projected, plane, view)) {
        GeometryErrorLine(kUnit, 68);
        return false;
    }
    const double n = GetRefractiveIndex();
    if (!RefractUnitDirection(n, view, plane.normal, out.refractedDirection)) {
        m_refractionFailed = true;
        return false;
    }
    VECTOR centre;
    if (!GetContourCenter(contour, centre)) {
        GeometryErrorLine(kUnit, 78);
        return false;
    }
    if (!GetContourCenter(out.projected, out.projectedCenter)) {
        GeometryErrorLine(kUnit, 79);
        return false;
    }
    const size_t m = contour.size();
    // The loop reads one depth per contour point, so depths must be at least as long as contour.
    out.refracted.resize(m);
    for (size_t i = 0; i < m; ++i) {
        // An apparent distance b behind the plane along the view is n b along the
        // refracted ray.
        const VECTOR w = contour[i] - out.projected[i];
        // The distance is signed: negative when the point comes before its projection along the
        // view. With a 5, depth 2 and n 1.5, b is 3 and the point lands 4.5 along the refracted
        // ray.
        const double a = (w | view) < 0 ? -w.abs() : w.abs();
        const double b = a - depths[i];
        out.refracted[i] = out.projected[i] + out.refractedDirection * (b * n);
    }
    out.planeNormal = plane.normal;
    return true;
}
