// Corefinements (the clip by a plane is in MeshClip.cpp).
#include "CgalMesh.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Surface_mesh.h>

namespace cgalref {

namespace PMP = CGAL::Polygon_mesh_processing;

bool corefine_and_compute_intersection(Mesh& a, Mesh& b, Mesh& out)
{
    return PMP::corefine_and_compute_intersection(a.impl().mesh, b.impl().mesh, out.impl().mesh);
}

}  // namespace cgalref
