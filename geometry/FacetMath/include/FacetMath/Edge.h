// Edge of a polyhedron: the face whose loop runs vertex0 -> vertex1 is face0, the one
// running back is face1; a missing side holds cNoIndex.
#pragma once

#include "FacetMath/Library.h"

namespace vel {

struct Edge {
    unsigned vertex0 = cNoIndex;  // the smaller vertex index
    unsigned vertex1 = cNoIndex;  // the larger vertex index
    unsigned face0 = cNoIndex;
    unsigned face1 = cNoIndex;

    Edge() = default;
    Edge(unsigned v0, unsigned v1, unsigned f0, unsigned f1) : vertex0(v0), vertex1(v1), face0(f0), face1(f1) {}
};

}  // namespace vel
