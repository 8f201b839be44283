// The refraction passes: CRefractBase follows a contour through the nested layers of
// a modeling context facet by facet and records its path; CRefract3DCont starts it
// from a 3D contour and a direction.
//
// The forward pass enters layer 0 through the facet that the ray from the contour's
// centre meets first, bends the contour there by the relative index of the two
// layers, and so on inwards. The outward pass makes the reverse crossing from the
// innermost layer and reports the path in the same inward form.
#pragma once

#include "ModelingContext.h"
#include "MultiRefractInfo.h"

#include <vector>

class CRefractBase {
public:
    enum Status {
        kNotRun = 0,     // or the last pass failed
        kCrossed = 1,    // every layer crossed
        kMissed = 2,     // the ray of some layer met no facet
        kReflected = 4,  // the outward pass met total internal reflection
    };

    CRefractBase() = default;
    CRefractBase(const CRefractBase&) = delete;
    CRefractBase& operator=(const CRefractBase&) = delete;

    void SetContext(IModelingContext* context);
    // The facet to cross in each layer, in pass order, instead of tracing.
    void SetFacetSequence(const std::vector<int>& facets) { m_facetSequence = facets; }
    virtual bool Refract();
    virtual bool RefractOutward();
    int GetStatus() const { return m_status; }
    // False while the status is kNotRun.
    bool GetResult(MultiRefractInfo& out) const;

    virtual bool IsReady() const = 0;
    virtual bool GetStart(std::vector<VECTOR>& contour, VECTOR& direction) const = 0;

protected:
    ~CRefractBase();

    IModelingContext* m_context = nullptr;

private:
    // The facet crossed at pass position i: traced from the origin along the
    // direction, or taken from the sequence; -1 when the ray misses.
    enum class Pick { kFacet, kMissed, kFailed };
    Pick PickFacet(int layer, int position, const VECTOR& origin, const VECTOR& direction, int& facet,
                   int traceFailedLine, int shortLine, int negativeLine) const;

    MultiRefractInfo m_result;
    std::vector<int> m_facetSequence;
    int m_status = kNotRun;
};

class CRefract3DCont final : public CRefractBase {
public:
    ~CRefract3DCont() { SetContext(nullptr); }

    void SetStart(const std::vector<VECTOR>& contour, const VECTOR& direction)
    {
        m_contour = contour;
        m_direction = direction;
    }
    bool IsReady() const override;
    bool GetStart(std::vector<VECTOR>& contour, VECTOR& direction) const override;

private:
    std::vector<VECTOR> m_contour;
    VECTOR m_direction{0, 0, 0};
};
