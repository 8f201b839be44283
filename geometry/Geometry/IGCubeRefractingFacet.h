// IGCubeRefractingFacet: for one side face of an IG cube's box, the plane of the
// body's facets on that side (those within 18 degrees of the face's outward normal):
// their area-weighted normal through their area-weighted centre.
#pragma once

#include "Polyhedron.h"

class IGCubeRefractingFacet {
public:
    // Both borrowed; they must outlive the use.
    void SetPolyhedra(const POLYHEDRON* cube, const POLYHEDRON* body)
    {
        m_cube = cube;
        m_body = body;
        m_prepared = false;
    }
    void SetCubeFace(int face)
    {
        m_face = face;
        m_prepared = false;
    }
    bool Prepare();
    bool GetPlane(PLANE& out);

private:
    bool FitFacetPlane();

    const POLYHEDRON* m_cube = nullptr;
    const POLYHEDRON* m_body = nullptr;
    int m_face = -1;
    PLANE m_plane{VECTOR(0, 0, 0), 0};
    bool m_prepared = false;
};
