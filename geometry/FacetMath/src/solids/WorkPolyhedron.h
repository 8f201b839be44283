// The working form of a polyhedron inside the library's solid operations: the compact
// record's 16-bit edges and face loops under 32-bit counts. A loop holds the face's
// vertex indices followed by a copy of its first one; its length is the position of
// the first repetition of that index, and a face without a loop has no vertexes.
// Exported for its test.
#pragma once

#include "FacetMath/VelPolyhedron.h"
#include "FacetMath/solids/LegacyPolyhedron.h"

#include <cstdint>

namespace vel {

// A plain record: its arrays are its own, released with releaseWorkPolyhedron.
struct WorkPolyhedron {
    std::int32_t nVertexes = 0, nEdges = 0, nFaces = 0;
    Vector3* vertexes = nullptr;
    LegacyEdge* edges = nullptr;
    LegacyFace* faces = nullptr;
};

// Frees the loops (from the last face to the first), then the three arrays; the record
// is left empty.
FACETMATH_API void releaseWorkPolyhedron(WorkPolyhedron& w);

// w (released first) becomes a copy of p: the counts and vertexes as they are, each edge's
// four fields and each loop entry cut to 16 bits, each loop closed by a copy of its first
// entry (a face without entries gets none), the planes as they are.
FACETMATH_API void toLegacy(const VelPolyhedron& p, WorkPolyhedron& w);

// Writes w into p: the arrays resized to w's counts keeping their contents, the vertexes
// copied, each face with a loop given its entries widened to 32 bits (its index array
// replaced only when the length differs), every face's plane copied, and each edge's
// fields widened, so that 0xFFFF stays 65535.
FACETMATH_API void fromLegacy(const WorkPolyhedron& w, VelPolyhedron& p);

// The length of face f's loop: the position of the first repetition of its first entry.
FACETMATH_API unsigned loopLength(const LegacyFace& face);

}  // namespace vel
