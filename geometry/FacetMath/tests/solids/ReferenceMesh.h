// A solid as the reference mesh that CGAL's answers are computed on: every face
// fanned into triangles from its first vertex (the faces of the test solids are
// triangles, or convex or star-shaped from there).
#pragma once

#include "CgalReference.h"
#include "FacetMath/VelPolyhedron.h"

#include <vector>

namespace solidtest {

inline cgalref::Mesh referenceMesh(const vel::VelPolyhedron& p)
{
    std::vector<cgalref::Point3> points;
    for (unsigned v = 0; v < p.nVertexes; ++v)
        points.emplace_back(p.vertexes[v].x, p.vertexes[v].y, p.vertexes[v].z);
    std::vector<std::vector<std::size_t>> triangles;
    for (unsigned f = 0; f < p.nFaces; ++f)
        for (unsigned k = 1; k + 1 < p.faces[f].count; ++k)
            triangles.push_back({p.faces[f].index[0], p.faces[f].index[k], p.faces[f].index[k + 1]});
    return cgalref::Mesh(points, triangles);
}

}  // namespace solidtest
