/*
 * Lays 2D frames into facet planes and converts points both ways. A frame is first reset to open
 * bounds and a zero plane, then setFaceFrame fills origin, axes, bounds and plane in that order,
 * as the bounds are measured in the finished axes. buildFacePatches runs this for each facet of a
 * polyhedron and adds the projected loop with a bounding circle.
 */
#include "FaceFrame.h"

#include "PlaneFit.h"
#include "PolyhedrEx.h"

#include <algorithm>
#include <limits>

namespace {

constexpr double kOpen = std::numeric_limits<double>::max();

}  // namespace

FacePatch::FacePatch() : radius(0), centre(0, 0)
{
    initFaceFrame(frame, VECTOR(0, 0, 0), VECTOR(1, 0, 0), VECTOR(0, 1, 0));
}

void initFaceFrame(FaceFrame& frame, const VECTOR& origin, const VECTOR& uAxis, const VECTOR& vAxis)
{
    frame.origin = origin;
    frame.uAxis = uAxis;
    frame.vAxis = vAxis;
    frame.minU = frame.minV = -kOpen;
    frame.maxU = frame.maxV = kOpen;
    frame.plane = PLANE(VECTOR(0, 0, 0), 0);
}

FaceFrame& makeFaceFrame(FaceFrame& frame, const std::vector<VECTOR>& points, const PLANE* plane)
{
    const VECTOR zero(0, 0, 0);
    // Zero axes and a zero plane are what the caller gets back when no frame can be made, so
    // failure shows in the frame itself and not in the return value.
    initFaceFrame(frame, zero, zero, zero);
    PLANE chosen;
    if (plane != nullptr) {
        chosen = *plane;
    } else {
        // The plane of the first three points; three on one line span none, where the
        // fit would pick any normal across the line.
        VECTOR normal, centre;
        // The length of the cross product is twice the triangle's area, so this also catches
        // repeated points.
        if (points.size() < 3 || ((points[1] - points[0]) & (points[2] - points[0])).abs() < 1e-10 ||
            !FitPlane(3, points.data(), normal, centre) || normal.abs() < 1e-10)
            return frame;
        chosen = PLANE(normal, -(centre | normal));
    }
    setFaceFrame(frame, points, chosen);
    return frame;
}

void setFaceFrame(FaceFrame& frame, const std::vector<VECTOR>& points, const PLANE& plane)
{
    // Leaves the frame exactly as it came in; makeFaceFrame relies on that to return its reset
    // frame.
    if (points.empty() || plane.normal.abs() < 1e-10)
        return;
    VECTOR sum(0, 0, 0);
    for (const VECTOR& p : points)
        sum += p;
    // A closed loop counts its first point twice: the square (0,0), (4,0), (4,4), (0,4), (0,0)
    // gives (1.6, 1.6), not (2, 2). The origin is thus a reference point and not a centre.
    frame.origin = sum / static_cast<double>(points.size());
    supplement_reper(plane.normal, frame.uAxis, frame.vAxis);
    fitFaceFrameBounds(frame, points);
    frame.plane = plane;
}

void fitFaceFrameBounds(FaceFrame& frame, const std::vector<VECTOR>& points)
{
    if (points.empty())
        return;
    VECTOR2 p(0, 0);
    toFaceFrame(frame, p, points[0]);
    frame.minU = frame.maxU = p.x;
    frame.minV = frame.maxV = p.y;
    for (size_t i = 1; i < points.size(); ++i) {
        toFaceFrame(frame, p, points[i]);
        frame.minU = std::min(frame.minU, p.x);
        frame.maxU = std::max(frame.maxU, p.x);
        frame.minV = std::min(frame.minV, p.y);
        frame.maxV = std::max(frame.maxV, p.y);
    }
}

VECTOR2& toFaceFrame(const FaceFrame& frame, VECTOR2& out, const VECTOR& point)
{
    const VECTOR d = point - frame.origin;
    // The part of d along the normal is dropped, so fromFaceFrame returns points in the plane
    // through the origin, whatever their height was before.
    out = VECTOR2(frame.uAxis | d, frame.vAxis | d);
    return out;
}

void projectToFaceFrame(const FaceFrame& frame, const std::vector<VECTOR>& points, CContour2d& out)
{
    out.Resize(static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
        toFaceFrame(frame, *out.GetPoint(static_cast<int>(i)), points[i]);
}

void fromFaceFrame(const FaceFrame& frame, const CContour2d& contour, std::vector<VECTOR>& out)
{
    out.resize(contour.GetCount());
    for (int i = 0; i < contour.GetCount(); ++i) {
        const VECTOR2& p = *contour.GetPoint(i);
        out[i] = frame.origin + frame.uAxis * p.x + frame.vAxis * p.y;
    }
}

void buildFacePatches(std::vector<FacePatch>& out, const POLYHEDRON& polyhedron)
{
    out.clear();
    if (polyhedron.IsEmpty())
        return;
    // One patch per face keeps the patch index equal to the face index, which is why a face
    // without points still fills its slot.
    out.resize(polyhedron.faceCount);
    for (int f = 0; f < polyhedron.faceCount; ++f) {
        FacePatch& patch = out[f];
        const std::vector<VECTOR> points = closedFaceLoopPoints(polyhedron, f);
        if (points.empty()) {
            const VECTOR zero(0, 0, 0);
            initFaceFrame(patch.frame, zero, zero, zero);
            patch.radius = -1;
            continue;
        }
        const PLANE plane = polyhedron.faces[f].plane;
        makeFaceFrame(patch.frame, points, &plane);
        projectToFaceFrame(patch.frame, points, patch.contour);
        patch.centre = patch.contour.GetCenter(false);
        // Starting below zero lets the first distance, even 0, replace the marker for an empty
        // patch.
        patch.radius = -1;
        for (const VECTOR2& p : patch.contour.Points())
            patch.radius = std::max(patch.radius, (p - patch.centre).abs());
    }
}
