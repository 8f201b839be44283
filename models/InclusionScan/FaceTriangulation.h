// Splits the faces of a polyhedron that are not triangles into triangles in
// their own planes, so that the model can be written as a mesh.
#pragma once

#include <FacetMath/VelPolyhedron.h>

namespace inclusionscan {

// False when some face could not be split; that face is then kept as it was.
// The edge table and the planes are rebuilt.
bool TriangulateFaces(vel::VelPolyhedron& polyhedron);

}  // namespace inclusionscan
