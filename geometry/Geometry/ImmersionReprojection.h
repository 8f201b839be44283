// ImmersionReprojection: where an object inside a layered stone model appears in a
// photo. With two or three layers (an immersion cell, the stone, perhaps one body
// outside) the plain reprojection finds the cell facets that show the object, and
// each result's outline is carried out through every layer along the refracted path;
// otherwise the plain reprojection runs on layer 0 alone.
#pragma once

#include "BasicModelingContext.h"
#include "MultiRefractInfo.h"
#include "Reprojection.h"

class ImmersionReprojection {
public:
    ImmersionReprojection() = default;
    ~ImmersionReprojection();
    ImmersionReprojection(const ImmersionReprojection&) = delete;
    ImmersionReprojection& operator=(const ImmersionReprojection&) = delete;

    void SetContext(IModelingContext* context);
    void SetFacePatches(const std::vector<FacePatch>* patches) { m_facePatches = patches; }
    void SetFacetMask(const FacetMask& mask) { m_facetMask = mask; }
    void SetDepthTolerance(double tolerance) { m_depthTolerance = tolerance; }
    bool HasDepthTolerance() const { return m_depthTolerance > 0; }
    bool Run(const POLYHEDRON& object, IPhotoCamera* photo, std::vector<FacetReprojection>& out);

private:
    bool ReprojectThroughLayers(const POLYHEDRON& object, const MultiRefractInfo& path, IPhotoCamera* photo,
                                FacetReprojection& out, int facet);
    std::vector<bool> MaskBits() const;

    double m_depthTolerance = -1.0;
    FacetMask m_facetMask;
    const std::vector<FacePatch>* m_facePatches = nullptr;
    CReprojection m_reprojection;
    IModelingContext* m_context = nullptr;
};
