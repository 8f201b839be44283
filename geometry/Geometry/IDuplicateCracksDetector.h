// Geometry::IDuplicateCracksDetector: decides which probe cracks are the same crack as
// a target crack, seen again through the stone after total internal reflection.
#pragma once

#include "Polyhedron.h"
#include "PvxExport.h"

#include <cstdint>

namespace Geometry {

class IDuplicateCracksDetector : public IPvxExport {
public:
    // Straight segments a probe ray is followed along inside the stone; 5 by default.
    virtual void SetMaxSegments(std::uint64_t count) = 0;
    // The stone (copied) and its refractive index relative to its surroundings.
    virtual bool SetStone(const POLYHEDRON* stone, double refractiveIndex) = 0;
    // Sizes the mask of facets through which rays may enter or reflect; new entries
    // are clear, so right after SetStone every facet is closed. An empty mask is
    // chosen by area at the next detection.
    virtual bool ResizeFacetMask() = 0;
    // count points as x, y, z triples, seen along direction.
    virtual bool AddCrack(const double* points, std::uint64_t count, const VECTOR* direction, bool target) = 0;
    // Writes one entry per probe crack, in the order they were added: the index of
    // the target crack it duplicates, or -1. results has room for one entry per
    // probe crack.
    virtual bool DetectDuplicates(std::int32_t* results) = 0;
};

}  // namespace Geometry
