// A triangulated polyhedron as CGAL's surface mesh, for the benchmarks that run CGAL's
// corefinement beside the intersection.
#pragma once

#include "FacetMath/VelPolyhedron.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>

#include <vector>

namespace cgalbridge {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;

// Every face must be a triangle.
inline Mesh toMesh(const vel::VelPolyhedron& p)
{
    Mesh m;
    std::vector<Mesh::Vertex_index> v;
    for (unsigned i = 0; i < p.nVertexes; ++i)
        v.push_back(m.add_vertex(Kernel::Point_3(p.vertexes[i].x, p.vertexes[i].y, p.vertexes[i].z)));
    for (unsigned f = 0; f < p.nFaces; ++f)
        m.add_face(v[p.faces[f][0]], v[p.faces[f][1]], v[p.faces[f][2]]);
    return m;
}

}  // namespace cgalbridge
