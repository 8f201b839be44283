/*
 * Describes a box by centre, axes and extents and turns it into a polyhedron on demand.
 * ToPolyhedron builds into m_box while that is empty and afterwards hands out copies of it. Set
 * empties this cache before taking new values, and assignment copies the cache along with the
 * values it was built from.
 */
#include "OrientedBoundingBox.h"

#include "ErrorLine.h"
#include "KDTreeRayTracer.h"
#include "PolyhedrEx.h"

namespace {

const char kUnit[] = "OrientedBoundingBox.cpp";

}  // namespace

OrientedBoundingBox::~OrientedBoundingBox() { pvx::Reassign<CKDTreeRayTracer>(tracer, nullptr); }

OrientedBoundingBox& OrientedBoundingBox::operator=(const OrientedBoundingBox& other)
{
    // Without this test, self-assignment would replace the tracer by a clone of itself and assign
    // m_box to itself.
    if (this != &other) {
        centre = other.centre;
        size = other.size;
        axis1 = other.axis1;
        axis2 = other.axis2;
        axis3 = other.axis3;
        m_box.Assign(other.m_box);
        pvx::Reassign<CKDTreeRayTracer>(tracer, other.tracer != nullptr ? other.tracer->Clone() : nullptr);
    }
    return *this;
}

bool OrientedBoundingBox::IsValid() const
{
    return axis1.abs() > 1e-10 && axis2.abs() > 1e-10 && axis3.abs() > 1e-10 && size.abs() > 1e-10;
}

void OrientedBoundingBox::Reset() { centre = size = axis1 = axis2 = axis3 = VECTOR(0, 0, 0); }

bool OrientedBoundingBox::Set(const VECTOR& c, const VECTOR& a1, const VECTOR& a2, const VECTOR& a3, const VECTOR& s)
{
    pvx::Reassign<CKDTreeRayTracer>(tracer, nullptr);
    m_box.Clear();
    centre = c;
    axis1 = a1;
    axis2 = a2;
    axis3 = a3;
    size = s;
    if (IsValid())
        return true;
    GeometryErrorLine(kUnit, 40);
    return false;
}

void OrientedBoundingBox::ToPolyhedron(POLYHEDRON& out)
{
    out.Clear();
    if (m_box.IsEmpty()) {
        // Half extents: axis1 (1, 0, 0) with size.x 4 gives e1 (2, 0, 0), so the corners lie 2
        // either side of the centre.
        const VECTOR e1 = axis1 * (size.x / 2), e2 = axis2 * (size.y / 2), e3 = axis3 * (size.z / 2);
        const VECTOR& c = centre;
        m_box.SetVertices({c - e1 + e2 + e3, c - e1 - e2 + e3, c + e1 - e2 + e3, c + e1 + e2 + e3, c - e1 + e2 - e3,
                           c - e1 - e2 - e3, c + e1 - e2 - e3, c + e1 + e2 - e3});
        for (const std::vector<int>& loop : std::vector<std::vector<int>>{
                 {2, 3, 7, 6}, {0, 1, 5, 4}, {0, 3, 7, 4}, {1, 2, 6, 5}, {0, 1, 2, 3}, {4, 5, 6, 7}})
            m_box.AddFace(loop, nullptr);
        // The loops above are not wound alike. The planes are first fitted and turned outward,
        // then each loop is wound to match its plane, so the two calls cannot be swapped.
        if (!completePolyhedron(m_box, true) || !orientLoopsToPlanes(m_box, false)) {
            m_box.Clear();
            return;
        }
    }
    out.Assign(m_box);
}
