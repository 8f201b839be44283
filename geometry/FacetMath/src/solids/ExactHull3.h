// The hull of points in space with every side decided exactly: the hull that the 3D
// hull results fall back on where refitted planes would leave points outside or an edge
// turning inward (ConvexHull3.cpp). Its vertexes are numbered in the order of their
// insertion, 0 to 3 the first tetrahedron, and its triangles come in the order they were
// made, each with the plane through its three corners.
#pragma once

#include "solids/HullTriangles.h"

#include <memory>
#include <vector>

namespace vel {
namespace hull3 {

class ExactHull3 {
public:
    ExactHull3(const Vector3* points, unsigned n);
    ~ExactHull3();
    ExactHull3(const ExactHull3&) = delete;
    ExactHull3& operator=(const ExactHull3&) = delete;

    // The hull; when some vertexes turn out not to be corners, it is built again from the
    // corners alone. False when the points are fewer than four or all coincident,
    // collinear or coplanar within 1e-12 of their extent.
    bool build();

    // Input index of hull vertex k, and the triangles; valid after a build that succeeded.
    const std::vector<unsigned>& order() const;
    std::vector<const Triangle*> triangles() const;

private:
    class Hull;
    const Vector3* points_;
    unsigned n_;
    std::unique_ptr<Hull> hull_, again_;
};

}  // namespace hull3
}  // namespace vel
