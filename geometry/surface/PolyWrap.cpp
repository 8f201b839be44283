/*
 * Answers each query straight from the arrays of a POLYHEDRON2, widening its 16-bit indices to the
 * 32 bits the interface uses. No index is checked here, so callers stay below the matching count.
 */
#include "PolyWrap.h"

#include <cstring>

std::uint32_t Poly_wrap::GetVerticesCount() { return poly_.nVert; }

const double* Poly_wrap::GetVertex(std::uint32_t i) { return &poly_.vertices[i].x; }

std::uint32_t Poly_wrap::GetSidesCount() { return poly_.nFace; }

std::uint32_t Poly_wrap::GetSideVerticesCount(std::uint32_t) { return 3; }

const std::int32_t* Poly_wrap::GetSideInds(std::uint32_t i)
{
    for (int k = 0; k < 3; ++k)
        inds_[k] = poly_.faces[i].inds[k];
    return inds_;
}

const double* Poly_wrap::GetSidePlane(std::uint32_t i)
{
    std::memcpy(plane_, poly_.faces[i].plane, sizeof plane_);
    return plane_;
}

std::uint32_t Poly_wrap::GetBonesCount() { return poly_.nEdge; }

// A plain widening would turn kNoFace into 65535, so it is mapped to the -1 the interface
// promises; face 7 stays 7.
const std::int32_t* Poly_wrap::GetBone(std::uint32_t i)
{
    const POLYHEDRON2::Edge& e = poly_.edges[i];
    const auto face = [](std::uint16_t f) { return f == POLYHEDRON2::kNoFace ? -1 : static_cast<std::int32_t>(f); };
    bone_[0] = e.vert1;
    bone_[1] = e.vert2;
    bone_[2] = face(e.face1);
    bone_[3] = face(e.face2);
    return bone_;
}
