// Clips by a plane; CGAL clips through its corefinement code, which takes long to
// compile, so the clip and the corefinement (MeshCuts.cpp) compile side by side.
#include "CgalMesh.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Surface_mesh.h>

namespace cgalref {

namespace PMP = CGAL::Polygon_mesh_processing;

bool clip(Mesh& mesh, const Plane& plane)
{
    return PMP::clip(mesh.impl().mesh, toCgal(plane), CGAL::parameters::clip_volume(true));
}

}  // namespace cgalref
