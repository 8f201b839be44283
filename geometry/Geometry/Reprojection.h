// CReprojection: where an object inside a refracting body appears in a photo, facet
// by facet: for every facet facing the camera, the view bent into the body there, the
// object cast along the bent view onto the facet's plane, the part of that shadow
// inside the facet, mapped into the photo's pixels (origin at the image corner).
#pragma once

#include "Contour.h"
#include "FaceFrame.h"
#include "Refracter3d.h"

#include <vector>

class IPhotoCamera;

struct FacetReprojection {
    int facet = 0;
    std::vector<std::vector<VECTOR>> outlines3d;  // on the facet's plane
    std::vector<CContour2d> imageOutlines;        // the same pieces in the photo
    VECTOR refractedDirection{0, 0, 0};
    VECTOR viewDirection{0, 0, 0};
};

class CReprojection {
public:
    // The scratch buffers are reserved once and reused by every facet and every run.
    CReprojection()
    {
        m_workContour.reserve(10000);
        m_workLoop.reserve(1000);
    }

    // Not owned; the index is the body's relative to the medium outside it.
    void SetPolyhedron(const POLYHEDRON* body, double refractiveIndex);
    void SetFacetMask(const std::vector<bool>& mask) { m_facetMask = mask; }
    // One patch per face of the body, in face order; not owned.
    void SetFacePatches(const std::vector<FacePatch>* patches) { m_facePatches = patches; }
    // Only a positive tolerance checks the depth of what a facet shows.
    void SetDepthTolerance(double tolerance) { m_depthTolerance = tolerance; }
    bool Run(const POLYHEDRON& object, IPhotoCamera* photo, std::vector<FacetReprojection>& out);
    void GetObjectSphere(VECTOR& centre, double& radius) const
    {
        centre = m_objectCenter;
        radius = m_objectRadius;
    }

private:
    bool IsFacetFacingView(int face, const VECTOR& view) const;
    bool ReprojectThroughFacet(int face, const VECTOR& view, const POLYHEDRON& object, IPhotoCamera* photo,
                               FacetReprojection& out);

    std::vector<VECTOR2> m_workContour;
    std::vector<int> m_workLoop;
    double m_depthTolerance = -1.0;
    VECTOR m_objectCenter{0, 0, 0};
    double m_objectRadius = 0;
    const std::vector<FacePatch>* m_facePatches = nullptr;
    const POLYHEDRON* m_polyhedron = nullptr;
    CRefracter3d m_refracter;
    std::vector<bool> m_facetMask;
    double m_refractiveIndex = -1.0;
};
