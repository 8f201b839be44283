// CRefracter3d: the refracter of one facet of a polyhedron, with the relative index of
// the body behind it over the medium in front.
#pragma once

#include "BasicRefracter.h"
#include "Polyhedron.h"

class CRefracter3d final : public CBasicRefracter {
public:
    // Not owned; must outlive the use.
    void SetPolyhedron(const POLYHEDRON* polyhedron, double refractiveIndex)
    {
        m_polyhedron = polyhedron;
        m_refractiveIndex = refractiveIndex;
    }
    void SetFacet(int facet) { m_facet = facet; }

    bool RefractContour(const std::vector<VECTOR>& contour, const VECTOR& view, const std::vector<double>& depths,
                        RefractedContour& out) override;
    // Only when IsReady.
    PLANE& GetPlane(PLANE& out) const override
    {
        out = m_polyhedron->GetFacePlane(m_facet);
        return out;
    }
    double GetRefractiveIndex() const override { return m_refractiveIndex; }
    bool IsReady() const override
    {
        return m_polyhedron != nullptr && m_refractiveIndex > 0 && m_facet >= 0 &&
               m_facet < m_polyhedron->GetFaceCount();
    }

private:
    const POLYHEDRON* m_polyhedron = nullptr;
    int m_facet = -1;
    double m_refractiveIndex = -1.0;
};
