// Face and edge topology queries on a polyhedron; cNoIndex means none.
#pragma once

#include "FacetMath/VelArray.h"
#include "FacetMath/VelPolyhedron.h"

namespace vel {

FACETMATH_API bool faceHasVertex(const Face& f, unsigned v);
FACETMATH_API bool faceHasEdge(const Face& f, const Edge& e);
FACETMATH_API bool isCoincided(const Edge& a, const Edge& b);
// Loop position k with (index[k], index[k+1]) equal to (a, b) in either direction;
// the closing pair is tried first.
FACETMATH_API unsigned edgeIndex(const Face& f, unsigned a, unsigned b);
// The same for the direction a -> b only.
FACETMATH_API unsigned edgeIndexExact(const Face& f, unsigned a, unsigned b);
// Position of key in a table sorted as by initEdges, matching face0 (byFace0) or face1.
FACETMATH_API unsigned binarySearchEdge(const Edge* edges, unsigned n, const Edge& key, bool byFace0);
// The edge joining loop positions k and k + 1 of face f.
FACETMATH_API unsigned findEdge(const VelPolyhedron& p, unsigned f, unsigned k);
// The face across that edge.
FACETMATH_API unsigned neighborFace(const VelPolyhedron& p, unsigned f, unsigned k);
// Appends the positions of all edges ending at v, in table order.
FACETMATH_API void adjacentEdges(const VelPolyhedron& p, unsigned v, VelArray<unsigned>& out);

}  // namespace vel
