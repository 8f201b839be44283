// MultiRefractInfo: the path of a contour through the nested layers as a refraction
// pass records it, one step per layer crossed (step k at layer k, layer 0 outermost);
// CRefractionInfo: what the refracter hands out of it, the last step only.
#pragma once

#include "IImmersionRefracter.h"
#include "Plane.h"

#include <vector>

struct RefractionStep {
    VECTOR direction;            // arriving at the facet
    std::vector<VECTOR> points;  // the contour on the facet
    PLANE facetPlane;            // as the layer's polyhedron stores it
    int facetIndex;
};

class MultiRefractInfo {
public:
    int GetStepCount() const { return static_cast<int>(m_steps.size()); }
    // -1 for an index out of range.
    int GetFacetIndex(int step) const;
    // (0, 0, 0) for an index out of range.
    VECTOR GetIncomingDirection(int step) const;
    // The direction arriving at the next step; after the last (and out of range) the
    // final direction. -1 gives the direction arriving at step 0.
    VECTOR GetOutgoingDirection(int step) const;
    void GetFacetIndices(std::vector<int>& out) const;
    bool GetStepPoints(int step, std::vector<VECTOR>& out) const;
    bool GetStepCentroid(int step, VECTOR& out) const;
    void GetEndPoints(std::vector<VECTOR>& out) const { out = m_endPoints; }
    const std::vector<double>& GetStepValues() const { return m_stepValues; }
    // Refuses values for a record without steps.
    bool SetStepValues(const std::vector<double>& values);
    // Drops the steps and the final direction; values and end points stay.
    void Clear();
    // Values stay.
    void Assign(const VECTOR& finalDirection, const std::vector<RefractionStep>& steps,
                const std::vector<VECTOR>& endPoints);
    const VECTOR& GetFinalDirection() const { return m_finalDirection; }

private:
    VECTOR m_finalDirection{0, 0, 0};
    std::vector<RefractionStep> m_steps;
    std::vector<double> m_stepValues;
    std::vector<VECTOR> m_endPoints;
};

class CRefractionInfo final : public pvx::TSmartObject<Geometry::IRefractionInfo> {
public:
    CRefractionInfo(int facetIndex, const VECTOR& facetNormal, const VECTOR& facetCentroid,
                    const VECTOR& incomingDirection, const VECTOR& outgoingDirection, std::vector<VECTOR> facetPoints,
                    std::vector<VECTOR> endPoints);

    const VECTOR* GetIncomingDirection() const override { return &m_incomingDirection; }
    const VECTOR* GetOutgoingDirection() const override { return &m_outgoingDirection; }
    const VECTOR* GetFacetNormal() const override { return &m_facetNormal; }
    const VECTOR* GetFacetCentroid() const override { return &m_facetCentroid; }
    std::int32_t GetEndPointCount() const override { return static_cast<std::int32_t>(m_endPoints.size()); }
    const VECTOR* GetFacetPoint(std::int32_t index) const override { return &m_facetPoints[index]; }
    const VECTOR* GetEndPoint(std::int32_t index) const override { return &m_endPoints[index]; }
    std::int32_t GetFacetIndex() const override { return m_facetIndex; }

private:
    std::int32_t m_facetIndex;
    VECTOR m_facetNormal, m_facetCentroid, m_incomingDirection, m_outgoingDirection;
    std::vector<VECTOR> m_facetPoints, m_endPoints;
};
