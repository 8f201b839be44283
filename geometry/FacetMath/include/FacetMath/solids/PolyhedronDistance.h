// Signed distances from a point to a polyhedron and to one of its faces, and the test
// whether a point lies over a face. Negative inside, positive outside; cNoIndex for
// "none". The polyhedron's edge table and face planes must be current.
#pragma once

#include "FacetMath/Def.h"
#include "FacetMath/Vector2.h"
#include "FacetMath/VelPolyhedron.h"

namespace vel {

// Exactly one of vertex, edge, face names the nearest feature. Status -2 for a
// polyhedron without edges.
FACETMATH_API Def<double> distance(const VelPolyhedron& polyhedron, const Vector3& q, unsigned& vertex, unsigned& edge,
                                   unsigned& face);
// Distance to face f taken as a filled polygon; pos is the loop position of the
// nearest vertex, edgePos that of the nearest edge's start; both cNoIndex when the
// interior is nearest.
FACETMATH_API Def<double> distance(const VelPolyhedron& polyhedron, unsigned f, const Vector3& q, unsigned& pos,
                                   unsigned& edgePos);
// Whether q projected along face f's normal falls inside the face or on its boundary
// (within 1e-9, which also names the boundary vertex or edge position).
FACETMATH_API Def<bool> isPointOverFace(const VelPolyhedron& polyhedron, unsigned f, const Vector3& q,
                                        unsigned& vertexPos, unsigned& edgePos);
FACETMATH_API Def<bool> isPointOverFace(const VelPolyhedron& polyhedron, unsigned f, const Vector3& q,
                                        unsigned& vertexPos, unsigned& edgePos, Vector2& q2);

namespace solids {
// Kinds of the nearest feature.
enum FeatureKind : int { NoFeature = 0, NearestVertex = 1, NearestEdge = 2, NearestFace = 3 };
// The nearest vertex, edge or face of q with the signed squared distance (negative
// inside); NoFeature (outputs untouched) without edges.
FeatureKind nearestFeature(const VelPolyhedron& polyhedron, const Vector3& q, double& d2, unsigned& index);
}  // namespace solids

}  // namespace vel
