// Poly_wrap: the builder's view of a POLYHEDRON2, made on the stack of one build.
#pragma once

#include "ISurfaceDistance.h"
#include "Polyhedron2.h"

// Holds only a reference, so the record must outlive the wrap and stay unchanged during the build.
// Indices, planes and edges are copied into one member buffer each, which the next call of the
// same getter overwrites.
class Poly_wrap final : public ISurfaceDistance64::IPolyhedronWrap {
public:
    explicit Poly_wrap(const POLYHEDRON2& poly) : poly_(poly) {}

    std::uint32_t GetVerticesCount() override;
    const double* GetVertex(std::uint32_t i) override;
    std::uint32_t GetSidesCount() override;
    std::uint32_t GetSideVerticesCount(std::uint32_t i) override;
    const std::int32_t* GetSideInds(std::uint32_t i) override;
    const double* GetSidePlane(std::uint32_t i) override;
    std::uint32_t GetBonesCount() override;
    const std::int32_t* GetBone(std::uint32_t i) override;

private:
    const POLYHEDRON2& poly_;
    std::int32_t inds_[3];
    double plane_[4];
    std::int32_t bone_[4];
};
